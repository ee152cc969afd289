// The database services over a real session of the demo database.
#include "foundation/L1Utils.h"
#include "foundation/L1StringList.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DataSet.h"
#include "platform/DatabaseError.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "tests/support/DemoIds.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"
#include "tests/support/RaisedMessage.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

using platform::Session;

namespace {

// Services over a demo session whose work is rolled back after each test.
class DOABasis : public ::testing::Test {
protected:
    // The services are built on a plain pointer to the session, so the session has to be connected
    // first and must outlive them.
    void SetUp() override {
        session = testsupport::connectedSession();
        services = zyl::Ref<IZylOracleDOADBServices>(new TZYLDOADBServices(session.get(), false));
    }
    // Releases in the reverse order of SetUp, since the services point at the session. The command
    // line parameters are set through a free function and not kept in the fixture, so they are
    // emptied here lest one test's arguments reach the next.
    void TearDown() override {
        services.reset();
        session.reset();
        SetCommandLineParameters({});
    }

    // Declared before the services because members are destroyed in reverse order: even without
    // TearDown the services' reference would go before the session.
    std::unique_ptr<Session> session;
    zyl::Ref<IZylOracleDOADBServices> services;
};

// Raises the real internal error and returns its message, so the expectations below follow
// whatever text ZylInternalError builds from message and place instead of repeating its format.
QString internalErrorText(const QString& message, const QString& place) {
    return testsupport::RaisedMessage<Exception>([&] { ZylInternalError(message, place); });
}

// Sends one statement through the three select methods, so a row of the table shows how the same
// value reads as integer, string and variant. The defaults -7 and "default" are values that no
// statement here selects, so meeting one proves that the default was used.
TEST_F(DOABasis, SelectsGiveTheValueOrTheDefaultForNoRowAndNull) {
    // The letter å takes two bytes in UTF-8, so both a length limit counted in bytes and a cut in
    // the middle of a character would show as a difference.
    const QString longText(100000, QChar(u'å'));
    struct Case { const char* sql; QVariant integer, text, variant; };
    // A missing row and a null in the row must both give the default. The numeric 7.0 has no
    // fraction to lose and so passes as the integer 7; as text it reads "7", without the decimal.
    const Case cases[] = {
        {"select 42", 42, "42", 42},
        {"select 1 where false", -7, "default", "default"},
        {"select null::integer", -7, "default", "default"},
        {"select '12'::text", 12, "12", "12"},
        {"select 7.0::numeric", 7, "7", 7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(services->SelectInteger(c.sql, -7), c.integer.toInt());
        EXPECT_EQ(services->SelectString(c.sql, "default"), c.text.toString());
        EXPECT_EQ(services->SelectVariant(c.sql, "default"), c.variant);
    }
    // A text column (the stand-in for a CLOB) comes back whole.
    EXPECT_EQ(services->SelectString("select repeat('å', 100000)::text", {}), longText);
}

// Unlike 7.0 above, 7.5 has a fraction and is refused, not rounded. 99999999999 is a whole number
// but larger than a 32-bit integer holds, and it is refused, not wrapped round.
TEST_F(DOABasis, SelectIntegerRefusesValuesThatAreNoInteger) {
    for (const char* sql : {"select 'abc'", "select 7.5", "select 99999999999"}) {
        SCOPED_TRACE(sql);
        // Reads the same value as text first, because the error message must quote it just as
        // SelectString renders it.
        const QString value = services->SelectString(sql, {});
        EXPECT_EQ(testsupport::RaisedMessage<EConvertError>([&] { services->SelectInteger(sql, 0); }),
                  QStringLiteral("'%1' is not a valid integer value").arg(value));
    }
}

TEST_F(DOABasis, SelectRowGivesNullOneRowOrRaises) {
    EXPECT_TRUE(services->SelectRow("select 1 where false").isNull());
    // The list follows the order of the columns, and the null column keeps its place as an empty
    // QVariant, so an index still matches its column.
    EXPECT_EQ(services->SelectRow("select 1, 'to', null::text").toList(), (QVariantList{1, "to", QVariant()}));
    EXPECT_EQ(testsupport::RaisedMessage<Exception>([&] { services->SelectRow("select * from generate_series(1, 2)"); }),
              "Spørring returnerer mer enn en rad");
}

TEST_F(DOABasis, StatementsCountTheirRowsAndDatasetsReadAsTheCallerMoves) {
    services->ExecSQL("create temp table counted as select g from generate_series(1, 5) g", false);
    // The rows 3, 4 and 5 meet g > 2, which gives 3. They become 4, 5 and 6, so the delete meets
    // no row and must answer 0, not raise.
    EXPECT_EQ(services->ExecSQLRowsProcessed("update counted set g = g + 1 where g > 2"), 3);
    EXPECT_EQ(services->ExecSQLRowsProcessed("delete from counted where g > 100"), 0);

    const auto rows = services->OpenDataSet("select g from generate_series(1, 100000) g");
    ASSERT_TRUE(rows->isActive());
    EXPECT_EQ(rows->session(), session.get());
    // Rows are fetched as the caller moves, so the count at open is lower than the result's size.
    // The walk to eof must still give exactly 100000: a row lost or read twice where one portion
    // ends and the next begins would change the sum.
    EXPECT_LT(rows->recordCount(), 100000) << "every row was read at open";
    int read = 0;
    for (; !rows->eof(); rows->next())
        ++read;
    EXPECT_EQ(read, 100000);
    // The failure comes out of OpenDataSet itself, before the caller has a dataset to read from.
    EXPECT_THROW(services->OpenDataSet("select * from no_such_table_here"), platform::DatabaseError);

    EXPECT_EQ(services->GetLogonUsername(), session->logonUsername());
    EXPECT_EQ(services->GetLogonPassword(), "demo");
    EXPECT_EQ(services->GetLogonDatabase(), session->logonDatabase());
}

TEST_F(DOABasis, SelectIntoStringsAppendsRowsWithOrWithoutObjects) {
    TStringList list;
    // An entry is there beforehand to show that the call appends and does not clear the list. The
    // return value counts the rows added, 3, not the list's length, 4.
    list.add("first");
    EXPECT_EQ(services->SelectIntoStrings("select x::text, nullif(x, 2) from generate_series(1, 3) x", &list, true, -1),
              3);
    ASSERT_EQ(list.toStringList(), (QStringList{"first", "1", "2", "3"}));
    // Index 0 is "first", so index 1 belongs to x = 1. For x = 2 nullif gives null in the second
    // column, and the object at index 2 takes the last argument, -1, instead.
    EXPECT_EQ(list.objects(1).toInteger(), 1);
    EXPECT_EQ(list.objects(2).toInteger(), -1);
    // With no rows the call answers 0 and leaves the four entries as they were.
    EXPECT_EQ(services->SelectIntoStrings("select 'x' where false", &list, false, 0), 0);
    EXPECT_EQ(list.count(), 4);
}

TEST_F(DOABasis, RolesAreEnabledReadAndTestedWithoutInjection) {
    // HasRole asks about enabled roles, not about granted ones: developer is false here and true
    // once the roles have been enabled below.
    EXPECT_EQ(services->GetEnabledRoles(), "");
    EXPECT_FALSE(services->HasRole("developer"));
    services->ExecSQL("select zyl_role_admin.enable_roles_for_meta_appl()", false);
    EXPECT_EQ(services->GetEnabledRoles(), demoids::kDemoApplicationRoles);
    struct Case { const char* role; bool has; };
    // Lower-case names match, so case does not count. The name with quotes would close a literal
    // and make the condition true if it were pasted into the statement; false shows that it is
    // compared as a plain value. The empty name is no role.
    for (const Case& c : {Case{"developer", true}, Case{"ZYLR_LOKALADM", true}, Case{"x') or ('1'='1", false},
                          Case{"postgres", false}, Case{"", false}}) {
        SCOPED_TRACE(c.role);
        EXPECT_EQ(services->HasRole(c.role), c.has);
    }
}

TEST_F(DOABasis, SetRolesTakesAnyWritingAndRefusesRolesNotGranted) {
    struct Case { const char* roles; const char* enabled; const char* refused; };
    // The cases run in order on one session, and a refused case expects the roles left by the one
    // before it. Names are trimmed, put in upper case and joined with ", "; " Developer
    // ,zylr_LOKALADM " gives "DEVELOPER, ZYLR_LOKALADM". Duplicates and empty parts fall away, and
    // an empty text turns off all roles. The fourth case enables ZYLR_LOKALADM alone to give the
    // refused ones a known state to leave untouched.
    const Case cases[] = {
        {" Developer ,zylr_LOKALADM ", "DEVELOPER, ZYLR_LOKALADM", nullptr},
        {"developer,DEVELOPER,,", "DEVELOPER", nullptr},
        {"", "", nullptr},
        {"zylr_lokaladm", "ZYLR_LOKALADM", nullptr},
        // A refused set leaves the roles enabled before it.
        {"developer, postgres", "ZYLR_LOKALADM", "role POSTGRES not granted"},
        {"no_such_role", "ZYLR_LOKALADM", "role NO_SUCH_ROLE not granted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roles);
        // The list goes straight into a quoted literal, which works because none of the cases
        // holds a quote.
        const QString call = QStringLiteral("select zyl_role_admin.set_roles('%1')").arg(QString::fromUtf8(c.roles));
        // One role that is not granted refuses the whole list: with "developer, postgres" the
        // granted developer is not enabled either.
        if (c.refused) {
            EXPECT_TRUE(testsupport::RaisedMessage<platform::DatabaseError>([&] { services->ExecSQL(call, false); })
                            .contains(QString::fromUtf8(c.refused)));
        } else {
            services->ExecSQL(call, false);
        }
        EXPECT_EQ(services->GetEnabledRoles(), c.enabled);
        // Asks the database function directly as well. The default "null" would appear if the
        // function answered null, so the case with no roles must give a true empty text.
        EXPECT_EQ(services->SelectString("select zyl_role_admin.get_enabled_roles()", "null"), c.enabled);
    }
    // Only roles the user really has count, whatever the setting holds.
    services->ExecSQL("select set_config('zyl.enabled_roles', 'postgres,developer', false)", false);
    // set_config goes past set_roles and its check, so here the reading has to filter: of the two
    // names in the setting only DEVELOPER comes back.
    EXPECT_EQ(services->GetEnabledRoles(), "DEVELOPER");
    EXPECT_FALSE(services->HasRole("postgres"));
}

TEST_F(DOABasis, CurrentSchemaIsCheckedQuotedAndSurvivesRollback) {
    EXPECT_EQ(services->GetCurrentSchema(), "DEMO");
    services->SetCurrentSchema("ZYL_ROLE_ADMIN");
    EXPECT_EQ(services->GetCurrentSchema(), "ZYL_ROLE_ADMIN");
    // The shared schemas follow the current one.
    EXPECT_EQ(services->SelectString("select 'reachable' from session_roles right join dual on false", {}),
              "reachable");
    // Unquoted, "demo, public" would be a valid search path and the next text two statements.
    // Quoted as one name, each is a schema that does not exist. A refused name must leave the
    // current schema in force, which is read again after each attempt.
    for (const char* bad : {"no_such_schema", "demo, public", "demo; drop table x", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(services->SetCurrentSchema(bad), platform::DatabaseError);
        EXPECT_EQ(services->GetCurrentSchema(), "ZYL_ROLE_ADMIN");
    }
    // PostgreSQL undoes a plain SET when its transaction is rolled back. A caller who drops his
    // work must not land in another schema through that.
    services->Rollback();
    EXPECT_EQ(services->GetCurrentSchema(), "ZYL_ROLE_ADMIN");
}

TEST_F(DOABasis, SequencesGiveTheNextValueAndNameTheFailingOne) {
    const QString name = testsupport::uniqueName("demo.seq");
    const QString minusOne = testsupport::uniqueName("demo.seq_minus");
    services->ExecSQL("create sequence " + name + " start 5", false);
    services->ExecSQL("create sequence " + minusOne + " minvalue -5 start -1", false);
    // The sequence starts at 5, so the first call gives 5. The upper-case name must reach the same
    // sequence and therefore gives 6, not a new 5.
    EXPECT_EQ(services->GetNextSequenceValue(name), 5);
    EXPECT_EQ(services->GetNextSequenceValue(name.toUpper()), 6);
    // Caught by hand because the error's code is compared too, which EXPECT_THROW cannot do.
    try {
        services->GetNextSequenceValue("demo.no_such_sequence");
        ADD_FAILURE() << "no error";
    } catch (const platform::DatabaseError& e) {
        EXPECT_EQ(e.errorCode(), 942);
    }
    // The first value of this sequence is a real -1, yet the call reports that no value was found.
    // A sequence read through GetNextSequenceValue must therefore not give -1.
    EXPECT_EQ(testsupport::RaisedMessage<Exception>([&] { services->GetNextSequenceValue(minusOne); }),
              internalErrorText("Klarte ikke finne verdi for sekvens: " + minusOne,
                                "TZYLDOADBServices.GetNextSequenceValue"));
    // Names are values, never SQL text.
    EXPECT_THROW(services->GetNextSequenceValue(name + ") from pg_class --"), platform::DatabaseError);
    // Creating a sequence is transactional in PostgreSQL, so this takes the two away again.
    services->Rollback();
}

TEST_F(DOABasis, SessionIdIsTheServerProcess) {
    EXPECT_EQ(services->GetSessionID(), session->backendPid());
    // Two unknown ids of 0 would also be equal, so the check above is not enough alone.
    EXPECT_NE(services->GetSessionID(), 0);
}

TEST_F(DOABasis, AssigningTheConnectionTakesOnlyDatabaseComponents) {
    QWidget form;
    // The form is the parent of the button and of query1, while query2 hangs under the button. It
    // is reached only if AssignConnectionToAll walks the whole tree, passing through the button,
    // which raises when it is assigned alone but is skipped in the walk.
    auto* button = new QPushButton(&form);
    auto* query1 = new platform::Query(&form);
    auto* query2 = new platform::Query(button);
    EXPECT_EQ(testsupport::RaisedMessage<Exception>([&] { services->AssignConnectionTo(button); }),
              internalErrorText("Klarte ikke tilordne TOracleSession til objekt med klasse: QPushButton",
                                "TZYLDOADBServices.AssignConnectionTo"));
    services->AssignConnectionToAll(&form);
    EXPECT_EQ(query1->session(), session.get());
    EXPECT_EQ(query2->session(), session.get());
}

TEST_F(DOABasis, OperationsOnAClosedSessionFailTheAssertion) {
    session->logOff();
    EXPECT_THROW(services->SelectInteger("select 1", 0), EAssertionFailed);
    EXPECT_THROW(services->OpenQuery("select 1", false), EAssertionFailed);
    // CheckConnection may be asked in this state and answers false, where the statements above
    // raise.
    EXPECT_FALSE(services->CheckConnection());
}

TEST_F(DOABasis, CheckConnectionAnswersFalseOnceTheServerEndedTheSession) {
    EXPECT_TRUE(services->CheckConnection());
    auto other = testsupport::connectedSession();
    TZYLDOADBServices* killer = new TZYLDOADBServices(other.get(), false);
    // This reference keeps the object alive; killer is only a plain pointer to it. Declared after
    // the other session, it goes before the session it uses.
    zyl::Ref<IZylDBServices> hold(killer);
    // Leaves no open transaction behind, so no work is lost with the server process. That is the
    // condition for connecting anew further down.
    services->Commit();
    // Kept now, because the session has another process id after it has connected anew.
    const int ended = session->backendPid();
    // The second argument lets the server wait up to 10000 ms for the process to be gone, so the
    // question below does not meet one that is still ending.
    killer->ExecSQL(QStringLiteral("select pg_terminate_backend(%1, 10000)").arg(ended), false);
    // Answered without connecting anew; the next statement, with no work lost, connects anew.
    EXPECT_FALSE(services->CheckConnection());
    EXPECT_FALSE(services->CheckConnection());
    EXPECT_EQ(services->SelectInteger("select 1", 0), 1);
    EXPECT_NE(session->backendPid(), ended);
    EXPECT_TRUE(services->CheckConnection());
}

TEST_F(DOABasis, CloneHasTheSameUserSchemaAndRolesOnItsOwnConnection) {
    // Role and schema are moved away from what a new demo session starts with, no roles and DEMO,
    // so the clone cannot match by merely logging on.
    services->ExecSQL("select zyl_role_admin.set_roles('developer')", false);
    services->SetCurrentSchema("zyl_metadata");
    const auto clone = zyl::queryInterface<IZylOracleDOADBServices>(services->CloneConnection());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetLogonUsername(), "demo");
    EXPECT_EQ(clone->GetCurrentSchema(), "ZYL_METADATA");
    EXPECT_EQ(clone->GetEnabledRoles(), "DEVELOPER");
    EXPECT_NE(clone->GetSessionID(), services->GetSessionID());
}

TEST_F(DOABasis, LockWaitsAreLimitedAndTheLimitOutlivesARollback) {
    // 0 turns the limit off in PostgreSQL, so the 5s read at the end must come from LimitLockWaits
    // and not from an earlier setting.
    services->ExecSQL("set lock_timeout = 0", false);
    LimitLockWaits(services.get());
    services->Rollback();
    EXPECT_EQ(services->SelectString("select current_setting('lock_timeout')", QString()), "5s");
}

TEST_F(DOABasis, CloneOfAFailingLogonAsksUntilTheUserGivesUp) {
    // The clone logs on with the data kept in the session, so a wrong password there makes its
    // logon fail.
    session->setLogonPassword("wrong");
    testsupport::MessageRecorder recorder;
    // Answers are queued before the call because the boxes come up inside it. The first asks for a
    // new try, which fails with the same password and brings the second box; giving up there
    // raises EAbort. Hence two messages.
    recorder.answerNext("&Prøv på nytt");
    recorder.answerNext("&Avbryt");
    EXPECT_EQ(testsupport::RaisedMessage<EAbort>([&] { services->CloneConnection(); }), "Operasjon avbrutt.");
    ASSERT_EQ(recorder.messages().size(), 2);
    const ZylMessageRequest& box = recorder.messages().front();
    EXPECT_EQ(box.caption, "Pålogging feilet");
    EXPECT_EQ(box.text, "Klarte ikke å opprette ny kobling til databasen.");
    EXPECT_EQ(box.buttonCaptions, (QStringList{"&Prøv på nytt", "&Avbryt"}));
    // Counted from 0, so this is "&Avbryt" and not the button for a new try.
    EXPECT_EQ(box.cancelIndex, 1);
}

TEST_F(DOABasis, CloneOfADisconnectedSessionStaysDisconnected) {
    session->logOff();
    Session target;
    // The target gets the user and the database, but it follows the source in being disconnected.
    CloneOracleSession(session.get(), &target);
    EXPECT_FALSE(target.isConnected());
    EXPECT_EQ(target.logonUsername(), "demo");
    EXPECT_EQ(target.logonDatabase(), session->logonDatabase());
}

TEST(DOABasisRoutines, LogonFromTheCommandLine) {
    struct Case { QStringList args; bool taken; const char* user; const char* password; const char* database; };
    // The user ends at the first slash, and the password at the first @ after it. So "a/b/c@host=x
    // dbname=y" gives the password "b/c", while "a/p@ss@db" gives "p" and the database "ss@db".
    // The refused texts lack the slash, or lack an @ after it. In "-u -a 7" the word after -u is
    // itself a switch and not a value.
    const Case cases[] = {
        {{"zylvard", "-u", "demo/secret@zylvard"}, true, "demo", "secret", "zylvard"},
        {{"zylvard", "/U", "a/b/c@host=x dbname=y"}, true, "a", "b/c", "host=x dbname=y"},
        {{"zylvard", "-u", "a/p@ss@db"}, true, "a", "p", "ss@db"},
        {{"zylvard", "-u", "demo@zylvard/secret"}, false, "old", "oldpw", "olddb"},
        {{"zylvard", "-u", "demo-secret@zylvard"}, false, "old", "oldpw", "olddb"},
        {{"zylvard", "-u", "demo/secret"}, false, "old", "oldpw", "olddb"},
        {{"zylvard", "-u", "-a", "7"}, false, "old", "oldpw", "olddb"},
        {{"zylvard"}, false, "old", "oldpw", "olddb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        SetCommandLineParameters(c.args);
        Session session;
        // Known old values show that a refused argument changes none of the three, not even the
        // parts that could be read.
        session.setLogonUsername("old");
        session.setLogonPassword("oldpw");
        session.setLogonDatabase("olddb");
        EXPECT_EQ(SetLogonFromCommandLine(&session, "u", TCharSet("-/"), true), c.taken);
        EXPECT_EQ(session.logonUsername(), c.user);
        EXPECT_EQ(session.logonPassword(), c.password);
        EXPECT_EQ(session.logonDatabase(), c.database);
        if (c.taken) {
            // Put together again, the parts must give the argument they came from. This holds for
            // taken cases only, since the last argument is otherwise no accepted logon.
            EXPECT_EQ(SessionConnectString(&session), c.args.last());
        }
    }
    // These tests run outside the fixture, so its TearDown does not empty the parameters for them.
    SetCommandLineParameters({});
}

TEST(DOABasisRoutines, QueryHolderKeepsItsQueryUntilTheLastReferenceGoes) {
    auto owned = std::make_unique<platform::Query>();
    // A QPointer turns null when its object is deleted and does not own it, so it shows the moment
    // the query goes. It is taken before the move, while owned still has the pointer.
    const QPointer<platform::Query> query(owned.get());
    zyl::Ref<zyl::IUnknown> first(new TZylOracleQueryHolder(std::move(owned)));
    zyl::Ref<IZylOracleQueryHolder> second = zyl::queryInterface<IZylOracleQueryHolder>(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetQuery(), query.data());
    // Both references count on one holder, so the query must survive the loss of the first and go
    // with the second.
    first.reset();
    EXPECT_FALSE(query.isNull());
    second.reset();
    EXPECT_TRUE(query.isNull());
}

TEST(DOABasisRoutines, OracleTypeNamesGiveVariableTypes) {
    struct Case { const char* name; int code; };
    // The codes are written out as numbers so that a changed mapping shows here. VARCHAR2 in both
    // writings shows that case does not count.
    for (const Case& c : {Case{"VARCHAR2", 5}, Case{"varchar2", 5}, Case{"BOOLEAN", 5}, Case{"PL/SQL BOOLEAN", 5},
                          Case{"ROWID", 5}, Case{"CHAR", 97}, Case{"NUMBER", 4}, Case{"Float", 4},
                          Case{"INTEGER", 3}, Case{"DATE", 12}, Case{"LONG", 8}, Case{"LONG RAW", 8},
                          Case{"CLOB", 112}, Case{"BLOB", 113}, Case{"BFILE", 114}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZylFieldTypeNameToDOAOracleType(c.name), c.code);
    }
    // An unknown name raises and does not fall back on some default code; the text names the type
    // that has to be added.
    EXPECT_EQ(testsupport::RaisedMessage<Exception>([] { ZylFieldTypeNameToDOAOracleType("NCHAR"); }),
              "The routine ZylFieldTypeNameToDOAOracleType in unit ZYL_DOABasis doesn't implement casting of the "
              "type 'NCHAR'.\r\nThis routine must be extended to handle this type.");
}

} // namespace
