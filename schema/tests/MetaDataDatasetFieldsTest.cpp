// Required flags and display labels go from a table's field metadata to the fields
// of a dataset over it, matched by name whatever its case; a required field left
// empty then refuses the post under its display label.
#include "MetaDataTestSupport.h"

#include "platform/DataSet.h"
#include "platform/Field.h"

namespace {

// Runs against application 1, whose table 101 (ARTIKKEL) supplies the flags and labels.
class MetaDataDatasetFields : public metatest::SessionTest {
protected:
    void SetUp() override
    {
        logOn();
        build(1);
    }

    // Opens the dataset before applying the metadata, since both routines work on the fields the
    // opened query has. The dataset borrows the fixture's session and must not outlive it.
    std::unique_ptr<platform::DataSet> openWithMetadata(const QString& sql)
    {
        auto dataset = std::make_unique<platform::DataSet>();
        dataset->setSession(session.get());
        dataset->setSql(sql);
        dataset->open();
        ApplyRequiredFlags(dataset.get(), table(101));
        ApplyDisplayLabels(dataset.get(), table(101));
        return dataset;
    }
};

TEST_F(MetaDataDatasetFields, FieldsTheTableKnowsTakeItsFlagAndLabelWhateverTheCase)
{
    // The quoted aliases keep their mixed case in the result, so "status_Id" has to find STATUS_ID
    // in the metadata. "Ukjent" matches nothing and keeps its own name as label with the required
    // flag off.
    struct Case {
        const char* sql;
        const char* field;   // as the dataset names it
        bool required;
        const char* label;
    };
    const Case cases[] = {
        {"select * from zyl_demo_ordbok.artikkel", "OPPSLAG", true, "Oppslagsord"},
        {"select * from zyl_demo_ordbok.artikkel", "ARTIKKEL_ID", false, "Artikkel-ID"},
        {"select * from zyl_demo_ordbok.artikkel", "MERKNAD", false, "Merknad"},
        // Not a field of the table: left as it was.
        {"select * from zyl_demo_ordbok.artikkel", "ROWID", false, "ROWID"},
        {"select oppslag as \"Oppslag\", status_id as \"status_Id\", 1 as \"Ukjent\" from zyl_demo_ordbok.artikkel",
         "Oppslag", true, "Oppslagsord"},
        {"select oppslag as \"Oppslag\", status_id as \"status_Id\", 1 as \"Ukjent\" from zyl_demo_ordbok.artikkel",
         "status_Id", false, "Status"},
        {"select oppslag as \"Oppslag\", status_id as \"status_Id\", 1 as \"Ukjent\" from zyl_demo_ordbok.artikkel",
         "Ukjent", false, "Ukjent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(c.sql, c.field).toStdString());
        auto dataset = openWithMetadata(c.sql);
        platform::Field* field = dataset->fieldByName(c.field);
        EXPECT_EQ(field->required(), c.required);
        EXPECT_EQ(field->displayLabel(), c.label);
    }
}

TEST_F(MetaDataDatasetFields, ARequiredFieldLeftEmptyRefusesThePostUnderItsLabel)
{
    auto dataset = openWithMetadata(QStringLiteral("select * from zyl_demo_ordbok.artikkel"));
    // Without this the successful post further down would commit the row, and the rollback at the
    // end of the test could not remove it.
    dataset->setCommitOnPost(false);
    const QString count = QStringLiteral("select count(*) from zyl_demo_ordbok.artikkel");
    const int before = session->execute(count).value(0, 0).toInt();

    // Only MERKNAD is filled in, which leaves the required OPPSLAG empty.
    dataset->append();
    dataset->fieldByName("MERKNAD")->setAsString("utan oppslagsord");
    EXPECT_EQ(metatest::messageOf([&] { dataset->post(); }), "Feltet «Oppslagsord» må ha en verdi.");
    // The refused post leaves the dataset inserting with the typed text intact, so the same row
    // can be completed and posted again.
    EXPECT_EQ(dataset->state(), platform::dsInsert);
    EXPECT_EQ(dataset->fieldByName("MERKNAD")->asString(), "utan oppslagsord");
    EXPECT_EQ(session->execute(count).value(0, 0).toInt(), before);

    dataset->fieldByName("OPPSLAG")->setAsString("ordbok");
    dataset->post();   // rolled back with the test's session
    // Exactly one more row: the refused attempt added nothing.
    EXPECT_EQ(session->execute(count).value(0, 0).toInt(), before + 1);
}

TEST_F(MetaDataDatasetFields, BothRoutinesNeedADatasetAndATable)
{
    // The query has no column in common with table 101, and opening it with metadata still works.
    auto dataset = openWithMetadata(QStringLiteral("select 1 as x"));
    // The two routines share one signature, which lets the loop deduce a single function pointer
    // type.
    for (auto apply : {&ApplyRequiredFlags, &ApplyDisplayLabels}) {
        EXPECT_THROW(apply(nullptr, table(101)), EAssertionFailed);
        EXPECT_THROW(apply(dataset.get(), nullptr), EAssertionFailed);
    }
}

} // namespace
