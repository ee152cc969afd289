// The search inspector over the demo dictionary (application 1, ARTIKKEL) and the
// query fixture (application 3, LEKS.ORD and its stored search layout 201): rows made
// from layouts, search values stored into and loaded from a query builder, pick lists
// and rows saved back to a layout.

#include "schema/tests/MetaDataTestSupport.h"

#include "foundation/L1DBBasis.h"
#include "schema/ZYL_AdvancedStringSearch.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_QueryConstraints.h"
#include "schema/ZYL_QueryInspector.h"
#include "schema/ZYL_QuerySystem_Imp.h"
#include "schema/ZYL_SearchTreeLayout.h"
#include "tests/support/DialogAnswerer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

// The category test comes first, then the two pick-row casts. Whatever matches none of them reads
// as "text", so a new row kind stays invisible in the expected lists until it gets a branch here.
QString kindOf(TZylInspectorRow* row)
{
    if (row->isCategory())
        return QStringLiteral("category");
    if (dynamic_cast<TZYL_dxInspectorTextPickRow_LookupPick*>(row))
        return QStringLiteral("lookup");
    if (dynamic_cast<TZYL_dxInspectorTextPickRow_SimplePick*>(row))
        return QStringLiteral("simple");
    return QStringLiteral("text");
}

// One line per row, indented by depth: caption, kind, then the letter case and hint
// when set.
void describe(const QList<TZylInspectorRow*>& rows, int depth, QStringList& lines)
{
    for (TZylInspectorRow* row : rows) {
        QString line = QString(depth * 2, u' ') + row->caption() + u' ' + kindOf(row);
        // The letter case is printed as the enum's number. The "Kode (%)" row expected with case=1
        // below is the one a later test finds to be Upper.
        if (row->letterCase() != ZylInspectorLetterCase::Normal)
            line += QStringLiteral(" case=%1").arg(int(row->letterCase()));
        if (!row->hint().isEmpty())
            line += QStringLiteral(" hint=") + row->hint();
        lines << line;
        // Children follow their parent directly, one level deeper, so a category's rows stand
        // under it with two more spaces.
        describe(row->childRows(), depth + 1, lines);
    }
}

QStringList describe(TZylInspector* inspector)
{
    QStringList lines;
    describe(inspector->topLevelRows(), 0, lines);
    return lines;
}

// The layout counterpart of the row listing: a group's own fields come first, then each sub-group
// as "[title]" with its content indented below. A field without a title of its own ends in a bare
// "title=".
QStringList describe(IZylSearchTreeLayout_FieldGroup* group, int depth = 0)
{
    QStringList lines;
    const QString indent(depth * 2, u' ');
    for (const zyl::Ref<IZylSearchTreeLayout_Field>& field : group->GetFieldList())
        lines << indent + field->GetNodeField()->GetField()->Name() + QStringLiteral(" title=") + field->GetTitle();
    for (const zyl::Ref<IZylSearchTreeLayout_FieldGroup>& sub : group->GetGroupList()) {
        lines << indent + u'[' + sub->GetTitle() + u']';
        lines << describe(sub.get(), depth + 1);
    }
    return lines;
}

// Each test calls open() first, since the members below are empty until then. It ties one
// inspector widget, one query builder and one layout together, and the tests move values between
// the widget's rows and the builder's constraints.
class QueryInspectorTest : public metatest::SessionTest {
protected:
    void SetUp() override
    {
        ZylInitializeQuerySystem();
        ZylRegisterAdvancedStringSearch();
    }

    // Releases in reverse order of use: the query inspector before the widget it was given by raw
    // pointer, the builder before the services, the session last. A second call finds empty
    // references and a null control, which matters because one test calls this by hand before the
    // framework does.
    void TearDown() override
    {
        queryInspector.reset();
        delete control;
        control = nullptr;
        if (builder)
            builder->Clear();
        builder.reset();
        services.reset();
        SessionTest::TearDown();
    }

    // The inspector of the table in the application, built from the stored layout,
    // or the table's default layout for 0.
    void open(int applicationId, const QString& tableName, int layoutId = 0, const QString& user = QStringLiteral("demo"))
    {
        // Logging on and building come before the rest, as the services take the session and the
        // builder and layout take the metadata.
        logOn(user);
        build(applicationId);
        services = zyl::Ref<IZylDBServices>(new TZYLDatabaseConnection(session.get(), false));
        builder = zyl::Ref<IZylQueryBuilder>(
            new TZylQueryBuilder(metaData, metaData->FindTableByName(tableName, QString())));
        control = new TZylInspector;
        control->resize(400, 600);
        control->show();
        queryInspector = zyl::Ref<IZylQueryInspector>(new TZylQueryInspector(services));
        // The widget must be set before BuildFromLayout, which creates the rows in it.
        queryInspector->SetInspector(control);
        // Both branches tie the layout to the builder's root node: the default layout is derived
        // from it, while a stored one starts empty and is filled by LoadFromDB against that same
        // node.
        layout = layoutId ? zyl::Ref<IZylSearchTreeLayout>(new TZylSearchTreeLayout(metaData))
                          : TZylSearchTreeLayout::CreateFromTableNode(builder->GetRootNode());
        if (layoutId)
            layout->LoadFromDB(builder->GetRootNode(), layoutId);
        queryInspector->BuildFromLayout(layout.get());
    }

    // Returns the first row with the caption, nested rows included. Captions can repeat:
    // "Ordklasse" names both a lookup row and a later category, and the lookup row is the one
    // found. A missing caption records a failure without ending the test and gives null.
    TZylInspectorRow* row(const QString& caption)
    {
        for (TZylInspectorRow* r : control->rows())
            if (r->caption() == caption)
                return r;
        ADD_FAILURE() << "no row " << caption.toStdString();
        return nullptr;
    }

    zyl::Ref<IZylSearchTreeLayout> layout;
    zyl::Ref<IZylDBServices> services;
    zyl::Ref<IZylQueryBuilder> builder;
    zyl::Ref<IZylQueryInspector> queryInspector;
    // Owned by the fixture through a plain pointer and deleted in TearDown, unlike the counted
    // references above.
    TZylInspector* control = nullptr;
};

TEST_F(QueryInspectorTest, RowsFollowTheLayoutWithKindsCaptionsCategoriesHintsAndLetterCase)
{
    // A layout of 0 asks open() for the table's default layout, 201 for the stored one. The rows
    // are written in the form describe() prints, so two leading spaces mean one level below a
    // category.
    const struct {
        int application;
        const char* table;
        int layout;
        QStringList rows;
    } cases[] = {
        {1, "ARTIKKEL", 0,
         {"Artikkel-ID text", "Oppslagsord (%) text hint=Oppslagsordet slik det står i ordboka",
          "Artikkeltype (%) simple case=2", "Ordklasse lookup", "Status lookup", "Oppretta text",
          "Merknad (K) text", "Ordklasse category", "  Ordklasse-ID text", "  Kode (%) text case=1",
          "  Namn (%) text"}},
        {3, "ORD", 201,
         {"Oppslag (%) text", "Kortkode (%) text case=1", "Forfattar category", "  Namn (%) text", "Tyding category",
          "  Tekst (%) text"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        open(c.application, QString::fromUtf8(c.table), c.layout);
        // The comparison takes as many lines from the front as the case lists, 11 for ARTIKKEL. A
        // row missing among them shifts the later ones up and fails the test.
        const QStringList rows = describe(control);
        // The default layout of ARTIKKEL goes on with a group per further node.
        EXPECT_EQ(rows.mid(0, c.rows.size()), c.rows) << rows.join(u'\n').toStdString();
        for (TZylInspectorRow* r : control->rows())
            if (r->isCategory()) {
                EXPECT_TRUE(r->font().bold()) << r->caption().toStdString();
            }
        // The next open() overwrites the control pointer, so the widget and session of this case
        // have to be released here.
        TearDown();
    }
}

TEST_F(QueryInspectorTest, StoresRowsAsConstraintsAndLoadsThemBack)
{
    open(1, QStringLiteral("ARTIKKEL"));
    TZylInspectorRow* wordClass = row(QStringLiteral("Ordklasse"));
    TZylInspectorRow* headword = row(QStringLiteral("Oppslagsord (%)"));
    TZylInspectorRow* note = row(QStringLiteral("Merknad (K)"));
    // A lookup row stores the ID and shows its TEKST.
    ZylInspectorRow_SetSearchText(wordClass, QStringLiteral("2"));
    EXPECT_EQ(wordClass->value(), QStringLiteral("verb"));
    EXPECT_EQ(ZylInspectorRow_GetSearchText(wordClass), QStringLiteral("2"));
    // "#NULL" is the search text for an empty field. It becomes an IS NULL condition when stored
    // and comes back as "#NULL" when loaded.
    ZylInspectorRow_SetSearchText(note, QStringLiteral("#NULL"));
    // A value still in the open editor counts.
    ASSERT_TRUE(control->editRow(headword));
    // The text goes only into the editor and is not committed, so StoreSearchValues has to pick it
    // up from there.
    auto* edit = qobject_cast<QLineEdit*>(control->openEditor());
    ASSERT_TRUE(edit);
    edit->setText(QStringLiteral("O'Hara"));

    queryInspector->StoreSearchValues(builder.get());
    EXPECT_EQ(builder->GetState(), IZylQueryBuilder::kStateDefining);
    const zyl::Ref<IZylQueryConstraints> constraints = builder->GetConstraints();
    // One constraint for each of the three filled rows. The rows left empty add none.
    ASSERT_EQ(constraints->GetCount(), 3);
    const QString sql = constraints->GetSQL();
    EXPECT_TRUE(sql.contains(QStringLiteral("IS NULL"), Qt::CaseInsensitive)) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("O''Hara"), Qt::CaseInsensitive)) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("ORDKLASSE_ID = '2'"))) << sql.toStdString();
    // The SQL runs.
    builder->EnsureState(IZylQueryBuilder::kStateBuilt);
    // The checks above read only the constraint text. Here the database runs the whole statement,
    // which needs the builder in the built state first.
    EXPECT_NO_THROW(session->execute(builder->GetSQL()));

    // Clearing empties the rows but leaves the builder's constraints, which is what lets the load
    // below restore the values.
    ZylInspector_ClearSearchValues(control);
    for (TZylInspectorRow* r : control->rows())
        EXPECT_EQ(r->value(), QString()) << r->caption().toStdString();
    queryInspector->LoadSearchValues(builder.get());
    EXPECT_EQ(wordClass->value(), QStringLiteral("verb"));
    EXPECT_EQ(headword->value(), QStringLiteral("O'Hara"));
    EXPECT_EQ(note->value(), QStringLiteral("#NULL"));
    // Asked by node field, the inspector answers with the stored ID "2", not the "verb" the row
    // shows.
    EXPECT_EQ(queryInspector->GetSearchText(ZylInspectorRow_GetNodeField(wordClass).get()), QStringLiteral("2"));
}

TEST_F(QueryInspectorTest, EmptyRowsGiveNoConstraintsAndConstraintsOnFieldsNotShownStay)
{
    open(1, QStringLiteral("ARTIKKEL"));
    // Starting from the built state shows that storing takes the builder back to defining even
    // when no row has a value.
    builder->EnsureState(IZylQueryBuilder::kStateBuilt);
    queryInspector->StoreSearchValues(builder.get());
    EXPECT_EQ(builder->GetState(), IZylQueryBuilder::kStateDefining);
    EXPECT_EQ(builder->GetConstraints()->GetCount(), 0);

    // SORTFORM is ignored, so no row shows it.
    const zyl::Ref<IZylNodeField> hidden(new TZylNodeField(
        builder->GetRootNode(), builder->GetRootTable()->FindFieldByName(QStringLiteral("SORTFORM"))));
    // With false, a field without a row gives an empty result. GetSearchText raises an error for
    // such a field, as a later test shows.
    EXPECT_FALSE(queryInspector->FindRow(hidden.get(), false));
    // This constraint has no row to load into. Loading must leave the rows empty and keep the
    // constraint, so the count stays 1.
    builder->GetConstraints()->Add(builder->GetConstraints()->CreateFromText(hidden.get(), QStringLiteral("bok")));
    queryInspector->LoadSearchValues(builder.get());
    for (TZylInspectorRow* r : control->rows())
        EXPECT_EQ(r->value(), QString()) << r->caption().toStdString();
    EXPECT_EQ(builder->GetConstraints()->GetCount(), 1);
}

TEST_F(QueryInspectorTest, PickListsLoadOnceIntoTheirEditorsAndLineEditorsKeepTheLetterCase)
{
    open(1, QStringLiteral("ARTIKKEL"));
    // The static casts rely on the row kinds checked in the first test, and on row() finding the
    // lookup "Ordklasse" ahead of the category with the same caption.
    auto* type = static_cast<TZYL_dxInspectorTextPickRow_SimplePick*>(row(QStringLiteral("Artikkeltype (%)")));
    auto* wordClass = static_cast<TZYL_dxInspectorTextPickRow_LookupPick*>(row(QStringLiteral("Ordklasse")));
    EXPECT_FALSE(type->ItemsLoaded());
    EXPECT_FALSE(type->immediateDropDown());

    // Opening the editor is what loads the list: before it ItemsLoaded and immediateDropDown are
    // false, afterwards the two items are there and the drop-down is immediate.
    ASSERT_TRUE(control->editRow(type));
    auto* simple = qobject_cast<QComboBox*>(control->openEditor());
    ASSERT_TRUE(simple);
    EXPECT_TRUE(simple->isEditable());
    EXPECT_EQ(simple->count(), 2);
    EXPECT_EQ(simple->itemText(0), QStringLiteral("hovud"));
    EXPECT_TRUE(type->immediateDropDown());

    ASSERT_TRUE(control->editRow(wordClass));
    auto* lookup = qobject_cast<QComboBox*>(control->openEditor());
    ASSERT_TRUE(lookup);
    EXPECT_FALSE(lookup->isEditable());
    // Each item shows the text and carries the ID as its data. "adjektiv" comes first with ID 3
    // although "verb" has ID 2, so the position in the list says nothing about the ID.
    EXPECT_EQ(lookup->itemText(0), QStringLiteral("adjektiv"));
    EXPECT_EQ(lookup->itemData(0).toString(), QStringLiteral("3"));
    // Choosing an item changes only the combo box. The commit moves it into the row, whose search
    // text is then the ID.
    lookup->setCurrentIndex(lookup->findText(QStringLiteral("verb")));
    control->commitPendingEdit();
    EXPECT_EQ(ZylInspectorRow_GetSearchText(wordClass), QStringLiteral("2"));

    // A type added now does not reach the list already loaded.
    session->execute(QStringLiteral("insert into zyl_demo_ordbok.artikkeltype (artikkeltype_id, kode, namn) "
                                    "values (99, 'ny', 'Ny type')"));
    // Reopening the editor shows the kept list. A fresh read would give 3 items.
    ASSERT_TRUE(control->editRow(type));
    EXPECT_EQ(qobject_cast<QComboBox*>(control->openEditor())->count(), 2);

    TZylInspectorRow* code = row(QStringLiteral("Kode (%)"));
    ASSERT_EQ(code->letterCase(), ZylInspectorLetterCase::Upper);
    ASSERT_TRUE(control->editRow(code));
    auto* edit = qobject_cast<QLineEdit*>(control->openEditor());
    ASSERT_TRUE(edit);
    // Real key events in mixed case are sent, so the conversion to upper case is tested as the
    // user types.
    QTest::keyClicks(edit, QStringLiteral("subSt"));
    EXPECT_EQ(edit->text(), QStringLiteral("SUBST"));
}

TEST_F(QueryInspectorTest, LookupValuesOutsideTheListAndRowsOfOtherKindsAreRefused)
{
    open(1, QStringLiteral("ARTIKKEL"));
    TZylInspectorRow* wordClass = row(QStringLiteral("Ordklasse"));
    {
        testsupport::MessageRecorder recorder;
        // No item has ID 99, so the user gets a message instead of an exception and the row stays
        // empty.
        ZylInspectorRow_SetSearchText(wordClass, QStringLiteral("99"));
        EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral(
                                        "Dette søket lette etter en spesiell verdi i feltet: Ordklasse i tabellen: "
                                        "ARTIKKEL, men denne verdien finnes ikke lengre i oppslaget.")});
        EXPECT_EQ(wordClass->value(), QString());
    }
    ZylInspectorRow_SetSearchText(row(QStringLiteral("Oppslagsord (%)")), QStringLiteral("bok"));
    // setValue writes the shown text directly, without the ID lookup of SetSearchText. The unknown
    // text is therefore first met when storing, which throws.
    wordClass->setValue(QStringLiteral("ukjend"));
    EXPECT_EQ(metatest::messageOf([&] { queryInspector->StoreSearchValues(builder.get()); }),
              QStringLiteral("Kan ikke søke ved hjelp av verdien: ukjend fordi denne verdien ikke finnes i oppslaget"));
    // Rows are stored in order and nothing is rolled back: "bok" in the headword row comes before
    // "Ordklasse", so its constraint is already in the builder when the error is raised.
    EXPECT_EQ(builder->GetConstraints()->GetCount(), 1) << "the rows before it stay";

    const zyl::Ref<IZylNodeField> elsewhere(new TZylNodeField(
        builder->GetRootNode(), builder->GetRootTable()->FindFieldByName(QStringLiteral("SORTFORM"))));
    EXPECT_EQ(metatest::messageOf([&] { queryInspector->GetSearchText(elsewhere.get()); }),
              metatest::internalError(QStringLiteral("Klarte ikke finne inspector-rad for node")));
    // A plain TZylInspectorRow is none of the kinds the inspector handles, so loading stops with
    // an error naming its class.
    control->addRow(new TZylInspectorRow);
    EXPECT_EQ(metatest::messageOf([&] { queryInspector->LoadSearchValues(builder.get()); }),
              metatest::internalError(QStringLiteral("Ukjent/ubehandlet radtype: TZylInspectorRow"),
                                      QStringLiteral("ZYL_GetInspectorRow")));
}

TEST_F(QueryInspectorTest, RowsSaveToALayoutWithTheCaptionsTheUserChanged)
{
    open(1, QStringLiteral("ARTIKKEL"));
    row(QStringLiteral("Oppslagsord (%)"))->setCaption(QStringLiteral("Ord"));
    // The "(%)" mark and the outer spaces belong to the caption only, so " Type (%) " is saved as
    // the title "Type". Rows with an unchanged caption are saved with an empty title.
    row(QStringLiteral("Artikkeltype (%)"))->setCaption(QStringLiteral(" Type (%) "));
    // Index 7 is the "Ordklasse" category, right after the seven field rows. It is taken by
    // position because row() would return the lookup row with the same caption.
    control->topLevelRows().at(7)->setCaption(QStringLiteral("Klasse"));
    const zyl::Ref<IZylSearchTreeLayout> saved(new TZylSearchTreeLayout(metaData));
    // The new layout is empty and needs its root node before the rows are saved into it.
    saved->SetRootNode(builder->GetRootNode());
    queryInspector->SaveRowsToLayout(saved.get());
    const QStringList lines = describe(saved->GetRootGroup().get());
    EXPECT_EQ(lines.mid(0, 11),
              (QStringList{"ARTIKKEL_ID title=", "OPPSLAG title=Ord", "ARTIKKELTYPE title=Type", "ORDKLASSE_ID title=",
                           "STATUS_ID title=", "OPPRETTA title=", "MERKNAD title=", "[Klasse]",
                           "  ORDKLASSE_ID title=", "  KODE title=", "  NAMN title="}))
        << lines.join(u'\n').toStdString();

    // A root group of sub-groups alone gives category rows alone at the top.
    saved->GetRootGroup()->GetFieldList().clear();
    // Building again replaces the rows in the same widget. With the root fields cleared, the first
    // top-level row is the renamed category, which shows that the saved title becomes the caption.
    queryInspector->BuildFromLayout(saved.get());
    // An empty list would pass the loop below without checking anything, and first() needs at
    // least one row.
    ASSERT_FALSE(control->topLevelRows().isEmpty());
    for (TZylInspectorRow* r : control->topLevelRows())
        EXPECT_TRUE(r->isCategory()) << r->caption().toStdString();
    EXPECT_EQ(control->topLevelRows().first()->caption(), QStringLiteral("Klasse"));
}

} // namespace
