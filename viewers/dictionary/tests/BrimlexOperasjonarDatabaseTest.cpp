// The server side of the operations on many articles, as demo (person ASH, in group
// "Gruppe Nes" led by KNU): who a comment reaches for each flag and list of persons,
// its all-or-nothing refusals, and enabling the roles that reach a schema. Nothing is
// committed.
#include "platform/DatabaseError.h"
#include "platform/Session.h"
#include "tests/support/DemoIds.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::BoundValue;

// Calls the server functions directly as SQL in one session and compares what they stored or
// raised, written as short strings. value() reads a single result, errorOf() catches the
// database's message, and comment() wraps the long call to rediger.kommentar. Everything happens
// in the session's open transaction, so later statements see earlier ones, and savepoints or a
// rollback separate the steps that must not.
class BrimlexOperasjonarDatabase : public ::testing::Test {
protected:
    void SetUp() override { session = testsupport::connectedSession(QStringLiteral("demo")); }
    void TearDown() override {
        if (session) session->rollback();
    }

    QString value(const QString& sql, const QList<BoundValue>& params = {}) {
        const platform::PgResult r = session->execute(sql, params);
        // Both no row and NULL become "-", which keeps them apart from an empty text. A string_agg
        // over no recipients is NULL and so reads as "-".
        return r.rowCount() && !r.valueIsNull(0, 0) ? r.text(0, 0) : QStringLiteral("-");
    }
    // Returns the server's message, or a marker that no message equals when the call went through.
    // Exceptions of other types pass on and fail the test.
    QString errorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const platform::DatabaseError& e) {
            return e.message();
        }
        return QStringLiteral("<nothing raised>");
    }
    // rediger.kommentar on the articles with the persons (a text[] literal) and the six
    // flags in the order of its parameters.
    void comment(const QString& articles, const QString& persons, const QList<int>& flags) {
        // The lists travel as PostgreSQL array literals such as "{1,2}" and are cast on the
        // server. The flags are read by position, so the list must hold six values in the order of
        // the function's parameters.
        session->execute(QStringLiteral("select rediger.kommentar('Tittel', 'Tekst', $1::bigint[], $2::text[], "
                                        "$3, $4, $5, $6, $7, $8)"),
                         {BoundValue(articles), BoundValue(persons), BoundValue(flags[0]), BoundValue(flags[1]),
                          BoundValue(flags[2]), BoundValue(flags[3]), BoundValue(flags[4]), BoundValue(flags[5])});
    }
    QString count() { return value(QStringLiteral("select count(*) from zyl_leks_brimlex.artikkel_kommentar")); }

    std::unique_ptr<platform::Session> session;
};

TEST_F(BrimlexOperasjonarDatabase, ACommentReachesWhomItsFlagsAndPersonsName) {
    struct Case {
        const char* name;
        const char* persons;
        // The order is that of the function's parameters, so {0, 0, 1, 0, 0, 0} asks for the
        // leader of the caller's own group.
        QList<int> flags; // redaktor, mi gruppe, min gruppeleiar, red. gruppe, red. gruppeleiar, hovudredaktor
        const char* recipients;
    };
    // Article 3 ("bokstav") has KNU as editor.
    const Case cases[] = {
        {"editor", "{}", {1, 0, 0, 0, 0, 0}, "KNU"},
        {"my group", "{}", {0, 1, 0, 0, 0, 0}, "ASH,KNU"},
        {"my group leader", "{}", {0, 0, 1, 0, 0, 0}, "KNU"},
        {"editor's group", "{}", {0, 0, 0, 1, 0, 0}, "ASH,KNU"},
        {"editor's group leader", "{}", {0, 0, 0, 0, 1, 0}, "KNU"},
        {"chief editor", "{}", {0, 0, 0, 0, 0, 1}, "INO"},
        {"persons, blank and NULL skipped", "{INO,NULL,\"  \",\"\",ASH}", {0, 0, 0, 0, 0, 0}, "ASH,INO"},
        {"each person once", "{KNU,KNU}", {1, 1, 1, 1, 1, 0}, "ASH,KNU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The comment of each case is undone at the end of the loop. Otherwise the count for
        // article 3 below would grow from case to case.
        session->execute(QStringLiteral("savepoint c"));
        // The article is given twice on purpose: the count further down expects one comment, so
        // duplicates must be folded.
        comment(QStringLiteral("{3,3}"), QString::fromUtf8(c.persons), c.flags);
        // Lists the recipients of the newest comment by name, with "?" after a person whose
        // distribution date is missing. A plain "ASH,KNU" therefore also proves that both dates
        // are set. In the last case KNU is named twice and reached by several flags, yet appears
        // once.
        EXPECT_EQ(value(QStringLiteral("select string_agg(d.person_id || case when d.distribusjonsdato is null "
                                       "then '?' else '' end, ',' order by d.person_id) "
                                       "from zyl_leks_brimlex.artikkel_kommentar k "
                                       "join zyl_leks_brimlex.artikkel_kommentar_dist d on d.kommentar_id = k.kommentar_id "
                                       "where k.kommentar_id = (select max(kommentar_id) from zyl_leks_brimlex.artikkel_kommentar)")),
                  c.recipients);
        EXPECT_EQ(value(QStringLiteral("select count(*) || ' ' || min(person_id) || ' ' || min(tittel) "
                                       "from zyl_leks_brimlex.artikkel_kommentar where artikkel_id = 3 "
                                       "and oppretta_dato is not null")),
                  "1 ASH Tittel");
        session->execute(QStringLiteral("rollback to savepoint c"));
    }
}

TEST_F(BrimlexOperasjonarDatabase, ACommentStoresOnePerArticleOrNothing) {
    const QString before = count();
    // With no persons and no flags the comments are still stored, one for each article; they just
    // reach nobody.
    comment(QStringLiteral("{1,2}"), QStringLiteral("{}"), {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(value(QStringLiteral("select string_agg(artikkel_id::text, ',' order by artikkel_id) from "
                                   "zyl_leks_brimlex.artikkel_kommentar where tittel = 'Tittel'")),
              "1,2");
    // Drops the two comments, so the final count can be compared with the one taken at the start.
    session->execute(QStringLiteral("rollback"));
    // Article 1 exists, so a function that stored as it went would leave a comment on it before
    // failing on the second number. The final count rules that out, and likewise for the known
    // person INO in front of NOBODY.
    EXPECT_EQ(errorOf([&] { comment(QStringLiteral("{1,999999999}"), QStringLiteral("{}"), {1, 0, 0, 0, 0, 0}); }),
              "Ukjend artikkel: 999999999");
    EXPECT_EQ(errorOf([&] { comment(QStringLiteral("{1}"), QStringLiteral("{INO,NOBODY}"), {0, 0, 0, 0, 0, 0}); }),
              "Ukjend person: NOBODY");
    // An empty list of articles is no error, even with every flag set: nothing is stored and
    // nothing is raised.
    comment(QStringLiteral("{}"), QStringLiteral("{INO}"), {1, 1, 1, 1, 1, 1});
    EXPECT_EQ(count(), before);
}

TEST_F(BrimlexOperasjonarDatabase, EnablingTheRolesOfASchemaReplacesOrAdds) {
    struct Case {
        const char* name;
        const char* before;
        const char* call;
        const char* enabled;
    };
    // The first case starts with DEVELOPER enabled and ends without it, as the call replaces the
    // set. With true as second argument ZYLR_LOKALADM is kept and ZYLR_BRIMLEX joins it. The
    // schema name is accepted in any mix of upper and lower case.
    const Case cases[] = {
        {"replace", "developer", "enable_roles_for_schema('ZYL_LEKS_BRIMLEX')", "ZYLR_BRIMLEX"},
        {"add", "zylr_lokaladm", "enable_roles_for_schema('zyl_leks_brimlex', true)", "ZYLR_BRIMLEX, ZYLR_LOKALADM"},
        {"every role that reaches it", "", "enable_roles_for_schema('Zyl_Metadata')",
         demoids::kDemoApplicationRoles},
        {"only those that reach it", "developer", "enable_roles_for_schema('zyl_namn_kortarkiv')",
         "ZYLR_NAMN_KORTARKIV, ZYLR_NAMN_KORTARKIV_ANSVARLEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the starting roles explicitly, since the enabled roles carry over from one case to
        // the next within the session.
        session->execute(QStringLiteral("select zyl_role_admin.set_roles($1)"), {BoundValue(QString::fromUtf8(c.before))});
        session->execute(QStringLiteral("select zyl_role_admin.") + QString::fromUtf8(c.call));
        EXPECT_EQ(value(QStringLiteral("select zyl_role_admin.get_enabled_roles()")), c.enabled);
    }
    session->execute(QStringLiteral("select zyl_role_admin.set_roles('developer')"));
    EXPECT_EQ(errorOf([&] {
                  // The doubled quote is SQL's way to write one quote inside a literal, so the
                  // function receives ingen'skjema and names it that way in its message.
                  session->execute(QStringLiteral("select zyl_role_admin.enable_roles_for_schema('ingen''skjema')"));
              }),
              "Ukjend skjema: ingen'skjema");
    // The refused call must leave the roles as they were, although a call without the second
    // argument would otherwise replace them.
    EXPECT_EQ(value(QStringLiteral("select zyl_role_admin.get_enabled_roles()")), "DEVELOPER");
}

} // namespace
