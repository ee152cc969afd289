/*
 * Shows one paradigm and lets the user edit it beside its inflection pattern. The paradigm row is
 * loaded by its number, the pattern dataset is its detail, and a combo box outside the field
 * bindings mirrors the row's inflection group. Saving the row goes through ApplyRow, which writes
 * one SQL block and, when the group has changed, replaces the pattern in that block too.
 * BrowserChanged must hand out the database connection before a dataset is opened, and the group
 * list is filled after the paradigm is loaded. The rebuild of full forms runs in another session,
 * so pending changes are settled before it starts.
 */
#include "viewers/tagger/ZYLV_FrameZYLLeksTaggerParadigmeViewer.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylIntegerConversion.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylMessageDlg.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/FieldType.h"
#include "schema/Fra_ObjectViewerClass.h"
#include "schema/ZYL_SQLText.h"
#include "shell/Units/ZylApplication.h"
#include "viewers/common/ZYL_RecordActions.h"
#include "viewers/tagger/ZYLP_InitZYLLeksTaggerPackage.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The width of the paradigm's text fields, in average characters.
constexpr int kParadigmFieldChars = 32;

// A value of the hand-built statements: an empty text is NULL.
QString paradigmeLiteral(const QVariant& value) {
    // Numbers are quoted as text as well. An empty PARADIGME_ID turns a condition into
    // "paradigme_id = NULL", which matches no row in SQL, so a count over it gives 0 and a delete
    // removes nothing.
    const QString text = value.toString();
    return text.isEmpty() ? QStringLiteral("NULL") : ZylQuotedSQLText(text);
}

platform::DataSet* paradigmeDataSet(QObject* parent, const char* name, const QString& sql) {
    auto* dataSet = new platform::DataSet(parent);
    dataSet->setObjectName(QString::fromLatin1(name));
    dataSet->setSql(sql);
    // The edits wait for "Lagre".
    dataSet->setCommitOnPost(false);
    return dataSet;
}

TZylDataSource* paradigmeSource(QObject* parent, platform::DataSet* dataSet) {
    auto* source = new TZylDataSource(parent);
    source->setDataSet(dataSet);
    return source;
}

} // namespace

// The datasets come first in the member order because recordActions_ is built from paradigm_.
// Nothing is opened here: there is no connection until BrowserChanged assigns one, so the
// constructor just sets up statements, handlers and widgets.
TZYLLeksTaggerParadigmeViewer::TZYLLeksTaggerParadigmeViewer(QObject* owner, TZYL_MetaController* metaController,
                                                             int tableId)
    : TZylCommonBasicObjectViewer(owner, metaController, tableId, QStringLiteral("ZYLLeksTaggerParadigmeViewer")),
      paradigm_(paradigmeDataSet(this, "OracleDataSet",
                                 QStringLiteral("SELECT PARADIGME_ID, BOY_GRUPPE, ORDKLASSE, ORDKLASSE_UTDYPING, FORKLARING, "
                                                "DOEME, ROWID FROM V_PARADIGME WHERE ID = :ID"))),
      groups_(paradigmeDataSet(this, "OracleDataSetBoyGrupper",
                               QStringLiteral("select boy_gruppe from v_boying_grupper order by boy_gruppe"))),
      pattern_(paradigmeDataSet(this, "OracleDataSetBoying",
                                QStringLiteral("SELECT T1.PARADIGME_ID, T1.BOY_NUMMER, T1.BOY_GRUPPE, T2.BOY_TEKST, "
                                               "T1.BOY_UTTRYKK, T1.ROWID FROM V_PARADIGME_BOYING T1, V_BOYING T2 "
                                               "WHERE T1.BOY_NUMMER = T2.BOY_NUMMER AND T1.BOY_GRUPPE = T2.BOY_GRUPPE "
                                               "AND T1.PARADIGME_ID = :PARADIGME_ID ORDER BY T1.BOY_NUMMER"))),
      recordActions_(new TZylRecordActions(this, paradigm_)),
      rebuildFullform_(new QAction(QStringLiteral("Generer fullformer"), this)),
      count_(new QAction(QStringLiteral("Tell lemma for paradigme"), this)) {
    paradigm_->declareVariable(QStringLiteral("ID"), platform::otInteger);
    // Found by its number; its pattern and the lemmas follow its PARADIGME_ID.
    paradigm_->setApplyRecordHandler([this](platform::DataSet*, char action, bool& applied) { ApplyRow(action, applied); });
    groups_->setReadOnly(true);
    // A refused delete shows the server's reason; the paradigm stays.
    recordActions_->SetDeleteHandler([this] { ZylHandled([this] { paradigm_->deleteRecord(); }); });
    // The detail field has the same name as the :PARADIGME_ID variable in the pattern's statement;
    // renaming one without the other breaks the link between the paradigm and its lines.
    pattern_->setMaster(paradigm_);
    pattern_->setDetailFields(QStringLiteral("PARADIGME_ID"));
    TZylDataSource* paradigmSource = paradigmeSource(this, paradigm_);
    TZylDataSource* patternSource = paradigmeSource(this, pattern_);

    rebuildFullform_->setObjectName(QStringLiteral("ActionRebuildFullform"));
    count_->setObjectName(QStringLiteral("ActionCount"));
    // The database calls inside may throw, and Qt does not support exceptions that leave a slot,
    // so the work goes through ZylHandled.
    connect(rebuildFullform_, &QAction::triggered, this, [this] { ZylHandled([this] { RebuildFullforms(); }); });
    connect(count_, &QAction::triggered, this, [this] {
        ZylHandled([this] {
            ZylShowMessage(QStringLiteral("Det er %1 lemma knyttet til dette paradigmet").arg(CountLemmas()));
        });
    });

    auto* layout = new QVBoxLayout(this);
    auto* bars = new QHBoxLayout;
    QToolBar* recordBar = recordActions_->CreateToolBar(this);
    bars->addWidget(recordBar);
    auto* formBar = new QToolBar(this);
    formBar->setObjectName(QStringLiteral("ToolBarFullform"));
    formBar->addAction(rebuildFullform_);
    formBar->addAction(count_);
    bars->addWidget(formBar);
    bars->addStretch(1);
    layout->addLayout(bars);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    auto* panel = new QWidget(splitter);
    panel->setObjectName(QStringLiteral("PanelLeft"));
    auto* form = new QFormLayout(panel);
    // Makes one bound line editor and its form row. The object name is built from the field, so
    // ORDKLASSE gives ed_ordklasse. The editor is returned because the id field is needed later
    // for the focus.
    const auto edit = [&](const char* field, const QString& caption) {
        auto* editor = new QLineEdit(panel);
        editor->setObjectName(QStringLiteral("ed_") + QString::fromLatin1(field).toLower());
        ZylBindField(editor, paradigmSource, QString::fromLatin1(field));
        // An explanation or an example is a line of text, not a code: room for one.
        editor->setMinimumWidth(editor->fontMetrics().averageCharWidth() * kParadigmFieldChars);
        form->addRow(caption, editor);
        return editor;
    };
    idEdit_ = edit("PARADIGME_ID", QStringLiteral("ID"));
    edit("ORDKLASSE", QStringLiteral("Ordklasse"));
    edit("ORDKLASSE_UTDYPING", QStringLiteral("Utdyping"));
    edit("FORKLARING", QStringLiteral("Forklaring"));
    edit("DOEME", QStringLiteral("Eksempel"));
    // Not bound: a pick rebuilds the pattern, a program's change of the index does not.
    groupBox_ = new QComboBox(panel);
    groupBox_->setObjectName(QStringLiteral("ComboBoxBoyGruppe"));
    form->addRow(QStringLiteral("Bøyingsgruppe"), groupBox_);
    // The signal also comes when the user picks the entry already shown; PickGroup returns early
    // then. PickGroup throws again after a failed post, which is why the call is wrapped here.
    connect(groupBox_, &QComboBox::activated, this, [this](int index) {
        ZylHandled([this, index] { PickGroup(groupBox_->itemText(index)); });
    });

    auto* grid = new TZylGrid(splitter);
    grid->setObjectName(QStringLiteral("ZylDBGridBoying"));
    grid->setDataSource(patternSource);
    grid->setAllowAppend(false);
    grid->setAllowInsert(false);
    grid->setAllowDelete(false);
    // The pattern's codes are typed in place; its numbers and marks are not.
    grid->setEditing(true);
    // Each tuple is field, caption and read-only flag. BOY_TEKST is joined in from V_BOYING, while
    // BOY_UTTRYKK is the pattern's own column and the one open for typing.
    for (const auto& [field, caption, readOnly] : {std::tuple{"BOY_NUMMER", "Linjenr.", true},
                                                   std::tuple{"BOY_TEKST", "Merke", true},
                                                   std::tuple{"BOY_UTTRYKK", "Kode", false}}) {
        TZylGridColumn* column = grid->createColumn(TZylGridColumnClass::Mask);
        column->setFieldName(QString::fromLatin1(field));
        column->setCaption(QString::fromLatin1(caption));
        column->setReadOnly(readOnly);
    }
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    // The combo box is not bound, so it has to be set again whenever the current row or its stored
    // values may have changed. A cancelled edit counts too, since it brings the old group back.
    connect(paradigm_, &platform::DataSet::changed, this, [this](platform::DataSetChange change, int) {
        using C = platform::DataSetChange;
        if (change == C::Opened || change == C::Closed || change == C::Scrolled || change == C::Deleted
            || change == C::Cancelled || change == C::Posted)
            ShowGroup();
    });
    UpdateActions();
}

// The order matters: texts first, as they need no database, then the connection, then the data.
// LoadObject runs while the combo box may still be empty, so its group may not be found yet;
// FillGroups selects it once the list is there.
void TZYLLeksTaggerParadigmeViewer::BrowserChanged() {
    TZylCommonBasicObjectViewer::BrowserChanged();
    recordActions_->SetActionTexts();
    rebuildFullform_->setToolTip(QStringLiteral("Generer alle fullformer på nytt"));
    rebuildFullform_->setStatusTip(QStringLiteral("Generer alle fullformer på nytt"));
    count_->setToolTip(QStringLiteral("Tell antal lemma som bruker paradigmet"));
    count_->setStatusTip(QStringLiteral("Tell antal lemma som bruker paradigmet"));
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    if (!services)
        return;
    for (platform::DataSet* dataSet : {paradigm_, groups_, pattern_})
        services->AssignConnectionTo(dataSet);
    LoadObject();
    groups_->close();
    groups_->open();
    FillGroups();
    pattern_->close();
    pattern_->open();
}

// Closes the old row first, so an empty object id leaves the dataset closed and the other methods
// see that nothing is shown. Otherwise the id is converted to the integer variable declared in the
// constructor.
void TZYLLeksTaggerParadigmeViewer::LoadObject() {
    paradigm_->close();
    if (!CurrentObjectID().isEmpty()) {
        paradigm_->setVariable(QStringLiteral("ID"), ZylStrToInt(CurrentObjectID()));
        paradigm_->open();
        // The exchange reads and clears the flag in one step, so the focus moves once, on the
        // first load after GetNewObjectId. The whole id is selected so that typing replaces the
        // placeholder.
        if (std::exchange(focusId_, false)) {
            idEdit_->setFocus();
            idEdit_->selectAll();
        }
    }
    UpdateActions();
}

// Inserts a row with placeholder values and returns its number, which LoadObject later uses as the
// key. With a highest id of 41 the new one is 42. The fallback -1 is treated as a failed select
// and raised before anything is inserted.
QString TZYLLeksTaggerParadigmeViewer::GetNewObjectId() {
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    ZYL_ASSERT(services);
    // An empty lexicon starts at 1.
    const int id = services->SelectInteger(QStringLiteral("select coalesce(max(id), 0) + 1 from v_paradigme"), -1);
    if (id == -1)
        throw platform::Exception(QStringLiteral("Kan ikke finne ny id"));
    // The backslash in the placeholder keeps two question marks and a quote from forming a
    // trigraph; the text sent is three question marks. Group and word class both start as
    // adjektiv.
    services->ExecSQL(QStringLiteral("insert into v_paradigme (id, paradigme_id, boy_gruppe, ordklasse) values (")
                          + QString::number(id) + QStringLiteral(", '??\?', 'adjektiv', 'adjektiv')"),
                      true);
    focusId_ = true;
    return QString::number(id);
}

QString TZYLLeksTaggerParadigmeViewer::ParadigmIdLiteral() const {
    return paradigmeLiteral(paradigm_->fieldByName(QStringLiteral("PARADIGME_ID"))->value());
}

// Called for the paradigm dataset's row changes. It builds one begin-end block, so the row and its
// pattern lines are written by a single statement. Setting applied reports that the row has been
// written here; for other actions the flag is left as it came.
void TZYLLeksTaggerParadigmeViewer::ApplyRow(char action, bool& applied) {
    // A new paradigm is inserted by "Ny"; locking is the dataset's own.
    if (action != 'U' && action != 'D')
        return;
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    ZYL_ASSERT(services);
    const QString id = ParadigmIdLiteral();
    // The row is addressed by ROWID and not by PARADIGME_ID, because the id is itself editable:
    // after an edit the field holds the new id, which the stored row does not have yet.
    const QString row = QString::number(paradigm_->fieldByName(QStringLiteral("ROWID"))->asInteger());
    const auto value = [this](const char* field) {
        return paradigmeLiteral(paradigm_->fieldByName(QString::fromLatin1(field))->value());
    };
    QString block = QStringLiteral("begin ");
    if (action == 'U') {
        platform::Field* group = paradigm_->fieldByName(QStringLiteral("BOY_GRUPPE"));
        // Compares with the value from before the edit, so a change of, say, FORKLARING alone
        // leaves the pattern and its typed codes untouched.
        const bool regroup = group->value() != group->oldValue();
        if (regroup)
            block += QStringLiteral("delete from v_paradigme_boying where paradigme_id = ") + id + u';';
        block += QStringLiteral("update v_paradigme set PARADIGME_ID = ") + id + QStringLiteral(", BOY_GRUPPE = ")
                 + value("BOY_GRUPPE") + QStringLiteral(", ORDKLASSE = ") + value("ORDKLASSE")
                 + QStringLiteral(", ORDKLASSE_UTDYPING = ") + value("ORDKLASSE_UTDYPING")
                 + QStringLiteral(", FORKLARING = ") + value("FORKLARING") + QStringLiteral(", DOEME = ")
                 + value("DOEME") + QStringLiteral(" where ROWID = ") + row + u';';
        // The new lines are copied from the group's entries in v_boying: a group with 8 numbers
        // gives 8 lines. The insert names just the id, number and group, so codes from the old
        // pattern are not carried over. An empty group matches nothing and leaves no lines.
        if (regroup)
            block += QStringLiteral("insert into v_paradigme_boying (PARADIGME_ID, BOY_NUMMER, BOY_GRUPPE) select ") + id
                     + QStringLiteral(", boy_nummer, boy_gruppe from v_boying where boy_gruppe = ") + value("BOY_GRUPPE")
                     + u';';
    } else {
        // The pattern lines go before the paradigm they belong to, so no line is left pointing at
        // a deleted paradigm.
        block += QStringLiteral("delete from v_paradigme_boying where paradigme_id = ") + id
                 + QStringLiteral("; delete from v_paradigme where ROWID = ") + row + u';';
    }
    services->ExecSQL(block + QStringLiteral(" end;"), true);
    applied = true;
    // The block changed the pattern behind its dataset's back, so the lines are read again. After
    // a delete there is no paradigm left to show lines for.
    if (action == 'U' && pattern_->isActive())
        pattern_->refresh();
}

// Qt makes the first item current when it is added to an empty combo box, so after the fill the
// box would show the first group whatever the paradigm has. ShowGroup at the end puts that right.
void TZYLLeksTaggerParadigmeViewer::FillGroups() {
    groupBox_->clear();
    for (groups_->first(); !groups_->eof(); groups_->next())
        groupBox_->addItem(groups_->field(0)->asString());
    ShowGroup();
}

// Index -1 shows a blank box. It is used when no row is loaded, and findText also returns it for a
// group that is not in the list. Setting the index does not emit activated, so PickGroup is not
// started from here.
void TZYLLeksTaggerParadigmeViewer::ShowGroup() {
    const bool shown = paradigm_->isActive() && !paradigm_->isEmpty();
    groupBox_->setCurrentIndex(shown ? groupBox_->findText(paradigm_->fieldByName(QStringLiteral("BOY_GRUPPE"))->asString())
                                     : -1);
}

// Asks before existing lines are lost, then sets the group on the row and posts it. The pattern
// itself is replaced in ApplyRow, which sees that the group differs from its old value.
void TZYLLeksTaggerParadigmeViewer::PickGroup(const QString& group) {
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    if (!services || !paradigm_->isActive() || paradigm_->isEmpty())
        return;
    if (group == paradigm_->fieldByName(QStringLiteral("BOY_GRUPPE"))->asString())
        return;
    // A paradigm without lines has nothing to lose, so with a count of 0 the question is skipped
    // and the group is changed at once.
    const int lines = services->SelectInteger(
        QStringLiteral("select count(*) from v_paradigme_boying where paradigme_id = ") + ParadigmIdLiteral(), 0);
    if (lines >= 1
        && ZylMessageDlgEx(QStringLiteral("Slett bøyingsmønster"), ZylMessageType::Warning,
                           QStringLiteral("Denne operasjonen vil slette hele bøyingsmønsteret for paradigmet! Vil du "
                                          "fortsette?"),
                           {}, {QStringLiteral("&Slett"), QStringLiteral("&Avbryt")}, 0, 1, QString())
               != 0) {
        // The combo box already shows the refused pick, so it is set back to the row's group.
        ShowGroup();
        return;
    }
    try {
        // A row already being edited is not put into edit again; changes typed in its other fields
        // are then posted together with the group, and a failure cancels them together as well.
        if (paradigm_->state() == platform::dsBrowse)
            paradigm_->edit();
        paradigm_->fieldByName(QStringLiteral("BOY_GRUPPE"))->setValue(group);
        paradigm_->post();
    } catch (...) {
        // The old group and pattern stay, with the server's message.
        paradigm_->cancel();
        ShowGroup();
        throw;
    }
}

// Adds two counts for the current id: link rows, and distinct lemmas among the special
// inflections. Three links plus special rows for lemmas 7, 7 and 9 give 3 + 2 = 5. Without a
// connection or a loaded row the answer is 0.
int TZYLLeksTaggerParadigmeViewer::CountLemmas() {
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    if (!services || !paradigm_->isActive() || paradigm_->isEmpty())
        return 0;
    const QString id = ParadigmIdLiteral();
    return services->SelectInteger(QStringLiteral("select count(*) from v_lemma_paradigme where paradigme_id = ") + id, 0)
           + services->SelectInteger(
               QStringLiteral("select count(distinct lemma_id) from v_spesial_boying where paradigme_id = ") + id, 0);
}

void TZYLLeksTaggerParadigmeViewer::RebuildFullforms() {
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    if (!services || CurrentObjectID().isEmpty())
        return;
    // The background session sees only what is committed: the changes are saved or
    // dropped first, and the paradigm shown as the database then holds it.
    services->PostEdits(this);
    if (services->HasPendingChanges(this, true)) {
        AskSaveChanges();
        LoadObject();
    }
    // Tested after the reload, since LoadObject may have left the dataset closed or without a row.
    if (!paradigm_->isActive() || paradigm_->isEmpty())
        return;
    const int lemmas = CountLemmas();
    // The count is passed separately to fill the %d in the text. The result is the index of the
    // pressed button: 0 is Fortsett, and anything else stops here.
    if (ZylMessageDlgEx(QStringLiteral("Regenerer fullformslister"), ZylMessageType::Warning,
                        QStringLiteral("Denne operasjonen vil regenerere fullformer for %d lemma. Dette kan ta lang tid. "
                                       "Vil du fortsette?"),
                        {lemmas}, {QStringLiteral("&Fortsett"), QStringLiteral("&Avbryt")}, 0, 1, QString())
        != 0)
        return;
    const QString paradigmId = paradigm_->fieldByName(QStringLiteral("PARADIGME_ID"))->asString();
    // The block commits by itself because it runs in its own session, outside the viewer's
    // transaction. The id goes into the statement as a quoted literal and into the title as plain
    // text. UTF-8 keeps the ø of the title and of ids that contain such letters.
    services->RunSQLInBackground(
        (QStringLiteral("begin perform tagger_fullform.generer_fullf_for_paradigme(") + ParadigmIdLiteral()
         + QStringLiteral(", true); commit; end;"))
            .toUtf8(),
        "Regenerer alle",
        QStringLiteral("Regenerer fullformer for alle lemma som bøyes etter paradigme [%1]").arg(paradigmId).toUtf8());
}

// Looks at the object id, not at the loaded row. The actions can therefore be enabled while the
// row is missing, and the methods behind them check the dataset themselves.
void TZYLLeksTaggerParadigmeViewer::UpdateActions() {
    const bool shown = !CurrentObjectID().isEmpty();
    rebuildFullform_->setEnabled(shown);
    count_->setEnabled(shown);
}

void RegisterParadigmViewer() {
    zyllekstaggerpackage::PackageInit().RegisterViewer(ZylViewerClass<TZYLLeksTaggerParadigmeViewer>());
}
