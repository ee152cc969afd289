// Search-tree layouts over the query fixture (application 3, LEKS): the default layout
// of a node tree, the layout XML written and read back onto a fresh tree, captions,
// the faults of stored texts, and stored layouts in the database.

#include "schema/tests/MetaDataTestSupport.h"

#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_QueryConstraints.h"
#include "schema/ZYL_SearchTreeLayout.h"
#include "schema/ZYL_SearchTreeLayoutEntries.h"
#include "schema/ZYL_TableNodes.h"

#include <algorithm>

namespace {

// The stored layout of the fixture, exactly as the program writes it.
const QString kStoredLayout = QStringLiteral(
    "<SearchTreeLayout>\r\n"
    "   <DataModel>\r\n"
    "      <Node ID=\"1\" TableID=\"201\">\r\n"
    "         <Node ID=\"4\" TableID=\"202\">\r\n"
    "            <Node ID=\"2\" TableID=\"203\">\r\n"
    "            </Node>\r\n"
    "         </Node>\r\n"
    "         <Node ID=\"3\" TableID=\"204\">\r\n"
    "         </Node>\r\n"
    "      </Node>\r\n"
    "   </DataModel>\r\n"
    "   <CustomSearchLayout>\r\n"
    "      <Group>\r\n"
    "         <Field ID=\"20102\" NodeID=\"1\"/>\r\n"
    "         <Field ID=\"20103\" NodeID=\"1\" Title=\"Kortkode\"/>\r\n"
    "         <Group Title=\"Forfattar\">\r\n"
    "            <Field ID=\"20302\" NodeID=\"2\"/>\r\n"
    "         </Group>\r\n"
    "         <Group Title=\"Tyding\">\r\n"
    "            <Field ID=\"20403\" NodeID=\"3\"/>\r\n"
    "         </Group>\r\n"
    "      </Group>\r\n"
    "   </CustomSearchLayout>\r\n"
    "</SearchTreeLayout>");

// One line per entry, indented by depth: "[caption]" for a group,
// "caption @TABLE/FIELD" for a field.
void describe(IZylSearchTreeLayout_FieldGroup* group, int depth, QStringList& lines)
{
    const QString indent(depth * 2, u' ');
    // A group's own fields come before its sub-groups, the same order in which the XML lists them.
    // An entry must have its node field set, as it is used here without a check.
    for (const zyl::Ref<IZylSearchTreeLayout_Field>& field : group->GetFieldList()) {
        const zyl::Ref<IZylNodeField> nodeField = field->GetNodeField();
        lines << indent + field->GetCaption() + QStringLiteral(" @") + nodeField->GetTableNode()->GetTable()->Name()
                     + u'/' + nodeField->GetField()->Name();
    }
    for (const zyl::Ref<IZylSearchTreeLayout_FieldGroup>& subGroup : group->GetGroupList()) {
        lines << indent + u'[' + subGroup->GetCaption() + u']';
        describe(subGroup.get(), depth + 1, lines);
    }
}

QStringList describe(IZylSearchTreeLayout* layout)
{
    QStringList lines;
    describe(layout->GetRootGroup().get(), 0, lines);
    return lines;
}

// Holds on to the node trees a test builds, so that they live as long as the layouts that point
// into them and can be cleared in one place.
class SearchTreeLayoutTest : public metatest::SessionTest {
protected:
    void TearDown() override
    {
        for (const zyl::Ref<IZylTableNode>& root : roots)
            root->Clear();
        // Emptying the list makes a second call harmless. The default-layout test calls TearDown()
        // itself after each case, and GoogleTest calls it once more at the end.
        roots.clear();
        SessionTest::TearDown();
    }

    // Application 3 after the planted statements, all in the test's open transaction.
    void buildFixture(const QString& plantSql = {})
    {
        logOn(QStringLiteral("zyltest"));
        // Planted rows must be there before build(3) reads the metadata; statements run afterwards
        // would not show in the tables already built.
        if (!plantSql.isEmpty())
            plant(plantSql);
        build(3);
    }

    // A root node of the table expanded as the search windows expand it.
    zyl::Ref<IZylTableNode> tree(const QString& tableName)
    {
        // Each call builds a separate tree. Two trees of ORD have the same shape but different
        // node objects, and the tests use this to tell loading onto a fresh tree from reusing the
        // old one.
        const zyl::Ref<IZylTableNode> root(new TZylTableNode(metaData->FindTableByName(tableName, QString())));
        const zyl::Ref<IZylTableNodes> all(new TZylTableNodes);
        root->ExpandInto(all.get(), 5);
        // Registered here so that TearDown() clears the tree, also when the test ends early.
        roots << root;
        return root;
    }

    struct Entry {
        const char* group; // "" for the root group
        // A path starts at the root table: "ORD" is the root itself, "ORD.BOK_ID" leads to the BOK
        // node, "ORD->TYDING" to the TYDING node and "ORD.BOK_ID->FORFATTER" to a grandchild.
        const char* path;
        const char* field;
        // An empty string leaves the entry without a title of its own, so its caption comes from
        // the field.
        const char* title;
    };

    zyl::Ref<IZylSearchTreeLayout> layoutOn(const zyl::Ref<IZylTableNode>& root, const QList<Entry>& entries)
    {
        const zyl::Ref<IZylSearchTreeLayout> layout(new TZylSearchTreeLayout(metaData));
        // Set first, as the node fields added below refer to nodes of this same tree and saving
        // needs the root.
        layout->SetRootNode(root);
        for (const Entry& e : entries) {
            zyl::Ref<IZylSearchTreeLayout_FieldGroup> group = layout->GetRootGroup();
            if (*e.group) {
                ZylSearchTreeLayoutGroupList& groups = group->GetGroupList();
                // Groups are matched by title among the root group's direct sub-groups. Entries
                // with the same title thus share one group, and this helper never nests deeper
                // than one level.
                const auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& g) {
                    return g->GetTitle() == QString::fromUtf8(e.group);
                });
                if (found != groups.end())
                    group = *found;
                else {
                    zyl::Ref<IZylSearchTreeLayout_FieldGroup> added;
                    group->AddGroup(&added);
                    added->SetTitle(QString::fromUtf8(e.group));
                    group = added;
                }
            }
            // The path must resolve and the field must exist on that node's table, since the node
            // is used at once without a check.
            const zyl::Ref<IZylTableNode> node = root->FollowPathExpression(QString::fromUtf8(e.path), true);
            zyl::Ref<IZylSearchTreeLayout_Field> field;
            group->AddField(&field);
            field->SetTitle(QString::fromUtf8(e.title));
            field->SetNodeField(zyl::Ref<IZylNodeField>(
                new TZylNodeField(node, node->GetTable()->FindFieldByName(QString::fromUtf8(e.field)))));
        }
        return layout;
    }

    // Root nodes handed out by tree(), kept until TearDown().
    QList<zyl::Ref<IZylTableNode>> roots;
};

TEST_F(SearchTreeLayoutTest, DefaultLayoutTakesEveryFieldButIgnoredOnesAndKeysWithoutPickList)
{
    // In the first case FORFATTER_ID is a key without pick list, so it is left out of BOK's own
    // fields and the author is searched through the group "[Forfattar]". The second case gives
    // field 20203 a pick list, so "Forfattar" appears among BOK's fields while the group stays,
    // and ignoring 20202 and 20301 removes BOK's title and the author's ID.
    const struct {
        const char* table;
        const char* plant;
        QStringList layout;
    } cases[] = {
        // A key field without pick list is searched in its child node's group.
        {"BOK", "", {"ID @BOK/ID", "Tittel (%) @BOK/TITTEL", "[Forfattar]", "  ID @FORFATTER/ID", "  Namn (%) @FORFATTER/NAVN"}},
        {"BOK",
         "update skjema__felt set popup_type = 1 where felt_id = 20203;"
         "update skjema__felt set ignorer = '1' where felt_id in (20202, 20301);",
         {"ID @BOK/ID", "Forfattar @BOK/FORFATTER_ID", "[Forfattar]", "  Namn (%) @FORFATTER/NAVN"}},
        // No keys: one group, no sub-groups.
        {"LOGG", "", {"Tidspunkt @LOGG/TIDSPUNKT", "Tekst (%) @LOGG/TEKST"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.plant);
        // Each case needs its own logon and build, because the planted updates change the metadata
        // that is read.
        buildFixture(QString::fromUtf8(c.plant));
        const zyl::Ref<IZylTableNode> root = tree(QString::fromUtf8(c.table));
        const zyl::Ref<IZylSearchTreeLayout> layout = TZylSearchTreeLayout::CreateFromTableNode(root);
        // The layout must refer to the given root object itself, not to a copy of the tree.
        EXPECT_EQ(layout->GetRootNode().get(), root.get());
        EXPECT_EQ(describe(layout.get()), c.layout);
        // Ends this case before the next buildFixture() logs on again, so that its planted changes
        // do not carry over.
        TearDown();
    }
}

TEST_F(SearchTreeLayoutTest, WritesUsedNodesAndGroupsAndReadsThemBackOntoAFreshTree)
{
    // Nodes are numbered by first use in the layout, starting with the root. In the stored layout
    // ORD gets 1, FORFATTER 2 and TYDING 3; BOK has no field in it but is FORFATTER's parent, so
    // it is added last as 4 although it stands outside node 2 in the XML. In the last case the
    // root has no field and still gets 1. A title holding double quotes is put in single quotes,
    // and one holding an apostrophe in double quotes.
    const struct {
        QList<Entry> entries;
        QStringList xml;
    } cases[] = {
        // Fields of the root alone: the DataModel holds the root node alone.
        {{{"", "ORD", "OPPSLAG", ""}, {"", "ORD", "DEFINISJON", "Tekst"}},
         {"<SearchTreeLayout>", "   <DataModel>", "      <Node ID=\"1\" TableID=\"201\">", "      </Node>",
          "   </DataModel>", "   <CustomSearchLayout>", "      <Group>",
          "         <Field ID=\"20102\" NodeID=\"1\"/>", "         <Field ID=\"20108\" NodeID=\"1\" Title=\"Tekst\"/>",
          "      </Group>", "   </CustomSearchLayout>", "</SearchTreeLayout>"}},
        // A grandchild's field brings its parent in, numbered after the field nodes;
        // a title with markup characters is quoted.
        {{{"", "ORD", "OPPSLAG", ""},
          {"", "ORD", "KODE", "Kortkode"},
          {"Forfattar", "ORD.BOK_ID->FORFATTER", "NAVN", ""},
          {"Tyding", "ORD->TYDING", "TEKST", ""}},
         kStoredLayout.split(QStringLiteral("\r\n"))},
        {{{"Bok & \"forfattar\" <x>", "ORD.BOK_ID", "TITTEL", "Tittel's"}},
         {"<SearchTreeLayout>", "   <DataModel>", "      <Node ID=\"1\" TableID=\"201\">",
          "         <Node ID=\"2\" TableID=\"202\">", "         </Node>", "      </Node>", "   </DataModel>",
          "   <CustomSearchLayout>", "      <Group>", "         <Group Title='Bok &amp; \"forfattar\" &lt;x>'>",
          "            <Field ID=\"20202\" NodeID=\"2\" Title=\"Tittel's\"/>", "         </Group>", "      </Group>",
          "   </CustomSearchLayout>", "</SearchTreeLayout>"}},
    };
    // Once is enough for these cases, since they plant nothing and take new trees from tree().
    buildFixture();
    for (const auto& c : cases) {
        const zyl::Ref<IZylSearchTreeLayout> layout = layoutOn(tree(QStringLiteral("ORD")), c.entries);
        const QString xml = layout->SaveToXML();
        // Splitting on the carriage return and line feed checks the line ends too, and a failure
        // points at the line that differs.
        EXPECT_EQ(xml.split(QStringLiteral("\r\n")), c.xml);
        // Saving must not change the layout or carry numbering over into the next save.
        EXPECT_EQ(layout->SaveToXML(), xml) << "saved twice";

        const zyl::Ref<IZylSearchTreeLayout> loaded(new TZylSearchTreeLayout(metaData));
        // Another tree than the one saved from, so the node numbers in the text have to be matched
        // to new node objects.
        const zyl::Ref<IZylTableNode> freshRoot = tree(QStringLiteral("ORD"));
        loaded->LoadFromXML(freshRoot, xml);
        EXPECT_EQ(loaded->GetRootNode().get(), freshRoot.get());
        // Compares captions, tables and fields by name, as the node objects of the two layouts
        // differ by design.
        EXPECT_EQ(describe(loaded.get()), describe(layout.get()));
        // The numbers are worked out anew when saving, so an equal text shows that the order of
        // entries and groups also survived the loading.
        EXPECT_EQ(loaded->SaveToXML(), xml) << "read back and saved again";
    }
}

TEST_F(SearchTreeLayoutTest, RootGroupTitleIsWrittenButNotReadBackAndReloadReplacesEverything)
{
    buildFixture();
    const zyl::Ref<IZylSearchTreeLayout> layout = layoutOn(tree(QStringLiteral("ORD")), {{"", "ORD", "OPPSLAG", ""}});
    layout->GetRootGroup()->SetTitle(QStringLiteral("Alt"));
    const QString xml = layout->SaveToXML();
    EXPECT_TRUE(xml.contains(QStringLiteral("<Group Title=\"Alt\">")));

    // Starts out with a group "G" and a TYDING field on another tree, so that anything left over
    // from before the load would show up in the description.
    const zyl::Ref<IZylSearchTreeLayout> loaded = layoutOn(tree(QStringLiteral("ORD")), {{"G", "ORD->TYDING", "TEKST", ""}});
    const zyl::Ref<IZylTableNode> freshRoot = tree(QStringLiteral("ORD"));
    loaded->LoadFromXML(freshRoot, xml);
    EXPECT_EQ(loaded->GetRootGroup()->GetTitle(), QString());
    EXPECT_EQ(describe(loaded.get()), QStringList{"Oppslag (%) @ORD/OPPSLAG"});
    // With the title taken out of the first text the two must be equal, so the root group's title
    // is the one thing lost between saving and loading.
    EXPECT_EQ(QString(xml).replace(QStringLiteral("<Group Title=\"Alt\">"), QStringLiteral("<Group>")), loaded->SaveToXML());
}

TEST_F(SearchTreeLayoutTest, RefusesToWriteWhatCouldNotBeReadBack)
{
    buildFixture();
    // A field on a node of another tree would name a node the DataModel lacks.
    const zyl::Ref<IZylSearchTreeLayout> foreign = layoutOn(tree(QStringLiteral("ORD")), {{"", "ORD", "OPPSLAG", ""}});
    // The same path on a second tree gives a node of the right table but not one that belongs to
    // the layout's own tree.
    const zyl::Ref<IZylTableNode> otherNode = tree(QStringLiteral("ORD"))->FollowPathExpression(QStringLiteral("ORD->TYDING"), true);
    zyl::Ref<IZylSearchTreeLayout_Field> field;
    // Added beside a valid entry, so the refusal is due to the foreign node and not to an empty
    // layout.
    foreign->GetRootGroup()->AddField(&field);
    field->SetNodeField(zyl::Ref<IZylNodeField>(new TZylNodeField(otherNode, otherNode->GetTable()->FindFieldByName(QStringLiteral("TEKST")))));
    EXPECT_THROW(foreign->SaveToXML(), EAssertionFailed);

    const zyl::Ref<IZylSearchTreeLayout> withoutField = layoutOn(tree(QStringLiteral("ORD")), {});
    // An entry fresh from AddField() has no node field, so there would be no field or node number
    // to write.
    withoutField->GetRootGroup()->AddField(&field);
    EXPECT_THROW(withoutField->SaveToXML(), EAssertionFailed);

    // Without a root node there is nothing to write as the DataModel.
    const zyl::Ref<IZylSearchTreeLayout> withoutRoot(new TZylSearchTreeLayout(metaData));
    EXPECT_THROW(withoutRoot->SaveToXML(), EAssertionFailed);
}

TEST_F(SearchTreeLayoutTest, CaptionsAreTitlesOrDisplayNamesWithTheFieldKindSuffix)
{
    // The suffix follows the kind of field and is added to a title as well: OPPSLAG with the title
    // "Ord" reads "Ord (%)". AAR has no suffix, so its title "Årstal" stays as it is.
    const struct {
        const char* field;
        const char* title;
        const char* caption;
    } cases[] = {
        {"AAR", "", "År"},
        {"AAR", "Årstal", "Årstal"},
        {"OPPSLAG", "", "Oppslag (%)"},
        {"OPPSLAG", "Ord", "Ord (%)"},
        {"DEFINISJON", "", "Definisjon (K)"},
    };
    buildFixture();
    const zyl::Ref<IZylTableNode> root = tree(QStringLiteral("ORD"));
    for (const auto& c : cases) {
        // The layouts share one tree, which works because the entries belong to the layout and not
        // to the nodes.
        const zyl::Ref<IZylSearchTreeLayout> layout = layoutOn(root, {{"", "ORD", c.field, c.title}});
        EXPECT_EQ(layout->GetRootGroup()->GetField(0)->GetCaption(), QString::fromUtf8(c.caption)) << c.field;
    }
    // Without a node field there is no display name and no suffix to take: the caption is empty at
    // first, and then exactly the title.
    zyl::Ref<IZylSearchTreeLayout_Field> bare;
    zyl::Ref<IZylSearchTreeLayout_FieldGroup> group(new TZylSearchTreeLayout_FieldGroup);
    group->AddField(&bare);
    EXPECT_EQ(bare->GetCaption(), QString());
    bare->SetTitle(QStringLiteral("Utan felt"));
    EXPECT_EQ(bare->GetCaption(), QStringLiteral("Utan felt"));
}

TEST_F(SearchTreeLayoutTest, BrokenStoredTextsNameTheFaultAndKeepOnlyCompleteEntries)
{
    const QString readPlace = QStringLiteral("TZylSearchTreeLayout.ReadSearchTreeLayoutGroupElement_Recursive");
    // Number 7 is chosen over 1, the number the writer would give the root. The reader must
    // therefore use the numbers in the text, and a field with NodeID 1 has to fail as unknown.
    const QString model = QStringLiteral("<DataModel><Node ID=\"7\" TableID=\"201\"/></DataModel>");
    // Wraps the given entries in an otherwise valid text, so that a fault can only come from the
    // entries.
    const auto layoutText = [&](const char* group) {
        return QStringLiteral("<SearchTreeLayout>") + model + QStringLiteral("<CustomSearchLayout><Group>")
               + QString::fromUtf8(group) + QStringLiteral("</Group></CustomSearchLayout></SearchTreeLayout>");
    };
    const QString good = QStringLiteral("<Field ID=\"20102\" NodeID=\"7\"/>");
    // Blank text, a missing layout element and an empty one give an empty layout without an error.
    // An empty Title counts as none, and loose text and XML comments between the entries are
    // skipped. After a fault, entries read before it stay and the faulty one is not kept. A group
    // is added before its fields are read, so "[Bok]" remains, empty, when its field fails.
    const struct {
        QString text;
        QString error; // empty: none
        QStringList kept;
    } cases[] = {
        {QStringLiteral("  \r\n\t "), {}, {}},
        {QStringLiteral("<SearchTreeLayout>") + model + QStringLiteral("</SearchTreeLayout>"), {}, {}},
        {QStringLiteral("<SearchTreeLayout>") + model + QStringLiteral("<CustomSearchLayout/></SearchTreeLayout>"), {}, {}},
        {layoutText("<Field ID=\"20102\" NodeID=\"7\" Title=\"\"/>text<!-- note -->"), {}, {"Oppslag (%) @ORD/OPPSLAG"}},
        {QStringLiteral("<SearchTreeLayout"),
         metatest::internalError(QStringLiteral("XML SearchTreeLayout mangler hovedelement."),
                                 QStringLiteral("TZylSearchTreeLayout.LoadFromXML")),
         {}},
        {QStringLiteral("<SearchTreeLayout><CustomSearchLayout><Group/></CustomSearchLayout></SearchTreeLayout>"),
         metatest::internalError(QStringLiteral("Manglet Rotnode element"),
                                 QStringLiteral("TZylSearchTreeLayout.SetupInternalIDMapping")),
         {}},
        {layoutText("<Field ID=\"20102\" NodeID=\"7\"/><Field ID=\"20102\"/>"),
         metatest::internalError(QStringLiteral("Field elementer i søketreLayouts må ha NodeID"), readPlace),
         {"Oppslag (%) @ORD/OPPSLAG"}},
        {layoutText("<Field ID=\"20102\" NodeID=\"7\"/><Field ID=\"20102\" NodeID=\"1\"/>"),
         metatest::internalError(QStringLiteral("NodeID = 1 ble ikke funnet i mappingen til TabellNode-objekter."),
                                 readPlace),
         {"Oppslag (%) @ORD/OPPSLAG"}},
        {layoutText("<Field ID=\"20102\" NodeID=\"7\"/><Field ID=\"\" NodeID=\"7\"/>"),
         metatest::internalError(QStringLiteral("Field elementer i søketreLayouts må ha ID verdi"), readPlace),
         {"Oppslag (%) @ORD/OPPSLAG"}},
        // A field of another table than the node's.
        {layoutText("<Group Title=\"Bok\"><Field ID=\"20202\" NodeID=\"7\"/></Group>"),
         metatest::internalError(QStringLiteral("Fant ikke field objekt for FieldID=20202"), readPlace),
         {"[Bok]"}},
        {layoutText("<Field ID=\"20102\" NodeID=\"7\"/><Row/>"),
         metatest::internalError(QStringLiteral("Ukjent element-type under innlesing av SøketreLayout (Group): Row"),
                                 readPlace),
         {"Oppslag (%) @ORD/OPPSLAG"}},
    };
    buildFixture();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const zyl::Ref<IZylTableNode> root = tree(QStringLiteral("ORD"));
        // Begins with an old group "Gammal". It appears in none of the expected lists, so the
        // former content must be gone even when the load fails.
        const zyl::Ref<IZylSearchTreeLayout> layout = layoutOn(tree(QStringLiteral("ORD")), {{"Gammal", "ORD", "AAR", ""}});
        // messageOf() answers the text of the raised error, or "<nothing raised>" when the call
        // went through.
        const QString raised = metatest::messageOf([&] { layout->LoadFromXML(root, c.text); });
        EXPECT_EQ(raised, c.error.isEmpty() ? QStringLiteral("<nothing raised>") : c.error);
        // The new root is in place even after a failed load, so the entries kept never point into
        // the former tree.
        EXPECT_EQ(layout->GetRootNode().get(), root.get());
        EXPECT_EQ(describe(layout.get()), c.kept);
    }
}

// Everyone reads stored layouts; only the local administrators (demo is one) write them.
TEST_F(SearchTreeLayoutTest, LocalAdministratorsWriteStoredLayouts)
{
    logOn();
    // Pairs two roles with four privileges and joins the eight answers into one string such as
    // "zyl_brukar.select:true", sorted by role and privilege so the order is fixed. The
    // administrator role has no select right of its own; reading comes from zyl_brukar, so an
    // administrator needs both roles.
    const QString rights = QStringLiteral(
        "select string_agg(r || '.' || p || ':' || has_table_privilege(r, 'zyl_metadata.skjema__soeke_oppsett', p)::text,"
        " ',' order by r, p) from unnest(array['zyl_brukar', 'zylr_lokaladm']) r,"
        " unnest(array['select', 'insert', 'update', 'delete']) p");
    EXPECT_EQ(session->execute(rights).text(0, 0),
              "zyl_brukar.delete:false,zyl_brukar.insert:false,zyl_brukar.select:true,zyl_brukar.update:false,"
              "zylr_lokaladm.delete:true,zylr_lokaladm.insert:true,zylr_lokaladm.select:false,zylr_lokaladm.update:true");
    // Tries the rights in practice as the logged-on user. The delete has to read the name column
    // for its condition, so it needs the select right as well.
    session->execute(QStringLiteral("insert into zyl_metadata.skjema__soeke_oppsett (soeke_oppsett_id, type_id, navn) "
                                    "values (nextval('zyl_metadata.skjema__soeke_oppsett_seq'), 101, 'Prøve')"));
    EXPECT_EQ(session->execute(QStringLiteral("delete from zyl_metadata.skjema__soeke_oppsett where navn = 'Prøve'"))
                  .affectedRows(),
              1);
    // Nothing was committed, so the table is as before. Only the sequence keeps its step, as
    // PostgreSQL does not roll sequences back.
    session->rollback();
}

TEST_F(SearchTreeLayoutTest, LoadsStoredLayoutsByIdAndRefusesEmptyOrMissingOnes)
{
    // An empty text (9101), a null text (9102) and an id without a row (9999) must give the same
    // message. Here 201 is the id of the fixture's stored layout; in the planted rows below the
    // same number is a type_id, the table ORD.
    const struct {
        int id;
        const char* error; // empty: none
    } cases[] = {
        {201, ""},
        {9101, "Fant ikke søkeoppsett med ID=9101"},
        {9102, "Fant ikke søkeoppsett med ID=9102"},
        {9999, "Fant ikke søkeoppsett med ID=9999"},
    };
    // Both rows are planted in the test's own open transaction and are never committed.
    buildFixture(QStringLiteral("insert into skjema__soeke_oppsett (soeke_oppsett_id, type_id, navn, soeke_oppsett_innhold) "
                                "values (9101, 201, 'Tom', ''), (9102, 201, 'Null', null);"));
    for (const auto& c : cases) {
        const zyl::Ref<IZylSearchTreeLayout> layout(new TZylSearchTreeLayout(metaData));
        // Every load gets a new layout and a new tree, so a failed one cannot affect the next.
        const QString raised = metatest::messageOf([&] { layout->LoadFromDB(tree(QStringLiteral("ORD")), c.id); });
        EXPECT_EQ(raised, *c.error ? QString::fromUtf8(c.error) : QStringLiteral("<nothing raised>")) << c.id;
    }
    const zyl::Ref<IZylSearchTreeLayout> layout(new TZylSearchTreeLayout(metaData));
    layout->LoadFromDB(tree(QStringLiteral("ORD")), 201);
    EXPECT_EQ(describe(layout.get()),
              (QStringList{"Oppslag (%) @ORD/OPPSLAG", "Kortkode (%) @ORD/KODE", "[Forfattar]",
                           "  Namn (%) @FORFATTER/NAVN", "[Tyding]", "  Tekst (%) @TYDING/TEKST"}));
    // Saving what came from the database must give the fixture's text again character by
    // character, line ends and node numbers included.
    EXPECT_EQ(layout->SaveToXML(), kStoredLayout);
}

} // namespace
