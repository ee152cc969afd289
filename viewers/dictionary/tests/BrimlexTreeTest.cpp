// The article tree on the demo database: the editor's node types looked up in the
// metadata of application -1, the root's article filter with the article node handler,
// every node of every demo article with its id and properties, and the helpers
// GetNodePathUpToType and GetActiveDataSet.
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeNodeImp.h"

#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylProperties.h"
#include "platform/DataSet.h"
#include "schema/Fra_MetaTreeview.h"
#include "schema/tests/MetaDataTestSupport.h"
#include "tests/support/Patience.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include <map>
#include <set>

namespace {

using Node = zyl::Ref<IZylTreeNode>;

// Reads the children that are there and loads none, so callers load the node first; an unloaded
// node could give an empty list.
QStringList childCaptions(const Node& parent) {
    QStringList texts;
    for (int i = 0; i < parent->GetChildCount(); ++i) texts << parent->GetChild(i)->GetCaption();
    return texts;
}

// Cuts off the 8 characters of "Brimlex#", so "Brimlex#Lemma" becomes "Lemma". The cut goes by
// length and does not check that the prefix is there.
QString typeOf(const Node& node) { return node->GetNodeType()->GetName().mid(QStringLiteral("Brimlex#").size()); }

// A null value and an empty text both come out as an empty string. Tests that need the difference
// ask IsNull instead.
QString property(const Node& node, const char* name) { return node->GetProperties()->GetValue(QString::fromUtf8(name)).toString(); }

// Builds a tree view on the demo database without the editor around it. Tests pick an article by
// changing the shared filter object and reloading the root, and the article node handler turns
// that into child nodes.
class BrimlexTree : public metatest::SessionTest {
protected:
    void SetUp() override {
        logOn(QStringLiteral("demo"));
        // Builds the metadata first, since the tree-view system on the next line is taken from it.
        build(-1);
        system = zyl::queryInterface<IZylTreeViewSystem>(metaData->GetTreeViewSystem());
        services = zyl::Ref<IZylDBServices>(new TZYLDOADBServices(session.get(), false));
        zyl::queryInterface<IZylOracleDBServices>(services)->SetCurrentSchema(QStringLiteral("ZYL_LEKS_BRIMLEX"));
        frame = std::make_unique<TfraMetaTreeview>();
        view = frame->CreateTreeview(services, QStringLiteral("ZYL_LEKS_BRIMLEX"));
        // The lookup fills the table that BrimlexNodeType reads, so it comes before the handler is
        // registered and before the root type is set. Until then the handles are empty.
        LookUpNodeTypes(system);
        RegisterArticleNodeHandler(system);
        view->SetRootNodeType(BrimlexNodeType(BrimlexNode::Artiklar));
        // The root gets the filter object itself, not a copy of its text. That is why showArticle
        // can change the filter later without handing it over again.
        view->GetRootNode()->SetCustomData(filter);
    }
    // Takes things down in the reverse order of use: the view before the frame that made it, and
    // the looked-up node types before the system they come from. The session belongs to the base
    // class and goes last.
    void TearDown() override {
        view.reset();
        frame.reset();
        services.reset();
        ReleaseNodeTypes();
        system.reset();
        SessionTest::TearDown();
    }

    // The root shows the article of that id.
    Node showArticle(const QString& id) {
        // The id is pasted into the condition, so "1" gives "T1.ARTIKKEL_ID = 1". It has to be a
        // number, as it is not quoted.
        filter->SetFilter(QStringLiteral("T1.ARTIKKEL_ID = ") + id);
        // Changing the filter does not touch the tree by itself; the reload makes the root read it
        // again.
        view->GetRootNode()->Reload();
        // An EXPECT and not an ASSERT, since the function returns a value. With no child the
        // result is an empty node, which callers can test.
        EXPECT_EQ(view->GetRootNode()->GetChildCount(), 1);
        return view->GetRootNode()->GetChildCount() ? view->GetRootNode()->GetChild(0) : Node();
    }
    // Loads the parent and returns the first child with exactly that caption, so of two equal
    // captions the earlier one is found. If none matches, the failure lists the captions that were
    // there, joined by '|', and an empty node comes back.
    Node child(const Node& parent, const QString& caption) {
        parent->LoadChildrenIfNeeded();
        for (int i = 0; i < parent->GetChildCount(); ++i)
            if (parent->GetChild(i)->GetCaption() == caption) return parent->GetChild(i);
        ADD_FAILURE() << "no child " << caption.toStdString() << " in " << childCaptions(parent).join('|').toStdString();
        return {};
    }
    // Every node below node, depth first, loading on the way.
    static void collect(const Node& node, QList<Node>& into) {
        node->LoadChildrenIfNeeded();
        for (int i = 0; i < node->GetChildCount(); ++i) {
            into << node->GetChild(i);
            collect(node->GetChild(i), into);
        }
    }
    // Reads through the fixture's session and therefore sees the rows a test has inserted but not
    // committed. The query has to give at least one row.
    QString value(const QString& sql) { return session->execute(sql).text(0, 0); }

    zyl::Ref<IZylTreeViewSystem> system;
    zyl::Ref<IZylDBServices> services;
    std::unique_ptr<TfraMetaTreeview> frame;
    zyl::Ref<IZylTreeview> view;
    // Made once per test and kept when a test builds its tree anew, so the same object can be
    // given to the new root.
    const zyl::Ref<TLeksBrimlexArtiklerCustomInformation> filter{new TLeksBrimlexArtiklerCustomInformation};
};

TEST_F(BrimlexTree, EveryNodeTypeIsFoundByName) {
    for (int i = 0; i < int(BrimlexNode::Count); ++i) {
        const zyl::Ref<IZylTreeNodeType>& type = BrimlexNodeType(BrimlexNode(i));
        ASSERT_TRUE(type) << BrimlexNodeTypeName(BrimlexNode(i)).toStdString();
        EXPECT_EQ(type->GetName(), BrimlexNodeTypeName(BrimlexNode(i)));
        // The ids run in the order of the enumeration, starting at 1000: the type at position 5
        // has id 1005. A type put in the middle of the enumeration without the same change in the
        // metadata breaks this.
        EXPECT_EQ(type->GetID(), 1000 + i);
    }
    // The enumerator writes "aa" where the metadata name has "å", so the name cannot be derived
    // from the enumerator's spelling.
    EXPECT_EQ(BrimlexNodeTypeName(BrimlexNode::HPMaalforeformForm), QStringLiteral("Brimlex#HPMålføreformForm"));
    EXPECT_EQ(BrimlexNodeType(BrimlexNode::Artikkel)->GetTableID(), 1000);
    EXPECT_EQ(BrimlexNodeType(BrimlexNode::Definisjon)->GetTableID(), 1001);
    // Releasing empties the handles, and a lookup then gives an empty one and no stale type.
    // TearDown releases again, so a second release has to do no harm.
    ReleaseNodeTypes();
    EXPECT_FALSE(BrimlexNodeType(BrimlexNode::Artikkel));
}

TEST_F(BrimlexTree, TheRootShowsTheFilteredArticleWithItsPartsInOrder) {
    // Looks the id up by headword, so this test does not depend on the number that "bok" has in
    // the demo data.
    const QString bok = value("select artikkel_id from zyl_leks_brimlex.v_artikkel where ord = 'bok'");
    const Node article = showArticle(bok);
    ASSERT_TRUE(article);
    EXPECT_EQ(article->GetCaption(), "bok");
    EXPECT_EQ(article->GetID(), bok);
    EXPECT_EQ(article->GetNodeType(), BrimlexNodeType(BrimlexNode::Artikkel));
    EXPECT_EQ(property(article, "ARTIKKELTYPE"), "NORMALARTIKKEL");
    EXPECT_EQ(property(article, "ORD"), "bok");
    EXPECT_EQ(property(article, "HOMOGRAFNR"), "0");

    article->LoadChildrenIfNeeded();
    // The order counts: headword first, then the bracket part, then the senses. The check of the
    // types below compares the same three places, and the senses are taken by index 2.
    EXPECT_EQ(childCaptions(article), (QStringList{"bok", "Hakeparentes", "Tydingar"}));
    QStringList types;
    for (int i = 0; i < article->GetChildCount(); ++i) types << typeOf(article->GetChild(i));
    EXPECT_EQ(types, (QStringList{"Lemma", "Hakeparentes", "Definisjonar"}));
    const Node senses = article->GetChild(2);
    senses->LoadChildrenIfNeeded();
    ASSERT_EQ(senses->GetChildCount(), 2);
    // The caption opens with the number of the sense and goes on with its text, so only the
    // beginning is compared.
    EXPECT_TRUE(senses->GetChild(0)->GetCaption().startsWith("1 papirark"));
    EXPECT_TRUE(senses->GetChild(1)->GetCaption().startsWith("2 oversyn"));
    EXPECT_EQ(property(senses, "TAL_TYDINGAR"), "2");
    EXPECT_EQ(property(senses, "TAL_NORMALTYDINGAR"), "2");

    // An empty filter means no article, not every article. Otherwise a root without a choice would
    // load the whole dictionary.
    filter->SetFilter({});
    view->GetRootNode()->Reload();
    EXPECT_EQ(view->GetRootNode()->GetChildCount(), 0);
    // Asks the handler directly as well, so that the empty result is shown to come from it and not
    // just from the view.
    TLeksBrimlexArtikkelNodeHandler handler;
    EXPECT_EQ(handler.LoadChildren(view->GetRootNode(), BrimlexNodeType(BrimlexNode::Artikkel)), 0);
}

// The id each node type carries, and the properties it has.
struct NodeShape {
    // Anchored at both ends, so the whole id has to match. Composite ids close each part with '#':
    // "^\\d+#\\d+#$" takes "12#3#" but not "12#3".
    const char* idPattern;
    // Names that must not be null on a node of the type. An empty list asks for none, and further
    // properties on the node are not a failure.
    std::vector<const char*> properties;
};

TEST_F(BrimlexTree, EveryNodeOfEveryDemoArticleHasItsIdAndPropertiesAndRefreshesToItself) {
    // Keyed by the type name without its prefix, as typeOf gives it. Where an id is composite, its
    // parts go with key properties: the six parts of a "GrammatikkBøying" id match its six names,
    // from LEMMA_ID to TILSTAND.
    const std::map<QString, NodeShape> shapes = {
        {"Artikkel", {"^\\d+$", {"ARTIKKELTYPE", "SORTFORM", "ORD", "HOMOGRAFNR"}}},
        {"UnderArtikkel", {"^\\d+$", {"ARTIKKELTYPE"}}},
        {"Lemma", {"^\\d+$", {"ARTIKKEL_ID", "LEMMA_ID"}}},
        {"Grammatikk", {"^\\d+#\\d+#$", {"LEMMA_ID", "GRM_NR"}}},
        {"GrammatikkBøying", {"^\\d+#\\d+#[^#]+#[^#]+#\\d+#[^#]+#$",
                              {"LEMMA_ID", "GRM_NR", "ORDKLASSE", "PARADIGMEGRUPPE", "PARADIGMENUMMER", "TILSTAND"}}},
        {"Definisjonar", {"^\\d+$", {"TAL_TYDINGAR", "TAL_NORMALTYDINGAR", "TAL_UNDERTYDINGAR"}}},
        {"Definisjon", {"^\\d+$", {"TYPE", "DEFINISJON_ID", "TAL_TYDINGAR", "TAL_NORMALTYDINGAR", "TAL_UNDERTYDINGAR",
                                   "TAL_UNDEROPPSLAG"}}},
        {"Tydingstekst", {"^\\d+$", {"DEFINISJON_ID"}}},
        {"Dome", {"^\\d+$", {"DEFINISJON_ID"}}},
        {"Metaordboksartikkel", {"^\\d+$", {"REF_TABELL_ID", "REF_OBJEKT"}}},
        {"Samansettingsrekkjer", {"^\\d+$", {}}},
        {"Samansetting", {"^\\d+$", {"REF_TABELL_ID", "REF_OBJEKT"}}},
        {"TydingstekstKjeldeEldreOrdsamling", {"^\\d+#\\d+#$", {"TYDING_ID", "BIBL_ID"}}},
        {"TydingstekstKjldAndreLitttilv", {"^\\d+#\\d+#$", {"TYDING_ID", "BIBL_ID"}}},
        {"TydingstekstKjeldeHeimfesting", {"^\\d+#\\d+#$", {"TYDING_ID", "STAD_ID", "AUTOGENERERT"}}},
        {"TydingstekstTilvising", {"^\\d+$", {"REF_TABELL_ID", "REF_OBJEKT", "TYDING_ID"}}},
        {"TydingstekstTilvisingInline", {"^\\d+$", {"REF_TABELL_ID", "REF_OBJEKT", "TYDING_ID"}}},
        {"TydingstekstBruksmarkering", {"^i uttrykk$", {}}},
        {"TydingstekstBelegg", {"^\\d+$", {}}},
        {"Belegg", {"^\\d+$", {"REF_TABELL_ID", "REF_OBJEKT"}}},
    };
    const QStringList articles = {"1", "2", "3", "4", "5", "7"};
    // Gathers the types met over all the articles, since no single article has to hold them all;
    // it is compared with the enumeration after the loop.
    std::set<QString> seen;
    int refreshed = 0;
    for (const QString& id : articles) {
        SCOPED_TRACE(id.toStdString());
        const Node article = showArticle(id);
        ASSERT_TRUE(article);
        // The article goes in by hand, because collect adds only what lies below the node it is
        // given.
        QList<Node> nodes{article};
        collect(article, nodes);
        for (const Node& node : nodes) {
            const QString type = typeOf(node);
            seen.insert(type);
            // Names the type, id and caption in a failure, which could otherwise come from any
            // node in the walk.
            SCOPED_TRACE((type + " " + node->GetID() + " " + node->GetCaption()).toStdString());
            EXPECT_FALSE(node->GetCaption().isEmpty());
            // A type is checked by its row in the table, or by the simple rule for the bracket
            // part, or it fails as unexpected. A new node type below an article therefore needs a
            // row here.
            const auto shape = shapes.find(type);
            if (shape != shapes.end()) {
                EXPECT_TRUE(QRegularExpression(QString::fromUtf8(shape->second.idPattern)).match(node->GetID()).hasMatch());
                for (const char* name : shape->second.properties)
                    EXPECT_FALSE(node->GetProperties()->IsNull(QString::fromUtf8(name))) << name;
            } else if (type.startsWith("HP") || type == "Hakeparentes") {
                // The bracket part's rows carry their keys; its groups their parent's.
                EXPECT_TRUE(QRegularExpression("^\\d+$").match(node->GetID()).hasMatch());
            } else {
                ADD_FAILURE() << "unexpected node type";
            }
            // Nodes of data relations read themselves again unchanged.
            const Node parent = node->GetParent();
            // The relation belongs to the pair of parent type and child type, so it is looked up
            // from the parent. A node without a parent gives an empty handle and is skipped.
            const zyl::Ref<IZylTreeNodeTypeRelation> relation =
                parent ? parent->GetNodeType()->FindParentChildInfo(node->GetNodeType()) : zyl::Ref<IZylTreeNodeTypeRelation>();
            // A relation without a refresh query has nothing to read the node again with, so such
            // nodes are left out of this part.
            if (relation && !relation->GetRefreshQuery().isEmpty()) {
                // Copied before the refresh, which may write over the node's own values. Inside
                // this block id means the node's id and hides the article's.
                const QString id = node->GetID(), caption = node->GetCaption();
                node->RefreshNode();
                ++refreshed;
                EXPECT_EQ(node->GetID(), id);
                EXPECT_EQ(node->GetCaption(), caption);
            }
        }
    }
    // Guards the check itself: if the relations lost their refresh queries, the comparisons above
    // would be skipped without a failure.
    EXPECT_GT(refreshed, 50);
    // Together the demo articles hold every node type but the attestations themselves.
    for (int i = 1; i < int(BrimlexNode::Count); ++i) {
        const QString name = BrimlexNodeTypeName(BrimlexNode(i)).mid(QStringLiteral("Brimlex#").size());
        // The demo articles have attestation groups but no attestation nodes in them. The test
        // with rows of its own covers that type.
        if (name != "Belegg") {
            EXPECT_TRUE(seen.count(name)) << name.toStdString();
        }
    }
}

TEST_F(BrimlexTree, AttestationsHangBelowTheirGroupsWithTheirOwnDeleteStatement) {
    // Gives text 1001 one attestation of each of three kinds: directly on the text, by a
    // literature source and by a place. The rows are not committed, and the rollback at the end
    // takes them away.
    session->executeScript(
        "insert into zyl_leks_brimlex.v_def_tyding_belegg (tyding_id, ref_id, ref_tabell_id, ref_objekt) values (1001, 9001, 1200, '1871');"
        "insert into zyl_leks_brimlex.v_def_tyding_litt_belegg (tyding_id, bibl_id, ref_id, ref_tabell_id, ref_objekt)"
        " values (1001, 3, 9002, 1200, '1872');"
        "insert into zyl_leks_brimlex.v_def_tyding_stad_belegg (tyding_id, stad_id, ref_id, ref_tabell_id, ref_objekt)"
        " values (1001, 11, 9003, 1200, '1873');");
    // Bracket-part attestations come from their routine alone.
    const QString uttaleBelegg = value(QStringLiteral("select rediger.ref_hp_uttale_belegg_ny('1', 1200, '1875')"));
    // Shown after the inserts, since the tree reads the rows as its nodes load.
    const Node article = showArticle("1");
    // Goes down by captions from the sense list to the first sense and to its text; the sense's
    // caption begins with its number, the text's does not.
    const Node text = child(child(child(article, "Tydingar"), "1 papirark bundne saman mellom permar, til"),
                            "papirark bundne saman mellom permar, til å lese i eller skrive i");
    struct Case {
        Node group;
        const char* caption;
        QString id;
        const char* view;
    };
    // The same reference type hangs below four different groups, and the view differs with the
    // group. The number in the caption is the REF_OBJEKT of the row, so "Setel 1871" belongs to
    // the row inserted with '1871'.
    const Case cases[] = {
        {child(text, "Belegg"), "Setel 1871: han kjøpte ei bok på marknaden", "9001", "v_def_tyding_belegg"},
        {child(text, "Vik."), "Setel 1872: boki låg open på bordet", "9002", "v_def_tyding_litt_belegg"},
        {child(text, "Voss (Vestland)"), "Setel 1873: ho las i ei gamal bok", "9003", "v_def_tyding_stad_belegg"},
        {child(child(child(child(article, "Hakeparentes"), "Uttale"), "bo:k"), "Belegg"), "Setel 1875: han las boka til endes", uttaleBelegg, "v_hp_uttale_belegg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        ASSERT_TRUE(c.group);
        const Node reference = child(c.group, QString::fromUtf8(c.caption));
        ASSERT_TRUE(reference);
        EXPECT_EQ(reference->GetNodeType(), BrimlexNodeType(BrimlexNode::Belegg));
        EXPECT_EQ(reference->GetID(), c.id);
        // Joins both properties into one text, as the query does, so for the first case
        // "1200|1871" is compared on both sides.
        EXPECT_EQ(property(reference, "REF_TABELL_ID") + "|" + property(reference, "REF_OBJEKT"),
                  value(QStringLiteral("select ref_tabell_id || '|' || ref_objekt from zyl_leks_brimlex.%1 where ref_id = %2")
                            .arg(c.view, c.id)));
        reference->RefreshNode();
        EXPECT_EQ(reference->GetCaption(), c.caption);
        // The node's delete statement may name its view without a schema, so the path is set
        // before it is run here by hand.
        session->execute("set search_path = zyl_leks_brimlex, zyl_metadata, public, oracle");
        // Runs the statement that the node itself carries. The count after it shows that the
        // statement matches the row of this node in the view it was read from.
        session->execute(property(reference, "DELETE_QUERY"));
        EXPECT_EQ(value(QStringLiteral("select count(*) from zyl_leks_brimlex.%1 where ref_id = %2").arg(c.view, c.id)), "0");
    }
    // Undoes the inserted rows and the deletions, so that the demo data is the same for the next
    // test.
    session->rollback();
}

TEST_F(BrimlexTree, AnArticleWithoutAFirstHeadwordStillLoads) {
    // Cuts the link between article 5 and its headword before the tree is shown. The article then
    // has no ORD, and its caption falls back to the id in brackets, "[5]".
    session->execute("select rediger.slett_kopling_artikkel_lemma('5', 5)");
    const Node article = showArticle("5");
    ASSERT_TRUE(article);
    EXPECT_EQ(article->GetCaption(), "[5]");
    EXPECT_TRUE(article->GetProperties()->IsNull("ORD"));
    session->rollback();
}

TEST_F(BrimlexTree, EachNewMetadataGetsTheArticleHandlerOnce) {
    // SetUp has registered the handler already, so this call and the one below are repeats. The
    // handler must stay the same object through them.
    RegisterArticleNodeHandler(system);
    const zyl::Ref<IZylTreeNodeTypeHandler> handler = BrimlexNodeType(BrimlexNode::Artikkel)->GetHandler();
    RegisterArticleNodeHandler(system);
    EXPECT_EQ(BrimlexNodeType(BrimlexNode::Artikkel)->GetHandler(), handler);

    // A metadata built again: its own tree-view system gets the handler too.
    view.reset();
    frame.reset();
    system.reset();
    build(-1);
    system = zyl::queryInterface<IZylTreeViewSystem>(metaData->GetTreeViewSystem());
    frame = std::make_unique<TfraMetaTreeview>();
    view = frame->CreateTreeview(services, QStringLiteral("ZYL_LEKS_BRIMLEX"));
    // Replaces the handles from the old metadata. Without a new lookup the handler would be
    // registered against types of a system that is being left.
    LookUpNodeTypes(system);
    RegisterArticleNodeHandler(system);
    // The old handler is still held by the local handle, so its address cannot be reused and a
    // different pointer really means a different handler.
    EXPECT_NE(BrimlexNodeType(BrimlexNode::Artikkel)->GetHandler(), handler);
    // The new view knows nothing of the old one's root, so the root type and the filter are set
    // again as in SetUp.
    view->SetRootNodeType(BrimlexNodeType(BrimlexNode::Artiklar));
    view->GetRootNode()->SetCustomData(filter);
    EXPECT_EQ(showArticle("3")->GetCaption(), "bokstav");
}

TEST_F(BrimlexTree, ThePathUpToATypeEndsAtTheFirstNodeOfOne) {
    const Node article = showArticle("1");
    const Node lemma = child(article, "bok");
    const Node grammar = child(lemma, "substantiv f.");
    const zyl::Ref<IZylTreeNodeType> artikkel = BrimlexNodeType(BrimlexNode::Artikkel);
    const zyl::Ref<IZylTreeNodeType> lemmaType = BrimlexNodeType(BrimlexNode::Lemma);
    // The path starts with the node itself and goes upwards, with the node of the wanted type as
    // its last entry.
    EXPECT_EQ(GetNodePathUpToType(grammar, {artikkel}), (QList<Node>{grammar, lemma, article}));
    // With two types given, the walk ends at the nearer one: the headword is met before the
    // article, whatever the order in the list.
    EXPECT_EQ(GetNodePathUpToType(grammar, {lemmaType, artikkel}), (QList<Node>{grammar, lemma}));
    EXPECT_EQ(GetNodePathUpToType(lemma, {lemmaType}), QList<Node>{lemma});
    // When no node on the way up has a wanted type, the result is empty and not the path as far as
    // the root. The empty handle in the list stands for a type that was not found and must match
    // nothing.
    EXPECT_EQ(GetNodePathUpToType(grammar, {BrimlexNodeType(BrimlexNode::Definisjon), zyl::Ref<IZylTreeNodeType>()}),
              QList<Node>{});
}

// Needs no tree, just two open data sets and real widgets. There are two so that the returned
// pointer shows which control was followed and not merely that some data set was found.
TEST(BrimlexActiveDataSet, IsTheDataSetOfTheFocusedControlInTheFrame) {
    const std::unique_ptr<platform::Session> session = testsupport::connectedSession(QStringLiteral("demo"));
    platform::DataSet lemmas, grammar;
    for (auto* d : {&lemmas, &grammar}) d->setSession(session.get());
    lemmas.setSql("select lemma_id, ord from zyl_leks_brimlex.v_lemma order by lemma_id");
    grammar.setSql("select lemma_id, ordklasse from zyl_leks_brimlex.v_grammatikk order by lemma_id");
    lemmas.open();
    grammar.open();
    TZylDataSource lemmaSource, grammarSource;
    lemmaSource.setDataSet(&lemmas);
    grammarSource.setDataSet(&grammar);

    // Declared after the data sets and their sources, so it is destroyed before them and the bound
    // widgets do not outlive what they show.
    QWidget window;
    auto* frame = new QWidget(&window);
    auto* grid = new TZylGrid(frame);
    grid->setDataSource(&lemmaSource);
    grid->refresh();
    auto* bound = new QLineEdit(frame);
    ZylBindField(bound, &grammarSource, "ORDKLASSE");
    auto* plain = new QLineEdit(frame);
    auto* outside = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(frame);
    layout->addWidget(outside);
    auto* frameLayout = new QVBoxLayout(frame);
    for (QWidget* w : std::initializer_list<QWidget*>{grid, bound, plain}) frameLayout->addWidget(w);
    window.show();
    window.activateWindow();
    // Qt gives the keyboard focus to a widget only in an active window, so the focus checks below
    // cannot start earlier.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, testsupport::kPatienceMs));

    // Waits until the focus has really arrived, since it is the application's focus widget that
    // GetActiveDataSet goes by.
    const auto focusOn = [](QWidget* w) {
        w->setFocus();
        return QTest::qWaitFor([w] { return QApplication::focusWidget() == w; }, testsupport::kPatienceMs);
    };
    ASSERT_TRUE(focusOn(grid));
    EXPECT_EQ(GetActiveDataSet(frame), &lemmas);
    // A cell editor sits on the grid's viewport, where the grid puts its own.
    auto* cellEditor = new QLineEdit(grid->viewport());
    cellEditor->show();
    // The focused widget is now two levels below the grid, with the viewport between them, so the
    // data set has to be found by going up through the parents.
    ASSERT_TRUE(focusOn(cellEditor));
    EXPECT_EQ(GetActiveDataSet(frame), &lemmas);
    ASSERT_TRUE(focusOn(bound));
    EXPECT_EQ(GetActiveDataSet(frame), &grammar);
    // Inside the frame but bound to nothing: the answer is null and not the data set of the
    // control that had the focus before.
    ASSERT_TRUE(focusOn(plain));
    EXPECT_EQ(GetActiveDataSet(frame), nullptr);
    ASSERT_TRUE(focusOn(outside));
    EXPECT_EQ(GetActiveDataSet(frame), nullptr);
    // Here the focused field does lie inside the widget asked about, yet it is bound to no data,
    // so the answer is still null.
    EXPECT_EQ(GetActiveDataSet(&window), nullptr);
}

} // namespace
