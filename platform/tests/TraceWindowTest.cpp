// The trace window's listing: lines as they come, blocks indenting what lies inside
// them (an unmatched end never indents backwards), warnings marked.
#include "platform/tracewindow/TraceWindow.h"

#include <QListWidget>
#include <gtest/gtest.h>

namespace {

TEST(TraceWindow, ListsLinesIndentsBlocksAndMarksWarnings) {
    TraceWindow window;
    const QList<QPair<QString, QString>> messages{
        {"Print", "Service running..."}, {"xBegin", "Laster"},  {"Print", "inne"},
        {"xBegin", "Indre"},             {"Warning", "Pass på"}, {"xEnd", "Indre"},
        {"xEnd", "Laster"},              {"xEnd", "for mye"},    {"Print", "ute"},
    };
    for (const auto& [method, text] : messages)
        window.addMessage(method, text);

    auto* list = window.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    QStringList lines;
    QList<int> warnings;
    for (int row = 0; row < list->count(); ++row) {
        lines << list->item(row)->text();
        if (list->item(row)->font().bold())
            warnings << row;
    }
    EXPECT_EQ(lines, QStringList({"Service running...", "> Laster", "    inne", "    > Indre", "        Pass på",
                                  "    < Indre", "< Laster", "< for mye", "ute"}));
    EXPECT_EQ(warnings, QList<int>({4}));
}

} // namespace
