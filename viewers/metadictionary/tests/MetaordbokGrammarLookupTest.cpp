// The server's lookup of a typed grammar as the demo user: the grammar itself, its short
// form, the unknown grammar's "*", and a text that names none refused with the text.
#include "platform/DatabaseError.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct LookupCase {
    const char* name;
    const char* typed;
    const char* expected;  // the id as text, or the error message
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class MetaordbokGrammarLookup : public ::testing::TestWithParam<LookupCase> {
protected:
    void SetUp() override { demo = testsupport::connectedSession(QStringLiteral("demo")); }
    void TearDown() override
    {
        if (demo)
            demo->rollback();
    }
    std::unique_ptr<platform::Session> demo;
};

TEST_P(MetaordbokGrammarLookup, IdOrRefusal)
{
    const LookupCase& c = GetParam();
    platform::Query q;
    q.setSession(demo.get());
    q.setSql(QStringLiteral("select metaordboka_pkg.finn_grammatikk(:GRAMMATIKK)::text"));
    q.declareVariable(QStringLiteral("GRAMMATIKK"), platform::otString);
    q.setVariable(QStringLiteral("GRAMMATIKK"), QString::fromUtf8(c.typed));
    QString answer;
    try {
        q.execute();
        answer = q.fieldAsString(0);
    } catch (const platform::DatabaseError& e) {
        answer = e.message();
    }
    EXPECT_EQ(answer, QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MetaordbokGrammarLookup,
    ::testing::Values(LookupCase{"grammar", "subst. m", "1"}, LookupCase{"short_form", "m", "1"},
                      LookupCase{"unknown_grammar_star", "*", "6"},
                      LookupCase{"names_none", "xyz", "Ukjend grammatikk: xyz"},
                      LookupCase{"quote_is_text", "x' or '1'='1", "Ukjend grammatikk: x' or '1'='1"},
                      LookupCase{"case_matters", "Subst. M", "Ukjend grammatikk: Subst. M"},
                      LookupCase{"empty", "", "Ukjend grammatikk: "}),
    [](const auto& info) { return std::string(info.param.name); });

// The lookup is for the collection's users: the public may not run it.
TEST(MetaordbokGrammarLookupRights, OnlyUsersMayRunIt)
{
    const std::unique_ptr<platform::Session> owner = testsupport::connectedSession(QStringLiteral("zyltest"));
    EXPECT_EQ(owner
                  ->execute(QStringLiteral(
                      "select has_function_privilege('public', 'metaordboka_pkg.finn_grammatikk(text)', 'execute')::text"
                      " || ' ' || has_function_privilege('zyl_brukar', 'metaordboka_pkg.finn_grammatikk(text)', 'execute')::text"))
                  .text(0, 0),
              QStringLiteral("false true"));
}

} // namespace
