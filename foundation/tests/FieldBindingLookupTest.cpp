// A look-up combo bound to a key field (items from a list dataset) and a read-only label,
// over temporary tables.
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>

#include <memory>

namespace {

// A row dataset and a list dataset on one session, joined by the combo. The binding is made while
// both are closed, so each test decides when and in which order they open. The session is declared
// first and therefore destroyed last.
class FieldBindingLookup : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession();
        run("create temp table arkiv (arkiv varchar(20) primary key, arkivnamn varchar(200))");
        run("insert into arkiv values ('NAB', 'Namnearkivet i Bergen'), ('NAO', 'Namnearkivet i Oslo')");
        run("create temp table setel (rowid bigint generated always as identity unique, setel_id int primary key, "
            "arkiv varchar(20), merknad varchar(100))");
        // Row 1 has a key in the list, row 2 a key that is not there, and row 3 no key.
        run("insert into setel (setel_id, arkiv, merknad) values (1, 'NAO', 'fyrste'), (2, 'XYZ', null), (3, null, 'tredje')");
        rows = makeDataSet("select * from setel order by setel_id");
        rowsSource.setDataSet(rows.get());
        list = makeDataSet("select arkiv, arkivnamn from arkiv order by arkivnamn");
        listSource.setDataSet(list.get());
        combo = std::make_unique<QComboBox>();
        // The first ARKIV is the field of the row that is shown and written; the second is the key
        // in the list, and ARKIVNAMN is the text shown for it.
        ZylBindLookup(combo.get(), &rowsSource, QStringLiteral("ARKIV"), &listSource, QStringLiteral("ARKIV"),
                      QStringLiteral("ARKIVNAMN"));
    }
    std::unique_ptr<platform::DataSet> makeDataSet(const char* sql) {
        auto dataSet = std::make_unique<platform::DataSet>();
        dataSet->setSession(session.get());
        dataSet->setSql(QString::fromUtf8(sql));
        return dataSet;
    }
    void run(const char* sql) { testsupport::runQuery(*session, QString::fromUtf8(sql)); }
    // Reads the table itself rather than the dataset, so it shows what was really posted.
    QString stored(int id) {
        return testsupport::queryText(*session, QStringLiteral("select arkiv from setel where setel_id = %1").arg(id));
    }
    // Each item as text=key, so one comparison covers the order, the texts and the keys.
    QStringList items() const {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i) + QLatin1Char('=') + combo->itemData(i).toString();
        return texts;
    }

    std::unique_ptr<platform::Session> session;
    std::unique_ptr<platform::DataSet> rows;
    std::unique_ptr<platform::DataSet> list;
    TZylDataSource rowsSource;
    TZylDataSource listSource;
    std::unique_ptr<QComboBox> combo;
};

TEST_F(FieldBindingLookup, ShowsTheItemOfTheKeyAndNothingForAnUnlistedOrNullKey) {
    EXPECT_EQ(combo->count(), 0) << "no list before it opens";
    list->open();
    EXPECT_EQ(items(), QStringList({"Namnearkivet i Bergen=NAB", "Namnearkivet i Oslo=NAO"}));
    EXPECT_EQ(combo->currentIndex(), -1) << "rows closed";

    rows->open();
    const struct {
        const char* row;
        int index;
        const char* text;
    } cases[] = {{"listed", 1, "Namnearkivet i Oslo"}, {"unlisted", -1, ""}, {"null", -1, ""}};
    // The cases follow the order of the rows, and next() moves to the row of the following case.
    // NAO is the second name in alphabetical order, hence index 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(combo->currentIndex(), c.index);
        EXPECT_EQ(combo->currentText(), QString::fromUtf8(c.text));
        rows->next();
    }
}

TEST_F(FieldBindingLookup, ChoosingAnItemWritesItsKey) {
    list->open();
    rows->open();
    // Row 2 has the unlisted key and shows no item, so choosing index 0 is a real change.
    rows->next();
    EXPECT_EQ(rows->state(), platform::dsBrowse);
    combo->setCurrentIndex(0);
    // Qt emits activated only when the user chooses, not for setCurrentIndex(), so the test sends
    // it itself.
    emit combo->activated(0);
    // The binding has put the dataset into edit state; the test never calls edit().
    EXPECT_EQ(rows->state(), platform::dsEdit);
    EXPECT_EQ(rows->fieldByName(QStringLiteral("ARKIV"))->asString(), QStringLiteral("NAB"));
    rows->post();
    EXPECT_EQ(stored(2), QStringLiteral("NAB"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Namnearkivet i Bergen"));
}

TEST_F(FieldBindingLookup, RefillsWhenTheListOpensAgain) {
    list->open();
    rows->open();
    // Alta sorts first, so Oslo moves from index 1 to 2. The last check therefore passes only if
    // the item is found again by its key and not by its old index.
    run("insert into arkiv values ('NAA', 'Namnearkivet i Alta')");
    list->close();
    EXPECT_EQ(combo->count(), 0);
    list->open();
    EXPECT_EQ(items(), QStringList({"Namnearkivet i Alta=NAA", "Namnearkivet i Bergen=NAB", "Namnearkivet i Oslo=NAO"}));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Namnearkivet i Oslo")) << "the row's item again";
}

// Only the row dataset is opened, as the label does not depend on the list. Null shows as empty
// text, the same as a closed dataset.
TEST_F(FieldBindingLookup, ALabelShowsTheValueAndChangesNothing) {
    QLabel label;
    ZylBindField(&label, &rowsSource, QStringLiteral("MERKNAD"));
    EXPECT_EQ(label.text(), QString());
    rows->open();
    EXPECT_EQ(label.text(), QStringLiteral("fyrste"));
    rows->next();
    EXPECT_EQ(label.text(), QString());
    rows->edit();
    rows->fieldByName(QStringLiteral("MERKNAD"))->setValue(QStringLiteral("ny"));
    // The label follows the edited value before it is posted, and cancel() brings back the empty
    // text of the null.
    EXPECT_EQ(label.text(), QStringLiteral("ny"));
    rows->cancel();
    EXPECT_EQ(label.text(), QString());
    EXPECT_EQ(rows->state(), platform::dsBrowse);
}

// An editable combo can hold typed text that matches no key, and binding one must raise.
TEST_F(FieldBindingLookup, AnEditableComboIsRefused) {
    QComboBox editable;
    editable.setEditable(true);
    EXPECT_ANY_THROW(ZylBindLookup(&editable, &rowsSource, QStringLiteral("ARKIV"), &listSource,
                                   QStringLiteral("ARKIV"), QStringLiteral("ARKIVNAMN")));
}

} // namespace
