// The server side of creating and deleting tree parts as the editor's user demo: each
// routine's result and refusals, in one transaction that is rolled back.
#include "platform/DatabaseError.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"
#include "viewers/dictionary/tests/BrimlexDemoDbTest.h"

#include <gtest/gtest.h>

namespace {

class BrimlexTreeOperasjonarDb : public BrimlexDemoDbTest {
protected:
    // The first value of the statement, or "!" and the database's message (a failing
    // statement is rolled back alone).
    QString run(const QString& sql) {
        try {
            const platform::PgResult r = session->execute(sql);
            if (r.rowCount() == 0)
                return QStringLiteral("<no row>");
            return r.valueIsNull(0, 0) ? QStringLiteral("-") : r.text(0, 0);
        } catch (const platform::DatabaseError& e) {
            return QStringLiteral("!") + e.message();
        }
    }
};

TEST_F(BrimlexTreeOperasjonarDb, RoutinesCreateLastAndRefuseWhatTheTreeWouldNotOffer) {
    const struct {
        const char* sql;
        const char* expected;   // "!" + the start of the refusal, or the value
    } cases[] = {
        {"select referanse.tabell_stotter('hp_uttale_belegg')", "#1200#1500#"},
        {"select rediger.ny_tydingsbolk('100', 'NORMALTYDING') = currval('seq_definisjon_id')", "t"},
        {"select fullt_defnr from v_definisjonsdel where definisjon_id = currval('seq_definisjon_id')", "3"},
        {"select definisjon_id = currval('seq_definisjon_id') from v_definisjonsdel where artikkel_id = 1 "
         "order by rekkefolge desc, definisjon_id desc limit 1", "t"},
        {"select rediger.ny_tydingsbolk('101', 'normaltyding') > 0", "t"},
        {"select type from v_definisjonsdel where definisjon_id = currval('seq_definisjon_id')", "NORMALTYDING"},
        {"select rediger.ny_tydingsbolk('101', 'UNDERTYDING')", "!Kan ikkje lage ny undertyding"},
        {"select rediger.ny_tydingsbolk('101', 'ROT')", "!Ukjend tydingstype: ROT"},
        {"select rediger.ny_tydingsbolk('1); drop table x; --', 'NORMALTYDING')", "!Ugyldig tydingsbolk-id"},
        {"select rediger.ny_tydingsbolk('301', 'NORMALTYDING')", "!Du kan ikkje endre denne artikkelen"},
        {"select rediger.ny_underartikkel('101', 'x', 0)", "!Kan ikkje lage underoppslag"},
        {"select rediger.ny_tydingstekst('101', '  ')", "!Teksten kan ikkje vere tom"},
        {"select rediger.ny_tydingstekst('101', 'ny') > 0", "t"},
        {"select tydingstekst || rekkefolge from v_def_tyding where tyding_id = currval('seq_tyding_id')", "ny2"},
        {"select rediger.ny_doemetekst('101', 'døme') > 0", "t"},
        {"select er_sitat from v_def_doeme where tyding_id = currval('seq_tyding_id')", "1"},
        {"select rediger.ny_hp_uttale('1', '')", "!Teksten kan ikkje vere tom"},
        {"select rediger.ny_hp_uttale('1', 'bu:k') > 0", "t"},
        {"select uttale from v_hp_uttale where utt_id = currval('seq_hp_uttale_id')", "bu:k"},
        {"select rediger.ny_hp_malfoere('1', '') > 0", "t"},
        {"select rediger.ny_hp_mf_ukat(currval('seq_hp_maalfoere_id')::text, '') > 0", "t"},
        {"select rediger.ny_hp_mf_form(currval('seq_hp_mf_ukatid')::text, ' ')", "!Teksten kan ikkje vere tom"},
        {"select rediger.ny_hp_mf_form(currval('seq_hp_mf_ukatid')::text, 'bokje') > 0", "t"},
        {"select form from v_hp_maalfoere_form where mf_form_id = currval('seq_hp_mf_formid')", "bokje"},
        {"select rediger.ny_hp_skriftform_form(rediger.ny_hp_skriftform('1', null)::text, 'bouk') > 0", "t"},
        {"select rediger.ref_hp_uttale_belegg_ny(currval('seq_hp_uttale_id')::text, 1200, '1873') > 0", "t"},
        {"select ref_objekt from v_hp_uttale_belegg where ref_id = currval('seq_belegg_refid')", "1873"},
        {"select rediger.ref_hp_uttale_belegg_ny(currval('seq_hp_uttale_id')::text, 1200, '1873')", "!duplicate key"},
        {"select rediger.ref_hp_uttale_belegg_ny(currval('seq_hp_uttale_id')::text, 1000, '3')", "-1"},
        {"select rediger.ref_hp_maalfoere_form_ny(currval('seq_hp_mf_formid')::text, 1200, '1876') > 0", "t"},
        // Bracket-part attestations are made by the routine alone; written straight into
        // the views, a table the kind does not list is refused too.
        {"insert into v_hp_uttale_belegg (del_id, ref_id, ref_tabell_id, ref_objekt) "
         "values (currval('seq_hp_uttale_id')::text, nextval('seq_belegg_refid'), 1200, '1874')",
         "!permission denied for view v_hp_uttale_belegg"},
        {"insert into v_def_tyding_belegg (tyding_id, ref_id, ref_tabell_id, ref_objekt) "
         "values (1001, nextval('seq_belegg_refid'), 1001, '301')", "!Tabell 1001 kan ikkje refererast her"},
        {"insert into v_def_tyding_belegg (tyding_id, ref_id, ref_tabell_id, ref_objekt) "
         "values (1001, nextval('seq_belegg_refid'), 1500, '1')", "<no row>"},
        {"update v_def_tyding_belegg set ref_tabell_id = 1100 where ref_id = currval('seq_belegg_refid')",
         "!Tabell 1100 kan ikkje refererast her"},
        {"insert into v_lemma_metaordboka (lemma_id, ref_id, ref_tabell_id, ref_objekt) "
         "values (1, nextval('seq_lemma_metaordboka_refid'), 1200, '1873')", "!Tabell 1200 kan ikkje refererast her"},
        {"insert into v_lemma_metaordboka (lemma_id, ref_id, ref_tabell_id, ref_objekt) "
         "values (1, nextval('seq_lemma_metaordboka_refid'), 1100, '2')", "<no row>"},
        {"select count(*) from v_lemma_metaordboka where lemma_id = 1", "2"},
        {"select rediger.slett_artikkel(1)", "!Kan ikkje slette: 3 tilvisingar peikar hit"},
        {"select rediger.slett_tydingsbolk('101')", "!Kan ikkje slette: 1 tilvisingar peikar hit"},
        {"select rediger.slett_tydingsbolk('100')", "!Rotbolken kan ikkje slettast"},
        {"select rediger.slett_underartikkel(1)", "!Finn ikkje underoppslag 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString result = run(QString::fromUtf8(c.sql));
        const QString expected = QString::fromUtf8(c.expected);
        if (expected.startsWith(QLatin1Char('!')))
            EXPECT_TRUE(result.startsWith(expected) || result.contains(expected.mid(1))) << result.toStdString();
        else
            EXPECT_EQ(result, expected);
    }
}

TEST_F(BrimlexTreeOperasjonarDb, DeletesTakeEverythingBelowAndKeepSharedLemmas) {
    // A sense block with a text, an attestation and a sub-entry below it goes whole.
    const QString block = run(QStringLiteral("select rediger.ny_tydingsbolk('100', 'NORMALTYDING')"));
    const QString subEntry = run(QStringLiteral("select rediger.ny_underartikkel('%1', 'bokbind', 0)").arg(block));
    EXPECT_EQ(run(QStringLiteral("select artikkeltype from v_artikkel where artikkel_id = %1").arg(subEntry)),
              QStringLiteral("UNDERARTIKKEL"));
    // An id, whatever the sequence stands at after earlier runs on this database.
    EXPECT_GT(run(QStringLiteral("select rediger.ny_tydingsbolk('%1', 'UNDERTYDING')").arg(block)).toLongLong(), 0);
    EXPECT_EQ(run(QStringLiteral("select rediger.slett_tydingsbolk('%1')").arg(block)), QStringLiteral(""));
    EXPECT_EQ(run(QStringLiteral("select count(*) from v_artikkel where artikkel_id = %1").arg(subEntry)),
              QStringLiteral("0"));
    EXPECT_EQ(run(QStringLiteral("select count(*) from v_lemma where ord = 'bokbind'")), QStringLiteral("0"));

    // A sub-entry goes with its own lemma; a lemma another article links stays.
    const QString block2 = run(QStringLiteral("select rediger.ny_tydingsbolk('100', 'NORMALTYDING')"));
    const QString second = run(QStringLiteral("select rediger.ny_underartikkel('%1', 'bokrygg', 0)").arg(block2));
    run(QStringLiteral("select rediger.ny_kopling_artikkel_lemma('2', 9, lemma_id, null, null, null, null) "
                       "from v_artikkel_lemma where artikkel_id = %1").arg(second));
    EXPECT_EQ(run(QStringLiteral("select rediger.slett_underartikkel(%1)").arg(second)), QStringLiteral(""));
    EXPECT_EQ(run(QStringLiteral("select count(*) from v_artikkel where artikkel_id = %1").arg(second)),
              QStringLiteral("0"));
    EXPECT_EQ(run(QStringLiteral("select count(*) from v_lemma where ord = 'bokrygg'")), QStringLiteral("1"));
    EXPECT_EQ(run(QStringLiteral("select rediger.slett_underartikkel(6)")),
              QStringLiteral("!Du kan ikkje endre denne artikkelen"));
}

} // namespace
