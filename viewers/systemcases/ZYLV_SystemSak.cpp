/*
 * Shows one row of systemsak in a form and lets the user edit it. The constructor builds the
 * editors once and binds each to the one data source over caseData_. When the browser changes,
 * BrowserChanged sets captions from the metadata, refills the pick lists, assigns the connection
 * and ends in LoadObject, which reopens the data set for the current object id. A new case takes
 * another path: GetNewObjectId inserts the row itself and returns its number. The functions at the
 * end work on the one package object that PackageInit returns.
 */
#include "viewers/systemcases/ZYLV_SystemSak.h"

#include "foundation/L1StringList.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "foundation/ZylMessage.h"
#include "platform/DataSet.h"
#include "platform/FieldType.h"
#include "schema/Fra_ObjectViewerClass.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_MetaDataTable.h"
#include "viewers/common/ZYL_RecordActions.h"
#include "viewers/systemcases/ZYLV_SystemSakInit.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

TZYLV_SystemSak::TZYLV_SystemSak(QObject* owner, TZYL_MetaController* metaController, int tableId)
    : TZylCommonBasicObjectViewer(owner, metaController, tableId, QStringLiteral("ZYLV_SystemSak")),
      caseData_(new platform::DataSet(this)),
      caseSource_(new TZylDataSource(this)) {
    caseData_->setObjectName(QStringLiteral("dsSystemSak"));
    caseData_->setSql(QStringLiteral("SELECT systemsak.*, ROWID\nFROM systemsak\nWHERE saksnr = :saksnr"));
    caseData_->declareVariable(QStringLiteral("saksnr"), platform::otInteger);
    // "Lagre" commits; a post alone keeps the change in the viewer's transaction.
    caseData_->setCommitOnPost(false);
    caseSource_->setDataSet(caseData_);
    recordActions_ = new TZylRecordActions(this, caseData_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(recordActions_->CreateToolBar(this));

    auto* grid = new QGridLayout;
    // The grid and the comment row below it both have stretch 1, so they share the spare height
    // and the toolbar gets none of it.
    layout->addLayout(grid, 1);
    // Labels stand in the even columns with their editors one column to the right, so columns 0, 2
    // and 4 give three fields a row. A memo at label column 0 starts in column 1 and spans five
    // columns, to the same right edge.
    AddLabelled(grid, 0, 0, QStringLiteral("SaksNr"), LineEdit("saksnr"), "saksnr");
    AddLabelled(grid, 0, 2, QStringLiteral("Prioritering"), LineEdit("prioritering"), "prioritering");
    AddLabelled(grid, 0, 4, QStringLiteral("Variant av"), LineEdit("variant_av"), "variant_av");
    // These three are kept in members because LoadPickLists fills them later, once there are
    // database services to ask.
    statusEdit_ = PickEdit("status");
    categoryEdit_ = PickEdit("kategori");
    responsibleEdit_ = PickEdit("ansvarlig");
    AddLabelled(grid, 1, 0, QStringLiteral("Status"), statusEdit_, "status");
    AddLabelled(grid, 1, 2, QStringLiteral("Kategori"), categoryEdit_, "kategori");
    AddLabelled(grid, 1, 4, QStringLiteral("Ansvarlig"), responsibleEdit_, "ansvarlig");
    AddLabelled(grid, 2, 0, QStringLiteral("Innmeldt, dato"), DateEdit("innmeldtdato"), "innmeldtdato");
    AddLabelled(grid, 2, 2, QStringLiteral("Løsning, dato"), DateEdit("losningsdato"), "losningsdato");
    QDateEdit* statusDate = DateEdit("statusdato");
    statusDate->setToolTip(QStringLiteral("Dato for når status sist ble endret"));
    AddLabelled(grid, 2, 4, QStringLiteral("Status, dato"), statusDate, "statusdato");
    // Kept in a member because GetNewObjectId puts the focus here.
    objectsMemo_ = Memo("objekter");
    AddLabelled(grid, 3, 0, QStringLiteral("Objekter"), objectsMemo_, "objekter");
    AddLabelled(grid, 4, 0, QStringLiteral("Beskrivelse"), Memo("beskrivelse"), "beskrivelse");
    AddLabelled(grid, 5, 0, QStringLiteral("Forslag"), Memo("forslag"), "forslag");
    AddLabelled(grid, 6, 0, QStringLiteral("Løsning"), Memo("losning"), "losning");

    auto* comments = new QHBoxLayout;
    layout->addLayout(comments, 1);
    comments->addWidget(CommentGroup(QStringLiteral("Kommentar, Bruker"), "kommentar_bruker", "kommentar_bruker_dato"));
    comments->addWidget(CommentGroup(QStringLiteral("Kommentar, Faglig"), "kommentar_faglig", "kommentar_faglig_dato"));
    comments->addWidget(
        CommentGroup(QStringLiteral("Kommentar, Utvikler"), "kommentar_utvikler", "kommentar_utvikler_dato"));
}

// The field name serves twice: it names the label ("saksnr" gives "lb_saksnr") and is the key in
// captions_. ApplyFieldCaptions compares that key case-sensitively with its own list, so the name
// must be written in lower case here.
QLabel* TZYLV_SystemSak::AddLabelled(QGridLayout* grid, int row, int column, const QString& caption, QWidget* editor,
                                     const char* fieldName) {
    auto* label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("lb_") + QString::fromLatin1(fieldName));
    label->setBuddy(editor);
    grid->addWidget(label, row, column);
    // Memos take the whole row.
    grid->addWidget(editor, row, column + 1, 1, qobject_cast<QPlainTextEdit*>(editor) ? 5 : 1);
    captions_.emplace_back(QString::fromLatin1(fieldName), label);
    return label;
}

// The object name keeps the lower case while the binding takes upper case: "saksnr" gives an
// editor named "ed_saksnr" bound to "SAKSNR". The other editor makers follow the same rule, and
// the tests find the editors by these names.
QLineEdit* TZYLV_SystemSak::LineEdit(const char* fieldName) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("ed_") + QString::fromLatin1(fieldName));
    ZylBindField(edit, caseSource_, QString::fromLatin1(fieldName).toUpper());
    return edit;
}

QPlainTextEdit* TZYLV_SystemSak::Memo(const char* fieldName) {
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("ed_") + QString::fromLatin1(fieldName));
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // QPlainTextEdit wraps lines at the widget's width by default, so no horizontal bar is needed
    // to reach the text.
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ZylBindField(memo, caseSource_, QString::fromLatin1(fieldName).toUpper());
    return memo;
}

QDateEdit* TZYLV_SystemSak::DateEdit(const char* fieldName) {
    auto* edit = new QDateEdit(this);
    edit->setObjectName(QStringLiteral("ed_") + QString::fromLatin1(fieldName));
    edit->setCalendarPopup(true);
    ZylBindField(edit, caseSource_, QString::fromLatin1(fieldName).toUpper());
    return edit;
}

QComboBox* TZYLV_SystemSak::PickEdit(const char* fieldName) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(QStringLiteral("ed_") + QString::fromLatin1(fieldName));
    // Editable, so a value outside the list can be typed. NoInsert keeps Enter from adding the
    // typed text to the list, which holds just what LoadPickLists put there.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    ZylBindField(combo, caseSource_, QString::fromLatin1(fieldName).toUpper());
    return combo;
}

// The group is entered in captions_ under its text field, so that field's display name becomes the
// title. The date field has no entry there, and its label stays "Dato". Memo and DateEdit make
// their widgets as children of the viewer; adding them to the group's layout moves them into the
// group.
QGroupBox* TZYLV_SystemSak::CommentGroup(const QString& title, const char* textField, const char* dateField) {
    auto* group = new QGroupBox(title, this);
    group->setObjectName(QStringLiteral("gb_") + QString::fromLatin1(textField));
    auto* layout = new QGridLayout(group);
    layout->addWidget(Memo(textField), 0, 0, 1, 2);
    auto* dateLabel = new QLabel(QStringLiteral("Dato"), group);
    QDateEdit* date = DateEdit(dateField);
    dateLabel->setBuddy(date);
    layout->addWidget(dateLabel, 1, 0);
    layout->addWidget(date, 1, 1);
    captions_.emplace_back(QString::fromLatin1(textField), group);
    return group;
}

void TZYLV_SystemSak::BrowserChanged() {
    TZylCommonBasicObjectViewer::BrowserChanged();
    // A standard exception in one of these three steps is shown as a message and skips the steps
    // after it, but the case is still loaded below.
    try {
        ApplyFieldCaptions();
        recordActions_->SetActionTexts();
        LoadPickLists();
    } catch (const std::exception& e) {
        const auto* error = dynamic_cast<const Exception*>(&e);
        ZylShowMessage(QStringLiteral("Problem under init: \r\n\r\n")
                       + (error ? error->message() : QString::fromUtf8(e.what())));
    }
    // Comes before LoadObject, which opens caseData_ and needs its connection by then. Without
    // services this step is skipped and LoadObject still runs.
    if (const zyl::Ref<IZylDBServices> services = GetDBServices())
        services->AssignConnectionToAll(this);
    LoadObject();
}

void TZYLV_SystemSak::ApplyFieldCaptions() {
    TZylMetaData_Table* table = Table();
    ZYL_ASSERT(table);
    // The comment groups first, then the labels, as the form lists them.
    static const char* const order[] = {"kommentar_bruker", "kommentar_faglig", "kommentar_utvikler", "objekter",
                                        "saksnr", "beskrivelse", "forslag", "losning", "prioritering", "status",
                                        "innmeldtdato", "losningsdato", "statusdato", "kategori", "ansvarlig",
                                        "variant_av"};
    for (const char* name : order) {
        const QString fieldName = QString::fromLatin1(name);
        TZylMetaData_Field* field = table->MustFindFieldByName(fieldName);
        const QString displayName = field->GetDisplayName();
        // A display name that is empty, or is the field name in other letter case, tells the user
        // nothing new, so the constructor's caption stays. A display name "Saksnr" for the field
        // SAKSNR thus leaves the label at "SaksNr".
        if (displayName.isEmpty() || displayName.compare(field->Name(), Qt::CaseInsensitive) == 0)
            continue;
        for (const auto& [captionField, widget] : captions_) {
            if (captionField != fieldName)
                continue;
            if (auto* label = qobject_cast<QLabel*>(widget))
                label->setText(displayName);
            else if (auto* group = qobject_cast<QGroupBox*>(widget))
                group->setTitle(displayName);
        }
    }
}

void TZYLV_SystemSak::LoadPickLists() {
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    ZYL_ASSERT(services);
    const QString table = Table()->GetQualifiedName();
    // Clearing the combo also empties its edit text, so the shown text is saved first and put back
    // last. Signals are blocked meanwhile, so that the refill does not reach listeners as a change
    // of the field.
    const auto fill = [&](QComboBox* combo, const QString& sql) {
        TStringList values;
        services->SelectIntoStrings(sql, &values, false, 0);
        const QString shown = combo->currentText();
        combo->blockSignals(true);
        combo->clear();   // filled again for each browser: the values must not pile up
        combo->addItems(values.toStringList());
        combo->setEditText(shown);
        combo->blockSignals(false);
    };
    fill(responsibleEdit_, QStringLiteral("select distinct(ansvarlig) from ") + table + QStringLiteral(" order by 1"));
    // The two unions offer 'Bug' and 'OK' even when no case has them, and union drops duplicates:
    // cases with 'Ny' and 'OK' give Bug, Ny, OK.
    fill(statusEdit_, QStringLiteral("select distinct(status) from systemsak union (select 'Bug' from dual) "
                                     "union (select 'OK' from dual ) order by 1"));
    fill(categoryEdit_, QStringLiteral("select distinct(kategori) from ") + table + QStringLiteral(" order by 1"));
}

void TZYLV_SystemSak::LoadObject() {
    // Closing first means that an empty id leaves the form without a case rather than with the
    // former one. The variable is set while the data set is closed, and opening it runs the query
    // with the new value.
    caseData_->close();
    if (CurrentObjectID().isEmpty())
        return;
    // The text, not a number read from it: an id that is no whole number fails by name.
    caseData_->setVariable(QStringLiteral("saksnr"), CurrentObjectID());
    caseData_->open();
}

QString TZYLV_SystemSak::GetNewObjectId() {
    ZYL_ASSERT(Table());
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    ZYL_ASSERT(services);
    const QString table = Table()->GetQualifiedName();
    // One above the highest number: 41 gives 42. The number is both the key of the row inserted
    // below and, as text, the object id returned.
    const int number = services->SelectInteger(QStringLiteral("select max(saksnr) from ") + table, 0) + 1;
    // An ISO date text reads the same whatever the workstation's or the session's format.
    services->ExecSQL(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (Saksnr, innmeldtdato) VALUES (")
                          + QString::number(number) + QStringLiteral(", '")
                          + QDate::currentDate().toString(Qt::ISODate) + QStringLiteral("')"),
                      true);
    objectsMemo_->setFocus();
    return QString::number(number);
}

namespace zylsystemsak {

void RegisterViewerClasses() { PackageInit().RegisterViewer(ZylViewerClass<TZYLV_SystemSak>()); }

void InitializeLinkedPackage() { PackageInit().Initialize(); }

// The package is linked before the viewer class is registered, both on the same object. The
// package file takes another way: there the class is registered right after Initialize, without
// StaticLink.
void LinkPackage() {
    PackageInit().StaticLink(QString::fromLatin1(PackageFileName));
    RegisterViewerClasses();
}

// The tests call this after UnRegisterViewers on the data module and before they delete that
// module.
void FinalizeLinkedPackage() { PackageInit().Finalize(); }

} // namespace zylsystemsak
