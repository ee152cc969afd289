/*
 * Shows one string as a master row with its translations as detail rows, and a third dataset that
 * feeds the language lookup in the grid. BrowserChanged loads the string for the current object id
 * and then reopens the other two datasets. Writes to translation rows do not use SQL made by the
 * dataset: they come to ApplyTranslation, which picks a routine of admin_ by the action letter. A
 * new string is made by the dialog and a whole string is dropped through admin_.
 */
#include "viewers/translations/ZYLV_FrameZYLTranslationViewer.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylDBNavigator.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "schema/Fra_ObjectViewerClass.h"
#include "viewers/common/ZYL_RecordActions.h"
#include "viewers/translations/ZYLF_NewStringDialog.h"
#include "viewers/translations/ZYLP_InitZYLTranslationPackage.h"
#include "viewers/translations/zyl_oraclepackage_TranslationAdmin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

TZYLTranslationViewer::TZYLTranslationViewer(QObject* owner, TZYL_MetaController* metaController, int tableId)
    : TZylCommonBasicObjectViewer(owner, metaController, tableId, QStringLiteral("ZYLTranslationViewer")),
      DSetTrans(new platform::DataSet(this)),
      DSetTranslations(new platform::DataSet(this)),
      DSetLanguages(new platform::DataSet(this)),
      admin_(new TZylTranslationAdmin(this)),
      recordActions_(new TZylRecordActions(this, DSetTrans)) {
    DSetTrans->setObjectName(QStringLiteral("DSetTrans"));
    DSetTrans->setSql(QStringLiteral("SELECT id, default_lang_code, category, owner, exception_number, creator, ROWID "
                                     "FROM v_zyl_trans_strings WHERE ID = :ID"));
    DSetTrans->declareVariable(QStringLiteral("ID"), platform::otString);
    // Posting does not commit, so edits stay in the viewer's transaction and can still be rolled
    // back.
    DSetTrans->setCommitOnPost(false);
    DSetTranslations->setObjectName(QStringLiteral("DSetTranslations"));
    // The rowid column is needed: StoredLanguage reads the ROWID field to find the row being
    // edited on the server.
    DSetTranslations->setSql(
        QStringLiteral("select id, lang_code, string, creator, rowid from v_zyl_trans_translations where id = :ID"));
    // The detail set takes its ID variable from the current master row. With MENY_FIL loaded
    // above, the grid lists the translations whose id is MENY_FIL.
    DSetTranslations->setMaster(DSetTrans);
    DSetTranslations->setDetailFields(QStringLiteral("ID"));
    DSetTranslations->setCommitOnPost(false);
    // The creator is not among the values sent to the package, so the row is read again after a
    // write to show what the server stored.
    DSetTranslations->setRefreshOptions(platform::RefreshAfterInsert | platform::RefreshAfterUpdate);
    // Takes over insert, update, delete and lock of a row. The handler must set applied for each
    // action it has carried out.
    DSetTranslations->setApplyRecordHandler(
        [this](platform::DataSet* dataSet, char action, bool& applied) { ApplyTranslation(dataSet, action, applied); });
    DSetLanguages->setObjectName(QStringLiteral("DSetLanguages"));
    DSetLanguages->setSql(QStringLiteral("select * from v_zyl_trans_languages"));
    DSetLanguages->setReadOnly(true);
    admin_->setObjectName(QStringLiteral("ZylTranslationAdmin"));
    recordActions_->SetDeleteHandler([this] {
        // The string goes in the viewer's transaction; the datasets stay until the next load.
        admin_->DropString(DSetTrans->fieldByName(QStringLiteral("ID"))->asString());
    });

    TZylDataSource* strings = AddSource(DSetTrans);
    TZylDataSource* translations = AddSource(DSetTranslations);
    TZylDataSource* languages = AddSource(DSetLanguages);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(recordActions_->CreateToolBar(this));
    bar->addStretch(1);
    layout->addLayout(bar);
    layout->addWidget(CreateTop(this, strings, translations));
    grid_ = new TZylGrid(this);
    grid_->setObjectName(QStringLiteral("ZylDBGridTranslations"));
    grid_->setDataSource(translations);
    // A null caption marks a hidden column. ID gets its field name as caption and is made
    // invisible, while the other three are shown under the caption given.
    const struct {
        const char* field;
        const char* caption;
    } columns[] = {{"STRING", "STRING"}, {"LANG_CODE", "LANG_CODE"}, {"CREATOR", "CREATOR"}, {"ID", nullptr}};
    for (const auto& c : columns) {
        TZylGridColumn* column = grid_->createColumn(TZylGridColumnClass::Mask);
        column->setFieldName(QString::fromLatin1(c.field));
        column->setCaption(QString::fromLatin1(c.caption ? c.caption : c.field));
        column->setVisible(c.caption != nullptr);
    }
    grid_->columnByFieldName(QStringLiteral("CREATOR"))->setReadOnly(true);
    // The lookup offers each language code both as stored value and as shown text. It is evaluated
    // when called, not here, since DSetLanguages is not open during construction. A closed dataset
    // gives an empty list. The loop moves the cursor of DSetLanguages, so nothing should depend on
    // its current row.
    grid_->columnByFieldName(QStringLiteral("LANG_CODE"))->setLookup(QStringLiteral("LANG_CODE"), [languages] {
        QList<QPair<QVariant, QString>> items;
        platform::DataSet* list = languages->dataSet();
        if (!list->isActive())
            return items;
        for (list->first(); !list->eof(); list->next())
            items.append({list->fieldByName(QStringLiteral("LANG_CODE"))->value(),
                          list->fieldByName(QStringLiteral("LANG_CODE"))->asString()});
        return items;
    });
    layout->addWidget(grid_, 1);
}

TZylDataSource* TZYLTranslationViewer::AddSource(platform::DataSet* dataSet) {
    auto* source = new TZylDataSource(this);
    source->setDataSet(dataSet);
    return source;
}

QWidget* TZYLTranslationViewer::CreateTop(QWidget* parent, TZylDataSource* strings, TZylDataSource* translations) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("PanelTop"));
    auto* grid = new QGridLayout(panel);
    // The column is that of the label, and the editor takes the next one. DEFAULT_LANG_CODE at row
    // 0, column 2 therefore has its label in column 2 and its editor in column 3, which is why the
    // entries use only columns 0 and 2.
    const struct {
        const char* field;
        const char* caption;
        int row, column;
    } edits[] = {{"ID", "ID", 0, 0},
                 {"DEFAULT_LANG_CODE", "Standard språkkode", 0, 2},
                 {"CATEGORY", "Kategori", 1, 0},
                 {"OWNER", "Eigar", 1, 2},
                 {"CREATOR", "Oppretta av", 2, 0},
                 {"EXCEPTION_NUMBER", "Unntaksnummer", 2, 2}};
    for (const auto& e : edits) {
        auto* editor = new QLineEdit(panel);
        // The name is derived from the field, so CREATOR becomes ed_creator. The findChild call
        // after the loop depends on this form and would return null if it changed.
        editor->setObjectName(QStringLiteral("ed_") + QString::fromLatin1(e.field).toLower());
        ZylBindField(editor, strings, QString::fromLatin1(e.field));
        // Some captions hold letters outside ASCII, so they are read as UTF-8, unlike the field
        // names.
        auto* label = new QLabel(QString::fromUtf8(e.caption), panel);
        label->setBuddy(editor);
        grid->addWidget(label, e.row, e.column);
        grid->addWidget(editor, e.row, e.column + 1);
    }
    // The creator is the server's.
    panel->findChild<QLineEdit*>(QStringLiteral("ed_creator"))->setReadOnly(true);
    auto* navigator = new TZylDBNavigator(panel);
    navigator->setObjectName(QStringLiteral("DBNavigatorTranslations"));
    navigator->setVisibleButtons({TZylDBNavigator::Insert, TZylDBNavigator::Delete, TZylDBNavigator::Post,
                                  TZylDBNavigator::Cancel, TZylDBNavigator::Refresh});
    navigator->setDataSource(translations);
    grid->addWidget(navigator, 3, 3, Qt::AlignRight);
    return panel;
}

// The order matters: DSetTrans gets its connection before LoadObject opens it, and the master row
// is in place before the detail set is reopened. Without database services only the action texts
// are updated and the datasets are left as they were.
void TZYLTranslationViewer::BrowserChanged() {
    TZylCommonBasicObjectViewer::BrowserChanged();
    recordActions_->SetActionTexts();
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    if (!services)
        return;
    services->AssignConnectionTo(DSetTrans);
    LoadObject();
    DSetTranslations->close();
    DSetTranslations->open();
    DSetLanguages->close();
    DSetLanguages->open();
    services->AssignConnectionTo(admin_);
}

// Closes first, so an empty object id leaves no row of the previous string on show. BrowserChanged
// reopens the detail set afterwards, as this method handles only the master.
void TZYLTranslationViewer::LoadObject() {
    DSetTrans->close();
    if (CurrentObjectID().isEmpty())
        return;
    DSetTrans->setVariable(QStringLiteral("ID"), CurrentObjectID());
    DSetTrans->open();
}

// When an id comes back, AddString has already made the string on the server. Cancelling gives an
// empty id.
QString TZYLTranslationViewer::GetNewObjectId() { return ShowNewStringDialog(GetDBServices()); }

// Asks the server because the dataset's own LANG_CODE field already holds the edited value. The
// row is found by ROWID, which does not depend on the code being edited. Gives an empty string if
// the row is no longer there.
QString TZYLTranslationViewer::StoredLanguage(platform::DataSet* dataSet) {
    platform::Query query;
    GetDBServices()->AssignConnectionTo(&query);
    query.setSql(QStringLiteral("select lang_code from v_zyl_trans_translations where rowid = :r"));
    query.declareVariable(QStringLiteral("r"), platform::otString);
    query.setVariable(QStringLiteral("r"), dataSet->fieldByName(QStringLiteral("ROWID"))->asString());
    query.execute();
    return query.eof() ? QString() : query.fieldAsString(0);
}

// Sets applied only after the package call has returned. An exception leaves it untouched, and so
// does an action letter not listed here.
void TZYLTranslationViewer::ApplyTranslation(platform::DataSet* dataSet, char action, bool& applied) {
    const auto value = [dataSet](const char* field) { return dataSet->fieldByName(QString::fromLatin1(field))->asString(); };
    switch (action) {
    case 'I': {
        // The id is taken from the master row, since the ID column is hidden in the grid and the
        // user cannot fill it in.
        const QString id = DSetTrans->fieldByName(QStringLiteral("ID"))->asString();
        admin_->AddTranslation(id, value("LANG_CODE"), value("STRING"));
        platform::Query query;
        GetDBServices()->AssignConnectionTo(&query);
        query.setSql(QStringLiteral("select rowid from v_zyl_trans_translations where id = :id and lang_code = :lang_code"));
        for (const auto& [name, text] : {std::pair{QStringLiteral("id"), id}, std::pair{QStringLiteral("lang_code"), value("LANG_CODE")}}) {
            query.declareVariable(name, platform::otString);
            query.setVariable(name, text);
        }
        query.execute();
        // AddTranslation is not asked for a row id, so the new row is looked up by string id and
        // language code. If it is not found, an invalid QVariant is handed over.
        dataSet->setAppliedRowId(query.eof() ? QVariant() : query.field(0));
        applied = true;
        break;
    }
    case 'U': {
        // A changed language code would replace another language's text: refused, nothing changed.
        const QString stored = StoredLanguage(dataSet);
        // If the stored code is NOR and the user typed SWE, the exception names NOR and
        // ReplaceTranslation is never called. A change of the text alone passes, as both codes are
        // NOR.
        if (stored != value("LANG_CODE"))
            throw platform::Exception(QStringLiteral("Språkkoden til ei omsetjing kan ikkje endrast (%1)").arg(stored));
        admin_->ReplaceTranslation(value("ID"), value("LANG_CODE"), value("STRING"));
        applied = true;
        break;
    }
    case 'D':
        admin_->DropTranslation(value("ID"), value("LANG_CODE"));
        applied = true;
        break;
    case 'L':
        // Translations are written only by the package: the lock is its routine's.
        admin_->LockTranslation(value("ID"), value("LANG_CODE"));
        applied = true;
        break;
    default:
        break;
    }
}

// InitializePackage runs this through InitializeOnce. The class goes to the same package object
// that LinkPackage uses.
void RegisterTranslationViewer() {
    zyltranslation::PackageInit().RegisterViewer(ZylViewerClass<TZYLTranslationViewer>());
}
