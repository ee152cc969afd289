/*
 * Reads and changes dataset rows on behalf of grids, their cell editors and a preview pane. The
 * state tests only look at the dataset, while wrapping in a tag changes the field and the open
 * cell editor together. The preview runs its select, then the entity replacement, then the
 * transform if there is one.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexSubEditorKit.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Charmap.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylWait.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexBoundSelect.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexUtilities.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexViewerInterfaces.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexXSLT.h"

#include <QApplication>
#include <QTextBrowser>

QString FieldText(platform::DataSet* dataSet, const char* field) {
    return dataSet->fieldByName(QString::fromLatin1(field))->asString();
}

// The open test stands first, so a closed dataset is not asked for its position or count.
bool HasCurrentRecord(platform::DataSet* dataSet) {
    return dataSet->isActive() && dataSet->recNo() > 0 && dataSet->recordCount() > 0;
}

bool IsEditing(platform::DataSet* dataSet) {
    return dataSet->state() == platform::dsEdit || dataSet->state() == platform::dsInsert;
}

// The grid must already have a data source with a dataset, since both are used untested. With no
// focused widget the focus test fails and the answer is false.
bool GridActionTargetReady(TZylGrid* grid, const QObject* sender) {
    if (sender != grid)
        return false;
    const QWidget* focus = QApplication::focusWidget();
    platform::DataSet* dataSet = grid->dataSource()->dataSet();
    platform::DataSet* master = dataSet->master();
    return (focus == grid || grid->isAncestorOf(focus)) && dataSet->isActive() && (!master || HasCurrentRecord(master));
}

TZylGridColumn* AddGridColumn(TZylGrid* grid, const char* field, const QString& caption, int width, bool visible,
                              TZylGridColumnClass columnClass) {
    TZylGridColumn* column = grid->createColumn(columnClass);
    column->setFieldName(QString::fromLatin1(field));
    column->setCaption(caption);
    if (width > 0)
        column->setWidth(width);
    column->setVisible(visible);
    return column;
}

void PostEditsOnLeaving(IZylLeksOrdbokViewer* editor) {
    try {
        editor->PostPendingEdits();
    } catch (const std::exception& e) {
        ZylShowError(platform::MessageOf(e));
    }
}

void WrapCellEditorSelectionInTag(TZylGrid* grid, const QString& tag) {
    platform::DataSet* dataSet = grid->dataSource()->dataSet();
    // Selection and text are read before the row goes into edit and the field is set, so those
    // steps cannot disturb them.
    const int start = grid->cellEditorSelStart();
    const int length = grid->cellEditorSelLength();
    const QString wrapped = WrapInXmlTag(grid->cellEditorText(), start, length, tag);
    // Only a browsing dataset is switched; a row already in edit or insert keeps its state.
    if (dataSet->state() == platform::dsBrowse)
        dataSet->edit();
    dataSet->fieldByName(grid->column(grid->cellEditorColumn())->fieldName())->setValue(wrapped);
    // A change of the field does not reach an open editor: it is given the text itself, so
    // that its commit keeps the tags.
    grid->setCellEditorText(wrapped);
    // The two tags add twice the tag's length plus the five characters of "<>" and "</>": with tag
    // "b" and 4 selected characters the new selection is 4 + 2 + 5 = 11 long.
    grid->setCellEditorSelection(start, length + 2 * int(tag.size()) + 5);
}

void ShowPreviewXml(QTextBrowser* view, IZylLeksOrdbokViewer* editor, const zyl::Ref<IZylDBServices>& services,
                    const QString& sql, const QVariantList& values) {
    // Held in a local, so it lives until the view has been given its text, also when the select or
    // the transform throws.
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    QString xml = ReplaceCharmapEntities(BoundSelectString(services, sql, values), services);
    if (TZylXSLT* xslt = editor->GetXSLT())
        xml = xslt->Transform(xml, true);
    view->setHtml(xml);
}

bool TakeNewServices(zyl::Ref<IZylDBServices>& held, const zyl::Ref<IZylDBServices>& offered, QObject* owner) {
    if (offered == held)
        return false;
    // An empty offer also replaces what is held, so false means either that nothing changed or
    // that no services are held now.
    held = offered;
    if (!held)
        return false;
    held->AssignConnectionToAll(owner);
    return true;
}
