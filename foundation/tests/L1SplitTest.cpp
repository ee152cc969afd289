/*
 * Checks two ways of cutting a string: once, at the first character that belongs to a delimiter
 * set, and completely, into a string list at every occurrence of one character. Both tests fill
 * the outputs with old content first, to show that it is replaced.
 */
#include "foundation/L1StringList.h"
#include "foundation/L1Utils.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitAtFirstDelimiter, HeadBeforeFirstDelimiterOfTheSet) {
    // Whichever delimiter comes first wins, and later ones stay in the rest: "navn;verdi=x" gives
    // "navn" and "verdi=x".
    const struct { const char* text; bool found; const char* head; const char* rest; } cases[] = {
        {"navn=verdi;x", true, "navn", "verdi;x"},
        {"navn;verdi=x", true, "navn", "verdi=x"},
        {";abc", true, "", "abc"},
        {"abc=", true, "abc", ""},
        {"abc", false, "abc", ""},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        // Without a delimiter the outputs are still written: "abc" gives head "abc" and an empty
        // rest.
        QString head = QStringLiteral("old"), rest = QStringLiteral("old");
        EXPECT_EQ(SplitAtFirstDelimiter(QString::fromUtf8(c.text), "=;", head, rest), c.found) << c.text;
        EXPECT_EQ(head, QString::fromUtf8(c.head)) << c.text;
        EXPECT_EQ(rest, QString::fromUtf8(c.rest)) << c.text;
    }
}

TEST(SplitIntoStrings, KeepsInnerEmptyPiecesAndDropsBlankLastPiece) {
    // Only the last piece is dropped when blank, and kept pieces aren't trimmed. ";" splits into
    // two empty pieces and loses the second, leaving one empty line.
    const struct { const char* text; QStringList lines; } cases[] = {
        {"a;b;c", {"a", "b", "c"}},
        {"a;b;", {"a", "b"}},
        {"a;;b", {"a", "", "b"}},
        {";a", {"", "a"}},
        {"a; ", {"a"}},
        {"a;  b ", {"a", "  b "}},
        {" ;a", {" ", "a"}},
        {"", {}},
        {";", {""}},
    };
    for (const auto& c : cases) {
        TStringList list;
        list.add(QStringLiteral("left over"));
        EXPECT_EQ(SplitIntoStrings(list, QString::fromUtf8(c.text), ';'), c.lines.size()) << c.text;
        EXPECT_EQ(list.toStringList(), c.lines) << c.text;
    }
}

} // namespace
