// Who may write what on the server. Every INSERT, UPDATE (of any column), DELETE and
// TRUNCATE that the program's roles hold on a relation of the project is read from the
// catalogue and compared with the list below, each right with its reason: a right not
// listed is a hole, a listed one gone means the list no longer says what the program
// relies on. The renderer's relations are read by no role at all.
#include "platform/DatabaseError.h"
#include "platform/Session.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace {

// The tests in this code hold the rights the server really grants against what the program relies
// on, at three depths. The first reads the roles' rights from the catalogue and compares them, as
// sets of text lines, with a fixed list. The second takes the writes the editors' roles hold
// beyond an ordinary user and tries each as both kinds of login; the third checks which roles a
// schema enables. The last runs real statements as several logins and compares a row count, a
// value or an SQLSTATE. Attempted writes are rolled back, so one open session can serve many
// attempts.
struct Allowed {
    // Schema and relation joined by a dot, without quotes, because the catalogue query joins
    // nspname and relname just so. A different spelling of the same relation would be reported
    // twice, once as held but not listed and once as listed but no longer held.
    const char* relation;
    // A right that PUBLIC holds is reported under "public" alone and left out for the other roles,
    // so it would need a single entry here, not one for each role. No entry names "public" now,
    // which means that any write right given to PUBLIC fails the test.
    const char* role;   // "public" or a role without login
    // Split at the commas with nothing trimmed, so a space after a comma would become part of the
    // right's name and match nothing. The order within the string is free, since each right
    // becomes a line of its own in a set.
    const char* rights; // comma-separated
    // Kept for the reader: the comparison uses only the other three fields, so changing a reason
    // cannot change the test's result. Several entries share one constant when the same reason
    // covers them.
    const char* why;
};

// Used for relations where the editor's role holds all three rights. The grant alone says nothing
// about whose article may be changed; that is the trigger's work, and the cases in writeCases try
// it, for instance with sense 1001 accepted and 3001 refused for the same login.
constexpr const char* kEditorWrites = "the article editor writes it; its trigger checks the row's article";
// Used for relations with UPDATE alone. If INSERT or DELETE were granted on one of them, it would
// show as held but not listed until its entry is widened.
constexpr const char* kEditorUpdates = "the article editor updates it; its trigger checks the article";
// Used for the attestation relations on which the role holds DELETE and neither INSERT nor UPDATE.
constexpr const char* kTreeDeletes = "the article tree deletes attestations; its trigger checks the article";
// These entries give all three rights to zyl_brukar, the ordinary user's role. They therefore
// never appear among the editors' exclusive writes, which leave out any right zyl_brukar also
// holds.
constexpr const char* kDemoCollection = "a demo collection the generic viewers edit";
constexpr const char* kBibliographyFields = "the bibliography viewer's fields and sub-fields of a record";
// Used where the slip role holds all three rights. The slip's places and flags have reasons of
// their own because their rights are narrower: no UPDATE on places, and only DELETE on flags.
constexpr const char* kSlipParts = "the slip viewer's parts of a slip; they go with their slip";
constexpr const char* kReferenceEditorFixture = "the reference-table editor's test tables";
// Used for the parts a card's editor may add, change and delete. The card itself and its pictures
// carry separate reasons, since the card has no INSERT and the pictures no DELETE.
constexpr const char* kCardParts = "the card viewer's parts of a card; its trigger checks the card's write access";
constexpr const char* kTaggerLemma = "the tagger lemma viewer's lemma and its parts; parts go with their lemma";
// The reason rests on foreign keys and not on the grant: DELETE is held on every paradigm, and it
// is the keys that keep one still in use.
constexpr const char* kTaggerParadigm = "the tagger paradigm viewer's paradigm and its pattern; a used one is kept by its keys";
constexpr const char* kMetaArticle = "the meta-article viewer's article, forms, grammar and analysis; parts go with their article";

// The order of entries has no meaning, and an entry written twice collapses in the set. One
// relation may stand here under several roles: zyl_system.systemsak gives INSERT and UPDATE to
// zyl_brukar but DELETE to zylr_system. When a migration grants or revokes a write, the entry must
// change with it, as the comparison runs both ways. No entry lists TRUNCATE or SELECT, so a
// TRUNCATE held by any of the queried roles, or a SELECT on the renderer's schema, makes the test
// fail.
const Allowed kAllowed[] = {
    {"leks.bok", "zyl_brukar", "DELETE,INSERT,UPDATE", kDemoCollection},
    {"leks.forfatter", "zyl_brukar", "DELETE,INSERT,UPDATE", kDemoCollection},
    {"leks.logg", "zyl_brukar", "DELETE,INSERT,UPDATE", kDemoCollection},
    {"leks.ord", "zyl_brukar", "DELETE,INSERT,UPDATE", kDemoCollection},
    {"leks.tyding", "zyl_brukar", "DELETE,INSERT,UPDATE", kDemoCollection},
    {"zyl_demo_arkiv.setel", "zyl_brukar", "DELETE,INSERT,UPDATE", kDemoCollection},
    {"zyl_demo_arkiv.status", "zyl_brukar", "DELETE,INSERT,UPDATE", kDemoCollection},
    {"zyl_demo_bibliografi.forfattar", "zyl_brukar", "DELETE,INSERT,UPDATE", kDemoCollection},
    {"zyl_demo_bibliografi.kjelde", "zyl_brukar", "DELETE,INSERT,UPDATE", kDemoCollection},
    {"zyl_demo_ordbok.artikkel", "zyl_brukar", "DELETE,INSERT,UPDATE", kDemoCollection},
    {"zyl_demo_ordbok.artikkeltype", "zyl_brukar", "DELETE,INSERT,UPDATE", kDemoCollection},
    {"zyl_demo_ordbok.belegg", "zyl_brukar", "DELETE,INSERT,UPDATE", kDemoCollection},
    {"zyl_demo_ordbok.hendingslogg", "zyl_brukar", "DELETE,INSERT,UPDATE", kDemoCollection},
    {"zyl_demo_ordbok.ordklasse", "zyl_brukar", "DELETE,INSERT,UPDATE", kDemoCollection},
    {"zyl_demo_ordbok.status", "zyl_brukar", "DELETE,INSERT,UPDATE", kDemoCollection},
    {"zyl_demo_ordbok.tyding", "zyl_brukar", "DELETE,INSERT,UPDATE", kDemoCollection},
    {"zyl_felles.media_fil", "zyl_brukar", "UPDATE",
     "own rows (trigger): a media file's picture columns, written on upload by its maker"},
    {"zyl_metadata.ma_skjema__tabell", "zylr_lokaladm", "UPDATE", "a table's default layouts, set by the local administrators"},
    {"zyl_metadata.rapporter__rapport", "zyl_brukar", "DELETE,UPDATE", "own rows (row security): moving and deleting reports"},
    {"zyl_metadata.skjema__felt_oppsett", "zyl_brukar", "DELETE,INSERT,UPDATE",
     "own rows (trigger): field layouts users save, changed by their owner or a local administrator"},
    {"zyl_metadata.skjema__soeke_oppsett", "zylr_lokaladm", "DELETE,INSERT,UPDATE", "search layouts of the local administrators"},
    {"zyl_system.systemsak", "zyl_brukar", "INSERT,UPDATE",
     "every user reports system cases: he makes one and writes its description and his own comment; its trigger "
     "keeps others' cases and every case's status, solution and handling to the system cases' editors"},
    {"zyl_system.systemsak", "zylr_system", "DELETE", "the system cases' editors delete cases"},
    {"zyl_leks_tagger.v_lemma", "zylr_tagger", "DELETE,INSERT,UPDATE", kTaggerLemma},
    {"zyl_leks_tagger.v_lemma_paradigme", "zylr_tagger", "DELETE,INSERT,UPDATE", kTaggerLemma},
    {"zyl_leks_tagger.v_alternativ", "zylr_tagger", "DELETE,INSERT,UPDATE", kTaggerLemma},
    {"zyl_leks_tagger.v_lemma_modifisering", "zylr_tagger", "DELETE,INSERT,UPDATE", kTaggerLemma},
    {"zyl_leks_tagger.v_registrert_fullform", "zylr_tagger", "DELETE,INSERT,UPDATE", kTaggerLemma},
    {"zyl_leks_tagger.v_spesial_boying", "zylr_tagger", "DELETE,INSERT,UPDATE", kTaggerLemma},
    {"zyl_leks_tagger.v_subkategori", "zylr_tagger", "DELETE,INSERT,UPDATE", kTaggerLemma},
    {"zyl_leks_tagger.v_paradigme", "zylr_tagger", "DELETE,INSERT,UPDATE", kTaggerParadigm},
    {"zyl_leks_tagger.v_paradigme_boying", "zylr_tagger", "DELETE,INSERT,UPDATE", kTaggerParadigm},
    {"zyl_leks_setlark.v_bibliografi", "zylr_bibliografi", "DELETE,INSERT,UPDATE",
     "the bibliography viewer's records; the lock trigger refuses writing a row another user holds"},
    {"zyl_leks_setlark.v_bibl_litt_felt", "zylr_bibliografi", "DELETE,INSERT,UPDATE", kBibliographyFields},
    {"zyl_leks_setlark.v_bibl_litt_felt_kp", "zylr_bibliografi", "DELETE,INSERT,UPDATE", kBibliographyFields},
    {"zyl_leks_setlark.v_bibl_litt_delfelt", "zylr_bibliografi", "DELETE,INSERT,UPDATE", kBibliographyFields},
    {"zyl_leks_setlark.v_setel", "zylr_setlark", "DELETE,INSERT,UPDATE",
     "the slip viewer's slips; the lock trigger refuses writing a slip another user holds, a cited slip is not deleted"},
    {"zyl_leks_setlark.v_ord", "zylr_setlark", "DELETE,INSERT,UPDATE", kSlipParts},
    {"zyl_leks_setlark.v_ord_grammatikk", "zylr_setlark", "DELETE,INSERT,UPDATE", kSlipParts},
    {"zyl_leks_setlark.v_ord_ordtype", "zylr_setlark", "DELETE,INSERT,UPDATE", kSlipParts},
    {"zyl_leks_setlark.v_setel_bibliografi", "zylr_setlark", "DELETE,INSERT,UPDATE", kSlipParts},
    {"zyl_leks_setlark.v_tilvising", "zylr_setlark", "DELETE,INSERT,UPDATE", kSlipParts},
    {"zyl_leks_setlark.v_setel_stad", "zylr_setlark", "DELETE,INSERT", "the slip viewer adds and removes a slip's places"},
    {"zyl_leks_setlark.v_setel_flagg", "zylr_setlark", "DELETE", "the slip viewer removes a slip's flags"},
    {"zyl_leks_setlark.v_kommentar", "zylr_setlark", "DELETE,INSERT,UPDATE",
     "editors' comments on slips: only others' shared ones show, and its trigger lets only the owner change or delete"},
    {"zyl_namn_etymologi.v_setel", "zylr_namn_etymologi", "DELETE,INSERT,UPDATE",
     "the name-etymology viewer's slips; the lock trigger refuses writing a slip another user holds"},
    {"zyl_namn_etymologi.v_oppslag", "zylr_namn_etymologi", "DELETE,INSERT,UPDATE", "the names the name-etymology viewer looks up on a slip"},
    {"zyl_leks_metaordbok.v_artikkel", "zylr_metaordbok", "DELETE,INSERT,UPDATE", kMetaArticle},
    {"zyl_leks_metaordbok.v_oppslagsform", "zylr_metaordbok", "DELETE,INSERT,UPDATE", kMetaArticle},
    {"zyl_leks_metaordbok.v_oppslagsform_grammatikk", "zylr_metaordbok", "DELETE,INSERT,UPDATE", kMetaArticle},
    {"zyl_leks_metaordbok.v_leddanalyse", "zylr_metaordbok", "DELETE,INSERT,UPDATE", kMetaArticle},
    {"zyl_leks_metaordbok.v_leddanalyse_grammatikk", "zylr_metaordbok", "DELETE,INSERT,UPDATE", kMetaArticle},
    {"zyl_leks_metaordbok.kopling_setel", "zylr_metaordbok", "DELETE,INSERT,UPDATE",
     "the meta-article viewer connects slips to an article and deletes or re-marks the connections"},
    {"zyl_leks_metaordbok.kopling_brimlex", "zylr_brimlex", "DELETE,INSERT,UPDATE",
     "the dictionary's own links, connected from the meta-article viewer by the dictionary's users"},
    {"zyl_test_ref.mange", "zyl_brukar", "DELETE,INSERT,UPDATE", kReferenceEditorFixture},
    {"zyl_namn_kortarkiv.v_stadnamn", "zylr_namn_kortarkiv", "DELETE,UPDATE",
     "the card viewer's card fields (never its holder or status) and deleting it; its trigger checks the card's write access"},
    {"zyl_namn_kortarkiv.v_oppslag", "zylr_namn_kortarkiv", "DELETE,INSERT,UPDATE", kCardParts},
    {"zyl_namn_kortarkiv.v_gamal_form", "zylr_namn_kortarkiv", "DELETE,INSERT,UPDATE", kCardParts},
    {"zyl_namn_kortarkiv.v_lokalisering", "zylr_namn_kortarkiv", "DELETE,INSERT,UPDATE", kCardParts},
    {"zyl_namn_kortarkiv.v_gard", "zylr_namn_kortarkiv", "DELETE,INSERT,UPDATE", kCardParts},
    {"zyl_namn_kortarkiv.v_bruk", "zylr_namn_kortarkiv", "DELETE,INSERT,UPDATE", kCardParts},
    {"zyl_namn_kortarkiv.v_alternativt_namn", "zylr_namn_kortarkiv", "DELETE,INSERT,UPDATE", kCardParts},
    {"zyl_namn_kortarkiv.v_lokalisering_loktyper", "zylr_namn_kortarkiv", "DELETE,INSERT,UPDATE", kCardParts},
    {"zyl_namn_kortarkiv.v_kartfesting", "zylr_namn_kortarkiv", "DELETE,INSERT,UPDATE", kCardParts},
    {"zyl_namn_kortarkiv.v_bilete_registrer", "zylr_namn_kortarkiv", "INSERT,UPDATE",
     "new pictures of a card as they are loaded, and their turning; its trigger checks the card's write access"},
    {"zyl_namn_kart.v_kart", "zylr_namn_kart", "DELETE,INSERT,UPDATE",
     "the map viewer's description of a map and the scanning window's new maps; a deleted map's links go with it"},
    {"zylrpt.v_zylrpt_rapport", "zyl_brukar", "DELETE,INSERT,UPDATE",
     "the report viewer's definitions; its table's trigger lets only the owner change or delete one"},
    {"zylrpt.v_zylrpt_tilgang", "zyl_brukar", "DELETE,INSERT,UPDATE", "a report's access list, written by its owner alone (trigger)"},
    {"zylrpt.v_zylrpt_generert", "zyl_brukar", "DELETE,INSERT,UPDATE",
     "a report's runs; its table's trigger lets only the run's or the report's owner change one, never the server's times or log"},
    {"zylrpt.v_zylrpt_generert_tilgang", "zyl_brukar", "DELETE,INSERT,UPDATE",
     "a run's access list, written by the run's or the report's owner (trigger)"},
    {"zyl_translation.v_zyl_trans_strings", "developer", "INSERT,UPDATE",
     "the program's developers edit a translatable string's fields; its translations go through zyl_translation_admin"},
    {"zyl_test_ref.par", "zyl_brukar", "DELETE,INSERT,UPDATE", kReferenceEditorFixture},
    {"zyl_test_ref.utan", "zyl_brukar", "DELETE,INSERT,UPDATE", kReferenceEditorFixture},
    {"zyl_leks_korpus.excerpta", "zylr_brimlex", "DELETE,UPDATE", "own rows (trigger): the excerpt viewer"},
    {"zyl_leks_brimlex.v_artikkel", "zylr_brimlex", "UPDATE", "the header's own columns; its trigger checks the article"},
    {"zyl_leks_brimlex.v_artikkel_publ_invertert", "zylr_brimlex", "UPDATE", kEditorUpdates},
    {"zyl_leks_brimlex.v_lemma", "zylr_brimlex", "UPDATE", "the headword page; its trigger checks every linked article"},
    {"zyl_leks_brimlex.v_definisjonsdel", "zylr_brimlex", "UPDATE", kEditorUpdates},
    {"zyl_leks_brimlex.v_underartikkel", "zylr_brimlex", "UPDATE", kEditorUpdates},
    {"zyl_leks_brimlex.v_artikkel_kommentar", "zylr_brimlex", "DELETE,INSERT,UPDATE",
     "comments; its trigger lets only the author change or delete"},
    {"zyl_leks_brimlex.v_artikkel_kommentar_dist", "zylr_brimlex", "DELETE,INSERT,UPDATE",
     "recipients and sending by the author, receipts by the recipient (trigger)"},
    {"zyl_leks_brimlex.v_grammatikk", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_boyingsform", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_lemma_metaordboka", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_def_tyding", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_def_doeme", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_def_tyding_bruksmarkering", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_def_tyding_litteratur", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_def_tyding_stad", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_def_tyding_kryssref", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_def_tyding_belegg", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_def_tyding_litt_belegg", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_def_tyding_stad_belegg", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_def_samansettingsrekkje", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_def_samansetting_kryssref", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_hp_uttale", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_hp_eldre_kjelde", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_hp_skriftform", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_hp_skriftform_form", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_hp_skriftform_kjelde", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_hp_maalfoere", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_hp_maalfoere_underkategori", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_hp_maalfoere_form", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_hp_maalfoere_kjelde", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_hp_etymologi_spraak", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_hp_etymologi_tilvising", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_hp_etymologi_litteratur", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_sorterar_data", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_sorterar_tekst", "zylr_brimlex", "DELETE,INSERT,UPDATE", kEditorWrites},
    {"zyl_leks_brimlex.v_hp_uttale_belegg", "zylr_brimlex", "DELETE", kTreeDeletes},
    {"zyl_leks_brimlex.v_hp_eldre_kjelde_belegg", "zylr_brimlex", "DELETE", kTreeDeletes},
    {"zyl_leks_brimlex.v_hp_skriftform_form_belegg", "zylr_brimlex", "DELETE", kTreeDeletes},
    {"zyl_leks_brimlex.v_hp_skriftform_belegg", "zylr_brimlex", "DELETE", kTreeDeletes},
    {"zyl_leks_brimlex.v_hp_maalfoere_form_belegg", "zylr_brimlex", "DELETE", kTreeDeletes},
    {"zyl_leks_brimlex.v_hp_maalfoere_belegg", "zylr_brimlex", "DELETE", kTreeDeletes},
    {"zyl_leks_brimlex.v_hp_etymologi_spraak_belegg", "zylr_brimlex", "DELETE", kTreeDeletes},
    {"zyl_leks_brimlex.v_hp_etymologi_litt_belegg", "zylr_brimlex", "DELETE", kTreeDeletes},
};

// "relation role RIGHT", one line per right the roles hold beyond what PUBLIC holds.
constexpr const char* kHeldRights = R"(
    with rel as (
      select c.oid, n.nspname || '.' || c.relname as name, c.relkind, n.nspname
        from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace
       where n.nspowner in (select r.oid from pg_catalog.pg_roles r where r.rolname in ('zyl_owner', 'zyl_xep'))
         and c.relkind in ('r', 'p', 'v', 'm', 'f', 'S')),
    roles(role) as (values ('public'), ('zyl_brukar'), ('zylr_brimlex'), ('developer'), ('zylr_lokaladm'),
                         ('zylr_namn_kortarkiv'), ('zylr_namn_kortarkiv_ansvarleg'), ('zylr_setlark'),
                         ('zylr_bibliografi'), ('zylr_namn_etymologi'), ('zylr_metaordbok'), ('zylr_tagger'),
                         ('zylr_namn_kart'), ('zylr_system')),
    rights(r) as (values ('INSERT'), ('UPDATE'), ('DELETE'), ('TRUNCATE'), ('SELECT')),
    held as (
      select rel.name, roles.role, rights.r
        from rel cross join roles cross join rights
       where (rights.r <> 'SELECT' or rel.nspname = 'xep')
         and case when rights.r in ('INSERT', 'UPDATE', 'SELECT') and rel.relkind <> 'S'
                  then pg_catalog.has_any_column_privilege(roles.role, rel.oid, rights.r)
                  else pg_catalog.has_table_privilege(roles.role, rel.oid, rights.r) end)
    select h.name || ' ' || h.role || ' ' || h.r from held h
     where h.role = 'public'
        or not exists (select 1 from held p where p.name = h.name and p.r = h.r and p.role = 'public')
     order by 1)";

QSet<QString> allowedLines() {
    QSet<QString> lines;
    // One line for each right and not one for each entry, so a single lost or added right is named
    // by itself in the failure instead of the whole entry differing.
    for (const Allowed& a : kAllowed)
        for (const QString& right : QString::fromLatin1(a.rights).split(u','))
            lines.insert(QStringLiteral("%1 %2 %3").arg(QLatin1String(a.relation), QLatin1String(a.role), right));
    return lines;
}

// A QSet has no fixed iteration order and may differ from run to run. Sorting gives the failure
// message a stable order and puts the lines of one relation together.
QStringList sorted(const QSet<QString>& set) {
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

// Compares the held rights with the list in both directions. The query asks for INSERT, UPDATE and
// SELECT by column, so a grant on one column counts as the right; DELETE and TRUNCATE exist only
// for whole relations, and sequences have no columns to ask about. The privilege functions also
// count rights inherited through role membership, so granting one role to another can add lines
// here without any new grant on a relation. They raise an error for a role that does not exist, so
// the roles named in the query must be on the server.
TEST(ServerRights, EveryWriteRightOfTheRolesIsListedWithItsReason) {
    const std::unique_ptr<platform::Session> session = testsupport::connectedSession(QStringLiteral("demo"));
    // The query is plain ASCII, so reading it as Latin-1 loses nothing. The statements of
    // writeCases hold Norwegian letters and are read as UTF-8 instead.
    const platform::PgResult r = session->execute(QLatin1String(kHeldRights));
    QSet<QString> held;
    // The query's one column is already the finished line, so it goes into the set as it is.
    for (int row = 0; row < r.rowCount(); ++row) held.insert(r.text(row, 0));
    const QSet<QString> allowed = allowedLines();
    // Rights the server grants but the list does not know. A new relation with a write grant lands
    // here until somebody gives it an entry and a reason.
    EXPECT_TRUE((held - allowed).isEmpty()) << "held but not listed:\n"
                                            << sorted(held - allowed).join(u'\n').toStdString();
    // The other direction catches revoked rights and renamed or dropped relations. It also guards
    // the first check: if the query found no relations at all, nothing would be unlisted, but the
    // whole list would be reported here.
    EXPECT_TRUE((allowed - held).isEmpty()) << "listed but no longer held:\n"
                                            << sorted(allowed - held).join(u'\n').toStdString();
}

// Every write a collection's editors' role holds and an ordinary user does not, read from
// the catalogue: "relation role RIGHT" and a statement of that right that writes no row.
// The application roles that name what they write are the collections' roles.
constexpr const char* kEditorsWrites = R"(
    with rel as (
      select c.oid, c.oid::regclass::text as name
        from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace
       where n.nspowner = 'zyl_owner'::regrole and c.relkind in ('r', 'p', 'v', 'f')),
    editor as (
      select a.role_name as role from zyl_role_admin.app_role a
       where a.samling is not null and exists (select 1 from pg_catalog.pg_roles r where r.rolname = a.role_name)),
    col as (
      select rel.oid, editor.role, r.r,
             (select pg_catalog.quote_ident(a.attname) from pg_catalog.pg_attribute a
               where a.attrelid = rel.oid and a.attnum > 0 and not a.attisdropped
                 and pg_catalog.has_column_privilege(editor.role, rel.oid, a.attnum, r.r)
               order by a.attnum limit 1) as name
        from rel cross join editor cross join (values ('INSERT'), ('UPDATE')) r(r))
    select rel.name || ' ' || editor.role || ' ' || w.r,
           case w.r when 'DELETE' then pg_catalog.format('delete from %s where false', rel.name)
                    when 'UPDATE' then pg_catalog.format('update %s set %s = default where false', rel.name, col.name)
                    else pg_catalog.format('insert into %s (%s) select null where false', rel.name, col.name) end
      from rel cross join editor cross join (values ('INSERT'), ('UPDATE'), ('DELETE')) w(r)
      left join col on col.oid = rel.oid and col.role = editor.role and col.r = w.r
     where case when w.r = 'DELETE' then pg_catalog.has_table_privilege(editor.role, rel.oid, 'DELETE')
                                   and not pg_catalog.has_table_privilege('zyl_brukar', rel.oid, 'DELETE')
                else pg_catalog.has_any_column_privilege(editor.role, rel.oid, w.r)
                     and not pg_catalog.has_any_column_privilege('zyl_brukar', rel.oid, w.r) end
     order by 1)";

// Each such write: refused to a login holding zyl_brukar alone, allowed to demo, who
// edits every collection. Statements that touch no row, each rolled back.
TEST(ServerRights, EveryCollectionIsWrittenByItsEditorsAlone) {
    // Demo has two parts: it reads the list of writes from the catalogue, and it is the login for
    // which each of them must succeed.
    const std::unique_ptr<platform::Session> demo = testsupport::connectedSession(QStringLiteral("demo"));
    // A separate connection, because each login has its own transaction: a refusal here must not
    // abort demo's.
    const std::unique_ptr<platform::Session> user = testsupport::connectedSession(QStringLiteral("zyltest_brukar"));
    // Each row holds a label and a statement, for example "zyl_system.systemsak zylr_system
    // DELETE" with "delete from zyl_system.systemsak where false". PostgreSQL checks the rights
    // before it looks for rows, so such a statement is refused or accepted by the grant alone. A
    // condition of "where false" names no column, so no SELECT right is needed either. INSERT and
    // UPDATE name the first column the editor's role may write, since a grant can cover only some
    // columns.
    const platform::PgResult writes = demo->execute(QLatin1String(kEditorsWrites));
    // Collects the roles the query found, to be checked after the loop. Without that, a query
    // returning no rows would run the loop zero times and the test would pass without trying
    // anything.
    QSet<QString> roles;
    for (int row = 0; row < writes.rowCount(); ++row) {
        const QString what = writes.text(row, 0);
        const QString statement = writes.text(row, 1);
        // Names the statement in every failure of this round, including those whose own message
        // gives only the label.
        SCOPED_TRACE(statement.toStdString());
        // The second word of the label is the role: "zyl_system.systemsak zylr_system DELETE"
        // gives "zylr_system". This counts on relation names without spaces.
        roles.insert(what.section(u' ', 1, 1));
        // The ordinary user's attempt has to throw. Reaching the line after it means that the
        // grant let the statement through, which is a failure even though no row was written.
        try {
            user->execute(statement);
            ADD_FAILURE() << "an ordinary user may: " << what.toStdString();
        } catch (const platform::DatabaseError& e) {
            // 42501 is PostgreSQL's insufficient_privilege. The code is checked because another
            // error, such as a syntax error in a generated statement, would also throw and could
            // pass for a refusal.
            EXPECT_EQ(e.sqlState(), QLatin1String("42501")) << what.toStdString() << ": " << e.message().toStdString();
        }
        // An error leaves a PostgreSQL transaction aborted, and every later statement in it fails
        // with another SQLSTATE. Without this rollback the second write would be answered with
        // that error instead of 42501.
        user->rollback();
        // The same statement must work for an editor. This shows that the refusal above came from
        // the missing right and not from a statement that works for nobody.
        EXPECT_NO_THROW(demo->execute(statement)) << what.toStdString();
        // Ends the transaction after each write, so that one failing statement does not make the
        // following ones fail too.
        demo->rollback();
    }
    // Each of these roles must hold at least one write that an ordinary user lacks. For
    // zylr_system that is DELETE on the system cases alone, as INSERT and UPDATE there belong to
    // every user. A collection added later is tried by the loop above without a change here, but
    // its role is only required to turn up once it is named in this list.
    for (const char* role : {"zylr_setlark", "zylr_bibliografi", "zylr_namn_etymologi", "zylr_metaordbok", "zylr_tagger",
                             "zylr_namn_kart", "zylr_system", "zylr_brimlex", "zylr_namn_kortarkiv"})
        EXPECT_TRUE(roles.contains(QLatin1String(role))) << role << " writes nothing";
}

// The editors' roles are application roles that may use their collection's schema: a
// session enabling the roles of the schema gets them.
TEST(ServerRights, EnablingASchemasRolesEnablesItsEditorsRole) {
    // One session is kept for all the schemas, so the loop also shows what happens to the roles
    // enabled for the schema before.
    const std::unique_ptr<platform::Session> demo = testsupport::connectedSession(QStringLiteral("demo"));
    // Each schema with the exact text expected from get_enabled_roles: upper case, joined by a
    // comma and a space, in alphabetical order. ZYLR_BRIMLEX stands under two schemas besides the
    // collection's own role, so a schema may enable more than one. The text is compared whole, so
    // a role added to a schema must be added here as well.
    const std::pair<const char*, const char*> schemas[] = {
        {"zyl_leks_setlark", "ZYLR_BIBLIOGRAFI, ZYLR_BRIMLEX, ZYLR_SETLARK"}, {"zyl_namn_etymologi", "ZYLR_NAMN_ETYMOLOGI"},
        {"zyl_leks_metaordbok", "ZYLR_BRIMLEX, ZYLR_METAORDBOK"}, {"zyl_leks_tagger", "ZYLR_TAGGER"},
        {"zyl_namn_kart", "ZYLR_NAMN_KART"}, {"zyl_system", "ZYLR_SYSTEM"}};
    // Enabling a schema's roles replaces the earlier ones and does not add to them: after
    // zyl_leks_setlark has enabled three roles, zyl_namn_etymologi must leave ZYLR_NAMN_ETYMOLOGI
    // alone.
    for (const auto& [schema, enabled] : schemas) {
        // The schema's name goes in as a bound parameter, not as part of the statement's text.
        demo->execute(QStringLiteral("select zyl_role_admin.enable_roles_for_schema($1)"),
                      {{QString::fromLatin1(schema), platform::otString}});
        // Asked in a statement of its own on the same session, so it shows what stayed enabled
        // after the call and not what the call itself returned.
        EXPECT_EQ(demo->execute(QStringLiteral("select zyl_role_admin.get_enabled_roles()")).text(0, 0),
                  QLatin1String(enabled)) << schema;
    }
    // The counterpart: a login without the editors' roles may make the same call without an error,
    // but gains nothing by it.
    const std::unique_ptr<platform::Session> user = testsupport::connectedSession(QStringLiteral("zyltest_brukar"));
    user->execute(QStringLiteral("select zyl_role_admin.enable_roles_for_schema('zyl_leks_metaordbok')"));
    // In Qt a null QString equals an empty one, so the check holds whether the server answers with
    // NULL or with an empty text.
    EXPECT_EQ(user->execute(QStringLiteral("select zyl_role_admin.get_enabled_roles()")).text(0, 0), QString());
}

// One write as a login, after the setup statements, in a transaction rolled back after
// it: the rows it wrote (or the first value it returned), else the SQLSTATE refusing it.
struct WriteCase {
    // Also the key under which the test keeps the session, so cases with the same login share one
    // connection.
    const char* login;
    // Run in order before the statement and in the same transaction, so the statement sees their
    // rows. They run as the same login and must be allowed to it; one that fails stops the test.
    std::vector<const char*> setup;
    // Exactly one statement, since only its result is compared. What a setup statement returns is
    // not looked at.
    const char* statement;
    // Always text, whatever its kind: "1" can be one row written or the value of "select 1",
    // "42501" a refusal, "DEMO true Endra" a returned value. An update that matches no row gives
    // "0", so a missing test row fails the case and is not taken for success.
    const char* expected;
};

// The same code stands for two kinds of refusal: a grant that is missing, and a trigger or
// function that turns down a particular row. Demo may update v_artikkel in general, yet article 3
// gives 42501 while article 1 gives "1".
constexpr const char* kRefused = "42501";
// Demo's comment on KNU's article 3 (any person comments on any article).
constexpr const char* kOwnComment =
    "insert into zyl_leks_brimlex.v_artikkel_kommentar (kommentar_id, artikkel_id, tittel, kommentar)"
    " values (-1, 3, 'Spørsmål', 'Kva meiner du?')";
// Needs kOwnComment before it in the setup, because it addresses the comment with number -1 that
// kOwnComment makes. Several cases can use the pair, as each case is rolled back.
constexpr const char* kOwnCommentToKnu =
    "insert into zyl_leks_brimlex.v_artikkel_kommentar_dist (kommentar_id, person_id) values (-1, 'KNU')";
// Saved through the server's function, which is given neither user nor time. The cases find the
// row again by the search text ServerRights. One of them tries to set another user name, an empty
// time and a new text, and gets "DEMO true Endra" back: the first two attempts are overruled and
// the text is taken.
constexpr const char* kOwnExcerpt =
    "select zyl_leks_korpus.corpus_saveexcerpt(1002, 'DEMOKORPUS', 'HAUGVIK1961', 'ServerRights', 'hus')";

// Demo is the person ASH: his articles 1 and 5 may be changed, KNU's 3, INO's 7 and the
// finished 4 and 6 not. Zyltest_redaktor is an editor without a person; zyltest holds the
// metadata administrator's role and writes base tables; zyltest_brukar is an ordinary
// user, demo also the system cases' editor.
constexpr const char* kOwnCase =
    "insert into zyl_system.systemsak (saksnr, innmeldtdato, beskrivelse) values (-1, localtimestamp(0), 'Feil')";
// Builds the cases in two steps: a written list, mostly pairs of a refused and an accepted write
// on the same relation, and then one refusal for each view an editor writes. The pairs matter,
// because a refusal alone would also come from a role that may write nothing. No case depends on
// another, so they may be reordered or added to freely.
std::vector<WriteCase> writeCases() {
    // Where a row can change its article, both the old and the new one are tried. For
    // kopling_brimlex, moving a link from article 1 to 3 or from 3 to 1 is refused, and only 1 to
    // 5, both demo's own, gives "1". Counts such as "2" for the pronunciations of article 1 or "6"
    // for the word classes are numbers of rows in the test data, and must follow when that data
    // changes.
    std::vector<WriteCase> cases = {
        {"demo", {}, "update zyl_leks_brimlex.v_artikkel set sortform = sortform where artikkel_id = 3", kRefused},
        {"demo", {}, "update zyl_leks_brimlex.v_artikkel set sortform = sortform where artikkel_id = 1", "1"},
        {"demo", {}, "update zyl_leks_brimlex.v_artikkel set status_id = -1 where artikkel_id = 1", kRefused},
        {"demo", {}, "update zyl_leks_brimlex.v_artikkel set redaktor_id = -1 where artikkel_id = 1", kRefused},
        {"demo", {}, "update zyl_leks_brimlex.v_stylesheet set href = href where namn = 'Standard'", kRefused},
        {"zyltest", {}, "update zyl_leks_brimlex.v_stylesheet set href = href where namn = 'Standard'", "1"},
        {"demo", {}, "update zyl_leks_brimlex.v_lemma set ord = ord where lemma_id = 7", kRefused},
        {"demo", {}, "update zyl_leks_brimlex.v_lemma set ord = ord where lemma_id = 1", "1"},
        {"demo", {}, "update zyl_leks_brimlex.v_person set aktiv = aktiv", kRefused},
        {"demo", {}, "update zyl_leks_brimlex.v_status set rekkefolge = rekkefolge", kRefused},
        {"demo", {}, "update zyl_leks_brimlex.v_redaksjonsgruppe set namn = namn", kRefused},
        {"demo", {}, "insert into zyl_leks_brimlex.v_status_overgang (fra_status, til_status) values ('Ferdig', 'Ny')",
         kRefused},
        {"demo", {}, "delete from zyl_leks_brimlex.v_artikkel_logg", kRefused},
        {"demo", {}, "delete from zyl_leks_brimlex.v_status_historie where artikkel_id = 1", kRefused},
        {"zyltest", {}, "update zyl_leks_brimlex.v_person set aktiv = aktiv where person_id = 'ASH'", "1"},
        {"zyltest", {}, "update zyl_leks_brimlex.v_status set rekkefolge = rekkefolge where status = 'Ny'", "1"},
        {"zyltest", {}, "insert into zyl_leks_brimlex.v_status_overgang (fra_status, til_status) values ('Ferdig', 'Ny')",
         "1"},
        {"zyltest", {}, "update zyl_leks_brimlex.v_status_historie set dato = dato where artikkel_id = 1", "1"},
        {"zyltest", {}, "update zyl_leks_brimlex.v_ordklasse set ordklasse = ordklasse", "6"},
        // The header's edit lock: only for those who answer for the article.
        {"demo", {}, "select 1 from rediger.laas_artikkel(1)", "1"},
        {"demo", {}, "select 1 from rediger.laas_artikkel(3)", kRefused},
        {"zyltest_redaktor", {}, "select 1 from rediger.laas_artikkel(1)", kRefused},
        // Comments and their recipients.
        {"demo", {}, "delete from zyl_leks_brimlex.v_artikkel_kommentar where kommentar_id = 1", kRefused},
        {"demo", {}, "update zyl_leks_brimlex.v_artikkel_kommentar set tittel = tittel where kommentar_id = 1", kRefused},
        {"demo", {kOwnComment}, "update zyl_leks_brimlex.v_artikkel_kommentar set tittel = 'Endra' where kommentar_id = -1",
         "1"},
        {"demo", {kOwnComment}, "delete from zyl_leks_brimlex.v_artikkel_kommentar where kommentar_id = -1", "1"},
        {"zyltest_redaktor", {}, kOwnComment, "P0001"},
        {"demo", {}, "update zyl_leks_brimlex.v_artikkel_kommentar_dist set kvitteringsdato = localtimestamp(0)"
                     " where kommentar_id = 1 and person_id = 'ASH'", "1"},
        {"demo", {}, "update zyl_leks_brimlex.v_artikkel_kommentar_dist set kvitteringsdato = localtimestamp(0)"
                     " where kommentar_id = 1 and person_id = 'INO'", kRefused},
        {"demo", {}, "update zyl_leks_brimlex.v_artikkel_kommentar_dist set distribusjonsdato = localtimestamp(0)"
                     " where kommentar_id = 1", kRefused},
        {"demo", {}, "insert into zyl_leks_brimlex.v_artikkel_kommentar_dist (kommentar_id, person_id) values (1, 'TOR')",
         kRefused},
        {"demo", {}, "delete from zyl_leks_brimlex.v_artikkel_kommentar_dist where kommentar_id = 1 and person_id = 'INO'",
         kRefused},
        {"demo", {kOwnComment}, kOwnCommentToKnu, "1"},
        {"demo", {kOwnComment, kOwnCommentToKnu},
         "update zyl_leks_brimlex.v_artikkel_kommentar_dist set distribusjonsdato = localtimestamp(0)"
         " where kommentar_id = -1", "1"},
        {"demo", {kOwnComment, kOwnCommentToKnu},
         "delete from zyl_leks_brimlex.v_artikkel_kommentar_dist where kommentar_id = -1", "1"},
        {"demo", {kOwnComment, kOwnCommentToKnu},
         "update zyl_leks_brimlex.v_artikkel_kommentar_dist set kvitteringsdato = localtimestamp(0)"
         " where kommentar_id = -1", kRefused},
        // Parts reached through their parents; a part moved to another's article.
        {"demo", {}, "update zyl_leks_brimlex.v_hp_uttale set uttale = uttale where artikkel_id = 1", "2"},
        {"demo", {}, "update zyl_leks_brimlex.v_hp_uttale set artikkel_id = 3 where artikkel_id = 1", kRefused},
        {"demo", {}, "update zyl_leks_brimlex.v_def_tyding set definisjon_id = 301 where tyding_id = 1001", kRefused},
        {"demo", {}, "update zyl_leks_brimlex.v_def_tyding set tydingstekst = tydingstekst where tyding_id = 3001",
         kRefused},
        {"demo", {}, "update zyl_leks_brimlex.v_def_tyding set tydingstekst = tydingstekst where tyding_id = 1001", "1"},
        {"demo", {}, "update zyl_leks_brimlex.v_grammatikk set rekkefolge = rekkefolge where lemma_id = 3", kRefused},
        // A sub-entry (article 6, finished) placed in a block of article 4.
        {"demo", {}, "update zyl_leks_brimlex.v_underartikkel set innleiing = innleiing where artikkel_id = 6", kRefused},
        {"demo", {}, "update zyl_leks_brimlex.v_lemma set ord = ord where lemma_id = 6", kRefused},
        // A lemma of two articles needs both; one linked to none any editor writes.
        {"demo",
         {"select rediger.ny_kopling_artikkel_lemma(artikkel_id => '1', rekkefolge => 9, lemma_id => 3, ord => null,"
          " homografnr => null, vokalparentes => null, leddanalyse => null)"},
         "update zyl_leks_brimlex.v_lemma set ord = ord where lemma_id = 3", kRefused},
        {"zyltest", {"insert into zyl_leks_brimlex.lemma (lemma_id, ord) values (-7, 'laus')"},
         "update zyl_leks_brimlex.v_lemma set ord = 'lausare' where lemma_id = -7", "1"},
        // Excerpts: the user and time of saving stay the server's.
        {"demo", {kOwnExcerpt},
         "update zyl_leks_korpus.excerpta set username = 'KNUT', timestamp = null, text = 'Endra'"
         " where searchstr = 'ServerRights' returning username || ' ' || (timestamp is not null) || ' ' || text",
         "DEMO true Endra"},
        {"demo", {kOwnExcerpt}, "delete from zyl_leks_korpus.excerpta where searchstr = 'ServerRights'", "1"},
        // The dictionary's links from the meta-dictionary follow the article right; a
        // meta-article the dictionary links to goes only with its articles' right.
        {"demo", {}, "delete from zyl_leks_metaordbok.kopling_brimlex where artikkel_id = 3", kRefused},
        {"demo", {}, "delete from zyl_leks_metaordbok.kopling_brimlex where artikkel_id = 1", "1"},
        {"demo", {}, "update zyl_leks_metaordbok.kopling_brimlex set artikkel_id = 3 where artikkel_id = 1", kRefused},
        {"demo", {}, "update zyl_leks_metaordbok.kopling_brimlex set artikkel_id = 1 where artikkel_id = 3", kRefused},
        {"demo", {}, "update zyl_leks_metaordbok.kopling_brimlex set artikkel_id = 5 where artikkel_id = 1", "1"},
        {"demo", {}, "insert into zyl_leks_metaordbok.kopling_brimlex (artikkel, artikkel_id) values (3, 1)", "1"},
        {"demo", {}, "insert into zyl_leks_metaordbok.kopling_brimlex (artikkel, artikkel_id) values (1, 3)", kRefused},
        {"zyltest_redaktor", {}, "delete from zyl_leks_metaordbok.kopling_brimlex", kRefused},
        {"demo", {}, "delete from zyl_leks_metaordbok.v_artikkel where artikkel = 3", kRefused},
        {"demo", {}, "delete from zyl_leks_metaordbok.v_artikkel where artikkel = 1", "1"},
        {"demo", {}, "delete from zyl_leks_metaordbok.v_artikkel where artikkel = 8", "1"},
        // System cases: a user reports and describes his own; the rest is the editors'.
        {"zyltest_brukar", {kOwnCase}, "select innmeldt_av from zyl_system.systemsak where saksnr = -1", "ZYLTEST_BRUKAR"},
        {"zyltest_brukar", {kOwnCase},
         "update zyl_system.systemsak set forslag = 'Rett', kommentar_bruker = 'Viktig', innmeldt_av = 'DEMO'"
         " where saksnr = -1 returning innmeldt_av",
         "ZYLTEST_BRUKAR"},
        {"zyltest_brukar", {kOwnCase}, "update zyl_system.systemsak set status = 'OK' where saksnr = -1", kRefused},
        {"zyltest_brukar", {kOwnCase}, "update zyl_system.systemsak set losning = 'Ja' where saksnr = -1", kRefused},
        {"zyltest_brukar", {},
         "insert into zyl_system.systemsak (saksnr, status) values (-1, 'Løyst')", kRefused},
        {"zyltest_brukar", {}, "update zyl_system.systemsak set kommentar_bruker = 'Eg og' where saksnr = 1", kRefused},
        {"zyltest_brukar", {kOwnCase}, "delete from zyl_system.systemsak where saksnr = -1", kRefused},
        {"demo", {}, "update zyl_system.systemsak set status = 'OK', losning = 'Retta' where saksnr = 1", "1"},
        {"demo", {}, "delete from zyl_system.systemsak where saksnr = 1", "1"},
        // Generating the tagger's full forms writes the tagger.
        {"zyltest_brukar", {}, "select tagger_fullform.generer_fullf_for_lemma(1)", kRefused},
    };
    // The editor without a person on every view an editor writes.
    for (const char* statement : {
             "update zyl_leks_brimlex.v_artikkel set sortform = sortform",
             "update zyl_leks_brimlex.v_artikkel_publ_invertert set verdi = verdi",
             "update zyl_leks_brimlex.v_lemma set ord = ord",
             "update zyl_leks_brimlex.v_definisjonsdel set rekkefolge = rekkefolge",
             "update zyl_leks_brimlex.v_underartikkel set innleiing = innleiing",
             "delete from zyl_leks_brimlex.v_grammatikk",
             "delete from zyl_leks_brimlex.v_boyingsform",
             "delete from zyl_leks_brimlex.v_lemma_metaordboka",
             "delete from zyl_leks_brimlex.v_def_tyding",
             "delete from zyl_leks_brimlex.v_def_doeme",
             "delete from zyl_leks_brimlex.v_def_tyding_bruksmarkering",
             "delete from zyl_leks_brimlex.v_def_tyding_litteratur",
             "delete from zyl_leks_brimlex.v_def_tyding_stad",
             "delete from zyl_leks_brimlex.v_def_tyding_kryssref",
             "delete from zyl_leks_brimlex.v_def_tyding_belegg",
             "insert into zyl_leks_brimlex.v_def_tyding_litt_belegg (tyding_id, bibl_id, ref_id, ref_tabell_id, ref_objekt,"
             " rekkefolge) values (1001, 1, -1, 1100, '8', 1)",
             "insert into zyl_leks_brimlex.v_def_tyding_stad_belegg (tyding_id, stad_id, ref_id, ref_tabell_id, ref_objekt,"
             " rekkefolge) values (1001, 1, -1, 1100, '8', 1)",
             "delete from zyl_leks_brimlex.v_def_samansettingsrekkje",
             "delete from zyl_leks_brimlex.v_def_samansetting_kryssref",
             "delete from zyl_leks_brimlex.v_hp_uttale",
             "delete from zyl_leks_brimlex.v_hp_eldre_kjelde",
             "delete from zyl_leks_brimlex.v_hp_skriftform",
             "delete from zyl_leks_brimlex.v_hp_skriftform_form",
             "delete from zyl_leks_brimlex.v_hp_skriftform_kjelde",
             "delete from zyl_leks_brimlex.v_hp_maalfoere",
             "delete from zyl_leks_brimlex.v_hp_maalfoere_underkategori",
             "delete from zyl_leks_brimlex.v_hp_maalfoere_form",
             "delete from zyl_leks_brimlex.v_hp_maalfoere_kjelde",
             "delete from zyl_leks_brimlex.v_hp_etymologi_spraak",
             "delete from zyl_leks_brimlex.v_hp_etymologi_tilvising",
             "delete from zyl_leks_brimlex.v_hp_etymologi_litteratur",
             "delete from zyl_leks_brimlex.v_hp_uttale_belegg",
             "delete from zyl_leks_brimlex.v_sorterar_data",
             "delete from zyl_leks_brimlex.v_sorterar_tekst",
             "delete from zyl_leks_brimlex.v_artikkel_kommentar",
             "delete from zyl_leks_brimlex.v_artikkel_kommentar_dist",
         })
        cases.push_back({"zyltest_redaktor", {}, statement, kRefused});
    // The cases added last have no condition on their updates and deletes. Where the refusal comes
    // from a row's trigger, it needs a row to fire on: an empty view would give "0" and fail the
    // case. The two inserts bring their own row. Only a refusal is expected in this group, so none
    // of these statements is meant to empty a view, and a wrongly accepted one is still undone by
    // the test's rollback.
    return cases;
}

// Makes a single text of whatever a statement does, so that success, a returned value and a
// refusal can all be compared with the expected text of a case. It leaves the transaction as the
// statement left it, perhaps aborted; the caller rolls back.
QString outcome(platform::Session& session, const char* statement) {
    try {
        // The statements hold letters such as those in 'Løyst', which the source stores as UTF-8.
        // Read as Latin-1 they would reach the server as different text.
        const platform::PgResult r = session.execute(QString::fromUtf8(statement));
        // A result with columns comes from a select or a returning clause, and its first value is
        // the answer. A plain insert, update or delete has no columns and answers with its row
        // count, so updating both pronunciations of article 1 gives "2".
        return r.columnCount() > 0 ? r.text(0, 0) : QString::number(r.affectedRows());
    } catch (const platform::DatabaseError& e) {
        // Only the code is kept, not the message, so a case does not depend on a trigger's
        // wording. It still tells refusals apart: the editor without a person gets P0001, the code
        // of a plain raise exception in PL/pgSQL, when he comments, and 42501 for the other writes
        // tried.
        return e.sqlState();
    }
}

// Runs each case on its login's session: the setup first, then the statement, then a rollback. A
// wrong outcome is recorded and the next case still runs, so one run shows all of them; only a
// failing setup ends the test early.
TEST(ServerRights, WritesFollowTheArticleRight) {
    // Holds one open session for each login until the test ends, so a connection is made once for
    // each login and not once for each case.
    std::map<QString, std::unique_ptr<platform::Session>> sessions;
    for (const WriteCase& c : writeCases()) {
        // Gives login and statement for every failure below, as the comparison itself shows only
        // two short texts such as "1" and "42501".
        SCOPED_TRACE(QStringLiteral("%1: %2").arg(QLatin1String(c.login), QString::fromUtf8(c.statement)).toStdString());
        // Looking up a new login puts a null pointer in the map, and the reference lets the next
        // line fill that same entry.
        std::unique_ptr<platform::Session>& session = sessions[QLatin1String(c.login)];
        if (!session) session = testsupport::connectedSession(QLatin1String(c.login));
        // A setup that fails ends the whole test, because the statement would then meet missing
        // rows or an aborted transaction and its outcome would say nothing about rights. There is
        // no rollback between setup and statement, as that would remove the rows the statement
        // needs.
        for (const char* setup : c.setup) ASSERT_NO_THROW(session->execute(QString::fromUtf8(setup))) << setup;
        EXPECT_EQ(outcome(*session, c.statement), QLatin1String(c.expected));
        // Needed after accepted and refused statements alike. It undoes the rows, so that the next
        // case can insert number -1 again and finds the test data unchanged, and it ends a
        // transaction aborted by a refusal, in which the login's next case would otherwise fail
        // with the wrong code.
        session->rollback();
    }
}

} // namespace
