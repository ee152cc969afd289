// The wide-caption speed button and the drop-down menu button.
#include "foundation/UnicodeSpeedButton.h"
#include "foundation/ZylDropdownMenuButton.h"
#include "tests/support/Patience.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each case gives the expected line count and the text of the widest line. CRLF counts as one
// break and a lone CR as another, so "a\r\nbb\rccc" has three lines; U+2028 also breaks. With
// SingleLine the newline breaks nothing, and the whole string is measured as one line.
TEST(SpeedButton, MeasuresWideTextByLines) {
    const QFont font(QStringLiteral("DejaVu Sans"), 10);
    const QFontMetrics metrics(font);
    const QRect area(5, 7, 200, 200);
    struct Case { QString text; int flags; int lines; QString widest; };
    const Case cases[] = {
        {QStringLiteral("αβγ"), 0, 1, QStringLiteral("αβγ")},
        {QStringLiteral("a\nbbbb"), 0, 2, QStringLiteral("bbbb")},
        {QStringLiteral("a\r\nbb\rccc"), 0, 3, QStringLiteral("ccc")},
        {QStringLiteral("ab") + QChar(0x2028) + QStringLiteral("c"), 0, 2, QStringLiteral("ab")},
        {QStringLiteral("a\nbbbb"), WideText::SingleLine, 1, QStringLiteral("a\nbbbb")},
    };
    for (const Case& c : cases) {
        // CalcRect asks for the measured rectangle, so no painter is needed. The result keeps the
        // area's top left corner and takes its size from the text alone.
        const QRect measured = DrawWideText(nullptr, font, c.text, area, c.flags | WideText::CalcRect);
        EXPECT_EQ(measured.topLeft(), area.topLeft());
        EXPECT_EQ(measured.height(), c.lines * metrics.height()) << c.text.toStdString();
        EXPECT_EQ(measured.width(), metrics.horizontalAdvance(c.widest)) << c.text.toStdString();
    }
}

// The rows of an image that hold a pixel of the colour.
QList<int> rowsWith(const QImage& image, QColor colour) {
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) {
                // One match settles the row. Leaving the inner loop here lists each row once and
                // in ascending order, which the run count and the last() comparison below depend
                // on.
                rows << y;
                break;
            }
    return rows;
}

TEST(SpeedButton, DrawsLinesAndEmbossesWhenDisabled) {
    TUnicodeSpeedButton button;
    QFont font(QStringLiteral("DejaVu Sans"), 12);
    font.setStyleStrategy(QFont::NoAntialias); // whole pixels of the pen's colour
    button.setFont(font);
    button.SetFlat(true); // no frame, whose bevel would use the same colours
    button.resize(60, 60);
    QPalette palette = button.palette();
    // Setting a role without naming a colour group sets it for all groups, so the disabled button
    // sees the same three colours as the enabled one.
    palette.setColor(QPalette::ButtonText, Qt::red);
    palette.setColor(QPalette::Light, Qt::green);
    palette.setColor(QPalette::Dark, Qt::blue);
    button.setPalette(palette);
    // Neither letter has a horizontal gap in its shape. A dotted letter such as i would add a run
    // of its own and upset the count below.
    button.setText(QStringLiteral("Ω\nβ"));

    const QImage enabled = button.grab().toImage();
    const QList<int> red = rowsWith(enabled, Qt::red);
    ASSERT_FALSE(red.isEmpty());
    // Two lines: the caption's rows fall apart into two runs.
    int runs = 1;
    // A jump of more than one between neighbouring entries starts a new run: rows 10, 11, 12, 20,
    // 21 would give 2.
    for (int i = 1; i < red.size(); ++i)
        runs += red[i] != red[i - 1] + 1;
    EXPECT_EQ(runs, 2);

    button.setEnabled(false);
    const QImage disabled = button.grab().toImage();
    EXPECT_TRUE(rowsWith(disabled, Qt::red).isEmpty());
    const QList<int> highlight = rowsWith(disabled, Qt::green);
    const QList<int> shadow = rowsWith(disabled, Qt::blue);
    // last() needs a non-empty list, so both colours must be found before the rows are compared.
    ASSERT_FALSE(highlight.isEmpty());
    ASSERT_FALSE(shadow.isEmpty());
    EXPECT_EQ(highlight.last(), shadow.last() + 1); // the highlight one pixel lower
}

// In the group without allowAllUp, "ab" presses a, then b, which releases a; "bb" leaves b down.
// With allowAllUp the second click on b releases it, so "bbc" ends with only c down.
TEST(SpeedButton, GroupsKeepOneButtonDown) {
    struct Case { const char* name; int group; bool allowAllUp; const char* clicks; const char* downAfter; };
    // clicks: the buttons clicked in turn; downAfter: which of a, b, c are down afterwards.
    const Case cases[] = {
        {"no group never stays down", 0, false, "aa", "---"},
        {"one of a group", 1, false, "ab", "-b-"},
        {"clicking the down one keeps it", 1, false, "bb", "-b-"},
        {"all up allowed", 1, true, "bb", "---"},
        {"all up allowed, then another", 1, true, "bbc", "--c"},
    };
    for (const Case& c : cases) {
        // The parent owns the buttons and deletes them at the end of each pass, so no down state
        // carries over to the next case.
        QWidget parent;
        TUnicodeSpeedButton* buttons[3];
        for (auto*& b : buttons) {
            b = new TUnicodeSpeedButton(&parent);
            b->SetGroupIndex(c.group);
            b->SetAllowAllUp(c.allowAllUp);
        }
        // Group 2 is used by none of the cases, so their clicks must leave this button down.
        auto* other = new TUnicodeSpeedButton(&parent);
        other->SetGroupIndex(2);
        other->SetDown(true);
        for (const char* k = c.clicks; *k; ++k)
            buttons[*k - 'a']->click();
        std::string state;
        for (int i = 0; i < 3; ++i)
            state += buttons[i]->Down() ? char('a' + i) : '-';
        EXPECT_EQ(state, c.downAfter) << c.name;
        EXPECT_TRUE(other->Down()) << c.name << ": another group is left alone";
    }
}

TEST(SpeedButton, ActionGivesStateTipsAndIconButNotText) {
    QAction action(QStringLiteral("Lagre"));
    QPixmap icon(16, 16);
    // The solid fill lets rowsWith find the icon in the grabbed image.
    icon.fill(Qt::magenta);
    action.setIcon(QIcon(icon));
    action.setToolTip(QStringLiteral("Lagre objektet"));
    TUnicodeSpeedButton button;
    button.resize(40, 40);
    button.SetAction(&action);
    EXPECT_TRUE(button.text().isEmpty());
    EXPECT_EQ(button.toolTip(), QStringLiteral("Lagre objektet"));
    const QImage image = button.grab().toImage();
    EXPECT_FALSE(rowsWith(image, Qt::magenta).isEmpty());

    int triggered = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
    button.click();
    EXPECT_EQ(triggered, 1);
    action.setEnabled(false);
    EXPECT_FALSE(button.isEnabled());
}

TEST(SpeedButton, DropdownPopsUpUnderItsLeftEdgeAfterTheClick) {
    QWidget window;
    auto* button = new TZylDropdownMenuButton(&window);
    button->move(30, 40);
    window.show();
    QMenu menu;
    menu.addAction(QStringLiteral("Opna"));
    // Starts as true so that the check below also fails if the clicked signal never arrives.
    bool menuShownAtClick = true;
    QObject::connect(button, &QAbstractButton::clicked, [&] { menuShownAtClick = menu.isVisible(); });
    button->SetDropdownMenu(&menu);
    button->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, testsupport::kPatienceMs));
    EXPECT_FALSE(menuShownAtClick);
    // The menu's left edge lies one pixel left of the button's, and its top is at the first row
    // below the button.
    EXPECT_EQ(menu.pos(), button->mapToGlobal(QPoint(-1, button->height())));
    menu.hide();

    TZylDropdownMenuButton plain;
    int clicks = 0;
    QObject::connect(&plain, &QAbstractButton::clicked, [&] { ++clicks; });
    plain.click();
    // Lets any posted work run first, so that a second, delayed click would be counted too.
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);
}

} // namespace
