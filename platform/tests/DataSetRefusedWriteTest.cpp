// A write the server refuses for want of a right, as an ordinary user: the error names
// what he may not write, in the program's language, with the server's text after it, and
// keeps its state; a failed post keeps the user's values in the row being edited.
#include "platform/DataSet.h"
#include "platform/DatabaseError.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs each refused write through one test body: a session opens as an ordinary user, a dataset
// reads an existing collection, and the case's callable attempts an edit, insert or delete. The
// body first checks the error's SQLSTATE and message, then the state the dataset is left in, and
// last the field value that must survive, if the case names one. The collections must already
// exist and hold a row for the query to return, since nothing is created here.
struct RefusedCase {
    const char* name;
    const char* sql;
    // Decides which call is refused: when true, edit() asks for the row lock and fails there, so
    // the dataset is still in dsBrowse; when false, edit() passes and post() fails.
    bool lockOnEdit;
    std::function<void(platform::DataSet&)> write;
    const char* named;   // what the message says is refused
    platform::DataSetState stateAfter;
    // Left null where the refusal leaves the dataset in browse, as there is then no half-typed row
    // to look at.
    const char* keptField = nullptr;   // holds the user's value after the refusal
    const char* keptValue = nullptr;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class DataSetRefusedWrite : public ::testing::TestWithParam<RefusedCase> {};

void editKommentar(platform::DataSet& d) {
    d.edit();
    d.fieldByName(QStringLiteral("KOMMENTAR"))->setAsString(QStringLiteral("Skrive av ein lesar"));
    d.post();
}

TEST_P(DataSetRefusedWrite, NamesTheCollectionAndKeepsTheUsersValues) {
    const RefusedCase& c = GetParam();
    const std::unique_ptr<platform::Session> session = testsupport::connectedSession(QStringLiteral("zyltest_brukar"));
    platform::DataSet d;
    d.setSession(session.get());
    d.setSql(QString::fromUtf8(c.sql));
    d.setLockingMode(c.lockOnEdit ? platform::LockingMode::LockOnEdit : platform::LockingMode::None);
    d.open();
    // Without a row there would be nothing to edit or delete, and the refusal could not be
    // provoked.
    ASSERT_FALSE(d.eof());
    try {
        c.write(d);
        // A non-fatal failure, so the state checks and the rollback below still run.
        ADD_FAILURE() << "written";
    } catch (const platform::DatabaseError& e) {
        // PostgreSQL's code for insufficient privilege; another database error caught here fails
        // the test.
        EXPECT_EQ(e.sqlState(), QStringLiteral("42501"));
        const QString prefix = QStringLiteral("Du har ikkje skriverett på %1\n\n").arg(QString::fromUtf8(c.named));
        EXPECT_TRUE(e.message().startsWith(prefix)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("permission denied"))) << e.message().toStdString();
    }
    EXPECT_EQ(d.state(), c.stateAfter);
    if (c.keptField) {
        EXPECT_EQ(d.fieldByName(QString::fromLatin1(c.keptField))->asString(), QString::fromUtf8(c.keptValue));
    }
    session->rollback();
}

INSTANTIATE_TEST_SUITE_P(
    Collections, DataSetRefusedWrite,
    ::testing::Values(
        RefusedCase{"MetaArticlePosted", "select rowid, artikkel, kommentar from zyl_leks_metaordbok.v_artikkel order by artikkel",
                    false, editKommentar, "metaordboka", platform::dsEdit, "KOMMENTAR", "Skrive av ein lesar"},
        RefusedCase{"MapLockedForEdit", "select rowid, kart_id, kommentar from zyl_namn_kart.v_kart order by kart_id", true,
                    editKommentar, "kartarkivet", platform::dsBrowse},
        RefusedCase{"SlipDeleted", "select rowid, setel_id from zyl_leks_setlark.v_setel order by setel_id", false,
                    [](platform::DataSet& d) { d.deleteRecord(); }, "setelarkivet", platform::dsBrowse},
        RefusedCase{"TaggerLemmaInserted", "select rowid, lemma_id, grunnform from zyl_leks_tagger.v_lemma order by lemma_id",
                    false,
                    [](platform::DataSet& d) {
                        d.append();
                        d.fieldByName(QStringLiteral("LEMMA_ID"))->setAsInteger(-1);
                        // The insert is refused first at post(), so the dataset stays in dsInsert
                        // and this text must still be readable.
                        d.fieldByName(QStringLiteral("GRUNNFORM"))->setAsString(QStringLiteral("ny"));
                        d.post();
                    },
                    "taggaren", platform::dsInsert, "GRUNNFORM", "ny"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
