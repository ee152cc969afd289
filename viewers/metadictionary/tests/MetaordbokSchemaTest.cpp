// The meta-dictionary's schema as the demo user sees it, each case in a transaction
// rolled back: the views with their defaults and computed columns, the grammar views'
// writes, what goes with an article and with a form's analysis, the vocabularies,
// repeats and refusals, the roles a connected table enables, and the viewer's own
// statements with the demo's keys.
#include "platform/DatabaseError.h"
#include "platform/FieldType.h"
#include "platform/PgResult.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Article "prøve" with one form, its grammar, an analysis of two elements with grammar,
// one slip and one dictionary connection: every kind of row that goes with an article.
constexpr const char* kArticle =
    "insert into zyl_leks_metaordbok.v_artikkel (artikkel, type) values (99001, 'Normal');"
    "insert into zyl_leks_metaordbok.v_oppslagsform (oppslag, artikkel, oppslagsform, sprakform) "
    "values (99001, 99001, 'prøvebok', 'Nynorsk');"
    "insert into zyl_leks_metaordbok.v_oppslagsform_grammatikk (oppslag, gram_id) values (99001, 2);"
    "insert into zyl_leks_metaordbok.v_leddanalyse (ledd_id, ordform, rekkefolge) values (99001, 'prøvebok', 0);"
    "insert into zyl_leks_metaordbok.v_leddanalyse (ledd_id, ordform, rekkefolge, forelder_id) values (99002, 'prøve', 1, 99001);"
    "insert into zyl_leks_metaordbok.v_leddanalyse (ledd_id, ordform, rekkefolge, forelder_id) values (99003, 'bok', 2, 99001);"
    "insert into zyl_leks_metaordbok.v_leddanalyse_grammatikk (ledd_id, gram_id) values (99003, 2);"
    "update zyl_leks_metaordbok.v_oppslagsform set ledd_id = 99001 where oppslag = 99001;"
    "insert into zyl_leks_metaordbok.kopling_setel (artikkel, setel_id) values (99001, 1871);"
    "insert into zyl_leks_metaordbok.kopling_brimlex (artikkel, artikkel_id) values (99001, 1);";

// Every kind of row of article 99001 as "kind=count".
constexpr const char* kRowCounts =
    "select 'form=' || (select count(*) from zyl_leks_metaordbok.v_oppslagsform where artikkel = 99001)"
    " || ' gram=' || (select count(*) from zyl_leks_metaordbok.v_oppslagsform_grammatikk where oppslag = 99001)"
    " || ' ledd=' || (select count(*) from zyl_leks_metaordbok.v_leddanalyse where ledd_id between 99001 and 99003)"
    " || ' leddgram=' || (select count(*) from zyl_leks_metaordbok.v_leddanalyse_grammatikk where ledd_id = 99003)"
    " || ' setel=' || (select count(*) from zyl_leks_metaordbok.kopling_setel where artikkel = 99001)"
    " || ' brimlex=' || (select count(*) from zyl_leks_metaordbok.kopling_brimlex where artikkel = 99001)";

// One case against the schema: the optional change runs first, then the query, whose first column
// of the first row is compared with the expected text.
struct SchemaCase {
    // Becomes the last part of the test's name, so it has to be unique in the suite and may hold
    // only ASCII letters, digits and underscores.
    const char* name;
    const char* change;   // run as demo after article 99001 is made; may be empty
    const char* query;    // one text
    // Compared letter by letter. PostgreSQL gives a boolean column as "t" but writes "true" when
    // the boolean is joined to text with ||, which is why both spellings occur among the cases.
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the bytes of the struct.
void PrintTo(const SchemaCase& c, std::ostream* os) { *os << c.name; }

// Each case gets a session of its own, and nothing is committed, so all cases can use the same
// fixed keys from 99001 upwards without meeting each other's rows.
class MetaordbokSchema : public ::testing::TestWithParam<SchemaCase> {
protected:
    void SetUp() override { demo = testsupport::connectedSession(QStringLiteral("demo")); }
    // GoogleTest calls this even when SetUp failed, so there may be no session to roll back.
    void TearDown() override
    {
        if (demo)
            demo->rollback();
    }
    std::unique_ptr<platform::Session> demo;
};

TEST_P(MetaordbokSchema, ViewsAndTriggers)
{
    const SchemaCase& c = GetParam();
    // Made in the same transaction as the change and the query, so both see the article and the
    // rollback removes it.
    demo->executeScript(QString::fromUtf8(kArticle));
    // An empty change is skipped, not sent as an empty script.
    if (*c.change)
        demo->executeScript(QString::fromUtf8(c.change));
    // The sources are UTF-8, and words such as "Bokmål" reach the database and the comparison
    // intact only when read as such.
    EXPECT_EQ(demo->execute(QString::fromUtf8(c.query)).text(0, 0), QString::fromUtf8(c.expected));
}

// The row counts show who owns what. Deleting the form removes its grammar and analysis but leaves
// setel=1 and brimlex=1, since the connections hang on the article. The new root 99004 lies
// outside the counted range 99001 to 99003, so ledd=0 means that the old analysis is gone. In the
// shared case form 99002 still points to root 99001, so all three elements stay, while gram=0
// because only the deleted form had grammar. Removing element 99003 leaves the root and its
// sibling, ledd=2.
INSTANTIATE_TEST_SUITE_P(
    Cases, MetaordbokSchema,
    ::testing::Values(
        SchemaCase{"new_article_numbered_from_10000", "",
                   "insert into zyl_leks_metaordbok.v_artikkel (type) values ('Normal') returning artikkel >= 10000", "t"},
        SchemaCase{"new_form_gets_its_defaults", "",
                   "insert into zyl_leks_metaordbok.v_oppslagsform (artikkel, oppslagsform, sprakform) "
                   "values (99001, 'prøve', 'Nynorsk') returning (oppslag >= 10000) || ' ' || normalniva || ' ' "
                   "|| (fra = current_date) || ' ' || til::date || ' ' || normalrekkefolge",
                   "true Ikkje normert true 9999-12-31 4"},
        SchemaCase{"forms_of_the_first_level_then_the_rest", "",
                   "select string_agg(oppslagsformer, ' | ' order by artikkel) from zyl_leks_metaordbok.v_artikkel "
                   "where artikkel in (4, 8)",
                   "lese, lesa | lesar, leser, lesare"},
        SchemaCase{"grammar_written_through_the_view",
                   "update zyl_leks_metaordbok.v_oppslagsform_grammatikk set gram_id = 4 where oppslag = 99001",
                   "select gram_id || ' ' || grammatikk || ' ' || kortform "
                   "from zyl_leks_metaordbok.v_oppslagsform_grammatikk where oppslag = 99001",
                   "4 verb v"},
        SchemaCase{"grammar_insert_reads_its_row_back", "",
                   "insert into zyl_leks_metaordbok.v_leddanalyse_grammatikk (ledd_id, gram_id) values (99002, 1) "
                   "returning (rowid is not null) || ' ' || grammatikk || ' ' || kortform",
                   "true subst. m m"},
        SchemaCase{"article_takes_everything_with_it", "delete from zyl_leks_metaordbok.v_artikkel where artikkel = 99001",
                   kRowCounts, "form=0 gram=0 ledd=0 leddgram=0 setel=0 brimlex=0"},
        SchemaCase{"form_takes_its_analysis", "delete from zyl_leks_metaordbok.v_oppslagsform where oppslag = 99001",
                   kRowCounts, "form=0 gram=0 ledd=0 leddgram=0 setel=1 brimlex=1"},
        SchemaCase{"new_root_takes_the_old_analysis",
                   "insert into zyl_leks_metaordbok.v_leddanalyse (ledd_id, ordform, rekkefolge) values (99004, 'x', 0);"
                   "update zyl_leks_metaordbok.v_oppslagsform set ledd_id = 99004 where oppslag = 99001",
                   kRowCounts, "form=1 gram=1 ledd=0 leddgram=0 setel=1 brimlex=1"},
        SchemaCase{"a_shared_analysis_stays",
                   "insert into zyl_leks_metaordbok.v_oppslagsform (oppslag, artikkel, oppslagsform, sprakform, ledd_id) "
                   "values (99002, 99001, 'prøvebok', 'Bokmål', 99001);"
                   "delete from zyl_leks_metaordbok.v_oppslagsform where oppslag = 99001",
                   kRowCounts, "form=1 gram=0 ledd=3 leddgram=1 setel=1 brimlex=1"},
        SchemaCase{"a_removed_element_takes_its_grammar",
                   "delete from zyl_leks_metaordbok.v_leddanalyse where ledd_id = 99003", kRowCounts,
                   "form=1 gram=1 ledd=2 leddgram=0 setel=1 brimlex=1"},
        SchemaCase{"a_new_connection_is_ok", "",
                   "select string_agg(status, ' ') from (select status from zyl_leks_metaordbok.kopling_setel "
                   "where artikkel = 99001 union all select status from zyl_leks_metaordbok.kopling_brimlex "
                   "where artikkel = 99001) s",
                   "ok ok"},
        SchemaCase{"vocabularies", "",
                   "select (select string_agg(type, ',' order by type) from zyl_leks_metaordbok.v_type) || ' ' "
                   "|| (select string_agg(sprakform, ',' order by sprakform) from zyl_leks_metaordbok.v_sprakform) || ' ' "
                   "|| (select string_agg(normalniva, ',' order by rekkefolge) from zyl_leks_metaordbok.v_normalniva) || ' ' "
                   "|| (select string_agg(status || '=' || coalesce(hurtigtast, '-'), ',' order by status) "
                   "from zyl_leks_metaordbok.v_kopling_status)",
                   "Fast uttrykk,Namn,Normal Bokmål,Nynorsk Hovudform,Sideform,Klammeform,Ikkje normert "
                   "feil=Ctrl+2,ny=Ctrl+3,ok=Ctrl+1,uviss=-"},
        SchemaCase{"demo_connections", "",
                   "select string_agg(setel_id || ':' || status, ' ' order by setel_id) from zyl_leks_metaordbok.kopling_setel k "
                   "join zyl_leks_metaordbok.v_oppslagsform o on o.artikkel = k.artikkel where o.oppslagsform = 'lese'",
                   "1873:ok 1875:feil"},
        SchemaCase{"demo_analysis", "",
                   "select string_agg(l.ordform || coalesce('+' || l.fuge, '') || coalesce('-' || l.bortfall, ''), ' ' "
                   "order by o.oppslagsform, l.rekkefolge) from zyl_leks_metaordbok.v_oppslagsform o "
                   "join zyl_leks_metaordbok.v_leddanalyse l on l.forelder_id = o.ledd_id where o.oppslag < 99000",
                   "arbeid+s liv kvinne-e folk"}),
    [](const auto& info) { return std::string(info.param.name); });

// One statement the database has to refuse, and the error it has to give.
struct RefusalCase {
    const char* name;
    const char* statement;  // run as demo after article 99001 is made
    // PostgreSQL's five-character code: 23505 is a unique violation, 23503 a foreign key violation
    // and 42501 a missing privilege.
    const char* sqlState;
    // Zero means that the number is not checked.
    int errorCode;          // the layer's number of the error
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// The article is made in SetUp and not in the test body, so an error while making it counts as a
// failed set-up and cannot be taken for the expected refusal.
class MetaordbokRefusals : public ::testing::TestWithParam<RefusalCase> {
protected:
    void SetUp() override
    {
        demo = testsupport::connectedSession(QStringLiteral("demo"));
        demo->executeScript(QString::fromUtf8(kArticle));
    }
    // PostgreSQL refuses further statements in a transaction after an error, so rolling back is
    // the way out as well as the clean-up.
    void TearDown() override
    {
        if (demo)
            demo->rollback();
    }
    std::unique_ptr<platform::Session> demo;
};

// Only a DatabaseError counts as a refusal; an exception of another type leaves the body and fails
// the test.
TEST_P(MetaordbokRefusals, WithItsError)
{
    const RefusalCase& c = GetParam();
    try {
        demo->execute(QString::fromUtf8(c.statement));
        // Reached only when the statement went through.
        ADD_FAILURE() << "not refused";
    } catch (const platform::DatabaseError& e) {
        // The message is added to the output because the code alone does not tell which constraint
        // or privilege was met.
        EXPECT_EQ(e.sqlState(), QLatin1String(c.sqlState)) << e.message().toStdString();
        if (c.errorCode) {
            EXPECT_EQ(e.errorCode(), c.errorCode);
        }
    }
}

// The repeated connection is the very pair that the article script has already inserted. The level
// "hovudform" is refused although the vocabulary has "Hovudform", so the vocabulary is matched
// with regard to case. The last three cases show that demo can neither add to the vocabulary view,
// delete connection definitions, nor go past the views to the base table.
INSTANTIATE_TEST_SUITE_P(
    Cases, MetaordbokRefusals,
    ::testing::Values(
        RefusalCase{"repeated_slip_connection",
                    "insert into zyl_leks_metaordbok.kopling_setel (artikkel, setel_id) values (99001, 1871)", "23505", 1},
        RefusalCase{"unknown_type", "update zyl_leks_metaordbok.v_artikkel set type = 'OPPSLAG' where artikkel = 99001",
                    "23503", 0},
        RefusalCase{"unknown_level",
                    "update zyl_leks_metaordbok.v_oppslagsform set normalniva = 'hovudform' where oppslag = 99001",
                    "23503", 0},
        RefusalCase{"unknown_status",
                    "update zyl_leks_metaordbok.kopling_setel set status = 'kanskje' where artikkel = 99001", "23503", 0},
        RefusalCase{"unknown_slip",
                    "insert into zyl_leks_metaordbok.kopling_setel (artikkel, setel_id) values (99001, -1)", "23503", 0},
        RefusalCase{"vocabulary_not_written", "insert into zyl_leks_metaordbok.v_type (type) values ('Ny')", "42501", 0},
        RefusalCase{"definitions_not_written", "delete from zyl_leks_metaordbok.v_kopling", "42501", 0},
        RefusalCase{"base_table_not_written", "delete from zyl_leks_metaordbok.leddanalyse", "42501", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// True adds the application roles to the enabled set, false makes them the whole set: a
// role enabled before (zyl_brukar, no application role) stays or goes.
TEST(MetaordbokRoles, TrueAddsFalseReplaces)
{
    // Both calls below share this session, so the role set left by one is still there when the
    // next begins.
    const std::unique_ptr<platform::Session> zyltest = testsupport::connectedSession(QStringLiteral("zyltest"));
    // Gives the enabled roles as one text after the call with the given flag, which is the SQL
    // word true or false.
    const auto rolesAfter = [&](const char* add) {
        // Sets the same starting point each time; otherwise the second call would begin with the
        // application roles the first one enabled.
        zyltest->execute(QStringLiteral("select zyl_role_admin.set_roles('zyl_brukar')"));
        // The flag is put into the statement's text as a bare SQL boolean, not bound as a value.
        zyltest->execute(QStringLiteral("select zyl_role_admin.enable_roles_for_meta_table(1100, %1)")
                             .arg(QLatin1String(add)));
        return zyltest->execute(QStringLiteral("select zyl_role_admin.get_enabled_roles()")).text(0, 0);
    };
    // zyltest's application roles: the administrators', the dictionary's, the cards' and
    // every other collection's editors' role.
    const QString roles = QStringLiteral("DEVELOPER, ZYLR_BIBLIOGRAFI, ZYLR_BRIMLEX, ZYLR_LOKALADM, ZYLR_METAORDBOK, "
                                         "ZYLR_NAMN_ETYMOLOGI, ZYLR_NAMN_KART, ZYLR_NAMN_KORTARKIV, ZYLR_SETLARK, "
                                         "ZYLR_SYSTEM, ZYLR_TAGGER");
    // The role set in small letters comes back in capitals, and last in the list: "R" comes before
    // "_" in character order, so the ZYLR_ names precede ZYL_BRUKAR.
    EXPECT_EQ(rolesAfter("true"), roles + QStringLiteral(", ZYL_BRUKAR"));
    EXPECT_EQ(rolesAfter("false"), roles);
    zyltest->execute(QStringLiteral("select zyl_role_admin.set_roles('')"));
    zyltest->rollback();
}

// The viewer's statements with the demo's keys, through the layer's binds.
TEST(MetaordbokStatements, EveryClientStatementRuns)
{
    const std::unique_ptr<platform::Session> demo = testsupport::connectedSession(QStringLiteral("demo"));
    // Runs a statement through platform::Query with its binds and gives each row as one text, its
    // fields joined by "|". A field without text leaves nothing between the bars, as the comment
    // does in "4|Normal||lese|1".
    const auto rows = [&](const QString& sql, const QList<QPair<QString, QVariant>>& binds) {
        platform::Query q;
        q.setSession(demo.get());
        q.setSql(sql);
        for (const auto& b : binds) {
            // The type follows from the value: a string is declared as otString and anything else
            // as otInteger, so a key of a third kind needs a branch here.
            q.declareVariable(b.first, b.second.typeId() == QMetaType::QString ? platform::otString : platform::otInteger);
            q.setVariable(b.first, b.second);
        }
        q.execute();
        QStringList out;
        // Reads to the end, so the size of the list is the number of rows the statement gave.
        for (; !q.eof(); q.next()) {
            QStringList row;
            for (int i = 0; i < q.fieldCount(); ++i)
                row << q.fieldAsString(i);
            out << row.join(u'|');
        }
        q.close();
        return out;
    };
    // Names its schema in full because the search path is not set until the next step.
    EXPECT_EQ(rows(QStringLiteral("select tabell_id, koplingstabell from zyl_leks_metaordbok.v_kopling order by tabell_id"), {}),
              (QStringList{"1000|KOPLING_BRIMLEX", "1200|KOPLING_SETEL"}));
    // The statements below name their tables without a schema and depend on this path. PostgreSQL
    // takes back a SET made in a transaction when that is rolled back.
    demo->execute(QStringLiteral("set search_path = zyl_leks_metaordbok, public"));
    // Gives one row for each form of the article, so the article's own columns are repeated:
    // article 4 has "lese" and "lesa", in the order of their normalrekkefolge.
    EXPECT_EQ(rows(QStringLiteral("select t1.artikkel, t1.type, t1.kommentar, t2.oppslagsform, t2.normalrekkefolge "
                                  "from v_artikkel t1, v_oppslagsform t2 where t1.artikkel = t2.artikkel "
                                  "and t1.artikkel = :ARTIKKEL order by normalrekkefolge, til desc"),
                   {{"ARTIKKEL", 4}}),
              (QStringList{"4|Normal||lese|1", "4|Normal||lesa|2"}));
    // An unquoted name is folded to small letters by PostgreSQL, so KOPLING_SETEL finds
    // kopling_setel.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from KOPLING_SETEL where artikkel = :article"), {{"article", 1}}),
              QStringList{"6"});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from KOPLING_BRIMLEX where artikkel = :article"), {{"article", 4}}),
              QStringList{"1"});
    // The display statement is itself data, stored in the definition row of the connected table.
    // It is fetched here and then run as it stands.
    const QString brimlexDisplay =
        demo->execute(QStringLiteral("select sporring from v_kopling where tabell_id = 1000")).text(0, 0);
    // The bind has to carry the name that the stored statement uses, here artikkel_id, and
    // setel_id for the slips below.
    EXPECT_EQ(rows(brimlexDisplay, {{"artikkel_id", 4}}), QStringList{"lese|verb|Ferdig"});
    const QString slipDisplay =
        demo->execute(QStringLiteral("select sporring from v_kopling where tabell_id = 1200")).text(0, 0);
    // Only the number of rows is checked: one key gives one slip.
    EXPECT_EQ(rows(slipDisplay, {{"setel_id", 1876}}).size(), 1);
    // The rowid is not a value to write into a test, so the count stands for the result. The two
    // rows agree with slips 1873 and 1875, which the demo_connections case finds for "lese".
    EXPECT_EQ(rows(QStringLiteral("select artikkel, SETEL_ID, row_number() over () as rownum, rowid from KOPLING_SETEL "
                                  "where artikkel = :artikkel"),
                   {{"artikkel", 4}})
                  .size(),
              2);
    // The inner select finds the root of the form's analysis and may give at most one row, as
    // PostgreSQL refuses more in this place. The two rows are the root's children, "kvinne" with
    // its dropped "e" and "folk"; the root itself is not among them.
    EXPECT_EQ(rows(QStringLiteral("select ledd_id, ordform, rekkefolge, forelder_id, fuge, bortfall from v_leddanalyse "
                                  "where forelder_id = (select ledd_id from v_oppslagsform where oppslagsform = 'kvinnfolk') "
                                  "order by rekkefolge"),
                   {})
                  .size(),
              2);
    demo->rollback();
}

} // namespace
