/*
 * Lets the user design search tree layouts for one table: the full search tree stands on one side,
 * the design on the other, and rows are dragged from the first into the second. Each layout is a
 * dataset row whose XML text is turned into design rows whenever another row becomes current, and
 * is written back to the field only on request. Both inspectors and the SQL preview work on the
 * nodes of one shared query builder, so the builder must exist before any design is loaded and its
 * rows must go before it does. SetMetaDataTable therefore has to run before the buttons are of
 * use. Button clicks, reloads, drops and drag starts run through one wrapper that shows errors.
 */
#include "schema/F_SearchTreeLayoutEditor.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDBNavigator.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylInspector.h"
#include "foundation/ZylMainMdiArea.h"
#include "foundation/ZylMessage.h"
#include "platform/DataSet.h"
#include "platform/DragEngine.h"
#include "platform/DragEvents.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "schema/ZYL_FieldLayout.h"
#include "schema/ZYL_InspectorRowDragObject.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_QueryInspector.h"
#include "schema/ZYL_QuerySystem_Imp.h"
#include "schema/ZYL_SearchTreeLayout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The memo, the loading and the writing of a design all use this one field, so they must keep
// agreeing on it.
const QString kLayoutXmlField = QStringLiteral("SOEKE_OPPSETT_INNHOLD");

// Null for a row at top level, and also when the parent object is not an inspector row; callers
// take null to mean the top level.
TZylInspectorRow* parentRow(TZylInspectorRow* row)
{
    return row->parent() ? dynamic_cast<TZylInspectorRow*>(row->parent()) : nullptr;
}

// Climbs from the row's parent, so a row is not below itself: with A holding B and B holding C,
// isBelow(C, A) passes B, meets A and gives true, while isBelow(A, A) gives false. Callers that
// must also exclude the row itself compare it separately.
bool isBelow(TZylInspectorRow* row, TZylInspectorRow* ancestor)
{
    for (TZylInspectorRow* above = parentRow(row); above; above = parentRow(above))
        if (above == ancestor)
            return true;
    return false;
}

} // namespace

// EAbort is caught first and ends the work silently, while other standard exceptions are shown as
// a message. Work that fails halfway is not undone here, so each handler has to order its own
// steps with that in mind.
template <class Work>
void TfrmSearchTreeLayoutEditor::handled(Work work)
{
    try {
        work();
    } catch (const platform::EAbort&) {
    } catch (const std::exception& e) {
        ZylShowError(platform::MessageOf(e));
    }
}

// ------------------------------------------------------------------ opening

TfrmSearchTreeLayoutEditor* ShowSearchTreeLayoutEditor(const zyl::Ref<IZYLMetaData>& metaData,
                                                      TZylMetaData_Table* table)
{
    // Until it is put into the main area the form has no parent, so a failure while loading the
    // table must delete it here before the error goes on to the caller.
    auto* form = new TfrmSearchTreeLayoutEditor;
    try {
        form->SetMetaDataTable(metaData, table);
    } catch (...) {
        delete form;
        throw;
    }
    // Without a main area the form simply opens as a window of its own.
    if (QMdiArea* area = ZylMainMdiArea())
        area->addSubWindow(form)->show();
    form->show();
    return form;
}

TfrmSearchTreeLayoutEditor::TfrmSearchTreeLayoutEditor(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSearchTreeLayoutEditor"));
    // Closing deletes the editor, so the pointer returned on opening is valid only until the user
    // closes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Søketrelayout"));
    resize(993, 603);
    dsrcSearchLayouts = new TZylDataSource(this);
    createControls();
    // The query inspectors are attached to the grids made by createControls, so they can only be
    // set up after it.
    source_ = zyl::Ref<IZylQueryInspector>(new TZylQueryInspector({}));
    source_->SetInspector(dxSourceInspector);
    dest_ = zyl::Ref<IZylQueryInspector>(new TZylQueryInspector({}));
    dest_->SetInspector(dxDestInspector);
}

TfrmSearchTreeLayoutEditor::~TfrmSearchTreeLayoutEditor()
{
    // The child widgets are deleted by the QWidget base after this destructor has run. The filters
    // are removed first so that events raised during the clean-up no longer reach eventFilter.
    for (TZylInspector* inspector : {dxSourceInspector, dxDestInspector})
        inspector->viewport()->removeEventFilter(this);
    pnlAddRootLevelField->removeEventFilter(this);
    // The rows hold nodes of the builder's tree; the grid and the memo the dataset.
    dxSourceInspector->clearRows();
    dxDestInspector->clearRows();
    // The data source lets go of the dataset before it is destroyed, so the grid, navigator and
    // memo never see a dead one.
    dsrcSearchLayouts->setDataSet(nullptr);
    dataset_.reset();
}

void TfrmSearchTreeLayoutEditor::createControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* vertical = new QSplitter(Qt::Vertical, this);
    layout->addWidget(vertical);

    auto* top = new QWidget(vertical);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto* topButtons = new QHBoxLayout;
    DBNavigator1 = new TZylDBNavigator(top);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(dsrcSearchLayouts);
    topButtons->addWidget(DBNavigator1);
    btnVisSQL1 = new QPushButton(QStringLiteral("Fullt søketre: Vis SQL i debugwindow"), top);
    btnVisSQL2 = new QPushButton(QStringLiteral("Designet søketre: Vis SQL i debugwindow"), top);
    for (QPushButton* button : {btnVisSQL1, btnVisSQL2}) {
        button->hide();
        topButtons->addWidget(button);
    }
    topButtons->addStretch(1);
    topLayout->addLayout(topButtons);
    dxDBGrid1 = new TZylGrid(top);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setDataSource(dsrcSearchLayouts);
    topLayout->addWidget(dxDBGrid1, 1);

    auto* bottom = new QSplitter(Qt::Horizontal, vertical);
    dxSourceInspector = new TZylInspector(bottom);
    dxSourceInspector->setObjectName(QStringLiteral("dxSourceInspector"));
    dxSourceInspector->setColumnWidth(0, 91);

    auto* middle = new QWidget(bottom);
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    btnLoadFromXML = new QPushButton(QStringLiteral("LoadFromXML"), middle);
    btnWriteAsXML = new QPushButton(QStringLiteral("WriteAsXML"), middle);
    btnAddTopLevelNode = new QPushButton(QStringLiteral("Ny toppnivå-gruppe"), middle);
    btnAddSubGroupNode = new QPushButton(QStringLiteral("Ny undergruppe"), middle);
    btnAddSubGroupNode->setToolTip(QStringLiteral("Legger til en ny undergruppe til gjeldende node"));
    btnRenameNode = new QPushButton(QStringLiteral("Endre navn på node"), middle);
    btnRenameNode->setToolTip(QStringLiteral("Endre navn på gjeldende node"));
    auto* xmlButtons = new QHBoxLayout;
    xmlButtons->addWidget(btnLoadFromXML);
    xmlButtons->addWidget(btnWriteAsXML);
    middleLayout->addLayout(xmlButtons);
    auto* nodeButtons = new QHBoxLayout;
    nodeButtons->addWidget(btnAddTopLevelNode);
    nodeButtons->addWidget(btnAddSubGroupNode);
    nodeButtons->addWidget(btnRenameNode);
    middleLayout->addLayout(nodeButtons);
    pnlAddRootLevelField = new QLabel(QStringLiteral("Dropp her for å legge til rad/felt på toppnivå"), middle);
    pnlAddRootLevelField->setObjectName(QStringLiteral("pnlAddRootLevelField"));
    pnlAddRootLevelField->setFrameShape(QFrame::StyledPanel);
    pnlAddRootLevelField->setAlignment(Qt::AlignCenter);
    pnlAddRootLevelField->setMinimumHeight(32);
    middleLayout->addWidget(pnlAddRootLevelField);
    dxDestInspector = new TZylInspector(middle);
    dxDestInspector->setObjectName(QStringLiteral("dxDestInspector"));
    dxDestInspector->setColumnWidth(0, 142);
    middleLayout->addWidget(dxDestInspector, 1);

    Memo1 = new QPlainTextEdit(bottom);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Shows the stored XML of the current layout. A change to the field's text alone does not
    // rebuild the design; that takes "LoadFromXML" or a change of record.
    ZylBindField(Memo1, dsrcSearchLayouts, kLayoutXmlField);
    vertical->setSizes({180, 423});

    connect(btnLoadFromXML, &QPushButton::clicked, this, [this] { handled([this] { btnLoadFromXMLClick(); }); });
    connect(btnWriteAsXML, &QPushButton::clicked, this, [this] { handled([this] { btnWriteAsXMLClick(); }); });
    connect(btnAddTopLevelNode, &QPushButton::clicked, this,
            [this] { handled([this] { btnAddTopLevelNodeClick(); }); });
    connect(btnAddSubGroupNode, &QPushButton::clicked, this,
            [this] { handled([this] { btnAddSubGroupNodeClick(); }); });
    connect(btnRenameNode, &QPushButton::clicked, this, [this] { handled([this] { btnRenameNodeClick(); }); });
    connect(btnVisSQL1, &QPushButton::clicked, this, [this] { handled([this] { btnVisSQL1Click(); }); });
    connect(btnVisSQL2, &QPushButton::clicked, this, [this] { handled([this] { btnVisSQL2Click(); }); });
    connect(dsrcSearchLayouts, &TZylDataSource::dataChanged, this,
            [this](platform::DataSetChange change, int) { dsrcSearchLayoutsDataChange(int(change)); });
    // Mouse and drag events of an item view arrive at its viewport, not at the view itself, so the
    // filter has to sit there. It is installed last, when all the widgets eventFilter compares
    // with exist.
    for (TZylInspector* inspector : {dxSourceInspector, dxDestInspector})
        inspector->viewport()->installEventFilter(this);
    pnlAddRootLevelField->installEventFilter(this);
}

// Metadata, its database services and the table are all required, and they are stored before
// LoadLayouts because the tree, the query and new records read them from the members.
void TfrmSearchTreeLayoutEditor::SetMetaDataTable(const zyl::Ref<IZYLMetaData>& metaData, TZylMetaData_Table* table)
{
    ZYL_ASSERT(metaData);
    ZYL_ASSERT(table);
    ZYL_ASSERT(metaData->GetDBServices());
    metaData_ = metaData;
    table_ = table;
    LoadLayouts();
}

zyl::Ref<IZylQueryInspector> TfrmSearchTreeLayoutEditor::SourceInspector() const { return source_; }

zyl::Ref<IZylQueryInspector> TfrmSearchTreeLayoutEditor::DestInspector() const { return dest_; }

void TfrmSearchTreeLayoutEditor::LoadLayouts()
{
    // The tree comes first: loading a design asserts that the builder exists, and attaching the
    // dataset further down can already trigger such a load.
    BuildSourceTree();
    // Detached before the assignment below releases the previous dataset, which the controls would
    // otherwise still be showing.
    dsrcSearchLayouts->setDataSet(nullptr);
    dataset_ = metaData_->GetDBServices()->OpenDataSet(
        QStringLiteral("SELECT ROWID, SKJEMA__SOEKE_OPPSETT.* from SKJEMA__SOEKE_OPPSETT WHERE TYPE_ID=")
        + QString::number(table_->TableID()));
    // A post also commits, so a saved layout needs no separate commit step in this editor.
    dataset_->setCommitOnPost(true);
    dataset_->setSequenceField(QStringLiteral("soeke_oppsett_id"), QStringLiteral("skjema__soeke_oppsett_seq"));
    // New records get the table's id, the same value the query filters on; without it a new layout
    // would not be found the next time the table's layouts are read.
    dataset_->events().onNewRecord = [this](platform::DataSet*) { AssignTableID(); };
    dxDBGrid1->beginUpdate();
    dxDBGrid1->destroyColumns();
    const struct {
        TZylGridColumnClass columnClass;
        const char* field;
        const char* caption;
        int width;
    } columns[] = {{TZylGridColumnClass::Mask, "SOEKE_OPPSETT_ID", "ID", 83},
                   {TZylGridColumnClass::Mask, "NAVN", "Navn", 279},
                   {TZylGridColumnClass::Memo, "BESKRIVELSE", "Beskrivelse", 591}};
    for (const auto& wanted : columns) {
        TZylGridColumn* column = dxDBGrid1->createColumn(wanted.columnClass);
        column->setFieldName(QString::fromLatin1(wanted.field));
        column->setCaption(QString::fromUtf8(wanted.caption));
        column->setWidth(wanted.width);
    }
    dxDBGrid1->setKeyField(QStringLiteral("SOEKE_OPPSETT_ID"));
    dxDBGrid1->endUpdate();
    // Attached only once the columns and the key field are in place, so the grid is filled with
    // its final columns.
    dsrcSearchLayouts->setDataSet(dataset_.get());
    dxDBGrid1->setEditing(true);
    dxDBGrid1->refresh();
    DBNavigator1->updateButtons();
    // Run through the error wrapper so that a layout whose XML cannot be read gives a message but
    // still lets the editor open, where the text can be corrected.
    handled([this] { btnLoadFromXMLClick(); });
}

void TfrmSearchTreeLayoutEditor::BuildSourceTree()
{
    // The builder is kept as a member because the rows built from its root node go on referring to
    // its nodes. The layout made from that node is only a temporary and is released once the rows
    // are built.
    builder_ = zyl::Ref<IZylQueryBuilder>(new TZylQueryBuilder(metaData_, table_));
    source_->BuildFromLayout(TZylSearchTreeLayout::CreateFromTableNode(builder_->GetRootNode()).get());
}

void TfrmSearchTreeLayoutEditor::AssignTableID()
{
    dataset_->fieldByName(QStringLiteral("TYPE_ID"))->setValue(table_->TableID());
}

// Another row became current (or a new one began, or an edit was dropped): its design
// is shown, unless "WriteAsXML" itself moved the dataset.
void TfrmSearchTreeLayoutEditor::dsrcSearchLayoutsDataChange(int change)
{
    using platform::DataSetChange;
    const auto kind = DataSetChange(change);
    // Only changes that put another record, or another version of it, in front of the user count.
    // Cancel is among them because the field falls back to its stored text; of the state changes
    // only the start of an insert counts, so going into edit does not throw away a design in
    // progress.
    const bool recordChanged = kind == DataSetChange::Opened || kind == DataSetChange::Scrolled
                               || kind == DataSetChange::Cancelled || kind == DataSetChange::Deleted
                               || (kind == DataSetChange::StateChanged && dataset_
                                   && dataset_->state() == platform::dsInsert);
    if (recordChanged && !writing_)
        handled([this] { btnLoadFromXMLClick(); });
}

// ------------------------------------------------------------------ the design

void TfrmSearchTreeLayoutEditor::btnLoadFromXMLClick()
{
    ZYL_ASSERT(metaData_ && builder_);
    // Stays empty when there is no dataset, no open one or no row; the load below still runs, so
    // the design follows the current record in that case too.
    QString text;
    if (dataset_ && dataset_->isActive() && !dataset_->isEmpty())
        text = dataset_->fieldByName(kLayoutXmlField)->asString();
    const zyl::Ref<IZylSearchTreeLayout> layout(new TZylSearchTreeLayout(metaData_));
    // The layout is resolved against the builder's own root node, the same tree that the full
    // search tree was built from, so rows in both inspectors refer to the same nodes.
    layout->SetRootNode(builder_->GetRootNode());
    // A text that does not load leaves the design as it was.
    layout->LoadFromXML(builder_->GetRootNode(), text);
    // Reached only when the load did not throw, which is what keeps the old design on screen after
    // an error.
    dest_->BuildFromLayout(layout.get());
    dxDestInspector->expandAll();
}

void TfrmSearchTreeLayoutEditor::btnWriteAsXMLClick()
{
    ZYL_ASSERT(dest_ && metaData_);
    writing_ = true;
    // The flag is cleared on every way out, also when saving or the field access throws; left set,
    // it would stop the design from following the current record.
    const auto done = qScopeGuard([this] { writing_ = false; });
    const zyl::Ref<IZylSearchTreeLayout> layout(new TZylSearchTreeLayout(metaData_));
    layout->SetRootNode(builder_->GetRootNode());
    // The rows are collected before the dataset is touched, so nothing that happens when it
    // changes state can alter what is written.
    dest_->SaveRowsToLayout(layout.get());
    // A record already being inserted or edited is left in that state, and only one that is merely
    // browsed is put into edit. Nothing is posted here: the text stays a pending change until the
    // record is posted.
    if (dataset_->state() == platform::dsBrowse)
        dataset_->edit();
    dataset_->fieldByName(kLayoutXmlField)->setAsString(layout->SaveToXML());
}

QString TfrmSearchTreeLayoutEditor::AskName(const QString& caption, const QString& prompt, const QString& preset,
                                           bool* ok)
{
    return QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, preset, ok);
}

// The exception reaches the user as a message through the wrapper around the button handlers, so
// callers can use the result without a null check.
TZylInspectorRow* TfrmSearchTreeLayoutEditor::RequireFocusedRow() const
{
    TZylInspectorRow* row = dxDestInspector->focusedRow();
    if (!row)
        throw platform::Exception(QStringLiteral("No node currently selected"));
    return row;
}

void TfrmSearchTreeLayoutEditor::btnAddTopLevelNodeClick()
{
    bool ok = false;
    const QString name = AskName(QStringLiteral("gruppe-navn"), QStringLiteral("navn"), QStringLiteral("name1"), &ok);
    if (!ok)
        return;
    auto* row = new TZYL_dxInspectorTextRow;
    row->setCaption(name);
    // Being a category is what makes the row a group: it can then receive dropped rows and hold
    // subgroups.
    row->setCategory(true);
    dxDestInspector->addRow(row);
}

// A group under a field row would be lost when the design is written (only groups hold
// rows there), so on a field row the group goes to that row's group.
void TfrmSearchTreeLayoutEditor::btnAddSubGroupNodeClick()
{
    // Asked for before the name dialog, so that with no row selected the user gets the message
    // without typing a name first.
    TZylInspectorRow* focused = RequireFocusedRow();
    bool ok = false;
    const QString name = AskName(QStringLiteral("gruppe-navn"), QStringLiteral("navn"), QStringLiteral("name1"), &ok);
    if (!ok)
        return;
    auto* row = new TZYL_dxInspectorTextRow;
    row->setCaption(name);
    row->setCategory(true);
    // With a group focused the new row goes inside it; with a field in group G focused it goes
    // into G. A field at top level has no parent, so the container is null, the new group lands at
    // top level and there is nothing to expand.
    TZylInspectorRow* container = focused->isCategory() ? focused : parentRow(focused);
    dxDestInspector->addRow(row, container);
    if (container)
        dxDestInspector->expand(container->index());
}

// Works on groups and field rows alike; the caption is changed in the design only and reaches the
// layout's XML with the next "WriteAsXML".
void TfrmSearchTreeLayoutEditor::btnRenameNodeClick()
{
    TZylInspectorRow* row = RequireFocusedRow();
    bool ok = false;
    const QString name = AskName(QStringLiteral("Nytt navn"), QStringLiteral("Nytt navn"), row->caption(), &ok);
    if (ok)
        row->setCaption(name);
}

void TfrmSearchTreeLayoutEditor::btnVisSQL1Click() { ShowSQL(dxSourceInspector); }

void TfrmSearchTreeLayoutEditor::btnVisSQL2Click() { ShowSQL(dxDestInspector); }

// Prints the SQL for the search values typed into one of the two inspectors. Both use the same
// builder and the same field layout with every field of the root node, so only the search values
// come from the chosen inspector.
void TfrmSearchTreeLayoutEditor::ShowSQL(TZylInspector* inspector)
{
    const zyl::Ref<IZylMetaData_FieldLayout> fields(new TZylMetaData_FieldLayout(metaData_));
    fields->SetRootNode(builder_->GetRootNode());
    fields->GetFields()->AddAllFieldsOfNode(builder_->GetRootNode());
    // The builder is brought back to its initial state before it is given another field layout and
    // new search values.
    builder_->EnsureState(IZylQueryBuilder::kStateNone);
    builder_->SetFieldLayout(fields);
    (inspector == dxSourceInspector ? source_ : dest_)->StoreSearchValues(builder_.get());
    L1DebugWindow().Print(builder_->GetSQL());
}

// ------------------------------------------------------------------ dragging

TZylInspectorRowDragObject* TfrmSearchTreeLayoutEditor::StartRowDrag(TZylInspector* from, TZylInspectorRow* row)
{
    ZYL_ASSERT(from == dxSourceInspector || from == dxDestInspector);
    ZYL_ASSERT(row);
    // The editor owns the drag object and the drag engine gets a bare pointer. It therefore lives
    // until the next drag replaces it or the editor ends.
    drag_ = std::make_unique<TZylInspectorRowDragObject>(from, row);
    return drag_.get();
}

bool TfrmSearchTreeLayoutEditor::dxDestInspectorDragOver(platform::DragControlObject* drag, QPoint pos)
{
    // The cast gives null for a drag of any other kind, and the row may have been removed since
    // the drag began, so both are checked before the row is used.
    auto* rowDrag = qobject_cast<TZylInspectorRowDragObject*>(drag);
    if (!rowDrag || !rowDrag->RowStillThere())
        return false;
    // A row from the full tree is copied, not moved, so it may be dropped anywhere in the design,
    // including the empty area, which means top level.
    if (rowDrag->Inspector() == dxSourceInspector)
        return true;
    if (rowDrag->Inspector() != dxDestInspector)
        return false;
    TZylInspectorRow* under = dxDestInspector->rowAt(dxDestInspector->indexAt(pos));
    // A group moves with its rows, so it cannot go below itself.
    return under != rowDrag->Row() && !(under && isBelow(under, rowDrag->Row()));
}

void TfrmSearchTreeLayoutEditor::dxDestInspectorDragDrop(platform::DragControlObject* drag, QPoint pos)
{
    auto* rowDrag = qobject_cast<TZylInspectorRowDragObject*>(drag);
    if (!rowDrag || !rowDrag->RowStillThere())
        return;
    const bool move = rowDrag->Inspector() == dxDestInspector;
    if (!move && rowDrag->Inspector() != dxSourceInspector)
        return;
    TZylInspectorRow* dragged = rowDrag->Row();
    TZylInspectorRow* target = dxDestInspector->rowAt(dxDestInspector->indexAt(pos));
    // The same rule as while hovering, applied again because the steps below depend on it: a group
    // copied into itself would be removed together with its copy.
    if (move && target && (target == dragged || isBelow(target, dragged)))
        return;
    // Null and -1 stand for the end of the top level, used when the drop hits no row.
    TZylInspectorRow* parent = nullptr;
    int index = -1;
    if (target && target->isCategory()) {
        parent = target;   // appended to the group
    } else if (target) {
        // On a field row the copy takes that row's place among its siblings: dropped on the third
        // field of group G, it is passed G and index 2.
        parent = parentRow(target);
        index = target->row();
    }
    // Copied before the original is removed, since the copy reads the original and its children.
    // The index was also taken while the original still held its place, so removing it first could
    // shift the target by one.
    TZylInspectorRow* added = CopyRow(dragged, parent, index, move);
    if (move)
        dxDestInspector->removeRow(dragged);
    // The parent's index is asked for only now, because removing the original may have changed its
    // position.
    if (parent)
        dxDestInspector->expand(parent->index());
    dxDestInspector->setFocusedRow(added);
}

void TfrmSearchTreeLayoutEditor::pnlAddRootLevelFieldDragDrop(platform::DragControlObject* drag)
{
    auto* rowDrag = qobject_cast<TZylInspectorRowDragObject*>(drag);
    if (!rowDrag || rowDrag->Inspector() != dxSourceInspector || !rowDrag->RowStillThere())
        return;
    dxDestInspector->setFocusedRow(CopyRow(rowDrag->Row(), nullptr, -1, false));
}

// Carries over the node and field link, the caption and the group flag. A row from the full tree
// comes without its children, so a group dragged from there arrives empty, while a move within the
// design takes the whole subtree along, recursively and in order, each child appended at the end.
TZylInspectorRow* TfrmSearchTreeLayoutEditor::CopyRow(TZylInspectorRow* from, TZylInspectorRow* parent, int index,
                                                      bool withChildren)
{
    TZylInspectorRow* row = ZylInspector_InsertRowOfClass(dxDestInspector, from, parent, index);
    ZylInspectorRow_CopyNodeField(from, row);
    row->setCaption(from->caption());
    row->setCategory(from->isCategory());
    if (withChildren)
        for (TZylInspectorRow* child : from->childRows())
            CopyRow(child, row, -1, true);
    return row;
}

bool TfrmSearchTreeLayoutEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Drag events over the design and the top level panel are answered here and consumed. Drops
    // run through the error wrapper because an exception must not escape into Qt's event loop.
    if (event->type() == platform::DragOverEvent::eventType()) {
        auto* over = static_cast<platform::DragOverEvent*>(event);
        if (watched == dxDestInspector->viewport()) {
            over->setDropAccepted(dxDestInspectorDragOver(over->dragObject(), over->pos()));
            return true;
        }
        if (watched == pnlAddRootLevelField) {
            over->setDropAccepted(dxDestInspectorDragOver(over->dragObject(), QPoint(-1, -1)));
            return true;
        }
    } else if (event->type() == platform::DragDropEvent::eventType()) {
        auto* dropped = static_cast<platform::DragDropEvent*>(event);
        if (watched == dxDestInspector->viewport()) {
            handled([&] { dxDestInspectorDragDrop(dropped->dragObject(), dropped->pos()); });
            return true;
        }
        if (watched == pnlAddRootLevelField) {
            handled([&] { pnlAddRootLevelFieldDragDrop(dropped->dragObject()); });
            return true;
        }
    }
    TZylInspector* inspector = watched == dxSourceInspector->viewport() ? dxSourceInspector
                               : watched == dxDestInspector->viewport() ? dxDestInspector
                                                                        : nullptr;
    if (!inspector)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        pressedIn_ = inspector;
        // A press with another button stores -1, which the move branch below reads as "no drag
        // possible". Remembering the inspector as well keeps a press in one from starting a drag
        // in the other.
        pressedAt_ = mouse->button() == Qt::LeftButton ? mouse->position().toPoint() : QPoint(-1, -1);
    } else if (event->type() == QEvent::MouseMove && pressedIn_ == inspector && pressedAt_.x() >= 0) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The row is looked up where the button went down, not where the mouse is now, since the
        // pointer may already be over a neighbouring row.
        TZylInspectorRow* row = inspector->rowAt(inspector->indexAt(pressedAt_));
        // While a cell editor is open the mouse belongs to it and no drag starts. The distance is
        // the sum of both axes and must exceed Qt's limit: with a limit of 10, a move from (20,
        // 30) to (26, 35) gives 6 + 5 = 11 and starts a drag, while exactly 10 does not.
        if (mouse->buttons().testFlag(Qt::LeftButton) && row && !inspector->openEditor()
            && (mouse->position().toPoint() - pressedAt_).manhattanLength() > QApplication::startDragDistance()) {
            // Cleared before the drag starts, so further mouse moves of the same press cannot
            // start a second one and replace the drag object in use.
            pressedAt_ = {-1, -1};
            handled([&] { platform::DragEngine::instance().start(StartRowDrag(inspector, row)); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
