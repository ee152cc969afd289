// The database functions the searches call: text folding, sound codes and free text.

#include "schema/tests/QuerySystemTestSupport.h"

#include "foundation/ZYL_Basis.h"
#include "platform/DatabaseError.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Sends SQL expressions to the database and compares each answer, as text, with an expected value.
// The loop puts each expression behind a bare select, so the functions run inside PostgreSQL
// rather than being imitated here. A database error is turned into the word error, which lets
// refused input stand in the same table as ordinary results. The rows share no data, so their
// order does not matter.
TEST(SearchFunctionsTest, FoldSoundAndMatchTextAsTheSearchesExpect)
{
    // Null results are wrapped in coalesce, which tells them apart from an empty text. The free
    // text function answers 100 for a hit and 0 for a miss, and word order counts: 'stort hus' is
    // found in 'Eit stort hus', 'hus stort' is not.
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"zyl_charutil.nor_soundex('Hus')", "H200"},
        {"zyl_charutil.nor_soundex('huus')", "H200"},
        {"zyl_charutil.nor_soundex('Husbonde')", "H215"},
        {"zyl_charutil.nor_soundex('Kristian')", "K623"},
        {"zyl_charutil.nor_soundex('Christian')", "K623"},
        {"zyl_charutil.normalize('Blå-bær')", "blåbær"},
        {"zyl_charutil.normalize('Haakon')", "håkon"},
        {"zyl_charutil.normalize_arg('Blå%bær_')", "blå%bær_"},
        {"zyl_charutil.reverse('a\\b%')", "%b\\a"},
        {"coalesce(zyl_charutil.normalize(''), '<null>')", "<null>"},
        {"coalesce(zyl_charutil.normalize_arg('-'), '<null>')", "<null>"},
        {"coalesce(zyl_charutil.nor_soundex(''), '<null>')", "<null>"},
        {"zyl_text.contains('Eit stort hus', 'stort hus')", "100"},
        {"zyl_text.contains('Eit stort hus', 'hus stort')", "0"},
        {"zyl_text.contains('Mannen i huset', 'hus%')", "100"},
        {"zyl_text.contains('Hus og heim', 'hus NOT heim')", "0"},
        {"zyl_text.contains('Hus og heim', 'hytte OR heim')", "100"},
        {"zyl_text.contains('<p>Byens <b>rådhus</b></p>', 'rådhus')", "100"},
        {"zyl_text.contains('<p>Byens</p>', 'p')", "0"},
        {"zyl_text.contains('hus', 'AND hus')", "error"},
        // Parentheses are balanced for the user: unmatched ones close or drop, empty groups go.
        {"zyl_text.contains('Eit stort hus', '(stort | lite')", "100"},
        {"zyl_text.contains('Eit stort hus', 'hus)')", "100"},
        {"zyl_text.contains('Eit stort hus', ')) hus')", "100"},
        {"zyl_text.contains('Eit stort hus', '()bil')", "0"},
        {"zyl_text.contains('Eit stort hus', '((hytte | (stort) & hus')", "100"},
    };
    for (const auto& c : cases) {
        QString result;
        try {
            result = querytest::services()->SelectString(QStringLiteral("select ") + QString::fromUtf8(c.expression),
                                                         QStringLiteral("<no row>"));
        } catch (const platform::DatabaseError&) {
            // Only database errors count as the expected refusal; another exception still fails
            // the test.
            result = QStringLiteral("error");
        }
        EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.expression;
    }
}

} // namespace
