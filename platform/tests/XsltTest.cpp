// libxslt behind platform::XsltStylesheet: sheets as bytes keep their declared encoding,
// and each thread's errors are its own.
#include "platform/Xslt.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <thread>

namespace {

// A null encoding leaves the attribute out of the XML declaration, and the parser then falls back
// to UTF-8. The body goes in byte for byte, so the caller must pass it already encoded as declared
// and valid as XML content.
QByteArray sheetBytes(const char* encoding, const QByteArray& body) {
    return QByteArray("<?xml version=\"1.0\"") + (encoding ? QByteArray(" encoding=\"") + encoding + "\"" : QByteArray()) +
           "?><xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
           "<xsl:output method=\"text\"/><xsl:template match=\"/\">" + body + "</xsl:template></xsl:stylesheet>";
}

TEST(Xslt, SheetBytesAreReadInTheirDeclaredEncoding) {
    const struct {
        const char* encoding;
        QByteArray body;
    } cases[] = {
        {nullptr, "\xC3\xA6\xC3\xB8\xC3\xA5"},
        {"UTF-8", "\xC3\xA6\xC3\xB8\xC3\xA5"},
        {"ISO-8859-1", "\xE6\xF8\xE5"},
        {"windows-1252", "\xE6\xF8\xE5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding ? c.encoding : "none");
        // The sheet is built from bytes, so the declaration decides how they are decoded; a wrong
        // choice shows in both the output and text().
        const platform::XsltStylesheet sheet(sheetBytes(c.encoding, c.body), QStringLiteral("http://127.0.0.1/ark.xsl"));
        EXPECT_EQ(sheet.transform(QStringLiteral("<a/>"), {}), QStringLiteral("æøå"));
        EXPECT_TRUE(sheet.text().contains(QStringLiteral("æøå"))) << sheet.text().toStdString();
    }
}

TEST(Xslt, EachThreadGetsItsOwnErrors) {
    // All eight threads share this one sheet. The terminating message makes every transform fail
    // with the text of its own input, so a mixed-up error names another thread's number.
    const platform::XsltStylesheet sheet(QStringLiteral(
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:template match=\"/\"><xsl:message terminate=\"yes\"><xsl:value-of select=\"/a\"/></xsl:message>"
        "</xsl:template></xsl:stylesheet>"));
    // Sized before the threads start; each thread writes its own element and nothing resizes the
    // list meanwhile.
    QStringList errors(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                try {
                    sheet.transform(QStringLiteral("<a>tråd %1</a>").arg(t), {});
                } catch (const platform::EXsltError& e) {
                    errors[t] = e.message();
                }
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(errors[t], QStringLiteral("tråd %1").arg(t));
}

} // namespace
