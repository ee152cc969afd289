// The local FO program's command: placeholders in double quotes filled in whatever their
// case, others left alone, line breaks made blanks, and every value one argument when
// the command is split again. Its settings: defaults when absent, kept across a write.
#include "viewers/dictionary/ZYLV_LeksBrimlexUtskriftKommandolinje.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexUtskriftInnstillingar.h"

#include "foundation/ZylSettings.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSettings>

namespace {

TEST(BrimlexUtskriftKommandolinje, FillsQuotedPlaceholdersAndKeepsEachValueOneArgument) {
    struct Case {
        const char* name;
        const char* commandLine;
        const char* input;
        const char* sheet;
        const char* expected;       // after the quoted program and a blank
        QStringList arguments;      // as QProcess::splitCommand reads the whole command back
    };
    const Case cases[] = {
        {"the default line", R"(-xml "%in%" -xsl "%xsl%" -pdf "%out%")", "/tmp/~a.xml", "/s/a4.fo.xsl",
         "-xml /tmp/~a.xml -xsl /s/a4.fo.xsl -pdf /tmp/~b.pdf",
         {"/usr/bin/fop", "-xml", "/tmp/~a.xml", "-xsl", "/s/a4.fo.xsl", "-pdf", "/tmp/~b.pdf"}},
        {"case is ignored", R"(-xml "%IN%" -pdf "%Out%")", "/tmp/i", "", "-xml /tmp/i -pdf /tmp/~b.pdf",
         {"/usr/bin/fop", "-xml", "/tmp/i", "-pdf", "/tmp/~b.pdf"}},
        {"unquoted placeholders stay", "-xml %in% -xsl '%xsl%'", "/tmp/i", "/s", "-xml %in% -xsl '%xsl%'",
         {"/usr/bin/fop", "-xml", "%in%", "-xsl", "'%xsl%'"}},
        {"line breaks become blanks", "-xml\r\n\"%in%\"\n-q", "/tmp/i", "", "-xml  /tmp/i -q",
         {"/usr/bin/fop", "-xml", "/tmp/i", "-q"}},
        {"a blank stays inside its argument", R"(-xml "%in%" -q)", "/tmp/mi mappe/a.xml", "",
         R"(-xml "/tmp/mi mappe/a.xml" -q)", {"/usr/bin/fop", "-xml", "/tmp/mi mappe/a.xml", "-q"}},
        {"a double quote stays inside its argument", R"(-xsl "%xsl%" -q)", "", R"(/s/a" -c "/etc/x)",
         R"(-xsl "/s/a""" -c """/etc/x" -q)", {"/usr/bin/fop", "-xsl", R"(/s/a" -c "/etc/x)", "-q"}},
        {"a value holding a placeholder is not filled again", R"("%in%" "%out%")", R"("%out%")", "",
         R"(""""%out%"""" /tmp/~b.pdf)", {"/usr/bin/fop", R"("%out%")", "/tmp/~b.pdf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString command = zylleksbrimlex::FOCommandLine(
            QStringLiteral("/usr/bin/fop"), QString::fromUtf8(c.commandLine), QString::fromUtf8(c.input),
            QString::fromUtf8(c.sheet), QStringLiteral("/tmp/~b.pdf"));
        EXPECT_EQ(command, QStringLiteral("\"/usr/bin/fop\" ") + QString::fromUtf8(c.expected));
        EXPECT_EQ(QProcess::splitCommand(command), c.arguments);
    }
    // The program is one argument too, blanks and quotes included.
    EXPECT_EQ(QProcess::splitCommand(zylleksbrimlex::FOCommandLine(QStringLiteral("/opt/mi fop/\"fop\""), QString(),
                                                                   QString(), QString(), QString())),
              QStringList{QStringLiteral("/opt/mi fop/\"fop\"")});
}

TEST(BrimlexUtskriftInnstillingar, DefaultsWhenAbsentAndKeptAcrossAWrite) {
    using zylleksbrimlex::TZYLLeksBrimlexFORendering;
    const QString key = QStringLiteral("\\Software\\ZYL\\Viewers\\ZylLeksBrimlex\\FORendering");
    ZylOpenSettings(key)->remove(QString());
    const TZYLLeksBrimlexFORendering defaults = TZYLLeksBrimlexFORendering::Read();
    EXPECT_FALSE(defaults.active);
    EXPECT_EQ(defaults.application, "/usr/bin/fop");
    EXPECT_EQ(defaults.commandLine, R"(-xml "%in%" -xsl "%xsl%" -pdf "%out%")");

    TZYLLeksBrimlexFORendering changed;
    changed.active = true;
    changed.commandLine = QStringLiteral("-c /etc/fop.xconf\n-xml \"%in%\"");
    changed.Write();
    const TZYLLeksBrimlexFORendering read = TZYLLeksBrimlexFORendering::Read();
    EXPECT_TRUE(read.active);
    EXPECT_EQ(read.application, "/usr/bin/fop");
    EXPECT_EQ(read.commandLine, changed.commandLine);
    EXPECT_TRUE(ZylOpenSettings(key)->contains(QStringLiteral("CommandLine")));
    ZylOpenSettings(key)->remove(QString());
}

} // namespace
