// The local FO program's command: placeholders in double quotes filled in whatever their
// case, others left alone, line breaks made blanks, every value exactly one argument and
// the logged line as the user wrote it with the values bare. The sheets it may read: only
// below the style-sheet directories, links resolved. Its settings: defaults when absent,
// kept across a write.
#include "viewers/dictionary/ZYLV_LeksBrimlexStilarkMappe.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexUtskriftKommandolinje.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexUtskriftInnstillingar.h"

#include "foundation/ZylSettings.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Each case checks two results of one call: the argument list and the logged line. They are
// compared apart because a line with bare values cannot be split back: with the sheet "/s/mi
// mappe/a.xsl" the log shows a blank inside what must stay one argument.
TEST(BrimlexUtskriftKommandolinje, FillsQuotedPlaceholdersEachExactlyOneArgument) {
    struct Case {
        const char* name;
        const char* commandLine;
        const char* input;
        const char* sheet;
        const char* logged;         // after the quoted program and a blank
        // Compared as a whole list, so an argument too many, a lost empty one or a wrong order
        // fails the case.
        QStringList arguments;
    };
    // The values with a tab, a newline or quotes show that a value is never split or unquoted.
    // "/s/a\t-c /etc/x" must stay one argument between -xsl and -q; if the filled line were split
    // instead, -c would reach the program as an option of its own. In the line-break case "\r\n"
    // gives two blanks in the log but no empty argument.
    const Case cases[] = {
        {"the default line", R"(-xml "%in%" -xsl "%xsl%" -pdf "%out%")", "/tmp/~a.xml", "/s/a4.fo.xsl",
         "-xml /tmp/~a.xml -xsl /s/a4.fo.xsl -pdf /tmp/~b.pdf",
         {"-xml", "/tmp/~a.xml", "-xsl", "/s/a4.fo.xsl", "-pdf", "/tmp/~b.pdf"}},
        {"case is ignored", R"(-xml "%IN%" -pdf "%Out%")", "/tmp/i", "", "-xml /tmp/i -pdf /tmp/~b.pdf",
         {"-xml", "/tmp/i", "-pdf", "/tmp/~b.pdf"}},
        {"unquoted placeholders stay", "-xml %in% -xsl '%xsl%'", "/tmp/i", "/s", "-xml %in% -xsl '%xsl%'",
         {"-xml", "%in%", "-xsl", "'%xsl%'"}},
        {"line breaks become blanks", "-xml\r\n\"%in%\"\n-q", "/tmp/i", "", "-xml  /tmp/i -q", {"-xml", "/tmp/i", "-q"}},
        {"the user's own quoting", R"(-c "/etc/mi fop.xconf" -x """a""")", "", "", R"(-c "/etc/mi fop.xconf" -x """a""")",
         {"-c", "/etc/mi fop.xconf", "-x", "\"a\""}},
        {"a blank in a value", R"(-xsl "%xsl%" -q)", "", "/s/mi mappe/a.xsl", "-xsl /s/mi mappe/a.xsl -q",
         {"-xsl", "/s/mi mappe/a.xsl", "-q"}},
        {"a tab in a value", R"(-xsl "%xsl%" -q)", "", "/s/a\t-c /etc/x", "-xsl /s/a\t-c /etc/x -q",
         {"-xsl", "/s/a\t-c /etc/x", "-q"}},
        {"a newline in a value", R"(-xsl "%xsl%" -q)", "", "/s/a\n-c\n/etc/x", "-xsl /s/a\n-c\n/etc/x -q",
         {"-xsl", "/s/a\n-c\n/etc/x", "-q"}},
        {"double quotes in a value", R"(-xsl "%xsl%" -q)", "", R"(/s/a" -c "/etc/x)", R"(-xsl /s/a" -c "/etc/x -q)",
         {"-xsl", R"(/s/a" -c "/etc/x)", "-q"}},
        {"three double quotes in a value", R"(-xsl "%xsl%")", "", R"(a""" b)", R"(-xsl a""" b)", {"-xsl", R"(a""" b)"}},
        {"an empty value", R"(-xsl "%xsl%" -q)", "", "", "-xsl  -q", {"-xsl", "", "-q"}},
        {"a value inside an argument", R"(-xsl="%xsl%")", "", "/s/a b", "-xsl=/s/a b", {"-xsl=/s/a b"}},
        {"a value holding a placeholder is not filled again", R"("%in%" "%out%")", R"("%out%")", "",
         R"("%out%" /tmp/~b.pdf)", {R"("%out%")", "/tmp/~b.pdf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The PDF path is the same in every case, so "%out%" gives /tmp/~b.pdf wherever it is
        // filled in. The program's path holds a blank to show that it is passed on whole.
        const zylleksbrimlex::TZylFOCommand command = zylleksbrimlex::FOCommand(
            QStringLiteral("/opt/mi fop/fop"), QString::fromUtf8(c.commandLine), QString::fromUtf8(c.input),
            QString::fromUtf8(c.sheet), QStringLiteral("/tmp/~b.pdf"));
        EXPECT_EQ(command.program, QStringLiteral("/opt/mi fop/fop"));
        EXPECT_EQ(command.arguments, c.arguments);
        // The program is quoted in the log only; command.program above has no quotes.
        EXPECT_EQ(command.logLine, QStringLiteral("\"/opt/mi fop/fop\" ") + QString::fromUtf8(c.logged));
    }
}

// Files below a directory standing for the local instance's style sheets (ZYL_PGBASE),
// and outside it.
TEST(BrimlexUtskriftStilarkMappe, OnlyFilesBelowAStyleSheetDirectoryLinksResolved) {
    QTemporaryDir base, outside;
    ASSERT_TRUE(base.isValid() && outside.isValid());
    // The environment is shared by the whole process, so the old value is kept to be put back at
    // the end.
    const QByteArray oldBase = qgetenv("ZYL_PGBASE");
    qputenv("ZYL_PGBASE", base.path().toLocal8Bit());
    const QString directory = base.filePath(QStringLiteral("stilark"));
    ASSERT_TRUE(QDir().mkpath(directory + QStringLiteral("/under")));
    // All four files exist, so a refusal of one of them comes from where it lies and not from its
    // absence. The last one lies in the base directory but beside "stilark", not below it.
    for (const QString& file : {directory + QStringLiteral("/a4.fo.xsl"), directory + QStringLiteral("/under/b.fo.xsl"),
                                outside.filePath(QStringLiteral("ute.fo.xsl")), base.filePath(QStringLiteral("ved.fo.xsl"))}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // QFile::link takes the target first and the link's name second. This link and "mappelenkje"
    // lead out of the directory, while "inn.fo.xsl" lies outside and leads in.
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("ute.fo.xsl")), directory + QStringLiteral("/lenkje.fo.xsl")));
    ASSERT_TRUE(QFile::link(directory + QStringLiteral("/a4.fo.xsl"), outside.filePath(QStringLiteral("inn.fo.xsl"))));
    ASSERT_TRUE(QFile::link(outside.path(), directory + QStringLiteral("/mappelenkje")));
    EXPECT_TRUE(zylleksbrimlex::StyleSheetDirectories().contains(directory));
    // The fixed directory stays in the list also when ZYL_PGBASE names another base.
    EXPECT_TRUE(zylleksbrimlex::StyleSheetDirectories().contains(QStringLiteral("/usr/local/share/zylvard/stilark")));
    const struct {
        const char* name;
        QString href;
        bool used;
    } cases[] = {
        {"a sheet of the directory", directory + QStringLiteral("/a4.fo.xsl"), true},
        {"one further down", directory + QStringLiteral("/under/b.fo.xsl"), true},
        {"a link from outside into it", outside.filePath(QStringLiteral("inn.fo.xsl")), true},
        {"outside", outside.filePath(QStringLiteral("ute.fo.xsl")), false},
        {"beside the directory", base.filePath(QStringLiteral("ved.fo.xsl")), false},
        {"linked out of it", directory + QStringLiteral("/lenkje.fo.xsl"), false},
        {"through a linked directory", directory + QStringLiteral("/mappelenkje/ute.fo.xsl"), false},
        {"out of it by dots", directory + QStringLiteral("/../ved.fo.xsl"), false},
        {"the directory itself", directory, false},
        {"a sheet not there", directory + QStringLiteral("/finst_ikkje.xsl"), false},
        {"a URL", QStringLiteral("file://") + directory + QStringLiteral("/a4.fo.xsl"), false},
        {"nothing", QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer follows the resolved path, not the text of the href.
        // "stilark/mappelenkje/ute.fo.xsl" begins with the directory's name but ends up outside
        // and is refused; "inn.fo.xsl" begins outside but ends at a4.fo.xsl and is accepted.
        EXPECT_EQ(zylleksbrimlex::IsInStyleSheetDirectory(c.href), c.used);
    }
    qputenv("ZYL_PGBASE", oldBase);
}

TEST(BrimlexUtskriftInnstillingar, DefaultsWhenAbsentAndKeptAcrossAWrite) {
    using zylleksbrimlex::TZYLLeksBrimlexFORendering;
    const QString key = QStringLiteral("\\Software\\ZYL\\Viewers\\ZylLeksBrimlex\\FORendering");
    // QSettings removes the whole current group when the key is empty, so Read finds nothing
    // stored and has to give the defaults.
    ZylOpenSettings(key)->remove(QString());
    const TZYLLeksBrimlexFORendering defaults = TZYLLeksBrimlexFORendering::Read();
    EXPECT_FALSE(defaults.active);
    EXPECT_EQ(defaults.application, "/usr/bin/fop");
    EXPECT_EQ(defaults.commandLine, R"(-xml "%in%" -xsl "%xsl%" -pdf "%out%")");

    // The application is not set here, and must still be read back as the default program.
    TZYLLeksBrimlexFORendering changed;
    changed.active = true;
    // The line break has to survive the storing as it is; it becomes a blank only when the command
    // is built.
    changed.commandLine = QStringLiteral("-c /etc/fop.xconf\n-xml \"%in%\"");
    changed.Write();
    const TZYLLeksBrimlexFORendering read = TZYLLeksBrimlexFORendering::Read();
    EXPECT_TRUE(read.active);
    EXPECT_EQ(read.application, "/usr/bin/fop");
    EXPECT_EQ(read.commandLine, changed.commandLine);
    // Looks the entry up by name in the store itself, apart from what Read returns.
    EXPECT_TRUE(ZylOpenSettings(key)->contains(QStringLiteral("CommandLine")));
    // Leaves the group empty, so that later readers of the same key start from the defaults again.
    ZylOpenSettings(key)->remove(QString());
}

} // namespace
