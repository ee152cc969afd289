// The server's style sheet procedure as a user calls it: a known URL turns the report's
// XML into HTML, an unknown URL and broken XML fail with the server's text, and the
// sheets themselves stay unreadable to users.
#include "platform/Exception.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "schema/ZYL_ReportPlaceholders.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

namespace {

// Calls the procedure and answers the first column of the row that comes back: PostgreSQL's CALL
// returns output parameters as a row, and the null fills the place of the third parameter. A
// server error passes on to the caller as platform::Exception, which the fault cases rely on.
QString applyStylesheet(platform::Session& session, const QString& xml, const QString& url) {
    platform::Query query;
    query.setSession(&session);
    query.setSql(QStringLiteral("call zyl_rapport.apply_stylesheet(:xml, :url, null)"));
    query.declareVariable(QStringLiteral("xml"), platform::otString);
    query.declareVariable(QStringLiteral("url"), platform::otString);
    query.setVariable(QStringLiteral("xml"), xml);
    query.setVariable(QStringLiteral("url"), url);
    query.execute();
    return query.field(0).toString();
}

TEST(ReportStylesheetServer, AppliesTheSheetOfAKnownUrlAndNamesTheFault) {
    const auto session = testsupport::connectedSession();
    const QString article = QStringLiteral(
        "<artiklar type=\"101\"><artikkel id=\"1\"><oppslag>bok</oppslag></artikkel></artiklar>");
    const QString html = applyStylesheet(*session, article, QStringLiteral("zyl:rapport/artikkelliste.xsl"));
    EXPECT_TRUE(html.contains(QStringLiteral("<table"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<td>bok</td>"))) << html.toStdString();

    const struct { const char* name; QString xml; QString url; QString error; } faults[] = {
        {"unknown url", article, QStringLiteral("zyl:finst/ikkje.xsl"),
         QStringLiteral("Fant ikke stilark med URL: zyl:finst/ikkje.xsl")},
        {"broken xml", QStringLiteral("<artiklar"), QStringLiteral("zyl:rapport/artikkelliste.xsl"),
         QStringLiteral("error parsing XML document")},
    };
    for (const auto& f : faults) {
        try {
            applyStylesheet(*session, f.xml, f.url);
            ADD_FAILURE() << f.name << ": no error";
        } catch (const platform::Exception& e) {
            EXPECT_TRUE(e.message().contains(f.error)) << f.name << ": " << e.message().toStdString();
        }
        // A failed statement leaves an open PostgreSQL transaction aborted, and further statements
        // are refused until it is rolled back. Without this the second case would meet that
        // refusal instead of its own error.
        session->rollback();
    }

    platform::Query read;
    read.setSession(session.get());
    read.setSql(QStringLiteral("select innhald from zyl_rapport.stylesheet_dokument"));
    // The same user has just had the sheet applied through the procedure, so the refusal concerns
    // reading the table directly.
    EXPECT_THROW(read.execute(), platform::Exception);
    session->rollback();
}

// The demo reports' blocks as a report runs them: placeholders replaced, the result
// object and the id list as block variables; the list's document through its sheet.
TEST(ReportStylesheetServer, DemoReportBlocksWriteTheirDocumentForTheListedIds) {
    const auto session = testsupport::connectedSession();
    // Answers the first column of a query's result as text. It serves both the id list here and
    // the report texts that run fetches.
    const auto scalar = [&](const QString& sql) {
        platform::Query query;
        query.setSession(session.get());
        query.setSql(sql);
        query.execute();
        return query.field(0).toString();
    };
    // The aggregate has no order by, so the ids come in no promised order. The check below that
    // bok stands before lese therefore does not rest on this list.
    const QStringList ids = scalar(QStringLiteral(
        "select string_agg(artikkel_id::text, ',') from zyl_demo_ordbok.artikkel where oppslag in ('bok', 'lese')"))
                                .split(u',');
    // Splitting an empty string gives a list with one empty entry, so testing for two, rather than
    // for not empty, also catches missing articles.
    ASSERT_EQ(ids.size(), 2);
    // Fetches the block's text, replaces its placeholders and runs it. The replacement has to come
    // first, since it produces the names :ResultatObjekt and :ObjektIDListe that the variables
    // declared below are bound to.
    const auto run = [&](const char* report) {
        platform::Query block;
        block.setSession(session.get());
        block.setSql(ReplaceReportPlaceholders(
            scalar(QStringLiteral("select implementasjon from zyl_metadata.rapport__rapport where rapportnavn = '%1'")
                       .arg(QString::fromUtf8(report))),
            101));
        block.declareVariable(QStringLiteral("ResultatObjekt"), platform::otObject, QStringLiteral("zyl_metadata.zyl_writer_t"));
        block.declareVariable(QStringLiteral("ObjektIDListe"), platform::otCollection,
                              QStringLiteral("zyl_metadata.objekt_id_liste_t"));
        // The object goes in with an empty buffer. The block writes its document into that
        // attribute, and it is read back from the same variable after execute.
        block.setVariable(QStringLiteral("ResultatObjekt"), QVariantMap{{QStringLiteral("ResultatBuffer"), QString()}});
        block.setVariable(QStringLiteral("ObjektIDListe"), ids);
        block.execute();
        return block.getVariable(QStringLiteral("ResultatObjekt")).toMap().value(QStringLiteral("ResultatBuffer")).toString();
    };

    const QString list = run("ARTIKKELLISTE");
    EXPECT_TRUE(list.startsWith(QStringLiteral("<artiklar type=\"101\">"))) << list.toStdString();
    const QString html = applyStylesheet(*session, list, QStringLiteral("zyl:rapport/artikkelliste.xsl"));
    for (const char* cell : {"<td>bok</td>", "<td>substantiv</td>", "<td>lese</td>", "<td>verb</td>"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(cell))) << cell << "\n" << html.toStdString();
    // Both cells were found by the loop above, so neither index is -1 here and the comparison is
    // about order alone.
    EXPECT_LT(html.indexOf(QStringLiteral("<td>bok</td>")), html.indexOf(QStringLiteral("<td>lese</td>")));
    // One row for each of the two articles and one more.
    EXPECT_EQ(html.count(QStringLiteral("<tr>")), 3) << html.toStdString();

    EXPECT_TRUE(run("ARTIKKELTAL").contains(QStringLiteral("Tal på artiklar: 2")));
}

} // namespace
