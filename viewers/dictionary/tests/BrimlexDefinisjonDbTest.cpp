// The sense block's server side as the editor's user demo: renumbering a block among its
// siblings, the block as XML for the preview, and the literature search. Nothing is
// committed.
#include "platform/DatabaseError.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"
#include "viewers/dictionary/tests/BrimlexDemoDbTest.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>
#include <QRegularExpression>

namespace {

// Talks to the dictionary's database functions and views through a session, with no widget in
// between. SetUp puts article 4 back under work before a test starts, because its blocks are
// renumbered and its texts changed. The helpers then read a parent's children as one string, move
// a block and hand back the error text, or fetch a block's XML. Effects pass from one call to the
// next through the session's open transaction, so later steps of a test build on earlier ones.
class BrimlexDefinisjonDb : public BrimlexDemoDbTest {
protected:
    void SetUp() override {
        BrimlexDemoDbTest::SetUp();
        // "lese" (article 4) is finished; demo, its editor, takes it back to change it.
        session->execute(QStringLiteral("select rediger.sett_status(4, 'Under arbeid')"));
    }

    // The parent's children as "id:number;..." in their order.
    QString children(int parent) {
        // Order and number come back together: "413:A1;411:A2" says that 413 stands first and also
        // carries A1. A move that changed rekkefolge but left the numbers would show up here.
        return value(QStringLiteral("select string_agg(definisjon_id || ':' || fullt_defnr, ';' order by rekkefolge)"
                                    " from v_definisjonsdel where forelder_definisjon = $1"),
                     {parent});
    }
    // Moves the block; the error's message, or empty. A failure leaves the transaction usable.
    QString move(int block, const QString& number) {
        // PostgreSQL refuses further statements in a transaction after an error until it is rolled
        // back. The savepoint limits that rollback to the failed move, so the moves before it
        // stay.
        session->execute(QStringLiteral("savepoint flytt"));
        try {
            session->execute(QStringLiteral("select rediger.flytt_tydingsbolk($1, $2)"), bound({block, number}));
        } catch (const platform::DatabaseError& e) {
            session->execute(QStringLiteral("rollback to savepoint flytt"));
            return e.message();
        }
        return {};
    }
    QString xmlOf(int block, int hierarchy) {
        return value(QStringLiteral("select xml.definisjonsdel2xml($1, $2)"), {block, hierarchy});
    }
};

// The rows share one transaction, so the order one row leaves is where the next with that parent
// starts. Typing "A1" for 413 turns 411, 412, 413 into 413, 411, 412; the row after it, " A3 "
// with its blanks, moves 413 back to the end.
TEST_F(BrimlexDefinisjonDb, ABlockTakesTheTypedNumbersPlaceAmongItsSiblings) {
    ASSERT_EQ(children(100), "101:1;102:2");
    ASSERT_EQ(children(401), "411:A1;412:A2;413:A3");
    const struct {
        int block;
        const char* number;
        int parent;
        const char* error;   // empty: moved
        // The children after the step. For a refused number it repeats the order the parent had
        // before.
        const char* order;
    } cases[] = {
        {101, "2", 100, "", "102:1;101:2"},
        {101, "1", 100, "", "101:1;102:2"},
        {101, "1", 100, "", "101:1;102:2"},   // its own number changes nothing
        {413, "A1", 401, "", "413:A1;411:A2;412:A3"},
        {413, " A3 ", 401, "", "411:A1;412:A2;413:A3"},
        {411, "A2", 401, "", "412:A1;411:A2;413:A3"},
        {411, "0", 401, "Ugyldig definisjonsnummer: 0", "412:A1;411:A2;413:A3"},
        {101, "9", 100, "Ugyldig definisjonsnummer: 9", "101:1;102:2"},
        {101, "x", 100, "Ugyldig definisjonsnummer: x", "101:1;102:2"},
        {101, "", 100, "Ugyldig definisjonsnummer: ", "101:1;102:2"},
        {411, "2", 401, "Ugyldig definisjonsnummer: 2", "412:A1;411:A2;413:A3"},   // another parent's
        {421, "A1b", 412, "", "422:A1a;421:A1b"},
    };
    for (const auto& c : cases) {
        const QString error = move(c.block, QString::fromUtf8(c.number));
        // Every string contains the empty one, so for an expected success the second half does the
        // work: *c.error is 0 and the message must be empty. For an expected refusal the message
        // must be non-empty and contain the text.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error)) && error.isEmpty() == (*c.error == 0))
            << c.block << " '" << c.number << "': " << error.toStdString();
        EXPECT_EQ(children(c.parent), QString::fromUtf8(c.order)) << c.block << " '" << c.number << "'";
    }
    // Three children must give 0, 1 and 2, so the moves before, refused ones included, left
    // neither a gap nor a duplicate.
    EXPECT_EQ(value(QStringLiteral("select string_agg(rekkefolge::text, ',' order by rekkefolge)"
                                   " from v_definisjonsdel where forelder_definisjon = 401")),
              "0,1,2")
        << "numbered again from 0";
}

TEST_F(BrimlexDefinisjonDb, TheBlockAsXmlIsWellFormedAndNestsItsSubSensesOnlyWithHierarchy) {
    // Texts that are markup, a marker, a stray "<", "&" and a character reference.
    session->execute(QStringLiteral(
        "update v_def_tyding set tydingstekst = $1 where tyding_id = 4021"),
        bound({QStringLiteral("a <ordform>b</ordform> <iref id='2'/> &aring;")}));
    // Unlike the text before it, this one does not parse as markup, so the server has to escape
    // it; embedding it unchanged would break the whole document.
    session->execute(QStringLiteral("update v_def_tyding set tydingstekst = $1 where tyding_id = 4023"),
                     bound({QStringLiteral("1 < 2 & 3 &aring;")}));
    // Well-formed once the client has replaced its character references; the number of
    // sense blocks in it.
    const auto parsed = [](const QString& xml) {
        QString replaced = xml;
        // XML itself defines five named entities, and the reader stops with an error at others
        // that are not declared. The lookahead keeps those five: "3 &aring;" becomes "3 X" while
        // "&lt;" stays.
        replaced.replace(QRegularExpression(QStringLiteral("&(?!amp;|lt;|gt;|quot;|apos;)[A-Za-z_][A-Za-z0-9._-]*;")),
                         QStringLiteral("X"));
        QXmlStreamReader reader(replaced);
        int blocks = 0;
        // atEnd() also turns true after a parse error, so malformed XML ends the loop and is
        // reported by the check behind it.
        while (!reader.atEnd())
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("definisjonsdel"))
                ++blocks;
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << " in " << xml.toStdString();
        return blocks;
    };
    const QString flat = xmlOf(412, 0);
    const QString nested = xmlOf(412, 1);
    EXPECT_EQ(parsed(flat), 1);
    // Block 412 itself and its two sub-senses, 421 and 422.
    EXPECT_EQ(parsed(nested), 3);
    EXPECT_TRUE(nested.startsWith(R"(<definisjonsdel id="412" fullt_defnr="A2")")) << nested.toStdString();
    EXPECT_FALSE(flat.contains("seie fram")) << "without hierarchy no sub-sense";
    EXPECT_FALSE(flat.contains("1 &lt; 2"));
    EXPECT_TRUE(nested.contains("a <ordform>b</ordform> <iref id='2'/> &aring;")) << "markup embedded as it is";
    EXPECT_TRUE(nested.contains("1 &lt; 2 &amp; 3 &aring;")) << "a stray '<' escaped, the reference kept";

    // A block with its texts, references, literature, places and series; a sub-entry.
    const QString bok = xmlOf(101, 0);
    // Called for its check that the XML is well-formed; the count is not used.
    parsed(bok);
    for (const char* part : {"papirark bundne", "Ho las ei bok", "<kode>Hald.</kode>", "<kode>Vik.</kode>",
                             "Voss (Vestland)", "Luster (Vestland)", "inline=\"1\"", "<tittel>bokhandel</tittel>"})
        EXPECT_TRUE(bok.contains(QString::fromUtf8(part))) << part;
    const QString withSubEntry = xmlOf(413, 1);
    parsed(withSubEntry);
    EXPECT_TRUE(withSubEntry.contains("Ho las opp namna")) << withSubEntry.toStdString();
    // An id without a block gives an empty element, which a reader can still parse, and no error.
    EXPECT_EQ(xmlOf(-1, 1), "<definisjonsdel/>");
}

TEST_F(BrimlexDefinisjonDb, TheLiteratureSearchFindsACodeAndOrdersOrderNumbersFirst) {
    // The dialog's statement, its code asked for with a number.
    EXPECT_EQ(value(QStringLiteral(
                  "select string_agg(bibl_id || '=' || ny_kode, ';') from (select distinct bibl_id,"
                  " litteratur_pkg.felt(bibl_id, 91, 'a') ny_kode, litteratur_pkg.tittel(bibl_id) tittel,"
                  " litteratur_pkg.forfattar(bibl_id) forfattar from zyl_leks_setlark.v_bibl_litt_sokefelt"
                  " where tekst like $1 order by ny_kode) s"),
                  {QStringLiteral("Hald.%")}),
              "1=Hald.");
    // The frame's literature statement: entries with an order number (91 x) first.
    session->execute(QStringLiteral("insert into v_def_tyding_litteratur (tyding_id, bibl_id, rekkefolge) values (1003, 3, 0), (1003, 1, 5)"));
    // An entry with an order number sorts by -10000 plus that number: 12 would give -9988, ahead
    // of a plain rekkefolge of 0. So "Hald." (bibl_id 1, rekkefolge 5) comes before "Vik."
    // (bibl_id 3, rekkefolge 0), although rekkefolge alone would reverse them.
    EXPECT_EQ(value(QStringLiteral(
                  "select string_agg(kode, ';' order by ordning) from (select t1.tyding_id, t1.bibl_id, rekkefolge,"
                  " t1.kode, t1.innleiing, t1.spesifisering, t1.rowid, -10000 + to_number(delfelt_tekst) ordning"
                  " from v_def_tyding_litteratur t1, zyl_leks_setlark.v_bibl_litt_delfelt t2 where tyding_id = $1"
                  " and t1.bibl_id = t2.bibl_id and feltkode = '91' and delfeltkode in ('x', 'y') union"
                  " select t1.tyding_id, t1.bibl_id, rekkefolge, t1.kode, t1.innleiing, t1.spesifisering, t1.rowid,"
                  " rekkefolge ordning from v_def_tyding_litteratur t1 where tyding_id = $1 and not exists"
                  " (select bibl_id from zyl_leks_setlark.v_bibl_litt_delfelt where feltkode = '91' and"
                  " delfeltkode in ('x', 'y') and bibl_id = t1.bibl_id) order by ordning) s"),
                  {1003}),
              "Hald.;Vik.");
}

TEST_F(BrimlexDefinisjonDb, TheDemoHasArticlesOfTheSpecialKindsWithOneSenseEach) {
    // The join yields one item per matching sense, so a second ordinary sense in one of these
    // articles would add an item and fail the comparison.
    EXPECT_EQ(value(QStringLiteral(
                  "select string_agg(a.sortform || '=' || a.artikkeltype || '/' || d.fullt_defnr, ';' order by a.artikkel_id)"
                  " from v_artikkel a join v_definisjonsdel d on d.artikkel_id = a.artikkel_id"
                  " where a.sortform in ('-dom', 'u-', 'mjolk') and d.type = 'NORMALTYDING'")),
              "-dom=ETTERLEDDARTIKKEL/1;u-=FØRELEDDARTIKKEL/1;mjolk=TILVISINGSARTIKKEL/1");
    EXPECT_EQ(value(QStringLiteral("select ref_tittel from v_def_tyding_kryssref k join v_def_tyding t"
                                   " on t.tyding_id = k.tyding_id join v_definisjonsdel d on d.definisjon_id = t.definisjon_id"
                                   " join v_artikkel a on a.artikkel_id = d.artikkel_id where a.sortform = 'mjolk'")),
              "mjølk");
}

} // namespace
