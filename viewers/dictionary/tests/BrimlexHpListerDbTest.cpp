// The bracket part's fixed-list choices on the server as the editor's user demo: a dialect
// form shown unless marked 0, empty list texts stored as null whatever writes them, one
// cross reference per object, places found by code as the place search asks, and the
// demo's lists. Nothing is committed.
#include "viewers/dictionary/tests/BrimlexDemoDbTest.h"

#include "platform/DatabaseError.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Writes through the views and rediger routines and checks what the database makes of it, either
// as a value read back or as the SQLSTATE of a refusal. sqlState() serves as a trial run: the
// tests rely on it leaving no row behind, so a statement that passes is executed again when its
// effect is needed. value() shows null as "-", which the expected texts use. The last two tests
// only read, and depend on the demo's places, lists and the article "bok".
class BrimlexHpListerDb : public BrimlexDemoDbTest {};

TEST_F(BrimlexHpListerDb, ADialectFormIsShownUnlessMarkedZero) {
    // A missing or null vis_form becomes 1 on insert, but on update null is refused with 23502, a
    // not-null violation. Values other than 0 and 1 are refused with 23514, a check violation, on
    // insert and update alike.
    const struct {
        const char* insert;
        const char* stored;  // vis_form, or the SQLSTATE of the refusal
    } cases[] = {
        {"insert into v_hp_maalfoere_form (mf_form_id, mf_ukat_id, rekkefolge, form) values (nextval('seq_hp_mf_formid'), 1, 5, 'x')", "1"},
        {"insert into v_hp_maalfoere_form (mf_form_id, mf_ukat_id, rekkefolge, form, vis_form) values (nextval('seq_hp_mf_formid'), 1, 5, 'x', null)", "1"},
        {"insert into v_hp_maalfoere_form (mf_form_id, mf_ukat_id, rekkefolge, form, vis_form) values (nextval('seq_hp_mf_formid'), 1, 5, 'x', 0)", "0"},
        {"insert into v_hp_maalfoere_form (mf_form_id, mf_ukat_id, rekkefolge, form, vis_form) values (nextval('seq_hp_mf_formid'), 1, 5, 'x', 2)", "23514"},
        {"update v_hp_maalfoere_form set vis_form = 3 where mf_form_id = 1", "23514"},
        {"update v_hp_maalfoere_form set vis_form = null where mf_form_id = 1", "23502"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.insert);
        // The trial run decides the branch: if it raised, its SQLSTATE is compared; if not, the
        // statement is executed once more so that there is a row to read.
        const QString state = sqlState(QString::fromUtf8(c.insert));
        if (state == QStringLiteral("<nothing raised>")) {
            session->execute(QString::fromUtf8(c.insert));
            // nextval is not undone by a rollback, so the trial run used up a number of its own.
            // currval gives the latest one drawn in this session, which is that of the row just
            // inserted.
            EXPECT_EQ(value(QStringLiteral("select vis_form from v_hp_maalfoere_form where mf_form_id = currval('seq_hp_mf_formid')")),
                      QString::fromUtf8(c.stored));
        } else {
            EXPECT_EQ(state, QString::fromUtf8(c.stored));
        }
    }
}

TEST_F(BrimlexHpListerDb, AnEmptyListTextIsStoredAsNullWhateverWritesIt) {
    // Covers direct updates, inserts and the rediger routines that create rows. The text is read
    // from the base table and not from the view it was written through, so the result is what is
    // stored.
    const struct {
        const char* write;  // {E} the empty text
        const char* read;   // the written row's text
    } cases[] = {
        {"update v_hp_skriftform set innleiingstekst = {E} where sf_id = 1", "select innleiingstekst from hp_skriftform where sf_id = 1"},
        {"insert into v_hp_skriftform (sf_id, artikkel_id, rekkefolge, innleiingstekst) values (nextval('seq_hp_skriftform_id'), 1, 9, {E})",
         "select innleiingstekst from hp_skriftform where sf_id = currval('seq_hp_skriftform_id')"},
        {"update v_hp_maalfoere set innleiingstekst = {E} where mf_id = 1", "select innleiingstekst from hp_maalfoere where mf_id = 1"},
        {"update v_hp_maalfoere_underkategori set underkategori = {E} where mf_ukat_id = 1",
         "select underkategori from hp_maalfoere_underkategori where mf_ukat_id = 1"},
        {"update v_hp_maalfoere_kjelde set bindetekst = {E} where mf_kjelde_id = 1", "select bindetekst from hp_maalfoere_kjelde where mf_kjelde_id = 1"},
        {"insert into v_hp_maalfoere_kjelde (mf_kjelde_id, mf_form_id, stad_id, bindetekst) values (nextval('seq_hp_mf_kjeldeid'), 1, 12, {E})",
         "select bindetekst from hp_maalfoere_kjelde where mf_kjelde_id = currval('seq_hp_mf_kjeldeid')"},
        {"select rediger.ny_hp_skriftform('1', {E})", "select innleiingstekst from hp_skriftform where sf_id = currval('seq_hp_skriftform_id')"},
        {"select rediger.ny_hp_malfoere('1', {E})", "select innleiingstekst from hp_maalfoere where mf_id = currval('seq_hp_maalfoere_id')"},
        {"select rediger.ny_hp_mf_ukat('1', {E})", "select underkategori from hp_maalfoere_underkategori where mf_ukat_id = currval('seq_hp_mf_ukatid')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.write);
        QString write = QString::fromUtf8(c.write);
        // The non-empty text goes first to prove that the write reaches the very row and column
        // that is read; otherwise a null that was there all along would pass as success. replace()
        // changes the string in place, hence the copy, which keeps the placeholder for the second
        // write.
        session->execute(QString(write).replace(QStringLiteral("{E}"), QStringLiteral("'jf.'")));
        EXPECT_EQ(value(QString::fromUtf8(c.read)), QStringLiteral("jf."));
        // Inserts and routines create a second row here, and currval in the read follows to that
        // one. For sf_id 1 the null stays in place, and the query after the loop needs it. That
        // query joins with "is not distinct from" because null = null is not true in SQL.
        session->execute(write.replace(QStringLiteral("{E}"), QStringLiteral("''")));
        EXPECT_EQ(value(QString::fromUtf8(c.read)), QStringLiteral("-"));
    }
    // The lists' "no text" entry finds such a row.
    EXPECT_EQ(value(QStringLiteral("select l.displaytekst from (select '[inga innleiing]' displaytekst, null innleiingstekst from dual "
                                   "union select innleiingstekst displaytekst, innleiingstekst from v_hp_skriftform_innl_tekst) l "
                                   "join v_hp_skriftform s on s.innleiingstekst is not distinct from l.innleiingstekst where s.sf_id = 1")),
              QStringLiteral("[inga innleiing]"));
}

TEST_F(BrimlexHpListerDb, AnObjectIsReferencedOnceFromAnEtymology) {
    // Only the object referred to varies. ref_id is drawn anew each time, so a 23505, a unique
    // violation, does not come from that key.
    const QString insert = QStringLiteral("insert into v_hp_etymologi_tilvising (ref_id, artikkel_id, rekkefolge, ref_tabell_id, ref_objekt) "
                                          "values (nextval('seq_hp_etym_tilv_refid'), 1, 7, 1000, '%1')");
    // Article 1 already refers to object 3, so the first attempt is refused.
    EXPECT_EQ(sqlState(insert.arg(QStringLiteral("3"))), QStringLiteral("23505"));
    // The trial passes and is undone, the execution after it keeps the row, and only then does the
    // same object count as a duplicate.
    EXPECT_EQ(sqlState(insert.arg(QStringLiteral("2"))), QStringLiteral("<nothing raised>"));
    session->execute(insert.arg(QStringLiteral("2")));
    EXPECT_EQ(sqlState(insert.arg(QStringLiteral("2"))), QStringLiteral("23505"));
    // The new reference has order number 7 and sorts after the existing one, so "bokhandel" comes
    // last. The refused attempts have left nothing in the list.
    EXPECT_EQ(value(QStringLiteral("select string_agg(ref_tittel, ',' order by rekkefolge) from v_hp_etymologi_tilvising where artikkel_id = 1")),
              QStringLiteral("bokstav,bokhandel"));
}

TEST_F(BrimlexHpListerDb, ThePlaceSearchFindsPlacesByCodeOrByNameWhenTheyHaveACode) {
    // "and" binds more tightly than "or" in the query below: a place matches by its code, or by
    // its full name provided that it has a code. "Hl%" finds Hallingdal by its code and "Hall%"
    // finds it by its full name, while "Ulv%" finds nothing. In "Vestland: Lu%" the full name
    // starts with the region.
    const struct {
        const char* text;
        const char* found;
    } cases[] = {
        {"Hl%", "Hallingdal"}, {"Hall%", "Hallingdal"}, {"Ulv%", ""}, {"Voss%", "Voss"}, {"Vestland: Lu%", "Luster"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The quotes are added here, and the finished literal then replaces both occurrences of %1
        // in the query. The percent sign of the pattern is followed by a quote and not by a digit,
        // so arg() does not take it for a marker.
        const QString like = QStringLiteral("'%1'").arg(QString::fromUtf8(c.text));
        // string_agg over no rows gives null; coalesce turns it into an empty text, so "nothing
        // found" is compared as "".
        EXPECT_EQ(value(QStringLiteral("select coalesce(string_agg(namn, ',' order by rekkefolge), '') from v_stad where stad_id in ("
                                       "select stad_id from v_stad where brimlexnamn like %1 or fullt_namn like %1 "
                                       "and brimlexnamn is not null order by rekkefolge)").arg(like)),
                  QString::fromUtf8(c.found));
    }
    // Shows why the two searches differ: the code is "Hl" and the full name "Hallingdal", so
    // neither pattern would match the other column.
    EXPECT_EQ(value(QStringLiteral("select brimlexnamn || ' ' || fullt_namn from v_stad where namn = 'Hallingdal'")), QStringLiteral("Hl Hallingdal"));
}

TEST_F(BrimlexHpListerDb, TheDemoHasTheListsAndUsesThemOnBok) {
    // Several rows are joined into one text per query, so values and order are compared together.
    // The lists are filtered to the entries named, which leaves room for further entries.
    // coalesce(..., '-') is needed inside the joined texts, because concatenating a null would
    // make the whole text null.
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"select string_agg(displaytekst, ',') from (select '[inga innleiing]' displaytekst, null innleiingstekst from dual union "
         "select innleiingstekst displaytekst, innleiingstekst from v_hp_skriftform_innl_tekst order by innleiingstekst nulls first) l "
         "where innleiingstekst is null or innleiingstekst in ('jf.', 'sjå', 'skrive òg')",
         "[inga innleiing],jf.,sjå,skrive òg"},
        {"select string_agg(bindetekst, ',' order by bindetekst) from v_hp_mlf_kjelde_bindetekst where bindetekst in ('og', 'eller', 'jf.')",
         "eller,jf.,og"},
        {"select count(*) from v_hp_maalfoere_underkategoriar where underkategori in ('austnorsk', 'vestnorsk', 'trøndsk', 'nordnorsk')", "4"},
        {"select count(*) from v_hp_maalfoere_innl_tekst where innleiingstekst in ('I målføra:', 'Uttalt:')", "2"},
        {"select string_agg(brimlex_kode || '=' || brimlex_fullskrift, ',' order by brimlex_kode) from v_spraak "
         "where brimlex_kode in ('ty.', 'sv.', 'nl.')",
         "nl.=nederlandsk,sv.=svensk,ty.=tysk"},
        {"select coalesce(innleiingstekst, '-') from v_hp_skriftform where sf_id = 1", "-"},
        {"select m.innleiingstekst || ' ' || u.underkategori from v_hp_maalfoere m join v_hp_maalfoere_underkategori u on u.mf_id = m.mf_id "
         "where m.mf_id = 1",
         "I målføra: vestnorsk"},
        {"select string_agg(coalesce(bindetekst, '-') || ' ' || brimlexnamn, ',' order by rekkefolge) from v_hp_maalfoere_kjelde where mf_form_id = 1",
         "- Voss (Vestland),og Hl"},
        {"select string_agg(spraak || ' ' || coalesce(innleiing, '-') || ' ' || coalesce(spesifisering, '-'), ',' order by rekkefolge) "
         "from v_hp_etymologi_spraak where artikkel_id = 1",
         "norr. - -,ty. jf. <ordform>Buch</ordform>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // In the result "- Voss (Vestland),og Hl" the first source has no joining text and the
        // second is joined with "og"; the order number decides which comes first.
        EXPECT_EQ(value(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected));
    }
}

} // namespace
