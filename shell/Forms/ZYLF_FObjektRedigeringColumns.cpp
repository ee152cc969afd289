// The search window's column chooser: a click on a main field's "Vise" sets every field
// under it, and a parent shows the value its rows share, or greys when they differ.
#include "shell/Forms/ZYLF_FObjektRedigering.h"

#include "foundation/ZylMessageDlg.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_FieldLayoutEditor.h"

#include <QTreeWidget>

namespace {

TZylFieldLayoutEditor_DxTreeList* treeEditor(const zyl::Ref<IZylFieldLayoutEditor>& editor)
{
    return dynamic_cast<TZylFieldLayoutEditor_DxTreeList*>(editor.get());
}

void setBelow(TZylFieldLayoutEditor_DxTreeList* editor, QTreeWidgetItem* row, const QString& value)
{
    for (int i = 0; i < row->childCount(); ++i) {
        editor->SetInclude(row->child(i), value);
        setBelow(editor, row->child(i), value);
    }
}

} // namespace

void TfrmObjektRedigering::SetupColumnChooser()
{
    if (TZylFieldLayoutEditor_DxTreeList* editor = treeEditor(layoutEditor_))
        editor->SetIncludeToggled(
            [this](QTreeWidgetItem* row, const QString& value) { dxTreeListColumn_IncludeInResultToggleClick(row, value); });
}

void TfrmObjektRedigering::dxTreeListColumn_IncludeInResultToggleClick(QTreeWidgetItem* row, const QString& value)
{
    TZylFieldLayoutEditor_DxTreeList* editor = treeEditor(layoutEditor_);
    if (!editor || !row)
        return;
    if (row->childCount() > 0)
        ZylMessageDlgEx(QStringLiteral("Marker mange"), ZylMessageType::Information,
                        QStringLiteral("Denne operasjonen %s alle felt under dette hovedfeltet"),
                        {value == QLatin1String("1") ? QStringLiteral("markerer") : QStringLiteral("fjerner markering på")},
                        {QStringLiteral("&Ok")}, 0, 0, QStringLiteral("\\Software\\ZYL\\HiddenMessages"));
    editor->SetInclude(row, value);
    setBelow(editor, row, value);
    // Up the tree: a parent takes the value while all its rows share it; from the first
    // that differs upwards every parent greys.
    bool shared = true;
    for (QTreeWidgetItem* parent = row->parent(); parent; parent = parent->parent()) {
        for (int i = 0; shared && i < parent->childCount(); ++i)
            shared = editor->GetInclude(parent->child(i)) == value;
        editor->SetInclude(parent, shared ? value : QString());
    }
}
