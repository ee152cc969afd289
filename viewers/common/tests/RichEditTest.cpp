// Loading text into a rich-text control: appended or replacing the selection, as rich or
// plain text; without a control nothing happens.
#include "viewers/common/ZYL_RichEdit.h"

#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextEdit>

namespace {

struct RichCase {
    const char* name;
    const char* text;
    bool rich;
    bool keepSelection;
    const char* plainAfter;   // the control's plain text afterwards
    bool bold;                // whether "fet" ends up bold
};

TEST(RichEdit, LoadsAtTheEndOrOverTheSelectionAsRichOrPlainText)
{
    const RichCase cases[] = {
        {"append_rich", "<b>fet</b>", true, false, "før og etter fet", true},
        {"append_plain", "<b>fet</b>", false, false, "før og etter <b>fet</b>", false},
        {"replace_rich", "<b>fet</b>", true, true, "før fet etter", true},
        {"replace_plain", "fet", false, true, "før fet etter", false},
    };
    for (const RichCase& c : cases) {
        QTextEdit control;
        control.setPlainText(QStringLiteral("før og etter "));
        // "og" selected.
        QTextCursor cursor = control.textCursor();
        cursor.setPosition(4);
        cursor.setPosition(6, QTextCursor::KeepAnchor);
        control.setTextCursor(cursor);
        LoadRichEditText(QString::fromUtf8(c.text), &control, c.rich, c.keepSelection);
        EXPECT_EQ(control.toPlainText().trimmed(), QString::fromUtf8(c.plainAfter).trimmed()) << c.name;
        const int at = control.toPlainText().indexOf(QStringLiteral("fet"));
        ASSERT_GE(at, 0) << c.name;
        QTextCursor probe(control.document());
        probe.setPosition(at + 1);
        EXPECT_EQ(probe.charFormat().fontWeight() >= QFont::Bold, c.bold) << c.name;
    }
}

TEST(RichEdit, WithoutAControlNothingHappens)
{
    LoadRichEditText(QStringLiteral("<b>x</b>"), nullptr, true, false);
    SUCCEED();
}

} // namespace
