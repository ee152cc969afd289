// The dictionary's server side on the demo database, as the editor's user demo: the
// creating and checking routines of rediger, the referanse and formater routines, the
// views the datasets write, and the demo itself. Nothing is committed.
#include "platform/DataSet.h"
#include "platform/DatabaseError.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"
#include "viewers/dictionary/tests/BrimlexDemoDbTest.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <map>

namespace {

class BrimlexDatabase : public BrimlexDemoDbTest {
protected:
    // The rows of a select as "a|b,c|d".
    QString rows(const QString& sql) {
        // A null becomes "-", and a select without rows gives an empty string. The order is the
        // select's own, so an expectation on several rows needs an order by.
        const platform::PgResult r = session->execute(sql);
        QStringList out;
        for (int row = 0; row < r.rowCount(); ++row) {
            QStringList cells;
            for (int c = 0; c < r.columnCount(); ++c) cells << (r.valueIsNull(row, c) ? QStringLiteral("-") : r.text(row, c));
            out << cells.join(u'|');
        }
        return out.join(u',');
    }
    // What an article made by ny_artikkel holds: type, headword links, root blocks, status,
    // editor, meta links.
    QString article(const QString& id) {
        // "NORMALARTIKKEL|lesar@1/0|1|Ny|ASH|0|0" reads: headword lesar as link 1 with homograph
        // number 0, one root block, status Ny, editor ASH, no meta link on the article and none on
        // its headword. In SQL a null makes the whole concatenation null, so an article without a
        // headword link gives no text at all, not a shorter one.
        return value(QStringLiteral(
            "select a.artikkeltype || '|' || (select string_agg(l.ord || '@' || al.rekkefolge || '/' || l.homografnr, ';')"
            "  from v_artikkel_lemma al join v_lemma l on l.lemma_id = al.lemma_id where al.artikkel_id = a.artikkel_id)"
            " || '|' || (select count(*) from definisjonsdel d where d.artikkel_id = a.artikkel_id and d.forelder_definisjon is null)"
            " || '|' || a.status || '|' || a.redaktor"
            " || '|' || (select count(*) from v_artikkel_metaordboka m where m.artikkel_id = a.artikkel_id)"
            " || '|' || (select count(*) from v_lemma_metaordboka m join v_artikkel_lemma al on al.lemma_id = m.lemma_id"
            "            where al.artikkel_id = a.artikkel_id)"
            " from v_artikkel a where a.artikkel_id = %1").arg(id));
    }
};

TEST_F(BrimlexDatabase, NyArtikkelMakesTheArticleWithItsHeadwordRootBlockStatusAndEditor) {
    struct Case {
        const char* call;
        const char* expected;
    };
    // The type is taken in any of the spellings shown and stored in capitals, and a null homograph
    // number is stored as 0. A metaordbok_id links both the article and its headword, hence 1|1,
    // even when ord is given. For meta article 8 the day decides the form: Nynorsk gives lesar in
    // 1938 but lesare in 1920.
    const Case cases[] = {
        {"artikkeltype => 'normalartikkel', ord => 'lesar', homografnr => 0", "NORMALARTIKKEL|lesar@1/0|1|Ny|ASH|0|0"},
        {"artikkeltype => 'Tilvisingsartikkel', ord => 'bok', homografnr => 2", "TILVISINGSARTIKKEL|bok@1/2|1|Ny|ASH|0|0"},
        {"artikkeltype => 'UNDERARTIKKEL', ord => 'lese inn', homografnr => null", "UNDERARTIKKEL|lese inn@1/0|1|Ny|ASH|0|0"},
        {"artikkeltype => 'normalartikkel', ord => 'lesar', homografnr => 0, metaordbok_id => '8'",
         "NORMALARTIKKEL|lesar@1/0|1|Ny|ASH|1|1"},
        // The headword from the meta article: the form of the language valid on the day,
        // else its first form.
        {"artikkeltype => 'normalartikkel', ord => null, homografnr => 0, metaordbok_id => '8', sprakform => 'NYNORSK', dato => '01-01-1938'",
         "NORMALARTIKKEL|lesar@1/0|1|Ny|ASH|1|1"},
        {"artikkeltype => 'normalartikkel', ord => null, homografnr => 0, metaordbok_id => '8', sprakform => 'nynorsk', dato => '15-06-1920'",
         "NORMALARTIKKEL|lesare@1/0|1|Ny|ASH|1|1"},
        {"artikkeltype => 'normalartikkel', ord => null, homografnr => 0, metaordbok_id => '8', sprakform => 'Riksmål'",
         "NORMALARTIKKEL|leser@1/0|1|Ny|ASH|1|1"},
        {"artikkeltype => 'normalartikkel', ord => null, homografnr => 0, metaordbok_id => '8'",
         "NORMALARTIKKEL|leser@1/0|1|Ny|ASH|1|1"},
    };
    // All cases run in one transaction, so lesar with homograph number 0 is made several times
    // over, and the routine must not refuse it as a duplicate.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const QString id = value(QStringLiteral("select rediger.ny_artikkel(%1)").arg(QString::fromUtf8(c.call)));
        EXPECT_GE(id.toLongLong(), 10000);
        EXPECT_EQ(article(id), QString::fromUtf8(c.expected));
    }
    // The count after the rollback shows that the new articles are gone, and that the demo itself
    // has no ids from 10000 up, which the check on the id above relies on.
    session->rollback();
    EXPECT_EQ(value("select count(*) from v_artikkel where artikkel_id >= 10000"), "0");
}

TEST_F(BrimlexDatabase, NyArtikkelRefusesNamingTheValueAndLeavesNothing) {
    struct Case {
        const char* user;
        const char* call;
        const char* message;
    };
    // Each call has one thing wrong. In the last it is only the login: the same call goes through
    // for demo in the test of NyArtikkel above. The message repeats the value as it was given, so
    // "fisk" is expected in lower case although types are stored in capitals.
    const Case cases[] = {
        {"demo", "artikkeltype => 'fisk', ord => 'lesar', homografnr => 0", "Ukjend artikkeltype: fisk"},
        {"demo", "artikkeltype => 'normalartikkel', ord => null, homografnr => 0", "Artikkelen manglar oppslagsord"},
        {"demo", "artikkeltype => 'normalartikkel', ord => 'x', homografnr => 0, metaordbok_id => '999'",
         "Ukjend metaordboksartikkel: 999"},
        {"demo", "artikkeltype => 'normalartikkel', ord => null, homografnr => 0, metaordbok_id => 'åtte'",
         "Ukjend metaordboksartikkel: åtte"},
        {"demo", "artikkeltype => 'normalartikkel', ord => null, homografnr => 0, metaordbok_id => '8', sprakform => 'Nynorsk', dato => '1938'",
         "Ugyldig dato: 1938"},
        {"zyltest", "artikkeltype => 'normalartikkel', ord => 'lesar', homografnr => 0",
         "Brukaren zyltest er ikkje registrert som person i ordboka"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        std::unique_ptr<platform::Session> own = testsupport::connectedSession(QString::fromUtf8(c.user));
        platform::Session& s = *own;
        // Articles and headwords are counted as "articles/headwords". The tables carry their
        // schema because this test sets no search path on its sessions.
        const QString before = value(s, "select count(*) || '/' || (select count(*) from zyl_leks_brimlex.lemma) from zyl_leks_brimlex.artikkel");
        EXPECT_TRUE(errorOf([&] { s.execute(QStringLiteral("select rediger.ny_artikkel(%1)").arg(QString::fromUtf8(c.call))); })
                        .contains(QString::fromUtf8(c.message)));
        // Counted before the rollback, so a headword or article that the refused call had left in
        // the transaction would show up. The session must therefore accept a statement after the
        // failed one.
        EXPECT_EQ(value(s, "select count(*) || '/' || (select count(*) from zyl_leks_brimlex.lemma) from zyl_leks_brimlex.artikkel"), before);
        s.rollback();
    }
}

TEST_F(BrimlexDatabase, KanEndreArtikkelAsksForTheResponsibleEditorAndAChangeableStatus) {
    struct Case {
        const char* user;
        const char* setUp;   // run first, inside the test's transaction
        const char* article;
        const char* expected;
    };
    // An article that does not exist and a login that is no person both give 0, not an error. Til
    // korrektur still allows changes and Ferdig ends them, which is why the two status cases
    // differ only in their last step.
    const Case cases[] = {
        {"demo", "", "1", "1"},                                   // bok: ASH, Under arbeid
        {"demo", "", "2", "1"},                                   // bokhandel: ASH, Ny
        {"demo", "", "3", "0"},                                   // bokstav: KNU
        {"demo", "", "4", "0"},                                   // lese: Ferdig
        {"demo", "", "424242", "0"},
        {"zyltest", "", "1", "0"},                                // no person
        {"demo", "select rediger.sett_status(1, 'Til korrektur')", "1", "1"},
        {"demo", "select rediger.sett_status(1, 'Til korrektur'); select rediger.sett_status(1, 'Ferdig')", "1", "0"},
        // An earlier editor is no longer responsible.
        {"demo", "select rediger.sett_redaktor(1, 'KNU')", "1", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.setUp + " " + c.article);
        std::unique_ptr<platform::Session> own = testsupport::connectedSession(QString::fromUtf8(c.user));
        own->execute(QStringLiteral("set search_path = zyl_leks_brimlex, zyl_metadata, public, oracle"));
        // setUp may hold two statements, so it goes through executeScript. An empty one is
        // skipped.
        if (*c.setUp) own->executeScript(QString::fromUtf8(c.setUp));
        // Asked on the session that ran setUp, since no other session sees the uncommitted status
        // or editor; the rollback then gives the article back as it was.
        EXPECT_EQ(value(*own, QStringLiteral("select rediger.kan_endre_artikkel(%1)").arg(c.article)), c.expected);
        own->rollback();
    }
}

TEST_F(BrimlexDatabase, TabellStotterListsTheTablesOfEachKind) {
    // Every id stands between two # marks, so a search for "#1000#" cannot hit part of a longer
    // id. The last entry repeats def_tyding_kryssref in capitals and must give the same list; the
    // map keeps both, as its keys are compared with case.
    const std::map<QString, QString> expected = {
        {"lemma_metaordboka", "#1100#"}, {"def_tyding_belegg", "#1200#1500#"}, {"def_tyding_litt_belegg", "#1200#1500#"},
        {"def_tyding_stad_belegg", "#1200#1500#"}, {"def_tyding_kryssref", "#1000#1001#"},
        {"def_samansetting_kryssref", "#1000#"}, {"hp_uttale_belegg", "#1200#1500#"},
        {"hp_skriftform_form_belegg", "#1200#1500#"}, {"hp_skriftform_belegg", "#1200#1500#"},
        {"hp_eldre_kjelde_belegg", "#1200#1500#"}, {"hp_etymologi_litt_belegg", "#1200#1500#"},
        {"hp_etymologi_spraak_belegg", "#1200#1500#"}, {"hp_maalfoere_form_belegg", "#1200#1500#"},
        {"hp_maalfoere_belegg", "#1200#1500#"},
        {"boyingsform", "#1000#1001#"}, {"ukjend_slag", ""}, {"DEF_TYDING_KRYSSREF", "#1000#1001#"},
    };
    for (const auto& [kind, list] : expected)
        EXPECT_EQ(value(QStringLiteral("select referanse.tabell_stotter('%1') stotter from dual").arg(kind)), list) << kind.toStdString();
}

TEST_F(BrimlexDatabase, TittelFraObjektidTitlesByTheTablesQuery) {
    // The object id may come as text or as a number. A sense is titled by its article's headword
    // and its sense number, as in "lese A2" for 412. When no object or table is found, the id
    // itself is returned in brackets, and an id that looks like SQL is treated as plain text in
    // the same way.
    const std::map<QString, QString> expected = {
        {"1000, '1'", "bok"},
        {"1000, 5", "I bank"},
        {"1001, '412'", "lese A2"},
        {"1001, 101", "bok 1"},
        {"1100, '8'", "leser"},
        {"2200, '3'", "Systemsaker 3"},          // no query: display name and key
        {"1000, '424242'", "[424242]"},
        {"1000, '1; drop table artikkel'", "[1; drop table artikkel]"},
        {"424242, '5'", "[5]"},
    };
    for (const auto& [arguments, title] : expected)
        EXPECT_EQ(value(QStringLiteral("select referanse.tittel_fra_objektid(%1)").arg(arguments)), title) << arguments.toStdString();
    // Reads artikkel once more after the case with "drop table" in its id; the select would fail
    // if the table were gone.
    EXPECT_EQ(value("select count(*) from artikkel"), value("select count(*) from v_artikkel"));
}

TEST_F(BrimlexDatabase, ArtikkelOppslagJoinsTheHeadwordsAfterTheHomographNumber) {
    // The comma between the two titles comes from rows(), while the ", " expected further down is
    // part of one title.
    EXPECT_EQ(rows("select formater.artikkel_oppslag(artikkel_id) from v_artikkel where ord = 'bank' order by 1"), "I bank,II bank");
    EXPECT_EQ(value("select formater.artikkel_oppslag(1)"), "bok");
    // Links in an order the routines would not make, planted in the base tables.
    std::unique_ptr<platform::Session> owner = testsupport::connectedSession(QStringLiteral("zyltest"));
    // Homograph number 3 on baank and link orders 3 and 2, inserted in the opposite order, let the
    // expectations below tell link order from insertion order.
    owner->executeScript(
        "insert into zyl_leks_brimlex.lemma (lemma_id, ord, homografnr) values (9001, 'bøk', 0), (9002, 'baank', 3);"
        "insert into zyl_leks_brimlex.artikkel_lemma (artikkel_id, lemma_id, rekkefolge) values (5, 9001, 3), (5, 9002, 2);");
    // The numeral comes from the first headword alone: bank gives I, and baank in second place
    // does not show its 3. The titles are read on the owner's session because the planted rows are
    // not committed.
    EXPECT_EQ(value(*owner, "select formater.artikkel_oppslag(5)"), "I bank, baank, bøk");
    // With bank's link gone, baank moves to the front and its 3 becomes the numeral: "III baank,
    // bøk".
    owner->execute("delete from zyl_leks_brimlex.artikkel_lemma where artikkel_id = 5 and lemma_id = 5");
    EXPECT_EQ(value(*owner, "select formater.artikkel_oppslag(5)"), "III baank, bøk");
    // An article without headword links is titled by its id in brackets, and the view must still
    // list it, with a null ord.
    owner->execute("delete from zyl_leks_brimlex.artikkel_lemma where artikkel_id = 5");
    EXPECT_EQ(value(*owner, "select formater.artikkel_oppslag(5)"), "[5]");
    EXPECT_EQ(value(*owner, "select oppslag || '|' || coalesce(ord, '-') from zyl_leks_brimlex.v_artikkel where artikkel_id = 5"),
              "[5]|-");
    owner->rollback();
}

// A view the datasets write: what a new row gets, which field an update changes, the
// computed field it also sets (ignored), and the key that finds the row again.
struct WritableView {
    // Has to end in the view's name and a one-word alias, because the test cuts the name out of
    // this text.
    const char* select;
    std::map<QString, QVariant> insert;
    // Must find the new row and no other, and must not be the field the update changes, since the
    // same condition is used after the insert, the update and the delete. Sense 1002, for
    // instance, can serve as a key only as long as the demo gives it no literature.
    const char* key;                 // field whose value finds the row
    QVariant keyValue;
    QString updateField;
    QVariant updateValue;
    QString computedField;           // empty when the view has none
};

TEST_F(BrimlexDatabase, WritableViewsTakeInsertUpdateAndDeleteByRowId) {
    // Each inserts, updates and deletes a part of demo's article 1.
    const WritableView views[] = {
        {"select t.* from v_def_tyding_kryssref t",
         {{"REF_ID", 9001}, {"TYDING_ID", 1001}, {"REF_TABELL_ID", 1000}, {"REF_OBJEKT", "1"}, {"INLINE", 0}},
         "REF_ID", 9001, "REF_OBJEKT", "2", "REF_TITTEL"},
        {"select t.* from v_def_samansetting_kryssref t",
         {{"REF_ID", 9001}, {"REKKJE_ID", 1}, {"REF_TABELL_ID", 1000}, {"REF_OBJEKT", "4"}},
         "REF_ID", 9001, "REKKEFOLGE", 3, "REF_TITTEL"},
        {"select t.* from v_boyingsform t",
         {{"LEMMA_ID", 1}, {"GRM_NR", 1}, {"ORDKLASSE", "substantiv"}, {"PARADIGMEGRUPPE", "-"}, {"PARADIGMENUMMER", 1},
          {"TILSTAND", "eb"}, {"BOYINGSFORM", "boki"}},
         "BOYINGSFORM", "boki", "REF_TABELL_ID", 1000, "REF_TITTEL"},
        {"select t.* from v_def_tyding_litteratur t", {{"TYDING_ID", 1002}, {"BIBL_ID", 2}},
         "TYDING_ID", 1002, "SPESIFISERING", "s. 4", "KODE"},
        {"select t.* from v_hp_eldre_kjelde t", {{"EK_ID", 9001}, {"ARTIKKEL_ID", 1}, {"BIBL_ID", 2}},
         "EK_ID", 9001, "INNLEIING", "jf.", "KODE"},
        {"select t.* from v_hp_skriftform_kjelde t", {{"SF_KJELDE_ID", 9001}, {"SF_FORM_ID", 1}, {"BIBL_ID", 3}},
         "SF_KJELDE_ID", 9001, "SPESIFISERING", "s. 9", "KODE"},
        {"select t.* from v_hp_maalfoere_kjelde t", {{"MF_KJELDE_ID", 9001}, {"MF_FORM_ID", 1}, {"BIBL_ID", 3}},
         "MF_KJELDE_ID", 9001, "SPESIFISERING", "s. 9", "KODE"},
        {"select t.* from v_hp_etymologi_litteratur t", {{"EL_ID", 9001}, {"ARTIKKEL_ID", 1}, {"BIBL_ID", 1}},
         "EL_ID", 9001, "SPESIFISERING", "s. 2", "KODE"},
        {"select t.* from v_hp_etymologi_spraak t", {{"ES_ID", 9001}, {"ARTIKKEL_ID", 1}, {"SPRAAK_KODE", "ty."}, {"FORM", "Buchstabe"}},
         "ES_ID", 9001, "SPRAAK_KODE", "norr.", "SPRAAK"},
        {"select t.* from v_hp_etymologi_tilvising t",
         {{"REF_ID", 9001}, {"ARTIKKEL_ID", 1}, {"REF_TABELL_ID", 1000}, {"REF_OBJEKT", "1"}},
         "REF_ID", 9001, "TILVISINGTEKST", "sjå", "REF_TITTEL"},
        {"select t.* from v_def_tyding_belegg t",
         {{"REF_ID", 9001}, {"TYDING_ID", 1001}, {"REF_TABELL_ID", 1200}, {"REF_OBJEKT", "1873"}},
         "REF_ID", 9001, "REKKEFOLGE", 4, "REF_TITTEL"},
        {"select t.* from v_def_tyding_litt_belegg t",
         {{"REF_ID", 9001}, {"TYDING_ID", 1001}, {"BIBL_ID", 1}, {"REF_TABELL_ID", 1200}, {"REF_OBJEKT", "1873"}},
         "REF_ID", 9001, "REKKEFOLGE", 4, "REF_TITTEL"},
        {"select t.* from v_def_tyding_stad_belegg t",
         {{"REF_ID", 9001}, {"TYDING_ID", 1001}, {"STAD_ID", 11}, {"REF_TABELL_ID", 1200}, {"REF_OBJEKT", "1873"}},
         "REF_ID", 9001, "REKKEFOLGE", 4, "REF_TITTEL"},
        {"select t.* from v_sorterar_data t", {{"REF_ID", 9001}, {"SORTERAR_ID", 1}, {"REF_TABELL_ID", 1001}, {"REF_OBJEKT", "101"}},
         "REF_ID", 9001, "REF_OBJEKT", "102", "REF_TITTEL"},
        {"select t.* from v_def_tyding t", {{"TYDING_ID", 9001}, {"DEFINISJON_ID", 101}, {"TYDINGSTEKST", "teikn"}, {"REKKEFOLGE", 9}},
         "TYDING_ID", 9001, "TYDINGSTEKST", "bokstav i alfabetet", {}},
        {"select t.* from v_hp_uttale t", {{"UTT_ID", 9001}, {"ARTIKKEL_ID", 1}, {"UTTALE", "bo:kstav"}},
         "UTT_ID", 9001, "REKKEFOLGE", 1, {}},
    };
    for (const WritableView& v : views) {
        SCOPED_TRACE(v.select);
        platform::DataSet d;
        d.setSession(session.get());
        // Each post stays in the open transaction, so nothing reaches the demo for good.
        d.setCommitOnPost(false);
        d.setSql(QString::fromUtf8(v.select));
        d.open();
        // Takes the second word from the end: "select t.* from v_hp_uttale t" gives v_hp_uttale.
        const QString view = QString::fromUtf8(v.select).section(u' ', -2, -2);
        // The key value is quoted even when it is a number; PostgreSQL reads such a literal as the
        // column's type.
        const QString where = QStringLiteral(" from %1 where %2 = '%3'").arg(view, QString::fromUtf8(v.key), v.keyValue.toString());

        d.append();
        // The map runs through the fields by name, not in the order listed above, so REF_OBJEKT is
        // set before REF_TABELL_ID.
        for (const auto& [field, fieldValue] : v.insert) d.fieldByName(field)->setValue(fieldValue);
        d.post();
        EXPECT_EQ(value("select count(*)" + where), "1");
        // The edit below goes on with the posted record without reopening the dataset, so the post
        // must have brought the row id the database gave it.
        EXPECT_FALSE(d.fieldByName("ROWID")->isNull());

        d.edit();
        d.fieldByName(v.updateField)->setValue(v.updateValue);
        // The dataset may send a title or code along with the real change. The view has to accept
        // the update and drop that value.
        if (!v.computedField.isEmpty()) d.fieldByName(v.computedField)->setValue(QStringLiteral("ignored"));
        d.post();
        EXPECT_EQ(value("select " + v.updateField + where), v.updateValue.toString());
        if (!v.computedField.isEmpty()) {
            // Shows only that the written text did not stick, not that the computed value is
            // right.
            EXPECT_NE(value("select " + v.computedField + where), "ignored");
        }

        d.deleteRecord();
        EXPECT_EQ(value("select count(*)" + where), "0");
    }
}

TEST_F(BrimlexDatabase, PublicationFlagsHoldUnlessAnArticleSaysOtherwise) {
    // The starting point for article 4: on the net, not on paper.
    EXPECT_EQ(rows("select publisering, verdi from v_artikkel_publ_invertert where artikkel_id = 4 order by rekkefolge"),
              "Nett|1,Papir|0");
    // "lese" is finished; its editor takes it back to change it.
    session->execute("select rediger.sett_status(4, 'Under arbeid')");
    // Article 1 is Under arbeid already and needs no change of status first.
    session->execute("update v_artikkel_publ_invertert set verdi = 0 where artikkel_id = 1 and publisering = 'Nett'");
    session->execute("update v_artikkel_publ_invertert set verdi = 1 where artikkel_id = 4 and publisering = 'Papir'");
    // Only Nett of article 1 and Papir of article 4 were written. Article 4 keeps its Nett at 1,
    // so setting one flag must not disturb the other flag of the same article.
    EXPECT_EQ(rows("select artikkel_id, publisering, verdi from v_artikkel_publ_invertert"
                   " where artikkel_id in (1, 4) order by 1, rekkefolge"),
              "1|Nett|0,1|Papir|1,4|Nett|1,4|Papir|1");
}

TEST_F(BrimlexDatabase, ADuplicateReferenceRaisesTheUniqueKeyError) {
    struct Case {
        const char* insert;
    };
    // The clash is in what the reference points to, not in ref_id. The test of the writable views
    // inserts 9001 for sense 1001 and table 1000 with object '1' and succeeds, while object '3' is
    // refused because the demo already has that reference.
    const Case cases[] = {
        {"insert into v_def_tyding_kryssref (ref_id, tyding_id, ref_tabell_id, ref_objekt) values (9001, 1001, 1000, '3')"},
        {"insert into v_def_samansetting_kryssref (ref_id, rekkje_id, ref_tabell_id, ref_objekt) values (9001, 1, 1000, '2')"},
        {"insert into v_lemma_metaordboka (lemma_id, ref_id, ref_tabell_id, ref_objekt) values (1, 9001, 1100, '1')"},
        {"insert into v_sorterar_data (ref_id, sorterar_id, ref_tabell_id, ref_objekt) values (9001, 1, 1000, '2')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.insert);
        try {
            // The cases follow each other without a rollback, so the session must stay usable
            // after a failed insert.
            session->execute(QString::fromUtf8(c.insert));
            // Without this line an insert that goes through would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const platform::DatabaseError& e) {
            // 23505 is PostgreSQL's unique_violation. The exception carries a number of its own
            // beside it, and both are checked.
            EXPECT_EQ(e.sqlState(), "23505");
            EXPECT_EQ(e.errorCode(), 1);
        }
    }
}

TEST_F(BrimlexDatabase, SenseNumbersComeFromTheView) {
    // Article 4 has lettered top blocks, with numbers below them and small letters below those;
    // article 1 has plain numbers at the top.
    EXPECT_EQ(rows("select fullt_defnr from v_definisjonsdel where artikkel_id = 4 order by fullt_defnr"), "A,A1,A2,A2a,A2b,A3,B");
    EXPECT_EQ(rows("select fullt_defnr from v_definisjonsdel where artikkel_id = 1 order by rekkefolge"), "1,2");
    // The view leaves out the root block that each new article gets in definisjonsdel, so the
    // blocks right below the root are the top ones.
    EXPECT_EQ(value("select count(*) from v_definisjonsdel where forelder_definisjon is null"), "0");
    // Without a NORMALTYDING below a top block, the top blocks are numbers again.
    std::unique_ptr<platform::Session> owner = testsupport::connectedSession(QStringLiteral("zyltest"));
    // 412 is A2, as its title "lese A2" shows. A2a and A2b leave the view together with it, and
    // the former A and B are then numbered 1 and 2.
    owner->execute("delete from zyl_leks_brimlex.definisjonsdel where definisjon_id in (411, 412, 413)");
    EXPECT_EQ(value(*owner, "select string_agg(fullt_defnr, ',' order by fullt_defnr) from zyl_leks_brimlex.v_definisjonsdel"
                            " where artikkel_id = 4"),
              "1,2");
    owner->rollback();
}

// The demo's tables as one text, rowids included.
QString demoContents(platform::Session& s) {
    // regclass writes a name with its schema only when the table is not found through the search
    // path, and quotes it where needed, so the text can go straight into the next select. Relkind
    // 'r' takes ordinary tables and leaves out the views.
    const platform::PgResult tables = s.execute(
        "select c.oid::regclass::text from pg_catalog.pg_class c"
        " where c.relnamespace in ('zyl_leks_brimlex'::regnamespace, 'zyl_leks_metaordbok'::regnamespace,"
        "                          'zyl_leks_setlark'::regnamespace) and c.relkind = 'r'"
        // The fixtures run as this login: a table it holds no right on is out of their reach,
        // and one it may write but not read fails the hash loudly.
        "   and pg_catalog.has_table_privilege(c.oid, 'select, insert, update, delete, truncate') order by 1");
    QString all;
    for (int i = 0; i < tables.rowCount(); ++i) {
        const QString table = tables.text(i, 0);
        // One line per table, its name and a hash of its rows, so a failed comparison names the
        // table that changed. The rows are sorted as text, which keeps their physical order out of
        // the hash. An empty table would give null, and coalesce turns that into a hash like the
        // others.
        all += table + ':' + s.execute(QStringLiteral("select md5(coalesce(string_agg(t::text, ',' order by t::text), '')) from %1 t").arg(table)).text(0, 0) + '\n';
    }
    return all;
}

TEST_F(BrimlexDatabase, TheDemoLoadsAgainWithoutChange) {
    std::unique_ptr<platform::Session> owner = testsupport::connectedSession(QStringLiteral("zyltest"));
    const QString before = demoContents(*owner);
    // Guards the comparisons below: if no table were listed, two empty texts would be equal and
    // the test would pass without checking anything. The schema in the name also means that
    // zyl_leks_brimlex must not be on this session's search path.
    EXPECT_TRUE(before.contains("zyl_leks_brimlex.artikkel:"));
    // Every script is measured against the contents from before the first one, so each must bring
    // back the same rows with the same rowids, not merely undo what the script before it did.
    for (const char* fixture : {"90_brimlex_10_demo.sql", "99_brimlex_hakeparentes_demo.sql", "99_brimlex_hp_lister.sql"}) {
        SCOPED_TRACE(fixture);
        QFile demo(QStringLiteral(ZYL_SOURCE_DIR "/db/fixtures/") + QString::fromLatin1(fixture));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        owner->executeScript(QString::fromUtf8(demo.readAll()));
        EXPECT_EQ(demoContents(*owner), before);
    }
    // The scripts ran in the owner's open transaction, and this takes back all they wrote,
    // provided they hold no commit of their own.
    owner->rollback();
}

} // namespace
