// The demo corpus's server side and the bulk creation's selection filter, as the
// editor's user demo: an excerpt saved from a sentence, the context and literature of a
// line, the excerpts as citations, and the status texts of meta articles. Nothing is
// committed.
#include "platform/DatabaseError.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

namespace {

// Calls the database's own functions with literal SQL and compares what comes back as text. Each
// test gets a connected demo session in SetUp, and TearDown rolls it back, so excerpts and
// articles made along the way are visible to the later queries of the same test and then vanish.
// Expected texts rest on the demo corpus and the demo dictionary, so a change in that data has to
// be followed here.
class BrimlexKorpusDatabase : public ::testing::Test {
protected:
    void SetUp() override { session = testsupport::connectedSession(QStringLiteral("demo")); }
    // The session is null if connecting failed in SetUp, and TearDown still runs then.
    void TearDown() override {
        if (session) session->rollback();
    }

    // Keeps three outcomes apart: "<no row>" for an empty result, "-" for a null, and an empty
    // string for a value that really is empty. Only the first column of the first row is read.
    QString value(const QString& sql) {
        const platform::PgResult r = session->execute(sql);
        if (r.rowCount() == 0) return QStringLiteral("<no row>");
        return r.valueIsNull(0, 0) ? QStringLiteral("-") : r.text(0, 0);
    }

    std::unique_ptr<platform::Session> session;
};

TEST_F(BrimlexKorpusDatabase, AnExcerptHoldsItsSentenceAndUserAndBecomesACitation) {
    // The function returns the new excerpt's id, which the queries below use to find the row.
    const QString id = value(QStringLiteral(
        "select zyl_leks_korpus.corpus_saveexcerpt(1002, 'DEMOKORPUS', 'HAUGVIK1961', 'hus', 'hus')"));
    // All columns are joined into one string. In SQL a single null would make the whole string
    // null and give "-", so this also proves that none of them is null. The joined boolean is
    // written as "true".
    EXPECT_EQ(value(QStringLiteral("select textid || '|' || sgml_id || '|' || corpus || '|' || searchstr || '|' || ref"
                                   " || '|' || text || '|' || username || '|' || (timestamp is not null)"
                                   " from zyl_leks_korpus.excerpta where id = %1").arg(id)),
              "1002|S1002|DEMOKORPUS|hus|HAUGVIK1961|Far bygde hus for folk i heile bygda.|DEMO|true");
    EXPECT_EQ(value(QStringLiteral("select referanse.tittel_fra_objektid(1500, %1)").arg(id)),
              "Utdrag HAUGVIK1961: Far bygde hus for folk i heile bygda.");
    // 1500 is also the number passed to tittel_fra_objektid above; here it must be among those the
    // citation table accepts.
    EXPECT_TRUE(value(QStringLiteral("select referanse.tabell_stotter('def_tyding_belegg')")).contains("#1500#"));

    // A reference longer than its column is the server's own refusal; rows are made only
    // by the function.
    try {
        // Forty characters against a column of 32. FAIL() is reached only if the server accepts
        // the call.
        session->execute(QStringLiteral("select zyl_leks_korpus.corpus_saveexcerpt(1002, 'DEMOKORPUS', repeat('R', 40), 'hus', 'hus')"));
        FAIL() << "a 40-character reference must be refused";
    } catch (const platform::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("character varying(32)")) << e.message().toStdString();
    }
    try {
        session->execute(QStringLiteral("insert into zyl_leks_korpus.excerpta (textid, sgml_id, corpus, searchstr) values (1, 'S1', 'X', 'x')"));
        FAIL() << "demo may not insert excerpts";
    } catch (const platform::DatabaseError& e) {
        // This insert follows a refused call in the same test. The message must still be about
        // permission, so the earlier error may not leave the session answering with an aborted
        // transaction.
        EXPECT_TRUE(e.message().contains("permission denied")) << e.message().toStdString();
    }
}

TEST_F(BrimlexKorpusDatabase, ContextsAndLiteratureComeAsHtml) {
    struct Case { const char* sql; QString html; };
    // The second argument is the number of sentences on each side of the one in bold. For 1003,
    // level 0 gives that sentence alone and level 1 adds one before and one after. Unknown ids and
    // references must give an empty string; a null would come back as "-" and fail.
    const Case cases[] = {
        {"select zyl_leks_korpus.corpus_getcontextfromtextid(1003, 0)",
         "<b>Om kvelden sat vi i det varme huset og las.</b>"},
        {"select zyl_leks_korpus.corpus_getcontextfromtextid(1003, 1)",
         "Far bygde hus for folk i heile bygda. <b>Om kvelden sat vi i det varme huset og las.</b> "
         "Mor meinte at eit hus utan bøker er eit fattig hus."},
        // The level stops at the ends of the text.
        {"select zyl_leks_korpus.corpus_getcontextfromtextid(1001, 1)",
         "<b>Det gamle huset stod nede ved fjorden.</b> Far bygde hus for folk i heile bygda."},
        {"select zyl_leks_korpus.corpus_getcontextfromtextid(-1, 2)", ""},
        {"select bibliografi.litt_html_from_ref('LIDAL1988')",
         "<p><b>LIDAL1988</b>: Lidal, Aslak: <i>Bøkene på loftet</i> (1988)</p>"},
        {"select bibliografi.litt_html_from_ref('ukjend')", ""},
    };
    // EXPECT and not ASSERT, so one wrong answer does not hide the others; the SQL is printed to
    // tell which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(value(QString::fromUtf8(c.sql)), c.html) << c.sql;
}

TEST_F(BrimlexKorpusDatabase, MetaArticlesTellWhetherTheyHaveADictionaryArticleAndWhyTheyCameBack) {
    // Each headword gives "form:status:reason". The reason must be an empty string where there is
    // none: a null would make the whole element null, and string_agg leaves nulls out, so the word
    // would be missing from the list.
    EXPECT_EQ(value(QStringLiteral(
                  "select string_agg(o.oppslagsform || ':' || utvalsfilter_brimlex.status(o.artikkel) || ':'"
                  " || utvalsfilter_brimlex.returaarsak(o.artikkel), ',' order by o.oppslagsform)"
                  " from zyl_leks_metaordbok.v_oppslagsform o"
                  " where o.oppslagsform in ('sjø', 'sol', 'stein', 'svart')")),
              "sjø:Har ordbokartikkel:,sol:Utan ordbokartikkel:,stein:Utan ordbokartikkel:Manglar kjelder,"
              "svart:Utan ordbokartikkel:");
    EXPECT_EQ(value(QStringLiteral("select utvalsfilter_brimlex.returaarsak(-5)")), "");
    // An article made for "sol" turns its status.
    value(QStringLiteral("select rediger.ny_artikkel('normalartikkel', 'sol', 1, "
                         "(select artikkel::text from zyl_leks_metaordbok.oppslagsform where oppslagsform = 'sol'))"));
    // Before the article was made, "sol" stood as "Utan ordbokartikkel" above. The new article is
    // uncommitted but visible in this session, so the status turns at once.
    EXPECT_EQ(value(QStringLiteral("select utvalsfilter_brimlex.status(artikkel) from zyl_leks_metaordbok.oppslagsform"
                                   " where oppslagsform = 'sol'")),
              "Har ordbokartikkel");
}

} // namespace
