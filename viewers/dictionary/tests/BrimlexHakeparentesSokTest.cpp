// The bracket part's search dialogs: their settings, their statements run against the
// demo (a quote, a backslash and the wildcards in literature the test plants), and a
// lookup column tied to each, which takes a single hit and refuses a text without one.
#include "viewers/dictionary/ZYLV_LeksBrimlexHakeparentesSok.h"

#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "schema/ZYL_SearchDialog.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>

namespace {

// Each name is used twice: the factory finds the dialog's kind by it, and the dialog carries it as
// objectName, by which found() fetches the kind again.
const char* const kEldre = "ZylSearchDialogEldreKjeldeLitteratur";
const char* const kAltSkr = "ZylSearchDialogAltSkrLitteratur";
const char* const kEtymLitt = "ZylSearchDialogEtymLitt";
const char* const kStad = "ZylSearchDialogHeimfesting";
const char* const kSpraak = "ZylSearchDialogSpraak";

// The five-second lock_timeout makes a statement that waits for a lock fail instead of hanging the
// run. The search_path lets the tests name v_stad and v_spraak without a schema. The caller owns
// the session.
std::unique_ptr<platform::Session> demoSession() {
    auto session = testsupport::connectedSession(QStringLiteral("demo"));
    session->execute(QStringLiteral("set lock_timeout = '5s'"));
    session->execute(QStringLiteral("set search_path = zyl_leks_brimlex, zyl_metadata, public, oracle"));
    return session;
}

TEST(BrimlexHakeparentesSok, EveryDialogCarriesItsSettings) {
    // headers holds "FIELD=Header" pairs in column order. key is checked twice below: as the
    // dialog's key field and as its one hidden field.
    const struct {
        const char* name;
        const char* caption;
        const char* key;
        QStringList headers;
    } cases[] = {
        {kEldre, "Finn litteraturtilvising", "BIBL_ID", {"NY_KODE=Kode", "TITTEL=Tittel", "FORFATTAR=Forfattar"}},
        {kAltSkr, "Finn litteraturtilvising", "BIBL_ID", {"NY_KODE=Kode", "TITTEL=Tittel", "FORFATTAR=Forfattar"}},
        {kStad, "Finn stad", "STAD_ID", {"STADTYPE=Type", "BRIMLEXNAMN=Stadkode", "FULLT_NAMN=Stadnamn"}},
        {kSpraak, "Finn språk", "SPRAAK_ID", {"BRIMLEX_KODE=Språkkode", "BRIMLEX_FULLSKRIFT=Språknamn"}},
        {kEtymLitt, "Finn litteraturtilvising", "BIBL_ID", {"NY_KODE=Kode", "TITTEL=Tittel", "FORFATTAR=Forfattar"}},
    };
    // The sizes are compared first, so a dialog kind added without a row here fails the test
    // instead of going unchecked.
    ASSERT_EQ(HakeparentesSearchDialogKinds().size(), std::size(cases));
    QObject parent;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TZylSearchDialog* dialog = CreateHakeparentesSearchDialog(QString::fromLatin1(c.name), &parent);
        EXPECT_EQ(dialog->parent(), &parent);
        EXPECT_EQ(dialog->objectName(), c.name);
        EXPECT_EQ(dialog->Caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(dialog->SearchTextLabel(), QString::fromUtf8("Søkje&tekst"));
        EXPECT_EQ(dialog->KeyField(), c.key);
        EXPECT_EQ(dialog->HiddenFields(), QStringList{QString::fromLatin1(c.key)});
        QStringList headers;
        for (const TZylSearchDialogHeader& header : dialog->Headers())
            headers << header.FieldName + u'=' + header.Header;
        EXPECT_EQ(headers, c.headers);
        EXPECT_EQ(dialog->Width(), 380);
        EXPECT_EQ(dialog->Heigth(), 280);
        EXPECT_EQ(dialog->ButtonWidth(), 75);
        EXPECT_EQ(dialog->ButtonPosition(), bpBottom);
        EXPECT_EQ(dialog->Position(), dpOwnerFormCenter);
        EXPECT_EQ(dialog->ReopenPosition(), roRelativeLastPosition);
        EXPECT_FALSE(dialog->MultiSelect());
        EXPECT_TRUE(dialog->AutoSearch());
        EXPECT_FALSE(dialog->AutoReturn());
        EXPECT_TRUE(dialog->FieldAutoWidth());
    }
    // The name resembles the real ones but belongs to no kind. Reaching ADD_FAILURE means nothing
    // was thrown, and the message must repeat the name so that the caller can tell which one was
    // wrong.
    try {
        CreateHakeparentesSearchDialog(QStringLiteral("ZylSearchDialogLitteratur"), &parent);
        ADD_FAILURE() << "an unknown name is refused";
    } catch (const platform::Exception& e) {
        EXPECT_TRUE(e.message().contains("ZylSearchDialogLitteratur")) << e.message().toStdString();
    }
}

// Literature and a place with a quote and a backslash in their codes, committed as
// zyltest so the demo session searches them, and removed again.
class BrimlexHakeparentesSokDb : public ::testing::Test {
protected:
    // Runs once for a suite, and again for the derived column fixture, which is a suite of its
    // own; plant() removes the rows first, so planting again does not collide with the fixed keys.
    static void SetUpTestSuite() {
        // Subfield a of field 91 gives the code and subfield x makes an item an older source, so
        // of these two only 990101 shows up in the older sources' dialog. Two escapings meet here:
        // the doubled quote is SQL's and the doubled backslash is C++'s, so the stored codes are
        // O'K, a\b and P'\s, and the place is named Prøve'stad\.
        plant(QStringLiteral(
            "insert into zyl_leks_setlark.bibliografi (bibl_id, forfattar, tittel) values "
            "(990101, 'Prøvar', 'Prøvebok med hake'), (990102, 'Prøvar', 'Prøvebok med skråstrek');"
            "insert into zyl_leks_setlark.bibl_litt_delfelt (bibl_id, feltkode, delfeltkode, delfelt_tekst) values "
            "(990101, '91', 'a', 'O''K'), (990101, '91', 'x', '9'), (990102, '91', 'a', 'a\\b');"
            "insert into zyl_leks_brimlex.stad (stad_id, stadtype, namn, forelder, rekkefolge, kode, kodelaus) values "
            "(990101, 'DISTRIKT', 'Prøve''stad\\', null, 990101, 'P''\\s', 0);"));
    }
    static void TearDownTestSuite() { plant(QString::fromLatin1(kRemove)); }
    // Leftovers of a run that was cut short are deleted before the inserts. Without the commit the
    // demo session, which is another connection, would not see the rows.
    static void plant(const QString& script) {
        const auto zyltest = testsupport::connectedSession(QStringLiteral("zyltest"));
        zyltest->executeScript(QString::fromLatin1(kRemove) + script);
        zyltest->commit();
    }
    void SetUp() override { session = demoSession(); }
    void TearDown() override {
        // googletest calls TearDown even when SetUp has thrown, and then the session may be null.
        if (session) session->rollback();
    }

    // The codes the named dialog's statement finds for a search text, in its order.
    QStringList found(const char* name, const QString& searchText) {
        QObject parent;
        TZylSearchDialog* dialog = CreateHakeparentesSearchDialog(QString::fromLatin1(name), &parent);
        QString text = searchText;
        QString query;
        // The handler writes its statement into query; text is a copy because searchText is const.
        // No window is opened, so this tests the SQL alone.
        dialog->OnQueryRequest(text, query);
        const platform::PgResult rows = session->execute(query);
        const int code = rows.columnIndex(QString::fromLatin1(HakeparentesSearchDialogKind(dialog->objectName()).codeField));
        QStringList codes;
        for (int row = 0; row < rows.rowCount(); ++row)
            codes << rows.value(row, code).toString();
        return codes;
    }

    // The subfields go before the bibliography items they refer to. The keys are the ones planted
    // above, so a row added there needs its delete here.
    static constexpr const char* kRemove =
        "delete from zyl_leks_setlark.bibl_litt_delfelt where bibl_id in (990101, 990102);"
        "delete from zyl_leks_setlark.bibliografi where bibl_id in (990101, 990102);"
        "delete from zyl_leks_brimlex.stad where stad_id = 990101;";
    std::unique_ptr<platform::Session> session;
};

// The codes are compared as a list, so the order of the hits counts too: "Prøvebok%" must give a\b
// before O'K.
TEST_F(BrimlexHakeparentesSokDb, TheStatementsFindWhatTheirDialogOffers) {
    // Worked through the backslash cases: the C++ text "a\\%" is a\% and finds a\b, so the
    // backslash does not turn the percent sign into a plain character. "a\\\\b%" is a\\b% and
    // finds nothing, since the code holds one backslash. "a_b" finds a\b because the underscore
    // stands for one character.
    const struct {
        const char* dialog;
        const char* text;   // the search text as the lookup column gives it
        QStringList codes;
    } cases[] = {
        // Older sources only: "Vik." has no subfield x.
        {kEldre, "Vik.%", {}},
        {kAltSkr, "Vik.%", {"Vik."}},
        {kEtymLitt, "Vik.%", {"Vik."}},
        {kEldre, "Hald%", {"Hald."}},
        {kAltSkr, "Hald%", {"Hald."}},
        {kEtymLitt, "Hald%", {"Hald."}},
        {kEldre, "%", {"Bratt.", "Hald.", "O'K"}},
        // Titles and authors match too.
        {kAltSkr, "Prøvebok%", {"a\\b", "O'K"}},
        // A quote and a backslash are searched as typed; "_" and "%" stay wildcards.
        {kEldre, "O'%", {"O'K"}},
        {kEtymLitt, "a\\b%", {"a\\b"}},
        {kAltSkr, "a\\%", {"a\\b"}},
        {kAltSkr, "a_b", {"a\\b"}},
        {kAltSkr, "a\\\\b%", {}},
        // Places by code, or by full name when they have a code.
        {kStad, "Hl%", {"Hl"}},
        {kStad, "Hall%", {"Hl"}},
        {kStad, "Ulv%", {}},
        {kStad, "Vestland: Ulv%", {}},
        {kStad, "P'\\%", {"P'\\s"}},
        {kStad, "Prøve'stad\\", {"P'\\s"}},
        // Languages by code or name.
        {kSpraak, "ty%", {"ty."}},
        {kSpraak, "norr.%", {"norr."}},
        {kSpraak, "tysk%", {"ty."}},
        {kSpraak, "%", {"nl.", "norr.", "sv.", "ty."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.text);
        EXPECT_EQ(found(c.dialog, QString::fromUtf8(c.text)), c.codes);
    }
}

// A lookup column of a list tied to each dialog, over a scratch table of the session.
class BrimlexHakeparentesSokColumn : public BrimlexHakeparentesSokDb {
protected:
    // The base fixture comes first because it makes the session that the temp table and the data
    // set need. Nothing here commits, so the base's rollback undoes the table.
    void SetUp() override {
        BrimlexHakeparentesSokDb::SetUp();
        session->execute(QStringLiteral("create temp table hp_oppslag (rowid bigint generated always as identity unique, "
                                        "bibl_id bigint, stad_id bigint, spraak_id bigint, kode text)"));
        dataSet.setSession(session.get());
        dataSet.setCommitOnPost(false);
        dataSet.setSql(QStringLiteral("select bibl_id, stad_id, spraak_id, kode, rowid from hp_oppslag"));
        source.setDataSet(&dataSet);
        column = grid.createColumn(TZylGridColumnClass::Button);
        column->setFieldName(QStringLiteral("KODE"));
        grid.setDataSource(&source);
        grid.setEditing(true);
    }
    void TearDown() override {
        // The data set reads through the session, so it is closed before the base rolls that
        // session back.
        dataSet.close();
        BrimlexHakeparentesSokDb::TearDown();
    }
    // The same column is tied anew for each case. Dialogs from earlier cases stay alive until
    // owner is destroyed.
    TZylSearchDialog* connect(const char* name) {
        TZylSearchDialog* dialog = CreateHakeparentesSearchDialog(QString::fromLatin1(name), &owner);
        dialog->SetSession(session.get());
        ConnectHakeparentesSearchColumn(column, dialog, &dataSet, &owner);
        return dialog;
    }
    // Goes through the grid's model, as a cell editor's commit does. The cell is the first row's
    // KODE, and false means the text was refused.
    bool type(const QString& text) { return grid.model()->setData(grid.model()->index(0, 0), text, Qt::EditRole); }
    QString field(const char* name) { return dataSet.fieldByName(QString::fromLatin1(name))->asString(); }

    // Members are destroyed in reverse order: the owner with its dialogs, then the grid, the
    // source and the data set, and last the base's session, so what is used outlives its user.
    platform::DataSet dataSet;
    TZylDataSource source;
    TZylGrid grid;
    TZylGridColumn* column = nullptr;
    QObject owner;
};

TEST_F(BrimlexHakeparentesSokColumn, TheButtonOnAnEmptyListStartsARowAndFillsKeyAndCode) {
    dataSet.open();
    const struct {
        const char* dialog;
        const char* typed;
        const char* keyField;
        const char* key;
        const char* code;
    } cases[] = {
        {kEldre, "Br", "BIBL_ID", "select 2", "Bratt."},
        {kStad, "Hl", "STAD_ID", "select stad_id from v_stad where namn = 'Hallingdal'", "Hl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        // Drops the row the previous case started, so the list is empty again and the button must
        // start one itself.
        dataSet.cancel();
        ASSERT_TRUE(dataSet.isEmpty());
        TZylSearchDialog* dialog = connect(c.dialog);
        QString text = QString::fromLatin1(c.typed);
        QString searched;
        // Armed before the button is pressed, because the modal window holds up the call until it
        // closes. The search text is read while the window is open, then the click on "Velge" is
        // armed.
        testsupport::inNextModal([&](QWidget*) {
            searched = dialog->SearchText();
            testsupport::clickInNextModal(QStringLiteral("Velge"));
        });
        // text goes in as typed and comes back as the chosen code: "Br" is searched as "Br%" and
        // returns as "Bratt.".
        column->onEditButtonClick()(*column, 0, text);
        EXPECT_EQ(searched, QString::fromLatin1(c.typed) + u'%');
        EXPECT_EQ(text, c.code);
        EXPECT_EQ(dataSet.state(), platform::dsInsert);
        EXPECT_EQ(field(c.keyField), session->execute(QString::fromLatin1(c.key)).text(0, 0));
    }
}

TEST_F(BrimlexHakeparentesSokColumn, ATypedTextWithOneHitIsTakenAndWithoutOneRefused) {
    // A row must exist to type into; its key and code start as null.
    session->execute(QStringLiteral("insert into hp_oppslag (kode) values (null)"));
    dataSet.open();
    const struct {
        const char* dialog;
        const char* typed;
        const char* keyField;
        const char* key;   // a select of the key; nullptr: refused, the row unchanged
        const char* code;
    } cases[] = {
        {kEldre, "Hald", "BIBL_ID", "select 1", "Hald."},
        {kEldre, "Vik.", "BIBL_ID", nullptr, ""},
        {kAltSkr, "Vik.", "BIBL_ID", "select 3", "Vik."},
        {kEtymLitt, "O'K", "BIBL_ID", "select 990101", "O'K"},
        {kStad, "Hl", "STAD_ID", "select stad_id from v_stad where namn = 'Hallingdal'", "Hl"},
        {kStad, "Ulv", "STAD_ID", nullptr, ""},
        {kSpraak, "ty", "SPRAAK_ID", "select spraak_id from v_spraak where brimlex_kode = 'ty.'", "ty."},
        {kSpraak, "norr.", "SPRAAK_ID", "select spraak_id from v_spraak where brimlex_kode = 'norr.'", "norr."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.typed);
        // Nothing is posted here, so cancelling drops the previous case's values and the refresh
        // brings back the row with its nulls.
        dataSet.cancel();
        dataSet.refresh();
        TZylSearchDialog* dialog = connect(c.dialog);
        testsupport::MessageRecorder boxes;
        // Without a hit a window opens and must be cancelled, so the click is armed beforehand.
        // With one hit no window is expected, and none is answered.
        if (!c.key)
            testsupport::clickInNextModal(QStringLiteral("Avbryt"));
        EXPECT_EQ(type(QString::fromUtf8(c.typed)), c.key != nullptr);
        EXPECT_FALSE(dialog->AutoReturn()) << "restored";
        EXPECT_EQ(field(c.keyField), c.key ? session->execute(QString::fromLatin1(c.key)).text(0, 0) : QString());
        EXPECT_EQ(field("KODE"), QString::fromUtf8(c.code));
        EXPECT_EQ(boxes.texts(), c.key ? QStringList()
                                       : QStringList{QStringLiteral("Ingen data er valgt. Trykk 'Esc'-knappen for å angre endringar")});
    }
}

} // namespace
