// The article header's server side as the editor's user demo (person ASH; gaps are
// planted by an editor who writes the base tables): the status, editor, log, dimension
// and order routines with their refusals, and the article as a well-formed document both
// preview sheets render. Nothing is committed.
#include "viewers/dictionary/tests/BrimlexDemoDbTest.h"
#include "viewers/dictionary/tests/BrimlexPlantingEditor.h"

#include "platform/DatabaseError.h"
#include "platform/Session.h"
#include "platform/Xslt.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

namespace {

// Calls the rediger and xml routines over a database session and judges them by the error text
// they raise or by what the views and tables hold afterwards. The refusals run as the demo user,
// while the writing test replaces the session with that of a planting editor who may also write
// the base tables. The document test feeds the server's XML to the real style sheets, so server
// and sheets are checked against each other. Later steps build on rows changed by earlier ones
// within the same transaction, so their order matters.
class BrimlexHovudDb : public BrimlexDemoDbTest {};

TEST_F(BrimlexHovudDb, RoutinesRefuseReadably) {
    // Article 1 is ASH's, under work; 3 is KNU's; 4 is finished.
    const struct {
        // The doubled quote in one of the calls is SQL for a single one, so the message must come
        // back with "Sletta 'x": the status is passed through as a value and quoted correctly in
        // the error.
        const char* call;
        const char* message;
    } cases[] = {
        {"select rediger.sett_status(1, 'Ferdig')", "Ulovleg statusovergang frå Under arbeid til Ferdig"},
        {"select rediger.sett_status(1, 'Sletta ''x')", "Ulovleg statusovergang frå Under arbeid til Sletta 'x"},
        {"select rediger.sett_status(3, 'Til korrektur')", "Du kan ikkje endre status på denne artikkelen"},
        {"select rediger.sett_redaktor(3, 'ASH')", "Du kan ikkje endre redaktør på denne artikkelen"},
        {"select rediger.sett_redaktor(1, 'XXX')", "Ukjend eller uaktiv redaktør: XXX"},
        {"select rediger.generer_logg(3)", "Du kan ikkje endre artikkel 3"},
        {"select rediger.berekn_ramme(4)", "Du kan ikkje endre artikkel 4"},
        {"select rediger.berekn_storleik(4)", "Du kan ikkje endre artikkel 4"},
        {"select rediger.normaliser_artikkel(3)", "Du kan ikkje endre artikkel 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Each case is undone before the next. A call that unexpectedly succeeded would otherwise
        // change the article for the cases after it, and in PostgreSQL an error leaves the
        // transaction unusable until it is rolled back, here to the savepoint.
        session->execute(QStringLiteral("savepoint s"));
        EXPECT_TRUE(errorOf(QString::fromUtf8(c.call)).contains(QString::fromUtf8(c.message)))
            << errorOf(QString::fromUtf8(c.call)).toStdString();
        session->execute(QStringLiteral("rollback to savepoint s"));
    }
    // An inactive person is no editor.
    EXPECT_TRUE(errorOf(QStringLiteral("select rediger.sett_redaktor(1, 'TOR')"))
                    .contains(QStringLiteral("Ukjend eller uaktiv redaktør: TOR")));
}

TEST_F(BrimlexHovudDb, RoutinesWriteWhatTheyName) {
    // Gaps planted in the base tables, by an editor of article 1 who may.
    session->rollback();
    // From here on the person is ZYT and no longer ASH, which is why the history, the log and the
    // list of editors below name ZYT. The previous transaction was ended before its session is
    // replaced.
    session = plantingEditor(QStringLiteral("1"));
    // The statements below name views and tables without a schema, so the new session needs this
    // path first.
    session->execute(QStringLiteral("set search_path = zyl_leks_brimlex, zyl_metadata, public, oracle"));
    session->execute(QStringLiteral("select rediger.sett_status(1, 'Til korrektur')"));
    // The article points at its current history row through status_id, so this also shows that
    // sett_status moved that pointer to the row it added.
    EXPECT_EQ(value("select status || ' ' || person_id from v_status_historie where status_id = "
                    "(select status_id from v_artikkel where artikkel_id = 1)"),
              QStringLiteral("Til korrektur ZYT"));
    session->execute(QStringLiteral("select rediger.generer_logg(1)"));
    // The log row is tied to the current status and holds the article as XML; finding the headword
    // element shows that the data are those of this article.
    EXPECT_EQ(value("select person_id || ' ' || (strpos(data, '<ord>bok</ord>') > 0) from v_artikkel_logg where "
                    "status_id = (select status_id from v_artikkel where artikkel_id = 1)"),
              QStringLiteral("ZYT true"));

    // Gaps in the order numbers close: headwords from 1, blocks and texts from 0.
    session->execute(QStringLiteral("update zyl_leks_brimlex.artikkel_lemma set rekkefolge = 5 where artikkel_id = 1"));
    // Keeps the order but opens gaps: 0 and 1 become 2 and 5. The block without a parent is left
    // out, here and in the check below.
    session->execute(QStringLiteral("update zyl_leks_brimlex.definisjonsdel set rekkefolge = rekkefolge * 3 + 2 "
                                    "where artikkel_id = 1 and forelder_definisjon is not null"));
    // A marker value: normalising may renumber, but must not recompute the sort form, which is
    // checked afterwards.
    session->execute(QStringLiteral("update v_artikkel set sortform = 'urørt' where artikkel_id = 1"));
    session->execute(QStringLiteral("select rediger.normaliser_artikkel(1)"));
    EXPECT_EQ(value("select string_agg(rekkefolge::text, ',') from v_artikkel_lemma where artikkel_id = 1"),
              QStringLiteral("1"));
    // Sorted by id and not by the order number, so "0,1" shows that the blocks kept their relative
    // order and not only that the numbers are without gaps.
    EXPECT_EQ(value("select string_agg(rekkefolge::text, ',' order by definisjon_id) from zyl_leks_brimlex.definisjonsdel "
                    "where artikkel_id = 1 and forelder_definisjon is not null"),
              QStringLiteral("0,1"));
    EXPECT_EQ(value("select sortform from v_artikkel where artikkel_id = 1"), QStringLiteral("urørt"));

    session->execute(QStringLiteral("select rediger.berekn_ramme(1)"));
    session->execute(QStringLiteral("select rediger.berekn_storleik(1)"));
    // The stored size is compared with the length of the document generated now, so nothing may
    // change the article between the calculation and this query.
    EXPECT_EQ(value("select dim_ramme_auto || ' ' || (dim_storleik_auto = length(xml.artikkel2xml(1))) "
                    "from v_artikkel where artikkel_id = 1"),
              QStringLiteral("2 true"));

    // The new editor: the old row closed, the article pointing at the new one.
    session->execute(QStringLiteral("select rediger.sett_redaktor(1, 'KNU')"));
    // "true" means that the row has an end date. Rows written in one transaction can share a start
    // date, so the id decides the order between them.
    EXPECT_EQ(value("select string_agg(person_id || ':' || (til_dato is not null), ',' order by fra_dato, redaktor_id) "
                    "from v_artikkel_redaktor where artikkel_id = 1"),
              QStringLiteral("ASH:true,ZYT:true,KNU:false"));
    EXPECT_EQ(value("select redaktor from v_artikkel where artikkel_id = 1"), QStringLiteral("KNU"));
    // After the handover the planting editor may no longer change article 1. That is why this step
    // comes last: the routines above would now be refused.
    EXPECT_EQ(value("select rediger.kan_endre_artikkel(1)"), QStringLiteral("0"));
}

TEST_F(BrimlexHovudDb, EveryArticleIsAWellFormedDocumentBothSheetsRender) {
    // Each part alone renders its texts too.
    const platform::XsltStylesheet standardFirst = sheet("standard.xsl");
    const platform::XsltStylesheet kompaktFirst = sheet("kompakt.xsl");
    for (const char* part : {"select xml.oppslag2xml(1)", "select xml.definisjonsdel2xml(101, 1)"}) {
        SCOPED_TRACE(part);
        const QString xml = value(QString::fromLatin1(part));
        for (const platform::XsltStylesheet* s : {&standardFirst, &kompaktFirst}) {
            const QString html = s->transform(xml, {false, false});
            // The two parts hold different words, the headword in one and the definition text in
            // the other, so either of them counts as rendered.
            EXPECT_TRUE(html.contains(QStringLiteral("bok")) || html.contains(QStringLiteral("papirark"))) << html.toStdString();
        }
    }
    // Entities of the character map become characters, numeric ones stay, an unknown
    // one and a lone "&" are escaped.
    session->execute(QStringLiteral("update v_def_tyding set tydingstekst = 'A:&Aring; B:&#229; C:&x; D:& E:&amp;' "
                                    "where tyding_id = (select min(tyding_id) from v_def_tyding where definisjon_id = 101)"));
    const platform::XsltStylesheet standard = sheet("standard.xsl");
    const platform::XsltStylesheet kompakt = sheet("kompakt.xsl");
    // Sorted by id so that row 0 is the article "bok", whose planted text is examined after the
    // loop.
    const platform::PgResult articles =
        session->execute(QStringLiteral("select artikkel_id, ord, xml.artikkel2xml(artikkel_id) from v_artikkel "
                                        "where artikkel_id < 10000 order by artikkel_id"));
    // Asserted, because row 0 is read below without a further check.
    ASSERT_GE(articles.rowCount(), 7);
    for (int row = 0; row < articles.rowCount(); ++row) {
        SCOPED_TRACE(articles.text(row, 0).toStdString());
        const QString xml = articles.text(row, 2);
        EXPECT_TRUE(xml.startsWith(QStringLiteral("<artikkel id=\"") + articles.text(row, 0))) << xml.toStdString();
        for (const platform::XsltStylesheet* s : {&standard, &kompakt}) {
            QString html;
            // The sheet has to parse the text first, so a document that is not well-formed shows
            // up as an exception here, with the XML printed.
            ASSERT_NO_THROW(html = s->transform(xml, {false, false})) << xml.toStdString();
            EXPECT_TRUE(html.contains(articles.text(row, 1))) << html.toStdString();
        }
    }
    const QString bok = articles.text(0, 2);
    // Traced from the planted text: &Aring; becomes Å, &x; becomes &amp;x;, the lone & becomes
    // &amp;, and &amp; stays as it is instead of being escaped twice.
    for (const char* part : {"A:Å ", "C:&amp;x; D:&amp; E:&amp;"})
        EXPECT_TRUE(bok.contains(QString::fromUtf8(part))) << part << " in " << bok.toStdString();
    EXPECT_TRUE(standard.transform(bok, {false, false}).contains(QStringLiteral("A:Å ")));

    // An unknown article gives an empty element and not null, so a caller still gets a document
    // that can be parsed.
    EXPECT_EQ(value("select xml.artikkel2xml(-1)"), QStringLiteral("<artikkel/>"));
    // count(href) skips nulls, so exactly one shared HTML sheet is the primary choice and it has
    // an address.
    EXPECT_EQ(value("select count(href) from v_stylesheet where type = 'HTML' and felles = 1 and primarvalg = 1"),
              QStringLiteral("1"));
}

} // namespace
