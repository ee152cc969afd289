// A grid column chosen through a search dialog: a typed text with one hit is taken at
// once, with several the dialog opens and cancelling refuses the text; the button lists
// the cell's text's hits and puts the chosen value in; the dialog's automatic return
// comes back whatever happened.
#include "viewers/dictionary/ZYLV_LeksBrimlexSearchColumn.h"

#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "schema/ZYL_SQLText.h"
#include "schema/ZYL_SearchDialog.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

namespace {

// Drives a grid column whose values come from a search dialog, against temporary tables with four
// codes and one blank row. A text set through the grid's model, or handed to Browse, becomes the
// dialog's search text, which the query callback turns into SQL. A chosen hit comes back through
// the choice callback, which writes the id to the row and hands the code back as the cell's text.
// The tests read both fields from the dataset and count the choices.
class BrimlexSearchColumn : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession();
        session->executeScript(QStringLiteral(
            "create temp table sok_kode (rowid bigint generated always as identity unique, id integer, kode text);"
            "insert into sok_kode (id, kode) values (1, 'Hald.'), (3, 'Vik.'), (4, 'Vika'), (5, 'O''Neill');"
            "create temp table sok_rad (rowid bigint generated always as identity unique, id integer, kode text);"
            "insert into sok_rad (id, kode) values (null, null);"));
        dataSet.setSession(session.get());
        // Posted rows stay in the open transaction, which TearDown rolls back.
        dataSet.setCommitOnPost(false);
        dataSet.setSql(QStringLiteral("select id, kode, rowid from sok_rad"));
        dataSet.open();
        source.setDataSet(&dataSet);
        column = grid.createColumn(TZylGridColumnClass::Button);
        column->setFieldName(QStringLiteral("KODE"));
        grid.setDataSource(&source);
        grid.setEditing(true);
        dialog.SetSession(session.get());
        dialog.SetKeyField(QStringLiteral("ID"));
        dialog.SetAutoSearch(true);
        dialog.SetAutoReturn(false);
        // The text is joined into the SQL, so it must go through ZylQuotedLikePattern: the quote
        // in O'N would otherwise end the literal. The sorting puts Vik. first among the hits for
        // Vi, which the button test relies on.
        dialog.OnQueryRequest = [](QString& searchText, QString& query) {
            query = QStringLiteral("select id, kode from sok_kode where kode like ") + ZylQuotedLikePattern(searchText) +
                    QStringLiteral(" order by kode");
        };
        searchColumn = std::make_unique<TZylLeksBrimlexSearchColumn>(
            column, &dialog,
            [this](TZylSearchDialog& d, QString& text) {
                ++chosen;
                // The dataset may already be in edit mode when the choice arrives, so edit is
                // called just from browse mode.
                if (dataSet.state() == platform::dsBrowse)
                    dataSet.edit();
                dataSet.fieldByName(QStringLiteral("ID"))->setValue(d.GetFieldValue(QStringLiteral("ID")));
                text = d.GetFieldValue(QStringLiteral("KODE")).toString();
            },
            nullptr);
    }
    void TearDown() override {
        if (session) session->rollback();
    }
    bool type(const QString& text) { return grid.model()->setData(grid.model()->index(0, 0), text, Qt::EditRole); }
    QString field(const char* name) { return dataSet.fieldByName(QString::fromLatin1(name))->asString(); }

    // Members are destroyed in reverse order: the search column goes before the dialog and grid it
    // points to, and the session outlives the dataset and dialog that hold its raw pointer.
    std::unique_ptr<platform::Session> session;
    platform::DataSet dataSet;
    TZylDataSource source;
    TZylGrid grid;
    TZylGridColumn* column = nullptr;
    TZylSearchDialog dialog;
    std::unique_ptr<TZylLeksBrimlexSearchColumn> searchColumn;
    int chosen = 0;
};

TEST_F(BrimlexSearchColumn, ATypedTextIsSearchedAndOneHitTakenAtOnce) {
    testsupport::MessageRecorder boxes;
    const struct {
        const char* typed;
        bool opens;     // several hits: the dialog opens and is cancelled
        const char* id;
        const char* kode;
    } cases[] = {
        {"Hald", false, "1", "Hald."},
        {"O'N", false, "5", "O'Neill"},   // a quote is searched as typed
        {"Vi", true, "5", "O'Neill"},     // refused: the row keeps its values
        {"Vik.", false, "3", "Vik."},
    };
    // The cases share one row and build on each other: the refused Vi must leave id 5 and O'Neill
    // from the case before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The answer is arranged before typing, because the call does not return until the dialog
        // is closed.
        if (c.opens)
            testsupport::clickInNextModal(QStringLiteral("Avbryt"));
        EXPECT_EQ(type(QString::fromUtf8(c.typed)), !c.opens);
        EXPECT_EQ(field("ID"), QString::fromUtf8(c.id));
        EXPECT_EQ(field("KODE"), QString::fromUtf8(c.kode));
        EXPECT_FALSE(dialog.AutoReturn()) << "restored";
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Ingen data er valgt. Trykk 'Esc'-knappen for å angre endringar")});
    // An emptied cell needs no search.
    EXPECT_TRUE(type(QString()));
    // Hald, O'N and Vik. were each chosen once; the cancelled Vi and the emptied cell add nothing.
    EXPECT_EQ(chosen, 3);
}

TEST_F(BrimlexSearchColumn, TheButtonChoosesFromTheCellsHitsAndTheChoiceIsNotSearchedAgain) {
    QString text = QStringLiteral("Vi");
    QString seen;
    // The search text is read while the dialog is open, and the click that closes it is arranged
    // after that.
    testsupport::inNextModal([&](QWidget*) {
        seen = dialog.SearchText();
        testsupport::clickInNextModal(QStringLiteral("Velge"));
    });
    ASSERT_TRUE(searchColumn->Browse(text));
    EXPECT_EQ(seen, "Vi%");
    EXPECT_EQ(text, "Vik.");
    EXPECT_EQ(field("ID"), "3");
    // Committing the chosen text takes it as it is.
    EXPECT_TRUE(type(text));
    // Still 1 from the button, so committing Vik. ran no second choice.
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(field("KODE"), "Vik.");

    testsupport::clickInNextModal(QStringLiteral("Avbryt"));
    text = QStringLiteral("H");
    EXPECT_FALSE(searchColumn->Browse(text));
    EXPECT_EQ(text, "H");
    EXPECT_FALSE(dialog.AutoReturn());
}

} // namespace
