// The server side of printing, as demo: the articles' XML in the asked order with its
// progress reports, and the renderer's refusals, PDF, FOP errors, cancel and rights.
// Nothing is committed.
#include "platform/DatabaseError.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <functional>

namespace {

using platform::BoundValue;

class BrimlexUtskriftDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession(QStringLiteral("demo"));
        session->execute(QStringLiteral("select zyl_role_admin.enable_roles_for_schema('ZYL_LEKS_BRIMLEX')"));
    }
    void TearDown() override {
        session->rollback();
        // orafce keeps few pipes: whoever reports through one removes it.
        session->execute(QStringLiteral("select dbms_pipe.remove_pipe(zyl_background.get_pipename())"));
    }

    QString value(const QString& sql, const QList<BoundValue>& params = {}) {
        const platform::PgResult r = session->execute(sql, params);
        return r.rowCount() && !r.valueIsNull(0, 0) ? r.text(0, 0) : QStringLiteral("-");
    }
    QString errorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const platform::DatabaseError& e) {
            return e.message();
        }
        return QStringLiteral("<nothing raised>");
    }
    QString idOf(const char* headword) {
        return value(QStringLiteral("select min(artikkel_id) from zyl_leks_brimlex.v_artikkel where oppslag = $1"),
                     {BoundValue(QString::fromUtf8(headword))});
    }
    QString firstSheet() {
        return value(QStringLiteral("select href from zyl_leks_brimlex.v_stylesheet where type = 'XSL-FO' order by namn"));
    }
    QByteArray pdfOf(const QString& xml, const QString& url) {
        const platform::PgResult r = session->execute(QStringLiteral("select xep.xml2pdf($1, $2, 'Brimlex', null)"),
                                                      {BoundValue(xml), BoundValue(url)});
        return r.value(0, 0).toByteArray();
    }
    // The server's data directory, every backend's working directory.
    QString dataDirectory() { return QFileInfo(QStringLiteral("/proc/%1/cwd").arg(session->backendPid())).symLinkTarget(); }

    std::unique_ptr<platform::Session> session;
};

TEST_F(BrimlexUtskriftDatabase, ArticlesComeInListOrderWithDuplicatesAndProgressReports) {
    const QString lese = idOf("lese"), bok = idOf("bok");
    struct Case {
        const char* name;
        QString ids;
        QString ordered;   // the ids of the document's articles
    };
    const Case cases[] = {
        {"order and duplicates kept", u'{' + lese + u',' + bok + u',' + lese + u'}', lese + u',' + bok + u',' + lese},
        {"an id without an article skipped", u'{' + bok + QStringLiteral(",987654321}"), bok},
        {"an empty list", QStringLiteral("{}"), QStringLiteral("-")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sql = QStringLiteral(
            "select string_agg(x::text, ',' order by n) from unnest(xpath('/artiklar/artikkel/@id', "
            "xml.artiklar2xml($1::bigint[]::zyl_leks_brimlex.artikkel_id_liste_type)::xml)) with ordinality u(x, n)");
        EXPECT_EQ(value(sql, {BoundValue(c.ids)}), c.ordered);
    }
    EXPECT_TRUE(value(QStringLiteral("select xml.artiklar2xml('{}') like '<?xml version=\"1.0\" encoding=\"UTF-8\"?><artiklar>%'"))
                == "t");

    // With the progress setting on, each article reports its number, percentage and
    // headword through the connection's pipe; the setting is off afterwards.
    session->execute(QStringLiteral("select xml.progresjon_paa()"));
    value(QStringLiteral("select xml.artiklar2xml($1::bigint[])"), {BoundValue(u'{' + lese + u',' + bok + u'}')});
    EXPECT_EQ(value(QStringLiteral("select coalesce(current_setting('zyl.xml_progresjon', true), '')")), "");
    QStringList reports;
    while (value(QStringLiteral("select dbms_pipe.receive_message(zyl_background.get_pipename(), 0)")) == "0") {
        QStringList items;
        for (const char* kind : {"number", "text", "number", "number", "number", "text"})
            items << value(QStringLiteral("select dbms_pipe.unpack_message_%1()::text").arg(QLatin1String(kind)));
        reports << items.join(u'|');
    }
    EXPECT_EQ(reports, (QStringList{QStringLiteral("0|Artikkel 1 av 2|1|50.0|2|lese"),
                                    QStringLiteral("0|Artikkel 2 av 2|1|100.0|2|bok")}));
    // A pipe nobody empties loses reports, never the document.
    session->execute(QStringLiteral("select xml.progresjon_paa()"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from unnest(xpath('/artiklar/artikkel', "
                                   "xml.artiklar2xml(array_fill($1::bigint, array[500]))::xml))"),
                    {BoundValue(lese)}),
              "500");
    value(QStringLiteral("select dbms_pipe.purge(zyl_background.get_pipename())"));
    // Without the setting nothing is reported.
    value(QStringLiteral("select xml.artiklar2xml($1::bigint[])"), {BoundValue(u'{' + lese + u'}')});
    EXPECT_EQ(value(QStringLiteral("select dbms_pipe.receive_message(zyl_background.get_pipename(), 0)")), "1");
}

TEST_F(BrimlexUtskriftDatabase, TheRendererRefusesWhatItDoesNotKnowAndMakesAPdfOfTheRest) {
    const QString sheet = firstSheet();
    const QString xml = value(QStringLiteral("select xml.artiklar2xml($1::bigint[])"),
                              {BoundValue(u'{' + idOf("lese") + u',' + idOf("bok") + u'}')});
    struct Case {
        const char* name;
        QString xml, url, config;
        const char* error;
    };
    const Case cases[] = {
        {"a file as the sheet", xml, QStringLiteral("/etc/passwd"), QStringLiteral("Brimlex"), "Ukjent stilark: /etc/passwd"},
        {"a sheet path with a quote", xml, sheet + QStringLiteral("'; touch /tmp/x"), QStringLiteral("Brimlex"),
         "Ukjent stilark: "},
        {"another configuration", xml, sheet, QStringLiteral("../../etc/fop.xconf"),
         "Ukjent oppsett: ../../etc/fop.xconf"},
        {"no document", QString(), sheet, QStringLiteral("Brimlex"), "Tomt XML-dokument"},
        {"a document over 50 MB", QString(50 * 1024 * 1024 + 1, u'x'), sheet, QStringLiteral("Brimlex"),
         "XML-dokumentet er for stort: 52428801 byte"},
    };
    // Settings of the session change nothing of what the renderer runs.
    session->execute(QStringLiteral("set zyl.xep_fop = '/bin/false'"));
    session->execute(QStringLiteral("set zyl.enabled_roles = 'zyl_xep'"));
    session->execute(QStringLiteral("select zyl_role_admin.enable_roles_for_schema('ZYL_LEKS_BRIMLEX')"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session->execute(QStringLiteral("savepoint c"));
        EXPECT_TRUE(errorOf([&] {
                        session->execute(QStringLiteral("select xep.xml2pdf($1, $2, $3, 'ZYL_BACKGROUND')"),
                                         {BoundValue(c.xml), BoundValue(c.url), BoundValue(c.config)});
                    }).startsWith(QString::fromUtf8(c.error)));
        session->execute(QStringLiteral("rollback to savepoint c"));
    }

    // An external entity reads as nothing: the document still renders.
    const QString withEntity = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE artiklar [<!ENTITY e SYSTEM "
                                              "\"file:///etc/passwd\">]><artiklar><artikkel><oppslag><lemma><ord>&e;"
                                              "</ord></lemma></oppslag></artikkel></artiklar>");
    EXPECT_TRUE(pdfOf(xml, sheet).startsWith("%PDF-"));
    EXPECT_TRUE(pdfOf(withEntity, sheet).startsWith("%PDF-"));
    QFile sheetFile(QStringLiteral(ZYL_SOURCE_DIR "/db/stilark/brimlex-a4.fo.xsl"));
    ASSERT_TRUE(sheetFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(value(QStringLiteral("select public.xslt_process($1, $2) like '%root:%'"),
                    {BoundValue(withEntity), BoundValue(QString::fromUtf8(sheetFile.readAll()))}),
              "f");

    // FOP's refusal comes back with its exit code and last lines; nothing stays behind.
    const QString error = errorOf([&] { pdfOf(xml, QStringLiteral("zyltest:ugyldig-fo")); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("FOP returnerte med feilkode 1: "))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("ukjent"))) << error.toStdString();
    EXPECT_TRUE(QDir(dataDirectory() + QStringLiteral("/zyl_xep")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

// Processes whose working directory is a render's directory.
int processesIn(const QString& directory) {
    int count = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs))
        if (QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget().startsWith(directory))
            ++count;
    return count;
}

TEST_F(BrimlexUtskriftDatabase, ACancelStopsFopAndLeavesNoDirectory) {
    const QString work = dataDirectory() + QStringLiteral("/zyl_xep");
    const QString xml = value(QStringLiteral("select xml.artiklar2xml($1::bigint[])"), {BoundValue(u'{' + idOf("bok") + u'}')});
    const std::unique_ptr<platform::Session> renderer = testsupport::connectedSession(QStringLiteral("demo"));
    renderer->execute(QStringLiteral("select zyl_role_admin.enable_roles_for_schema('ZYL_LEKS_BRIMLEX')"));
    platform::Query query;
    query.setSession(renderer.get());
    query.setSql(QStringLiteral("select xep.xml2pdf(:x, :u, 'Brimlex', null)"));
    query.declareVariable(QStringLiteral("x"), platform::otString);
    query.setVariable(QStringLiteral("x"), xml);
    query.declareVariable(QStringLiteral("u"), platform::otString);
    query.setVariable(QStringLiteral("u"), firstSheet());
    QString error;
    bool finished = false;
    QObject::connect(&query, &platform::Query::threadError, [&](const platform::DatabaseError& e) { error = e.message(); });
    QObject::connect(&query, &platform::Query::threadFinished, [&] { finished = true; });
    query.executeInThread();
    // FOP runs once a process works in the render's directory.
    ASSERT_TRUE(QTest::qWaitFor([&] { return processesIn(work + u'/') > 0; }, 30000));
    query.breakThread();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished || !error.isEmpty(); }, 30000));
    EXPECT_FALSE(finished);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return processesIn(work + u'/') == 0; }, 10000));
    EXPECT_TRUE(QDir(work).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    // The lock is free again: the same session renders.
    renderer->rollback();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !query.threadRunning(); }, 1000));
    query.execute();
    EXPECT_TRUE(query.field(0).toByteArray().startsWith("%PDF-"));
}

TEST_F(BrimlexUtskriftDatabase, TheRendererRoleHoldsOnlyWhatItNeeds) {
    const std::unique_ptr<platform::Session> owner = testsupport::connectedSession(QStringLiteral("zyltest"));
    const auto ownerValue = [&](const QString& sql) {
        const platform::PgResult r = owner->execute(sql);
        return r.rowCount() && !r.valueIsNull(0, 0) ? r.text(0, 0) : QStringLiteral("-");
    };
    EXPECT_EQ(ownerValue(QStringLiteral("select rolcanlogin::text || rolsuper::text from pg_roles where rolname = 'zyl_xep'")),
              "falsefalse");
    EXPECT_EQ(ownerValue(QStringLiteral("select string_agg(r.rolname, ',' order by r.rolname) from pg_auth_members m "
                                        "join pg_roles r on r.oid = m.roleid where m.member = 'zyl_xep'::regrole")),
              "pg_execute_server_program");
    EXPECT_EQ(ownerValue(QStringLiteral("select count(*) from pg_auth_members where roleid = 'zyl_xep'::regrole")), "0");
    EXPECT_EQ(ownerValue(QStringLiteral(
                  "select string_agg(x, ',' order by x) from ("
                  "select 'schema ' || nspname x from pg_namespace where nspowner = 'zyl_xep'::regrole union all "
                  "select 'class ' || relname from pg_class where relowner = 'zyl_xep'::regrole "
                  "and relnamespace <> 'pg_toast'::regnamespace union all "
                  "select 'function ' || proname from pg_proc where proowner = 'zyl_xep'::regrole) o")),
              "class seq_jobb,class stilark,class stilark_pkey,function xml2pdf,schema xep");
    EXPECT_EQ(ownerValue(QStringLiteral("select has_function_privilege('demo', 'xep.xml2pdf(text,text,text,text)', "
                                        "'execute')::text || has_table_privilege('demo', 'xep.stilark', 'select')::text")),
              "truefalse");
    // The renderer's text never reaches a caller's command: it is a definer routine with a
    // fixed search path.
    EXPECT_EQ(ownerValue(QStringLiteral("select prosecdef::text || array_to_string(proconfig, ';') from pg_proc "
                                        "where oid = 'xep.xml2pdf(text,text,text,text)'::regprocedure")),
              "truesearch_path=pg_catalog, pg_temp");
    owner->rollback();
}

} // namespace
