// A table's default layouts and its search layouts.
#include "MetaDataTestSupport.h"

#include "platform/PgResult.h"

#include <QSet>

namespace {

// Covers the two layout settings of a table: the default layout ids, which are written through the
// session, and the list of search layouts, which is read from planted rows. A second session
// serves as witness that the writes stay uncommitted. Both tests leave their changes to the
// rollback when the session goes.
class MetaDataLayout : public metatest::SessionTest {};

TEST_F(MetaDataLayout, DefaultLayoutsChangeOnTheSessionOnlyAndCommitNothing)
{
    logOn();
    build(1);
    TZylMetaData_Table* article = table(101);
    struct Case {
        const char* column;
        void (TZylMetaData_Table::*set)(int);
        int (TZylMetaData_Table::*get)() const;
    };
    const Case cases[] = {
        {"default_felt_oppsett_id", &TZylMetaData_Table::SetDefaultFieldLayoutID,
         &TZylMetaData_Table::DefaultFieldLayoutID},
        {"default_soeke_oppsett_id", &TZylMetaData_Table::SetDefaultSearchLayoutID,
         &TZylMetaData_Table::DefaultSearchLayoutID},
    };
    // A separate connection sees committed data only, so its answer must stay the same while the
    // first session's changes.
    const auto other = testsupport::connectedSession();
    const QString select = QStringLiteral("select %1 from ma_skjema__tabell where tabell_id = 101");
    // The id a table has already writes nothing.
    for (const Case& c : cases)
        (article->*c.set)((article->*c.get)());
    // Has to come before the loop below, whose real changes open a transaction.
    EXPECT_FALSE(session->inTransaction());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // Read before the setter runs, to have the committed value to compare with afterwards.
        const QVariant stored = other->execute(select.arg(c.column)).value(0, 0);
        (article->*c.set)(5);
        EXPECT_EQ((article->*c.get)(), 5);
        EXPECT_EQ(session->execute(select.arg(c.column)).value(0, 0), 5);
        EXPECT_EQ(other->execute(select.arg(c.column)).value(0, 0), stored);
        EXPECT_TRUE(session->inTransaction());
    }
}

TEST_F(MetaDataLayout, SearchLayoutsOfTheTableWithTheirIds)
{
    logOn(QStringLiteral("zyltest"));
    plant(R"(
        insert into skjema__soeke_oppsett (soeke_oppsett_id, type_id, navn) values
          (9001, 107, 'Berre oppslag'), (9002, 107, 'Alle felt'), (9003, 108, 'Setlar');
    )");
    build(1);
    TStringList layouts;
    // An entry that is there beforehand shows that the call appends: 1 + 2 gives the count of 3,
    // and the loop below starts at index 1.
    layouts.add("før");
    // The sources' table: tests of other programs commit layouts of the articles meanwhile.
    EXPECT_EQ(table(107)->GetSearchLayouts(&layouts), 2);
    ASSERT_EQ(layouts.count(), 3);
    // A set, because the order of the layouts is not part of what is checked.
    QSet<QString> found;
    for (int i = 1; i < layouts.count(); ++i)
        found << QStringLiteral("%1=%2").arg(layouts.strings(i)).arg(layouts.objects(i).toInteger());
    EXPECT_EQ(found, (QSet<QString>{"Berre oppslag=9001", "Alle felt=9002"}));
    EXPECT_EQ(table(104)->GetSearchLayouts(&layouts), 0);
}

} // namespace
