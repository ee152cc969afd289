/*
 * Looks up the value that follows a named switch on a command line, for a table of parameter
 * lists. Each case installs its list, asks for one switch with "-" and "/" as switch characters,
 * and compares the text that comes back. The list begins with the program's path, as a real
 * command line does.
 */
#include "foundation/L1Utils.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct CommandLineCase {
    const char* name;
    QStringList parameters;
    const char* wanted;
    bool ignoreCase;
    // Empty both when the switch is absent and when no value follows it; the result alone does not
    // tell the two apart.
    const char* value;
};

class GetCommandLineValueTest : public ::testing::TestWithParam<CommandLineCase> {
protected:
    // The parameters outlive the call that sets them, so they are emptied here to keep one case
    // from reaching the next test.
    void TearDown() override { SetCommandLineParameters({}); }
};

TEST_P(GetCommandLineValueTest, FindsTheValueAfterTheSwitch) {
    const CommandLineCase& c = GetParam();
    SetCommandLineParameters(c.parameters);
    EXPECT_EQ(GetCommandLineValue(QString::fromUtf8(c.wanted), "-/", c.ignoreCase), QString::fromUtf8(c.value));
}

const QString program = QStringLiteral("/opt/zylvard/bin/zylvard");

// The last argument names the cases; Google Test needs these names to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Switches, GetCommandLineValueTest,
    ::testing::Values(
        CommandLineCase{"dash", {program, "-u", "demo/demo@zylvard"}, "u", true, "demo/demo@zylvard"},
        CommandLineCase{"slash", {program, "/u", "demo/demo@zylvard"}, "u", true, "demo/demo@zylvard"},
        CommandLineCase{"upper_case_ignored", {program, "-U", "demo/demo@zylvard"}, "u", true, "demo/demo@zylvard"},
        CommandLineCase{"upper_case_respected", {program, "-U", "demo/demo@zylvard"}, "u", false, ""},
        CommandLineCase{"followed_by_switch", {program, "-p", "-u", "demo/demo@zylvard"}, "p", true, ""},
        CommandLineCase{"absent", {program, "-a", "12"}, "u", true, ""},
        CommandLineCase{"last_without_value", {program, "-a", "12", "-u"}, "u", true, ""},
        CommandLineCase{"first_match_wins", {program, "-a", "12", "/A", "13"}, "a", true, "12"},
        CommandLineCase{"among_others", {program, "-a", "7", "-p", "ordbok", "-u", "x/y@z"}, "p", true, "ordbok"},
        // "/" is a switch character, so a value beginning with it reads as a switch.
        CommandLineCase{"absolute_path_reads_as_switch", {program, "-p", "/usr/lib/zylvard/ordbok.so"}, "p", true,
                        ""},
        CommandLineCase{"program_path_is_read_too", {"/opt/zylvard", "x"}, "opt/zylvard", true, "x"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
