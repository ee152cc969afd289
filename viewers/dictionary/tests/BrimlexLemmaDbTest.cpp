// The headword section's server side as the editor's user demo: linking and unlinking
// lemmas with their numbering, and the section as XML. Nothing is committed.
#include "platform/DatabaseError.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"
#include "viewers/dictionary/tests/BrimlexDemoDbTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Changes links between articles and lemmas through the server's functions and then reads the
// views back, to see that numbering, shared lemmas, the article's copy of its headword and the XML
// all follow. The helpers below turn an article's links into one short string, so order and
// numbers are checked together. The tests build on the demo articles' first links, such as "bok"
// as the only headword of article 1. Within a test the steps depend on each other, since each one
// starts from the links the former left.
class BrimlexLemmaDb : public BrimlexDemoDbTest {
protected:
    // The article's links as "ord@rekkefolge;...".
    QString links(int artikkel) {
        // Sorted by rekkefolge, so a gap or a double number shows in the text: two links read
        // "bok@1;bøk@2". With no links string_agg gives null and not an empty string.
        return value(QStringLiteral("select string_agg(l.ord || '@' || al.rekkefolge, ';' order by al.rekkefolge)"
                                    " from v_artikkel_lemma al join v_lemma l on l.lemma_id = al.lemma_id"
                                    " where al.artikkel_id = %1")
                         .arg(artikkel));
    }
    // A sequence is not set back by a rollback, so the id differs from run to run and no test may
    // expect a fixed number.
    QString newLemmaId() { return value(QStringLiteral("select nextval('seq_lemma_id')")); }
    // Place and lemma id go into the SQL without quotes, so the text "null" becomes a real null,
    // while the word is put inside quotes. The last three values are filled in by one arg call, so
    // a percent sign in one of them is not taken for a place marker.
    QString link(int artikkel, const QString& rekkefolge, const QString& lemmaId, const QString& ord) {
        return value(QStringLiteral("select rediger.ny_kopling_artikkel_lemma('%1', %2, %3, '%4', 0, null, null)")
                         .arg(artikkel)
                         .arg(rekkefolge, lemmaId, ord));
    }
};

TEST_F(BrimlexLemmaDb, NewLinksAreNumberedLastOrAtTheirPlaceAndReturnTheLemmaRowid) {
    const QString first = newLemmaId();
    // A null place means last: article 1 had one link, so the new one gets number 2.
    const QString rowid = link(1, QStringLiteral("null"), first, QStringLiteral("bøk"));
    EXPECT_EQ(rowid, value(QStringLiteral("select rowid from v_lemma where lemma_id = %1").arg(first)));
    EXPECT_EQ(links(1), QStringLiteral("bok@1;bøk@2"));

    const QString second = newLemmaId();
    // Place 1 is taken already, so the links from there on move up by one: "bok" from 1 to 2 and
    // "bøk" from 2 to 3.
    link(1, QStringLiteral("1"), second, QStringLiteral("bokk"));
    EXPECT_EQ(links(1), QStringLiteral("bokk@1;bok@2;bøk@3"));

    // An existing lemma is only linked: its text stays and no second row is made.
    const QString shared = link(2, QStringLiteral("null"), QStringLiteral("1"), QStringLiteral("ignored"));
    EXPECT_EQ(shared, value(QStringLiteral("select rowid from v_lemma where lemma_id = 1")));
    EXPECT_EQ(links(2), QStringLiteral("bokhandel@1;bok@2"));
    // A count of 1 covers both rules: there is still a single "bok", and no row was made for the
    // word "ignored".
    EXPECT_EQ(value(QStringLiteral("select count(*) from v_lemma where ord in ('bok', 'ignored')")), QStringLiteral("1"));

    // Lemma 1 is already linked to article 1, so a second link between the two must raise an
    // error.
    EXPECT_NE(errorOf([&] { link(1, QStringLiteral("null"), QStringLiteral("1"), QStringLiteral("bok")); }),
              QStringLiteral("<nothing raised>"));
    // The article id is passed as text, so the function itself must refuse "1x", and with its own
    // message.
    EXPECT_NE(errorOf([&] { value(QStringLiteral("select rediger.ny_kopling_artikkel_lemma('1x', null, 1, 'x', 0, null, null)")); })
                  .indexOf(QStringLiteral("Ugyldig artikkel-id")),
              -1);
}

TEST_F(BrimlexLemmaDb, DeletingALinkRenumbersAndRemovesAnOrphanedLemmaWithAllOnIt) {
    const QString other = newLemmaId();
    // Gives article 1 a second link, so that something is left to renumber when the first is
    // deleted.
    link(1, QStringLiteral("null"), other, QStringLiteral("bøk"));
    value(QStringLiteral("select rediger.slett_kopling_artikkel_lemma('1', 1)"));
    EXPECT_EQ(links(1), QStringLiteral("bøk@1"));
    // No other article holds lemma 1 in this test, so its deletion must also take its grammar, its
    // inflected forms and its links to the meta dictionary. The four counts come as one string.
    EXPECT_EQ(value(QStringLiteral("select (select count(*) from v_lemma where lemma_id = 1) || '|' ||"
                                   " (select count(*) from v_grammatikk where lemma_id = 1) || '|' ||"
                                   " (select count(*) from v_boyingsform where lemma_id = 1) || '|' ||"
                                   " (select count(*) from v_lemma_metaordboka where lemma_id = 1)")),
              QStringLiteral("0|0|0|0"));

    // A lemma still linked from another article stays.
    link(3, QStringLiteral("null"), QStringLiteral("2"), QStringLiteral("bokhandel"));
    // Lemma 2 is now linked from articles 2 and 3, so unlinking it from article 2 leaves it in
    // use.
    value(QStringLiteral("select rediger.slett_kopling_artikkel_lemma('2', 2)"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from v_lemma where lemma_id = 2")), QStringLiteral("1"));
    EXPECT_EQ(links(3), QStringLiteral("bokstav@1;bokhandel@2"));

    // Lemma 3 was never linked to article 1 here, and unlinking it must raise an error and not
    // pass in silence.
    EXPECT_NE(errorOf([&] { value(QStringLiteral("select rediger.slett_kopling_artikkel_lemma('1', 3)")); })
                  .indexOf(QStringLiteral("er ikkje kopla")),
              -1);
}

// The article search reads the article's copy of its first headword: every change of the
// links or of the headword's text reaches it in the same transaction.
TEST_F(BrimlexLemmaDb, TheArticlesSearchHeadwordFollowsItsFirstLink) {
    const auto searched = [&] { return value(QStringLiteral("select ord from v_artikkel where artikkel_id = 1")); };
    // Counts articles, over the whole table, whose copy differs from their first linked headword.
    // The left joins keep articles without links, and "is distinct from" treats two nulls as
    // equal, so an article with neither copy nor link is not counted.
    const auto stale = [&] {
        return value(QStringLiteral("select count(*) from v_artikkel a left join v_artikkel_lemma al on al.artikkel_id ="
                                    " a.artikkel_id and al.rekkefolge = 1 left join v_lemma l on l.lemma_id = al.lemma_id"
                                    " where a.ord is distinct from l.ord"));
    };
    EXPECT_EQ(searched(), QStringLiteral("bok"));
    const QString first = newLemmaId();
    link(1, QStringLiteral("1"), first, QStringLiteral("bokk"));
    EXPECT_EQ(searched(), QStringLiteral("bokk"));
    // Changes the word directly in the view and not through a link function; the copy must follow
    // this way too.
    session->execute(QStringLiteral("update v_lemma set ord = 'bokkar' where lemma_id = %1").arg(first));
    EXPECT_EQ(searched(), QStringLiteral("bokkar"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from v_artikkel where upper(ord) like 'BOKKA%'")), QStringLiteral("1"));
    // With "bokkar" gone, "bok" moves from place 2 to place 1 and becomes the search headword
    // again.
    value(QStringLiteral("select rediger.slett_kopling_artikkel_lemma('1', %1)").arg(first));
    EXPECT_EQ(searched(), QStringLiteral("bok"));
    // The last link gone, no headword.
    value(QStringLiteral("select rediger.slett_kopling_artikkel_lemma('1', 1)"));
    EXPECT_EQ(searched(), QStringLiteral("-"));
    // The checks above look at article 1 alone; this one makes sure that no other article was left
    // with an old copy.
    EXPECT_EQ(stale(), QStringLiteral("0"));
}

TEST_F(BrimlexLemmaDb, TheHeadwordSectionIsWellFormedXmlKeepingCharacterReferences) {
    // The doubled quotes are SQL's way of writing one, so the stored word holds 'd' in single
    // quotes. It mixes a bare ampersand, which must become &amp;, with a finished character
    // reference, which must stay &#229; and not be escaped twice.
    session->execute(QStringLiteral("update v_lemma set ord = 'a<b & \"c\" ''d'' bl&#229;' where lemma_id = 1"));
    // The finished sub-entry "lese opp" and "lese", whose block holds it, taken back by their editor.
    session->execute(QStringLiteral("select rediger.sett_status(6, 'Under arbeid'), rediger.sett_status(4, 'Under arbeid')"));
    session->execute(QStringLiteral("update v_underartikkel set innleiing = 'i <høve> til' where artikkel_id = 6"));
    struct Case {
        int artikkel;
        const char* holds;
    };
    // The last case asks for an article that does not exist: the answer must be an empty element,
    // which is still a well-formed document, and not a null.
    const Case cases[] = {
        {1, "<ord>a&lt;b &amp; \"c\" 'd' bl&#229;</ord>"},
        {1, "<form>bøkene</form>"},
        {6, "<oppslag><innleiing>i &lt;høve&gt; til</innleiing><lemma><ord>lese opp</ord>"},
        {999999, "<oppslag/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.artikkel);
        const QString sql = QStringLiteral("xml.oppslag2xml(%1)").arg(c.artikkel);
        EXPECT_NE(value(QStringLiteral("select ") + sql).indexOf(QString::fromUtf8(c.holds)), -1) << value(QStringLiteral("select ") + sql).toStdString();
        // A boolean fetched by itself comes back as "t".
        EXPECT_EQ(value(QStringLiteral("select xml_is_well_formed_document(%1)").arg(sql)), QStringLiteral("t"));
    }
    // The form order follows the paradigm and the states' order.
    const QString xml = value(QStringLiteral("select xml.oppslag2xml(1)"));
    // Compares where each form first stands in the XML. Sorted by letters "bøkene" would come
    // before "bøker", so the second check tells the paradigm's order from an alphabetical one.
    EXPECT_LT(xml.indexOf(QStringLiteral("boka")), xml.indexOf(QStringLiteral("bøker")));
    EXPECT_LT(xml.indexOf(QStringLiteral("bøker")), xml.indexOf(QStringLiteral("bøkene")));
}

TEST_F(BrimlexLemmaDb, TheWordClassFixtureHoldsThePronounStatesInOrder) {
    EXPECT_EQ(value(QStringLiteral("select string_agg(ordklasse, ',' order by ordklasse) from v_ordklasse"
                                   " where ordklasse in ('interjeksjon', 'preposisjon', 'pronomen')")),
              QStringLiteral("interjeksjon,preposisjon,pronomen"));
    // Sorted by rekkefolge, the subject form comes first; by letters "obj." would precede "subj.",
    // so the expected text depends on the stored order.
    EXPECT_EQ(value(QStringLiteral("select string_agg(tilstand, ',' order by rekkefolge) from v_ordklasse_tilstand"
                                   " where ordklasse = 'pronomen'")),
              QStringLiteral("subj.,obj."));
}

}  // namespace
