// Inline tags around a selection, and a grid's enabled look.
#include "viewers/dictionary/ZYLV_LeksBrimlexUtilities.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTableView>

namespace {

TEST(BrimlexUtilities, WrapInXmlTagEnclosesTheSelection) {
    const struct {
        QString text;
        int start;
        int length;
        QString expected;
    } cases[] = {
        {"abcdef", 2, 2, "ab<maal>cd</maal>ef"},
        {"abcdef", 0, 6, "<maal>abcdef</maal>"},
        {"abcdef", 6, 0, "abcdef<maal></maal>"},
        {"abcdef", 4, 10, "abcd<maal>ef</maal>"},    // the end past the text: at its end
        {"abcdef", -3, 4, "<maal>a</maal>bcdef"},    // the start before it: at its start
        {"abcdef", 9, 1, "abcdef<maal></maal>"},     // both past the end: an empty element there
        {"abcdef", 3, -2, "abc<maal></maal>def"},     // a negative length: empty
        {"æøå", 1, 1, "æ<maal>ø</maal>å"},
        {"", 0, 0, "<maal></maal>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrapInXmlTag(c.text, c.start, c.length, QStringLiteral("maal")), c.expected) << c.text.toStdString() << " " << c.start;
}

TEST(BrimlexUtilities, SetGridEnabledSetsStateAndCellColourInEveryGroup) {
    QTableView grid;
    const QPalette application = QApplication::palette();
    for (const bool enabled : {false, true}) {
        SetGridEnabled(&grid, enabled);
        EXPECT_EQ(grid.isEnabled(), enabled);
        const QColor expected = application.color(enabled ? QPalette::Base : QPalette::Window);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            EXPECT_EQ(grid.palette().color(group, QPalette::Base), expected) << enabled << " " << group;
    }
}

} // namespace
