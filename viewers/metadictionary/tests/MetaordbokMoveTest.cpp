// The normaliser's moves of connections, driven through the drag engine with the keys
// replaced, and its copy, cut, paste and delete: each step committed on the window's
// session and checked on a second one. The articles are this process's own, under a
// prefix, connected to demo slips (and, for one check across tables, a dictionary
// article), and deleted with their rows again.
#include "foundation/L1StringList.h"
#include "platform/DragControlObject.h"
#include "platform/DragEngine.h"
#include "platform/Exception.h"
#include "platform/KeyboardState.h"
#include "schema/ZYL_TableObjectsDragObject.h"
#include "schema/Zyl_ClipBrd.h"
#include "tests/support/QtPrinters.h"
#include "viewers/metadictionary/Fra_MetaArticleConnect.h"
#include "viewers/metadictionary/NormaliserMoves.h"
#include "viewers/metadictionary/tests/NormaliserFixture.h"

#include <QClipboard>

namespace {

using platform::TreeListNode;

class MetaordbokMove : public normalisertest::NormaliserFixture {
protected:
    void TearDown() override
    {
        platform::setKeyboardModifiersSource({});
        NormaliserFixture::TearDown();
    }
    void list()
    {
        setSearch(QStringLiteral("Oppslag (%)"), prefix + u'%');
        search();
    }
    // The listed article of that headword (without the prefix).
    TreeListNode* article(const QString& headword) const
    {
        for (int i = 0; i < window->Tree()->topLevelCount(); ++i)
            if (window->Tree()->topLevelNode(i)->text(0) == prefix + headword)
                return window->Tree()->topLevelNode(i);
        return nullptr;
    }
    void select(const std::vector<TreeListNode*>& nodes)
    {
        for (TreeListNode* n : window->Tree()->selectedNodes())
            window->Tree()->setSelected(n, false);
        for (TreeListNode* n : nodes)
            window->Tree()->setSelected(n, true);
    }
    TreeListNode* expanded(const QString& headword)
    {
        TreeListNode* node = article(headword);
        expand(node);
        return node;
    }
    // Drags the selection onto the node with the keys held; answers whether it was taken.
    bool dragOnto(TreeListNode* target, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        platform::setKeyboardModifiersSource([keys] { return keys; });
        platform::DragControlObject* drag = window->TreeListStartDrag();
        if (!drag)
            return false;
        platform::DragEngine& engine = platform::DragEngine::instance();
        engine.start(drag);
        platform::TreeList* tree = window->Tree();
        engine.moveTo(tree->viewport(), tree->visualRect(tree->indexOf(target)).center());
        const bool accepted = engine.isAccepted();
        if (accepted)
            engine.drop();
        else
            engine.cancel();
        return accepted;
    }
    QString count(const QString& headword) const { return article(headword)->text(4); }
    QString committedDictionary(const QString& articleId) const
    {
        const std::unique_ptr<platform::Session> other = testsupport::connectedSession(QStringLiteral("demo"));
        return other
            ->execute(QStringLiteral("select string_agg(artikkel_id::text, ' ' order by artikkel_id) from "
                                     "zyl_leks_metaordbok.kopling_brimlex where artikkel = %1")
                          .arg(articleId))
            .text(0, 0);
    }
    bool exists(const QString& articleId) const
    {
        const std::unique_ptr<platform::Session> other = testsupport::connectedSession(QStringLiteral("demo"));
        return other
                   ->execute(QStringLiteral("select count(*) from zyl_leks_metaordbok.v_artikkel where artikkel = %1")
                                 .arg(articleId))
                   .text(0, 0) == QLatin1String("1");
    }
    static QString addText(const QString& headword)
    {
        return QStringLiteral("Denne operasjonen vil legge til objekter til artikkel [%1].").arg(headword);
    }
    const QString movedDelete = QStringLiteral("Denne operasjonen vil slette dei flytta objekta.");
};

TEST_F(MetaordbokMove, RowsDraggedMoveToTheTargetAndCtrlCopiesThem)
{
    const QString a = makeArticle({QStringLiteral("a/0")}, {{1871, "ok"}, {1872, "feil"}});
    const QString b = makeArticle({QStringLiteral("b/0")}, {});
    list();
    TreeListNode* nodeA = expanded(QStringLiteral("a"));
    ASSERT_EQ(nodeA->childCount(), 2);
    select({nodeA->child(0), nodeA->child(1)});
    // Onto their own article (its row stands for it) the rows are refused.
    EXPECT_FALSE(dragOnto(nodeA->child(1)));
    EXPECT_FALSE(dragOnto(nodeA));
    EXPECT_TRUE(boxes.texts().isEmpty());

    boxes.answerNext(QStringLiteral("&Legg til"));
    boxes.answerNext(QStringLiteral("&Slett"));
    ASSERT_TRUE(dragOnto(article(QStringLiteral("b"))));
    EXPECT_EQ(boxes.texts(), (QStringList{addText(prefix + u'b'), movedDelete}));
    // Inserted with the standard status, then deleted where they were.
    EXPECT_EQ(committedStatuses(b), QStringLiteral("1871=ok 1872=ok"));
    EXPECT_EQ(committedStatuses(a), QString());
    EXPECT_EQ(count(QStringLiteral("b")), QStringLiteral("2"));
    EXPECT_EQ(count(QStringLiteral("a")), QStringLiteral("0"));
    EXPECT_EQ(article(QStringLiteral("a"))->childCount(), 0);

    // Back with Ctrl held: a copy, so no delete question and the rows stay in both.
    TreeListNode* nodeB = expanded(QStringLiteral("b"));
    ASSERT_EQ(nodeB->childCount(), 2);
    select({nodeB->child(0)});
    boxes.answerNext(QStringLiteral("&Legg til"));
    ASSERT_TRUE(dragOnto(article(QStringLiteral("a")), Qt::ControlModifier));
    EXPECT_EQ(boxes.texts().size(), 3);
    EXPECT_EQ(committedStatuses(a), QStringLiteral("1871=ok"));
    EXPECT_EQ(committedStatuses(b), QStringLiteral("1871=ok 1872=ok"));
    EXPECT_EQ(count(QStringLiteral("a")), QStringLiteral("1"));

    // "&Avbryt" at the add question adds nothing and deletes nothing.
    boxes.answerNext(QStringLiteral("&Avbryt"));
    select({article(QStringLiteral("b"))->child(1)});
    ASSERT_TRUE(dragOnto(article(QStringLiteral("a"))));
    EXPECT_EQ(boxes.texts().size(), 4);
    EXPECT_EQ(committedStatuses(a), QStringLiteral("1871=ok"));
    EXPECT_EQ(committedStatuses(b), QStringLiteral("1871=ok 1872=ok"));

    // The delete of a selected row asks its own question.
    select({article(QStringLiteral("b"))->child(0)});
    boxes.answerNext(QStringLiteral("&Slett"));
    window->DoDelete();
    EXPECT_EQ(boxes.texts().constLast(), QStringLiteral("Denne operasjonen vil slette markerte objekt."));
    EXPECT_EQ(committedStatuses(b), QStringLiteral("1872=ok"));
    EXPECT_EQ(count(QStringLiteral("b")), QStringLiteral("1"));
    EXPECT_EQ(article(QStringLiteral("b"))->childCount(), 1);
}

TEST_F(MetaordbokMove, ArticlesDraggedMergeIntoTheTargetAndAMixedSelectionIsRefused)
{
    const QString a = makeArticle({QStringLiteral("a/0")}, {{1871, "feil"}});
    const QString b = makeArticle({QStringLiteral("b/0")}, {{1872, "ok"}});
    const QString c = makeArticle({QStringLiteral("c/0")}, {{1873, "ok"}});
    list();
    select({article(QStringLiteral("a"))});
    boxes.answerNext(QStringLiteral("&Legg til"));
    boxes.answerNext(QStringLiteral("&Slett"));
    ASSERT_TRUE(dragOnto(article(QStringLiteral("b"))));
    EXPECT_EQ(committedStatuses(b), QStringLiteral("1871=ok 1872=ok"));
    EXPECT_FALSE(exists(a));
    EXPECT_FALSE(article(QStringLiteral("a")));
    EXPECT_EQ(count(QStringLiteral("b")), QStringLiteral("2"));

    // An article with a row: two kinds of objects.
    TreeListNode* nodeB = expanded(QStringLiteral("b"));
    select({article(QStringLiteral("c")), nodeB->child(0)});
    try {
        window->TreeListStartDrag();
        ADD_FAILURE() << "a mixed selection was dragged";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Kan berre dra ein objekttype om gongen"));
    }

    // A row given to the dragged article after its rows were copied keeps it from going.
    select({article(QStringLiteral("c"))});
    platform::DragControlObject* drag = window->TreeListStartDrag();
    ASSERT_TRUE(drag);
    ASSERT_TRUE(window->AddObjects(article(QStringLiteral("b")), 1100, {c}, QStringLiteral("ok")));
    demo->execute(
        QStringLiteral("insert into zyl_leks_metaordbok.kopling_setel (artikkel, setel_id) values (%1, 1875)").arg(c));
    demo->commit();
    boxes.answerNext(QStringLiteral("&Slett"));
    window->TreeListEndDrag(drag, window->Tree());
    EXPECT_TRUE(exists(c));
    EXPECT_EQ(committedStatuses(c), QStringLiteral("1873=ok 1875=ok"));
    EXPECT_EQ(committedStatuses(b), QStringLiteral("1871=ok 1872=ok 1873=ok"));
    EXPECT_EQ(panel(2),
              QStringLiteral("Artikkelen har fått nye koplingar sidan han vart flytta, og er ikkje sletta."));
    EXPECT_TRUE(article(QStringLiteral("c")));
}

TEST_F(MetaordbokMove, ExistingConnectionsAreIgnoredOnceOrForAllOrCancelTheDrop)
{
    const QString a = makeArticle({QStringLiteral("a/0")}, {{1871, "ok"}, {1872, "ok"}, {1873, "ok"}});
    const QString b = makeArticle({QStringLiteral("b/0")}, {{1871, "feil"}, {1872, "feil"}});
    const QString c = makeArticle({QStringLiteral("c/0")}, {{1872, "feil"}});
    list();
    TreeListNode* nodeA = expanded(QStringLiteral("a"));
    const std::vector<TreeListNode*> rowsOfA{nodeA->child(0), nodeA->child(1), nodeA->child(2)};

    // The last first: 1873 goes in, 1872 and 1871 exist; "&Ignorer" asks again, a kept
    // move leaves the rows in both.
    select(rowsOfA);
    for (const char* answer : {"&Legg til", "&Ignorer", "&Ignorer", "&Avbryt"})
        boxes.answerNext(QString::fromUtf8(answer));
    ASSERT_TRUE(dragOnto(article(QStringLiteral("b"))));
    EXPECT_EQ(boxes.texts(), (QStringList{addText(prefix + u'b'), "Koplinga eksisterer allereie",
                                          "Koplinga eksisterer allereie", movedDelete}));
    EXPECT_EQ(committedStatuses(b), QStringLiteral("1871=feil 1872=feil 1873=ok"));
    EXPECT_EQ(committedStatuses(a), QStringLiteral("1871=ok 1872=ok 1873=ok"));

    // "&Avbryt" at an existing row rolls back what the drop inserted, ends without the
    // delete question and leaves the target's rows and count as they are.
    TreeListNode* nodeC = expanded(QStringLiteral("c"));
    ASSERT_EQ(nodeC->childCount(), 1);
    select(rowsOfA);
    boxes.answerNext(QStringLiteral("&Legg til"));
    boxes.answerNext(QStringLiteral("&Avbryt"));
    ASSERT_TRUE(dragOnto(nodeC));
    EXPECT_EQ(boxes.texts().size(), 6);
    EXPECT_EQ(boxes.texts().constLast(), QStringLiteral("Koplinga eksisterer allereie"));
    EXPECT_EQ(committedStatuses(c), QStringLiteral("1872=feil"));
    EXPECT_EQ(committedStatuses(a), QStringLiteral("1871=ok 1872=ok 1873=ok"));
    EXPECT_EQ(count(QStringLiteral("c")), QStringLiteral("1"));
    EXPECT_EQ(article(QStringLiteral("c"))->childCount(), 1);

    // An article with rows in both tables onto one having them all: "I&gnorer alle" at the
    // first, none asked for the other table.
    demo->execute(QStringLiteral("insert into zyl_leks_metaordbok.kopling_brimlex (artikkel, artikkel_id) values "
                                 "(%1, 1), (%2, 1)").arg(a, b));
    demo->commit();
    select({article(QStringLiteral("a"))});
    boxes.answerNext(QStringLiteral("&Legg til"));
    boxes.answerNext(QStringLiteral("I&gnorer alle"));
    ASSERT_TRUE(dragOnto(article(QStringLiteral("b")), Qt::ControlModifier));
    EXPECT_EQ(boxes.texts().size(), 8);
    EXPECT_EQ(committedDictionary(b), QStringLiteral("1"));
    EXPECT_EQ(committedStatuses(b), QStringLiteral("1871=feil 1872=feil 1873=ok"));
    EXPECT_EQ(count(QStringLiteral("b")), QStringLiteral("4"));
}

TEST_F(MetaordbokMove, CopyCutAndPasteCarryTheObjectsAndWrongKeysAreRefused)
{
    const QString a = makeArticle({QStringLiteral("a/0")}, {{1871, "ok"}, {1872, "feil"}});
    const QString b = makeArticle({QStringLiteral("b/0")}, {});
    list();
    TreeListNode* nodeA = expanded(QStringLiteral("a"));
    select({nodeA->child(0), nodeA->child(1)});
    window->DoCopy();
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).split(u'\t').size(), TFormLeksMetaordbokNormaliser::ColumnCount);
    EXPECT_EQ(lines.at(1).split(u'\t').at(2), QStringLiteral("feil"));
    TZylTableObjectsClipboardObject copied;
    copied.LoadFromClipboard();
    EXPECT_EQ(copied.Lines(), QStringList{"1200#1871#1872#"});

    // Pasted onto the other article: its rows with the standard status.
    window->Tree()->setFocusedNode(article(QStringLiteral("b")));
    select({article(QStringLiteral("b"))});
    boxes.answerNext(QStringLiteral("&Legg til"));
    window->DoPaste();
    EXPECT_EQ(committedStatuses(b), QStringLiteral("1871=ok 1872=ok"));
    EXPECT_EQ(count(QStringLiteral("b")), QStringLiteral("2"));

    // Cut of an article carries its rows; pasting them after the delete gives them back.
    select({article(QStringLiteral("b"))});
    boxes.answerNext(QStringLiteral("&Slett"));
    window->DoCut();
    EXPECT_FALSE(exists(b));
    copied.LoadFromClipboard();
    EXPECT_EQ(copied.Lines(), (QStringList{QStringLiteral("1100#%1#").arg(b), "1200#1871#1872#"}));
    TreeListNode* target = article(QStringLiteral("a"));
    window->Tree()->setFocusedNode(target->child(0));
    select({target->child(0)});
    boxes.answerNext(QStringLiteral("&Legg til"));
    boxes.answerNext(QStringLiteral("I&gnorer alle"));
    window->DoPaste();
    EXPECT_EQ(committedStatuses(a), QStringLiteral("1871=ok 1872=feil"));

    // Objects of a connected collection dragged in from another window become connections.
    QWidget otherWindow;
    auto* slipsDrag = new TZylTableObjectsDragObject(&otherWindow, ZYLFdmMain->GetMetaData()->FindTableByID(1200));
    slipsDrag->GetObjectIDs()->add(QStringLiteral("1873"));
    platform::DragEngine& engine = platform::DragEngine::instance();
    engine.start(slipsDrag);
    engine.moveTo(window->Tree()->viewport(), window->Tree()->visualRect(window->Tree()->indexOf(target)).center());
    ASSERT_TRUE(engine.isAccepted());
    boxes.answerNext(QStringLiteral("&Legg til"));
    engine.drop();
    EXPECT_EQ(committedStatuses(a), QStringLiteral("1871=ok 1872=feil 1873=ok"));
    demo->execute(QStringLiteral("delete from zyl_leks_metaordbok.kopling_setel where artikkel = %1 and setel_id = 1873")
                      .arg(a));
    demo->commit();

    // Foreign text under the format reaches the statement as bound values only.
    TZylTableObjectsClipboardObject foreign;
    foreign.AddObject(1200, QStringLiteral("1873') or ('1'='1"));
    foreign.SaveToClipboard();
    boxes.answerNext(QStringLiteral("&Legg til"));
    window->DoPaste();
    EXPECT_EQ(boxes.texts().constLast(), QStringLiteral("SETEL_ID er ikkje eit tal: 1873') or ('1'='1"));
    EXPECT_EQ(committedStatuses(a), QStringLiteral("1871=ok 1872=feil"));

    // A wrong number of key values, and a row another user changed since it was read.
    const std::shared_ptr<TLeksMetaArticleConnectionList> connections = viewer->Connections();
    const TLeksMetaArticleConnection& slips = *connections->Item(connections->IndexOfTableId(1200));
    IZylDBServices* services = window->DBServices().get();
    const long long id = a.toLongLong();
    bool ignoreAll = false;
    const auto never = [] { return zylleksmetaordbok::ExistingConnection::Cancel; };
    const struct {
        const char* name;
        std::function<void()> act;
        const char* message;
    } refusals[] = {
        {"insert",
         [&] { zylleksmetaordbok::InsertConnections(services, slips, id, {"1873,1"}, "ok", ignoreAll, never); },
         "Feil antal datakolonner"},
        {"delete", [&] { zylleksmetaordbok::DeleteConnection(services, slips, id, {"1871", "1"}, "ok"); },
         "Talet på kolonner svarar ikkje til talet på verdiar"},
        {"changed", [&] { zylleksmetaordbok::DeleteConnection(services, slips, id, {"1872"}, "ok"); },
         "Koplinga er endra eller sletta av nokon annan sidan ho vart lesen. Les artikkelen på nytt."},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        try {
            r.act();
            ADD_FAILURE() << "not refused";
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(r.message));
        }
    }
    EXPECT_EQ(committedStatuses(a), QStringLiteral("1871=ok 1872=feil"));
}

} // namespace
