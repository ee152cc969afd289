// Moving parts of an article on the server as an editor: forward and backward in every
// list, to another sense block, finding articles and sense blocks by headword and label,
// and expanding place lists. Each test makes its own article "testflytt" with three rows
// in every list, blocks and sub-entries planted in the base tables; nothing is committed.
#include "platform/DatabaseError.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"
#include "viewers/dictionary/tests/BrimlexPlantingEditor.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The lists, each three rows (keys k) under one parent, as flytt_liste (liste, forelder, k).
const char* const fixtureTable = "create temp table flytt_liste (liste text primary key, forelder text, k text[]) on commit drop";
// Each list goes into flytt_liste with its parent and its keys, so the tests can name rows by list
// and place. The hp_ loop runs in nr order because a lower list takes the first key of the list
// above it as parent, which must be recorded by then. Block 1 shares one numbering between texts
// and examples: texts stand at 0, 2, 4 and examples at 1, 3, 5, so both lists start with gaps.
// Plain inserts number from 0, by i - 1.
const char* const fixture = R"sql(do $$
declare
  art bigint := rediger.ny_artikkel('NORMALARTIKKEL', 'testflytt', 0);
  art2 bigint := rediger.ny_artikkel('NORMALARTIKKEL', 'testflytt', 1);
  rot bigint;
  b bigint[] := array[]::bigint[];
  l bigint[];
  t bigint[] := array[]::bigint[];
  e bigint[] := array[]::bigint[];
  x bigint[];
  i int;
  del text;
  hp record;
  forelder bigint;
begin
  select d.definisjon_id into rot from zyl_leks_brimlex.definisjonsdel d
   where d.artikkel_id = art and d.forelder_definisjon is null;
  select array_agg(al.lemma_id) into l from zyl_leks_brimlex.artikkel_lemma al where al.artikkel_id = art;
  for i in 2..3 loop
    l := l || nextval('zyl_leks_brimlex.seq_lemma_id');
    perform rediger.ny_kopling_artikkel_lemma(art::text, null, l[i], 'testflytt' || i, 0, null, null);
  end loop;
  insert into flytt_liste values ('lemma', art, l::text[]);
  for i in 1..3 loop
    insert into zyl_leks_brimlex.v_grammatikk (lemma_id, grm_nr, rekkefolge, ordklasse)
    values (l[1], i, i - 1, 'substantiv');
  end loop;
  insert into flytt_liste values ('grammatikk', l[1], array['1', '2', '3']);
  for i in 1..3 loop
    b := b || nextval('zyl_leks_brimlex.seq_definisjon_id');
    insert into zyl_leks_brimlex.definisjonsdel (definisjon_id, forelder_definisjon, artikkel_id, rekkefolge, type)
    values (b[i], rot, art, i - 1, 'NORMALTYDING');
  end loop;
  insert into flytt_liste values ('tydingsbolk', rot, b::text[]);
  for i in 1..6 loop
    x := array[nextval('zyl_leks_brimlex.seq_tyding_id')];
    insert into zyl_leks_brimlex.v_def_tyding (tyding_id, definisjon_id, tydingstekst, rekkefolge, er_sitat)
    values (x[1], b[1], 'tekst ' || i, i - 1, case when i % 2 = 0 then 1 else 0 end);
    if i % 2 = 0 then e := e || x[1]; else t := t || x[1]; end if;
  end loop;
  insert into flytt_liste values ('tyding', b[1], t::text[]), ('dome', b[1], e::text[]);
  x := array[]::bigint[];
  for i in 1..3 loop
    x := x || rediger.ny_artikkel('UNDERARTIKKEL', 'testflytt uo' || i, 0);
    insert into zyl_leks_brimlex.underartikkel (artikkel_id, definisjon_id, rekkefolge) values (x[i], b[2], i - 1);
  end loop;
  insert into flytt_liste values ('underoppslag', b[2], x::text[]);
  x := array[]::bigint[];
  for i in 1..3 loop
    x := x || nextval('zyl_leks_brimlex.seq_sms_rekkjeid');
    insert into zyl_leks_brimlex.v_def_samansettingsrekkje (rekkje_id, definisjon_id, rekkefolge) values (x[i], b[1], i - 1);
  end loop;
  insert into flytt_liste values ('sms', b[1], x::text[]);
  forelder := x[1];
  x := array[]::bigint[];
  for i in 1..3 loop
    x := x || nextval('zyl_leks_brimlex.seq_sms_kryssref_refid');
    insert into zyl_leks_brimlex.v_def_samansetting_kryssref (ref_id, rekkje_id, rekkefolge, ref_tabell_id, ref_objekt)
    values (x[i], forelder, i - 1, 1000, i::text);
  end loop;
  insert into flytt_liste values ('sms_kryssref', forelder, x::text[]);
  -- The inline reference stands between the others and is never part of the list.
  x := array[]::bigint[];
  for i in 1..4 loop
    x := x || nextval('zyl_leks_brimlex.seq_tyding_kryssref_refid');
    insert into zyl_leks_brimlex.v_def_tyding_kryssref (ref_id, tyding_id, rekkefolge, ref_tabell_id, ref_objekt, inline)
    values (x[i], t[1], i - 1, 1000, i::text, case when i = 2 then 1 else 0 end);
  end loop;
  insert into flytt_liste values ('tyding_kryssref', t[1], array[x[1], x[3], x[4]]::text[]),
                                 ('tyding_kryssref_inline', t[1], array[x[2]]::text[]);
  for i in 1..3 loop
    insert into zyl_leks_brimlex.v_def_tyding_litteratur (tyding_id, bibl_id, rekkefolge) values (t[1], i, i - 1);
  end loop;
  insert into flytt_liste values ('tyding_litteratur', t[1], array['1', '2', '3']);
  x := array[]::bigint[];
  for i in 1..3 loop
    x := x || nextval('zyl_leks_brimlex.seq_belegg_refid');
    insert into zyl_leks_brimlex.v_def_tyding_belegg (ref_id, tyding_id, ref_tabell_id, ref_objekt, rekkefolge)
    values (x[i], t[1], 1200, (1870 + i)::text, i - 1);
  end loop;
  insert into flytt_liste values ('tyding_belegg', t[1], x::text[]);
  -- The bracket part: each list three rows under the first row of the list above it.
  for hp in select * from (values
      (1, 'hp_uttale', 'artikkel_id', null, 'utt_id', 'seq_hp_uttale_id'),
      (2, 'hp_eldre_kjelde', 'artikkel_id', null, 'ek_id', 'seq_hp_eldre_kjelde_id'),
      (3, 'hp_skriftform', 'artikkel_id', null, 'sf_id', 'seq_hp_skriftform_id'),
      (4, 'hp_skriftform_form', 'sf_id', 'hp_skriftform', 'sf_form_id', 'seq_hp_skriftform_form_id'),
      (5, 'hp_skriftform_kjelde', 'sf_form_id', 'hp_skriftform_form', 'sf_kjelde_id', 'seq_hp_skriftform_kjelde_id'),
      (6, 'hp_maalfoere', 'artikkel_id', null, 'mf_id', 'seq_hp_maalfoere_id'),
      (7, 'hp_maalfoere_underkategori', 'mf_id', 'hp_maalfoere', 'mf_ukat_id', 'seq_hp_mf_ukatid'),
      (8, 'hp_maalfoere_form', 'mf_ukat_id', 'hp_maalfoere_underkategori', 'mf_form_id', 'seq_hp_mf_formid'),
      (9, 'hp_maalfoere_kjelde', 'mf_form_id', 'hp_maalfoere_form', 'mf_kjelde_id', 'seq_hp_mf_kjeldeid'),
      (10, 'hp_etymologi_spraak', 'artikkel_id', null, 'es_id', 'seq_hp_etym_sprk_id'),
      (11, 'hp_etymologi_tilvising', 'artikkel_id', null, 'ref_id', 'seq_hp_etym_tilv_refid'),
      (12, 'hp_etymologi_litteratur', 'artikkel_id', null, 'el_id', 'seq_hp_etym_litt_id'))
      v(nr, tabell, forelder_kolonne, forelder_liste, nokkel, sekvens) order by nr
  loop
    if hp.forelder_liste is null then
      forelder := art;
    else
      select f.k[1]::bigint into forelder from flytt_liste f where f.liste = hp.forelder_liste;
    end if;
    x := array[]::bigint[];
    for i in 1..3 loop
      x := x || nextval('zyl_leks_brimlex.' || hp.sekvens);
      if hp.tabell = 'hp_etymologi_tilvising' then
        insert into zyl_leks_brimlex.v_hp_etymologi_tilvising (ref_id, artikkel_id, rekkefolge, ref_tabell_id, ref_objekt)
        values (x[i], forelder, i - 1, 1000, i::text);
      else
        execute format('insert into zyl_leks_brimlex.%I (%I, %I, rekkefolge) values ($1, $2, $3)',
                       'v_' || hp.tabell, hp.nokkel, hp.forelder_kolonne) using x[i], forelder, i - 1;
      end if;
    end loop;
    insert into flytt_liste values (hp.tabell, forelder, x::text[]);
  end loop;
  foreach del in array array['hp_uttale', 'hp_eldre_kjelde', 'hp_skriftform_form', 'hp_skriftform',
                             'hp_maalfoere_form', 'hp_maalfoere', 'hp_etymologi_spraak', 'hp_etymologi_litt'] loop
    select f.k[1] into forelder from flytt_liste f
     where f.liste = case del when 'hp_skriftform' then 'hp_skriftform_kjelde'
                               when 'hp_maalfoere' then 'hp_maalfoere_kjelde'
                               when 'hp_etymologi_litt' then 'hp_etymologi_litteratur' else del end;
    x := array[]::bigint[];
    for i in 1..3 loop
      x := x || nextval('zyl_leks_brimlex.seq_belegg_refid');
      execute format('insert into zyl_leks_brimlex.%I (ref_id, del_id, rekkefolge, ref_tabell_id, ref_objekt)
                      values ($1, $2, $3, 1200, $4)', del || '_belegg') using x[i], forelder::text, i - 1, (1870 + i)::text;
    end loop;
    insert into flytt_liste values (del || '_belegg', forelder, x::text[]);
  end loop;
  -- A second article's sense block, as a destination.
  insert into zyl_leks_brimlex.definisjonsdel (definisjon_id, forelder_definisjon, artikkel_id, rekkefolge, type)
  select nextval('zyl_leks_brimlex.seq_definisjon_id'), d.definisjon_id, art2, 0, 'NORMALTYDING'
    from zyl_leks_brimlex.definisjonsdel d where d.artikkel_id = art2 and d.forelder_definisjon is null;
  insert into flytt_liste
  select 'andre', art2, array_agg(d.definisjon_id::text) from zyl_leks_brimlex.definisjonsdel d where d.artikkel_id = art2 and d.forelder_definisjon is not null;
end $$;
)sql";

// The helpers read what the fixture recorded in flytt_liste and compare it with the base tables as
// they stand after a move. Everything runs in one transaction on one session, so the rows planted
// in SetUp are visible to the test body and gone after it.
class BrimlexFlyttDb : public ::testing::Test {
protected:
    // The order matters: the DO block writes to flytt_liste, so the table must be there first. It
    // is created "on commit drop", which means it lasts only while the session's transaction is
    // open; a commit anywhere in a test would remove the keys the helpers look up.
    void SetUp() override {
        // The editor of its own articles and of "blad" (970).
        session = plantingEditor(QStringLiteral("970"));
        // With the timeout, a statement that waits for a lock held by another session fails after
        // five seconds instead of hanging the test run.
        session->execute(QStringLiteral("set lock_timeout = '5s'"));
        session->execute(QString::fromUtf8(fixtureTable));
        session->execute(QString::fromUtf8(fixture));
    }
    // GoogleTest calls TearDown even when SetUp failed, so the session may still be null here. The
    // rollback takes away the planted articles, the temporary table and all that the moves
    // changed.
    void TearDown() override {
        if (session) session->rollback();
    }

    // Gives the first column of the first row as text and keeps two cases apart: "<no row>" when
    // the query returned nothing, "-" when it returned a null. An aggregate such as string_agg
    // over no rows yields one null row, so an empty list reads as "-". A DatabaseError passes
    // through and ends the test unless errorOf catches it.
    QString value(const QString& sql) {
        const platform::PgResult r = session->execute(sql);
        if (r.rowCount() == 0) return QStringLiteral("<no row>");
        return r.valueIsNull(0, 0) ? QStringLiteral("-") : r.text(0, 0);
    }
    // Returns the message instead of the exception, so a test can look for a part of it. When
    // nothing is raised the fixed text comes back, which holds none of the messages looked for, so
    // the expectation fails. Tests go on querying the planted rows afterwards, and PostgreSQL
    // refuses further statements in a failed transaction, so they depend on the session keeping
    // its transaction usable after an error.
    QString errorOf(const QString& sql) {
        try {
            value(sql);
        } catch (const platform::DatabaseError& e) {
            return e.message();
        }
        return QStringLiteral("<nothing raised>");
    }
    // The parent as planted, also after rows have moved away from it. For "lemma" this is the
    // article's id, which some tests use to get at the article itself.
    QString parent(const QString& liste) {
        return value(QStringLiteral("select forelder from flytt_liste where liste = '%1'").arg(liste));
    }
    // Counts from 1, as PostgreSQL arrays do; a place outside the array gives null and so "-". The
    // number names a planted row, not its present place: key("sms", 3) is the same row before and
    // after any move.
    QString key(const QString& liste, int i) {
        return value(QStringLiteral("select k[%2] from flytt_liste where liste = '%1'").arg(liste).arg(i));
    }
    // A list's keys in their order, each with its rekkefolge: "k@r,...", keys by their
    // place in the fixture (1, 2, 3).
    QString order(const QString& table, const QString& parentColumn, const QString& keyColumn,
                  const QString& liste, const QString& condition = QString()) {
        // Only rows still under the planted parent are read, so a row moved elsewhere drops out. A
        // row that the fixture did not record has no array position, which makes its whole entry
        // null, and string_agg skips nulls. Rows sharing a rekkefolge are put in key order so that
        // the text is stable. Three rows at 0, 1, 2 in planted order read "1@0,2@1,3@2".
        return value(QStringLiteral("select string_agg(array_position(f.k, t.%3::text) || '@' || t.rekkefolge, ','"
                                    "   order by t.rekkefolge, t.%3)"
                                    "  from zyl_leks_brimlex.%1 t join flytt_liste f on f.liste = '%4'"
                                    " where t.%2::text = f.forelder %5")
                         .arg(table, parentColumn, keyColumn, liste, condition));
    }

    // Owns the connection and with it the open transaction that holds all planted rows; opening a
    // second session in a test would not show them.
    std::unique_ptr<platform::Session> session;
};

// One list and the call that moves a row in it. The first test turns each entry into SQL by
// replacing the markers in the call and reads the result back through order().
struct MoveCase {
    // Must match a name in flytt_liste exactly, since both the parent and the keys are looked up
    // by it.
    const char* liste;     // the fixture's list
    // Without the schema, which order() puts in front.
    const char* table;     // its table, parent and key column, fixed condition
    const char* parentColumn;
    const char* keyColumn;
    // Appended as it stands to the where clause in order(), so it is either empty or begins with
    // "and" and uses the alias t.
    const char* condition;
    // A call that takes only the row's key has no {P}; the replacement then finds nothing to
    // change. The keys are quoted because these functions are given them as text.
    const char* call;      // {P} parent, {K} key, {D} forward
};

// "tyding" and "dome" are two lists in one table under the same parent, told apart by er_sitat
// both in the condition and in the call. The tables ending in _belegg under hp_ all use del_id and
// ref_id as columns, while their functions name the parent after the part it belongs to, so the
// parameter name can't be derived from the column. hp_skriftform_belegg and hp_maalfoere_belegg
// hang under a source row, not under the form the name suggests.
const MoveCase moveCases[] = {
    {"lemma", "artikkel_lemma", "artikkel_id", "lemma_id", "",
     "rediger.flytt_lemma(artikkel_id => '{P}', lemma_id => '{K}', flytt_framover => {D})"},
    {"grammatikk", "grammatikk", "lemma_id", "grm_nr", "",
     "rediger.flytt_grammatikk(lemma_id => '{P}', grm_nr => '{K}', flytt_framover => {D})"},
    {"tydingsbolk", "definisjonsdel", "forelder_definisjon", "definisjon_id", "",
     "rediger.flytt_tydingsbolk(definisjon_id => '{K}', flytt_framover => {D})"},
    {"tyding", "tyding", "definisjon_id", "tyding_id", "and t.er_sitat = 0",
     "rediger.flytt_tyding(definisjon_id => '{P}', tyding_id => '{K}', er_sitat => 0, flytt_framover => {D})"},
    {"dome", "tyding", "definisjon_id", "tyding_id", "and t.er_sitat = 1",
     "rediger.flytt_tyding(definisjon_id => '{P}', tyding_id => '{K}', er_sitat => 1, flytt_framover => {D})"},
    {"underoppslag", "underartikkel", "definisjon_id", "artikkel_id", "",
     "rediger.flytt_underoppslag(artikkel_id => '{K}', flytt_framover => {D})"},
    {"sms", "def_samansettingsrekkje", "definisjon_id", "rekkje_id", "",
     "rediger.flytt_sms(rekkje_id => '{K}', flytt_framover => {D})"},
    {"sms_kryssref", "def_samansetting_kryssref", "rekkje_id", "ref_id", "",
     "rediger.flytt_sms_kryssref(rekkje_id => '{P}', ref_id => '{K}', flytt_framover => {D})"},
    {"tyding_kryssref", "def_tyding_kryssref", "tyding_id", "ref_id", "and t.inline = 0",
     "rediger.flytt_tyding_kryssref(tyding_id => '{P}', ref_id => '{K}', flytt_framover => {D})"},
    {"tyding_litteratur", "def_tyding_litteratur", "tyding_id", "bibl_id", "",
     "rediger.flytt_tyding_litteratur(tyding_id => '{P}', bibl_id => '{K}', flytt_framover => {D})"},
    {"tyding_belegg", "def_tyding_belegg", "tyding_id", "ref_id", "",
     "rediger.flytt_tyding_belegg(tyding_id => '{P}', ref_id => '{K}', flytt_framover => {D})"},
    {"hp_uttale", "hp_uttale", "artikkel_id", "utt_id", "",
     "rediger.flytt_hp_uttale(artikkel_id => '{P}', utt_id => '{K}', flytt_framover => {D})"},
    {"hp_eldre_kjelde", "hp_eldre_kjelde", "artikkel_id", "ek_id", "",
     "rediger.flytt_hp_eldre_kjelde(artikkel_id => '{P}', ek_id => '{K}', flytt_framover => {D})"},
    {"hp_skriftform", "hp_skriftform", "artikkel_id", "sf_id", "",
     "rediger.flytt_hp_skriftform(artikkel_id => '{P}', sf_id => '{K}', flytt_framover => {D})"},
    {"hp_skriftform_form", "hp_skriftform_form", "sf_id", "sf_form_id", "",
     "rediger.flytt_hp_skriftform_form(sf_id => '{P}', sf_form_id => '{K}', flytt_framover => {D})"},
    {"hp_skriftform_kjelde", "hp_skriftform_kjelde", "sf_form_id", "sf_kjelde_id", "",
     "rediger.flytt_hp_skriftform_kjelde(sf_form_id => '{P}', sf_kjelde_id => '{K}', flytt_framover => {D})"},
    {"hp_maalfoere", "hp_maalfoere", "artikkel_id", "mf_id", "",
     "rediger.flytt_hp_maalfoere(artikkel_id => '{P}', mf_id => '{K}', flytt_framover => {D})"},
    {"hp_maalfoere_underkategori", "hp_maalfoere_underkategori", "mf_id", "mf_ukat_id", "",
     "rediger.flytt_hp_maalfoere_ukat(mf_id => '{P}', mf_ukat_id => '{K}', flytt_framover => {D})"},
    {"hp_maalfoere_form", "hp_maalfoere_form", "mf_ukat_id", "mf_form_id", "",
     "rediger.flytt_hp_maalfoere_form(mf_ukat_id => '{P}', mf_form_id => '{K}', flytt_framover => {D})"},
    {"hp_etymologi_spraak", "hp_etymologi_spraak", "artikkel_id", "es_id", "",
     "rediger.flytt_hp_etymologi_spraak(artikkel_id => '{P}', es_id => '{K}', flytt_framover => {D})"},
    {"hp_etymologi_tilvising", "hp_etymologi_tilvising", "artikkel_id", "ref_id", "",
     "rediger.flytt_hp_etymologi_tilvising(artikkel_id => '{P}', ref_id => '{K}', flytt_framover => {D})"},
    {"hp_etymologi_litteratur", "hp_etymologi_litteratur", "artikkel_id", "el_id", "",
     "rediger.flytt_hp_etymologi_litteratur(artikkel_id => '{P}', el_id => '{K}', flytt_framover => {D})"},
    {"hp_uttale_belegg", "hp_uttale_belegg", "del_id", "ref_id", "",
     "rediger.flytt_hp_uttale_belegg(utt_id => '{P}', ref_id => '{K}', flytt_framover => {D})"},
    {"hp_eldre_kjelde_belegg", "hp_eldre_kjelde_belegg", "del_id", "ref_id", "",
     "rediger.flytt_hp_eldre_kjelde_belegg(ek_id => '{P}', ref_id => '{K}', flytt_framover => {D})"},
    {"hp_skriftform_form_belegg", "hp_skriftform_form_belegg", "del_id", "ref_id", "",
     "rediger.flytt_hp_skrfrm_form_belegg(sf_form_id => '{P}', ref_id => '{K}', flytt_framover => {D})"},
    {"hp_skriftform_belegg", "hp_skriftform_belegg", "del_id", "ref_id", "",
     "rediger.flytt_hp_skriftform_belegg(sf_kjelde_id => '{P}', ref_id => '{K}', flytt_framover => {D})"},
    {"hp_maalfoere_form_belegg", "hp_maalfoere_form_belegg", "del_id", "ref_id", "",
     "rediger.flytt_hp_mlf_frm_belegg(mf_form_id => '{P}', ref_id => '{K}', flytt_framover => {D})"},
    {"hp_maalfoere_belegg", "hp_maalfoere_belegg", "del_id", "ref_id", "",
     "rediger.flytt_hp_maalfoere_belegg(mf_kjelde_id => '{P}', ref_id => '{K}', flytt_framover => {D})"},
    {"hp_etymologi_spraak_belegg", "hp_etymologi_spraak_belegg", "del_id", "ref_id", "",
     "rediger.flytt_hp_etym_spraak_belegg(es_id => '{P}', ref_id => '{K}', flytt_framover => {D})"},
    {"hp_etymologi_litt_belegg", "hp_etymologi_litt_belegg", "del_id", "ref_id", "",
     "rediger.flytt_hp_etymologi_litt_belegg(el_id => '{P}', ref_id => '{K}', flytt_framover => {D})"},
};

// All lists are tried in one transaction, one after the other. Each round undoes its own moves, so
// a list ends in its planted order, though its numbers may have been closed up on the way.
TEST_F(BrimlexFlyttDb, EveryListMovesOnePlaceAndStaysPutAtItsEnds) {
    // SCOPED_TRACE names the list in a failure, as the same expectations run for each of them.
    for (const MoveCase& c : moveCases) {
        SCOPED_TRACE(c.liste);
        const QString liste = QString::fromUtf8(c.liste);
        // Builds the call without running it. Row i is looked up among the planted keys unless k
        // is given; then i is not used, which lets the last step ask for a row that is not in the
        // list.
        auto move = [&](int i, bool forward, const QString& k = QString()) {
            return QString::fromUtf8(c.call)
                .replace(QStringLiteral("{P}"), parent(liste))
                .replace(QStringLiteral("{K}"), k.isEmpty() ? key(liste, i) : k)
                .replace(QStringLiteral("{D}"), forward ? QStringLiteral("true") : QStringLiteral("false"));
        };
        // Reads the list afresh from the table on each call, so it shows the effect of the latest
        // move.
        auto list = [&] {
            return order(QString::fromUtf8(c.table), QString::fromUtf8(c.parentColumn), QString::fromUtf8(c.keyColumn),
                         liste, QString::fromUtf8(c.condition));
        };
        // The expected numbers are counted from the list's own first number, because lists do not
        // all start at 0: the examples are planted at 1, 3, 5.
        const QString before = list();
        // Takes what stands between the first and second "@" and cuts it at the comma. From
        // "1@0,2@2,3@4" the first cut gives "0,2" and the second gives "0".
        const QString first = before.section(QLatin1Char('@'), 1, 1).section(QLatin1Char(','), 0, 0);
        const int from = first.toInt();
        // The list expected when rows a, b and c3 stand in that order, numbered without gaps from
        // the first number. With from = 0, at(2, 1, 3) is "2@0,1@1,3@2". For the texts, planted at
        // 0, 2, 4, this means that the very first move must also close the gaps.
        auto at = [&](int a, int b, int c3) {
            return QStringLiteral("%1@%4,%2@%5,%3@%6").arg(a).arg(b).arg(c3).arg(from).arg(from + 1).arg(from + 2);
        };

        // Forward is towards the front of the list, to a lower rekkefolge: row 2 passes row 1. An
        // error from the call is not caught here and would end the test at this list.
        value(QStringLiteral("select ") + move(2, true));
        EXPECT_EQ(list(), at(2, 1, 3));
        value(QStringLiteral("select ") + move(2, false));
        EXPECT_EQ(list(), at(1, 2, 3));
        // From the middle again, now towards the end, so row 2 has changed places with both its
        // neighbours before it is brought back.
        value(QStringLiteral("select ") + move(2, false));
        EXPECT_EQ(list(), at(1, 3, 2));
        value(QStringLiteral("select ") + move(2, true));
        EXPECT_EQ(list(), at(1, 2, 3));

        // The first row forward and the last row backward have no neighbour to pass. Neither call
        // may raise an error, and the order and numbers must be the same afterwards.
        value(QStringLiteral("select ") + move(1, true));
        value(QStringLiteral("select ") + move(3, false));
        EXPECT_EQ(list(), at(1, 2, 3));

        // The parent is a real one and only the key is foreign to the list, so the error concerns
        // the row and not the parent. The list is read again to show that the failed call left it
        // alone.
        EXPECT_NE(errorOf(QStringLiteral("select ") + move(0, true, QStringLiteral("987654"))).indexOf(QStringLiteral("Fann ikkje raden som skal flyttast")), -1);
        EXPECT_EQ(list(), at(1, 2, 3));
    }
}

// The calls here name rows that do exist under the given parent but belong to another list there,
// so finding the row by key and parent alone would not be enough.
TEST_F(BrimlexFlyttDb, ExamplesInlineReferencesAndOtherParentsStayOutOfAList) {
    // A definition text is not in the examples' list; the inline reference not in the list.
    EXPECT_NE(errorOf(QStringLiteral("select rediger.flytt_tyding(definisjon_id => '%1', tyding_id => '%2', er_sitat => 1,"
                                     " flytt_framover => true)").arg(parent("tyding"), key("tyding", 2)))
                  .indexOf(QStringLiteral("Fann ikkje")), -1);
    // The inline reference is planted under the same text as the others, so only its inline value
    // keeps it out of the list.
    EXPECT_NE(errorOf(QStringLiteral("select rediger.flytt_tyding_kryssref(tyding_id => '%1', ref_id => '%2', flytt_framover => true)")
                          .arg(parent("tyding_kryssref_inline"), key("tyding_kryssref_inline", 1)))
                  .indexOf(QStringLiteral("Fann ikkje")), -1);
    // Its number is noted before a neighbour moves past it. The list's rows are planted at 0, 2
    // and 3 around the inline row at 1, so a move that numbered all references of the text would
    // change it.
    const QString inlineBefore =
        value(QStringLiteral("select rekkefolge from zyl_leks_brimlex.def_tyding_kryssref where ref_id = %1").arg(key("tyding_kryssref_inline", 1)));
    value(QStringLiteral("select rediger.flytt_tyding_kryssref(tyding_id => '%1', ref_id => '%2', flytt_framover => false)")
              .arg(parent("tyding_kryssref"), key("tyding_kryssref", 1)));
    EXPECT_EQ(value(QStringLiteral("select rekkefolge from zyl_leks_brimlex.def_tyding_kryssref where ref_id = %1").arg(key("tyding_kryssref_inline", 1))),
              inlineBefore);

    // Moving a text leaves the examples of its block and the demo's blocks as they were.
    const QString examples = order(QStringLiteral("tyding"), QStringLiteral("definisjon_id"), QStringLiteral("tyding_id"),
                                   QStringLiteral("dome"), QStringLiteral("and t.er_sitat = 1"));
    // A block of another article, read in key order so that only a changed number or a missing or
    // added row can alter the text.
    const QString demo = value(QStringLiteral("select string_agg(tyding_id || '@' || rekkefolge, ',' order by tyding_id)"
                                              " from zyl_leks_brimlex.tyding where definisjon_id = 9701"));
    // Text 3 passes text 2, which numbers the texts again. The examples lie in the same table and
    // block, with numbers in between, and would be hit by an update that left out er_sitat.
    value(QStringLiteral("select rediger.flytt_tyding(definisjon_id => '%1', tyding_id => '%2', er_sitat => 0, flytt_framover => true)")
              .arg(parent("tyding"), key("tyding", 3)));
    // Compares the numbers as well as the order, so examples that were numbered again but kept
    // their order would also fail.
    EXPECT_EQ(order(QStringLiteral("tyding"), QStringLiteral("definisjon_id"), QStringLiteral("tyding_id"), QStringLiteral("dome"),
                    QStringLiteral("and t.er_sitat = 1")),
              examples);
    EXPECT_EQ(value(QStringLiteral("select string_agg(tyding_id || '@' || rekkefolge, ',' order by tyding_id)"
                                   " from zyl_leks_brimlex.tyding where definisjon_id = 9701")),
              demo);
}

// Exchanging the numbers of two neighbours does nothing when both are the same. The move has to
// settle the order first and then give each row a number of its own.
TEST_F(BrimlexFlyttDb, GapsAndTiesAreNumberedAgainSoAMoveAlwaysShows) {
    const QString sms = parent("sms");
    // rekkefolge 5, 9, 9: the tie is broken by key, the list numbered again from 5.
    value(QStringLiteral("update zyl_leks_brimlex.v_def_samansettingsrekkje set rekkefolge = case rekkje_id when %1 then 5 else 9 end"
                         " where definisjon_id = %2")
              .arg(key("sms", 1), sms));
    // Rows 2 and 3 both stand at 9 and the sequence gave row 2 the lower key, so the order before
    // the move is 1, 2, 3. Row 3 passes row 2, and the new order 1, 3, 2 is numbered from the
    // lowest old number: 5, 6, 7.
    value(QStringLiteral("select rediger.flytt_sms(rekkje_id => '%1', flytt_framover => true)").arg(key("sms", 3)));
    EXPECT_EQ(order(QStringLiteral("def_samansettingsrekkje"), QStringLiteral("definisjon_id"), QStringLiteral("rekkje_id"),
                    QStringLiteral("sms")),
              QStringLiteral("1@5,3@6,2@7"));
}

// The refusal must hold from both sides: for taking a text out of the other editor's article into
// one's own block, and for putting one's own text into a block of that article. Expanding a place
// list counts as a change as well.
TEST_F(BrimlexFlyttDb, ARowOfAnArticleTheUserMayNotChangeIsNotMoved) {
    // "bokstav" (3) belongs to another editor.
    const char* const calls[] = {
        "rediger.flytt_lemma(artikkel_id => '3', lemma_id => '3', flytt_framover => true)",
        "rediger.flytt_tyding(definisjon_id => '301', tyding_id => '3002', er_sitat => 1, flytt_framover => true)",
        "rediger.flytt_tyding(tyding_id => '3001', ny_definisjon_id => %1)",
        "rediger.flytt_tyding(tyding_id => '%2', ny_definisjon_id => 301)",
        "rediger.eksp_heimf_liste_for_tyding(tyding_id => 3001, slett_gamle => true)",
        "rediger.flytt_hp_eldre_kjelde(artikkel_id => 3, ek_id => 1, flytt_framover => true)",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        // Uses replace and not arg, because most of the calls have no marker: replace leaves such
        // a text alone, where arg would warn of a missing place. %1 becomes the user's own block
        // and %2 a text in it.
        const QString sql = QString::fromUtf8(call)
                                .replace(QStringLiteral("%1"), parent("tyding"))
                                .replace(QStringLiteral("%2"), key("tyding", 1));
        EXPECT_NE(errorOf(QStringLiteral("select ") + sql)
                      .indexOf(QStringLiteral("Du kan ikkje endre denne artikkelen")),
                  -1);
    }
    // The third call would have taken this text to the user's block, so its old block shows that
    // the refusal came before any change.
    EXPECT_EQ(value(QStringLiteral("select definisjon_id from zyl_leks_brimlex.tyding where tyding_id = 3001")), QStringLiteral("301"));
}

// Giving a new parent instead of a direction moves the row out of its list. Each step checks both
// ends: the place in the new list and the numbers left in the old one. The steps build on each
// other, so their order matters.
TEST_F(BrimlexFlyttDb, PartsMoveLastIntoAnotherSenseBlockAndTheOldListClosesUp) {
    const QString block2 = key("tydingsbolk", 2);
    const QString other = key("andre", 1);
    // The texts left behind stood at 2 and 4. They are numbered from the lowest number that
    // remains, not from 0, which gives 2 and 3.
    value(QStringLiteral("select rediger.flytt_tyding(tyding_id => '%1', ny_definisjon_id => %2)").arg(key("tyding", 1), block2));
    EXPECT_EQ(order(QStringLiteral("tyding"), QStringLiteral("definisjon_id"), QStringLiteral("tyding_id"), QStringLiteral("tyding"),
                    QStringLiteral("and t.er_sitat = 0")),
              QStringLiteral("2@2,3@3"));
    // Block 2 had no texts or examples before. The text came first and got 0; the example gets 1
    // and not 0, since "last" is counted over texts and examples together. That is why this query
    // reads the block without a condition on er_sitat.
    value(QStringLiteral("select rediger.flytt_tyding(tyding_id => '%1', ny_definisjon_id => %2)").arg(key("dome", 1), block2));
    EXPECT_EQ(value(QStringLiteral("select string_agg(tyding_id || '@' || rekkefolge, ',' order by rekkefolge) from zyl_leks_brimlex.tyding"
                                   " where definisjon_id = %1")
                        .arg(block2)),
              QStringLiteral("%1@0,%2@1").arg(key("tyding", 1), key("dome", 1)));

    // The destination belongs to the second article, so a row may change article when the user may
    // edit both. Row 1 keeps 0 and row 3 goes from 2 to 1.
    value(QStringLiteral("select rediger.flytt_sms(rekkje_id => '%1', ny_definisjon_id => %2)").arg(key("sms", 2), other));
    EXPECT_EQ(order(QStringLiteral("def_samansettingsrekkje"), QStringLiteral("definisjon_id"), QStringLiteral("rekkje_id"),
                    QStringLiteral("sms")),
              QStringLiteral("1@0,3@1"));
    // A sense block takes every block below it into the other article; a sub-entry follows
    // into one of them.
    const QString art2 = parent("andre");
    // A block below block 3, planted after the fixture and therefore unknown to order(). The
    // parent of the "lemma" list serves as the article's id.
    const QString child = value(QStringLiteral(
        "insert into zyl_leks_brimlex.definisjonsdel (definisjon_id, forelder_definisjon, artikkel_id, rekkefolge, type)"
        " values (nextval('zyl_leks_brimlex.seq_definisjon_id'), %1, %2, 0, 'NORMALTYDING') returning definisjon_id")
                                    .arg(key("tydingsbolk", 3), parent("lemma")));
    // The child carries an article id of its own, so moving only block 3 would leave it in the
    // first article under a parent in the second.
    value(QStringLiteral("select rediger.flytt_tydingsbolk(definisjon_id => '%1', ny_forelder_definisjon => %2)").arg(key("tydingsbolk", 3), other));
    // Asks for blocks in the second article other than the three expected, leaving out its root.
    // There are none, so string_agg gives null and value() gives "-". The count that follows makes
    // sure that the three are really there.
    EXPECT_EQ(value(QStringLiteral("select string_agg(definisjon_id::text, ',' order by definisjon_id) from zyl_leks_brimlex.definisjonsdel"
                                   " where artikkel_id = %1 and forelder_definisjon is not null and definisjon_id not in (%2, %3, %4)")
                        .arg(art2, other, key("tydingsbolk", 3), child)),
              QStringLiteral("-"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from zyl_leks_brimlex.definisjonsdel where artikkel_id = %1 and definisjon_id in (%2, %3, %4)")
                        .arg(art2, other, key("tydingsbolk", 3), child)),
              QStringLiteral("3"));
    // The destination had no blocks below it, so the moved one gets place 0.
    EXPECT_EQ(value(QStringLiteral("select forelder_definisjon || '@' || rekkefolge from zyl_leks_brimlex.definisjonsdel where definisjon_id = %1")
                        .arg(key("tydingsbolk", 3))),
              other + QStringLiteral("@0"));
    EXPECT_EQ(order(QStringLiteral("definisjonsdel"), QStringLiteral("forelder_definisjon"), QStringLiteral("definisjon_id"),
                    QStringLiteral("tydingsbolk")),
              QStringLiteral("1@0,2@1"));
    // The child now lies in the second article, so the sub-entry crosses over too. Its old list
    // keeps rows 2 and 3 at 1 and 2: numbering starts at the lowest number left, so nothing
    // changes there.
    value(QStringLiteral("select rediger.flytt_underoppslag(artikkel_id => '%1', ny_definisjon_id => %2)").arg(key("underoppslag", 1), child));
    EXPECT_EQ(value(QStringLiteral("select definisjon_id || '@' || rekkefolge from zyl_leks_brimlex.underartikkel where artikkel_id = %1")
                        .arg(key("underoppslag", 1))),
              child + QStringLiteral("@0"));
    EXPECT_EQ(order(QStringLiteral("underartikkel"), QStringLiteral("definisjon_id"), QStringLiteral("artikkel_id"),
                    QStringLiteral("underoppslag")),
              QStringLiteral("2@1,3@2"));
}

// Every refused call is followed by the next in the same transaction, and the blocks and texts are
// compared with their state before the first one.
TEST_F(BrimlexFlyttDb, MovesThatWouldBreakTheArticleAreRefusedAndMoveNothing) {
    const QString b1 = key("tydingsbolk", 1), b2 = key("tydingsbolk", 2);
    const QString root = parent("tydingsbolk");
    // A block of type UNDERTYDING below block 2. It makes a descendant for the test of moving a
    // block into itself, and a destination of a kind that takes neither a NORMALTYDING nor a
    // sub-entry.
    const QString undersense = value(QStringLiteral(
        "insert into zyl_leks_brimlex.definisjonsdel (definisjon_id, forelder_definisjon, artikkel_id, rekkefolge, type)"
        " values (nextval('zyl_leks_brimlex.seq_definisjon_id'), %1, %2, 0, 'UNDERTYDING') returning definisjon_id")
                                         .arg(b2, parent("lemma")));
    // The message is only a part of the error, enough to tell which rule refused the move. The
    // root and an id that does not exist share one message. Key "x1" must be answered with a
    // message of its own that repeats it. Block 1 into block 2 is refused here, where block 2
    // already holds an UNDERTYDING.
    struct Refusal {
        // Made at run time from the planted keys, without the schema, which the loop adds.
        QString call;
        QString message;
    } const refusals[] = {
        {QStringLiteral("flytt_tydingsbolk(definisjon_id => '%1', ny_forelder_definisjon => %1)").arg(b1), QStringLiteral("inn i seg sjølv")},
        {QStringLiteral("flytt_tydingsbolk(definisjon_id => '%1', ny_forelder_definisjon => %2)").arg(b2, undersense),
         QStringLiteral("inn i seg sjølv")},
        {QStringLiteral("flytt_tyding(tyding_id => '%1', ny_definisjon_id => %2)").arg(key("tyding", 1), root), QStringLiteral("Finn ingen tydingsbolk")},
        {QStringLiteral("flytt_tyding(tyding_id => '%1', ny_definisjon_id => 987654)").arg(key("tyding", 1)), QStringLiteral("Finn ingen tydingsbolk")},
        {QStringLiteral("flytt_tydingsbolk(definisjon_id => '%1', ny_forelder_definisjon => %2)").arg(b1, undersense),
         QStringLiteral("kan ikkje flyttast inn i tydingsbolk")},
        {QStringLiteral("flytt_tydingsbolk(definisjon_id => '%1', ny_forelder_definisjon => %2)").arg(b1, b2),
         QStringLiteral("kan ikkje flyttast inn i tydingsbolk")},
        {QStringLiteral("flytt_underoppslag(artikkel_id => '%1', ny_definisjon_id => %2)").arg(key("underoppslag", 1), undersense),
         QStringLiteral("Kan ikkje flytte underoppslaget")},
        {QStringLiteral("flytt_tyding(tyding_id => 'x1', ny_definisjon_id => %1)").arg(b2), QStringLiteral("Ugyldig tyding_id: x1")},
        {QStringLiteral("flytt_tyding(tyding_id => '%1', ny_definisjon_id => 301)").arg(key("tyding", 1)), QStringLiteral("Du kan ikkje endre")},
    };
    // One entry "id<parent@place" for each block, in id order. The root has no parent, and a null
    // would make its entry null and drop it from string_agg, so coalesce writes 0 instead.
    const QString blocks = QStringLiteral("select string_agg(definisjon_id || '<' || coalesce(forelder_definisjon, 0) || '@' || rekkefolge, ','"
                                          " order by definisjon_id) from zyl_leks_brimlex.definisjonsdel where artikkel_id = %1")
                               .arg(parent("lemma"));
    // Also reads text 3001, which lies in block 301, the destination of the last refused call.
    const QString texts = QStringLiteral("select string_agg(tyding_id || '<' || definisjon_id || '@' || rekkefolge, ',' order by tyding_id)"
                                         " from zyl_leks_brimlex.tyding where tyding_id in (%1, 3001)")
                              .arg(key("tyding", 1));
    const QString blocksBefore = value(blocks), textsBefore = value(texts);
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.call.toStdString());
        EXPECT_NE(errorOf(QStringLiteral("select rediger.") + r.call).indexOf(r.message), -1);
    }
    // Compared once after all the calls: a difference means that one of them changed something,
    // without telling which.
    EXPECT_EQ(value(blocks), blocksBefore);
    EXPECT_EQ(value(texts), textsBefore);
}

// Headword and label are matched without regard to case or to spaces around them, and spaces
// inside a label are ignored too: "A2b" and " a 2 B" both give 422. The homograph number must
// match exactly: "Bank" is found with 2 but not with 0. An empty label is an error, not the whole
// article.
TEST_F(BrimlexFlyttDb, ArticlesAndSenseBlocksAreFoundByHomographHeadwordAndLabel) {
    struct Find {
        const char* call;
        // The first character decides how it is read: a digit means an id to compare, anything
        // else a part of the error message. It must not be empty, as the loop looks at that
        // character.
        const char* expected; // the id, or a part of the error
    } const finds[] = {
        {"finn_tydingsbolk(homografnr => 0, ord => ' BLAD ', definisjonsnummer => ' 2 ')", "9702"},
        {"finn_tydingsbolk(homografnr => 0, ord => 'lese', definisjonsnummer => 'A2b')", "422"},
        {"finn_tydingsbolk(homografnr => 0, ord => 'lese', definisjonsnummer => ' a 2 B')", "422"},
        {"finn_tydingsbolk(homografnr => 0, ord => 'lese', definisjonsnummer => 'uo1')", "601"},
        {"finn_tydingsbolk(homografnr => 0, ord => 'lese', definisjonsnummer => 'UO2')", "Fann ingen tydingsbolk \"UO2\" i artikkelen \"lese\""},
        {"finn_tydingsbolk(homografnr => 0, ord => 'blad', definisjonsnummer => '9')", "Fann ingen tydingsbolk \"9\""},
        {"finn_tydingsbolk(homografnr => 0, ord => 'blad', definisjonsnummer => '')", "Fann ingen tydingsbolk"},
        {"finn_artikkel(homografnr => 2, ord => 'Bank')", "7"},
        {"finn_artikkel(homografnr => 0, ord => 'bank')", "Fann ingen artikkel med homografnummer 0 og oppslagsord \"bank\""},
        {"finn_artikkel(homografnr => 0, ord => 'finst ikkje')", "Fann ingen artikkel"},
        {"finn_artikkel(homografnr => 0, ord => 'lese opp')", "Fann ingen artikkel"},
        {"finn_artikkel(homografnr => 1, ord => 'testflytt')", "Fleire artiklar har homografnummer 1"},
    };
    // A second "testflytt" 1.
    value(QStringLiteral("select rediger.ny_artikkel('NORMALARTIKKEL', 'testflytt', 1)"));
    // Runs after the extra article is made: the fixture already has one "testflytt" with homograph
    // number 1, so the last lookup now meets two and must refuse to choose.
    for (const Find& f : finds) {
        SCOPED_TRACE(f.call);
        const QString sql = QStringLiteral("select rediger.") + QString::fromUtf8(f.call);
        const QString expected = QString::fromUtf8(f.expected);
        // An id is compared whole, a message only in part. When the message does not fit, the
        // query is run once more to print what was raised instead.
        if (expected.front().isDigit())
            EXPECT_EQ(value(sql), expected);
        else
            EXPECT_NE(errorOf(sql).indexOf(expected), -1) << errorOf(sql).toStdString();
    }
}

// Each entry reads "name@autogenerert", with 0 for a place entered by hand and 1 for a generated
// one. Places entered by hand must survive every run, and a place that is there by hand is not
// added again as generated: Voss stays "Voss@0" in the upper text.
TEST_F(BrimlexFlyttDb, PlaceListsGetTheLeavesBelowHandEnteredPlacesOnce) {
    // "blad" 1's first text holds Voss and Vestlandet by hand; a second block below sense 2
    // holds Sogn by hand, and a stale generated Voss.
    const QString places = QStringLiteral("select string_agg(s.namn || '@' || t.autogenerert, ',' order by s.namn)"
                                          " from zyl_leks_brimlex.def_tyding_stad t join zyl_leks_brimlex.stad s using (stad_id)"
                                          " where t.tyding_id = %1");
    // Lies below block 9702, so its text is reached only by a run that goes down through the
    // blocks.
    const QString below = value(QStringLiteral(
        "insert into zyl_leks_brimlex.definisjonsdel (definisjon_id, forelder_definisjon, artikkel_id, rekkefolge, type)"
        " values (nextval('zyl_leks_brimlex.seq_definisjon_id'), 9702, 970, 0, 'UNDERTYDING') returning definisjon_id"));
    const QString text = value(QStringLiteral(
        "insert into zyl_leks_brimlex.v_def_tyding (tyding_id, definisjon_id, tydingstekst, er_sitat)"
        " values (nextval('zyl_leks_brimlex.seq_tyding_id'), %1, 'under', 0) returning tyding_id").arg(below));
    // Place 14 is Sogn, by hand, and 11 is Voss, marked as generated though nothing entered by
    // hand in this text leads to it. It shows whether old generated places are cleared.
    value(QStringLiteral("insert into zyl_leks_brimlex.v_def_tyding_stad (tyding_id, stad_id, autogenerert) values (%1, 14, 0), (%1, 11, 1)").arg(text));

    // The runs build on each other. The first three do not reach the lower text, so its stale Voss
    // stays. The fourth goes down and adds Luster but deletes nothing. The fifth starts at 9700,
    // goes down and clears old places, which leaves "Luster@1,Sogn@0". The upper text reads the
    // same each time, so running an expansion again adds nothing twice.
    struct Run {
        const char* call;
        const char* first;  // 9711's places after the run
        const char* deeper; // the lower text's places
    } const runs[] = {
        {"eksp_heimf_liste_for_tyding(tyding_id => 9711, slett_gamle => false)",
         "Hardanger@1,Luster@1,Vestlandet@0,Voss@0", "Sogn@0,Voss@1"},
        {"eksp_heimf_liste_for_tyding(tyding_id => 9711, slett_gamle => true)",
         "Hardanger@1,Luster@1,Vestlandet@0,Voss@0", "Sogn@0,Voss@1"},
        {"eksp_heimf_liste_for_def(definisjon_id => 9702, rekursiv => false, slett_gamle => true)",
         "Hardanger@1,Luster@1,Vestlandet@0,Voss@0", "Sogn@0,Voss@1"},
        {"eksp_heimf_liste_for_def(definisjon_id => 9702, rekursiv => true, slett_gamle => false)",
         "Hardanger@1,Luster@1,Vestlandet@0,Voss@0", "Luster@1,Sogn@0,Voss@1"},
        {"eksp_heimf_liste_for_def(definisjon_id => 9700, rekursiv => true, slett_gamle => true)",
         "Hardanger@1,Luster@1,Vestlandet@0,Voss@0", "Luster@1,Sogn@0"},
    };
    // The order of the runs can't be changed without changing the expected texts, as each starts
    // from what the one before it left.
    for (const Run& r : runs) {
        SCOPED_TRACE(r.call);
        value(QStringLiteral("select rediger.") + QString::fromUtf8(r.call));
        // arg returns a new string and leaves the query text with its marker, so the same one
        // serves both texts.
        EXPECT_EQ(value(places.arg(9711)), QString::fromUtf8(r.first));
        EXPECT_EQ(value(places.arg(text)), QString::fromUtf8(r.deeper));
    }
    // Without the hand-entered region its generated places go only when asked.
    value(QStringLiteral("delete from zyl_leks_brimlex.v_def_tyding_stad where tyding_id = 9711 and stad_id = 13"));
    // Vestlandet, which Hardanger and Luster came from, is gone by now. Without slett_gamle they
    // stay, although nothing in the list leads to them any more.
    value(QStringLiteral("select rediger.eksp_heimf_liste_for_tyding(tyding_id => 9711, slett_gamle => false)"));
    EXPECT_EQ(value(places.arg(9711)), QStringLiteral("Hardanger@1,Luster@1,Voss@0"));
    // Now the old generated places are cleared and nothing is put back, since Voss has no places
    // of its own to add. Voss itself stays because it was entered by hand.
    value(QStringLiteral("select rediger.eksp_heimf_liste_for_tyding(tyding_id => 9711, slett_gamle => true)"));
    EXPECT_EQ(value(places.arg(9711)), QStringLiteral("Voss@0"));
}

} // namespace
