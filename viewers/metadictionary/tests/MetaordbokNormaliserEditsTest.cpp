// The normaliser's cell edits through the list's model as a user's confirmed text: a
// headword divided, divided anew and undivided (asking first), a grammar by name or short
// form, every refusal with its message, and an article another session changed since it
// was listed left as that session wrote it, each checked on a second session.
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"
#include "viewers/metadictionary/tests/NormaliserFixture.h"

#include <QComboBox>

#include <libpq-fe.h>

#include <chrono>
#include <thread>

namespace {

using platform::TreeListNode;

class MetaordbokNormaliserEdits : public normalisertest::NormaliserFixture {
protected:
    // The article's form, its analysis ("element/order/joint/grammar ...") and its
    // grammar, as a second session sees them.
    QString committed(const QString& articleId) const
    {
        const std::unique_ptr<platform::Session> other = testsupport::connectedSession(QStringLiteral("demo"));
        return other
            ->execute(QStringLiteral(
                          "select string_agg(o.oppslagsform || ' [' || coalesce((select string_agg(l.ordform || '/' || "
                          "l.rekkefolge || '/' || coalesce(l.fuge, '') || '/' || coalesce((select string_agg(lg.grammatikk, "
                          "',') from zyl_leks_metaordbok.v_leddanalyse_grammatikk lg where lg.ledd_id = l.ledd_id), ''), ' ' "
                          "order by l.rekkefolge) from zyl_leks_metaordbok.v_leddanalyse l where l.forelder_id = o.ledd_id), "
                          "'') || '] ' || coalesce((select string_agg(g.grammatikk, ',') from "
                          "zyl_leks_metaordbok.v_oppslagsform_grammatikk g where g.oppslag = o.oppslag), '-'), '; ' order by "
                          "o.oppslag) || ' roots=' || (select count(*) from zyl_leks_metaordbok.v_leddanalyse r where "
                          "r.rekkefolge = 0 and r.forelder_id is null and r.ordform like '%1%%') from "
                          "zyl_leks_metaordbok.v_oppslagsform o where o.artikkel = %2")
                          .arg(prefix, articleId))
            .text(0, 0);
    }
    // Types the text into the cell of the one listed article and confirms it; answers
    // whether it was taken.
    bool type(int column, const QString& text)
    {
        TreeListNode* node = window->Tree()->topLevelNode(0);
        const QModelIndex cell = window->Tree()->indexOf(node).siblingAtColumn(column);
        return window->Tree()->model()->setData(cell, text, Qt::EditRole);
    }
    void list()
    {
        setSearch(QStringLiteral("Oppslag (%)"), prefix + u'%');
        search();
        ASSERT_EQ(window->Tree()->topLevelCount(), 1);
    }
    QString shown(int column) const { return window->Tree()->topLevelNode(0)->text(column); }
    // The refusal's message, told in an error box after the edit ended.
    QString refusal()
    {
        const auto told = [&] {
            return !boxes.messages().isEmpty() && boxes.messages().constLast().type == ZylMessageType::Error;
        };
        return QTest::qWaitFor(told, testsupport::kPatienceMs) ? boxes.messages().constLast().text : QString();
    }
};

TEST_F(MetaordbokNormaliserEdits, ADividedHeadwordWritesItsElementsAndUndividingAsksFirst)
{
    const QString id = makeArticle({QStringLiteral("husvegg/2")}, {});
    list();
    ASSERT_TRUE(type(TFormLeksMetaordbokNormaliser::ColumnOppslag, prefix + QStringLiteral("hus*vegg")));
    EXPECT_EQ(shown(0), prefix + QStringLiteral("hus*vegg"));
    EXPECT_EQ(committed(id),
              prefix + QStringLiteral("husvegg [%1hus/0// vegg/1//subst. f] subst. f roots=1").arg(prefix));

    // Divided anew: the old division goes once confirmed, and leaves no root behind.
    boxes.answerNext(QStringLiteral("&Slett"));
    ASSERT_TRUE(type(TFormLeksMetaordbokNormaliser::ColumnOppslag, prefix + QStringLiteral("hu*s*vegg")));
    EXPECT_EQ(boxes.texts(), QStringList{"Vil du slette all orddelingsinformasjon?"});
    EXPECT_EQ(committed(id),
              prefix + QStringLiteral("husvegg [%1hu/0/s/ vegg/2//subst. f] subst. f roots=1").arg(prefix));

    // "&Avbryt" changes nothing, not even the form.
    boxes.answerNext(QStringLiteral("&Avbryt"));
    EXPECT_FALSE(type(TFormLeksMetaordbokNormaliser::ColumnOppslag, prefix + QStringLiteral("husveggen")));
    EXPECT_EQ(refusal(), QStringLiteral("Brukaren stoppa operasjonen"));
    EXPECT_EQ(committed(id),
              prefix + QStringLiteral("husvegg [%1hu/0/s/ vegg/2//subst. f] subst. f roots=1").arg(prefix));
    EXPECT_EQ(shown(0), prefix + QStringLiteral("hu*s*vegg"));

    boxes.answerNext(QStringLiteral("&Slett"));
    ASSERT_TRUE(type(TFormLeksMetaordbokNormaliser::ColumnOppslag, prefix + QStringLiteral("husvegg")));
    EXPECT_EQ(committed(id), prefix + QStringLiteral("husvegg [] subst. f roots=0"));
    EXPECT_EQ(shown(0), prefix + QStringLiteral("husvegg"));
}

TEST_F(MetaordbokNormaliserEdits, AGrammarByNameOrShortFormReplacesTheFormsGrammar)
{
    const QString id = makeArticle({QStringLiteral("vegg/2")}, {});
    list();
    ASSERT_TRUE(type(TFormLeksMetaordbokNormaliser::ColumnGrammatikk, QStringLiteral("m")));
    EXPECT_EQ(shown(1), QStringLiteral("m"));
    EXPECT_EQ(committed(id), prefix + QStringLiteral("vegg [] subst. m roots=0"));
    ASSERT_TRUE(type(TFormLeksMetaordbokNormaliser::ColumnGrammatikk, QStringLiteral("verb")));
    EXPECT_EQ(shown(1), QStringLiteral("v"));
    EXPECT_EQ(committed(id), prefix + QStringLiteral("vegg [] verb roots=0"));
}

struct EditRefusalCase {
    const char* name;
    QStringList forms;   // "form/grammar id"; "form/0" without grammar
    int column;
    const char* typed;
    const char* message;
};

void PrintTo(const EditRefusalCase& c, std::ostream* os) { *os << c.name; }

class MetaordbokNormaliserRefusals : public MetaordbokNormaliserEdits, public ::testing::WithParamInterface<EditRefusalCase> {};

TEST_P(MetaordbokNormaliserRefusals, LeaveEverythingAsItWas)
{
    const EditRefusalCase& c = GetParam();
    const QString id = makeArticle(c.forms, {});
    list();
    const QString before = committed(id);
    const QString shownBefore = shown(c.column);
    // A headword that begins with a letter is typed after the prefix.
    const QString typed = c.column == TFormLeksMetaordbokNormaliser::ColumnOppslag && QChar(c.typed[0]).isLetter()
                              ? prefix + QString::fromUtf8(c.typed)
                              : QString::fromUtf8(c.typed);
    EXPECT_FALSE(type(c.column, typed));
    EXPECT_EQ(refusal(), QString::fromUtf8(c.message));
    EXPECT_EQ(committed(id), before);
    EXPECT_EQ(shown(c.column), shownBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MetaordbokNormaliserRefusals,
    ::testing::Values(
        EditRefusalCase{"blank_headword", {"ord/1"}, TFormLeksMetaordbokNormaliser::ColumnOppslag, "",
                    "Kan ikkje registrere blankt ord (trykk Esc for å avbryte)"},
        EditRefusalCase{"split_characters_alone", {"ord/1"}, TFormLeksMetaordbokNormaliser::ColumnOppslag, "**",
                    "Kan ikkje registrere blankt ord (trykk Esc for å avbryte)"},
        EditRefusalCase{"blank_grammar", {"ord/1"}, TFormLeksMetaordbokNormaliser::ColumnGrammatikk, "",
                    "Kan ikkje registrere blank grammatikk (trykk Esc for å avbryte)"},
        EditRefusalCase{"unknown_grammar", {"ord/1"}, TFormLeksMetaordbokNormaliser::ColumnGrammatikk, "xyz",
                    "Kan ikkje redigere 0 grammatikkar (trykk Esc for å avbryte)"},
        EditRefusalCase{"unknown_grammar_without_grammar", {"ord/0"}, TFormLeksMetaordbokNormaliser::ColumnGrammatikk,
                    "x' or '1'='1", "Kan ikkje redigere 0 grammatikkar (trykk Esc for å avbryte)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MetaordbokNormaliserEdits, AFormWithoutGrammarGetsOneAndTwoFormsRefuseEditing)
{
    const QString id = makeArticle({QStringLiteral("ord/0")}, {});
    list();
    ASSERT_TRUE(type(TFormLeksMetaordbokNormaliser::ColumnGrammatikk, QStringLiteral("f")));
    EXPECT_EQ(committed(id), prefix + QStringLiteral("ord [] subst. f roots=0"));

    const QString two = makeArticle({QStringLiteral("ordet/1"), QStringLiteral("ordi/1")}, {});
    setSearch(QStringLiteral("Oppslag (%)"), prefix + QStringLiteral("ordet"));
    search();
    ASSERT_EQ(window->Tree()->topLevelCount(), 1);
    const QString before = committed(two);
    // The cells of an article of two forms take no edit at all.
    EXPECT_FALSE(window->Tree()->model()->flags(window->Tree()->indexOf(window->Tree()->topLevelNode(0))) &
                 Qt::ItemIsEditable);
    EXPECT_FALSE(type(TFormLeksMetaordbokNormaliser::ColumnOppslag, prefix + QStringLiteral("ord")));
    EXPECT_EQ(committed(two), before);
}

} // namespace

namespace {

// The form another session holds: the edit gives up with the lock error instead of
// freezing the window, and leaves the form as it was.
TEST_F(MetaordbokNormaliserEdits, AFormAnotherSessionHoldsRefusesTheEditWithinTheWait)
{
    const QString id = makeArticle({QStringLiteral("laas/1")}, {});
    list();
    const std::unique_ptr<platform::Session> holder = testsupport::connectedSession(QStringLiteral("demo"));
    holder->execute(QStringLiteral("update zyl_leks_metaordbok.v_oppslagsform set normalniva = normalniva where artikkel = %1")
                        .arg(id));
    EXPECT_FALSE(type(TFormLeksMetaordbokNormaliser::ColumnOppslag, prefix + QStringLiteral("laasen")));
    EXPECT_FALSE(refusal().isEmpty());
    holder->rollback();
    EXPECT_EQ(committed(id), prefix + QStringLiteral("laas [] subst. m roots=0"));
    EXPECT_EQ(shown(0), prefix + QStringLiteral("laas"));
}

// The grammar cell is a drop-down of the grammar; a refused text stays in it with the reason.
TEST_F(MetaordbokNormaliserEdits, TheGrammarCellOffersTheGrammarAndKeepsARefusedText)
{
    const QString id = makeArticle({QStringLiteral("husvegg/2")}, {});
    list();
    platform::TreeList* tree = window->Tree();
    const QModelIndex cell =
        tree->indexOf(tree->topLevelNode(0)).siblingAtColumn(TFormLeksMetaordbokNormaliser::ColumnGrammatikk);
    tree->setFocus();
    tree->setCurrentIndex(cell);
    tree->edit(cell);
    auto box = [&] { return tree->viewport()->findChild<QComboBox*>(); };
    ASSERT_TRUE(box());
    EXPECT_EQ(box()->maxVisibleItems(), 15);
    EXPECT_GE(box()->findText(QStringLiteral("m")), 0);
    box()->setEditText(QStringLiteral("xyz"));
    QTest::keyClick(box(), Qt::Key_Return);
    ASSERT_TRUE(box());
    EXPECT_EQ(box()->currentText(), QStringLiteral("xyz"));
    EXPECT_EQ(tree->editorMessage(), QStringLiteral("Kan ikkje redigere 0 grammatikkar (trykk Esc for å avbryte)"));
    box()->setEditText(QStringLiteral("m"));
    QTest::keyClick(box(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box(); }, testsupport::kPatienceMs));
    EXPECT_EQ(shown(TFormLeksMetaordbokNormaliser::ColumnGrammatikk), QStringLiteral("m"));
    EXPECT_EQ(committed(id), prefix + QStringLiteral("husvegg [] subst. m roots=0"));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

} // namespace

namespace {

struct ChangedElsewhereCase {
    const char* form;      // "form/grammar id" of the listed article
    const char* elsewhere; // what a second session commits meanwhile, ";"-separated; %1 the article, %2 the prefix
    int column;
    const char* typed;     // after the prefix for a headword
    const char* committed; // what then stands, after the prefix
    const char* shown;     // the cell, read again
};

// Another session changed or deleted the listed form or its grammar: the edit writes
// nothing, says so, and the cell shows what the other session wrote.
TEST_F(MetaordbokNormaliserEdits, AnArticleChangedElsewhereSinceListedKeepsTheOtherChange)
{
    const ChangedElsewhereCase cases[] = {
        {"hage/1", "update zyl_leks_metaordbok.v_oppslagsform set oppslagsform = '%2hagen' where artikkel = %1",
         TFormLeksMetaordbokNormaliser::ColumnOppslag, "hagar", "hagen [] subst. m roots=0", "hagen"},
        {"tak/1",
         "update zyl_leks_metaordbok.v_oppslagsform_grammatikk set gram_id = 2 where oppslag in (select oppslag from "
         "zyl_leks_metaordbok.v_oppslagsform where artikkel = %1)",
         TFormLeksMetaordbokNormaliser::ColumnGrammatikk, "verb", "tak [] subst. f roots=0", "f"},
        {"mur/0",
         "insert into zyl_leks_metaordbok.v_oppslagsform_grammatikk (oppslag, gram_id) select oppslag, 2 from "
         "zyl_leks_metaordbok.v_oppslagsform where artikkel = %1",
         TFormLeksMetaordbokNormaliser::ColumnGrammatikk, "m", "mur [] subst. f roots=0", "f"},
        {"stein/1",
         "delete from zyl_leks_metaordbok.v_oppslagsform_grammatikk where oppslag in (select oppslag from "
         "zyl_leks_metaordbok.v_oppslagsform where artikkel = %1);"
         "delete from zyl_leks_metaordbok.v_oppslagsform where artikkel = %1",
         TFormLeksMetaordbokNormaliser::ColumnOppslag, "steinar", nullptr, nullptr},
    };
    for (const ChangedElsewhereCase& c : cases) {
        SCOPED_TRACE(c.form);
        const QString form = QString::fromUtf8(c.form);
        const QString id = makeArticle({form}, {});
        setSearch(QStringLiteral("Oppslag (%)"), prefix + form.section(u'/', 0, 0));
        search();
        ASSERT_EQ(window->Tree()->topLevelCount(), 1);
        // Not arg(): most statements name the article only, and arg() warns of the unused prefix.
        for (QString statement : QString::fromUtf8(c.elsewhere).split(u';'))
            demo->execute(statement.replace(QLatin1String("%1"), id).replace(QLatin1String("%2"), prefix));
        demo->commit();

        const qsizetype told = boxes.messages().size();
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_FALSE(type(c.column, c.column == TFormLeksMetaordbokNormaliser::ColumnOppslag ? prefix + typed : typed));
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.messages().size() > told; }, testsupport::kPatienceMs));
        EXPECT_EQ(boxes.messages().constLast().text,
                  QStringLiteral("Artikkelen er endra eller sletta av nokon annan sidan han vart lesen. Les artikkelen på nytt."));
        EXPECT_EQ(committed(id), c.committed ? prefix + QString::fromUtf8(c.committed) : QString());
        const QString shownNow = c.shown ? QString::fromUtf8(c.shown) : QString();
        EXPECT_EQ(shown(c.column),
                  c.column == TFormLeksMetaordbokNormaliser::ColumnOppslag && c.shown ? prefix + shownNow : shownNow);
    }
}

} // namespace

namespace {

// Another session changes the listed form's grammar and commits only once the edit waits
// on it: the edit must not write over that change it never saw.
TEST_F(MetaordbokNormaliserEdits, AGrammarChangedWhileTheEditWaitsIsKept)
{
    const QString id = makeArticle({QStringLiteral("vegg/1")}, {});
    list();
    PGconn* other = PQconnectdb(testsupport::conninfo().toUtf8().constData());
    ASSERT_EQ(PQstatus(other), CONNECTION_OK) << PQerrorMessage(other);
    const auto run = [other](const QString& sql) {
        PGresult* r = PQexec(other, sql.toUtf8().constData());
        const QString value = PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
        EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK)
            << PQerrorMessage(other);
        PQclear(r);
        return value;
    };
    run(QStringLiteral("begin"));
    run(QStringLiteral("update zyl_leks_metaordbok.v_oppslagsform_grammatikk set gram_id = 2 where oppslag in (select "
                       "oppslag from zyl_leks_metaordbok.v_oppslagsform where artikkel = %1)")
            .arg(id));
    // Commits once some session waits on this one: the edit, whichever statement it waits in.
    std::thread committer([&] {
        while (run(QStringLiteral("select exists(select 1 from pg_locks l where not l.granted and pg_backend_pid() = "
                                  "any(pg_blocking_pids(l.pid)))")) != u"t")
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        run(QStringLiteral("commit"));
    });

    const bool taken = type(TFormLeksMetaordbokNormaliser::ColumnGrammatikk, QStringLiteral("verb"));
    committer.join();
    PQfinish(other);
    EXPECT_FALSE(taken);
    EXPECT_FALSE(refusal().isEmpty());
    EXPECT_EQ(committed(id), prefix + QStringLiteral("vegg [] subst. f roots=0"));
}

} // namespace
