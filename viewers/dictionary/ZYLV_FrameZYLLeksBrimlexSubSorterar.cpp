#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubSorterar.h"

#include "foundation/ZylDataSource.h"
#include "foundation/ZylDropdownMenuButton.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylIntegerConversion.h"
#include "foundation/L1StringList.h"
#include "platform/DatabaseError.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/FieldType.h"
#include "platform/Package.h"
#include "platform/Query.h"
#include "schema/Zyl_Actions.h"
#include "schema/Zyl_ClipBrd.h"
#include "shell/Units/ZylApplication.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexBoundSelect.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

TZylLeksBrimlexSubSorterar::TZylLeksBrimlexSubSorterar(QWidget* owner)
    : TZylLeksBrimlexSubViewer(owner),
      OraclePackageRediger(new platform::Package(this)),
      OracleDataSetData(new platform::DataSet(this)),
      DataSourceData(new TZylDataSource(this)),
      ZylActionHandlerGrid(new TZylActionHandler(this)) {
    setObjectName(QStringLiteral("ZylLeksBrimlexSubSorterar"));
    SetCaption(QStringLiteral("Sorterar"));
    SetAllowedDockPlaces(DockTabs | DockBottom | DockRight);
    OraclePackageRediger->setObjectName(QStringLiteral("OraclePackageRediger"));
    OraclePackageRediger->setPackageName(QStringLiteral("rediger"));
    OracleDataSetData->setObjectName(QStringLiteral("OracleDataSetData"));
    OracleDataSetData->setCommitOnPost(false);
    OracleDataSetData->declareVariable(QStringLiteral("SORTERAR_ID"), platform::otInteger);
    OracleDataSetData->setApplyRecordHandler(
        [this](platform::DataSet* dataSet, char action, bool& applied) { DataSetDataApplyRecord(dataSet, action, applied); });
    DataSourceData->setDataSet(OracleDataSetData);
    buildLayout();
    buildActions();
    buildClipboardHandler();
    UpdateActions();
}

void TZylLeksBrimlexSubSorterar::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBarSortering"));
    toolBar->addWidget(new QLabel(QStringLiteral("   Sortering"), toolBar));
    ComboBoxSortering = new QComboBox(toolBar);
    ComboBoxSortering->setObjectName(QStringLiteral("ComboBoxSortering"));
    ComboBoxSortering->setFixedWidth(150);
    toolBar->addWidget(ComboBoxSortering);
    ButtonOperasjonar = new TZylDropdownMenuButton(toolBar);
    ButtonOperasjonar->setObjectName(QStringLiteral("ButtonOperasjonar"));
    ButtonOperasjonar->setText(QStringLiteral("Operasjonar"));
    MenuOperasjonar = new QMenu(this);
    MenuOperasjonar->setObjectName(QStringLiteral("MenuOperasjonar"));
    ButtonOperasjonar->SetDropdownMenu(MenuOperasjonar);
    toolBar->addWidget(ButtonOperasjonar);
    layout->addWidget(toolBar);
    DBGrid = new TZylGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setMultiSelect(true);
    DBGrid->setDataSource(DataSourceData);
    DBGrid->setEditing(true);
    layout->addWidget(DBGrid);
    connect(ComboBoxSortering, &QComboBox::currentIndexChanged, this, [this] {
        UpdateActions();
        ZylHandled([this] { LoadSorter(); });
    });
}

QAction* TZylLeksBrimlexSubSorterar::addAction(const QString& caption, void (TZylLeksBrimlexSubSorterar::*work)()) {
    auto* action = new QAction(caption, this);
    connect(action, &QAction::triggered, this, [this, work] { ZylHandled([&] { (this->*work)(); }); });
    return action;
}

void TZylLeksBrimlexSubSorterar::buildActions() {
    ActionNewSort = addAction(QStringLiteral("Ny sorterar"), &TZylLeksBrimlexSubSorterar::NewSort);
    ActionFyllDataFraMetaordbok =
        addAction(QStringLiteral("Hent data frå Metaordbok"), &TZylLeksBrimlexSubSorterar::FyllDataFraMetaordbok);
    ActionSetSortName = addAction(QStringLiteral("Endre namn"), &TZylLeksBrimlexSubSorterar::SetSortName);
    ActionRefreshList = addAction(QStringLiteral("Frisk opp"), &TZylLeksBrimlexSubSorterar::RefreshSorterList);
    ActionDeleteSort = addAction(QStringLiteral("Slett sorterar"), &TZylLeksBrimlexSubSorterar::DeleteSort);
    MenuOperasjonar->addAction(ActionNewSort);
    MenuOperasjonar->addAction(ActionFyllDataFraMetaordbok);
    MenuOperasjonar->addSeparator();
    MenuOperasjonar->addAction(ActionSetSortName);
    MenuOperasjonar->addSeparator();
    MenuOperasjonar->addAction(ActionRefreshList);
    MenuOperasjonar->addSeparator();
    MenuOperasjonar->addAction(ActionDeleteSort);

    ActionAddColumn = addAction(QStringLiteral("Ny kolonne"), &TZylLeksBrimlexSubSorterar::AddColumn);
    ActionColumnProperties = addAction(QStringLiteral("Endre kolonne"), &TZylLeksBrimlexSubSorterar::ColumnProperties);
    ActionDeleteColumn = addAction(QStringLiteral("Slett kolonne"), &TZylLeksBrimlexSubSorterar::DeleteColumn);
    ActionCopyRowToNew =
        addAction(QStringLiteral("Kopier radar til ny sorterar"), &TZylLeksBrimlexSubSorterar::CopyRowsToNew);
    ActionMoveRowsToNew = addAction(QStringLiteral("Flytt radar til ny sorterar"), &TZylLeksBrimlexSubSorterar::MoveRowsToNew);
    PopupMenuGrid = new QMenu(this);
    PopupMenuGrid->setObjectName(QStringLiteral("PopupMenuGrid"));
    PopupMenuGrid->addActions({ActionAddColumn, ActionColumnProperties, ActionDeleteColumn});
    PopupMenuGrid->addSeparator();
    PopupMenuGrid->addActions({ActionCopyRowToNew, ActionMoveRowsToNew});
    for (QWidget* source : {static_cast<QWidget*>(DBGrid), static_cast<QWidget*>(DBGrid->horizontalHeader())}) {
        source->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(source, &QWidget::customContextMenuRequested, this,
                [this, source](QPoint pos) { ShowGridMenu(source, pos); });
    }
}

void TZylLeksBrimlexSubSorterar::ShowGridMenu(QWidget* source, QPoint pos) {
    QHeaderView* header = DBGrid->horizontalHeader();
    if (source == header)
        SetMenuPlace(true, header->logicalIndexAt(pos));
    else
        SetMenuPlace(false, DBGrid->columnAt(pos.x()));
    PopupMenuGrid->popup(source->mapToGlobal(pos));
}

void TZylLeksBrimlexSubSorterar::SetMenuPlace(bool overHeader, int column) {
    menuOverHeader_ = overHeader;
    menuColumn_ = column;
    UpdateActions();
}

long long TZylLeksBrimlexSubSorterar::MenuColumnId() const {
    if (menuColumn_ < 0 || menuColumn_ >= DBGrid->columnCount())
        return 0;
    const QString field = DBGrid->column(menuColumn_)->fieldName();
    return field.startsWith(QLatin1String("KOLONNE")) ? field.mid(7).toLongLong() : 0;
}

void TZylLeksBrimlexSubSorterar::SetDBServices(const zyl::Ref<IZylDBServices>& services) {
    services_ = services;
    if (!services_)
        return;
    services_->AssignConnectionToAll(this);
    pasteList_ = BoundSelectString(services_, QStringLiteral("select referanse.tabell_stotter('def_tyding_belegg')"), {});
}

void TZylLeksBrimlexSubSorterar::buildClipboardHandler() {
    ZylActionHandlerGrid->setObjectName(QStringLiteral("ZylActionHandlerGrid"));
    ZylActionHandlerGrid->SetComponent(DBGrid);
    ZylActionHandlerGrid->OnHandlesAction = [this](QAction* action, QObject* sender, bool& handles) {
        handles = sender == DBGrid && (qobject_cast<TZylActionCopy*>(action) || qobject_cast<TZylActionPaste*>(action));
    };
    ZylActionHandlerGrid->OnUpdate = [this](QAction* action, QObject*) {
        if (qobject_cast<TZylActionCopy*>(action)) {
            action->setEnabled(DBGrid->selectedRowCount() > 0);
            return;
        }
        bool pasteable = false;
        for (int tableId : ZylClipboardTableIds())
            pasteable = pasteable || pasteList_.contains(u'#' + QString::number(tableId) + u'#');
        action->setEnabled(!GetReadOnly() && CurrentSorterId() >= 1 && pasteable);
    };
    ZylActionHandlerGrid->OnExecute = [this](QAction* action, QObject*) {
        if (qobject_cast<TZylActionCopy*>(action))
            CopyObjects();
        else
            PasteObjects();
    };
}

void TZylLeksBrimlexSubSorterar::PasteObjects() {
    CheckWriteAccess();
    const long long sorterId = CurrentSorterId();
    TZylTableObjectsClipboardObject set;
    set.LoadFromClipboard();
    bool added = false;
    try {
        for (int line = 0; line < set.TableCount(); ++line) {
            const int tableId = set.GetTableId(line);
            if (tableId < 0)
                continue;
            TStringList ids;
            set.GetObjectIds(tableId, ids);
            for (int i = 0; i < ids.count(); ++i) {
                CheckWriteAccess();
                const int key = ZylStrToInt(ids[i]);
                try {
                    BoundSelect(services_,
                                QStringLiteral("insert into v_sorterar_data (ref_id, sorterar_id, ref_tabell_id, ref_objekt) "
                                               "values (nextval('seq_sorterar_data_ref_id'), $1::bigint, $2::bigint, $3::bigint)"),
                                {sorterId, tableId, key});
                    added = true;
                } catch (const platform::DatabaseError& e) {
                    // Already in the sorter.
                    if (e.errorCode() != 1)
                        throw;
                }
            }
        }
    } catch (...) {
        if (added)
            LoadSorter();
        throw;
    }
    if (added)
        LoadSorter();
}

void TZylLeksBrimlexSubSorterar::CopyObjects() {
    TZylTableObjectsClipboardObject set;
    for (int i = 0; i < DBGrid->selectedRowCount(); ++i) {
        const int row = DBGrid->selectedRow(i);
        set.AddObject(DBGrid->cellValue(row, 1).toInt(), DBGrid->cellValue(row, 3).toString());
    }
    auto* data = new QMimeData;
    if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget()); editor && DBGrid->isAncestorOf(editor))
        data->setText(editor->selectedText());
    set.SaveToMimeData(*data);
    QGuiApplication::clipboard()->setMimeData(data);
}

void TZylLeksBrimlexSubSorterar::SetArtikkelId(int id) {
    artikkelId_ = id;
    RefreshSorterList();
}

void TZylLeksBrimlexSubSorterar::SetReadOnly(bool value) {
    TZylLeksBrimlexSubViewer::SetReadOnly(value);
    OracleDataSetData->setReadOnly(value);
    UpdateActions();
}

void TZylLeksBrimlexSubSorterar::RefreshSorterList() {
    const QSignalBlocker quiet(ComboBoxSortering);
    ComboBoxSortering->clear();
    if (services_) {
        const platform::PgResult sorters = BoundSelect(
            services_,
            QStringLiteral("select sorterar_namn, sorterar_id from v_sorterar where artikkel_id = $1::bigint order by sorterar_namn"),
            {artikkelId_});
        for (int row = 0; row < sorters.rowCount(); ++row)
            ComboBoxSortering->addItem(sorters.text(row, 0), sorters.text(row, 1).toLongLong());
    }
    ComboBoxSortering->setCurrentIndex(-1);
    UpdateActions();
    LoadSorter();
}

void TZylLeksBrimlexSubSorterar::SelectSorter(long long sorterId) {
    ComboBoxSortering->setCurrentIndex(ComboBoxSortering->findData(sorterId));
}

long long TZylLeksBrimlexSubSorterar::CurrentSorterId() const {
    return ComboBoxSortering->currentIndex() < 0 ? 0 : ComboBoxSortering->currentData().toLongLong();
}

void TZylLeksBrimlexSubSorterar::CheckWriteAccess() {
    if (GetReadOnly())
        throw platform::Exception(QStringLiteral("Du har ikkje skrivetilgang"));
}

void TZylLeksBrimlexSubSorterar::UpdateActions() {
    const bool writable = !GetReadOnly();
    const bool selected = CurrentSorterId() >= 1;
    ActionNewSort->setEnabled(writable);
    for (QAction* action : {ActionFyllDataFraMetaordbok, ActionSetSortName, ActionDeleteSort})
        action->setEnabled(writable && selected);
    ActionRefreshList->setEnabled(true);
    // Over a fixed column the server is asked about column 0 and says it has none.
    const bool overHeader = writable && menuOverHeader_;
    ActionAddColumn->setEnabled(overHeader && selected);
    ActionColumnProperties->setEnabled(overHeader && MenuColumnId() >= 0);
    ActionDeleteColumn->setEnabled(overHeader && MenuColumnId() >= 0);
    for (QAction* action : {ActionCopyRowToNew, ActionMoveRowsToNew})
        action->setEnabled(writable && DBGrid->selectedRowCount() > 0);
}

bool TZylLeksBrimlexSubSorterar::AskName(const QString& preset, QString& name) {
    bool ok = false;
    name = QInputDialog::getText(this, QStringLiteral("Ny sorterar"), QStringLiteral("Sorterarnamn"), QLineEdit::Normal,
                                 preset, &ok);
    return ok;
}

void TZylLeksBrimlexSubSorterar::NewSort() {
    CheckWriteAccess();
    QString name;
    if (!AskName(QStringLiteral("Ny sorterar"), name))
        return;
    const long long id = OraclePackageRediger->callIntegerFunction(
        QStringLiteral("sorterar_ny"),
        platform::NamedArgs{{QStringLiteral("ARTIKKEL_ID"), artikkelId_}, {QStringLiteral("NAMN"), name}});
    RefreshSorterList();
    SelectSorter(id);
}

void TZylLeksBrimlexSubSorterar::FyllDataFraMetaordbok() {
    CheckWriteAccess();
    OraclePackageRediger->callProcedure(QStringLiteral("sorterar_fyll_data"),
                                        platform::NamedArgs{{QStringLiteral("SORTERAR_ID"), CurrentSorterId()}});
    LoadSorter();
}

void TZylLeksBrimlexSubSorterar::SetSortName() {
    CheckWriteAccess();
    const long long id = CurrentSorterId();
    QString name;
    if (!AskName(ComboBoxSortering->currentText(), name))
        return;
    OraclePackageRediger->callProcedure(
        QStringLiteral("sorterar_namn"),
        platform::NamedArgs{{QStringLiteral("SORTERAR_ID"), id}, {QStringLiteral("NAMN"), name}});
    RefreshSorterList();
    SelectSorter(id);
}

void TZylLeksBrimlexSubSorterar::DeleteSort() {
    CheckWriteAccess();
    OraclePackageRediger->callProcedure(QStringLiteral("sorterar_slett"),
                                        platform::NamedArgs{{QStringLiteral("SORTERAR_ID"), CurrentSorterId()}});
    RefreshSorterList();
}

void TZylLeksBrimlexSubSorterar::LoadSorter() {
    // A text typed in a row not yet left is kept, not dropped with the rows.
    if (OracleDataSetData->isActive())
        OracleDataSetData->post();
    OracleDataSetData->close();
    columnIds_.clear();
    DBGrid->beginUpdate();
    DBGrid->destroyColumns();
    const long long sorterId = CurrentSorterId();
    if (services_ && sorterId >= 1) {
        const platform::PgResult columns = BoundSelect(
            services_,
            QStringLiteral("select kolonne_id, kolonne_namn from v_sorterar_kolonner where sorterar_id = $1::bigint "
                           "order by posisjon"),
            {sorterId});
        // The column ids come from the server as integers: only they enter the text.
        QString texts;
        for (int row = 0; row < columns.rowCount(); ++row) {
            const long long id = columns.text(row, 0).toLongLong();
            columnIds_.append(id);
            texts += QStringLiteral(", (select t.tekst from v_sorterar_tekst t where t.ref_id = t1.ref_id "
                                    "and t.kolonne_id = %1) kolonne%1")
                         .arg(id);
        }
        OracleDataSetData->setSql(QStringLiteral("select t1.ref_id, t1.ref_tabell_id, substr(t1.ref_tittel, 1, 200) ref_tittel, "
                                                 "t1.ref_objekt%1, t1.rowid from v_sorterar_data t1 "
                                                 "where t1.sorterar_id = :sorterar_id order by t1.ref_id")
                                      .arg(texts));
        OracleDataSetData->setVariable(QStringLiteral("SORTERAR_ID"), sorterId);
        OracleDataSetData->open();
        const struct {
            const char* field;
            QString caption;
        } fixed[] = {{"REF_ID", QStringLiteral("Ref-id")},
                     {"REF_TABELL_ID", QStringLiteral("Tabell-id")},
                     {"REF_TITTEL", QStringLiteral("Tekst")},
                     {"REF_OBJEKT", QStringLiteral("Objekt-id")}};
        for (const auto& f : fixed) {
            TZylGridColumn* column = DBGrid->createColumn(TZylGridColumnClass::Mask);
            column->setFieldName(QString::fromLatin1(f.field));
            column->setCaption(f.caption);
            column->setVisible(f.caption == QLatin1String("Tekst"));
            column->setReadOnly(true);
        }
        for (int row = 0; row < columns.rowCount(); ++row) {
            TZylGridColumn* column = DBGrid->createColumn(TZylGridColumnClass::Mask);
            column->setFieldName(QStringLiteral("KOLONNE") + QString::number(columnIds_.at(row)));
            column->setCaption(columns.text(row, 1));
        }
        DBGrid->setKeyField(QStringLiteral("REF_ID"));
    }
    DBGrid->endUpdate();
    DBGrid->refresh();
}

void TZylLeksBrimlexSubSorterar::DataSetDataApplyRecord(platform::DataSet* dataSet, char action, bool& applied) {
    // A row is no table row: nothing to lock; its texts are written to their own view.
    if (action == 'L') {
        applied = true;
    } else if (action == 'U') {
        WriteTexts(dataSet);
        applied = true;
    }
}

void TZylLeksBrimlexSubSorterar::WriteTexts(platform::DataSet* dataSet) {
    CheckWriteAccess();
    const QVariant refId = dataSet->fieldByName(QStringLiteral("REF_ID"))->value();
    for (long long columnId : columnIds_) {
        const platform::Field* field = dataSet->fieldByName(QStringLiteral("KOLONNE") + QString::number(columnId));
        const QString text = field->isNull() ? QString() : field->asString();
        if (text.isEmpty()) {
            BoundSelect(services_,
                        QStringLiteral("delete from v_sorterar_tekst where kolonne_id = $1::bigint and ref_id = $2::bigint"),
                        {columnId, refId});
            continue;
        }
        const int updated = BoundSelectInteger(
            services_,
            QStringLiteral("with u as (update v_sorterar_tekst set tekst = $1 where kolonne_id = $2::bigint "
                           "and ref_id = $3::bigint returning 1) select count(*) from u"),
            {text, columnId, refId}, 0);
        if (updated == 0)
            BoundSelect(services_,
                        QStringLiteral("insert into v_sorterar_tekst (kolonne_id, ref_id, tekst) values ($1::bigint, $2::bigint, $3)"),
                        {columnId, refId, text});
    }
}

void TZylLeksBrimlexSubSorterar::AddColumn() {
    CheckWriteAccess();
    OraclePackageRediger->callIntegerFunction(QStringLiteral("sorterar_ny_kolonne"),
                                              platform::NamedArgs{{QStringLiteral("SORTERAR_ID"), CurrentSorterId()}});
    LoadSorter();
}

void TZylLeksBrimlexSubSorterar::ColumnProperties() {
    CheckWriteAccess();
    const long long columnId = MenuColumnId();
    TZylGridColumn* column = menuColumn_ >= 0 && menuColumn_ < DBGrid->columnCount() ? DBGrid->column(menuColumn_) : nullptr;
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Endre kolonnenamn"), QStringLiteral("Nytt kolonnenamn"),
                                               QLineEdit::Normal, column ? column->caption() : QString(), &ok);
    if (!ok)
        return;
    OraclePackageRediger->callProcedure(
        QStringLiteral("sorterar_kolonne_namn"),
        platform::NamedArgs{{QStringLiteral("KOLONNE_ID"), columnId}, {QStringLiteral("NAMN"), name}});
    if (column)
        column->setCaption(name);
}

void TZylLeksBrimlexSubSorterar::DeleteColumn() {
    CheckWriteAccess();
    OraclePackageRediger->callProcedure(QStringLiteral("sorterar_slett_kolonne"),
                                        platform::NamedArgs{{QStringLiteral("KOLONNE_ID"), MenuColumnId()}});
    LoadSorter();
}

void TZylLeksBrimlexSubSorterar::CopyRowsToNew() { RowsToNewSorter(false); }

void TZylLeksBrimlexSubSorterar::MoveRowsToNew() { RowsToNewSorter(true); }

void TZylLeksBrimlexSubSorterar::RowsToNewSorter(bool move) {
    CheckWriteAccess();
    if (DBGrid->selectedRowCount() == 0)
        return;
    QString name;
    if (!AskName(QStringLiteral("Ny sorterar"), name))
        return;
    QStringList refIds;
    for (int i = 0; i < DBGrid->selectedRowCount(); ++i)
        refIds << QString::number(DBGrid->cellValue(DBGrid->selectedRow(i), 0).toLongLong());
    // The rows' texts go with them: a pending one is written first.
    OracleDataSetData->post();
    platform::Query block;
    services_->AssignConnectionTo(&block);
    block.setSql(move ? QStringLiteral("begin :ny_sorterar_id := rediger.sorterar_kopier_til_ny(:sorterar_namn, :sorterar_id, "
                                       ":referansar); perform rediger.sorterar_slett_rader(:sorterar_id, :referansar); end;")
                      : QStringLiteral("begin :ny_sorterar_id := rediger.sorterar_kopier_til_ny(:sorterar_namn, :sorterar_id, "
                                       ":referansar); end;"));
    block.declareVariable(QStringLiteral("ny_sorterar_id"), platform::otInteger);
    block.declareVariable(QStringLiteral("sorterar_namn"), platform::otString);
    block.declareVariable(QStringLiteral("sorterar_id"), platform::otInteger);
    block.declareVariable(QStringLiteral("referansar"), platform::otCollection, QStringLiteral("bigint[]"));
    block.setVariable(QStringLiteral("sorterar_namn"), name);
    block.setVariable(QStringLiteral("sorterar_id"), CurrentSorterId());
    block.setVariable(QStringLiteral("referansar"), refIds);
    block.execute();
    const long long newId = block.getVariable(QStringLiteral("ny_sorterar_id")).toLongLong();
    RefreshSorterList();
    SelectSorter(newId);
}
