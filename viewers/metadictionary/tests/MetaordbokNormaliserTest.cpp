// The normaliser opened from the meta-article viewer on the test database as "demo": its
// layout, searches on the worker with the list sorted and counted, the count, a stop
// while the statement waits for a lock, a failing statement, expanding an article to its
// connection rows, and statuses set with one key and committed unless another session
// changed the row since it was listed. The window commits on
// its own session, so what it changes is articles this process makes under a prefix of
// its own, connected to demo slips and deleted again.
#include "foundation/ZylInspector.h"
#include "platform/KeyboardState.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "viewers/metadictionary/Fra_MetaArticleConnect.h"
#include "viewers/metadictionary/tests/NormaliserFixture.h"

#include <QHeaderView>
#include <QToolBox>

namespace {

using platform::TreeListNode;

// Adds nothing to the fixture but gives these tests their own suite name. The window, the demo
// session, the collected message boxes and the article prefix all come from the fixture.
class MetaordbokNormaliser : public normalisertest::NormaliserFixture {};

TEST_F(MetaordbokNormaliser, OpensFromTheViewerWithItsPanelsColumnsAndSearchRows)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Normalisering"));
    // The tests that close the window depend on this attribute: they wait for the window pointer
    // to become null, which happens when closing deletes the window.
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    QStringList captions;
    // Hidden columns are left out, except the level column, which is listed whether it is hidden
    // or not. The check of the captions therefore does not depend on that column being shown.
    for (int c = 0; c < window->Tree()->columnCount(); ++c)
        if (!window->Tree()->isColumnHidden(c) || c == TFormLeksMetaordbokNormaliser::ColumnNormalizeLevel)
            captions << window->Tree()->columnCaption(c);
    EXPECT_EQ(captions, (QStringList{"Oppslag", "Grammatikk", "K-status", "Normering", "Antal"}));
    EXPECT_EQ(window->Status()->panelCount(), 3);
    auto* groups = window->findChild<QToolBox*>(QStringLiteral("DCGroupBar"));
    ASSERT_TRUE(groups);
    EXPECT_EQ((QStringList{groups->itemText(0), groups->itemText(1), groups->itemText(2)}),
              (QStringList{"Søkeverdier", "Vis", "Preferanser"}));
    for (const char* caption : {"Oppslag (%)", "Grammatikk (%)", "Normeringsstatus", "Sammenligning", "Status"})
        EXPECT_TRUE(window->SearchRow(QString::fromUtf8(caption))) << caption;
    EXPECT_EQ(window->PreferenceRow(QStringLiteral("Standard status"))->value(), QStringLiteral("ok"));
    EXPECT_EQ(window->PreferenceRow(QStringLiteral("Normalnivå ved standardstatus"))->value(),
              QStringLiteral("Hovudform"));
    EXPECT_TRUE(window->ShowRow(QStringLiteral("Oppslag"))->isReadOnly());
    // Pairs each status with its key. Later tests press these keys: Ctrl+1 for "ok" and Ctrl+2 for
    // "feil". "uviss" has no key and must show an empty shortcut.
    QStringList statusKeys;
    for (QAction* a : window->StatusActions())
        statusKeys << a->text() + u'=' + a->shortcut().toString();
    EXPECT_EQ(statusKeys, (QStringList{"feil=Ctrl+2", "ny=Ctrl+3", "ok=Ctrl+1", "uviss="}));
    EXPECT_FALSE(window->ActionStop()->isEnabled());
}

// Every caption of the search and show panels has its room, the bold categories' too.
TEST_F(MetaordbokNormaliser, TheSearchAndShowPanelsCaptionsAreWhole)
{
    for (TZylInspector* inspector : {window->InspectorSearch(), window->InspectorShow()}) {
        SCOPED_TRACE(inspector->objectName().toStdString());
        for (TZylInspectorRow* row : inspector->rows()) {
            // Counts the indentation steps to the left of the caption: one when the root level is
            // decorated, and one more for each parent. A row under a category in a decorated
            // inspector has depth 2 and needs its text width plus two indentations.
            int depth = inspector->rootIsDecorated() ? 1 : 0;
            for (QStandardItem* up = row->parent(); up; up = up->parent())
                ++depth;
            // Measured with the row's own font, because a bold category is wider than the same
            // text in the inspector's font.
            const int needed = QFontMetrics(row->font()).horizontalAdvance(row->text()) + depth * inspector->indentation();
            EXPECT_GE(inspector->columnWidth(0), needed) << row->text().toStdString();
        }
    }
}

TEST_F(MetaordbokNormaliser, SearchListsTheArticlesSortedWhileTheFirstPanelTellsWhatRuns)
{
    setSearch(QStringLiteral("Oppslag (%)"), QStringLiteral("ga%"));
    window->Search();
    // No events are processed between the call and these checks, so they see the window while the
    // search is still under way: list closed, stop open.
    EXPECT_EQ(panel(0), QStringLiteral("Utfører søk"));
    EXPECT_FALSE(window->Tree()->isEnabled());
    EXPECT_TRUE(window->ActionStop()->isEnabled());
    // The wait keeps processing events, which the worker's result needs to reach the window. A
    // plain sleep would block it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->IsBusy(); }, testsupport::kPatienceMs));
    // Double letters count once, so "gamal" and "gammal" sort as one.
    EXPECT_EQ(rows(), (QStringList{"gamal|adj|ok|1", "gammal|adj||0", "gard|m|ok|1"}));
    // The first panel tells what is running and is emptied at the end, the second holds the number
    // listed, and the third takes the count or a message about a stop or failure.
    EXPECT_EQ(panel(0), QString());
    EXPECT_EQ(panel(1), QStringLiteral("3 artiklar"));
    EXPECT_TRUE(window->Tree()->isEnabled());
    EXPECT_FALSE(window->ActionStop()->isEnabled());

    window->Count();
    EXPECT_EQ(panel(0), QStringLiteral("Teller"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->IsBusy(); }, testsupport::kPatienceMs));
    EXPECT_EQ(panel(2), QStringLiteral("Søket vil finne 3 artiklar"));
    EXPECT_EQ(panel(0), QString());
}

// The texts are set in the search rows as a user would type them, with the comparison by its
// caption. Each expected line is headword, grammar, status and number of connections joined by
// bars, in list order.
struct WindowSearchCase {
    const char* name;
    const char* headword;
    const char* grammar;
    const char* comparison;
    const char* status;
    QStringList expected;
};

void PrintTo(const WindowSearchCase& c, std::ostream* os) { *os << c.name; }

// The fixture already is a GoogleTest test class, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class MetaordbokNormaliserSearches : public MetaordbokNormaliser, public ::testing::WithParamInterface<WindowSearchCase> {};

TEST_P(MetaordbokNormaliserSearches, FindWhatTheValuesSay)
{
    const WindowSearchCase& c = GetParam();
    setSearch(QStringLiteral("Oppslag (%)"), QString::fromUtf8(c.headword));
    setSearch(QStringLiteral("Grammatikk (%)"), QString::fromUtf8(c.grammar));
    setSearch(QStringLiteral("Sammenligning"), QString::fromUtf8(c.comparison));
    setSearch(QStringLiteral("Status"), QString::fromUtf8(c.status));
    search();
    // A failing statement also leaves the list empty. Without this check the case that expects no
    // rows would pass on an SQL error.
    EXPECT_EQ(panel(2), QString());
    EXPECT_EQ(rows(), c.expected);
}

// "gammal" has no connections and is still found by "alle lik", since no row of it differs. "lese,
// lesa" has rows with "ok" and with "feil", so both "noen lik" with "feil" and "noen forskjellig"
// with "ok" find it. The grammar is searched as "adj." while the list shows "adj".
INSTANTIATE_TEST_SUITE_P(
    Cases, MetaordbokNormaliserSearches,
    ::testing::Values(
        WindowSearchCase{"brackets_find_the_word_alone", "[gammal]", "", "", "", {"gammal|adj||0"}},
        WindowSearchCase{"apostrophe", "rock'n'roll", "", "", "", {"rock'n'roll|m||0"}},
        WindowSearchCase{"crafted_text_finds_nothing", "x' or '1'='1", "", "", "", {}},
        WindowSearchCase{"grammar_and_headword", "ga%", "adj.", "", "", {"gamal|adj|ok|1", "gammal|adj||0"}},
        WindowSearchCase{"some_equal", "", "", "noen lik", "feil", {"lese, lesa|v, v|?|3"}},
        WindowSearchCase{"all_equal_with_headword", "ga%", "", "alle lik", "ok",
                   {"gamal|adj|ok|1", "gammal|adj||0", "gard|m|ok|1"}},
        WindowSearchCase{"some_different_with_headword", "les%", "", "noen forskjellig", "ok", {"lese, lesa|v, v|?|3"}},
        WindowSearchCase{"comparison_without_status_is_none", "ga%", "", "noen lik", "",
                   {"gamal|adj|ok|1", "gammal|adj||0", "gard|m|ok|1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MetaordbokNormaliser, ExpandingAnArticleListsItsConnectionRows)
{
    setSearch(QStringLiteral("Sammenligning"), QStringLiteral("noen lik"));
    setSearch(QStringLiteral("Status"), QStringLiteral("feil"));
    search();
    // Stops the test here if the search found nothing, since the next lines use the first node.
    ASSERT_EQ(window->Tree()->topLevelCount(), 1);
    TreeListNode* lese = window->Tree()->topLevelNode(0);
    expand(lese);
    ASSERT_EQ(lese->childCount(), 3);
    EXPECT_EQ(lese->child(0)->text(0), QStringLiteral("lese"));
    EXPECT_EQ(lese->child(0)->text(2), QStringLiteral("ok"));
    // The rows for slips are told apart by their key values, which the tree does not have to show;
    // key and status are joined so that one comparison covers both.
    const QStringList slips{window->ConnectionRowOf(lese->child(1))->keyValues.join(u',') + u'=' +
                                lese->child(1)->text(2),
                            window->ConnectionRowOf(lese->child(2))->keyValues.join(u',') + u'=' +
                                lese->child(2)->text(2)};
    EXPECT_EQ(slips, (QStringList{"1873=ok", "1875=feil"}));
}

TEST_F(MetaordbokNormaliser, AStopWhileTheStatementWaitsForALockEndsTheSearch)
{
    // A second session holds the table, so the search is certain to be waiting when the stop
    // comes, instead of depending on timing. The search needs a status comparison for this,
    // because that is the part that names the connection tables.
    const std::unique_ptr<platform::Session> locker = testsupport::connectedSession(QStringLiteral("zyltest"));
    locker->execute(QStringLiteral("lock table zyl_leks_metaordbok.kopling_setel in access exclusive mode"));
    setSearch(QStringLiteral("Sammenligning"), QStringLiteral("noen lik"));
    setSearch(QStringLiteral("Status"), QStringLiteral("feil"));
    window->Search();
    ASSERT_TRUE(window->IsBusy());
    // Ctrl+C is the stop while a search runs.
    QTest::keyClick(window->Tree(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->IsBusy(); }, testsupport::kPatienceMs));
    // The lock is given up after the search has ended. Released earlier, the statement could
    // finish by itself and the test would not show that the stop ended it.
    locker->rollback();
    EXPECT_EQ(panel(2), QStringLiteral("Spørring avbrutt"));
    EXPECT_EQ(panel(0), QString());
    EXPECT_EQ(window->Tree()->topLevelCount(), 0);
    EXPECT_TRUE(window->Tree()->isEnabled());
    EXPECT_TRUE(window->ActionSearch()->isEnabled());
    // The window's session works again.
    setSearch(QStringLiteral("Sammenligning"), QString());
    setSearch(QStringLiteral("Oppslag (%)"), QStringLiteral("[gammal]"));
    // In PostgreSQL a cancelled statement leaves its transaction refusing further work until it is
    // rolled back. A second search that gives rows shows that the window has cleared this up.
    search();
    EXPECT_EQ(rows(), QStringList{"gammal|adj||0"}) << panel(2).toStdString();
}

TEST_F(MetaordbokNormaliser, AStopWhileArticlesLoadShowsThoseLoadedSorted)
{
    // Made in the order c, a, b, so that rows shown in the order they were made would not pass as
    // sorted.
    makeArticle({QStringLiteral("c/1")}, {});
    makeArticle({QStringLiteral("a/1")}, {});
    makeArticle({QStringLiteral("b/1")}, {});
    // One article per slice gives a point after each article where the load can be stopped.
    window->SetSliceSize(1);
    int slices = 0;
    // The hook holds a reference to the local counter, so loading must be over before the test
    // function returns.
    window->OnSliceLoaded = [&] {
        if (++slices == 2)
            window->Stop();
    };
    setSearch(QStringLiteral("Oppslag (%)"), prefix + u'%');
    search();
    // The stop is asked for during the second slice, and the third must not arrive.
    EXPECT_EQ(slices, 2);
    EXPECT_EQ(panel(2), QStringLiteral("Spørring avbrutt"));
    // Two of the three, whichever the server gave first, in order.
    EXPECT_EQ(panel(1), QStringLiteral("2 artiklar"));
    QStringList shown = rows();
    ASSERT_EQ(shown.size(), 2);
    // The statement has no order by, so which two came first is unknown. The test sorts a copy and
    // compares; a plain string sort is enough because the names differ in a single letter after
    // the shared prefix.
    QStringList sorted = shown;
    sorted.sort();
    EXPECT_EQ(shown, sorted);
}

TEST_F(MetaordbokNormaliser, AFailingStatementShowsItsErrorAndLeavesTheListUsable)
{
    // Puts in a connection list whose single table does not exist. Its name goes into the status
    // condition, so the server rejects the statement and names the table in its message.
    auto broken = std::make_shared<TLeksMetaArticleConnectionList>();
    auto connection = std::make_unique<TLeksMetaArticleConnection>(window->DBServices());
    connection->SetConnectionTable(QStringLiteral("kopling_finst_ikkje"));
    // The list takes over the connection, and the local pointer is empty from here on.
    broken->Add(std::move(connection));
    window->SetConnections(broken);
    setSearch(QStringLiteral("Sammenligning"), QStringLiteral("noen lik"));
    setSearch(QStringLiteral("Status"), QStringLiteral("ok"));
    search();
    EXPECT_TRUE(panel(2).contains(QStringLiteral("kopling_finst_ikkje"))) << panel(2).toStdString();
    EXPECT_TRUE(window->Tree()->isEnabled());
    EXPECT_TRUE(window->ActionSearch()->isEnabled());
    EXPECT_EQ(window->Tree()->topLevelCount(), 0);
}

TEST_F(MetaordbokNormaliser, ClosingWhileASearchRunsEndsIt)
{
    const std::unique_ptr<platform::Session> locker = testsupport::connectedSession(QStringLiteral("zyltest"));
    locker->execute(QStringLiteral("lock table zyl_leks_metaordbok.kopling_setel in access exclusive mode"));
    setSearch(QStringLiteral("Sammenligning"), QStringLiteral("noen lik"));
    setSearch(QStringLiteral("Status"), QStringLiteral("feil"));
    window->Search();
    ASSERT_TRUE(window->IsBusy());
    window->close();
    // The lock is still held while waiting, so closing has to end the blocked statement by itself.
    // The pointer turns null once the window is deleted, and nothing after this line may use the
    // window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, testsupport::kPatienceMs));
    locker->rollback();
}

TEST_F(MetaordbokNormaliser, AStatusKeyCommitsTheRowsStatusAndMovesOn)
{
    // Each pair is a slip number and its status. The return value identifies the article in later
    // SQL and in committedStatuses.
    const QString one = makeArticle({QStringLiteral("en/1")}, {{1873, QStringLiteral("feil")}, {1875, QStringLiteral("ok")}});
    // The slips have no viewer in this program.
    window->PreferenceRow(QStringLiteral("Vis ved navigering"))->setValue(QStringLiteral("False"));
    setSearch(QStringLiteral("Oppslag (%)"), prefix + u'%');
    search();
    // One "feil" and one "ok" give "?" as the article's status, and the last figure is its two
    // connections.
    ASSERT_EQ(rows(), QStringList{prefix + QStringLiteral("en|m|?|2")});
    TreeListNode* article = window->Tree()->topLevelNode(0);
    expand(article);
    ASSERT_EQ(article->childCount(), 2);
    TreeListNode* feil = article->child(0);
    ASSERT_EQ(feil->text(2), QStringLiteral("feil"));
    window->Tree()->setFocus();
    // Focused row and selected row are separate states of the tree. Setting both to the same row
    // leaves no doubt about which one the key is meant for.
    window->Tree()->setFocusedNode(feil);
    window->Tree()->setSelected(feil, true);
    QTest::keyClick(window->Tree(), Qt::Key_1, Qt::ControlModifier);
    // Checks the stored rows first and then the text in the tree, since either could change
    // without the other. The row with 1875 already had "ok" and shows that nothing else was
    // disturbed.
    EXPECT_EQ(committedStatuses(one), QStringLiteral("1873=ok 1875=ok"));
    EXPECT_EQ(feil->text(2), QStringLiteral("ok"));
    // The focus goes on to the next connection, so a user can work down the rows with the status
    // key alone.
    EXPECT_EQ(window->Tree()->focusedNode(), article->child(1));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
}

TEST_F(MetaordbokNormaliser, AnArticlesStatusGoesToEveryRowThenItsLevelWhichTwoFormsRefuse)
{
    // The first article has one form and the second has two, which is what decides whether the
    // level can be set.
    const QString one = makeArticle({QStringLiteral("to/1")}, {{1873, QStringLiteral("ny")}, {1875, QStringLiteral("feil")}});
    const QString two =
        makeArticle({QStringLiteral("tre/1"), QStringLiteral("tri/1")}, {{1873, QStringLiteral("ok")}, {1874, QStringLiteral("feil")}});
    setSearch(QStringLiteral("Oppslag (%)"), prefix + u'%');
    search();
    ASSERT_EQ(window->Tree()->topLevelCount(), 2);
    window->Tree()->setFocus();
    // The key is pressed on the article itself and not on a connection row, so its status is meant
    // for all of the article's connections.
    for (int i = 0; i < 2; ++i) {
        TreeListNode* node = window->Tree()->topLevelNode(i);
        window->Tree()->setFocusedNode(node);
        window->Tree()->setSelected(node, true);
        QTest::keyClick(window->Tree(), Qt::Key_2, Qt::ControlModifier);
    }
    EXPECT_EQ(committedStatuses(one), QStringLiteral("1873=feil 1875=feil"));
    // The second article's rows are changed and committed too: refusing the level does not take
    // back the statuses.
    EXPECT_EQ(committedStatuses(two), QStringLiteral("1873=feil 1874=feil"));
    // Ordered by oppslag, the single form of the first article comes first and has its level,
    // while both forms of the second keep "Ikkje normert".
    EXPECT_EQ(demo->execute(QStringLiteral("select string_agg(normalniva, ' ' order by oppslag) from "
                                           "zyl_leks_metaordbok.v_oppslagsform where artikkel in (%1, %2)")
                                .arg(one, two))
                  .text(0, 0),
              QStringLiteral("Hovudform Ikkje normert Ikkje normert"));
    EXPECT_EQ(boxes.texts(), QStringList{"Kan ikkje normalisere fleire ord"});
    // Ends the transaction in which the demo session did its reading.
    demo->rollback();
}

} // namespace

namespace {

// A row whose values do not match the table's key fields in number changes nothing: the
// update would otherwise fall back to every row of the article.
TEST_F(MetaordbokNormaliser, ARowWithTheWrongNumberOfKeyValuesChangesNoStatus)
{
    const QString one = makeArticle({QStringLiteral("fire/1")}, {{1873, QStringLiteral("feil")}, {1875, QStringLiteral("ny")}});
    window->PreferenceRow(QStringLiteral("Vis ved navigering"))->setValue(QStringLiteral("False"));
    setSearch(QStringLiteral("Oppslag (%)"), prefix + u'%');
    search();
    TreeListNode* article = window->Tree()->topLevelNode(0);
    expand(article);
    ASSERT_EQ(article->childCount(), 2);
    TreeListNode* row = article->child(0);
    // The row is identified by one value, the slip number. A second value breaks the match with
    // the table's key fields, and the status key must then be refused before any update.
    window->ConnectionRowOf(row)->keyValues << QStringLiteral("9");
    window->Tree()->setFocus();
    window->Tree()->setFocusedNode(row);
    window->Tree()->setSelected(row, true);
    QTest::keyClick(window->Tree(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(boxes.texts(), QStringList{"Talet på kolonner svarar ikkje til talet på verdiar"});
    // The second row is the telling one: had the update covered the whole article, its "ny" would
    // have become "ok".
    EXPECT_EQ(committedStatuses(one), QStringLiteral("1873=feil 1875=ny"));
    EXPECT_EQ(row->text(2), QStringLiteral("feil"));
}

// A status key on a row another session changed or deleted since it was listed: the
// other's change stands, the user is told and the article is read again.
TEST_F(MetaordbokNormaliser, AStatusKeyOnARowChangedElsewhereKeepsTheOtherChange)
{
    const QString one = makeArticle({QStringLiteral("seks/1")}, {{1873, QStringLiteral("feil")}, {1875, QStringLiteral("ny")}});
    window->PreferenceRow(QStringLiteral("Vis ved navigering"))->setValue(QStringLiteral("False"));
    setSearch(QStringLiteral("Oppslag (%)"), prefix + u'%');
    search();
    TreeListNode* article = window->Tree()->topLevelNode(0);
    const QString changed =
        QStringLiteral("Koplinga er endra eller sletta av nokon annan sidan ho vart lesen. Les artikkelen på nytt.");
    // Fetches the first child anew on each call. The article's rows are removed and read again
    // between the two presses, so a node pointer kept from before would no longer be valid.
    const auto pressOnFirstRow = [&] {
        TreeListNode* row = article->child(0);
        window->Tree()->setFocus();
        window->Tree()->setFocusedNode(row);
        window->Tree()->setSelected(row, true);
        QTest::keyClick(window->Tree(), Qt::Key_1, Qt::ControlModifier);
    };

    expand(article);
    ASSERT_EQ(article->childCount(), 2);
    // Changes the first row and deletes the second from another session, while the window still
    // lists both as they were.
    demo->execute(QStringLiteral("update zyl_leks_metaordbok.kopling_setel set status = 'ny' where artikkel = %1 and "
                                 "setel_id = 1873").arg(one));
    demo->execute(QStringLiteral("delete from zyl_leks_metaordbok.kopling_setel where artikkel = %1 and setel_id = 1875")
                      .arg(one));
    // The commit makes the change visible to the window's session and releases the row locks.
    // Without it the window's update would wait for the demo session.
    demo->commit();
    pressOnFirstRow();
    EXPECT_EQ(boxes.texts(), QStringList{changed});
    EXPECT_EQ(panel(2), changed);
    // The row still has the other session's "ny" and not the "ok" of the pressed key, and the
    // deleted row has not come back.
    EXPECT_EQ(committedStatuses(one), QStringLiteral("1873=ny"));
    // The article's own line is refreshed as well: its number of connections falls from 2 to 1.
    EXPECT_EQ(rows(), QStringList{prefix + QStringLiteral("seks|m|?|1")});
    // The old rows are taken away, so the next expansion has to read them from the database.
    EXPECT_EQ(article->childCount(), 0);

    // The row is gone by the time the key is pressed.
    window->Tree()->setExpanded(article, false);
    expand(article);
    ASSERT_EQ(article->childCount(), 1);
    ASSERT_EQ(article->child(0)->text(2), QStringLiteral("ny"));
    demo->execute(QStringLiteral("delete from zyl_leks_metaordbok.kopling_setel where artikkel = %1").arg(one));
    demo->commit();
    pressOnFirstRow();
    // The collected messages are not emptied between the presses, so the same text is expected
    // twice.
    EXPECT_EQ(boxes.texts(), (QStringList{changed, changed}));
    EXPECT_EQ(committedStatuses(one), QString());
    EXPECT_EQ(rows(), QStringList{prefix + QStringLiteral("seks|m|?|0")});
}

TEST_F(MetaordbokNormaliser, ExpandingReadsOnTheWorkerAndArticlesExpandedMeanwhileWaitTheirTurn)
{
    // The two articles use different slips and statuses, so rows that ended up under the wrong
    // article would be noticed.
    makeArticle({QStringLiteral("a/1")}, {{1871, QStringLiteral("ok")}, {1873, QStringLiteral("feil")}});
    makeArticle({QStringLiteral("b/1")}, {{1872, QStringLiteral("ny")}});
    window->PreferenceRow(QStringLiteral("Vis ved navigering"))->setValue(QStringLiteral("False"));
    setSearch(QStringLiteral("Oppslag (%)"), prefix + u'%');
    search();
    platform::TreeList* tree = window->Tree();
    ASSERT_EQ(tree->topLevelCount(), 2);

    // While another session holds the table the rows wait; the window does not, and a
    // stop leaves the article to be read again.
    const std::unique_ptr<platform::Session> locker = testsupport::connectedSession(QStringLiteral("zyltest"));
    locker->execute(QStringLiteral("lock table zyl_leks_metaordbok.kopling_setel in access exclusive mode"));
    // Expands the node directly and checks at once, while the read is still waiting for the lock.
    tree->setExpanded(tree->topLevelNode(0), true);
    EXPECT_TRUE(window->IsBusy());
    EXPECT_FALSE(tree->isEnabled());
    EXPECT_FALSE(window->ActionSearch()->isEnabled());
    window->Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->IsBusy(); }, testsupport::kPatienceMs));
    locker->rollback();
    EXPECT_EQ(panel(2), QStringLiteral("Spørring avbrutt"));
    // No rows are left under the article after the stop, so it does not pass as read and can be
    // expanded again.
    EXPECT_EQ(tree->topLevelNode(0)->childCount(), 0);
    EXPECT_TRUE(tree->isEnabled());

    // The second waits for the first; each gets its own rows.
    window->Status()->panel(2)->clear();
    tree->setExpanded(tree->topLevelNode(0), true);
    // Asked for before any event has been processed, so the first read has not been finished yet
    // and this one must queue behind it.
    tree->setExpanded(tree->topLevelNode(1), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->IsBusy(); }, testsupport::kPatienceMs));
    EXPECT_EQ(rows(tree->topLevelNode(0)).size(), 2);
    // The rows come in key order, 1871 before 1873, so the second child is the one with "feil".
    EXPECT_EQ(window->ConnectionRowOf(tree->topLevelNode(0)->child(1))->keyValues, QStringList{"1873"});
    EXPECT_EQ(tree->topLevelNode(0)->child(1)->text(2), QStringLiteral("feil"));
    ASSERT_EQ(tree->topLevelNode(1)->childCount(), 1);
    EXPECT_EQ(tree->topLevelNode(1)->child(0)->text(2), QStringLiteral("ny"));
    EXPECT_EQ(panel(2), QString());
    EXPECT_TRUE(tree->isEnabled());
    EXPECT_TRUE(window->ActionSearch()->isEnabled());

    // Closing while an article's rows wait for a lock ends the read; nothing is left behind.
    locker->execute(QStringLiteral("lock table zyl_leks_metaordbok.kopling_setel in access exclusive mode"));
    tree->setExpanded(tree->topLevelNode(1), false);
    // Collapsing alone would keep the rows already read. With the children deleted, the next
    // expansion has to ask the database and so runs into the lock.
    tree->deleteChildren(tree->topLevelNode(1));
    tree->setExpanded(tree->topLevelNode(1), true);
    EXPECT_TRUE(window->IsBusy());
    window->close();
    // As the lock is held until after this wait, the window cannot go away by the read simply
    // finishing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, testsupport::kPatienceMs));
    locker->rollback();
}

TEST_F(MetaordbokNormaliser, NextAndPreviousWalkTheRowsInDisplayOrder)
{
    // In display order the rows are "a", "b" and then the connection under "b", although "b" is
    // made first.
    makeArticle({QStringLiteral("b/1")}, {{1873, QStringLiteral("ok")}});
    makeArticle({QStringLiteral("a/1")}, {});
    window->PreferenceRow(QStringLiteral("Vis ved navigering"))->setValue(QStringLiteral("False"));
    setSearch(QStringLiteral("Oppslag (%)"), prefix + u'%');
    search();
    platform::TreeList* tree = window->Tree();
    ASSERT_EQ(tree->topLevelCount(), 2);
    expand(tree->topLevelNode(1));
    // Gives a dash when no row has the focus, so a check fails with a readable value instead of
    // following a null pointer.
    const auto focused = [&] { return tree->focusedNode() ? tree->focusedNode()->text(0) : QStringLiteral("-"); };
    // Without a focused row both start at the first.
    ASSERT_TRUE(window->Previous());
    EXPECT_EQ(focused(), prefix + u'a');
    ASSERT_TRUE(window->Next());
    EXPECT_EQ(focused(), prefix + u'b');
    ASSERT_TRUE(window->Next());
    // Checked by the parent, which tells that Next went down into the expanded article and not to
    // another article.
    EXPECT_EQ(tree->focusedNode()->parent(), tree->topLevelNode(1));
    // At the last row Next returns false and leaves the focus where it is; the Previous below then
    // gets from the connection back to "b".
    EXPECT_FALSE(window->Next());
    ASSERT_TRUE(window->Previous());
    EXPECT_EQ(focused(), prefix + u'b');
    ASSERT_TRUE(window->Previous());
    // The same at the other end: no step past the first row, no wrap to the last, and the focus
    // stays on "a".
    EXPECT_FALSE(window->Previous());
    EXPECT_EQ(focused(), prefix + u'a');
}

} // namespace

namespace {

// A count stopped while it waits leaves the listed articles as they were.
TEST_F(MetaordbokNormaliser, AStoppedCountKeepsTheList)
{
    setSearch(QStringLiteral("Oppslag (%)"), QStringLiteral("ga%"));
    search();
    ASSERT_EQ(window->Tree()->topLevelCount(), 3);
    const std::unique_ptr<platform::Session> locker = testsupport::connectedSession(QStringLiteral("zyltest"));
    locker->execute(QStringLiteral("lock table zyl_leks_metaordbok.kopling_setel in access exclusive mode"));
    // The headword alone would not touch the locked table. The comparison brings it into the
    // count's statement, which then has to wait.
    setSearch(QStringLiteral("Sammenligning"), QStringLiteral("noen lik"));
    setSearch(QStringLiteral("Status"), QStringLiteral("feil"));
    window->Count();
    ASSERT_TRUE(window->IsBusy());
    window->Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->IsBusy(); }, testsupport::kPatienceMs));
    locker->rollback();
    EXPECT_EQ(panel(2), QStringLiteral("Spørring avbrutt"));
    // Unlike a stopped search, which leaves an empty list, a stopped count must not touch the
    // three articles already listed.
    EXPECT_EQ(window->Tree()->topLevelCount(), 3);
    EXPECT_TRUE(window->ActionCount()->isEnabled());
    // The session answers again.
    window->Count();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->IsBusy(); }, testsupport::kPatienceMs));
    // The conditions now combine "ga%" with a connection marked "feil". Among the three listed,
    // two have a single "ok" and one has no connection, so the count is 0 while the list still
    // shows 3.
    EXPECT_EQ(panel(2), QStringLiteral("Søket vil finne 0 artiklar"));
}

} // namespace

namespace {

TEST_F(MetaordbokNormaliser, AHeaderClickSortsByItsColumnAndASecondTurnsTheOrder)
{
    setSearch(QStringLiteral("Oppslag (%)"), QStringLiteral("ga%"));
    search();
    // Reads the headwords from the top rows down, so each check below compares the whole visible
    // order.
    const auto order = [&] {
        QStringList out;
        for (int i = 0; i < window->Tree()->topLevelCount(); ++i)
            out << window->Tree()->topLevelNode(i)->text(0);
        return out;
    };
    EXPECT_EQ(window->Tree()->header()->sortIndicatorSection(), int(TFormLeksMetaordbokNormaliser::ColumnOppslag));
    // Sends the header's own signal instead of a mouse click, so the test does not depend on where
    // the column lies on the screen.
    emit window->Tree()->header()->sectionClicked(TFormLeksMetaordbokNormaliser::ColumnAntal);
    // "gammal" has 0 connections and comes first; "gamal" and "gard" have 1 each.
    EXPECT_EQ(order(), (QStringList{"gammal", "gamal", "gard"}));
    emit window->Tree()->header()->sectionClicked(TFormLeksMetaordbokNormaliser::ColumnAntal);
    // Turning the order moves 1 ahead of 0 but leaves "gamal" before "gard": rows that compare as
    // equal keep their places and are not reversed.
    EXPECT_EQ(order(), (QStringList{"gamal", "gard", "gammal"}));
    EXPECT_EQ(window->Tree()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    emit window->Tree()->header()->sectionClicked(TFormLeksMetaordbokNormaliser::ColumnOppslag);
    // Going to another column starts in rising order again, though the column before was falling.
    EXPECT_EQ(order(), (QStringList{"gamal", "gammal", "gard"}));
    // Without the double-letter rule "gamal" and "gammal" are two words apart.
    window->PreferenceRow(QStringLiteral("Sorter uten doble bokstaver"))->setValue(QStringLiteral("False"));
    // A second click on the same column turns the order, and the sort uses the changed preference.
    // Falling order now puts "gammal" before "gamal"; with the rule on they would be equal and
    // keep their places.
    emit window->Tree()->header()->sectionClicked(TFormLeksMetaordbokNormaliser::ColumnOppslag);
    EXPECT_EQ(order(), (QStringList{"gard", "gammal", "gamal"}));

    // Shift+click adds a column: "Grammatikk" first ("adj" before "m"), then "Antal" within
    // it, turned by a second Shift+click; a plain click sorts by one column again.
    window->PreferenceRow(QStringLiteral("Sorter uten doble bokstaver"))->setValue(QStringLiteral("True"));
    emit window->Tree()->header()->sectionClicked(TFormLeksMetaordbokNormaliser::ColumnGrammatikk);
    // Stands in for a held Shift key, since the signal carries no modifiers. The source is not
    // tied to this window, so it has to be reset before the plain click below and before other
    // tests run.
    platform::setKeyboardModifiersSource([] { return Qt::KeyboardModifiers(Qt::ShiftModifier); });
    emit window->Tree()->header()->sectionClicked(TFormLeksMetaordbokNormaliser::ColumnAntal);
    // Both "adj" rows stay ahead of "m", and within them 0 comes before 1, so "gammal" is before
    // "gamal". By number alone "gard" would tie with "gamal".
    EXPECT_EQ(order(), (QStringList{"gammal", "gamal", "gard"}));
    emit window->Tree()->header()->sectionClicked(TFormLeksMetaordbokNormaliser::ColumnAntal);
    // Only the added column is turned: the two "adj" rows change places while "gard" stays last.
    EXPECT_EQ(order(), (QStringList{"gamal", "gammal", "gard"}));
    platform::setKeyboardModifiersSource({});
    // The header's indicator stays with the first sort column and does not follow the one added by
    // Shift+click.
    EXPECT_EQ(window->Tree()->header()->sortIndicatorSection(), int(TFormLeksMetaordbokNormaliser::ColumnGrammatikk));
    emit window->Tree()->header()->sectionClicked(TFormLeksMetaordbokNormaliser::ColumnAntal);
    // The plain click drops both sort columns and begins with rising order, although the number
    // column was falling just before.
    EXPECT_EQ(order(), (QStringList{"gammal", "gamal", "gard"}));
}

} // namespace
