// The bracket part's server side as the editor's user demo: the part as a document both
// preview sheets render, inside the whole article too; moving an older source; order
// numbers for rows written without one; deletions taking what hangs below; the text
// sizes; a language chosen by number. Nothing is committed.
#include "viewers/dictionary/tests/BrimlexDemoDbTest.h"

#include "platform/DatabaseError.h"
#include "platform/Session.h"
#include "platform/Xslt.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Runs SQL against the demo dictionary and compares single values, read as text, with what the
// bracket part should hold. Writes go mostly through the v_hp_ views or the rediger functions, and
// results are read back from the views, the tables beneath them, or the two functions that build
// XML for the bracket part and for the article. The tests lean on fixed demo rows, above all
// article 1 and its numbered rows. Within one test the changes add up, so the order of cases and
// steps matters where a later one counts on an earlier result.
class BrimlexHakeparentesDb : public BrimlexDemoDbTest {};

// Takes article 1's part on its own first, for form, start and order, then looks for its place in
// the article's document.
TEST_F(BrimlexHakeparentesDb, TheBracketPartOfBokIsADocumentInsideTheArticleAfterTheHeadwords) {
    const QString part = value(QStringLiteral("select xml.hakeparentes2xml(1)"));
    EXPECT_EQ(value(QStringLiteral("select xml_is_well_formed_document(xml.hakeparentes2xml(1))")), QStringLiteral("t"));
    EXPECT_TRUE(part.startsWith(QStringLiteral("<hakeparentes><uttalar><uttale id=\"1\">bo:k</uttale><uttale id=\"2\">bu:k</uttale>")))
        << part.toStdString();
    // The sections in the editor's order, nested as the lists are.
    int at = 0;
    // Each piece is the opening of a section or of a row in it, so the list fixes both the order
    // of the sections and how deep their rows are nested.
    for (const char* piece : {"<eldre_kjelder>", "<kode>Hald.</kode>", "<innleiing>skrive</innleiing><kode>Bratt.</kode><spesifisering>bog</spesifisering>",
                              "<avvikande_skriftformer><skriftformgruppe id=\"1\">", "<skriftform id=\"1\"><form>bog</form><kjelde id=\"1\"><kode>Bratt.</kode>",
                              "<maalfoereformer><maalfoere id=\"1\">", "<underkategori id=\"1\">", "<maalfoereform id=\"1\"><form>bauk</form><stad id=\"1\">",
                              "<etymologi><tolvek id=\"1\">", "<spraak>norr.</spraak>", "<tilvising id=\"1\">", "<tittel>bokstav</tittel>",
                              "<litteratur id=\"1\">", "</etymologi></hakeparentes>"}) {
        // The search starts where the previous piece began, so a piece that occurs only earlier in
        // the text counts as missing. indexOf then gives -1, which is below the starting value 0
        // and fails the check.
        const int next = part.indexOf(QString::fromUtf8(piece), at);
        EXPECT_GE(next, at) << piece << " in " << part.toStdString();
        // Keeps the last good position when a piece is missing. Passing -1 on would make the next
        // search start at the last character, and one missing piece would fail the following ones
        // too.
        at = std::max(at, next);
    }
    // A number without an article and a null both give the empty root element, so callers get a
    // document and not a null.
    EXPECT_EQ(value(QStringLiteral("select xml.hakeparentes2xml(987654321)")), QStringLiteral("<hakeparentes/>"));
    EXPECT_EQ(value(QStringLiteral("select xml.hakeparentes2xml(null)")), QStringLiteral("<hakeparentes/>"));

    // The positions of three tags show the order: headwords closed, then the bracket part, then
    // the definitions.
    const QString article = value(QStringLiteral("select xml.artikkel2xml(1)"));
    const int headwords = article.indexOf(QStringLiteral("</oppslag>"));
    const int bracket = article.indexOf(QStringLiteral("<hakeparentes>"));
    EXPECT_GT(headwords, 0);
    EXPECT_GT(bracket, headwords);
    // The tag is searched without its closing bracket because it may carry attributes. If it were
    // absent, -1 would fail this check as well.
    EXPECT_LT(bracket, article.indexOf(QStringLiteral("<definisjonsdel")));
    EXPECT_TRUE(article.contains(QStringLiteral("bu:k")));
    EXPECT_TRUE(article.startsWith(QStringLiteral("<artikkel id=\"1\"")));
}

// Stores a text in a row, reads the document back and looks for the text inside its element, once
// for each kind of text.
TEST_F(BrimlexHakeparentesDb, TextsKeepTheirMarkupAndHiddenFormsAreMarked) {
    // Text that parses keeps its tags and entities. Text that does not is escaped as a whole: in
    // "a <b>b" the tag is never closed, so it comes out as "a &lt;b&gt;b" and the document stays
    // well formed.
    const struct {
        const char* text;
        const char* inDocument;
    } cases[] = {
        {"<ordform>bog</ordform> og bók", "<uttale id=\"1\"><ordform>bog</ordform> og bók</uttale>"},
        {"< norr. bók & co", "<uttale id=\"1\">&lt; norr. bók &amp; co</uttale>"},
        {"&Aring;k <b>x</b>", "<uttale id=\"1\">&Aring;k <b>x</b></uttale>"},
        {"a <b>b", "<uttale id=\"1\">a &lt;b&gt;b</uttale>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The text is bound as a parameter, so its ampersands and angle brackets reach the column
        // unchanged. The cases overwrite the same row and do not depend on each other.
        session->execute(QStringLiteral("update v_hp_uttale set uttale = $1 where utt_id = 1"),
                         {platform::BoundValue(QString::fromUtf8(c.text))});
        // The expected text includes the enclosing element, so anything added before or after the
        // row's text would fail.
        EXPECT_TRUE(value(QStringLiteral("select xml.hakeparentes2xml(1)")).contains(QString::fromUtf8(c.inDocument)))
            << value(QStringLiteral("select xml.hakeparentes2xml(1)")).toStdString();
    }
    // The whole article replaces the character map's entities, as for its other parts.
    session->execute(QStringLiteral("update v_hp_uttale set uttale = '&Aring;k <b>x</b>' where utt_id = 1"));
    // The part alone kept &Aring; in the third case above; in the article it has become the
    // letter, while the b element is left as it was.
    EXPECT_TRUE(value(QStringLiteral("select xml.artikkel2xml(1)")).contains(QStringLiteral("<uttale id=\"1\">Åk <b>x</b></uttale>")));

    // A hidden form stays in the document and only gains vis="0"; a shown one has no such
    // attribute. Leaving it out is the sheets' work.
    session->execute(QStringLiteral("update v_hp_maalfoere_form set vis_form = 0 where mf_form_id = 1"));
    EXPECT_TRUE(value(QStringLiteral("select xml.hakeparentes2xml(1)")).contains(QStringLiteral("<maalfoereform id=\"1\" vis=\"0\">")));
}

// Two states of the form, two documents and two sheets make eight renderings.
TEST_F(BrimlexHakeparentesDb, BothSheetsRenderTheBracketPartAndLeaveOutHiddenForms) {
    const platform::XsltStylesheet standard = sheet("standard.xsl");
    const platform::XsltStylesheet kompakt = sheet("kompakt.xsl");
    // The shown state comes first and proves that the sheets can print the form at all, so its
    // absence in the second round means something.
    for (const char* visible : {"1", "0"}) {
        SCOPED_TRACE(visible);
        session->execute(QStringLiteral("update v_hp_maalfoere_form set vis_form = %1 where mf_form_id = 1").arg(QLatin1String(visible)));
        for (const char* sql : {"select xml.hakeparentes2xml(1)", "select xml.artikkel2xml(1)"}) {
            const QString xml = value(QString::fromLatin1(sql));
            for (const platform::XsltStylesheet* s : {&standard, &kompakt}) {
                const QString html = s->transform(xml, {false, false});
                for (const char* text : {"bo:k", "bu:k", "Hald.", "Bratt.", "norr.", "bokstav", "Vik."})
                    EXPECT_TRUE(html.contains(QString::fromUtf8(text))) << sql << ": " << text << " in " << html.toStdString();
                // One check covers both states: the form's text must be there exactly when the
                // flag is 1. The wrapping in QLatin1String makes this a comparison of texts and
                // not of pointers.
                EXPECT_EQ(html.contains(QStringLiteral("bauk")), QLatin1String(visible) == QLatin1String("1")) << html.toStdString();
                // The row numbers in the document serve the editor and must not reach the rendered
                // page.
                EXPECT_FALSE(html.contains(QStringLiteral("id="))) << html.toStdString();
            }
        }
    }
    // An article without a bracket part renders without one.
    const QString empty = value(QStringLiteral("select xml.hakeparentes2xml(a.artikkel_id) from v_artikkel a "
                                               "where not exists (select 1 from v_hp_uttale u where u.artikkel_id = a.artikkel_id) "
                                               "and not exists (select 1 from v_hp_etymologi_spraak u where u.artikkel_id = a.artikkel_id) "
                                               "order by a.artikkel_id limit 1"));
    // The query takes the lowest numbered article with neither pronunciations nor etymology
    // languages. The opening square bracket is the sign that a part was rendered, so none may
    // appear.
    EXPECT_FALSE(standard.transform(empty, {false, false}).contains(QLatin1Char('['))) << empty.toStdString();
}

// The cases run on the same rows, and each starts from the order the one before it left.
TEST_F(BrimlexHakeparentesDb, MovesOfPronunciationsAndOlderSourcesStayPutAtTheEnds) {
    // Moving pronunciation 2 forward turns "bo:k,bu:k" into "bu:k,bo:k", and the same call again
    // leaves it there because it is already first. The older sources do the same and are then
    // moved back to where they began.
    const struct {
        const char* call;
        const char* list;
        const char* expected;
    } cases[] = {
        {"rediger.flytt_hp_uttale(artikkel_id => 1, utt_id => 2, flytt_framover => true)",
         "select string_agg(uttale, ',' order by rekkefolge) from v_hp_uttale where artikkel_id = 1", "bu:k,bo:k"},
        {"rediger.flytt_hp_uttale(artikkel_id => 1, utt_id => 2, flytt_framover => true)",
         "select string_agg(uttale, ',' order by rekkefolge) from v_hp_uttale where artikkel_id = 1", "bu:k,bo:k"},
        {"rediger.flytt_hp_eldre_kjelde(artikkel_id => 1, ek_id => 2, flytt_framover => true)",
         "select string_agg(kode, ',' order by ordning) from v_hp_eldre_kjelde where artikkel_id = 1", "Bratt.,Hald."},
        {"rediger.flytt_hp_eldre_kjelde(artikkel_id => 1, ek_id => 2, flytt_framover => true)",
         "select string_agg(kode, ',' order by ordning) from v_hp_eldre_kjelde where artikkel_id = 1", "Bratt.,Hald."},
        {"rediger.flytt_hp_eldre_kjelde(artikkel_id => 1, ek_id => 2, flytt_framover => false)",
         "select string_agg(kode, ',' order by ordning) from v_hp_eldre_kjelde where artikkel_id = 1", "Hald.,Bratt."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // The call is made here and again by the next statement. With two rows in the list, a
        // second move the same way changes nothing, so the expected order holds whether or not
        // this first call is undone.
        EXPECT_EQ(sqlState(QStringLiteral("select ") + QString::fromUtf8(c.call)), QStringLiteral("<nothing raised>"));
        session->execute(QStringLiteral("select ") + QString::fromUtf8(c.call));
        EXPECT_EQ(value(QString::fromUtf8(c.list)), QString::fromUtf8(c.expected));
    }
}

// Adds rows to lists that have some already and to empty ones, since the number given differs: one
// past the last, or 0.
TEST_F(BrimlexHakeparentesDb, OlderSourcesAndPlacesWithoutOrderGoLast) {
    // A new article has no older sources and no dialect forms, which gives the empty lists.
    const QString fresh = value(QStringLiteral("select rediger.ny_artikkel('NORMALARTIKKEL', 'testhp', 0)"));
    // A place hangs below a form, a form below a subcategory and that below a dialect entry, so
    // the parents are made from the top down. currval gives each child the number that nextval has
    // just drawn for its parent.
    session->execute(QStringLiteral("insert into v_hp_maalfoere (mf_id, artikkel_id, rekkefolge) values (nextval('seq_hp_maalfoere_id'), %1, 0)").arg(fresh));
    session->execute(QStringLiteral("insert into v_hp_maalfoere_underkategori (mf_ukat_id, mf_id, rekkefolge) "
                                    "values (nextval('seq_hp_mf_ukatid'), currval('seq_hp_maalfoere_id'), 0)"));
    session->execute(QStringLiteral("insert into v_hp_maalfoere_form (mf_form_id, mf_ukat_id, rekkefolge, form) "
                                    "values (nextval('seq_hp_mf_formid'), currval('seq_hp_mf_ukatid'), 0, 'testform')"));
    const QString form = value(QStringLiteral("select currval('seq_hp_mf_formid')"));
    // The order of these cases counts. Article 1 already has older sources, so the first insert
    // gets 2 and the next 3. The new article's first source gets 0, and a number written in the
    // insert, 7, is kept. Places follow the same rule within their form: 2 below form 1, then 0
    // and 1 below the new one.
    const struct {
        const char* insert;  // {A} the new article, {F} its form
        const char* order;   // the new row's order
    } cases[] = {
        {"insert into v_hp_eldre_kjelde (ek_id, artikkel_id, bibl_id) values (nextval('seq_hp_eldre_kjelde_id'), 1, 3)", "2"},
        {"insert into v_hp_eldre_kjelde (ek_id, artikkel_id, bibl_id) values (nextval('seq_hp_eldre_kjelde_id'), 1, 3)", "3"},
        {"insert into v_hp_eldre_kjelde (ek_id, artikkel_id, bibl_id) values (nextval('seq_hp_eldre_kjelde_id'), {A}, 3)", "0"},
        {"insert into v_hp_eldre_kjelde (ek_id, artikkel_id, bibl_id, ordning, rekkefolge) values (nextval('seq_hp_eldre_kjelde_id'), {A}, 3, 7, 7)", "7"},
        {"insert into v_hp_maalfoere_kjelde (mf_kjelde_id, mf_form_id, stad_id) values (nextval('seq_hp_mf_kjeldeid'), 1, 12)", "2"},
        {"insert into v_hp_maalfoere_kjelde (mf_kjelde_id, mf_form_id, stad_id) values (nextval('seq_hp_mf_kjeldeid'), {F}, 12)", "0"},
        {"insert into v_hp_maalfoere_kjelde (mf_kjelde_id, mf_form_id, stad_id) values (nextval('seq_hp_mf_kjeldeid'), {F}, 11)", "1"},
    };
    // The last case adds place 11, and the name check after the loop finds that row through
    // currval, so a case added at the end would change what is checked there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.insert);
        const QString insert = QString::fromUtf8(c.insert).replace(QStringLiteral("{A}"), fresh).replace(QStringLiteral("{F}"), form);
        session->execute(insert);
        // The number is read from the table and not from the view, to see what was really stored.
        // The word "eldre" in the insert tells which of the two tables it went to.
        const QString table = insert.contains(QStringLiteral("eldre")) ? QStringLiteral("select rekkefolge from hp_eldre_kjelde where ek_id = currval('seq_hp_eldre_kjelde_id')")
                                                                        : QStringLiteral("select rekkefolge from hp_maalfoere_kjelde where mf_kjelde_id = currval('seq_hp_mf_kjeldeid')");
        EXPECT_EQ(value(table), QString::fromUtf8(c.order));
    }
    // The place's short name comes with the row.
    EXPECT_EQ(value(QStringLiteral("select brimlexnamn from v_hp_maalfoere_kjelde where mf_kjelde_id = currval('seq_hp_mf_kjeldeid')")),
              value(QStringLiteral("select brimlexnamn from v_stad where stad_id = 11")));
}

// Each text in the attestation loop is the start of a call, closed by the shared tail, as in
// rediger.ref_hp_skriftform_form_ny('1', 1200, '1871'). A result of -1 would mean that no
// attestation was made, leaving the deletion nothing to take along.
TEST_F(BrimlexHakeparentesDb, DeletingARowTakesItsRowsAndAttestationsAlong) {
    // One attestation, made as the tree makes them, on every row of "bok"'s deviant forms,
    // dialect forms and etymology and on its second older source.
    for (const char* attest : {"ref_hp_skriftform_form_ny('1'", "ref_hp_skriftform_ny('1'", "ref_hp_maalfoere_form_ny('1'",
                               "ref_hp_maalfoere_ny('1'", "ref_hp_eldre_kjelde_ny('2'", "ref_hp_etymologi_spraak_ny('1'",
                               "ref_hp_etymologi_litt_ny('1'"})
        EXPECT_NE(value(QStringLiteral("select rediger.%1, 1200, '1871')").arg(QLatin1String(attest))), QStringLiteral("-1")) << attest;

    // Where rows hang at several levels, their counts are added up, and the sum is 0 only when
    // each of them is. The attestation of pronunciation 2 is not made above, so it has to be in
    // the demo already.
    const struct {
        const char* deletion;  // through the view, as the tree's delete does
        const char* remaining; // what must be gone afterwards: a count of 0
    } cases[] = {
        {"delete from v_hp_uttale where utt_id = 2", "select count(*) from hp_uttale_belegg where del_id = '2'"},
        {"delete from v_hp_eldre_kjelde where ek_id = 2", "select count(*) from hp_eldre_kjelde_belegg where del_id = '2'"},
        {"delete from v_hp_skriftform where sf_id = 1",
         "select (select count(*) from hp_skriftform_form where sf_id = 1) + (select count(*) from hp_skriftform_kjelde where sf_form_id = 1)"
         " + (select count(*) from hp_skriftform_form_belegg where del_id = '1') + (select count(*) from hp_skriftform_belegg where del_id = '1')"},
        {"delete from v_hp_maalfoere where mf_id = 1",
         "select (select count(*) from hp_maalfoere_underkategori where mf_id = 1) + (select count(*) from hp_maalfoere_form where mf_form_id = 1)"
         " + (select count(*) from hp_maalfoere_kjelde where mf_kjelde_id = 1)"
         " + (select count(*) from hp_maalfoere_form_belegg where del_id = '1') + (select count(*) from hp_maalfoere_belegg where del_id = '1')"},
        {"delete from v_hp_etymologi_spraak where es_id = 1", "select count(*) from hp_etymologi_spraak_belegg where del_id = '1'"},
        {"delete from v_hp_etymologi_litteratur where el_id = 1", "select count(*) from hp_etymologi_litt_belegg where del_id = '1'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deletion);
        // Without this, a deletion would pass when there had been nothing below the row from the
        // start.
        EXPECT_NE(value(QString::fromUtf8(c.remaining)), QStringLiteral("0"));
        // Only the top row is deleted here, so whatever disappears below it is the database's
        // doing.
        session->execute(QString::fromUtf8(c.deletion));
        EXPECT_EQ(value(QString::fromUtf8(c.remaining)), QStringLiteral("0"));
    }
    // The rows beside them stay.
    EXPECT_EQ(value(QStringLiteral("select count(*) from hp_uttale where utt_id = 1")), QStringLiteral("1"));
}

// Fills a row of each view to the exact size and then to one character more, so a column that is
// too narrow or too wide is noticed.
TEST_F(BrimlexHakeparentesDb, TextColumnsHoldTheEditorsSizes) {
    const struct {
        const char* view;
        const char* column;
        int size;
    } cases[] = {
        {"v_hp_uttale", "uttale", 1000},
        {"v_hp_skriftform_form", "skriftform", 1000},
        {"v_hp_maalfoere_form", "form", 1000},
        {"v_hp_maalfoere", "fritekst", 4000},
        {"v_hp_eldre_kjelde", "spesifisering", 4000},
        {"v_hp_maalfoere_kjelde", "spesifisering", 4000},
        {"v_hp_etymologi_spraak", "spesifisering", 4000},
        {"v_hp_etymologi_tilvising", "spesifisering", 4000},
        {"v_hp_etymologi_litteratur", "spesifisering", 4000},
        {"v_hp_skriftform_kjelde", "spesifisering", 200},
        {"v_hp_eldre_kjelde", "innleiing", 200},
        {"v_hp_etymologi_spraak", "innleiing", 200},
        {"v_hp_etymologi_tilvising", "innleiing", 200},
        {"v_hp_etymologi_litteratur", "innleiing", 200},
        {"v_hp_skriftform", "innleiingstekst", 40},
        {"v_hp_maalfoere", "innleiingstekst", 40},
        {"v_hp_maalfoere_underkategori", "underkategori", 40},
        {"v_hp_maalfoere_kjelde", "bindetekst", 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.view) + "." + c.column);
        // The first arg call fills both %1 and %2, and %1 wherever it stands, leaving %3 for the
        // length. The lowest rowid limits the update to a single row.
        const QString update = QStringLiteral("update %1 set %2 = repeat('x', %3) where rowid = (select min(rowid) from %1)")
                                   .arg(QString::fromLatin1(c.view), QString::fromLatin1(c.column));
        // An update that meets no row raises nothing, however long the text, so the view must have
        // at least one.
        EXPECT_EQ(value(QStringLiteral("select count(*) > 0 from %1").arg(QString::fromLatin1(c.view))), QStringLiteral("t"));
        EXPECT_EQ(sqlState(update.arg(c.size)), QStringLiteral("<nothing raised>"));
        // 22001 is the SQL state for a text too long for its column. For a size of 40, 40
        // characters pass and 41 raise it.
        EXPECT_EQ(sqlState(update.arg(c.size + 1)), QStringLiteral("22001"));
    }
}

// A language can be given by number or by code; the row has to show both in step, after an insert
// as well as after an update.
TEST_F(BrimlexHakeparentesDb, ALanguageChosenByNumberShowsItsCode) {
    const QString ty = value(QStringLiteral("select spraak_id from v_spraak where brimlex_kode = 'ty.'"));
    EXPECT_EQ(value(QStringLiteral("select brimlex_fullskrift from v_spraak where spraak_id = %1").arg(ty)), QStringLiteral("tysk"));
    // Only the number is given, so the code read back next must have been found from it.
    session->execute(QStringLiteral("insert into v_hp_etymologi_spraak (es_id, artikkel_id, spraak_id, innleiing, spesifisering, rekkefolge) "
                                    "values (nextval('seq_hp_etym_sprk_id'), 1, %1, 'jf.', '<ordform>Buch</ordform>', 5)").arg(ty));
    // In SQL, joining with a null gives null, so this fails if either of the two columns is left
    // empty.
    EXPECT_EQ(value(QStringLiteral("select spraak || ' ' || spraak_kode from v_hp_etymologi_spraak where es_id = currval('seq_hp_etym_sprk_id')")),
              QStringLiteral("ty. ty."));
    // The demo's row named by code alone has its number; changing the number changes the code.
    EXPECT_EQ(value(QStringLiteral("select spraak_id = (select spraak_id from v_spraak where brimlex_kode = 'norr.') from v_hp_etymologi_spraak where es_id = 1")),
              QStringLiteral("t"));
    // Row 1 was norr. until now. Only its number is changed, so the new code cannot come from this
    // statement.
    session->execute(QStringLiteral("update v_hp_etymologi_spraak set spraak_id = %1 where es_id = 1").arg(ty));
    EXPECT_EQ(value(QStringLiteral("select spraak from v_hp_etymologi_spraak where es_id = 1")), QStringLiteral("ty."));
    // The row was written without a form, which shows as an empty element and is not left out. The
    // specification keeps its ordform markup.
    EXPECT_TRUE(value(QStringLiteral("select xml.hakeparentes2xml(1)")).contains(QStringLiteral("<innleiing>jf.</innleiing><spraak>ty.</spraak><form></form><spesifisering><ordform>Buch</ordform></spesifisering>")));
}

} // namespace
