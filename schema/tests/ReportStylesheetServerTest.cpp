// The server's style sheet procedure as a user calls it: a known URL turns the report's
// XML into HTML, an unknown URL and broken XML fail with the server's text, and the
// sheets themselves stay unreadable to users.
#include "platform/Exception.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

namespace {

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
        session->rollback();
    }

    platform::Query read;
    read.setSession(session.get());
    read.setSql(QStringLiteral("select innhald from zyl_rapport.stylesheet_dokument"));
    EXPECT_THROW(read.execute(), platform::Exception);
    session->rollback();
}

} // namespace
