// The MDI task bar: its arithmetic as tables, and a bar kept in step with a real area.
#include "foundation/llTaskBar.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using namespace llTaskBarLayout;

// A horizontal bar's height snaps to 24n + 2, a 22-pixel row and a 2-pixel gap for each n: 45 is
// nearest to n = 2, giving 50, and 80 to n = 3, giving 74. A vertical bar's height snaps to 24n +
// 20, so 100 becomes 92.
TEST(TaskBarLayout, SnapsToWholeRows) {
    struct Case { TllTaskBarKind kind; QSize size; int pictureSpace; QSize snapped; };
    const Case cases[] = {
        {lltbHorizontal, {300, 30}, 0, {300, 26}},
        {lltbHorizontal, {300, 45}, 0, {300, 50}},
        {lltbHorizontal, {300, 80}, 0, {300, 74}},
        {lltbHorizontal, {300, 5}, 0, {300, 26}},   // never below one row
        {lltbHorizontal, {10, 26}, 0, {44, 26}},    // room for one minimal button and the scroll bar
        {lltbHorizontal, {10, 26}, 22, {68, 26}},
        {lltbVertical, {10, 100}, 0, {26, 92}},
        {lltbVertical, {40, 10}, 0, {40, 44}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(snapSize(c.kind, c.size, 22, c.pictureSpace), c.snapped)
            << c.kind << " " << c.size.width() << "x" << c.size.height();
}

// Traces of the table: 8 buttons in a 402-pixel row get (402 - 2) / 8 = 50 each, less a 2-pixel
// gap, so 48. With 4 per row that is 98. Three buttons in 800 pixels could be wider but stop at
// 150. Twenty in 202 would get only 8, below the minimum of 22, so the scroll bar appears. With
// button 16 active the view starts at 10, making 16 the last of the seven shown. In a vertical bar
// perRow counts the buttons in the column.
TEST(TaskBarLayout, ButtonWidthRowsAndScrollBar) {
    struct Case { const char* name; TllTaskBarKind kind; QSize bar; int buttons; int active;
                  int width; int rows; int perRow; bool scroll; int first; };
    const Case cases[] = {
        {"three fit at the maximum", lltbHorizontal, {800, 26}, 3, 0, 150, 1, 5, false, 0},
        {"many share the row", lltbHorizontal, {402, 26}, 8, 0, 48, 1, 8, false, 0},
        {"two rows", lltbHorizontal, {402, 50}, 8, 0, 98, 2, 4, false, 0},
        {"too many: scroll bar, minimal width", lltbHorizontal, {202, 26}, 20, 0, 22, 1, 7, true, 0},
        {"active on the third page", lltbHorizontal, {202, 26}, 20, 16, 22, 1, 7, true, 10},
        {"vertical column", lltbVertical, {100, 100}, 3, 2, 96, 1, 4, false, 0},
        {"vertical paging", lltbVertical, {100, 100}, 9, 8, 96, 1, 3, true, 6},
    };
    for (const Case& c : cases) {
        Input in;
        in.kind = c.kind;
        in.bar = c.bar;
        in.buttons = c.buttons;
        in.active = c.active;
        const Result r = compute(in);
        EXPECT_EQ(r.buttonWidth, c.width) << c.name;
        EXPECT_EQ(r.rows, c.rows) << c.name;
        EXPECT_EQ(r.perRow, c.perRow) << c.name;
        EXPECT_EQ(r.scrollBar, c.scroll) << c.name;
        EXPECT_EQ(r.firstVisible, c.first) << c.name;
    }
}

TEST(TaskBarLayout, PlacesRowsAfterALeftPicture) {
    Input in;
    in.bar = {402, 50};
    in.buttons = 3;
    in.pictureSpace = 22;
    in.pictureAlign = paLeftTop;
    Result r = compute(in);
    // place() takes the result of compute() for the same input, so the two must run in this order.
    const QList<QRect> rects = place(in, r);
    ASSERT_EQ(rects.size(), 3);
    // Two per row: the third starts the second row.
    EXPECT_EQ(rects[0], QRect(28, 2, r.buttonWidth, 22));
    // Columns step by the button width plus a 2-pixel gap. Rows step by 22 + 2, so the second row
    // starts at 2 + 24 = 26.
    EXPECT_EQ(rects[1].left(), 28 + r.buttonWidth + 2);
    EXPECT_EQ(rects[2], QRect(28, 26, r.buttonWidth, 22));
}

// The arguments are the first visible button, the buttons per page, the button count and the
// direction. Forward from 7 would give 14, but the last full page starts at 20 - 7 = 13. Going
// back from 3 stops at 0, and when all buttons fit the view stays at 0.
TEST(TaskBarLayout, ScrollsByWholePages) {
    EXPECT_EQ(scrolledFirst(0, 7, 20, true), 7);
    EXPECT_EQ(scrolledFirst(7, 7, 20, true), 13); // not beyond the last full page
    EXPECT_EQ(scrolledFirst(13, 7, 20, false), 6);
    EXPECT_EQ(scrolledFirst(3, 7, 20, false), 0);
    EXPECT_EQ(scrolledFirst(0, 7, 5, true), 0);
    // Twenty buttons at seven per page make three pages. The maximum stays at 1 even with no
    // buttons, and the last full page, starting at 13, has the position equal to the maximum.
    EXPECT_EQ(scrollMaximum(0, 7, 20), 3);
    EXPECT_EQ(scrollMaximum(0, 7, 0), 1);
    EXPECT_EQ(scrollPosition(13, 7, 20), 3);
}

TEST(TaskBarLayout, PictureRectangle) {
    PictureOptions o;
    o.ratio = false;
    // A QRect built from two points includes both corners, so 276 to 297 is 22 pixels wide and
    // leaves 2 pixels free at the bar's right edge.
    EXPECT_EQ(pictureRect(lltbHorizontal, {300, 26}, o, {40, 40}), QRect(QPoint(276, 2), QPoint(297, 23)));
    o.align = paLeftTop;
    EXPECT_EQ(pictureRect(lltbVertical, {100, 200}, o, {40, 40}), QRect(QPoint(2, 2), QPoint(97, 23)));
    // The options add up: the picture is still at the left here. The bevel takes one pixel from
    // each side, leaving 20 by 20 instead of 22 by 22.
    o.bevel = true;
    EXPECT_EQ(pictureRect(lltbHorizontal, {300, 26}, o, {40, 40}), QRect(QPoint(3, 3), QPoint(22, 22)));
    EXPECT_TRUE(pictureRect(lltbHorizontal, {300, 26}, o, {1, 40}).isEmpty());
    // Kept in proportion: a wide picture is scaled to the width and centred in height.
    PictureOptions r;
    // 44 by 11 is halved to fit 22 pixels, and the height 5.5 is cut to 5. Centring puts the top
    // at 2 + (22 - 5) / 2 = 10, with the division rounded down.
    EXPECT_EQ(pictureRect(lltbHorizontal, {300, 26}, r, {44, 11}), QRect(276, 10, 22, 5));
    r.centered = false;
    EXPECT_EQ(pictureRect(lltbHorizontal, {300, 26}, r, {44, 11}), QRect(276, 2, 22, 5));
    // A small picture is enlarged only with PictureMaximize.
    r.maximize = false;
    // Centring is still off from the check above, so the picture stays in the top left corner of
    // its space.
    EXPECT_EQ(pictureRect(lltbHorizontal, {300, 26}, r, {11, 11}), QRect(276, 2, 11, 11));
}

TEST(TaskBarLayout, CaptionFitting) {
    const QFontMetrics metrics(QApplication::font());
    const QString caption = QStringLiteral("Søk i artiklar med lang tittel");
    const FittedCaption whole = fitCaption(metrics, caption, 1000, 16);
    EXPECT_EQ(whole.text, caption);
    EXPECT_FALSE(whole.hint);
    // Just enough room for "Søk i...", with 6 pixels for the margins and 22 for the 16-pixel
    // picture and its spacing. The text is measured, so the test does not depend on the font's
    // widths.
    const int width = metrics.horizontalAdvance(QStringLiteral("Søk i...")) + 6 + 22;
    const FittedCaption cut = fitCaption(metrics, caption, width, 16);
    EXPECT_TRUE(cut.hint);
    EXPECT_TRUE(cut.text.endsWith(QStringLiteral("...")));
    EXPECT_LE(metrics.horizontalAdvance(cut.text), width - 6 - 22);
    // chopped(3) takes off the dots; what remains must be the unchanged beginning of the caption.
    EXPECT_TRUE(caption.startsWith(cut.text.chopped(3)));
    EXPECT_EQ(fitCaption(metrics, caption, 20, 16).text, caption); // no room: whole, as a hint
    EXPECT_TRUE(fitCaption(metrics, caption, 20, 16).hint);
    // A cut caption keeps at least its first letter before the dots, even when the space is only
    // about two dots wide.
    EXPECT_EQ(fitCaption(metrics, caption, 8 + metrics.horizontalAdvance(QStringLiteral("..")), 0).text,
              QStringLiteral("S..."));
}

// A shown window with a task bar above an MDI area. The window is declared first because the bar
// and the area are created with it as parent; it owns both and deletes them when the frame is
// destroyed.
struct Frame {
    QWidget window;
    TllTaskBar* bar = new TllTaskBar(&window);
    QMdiArea* area = new QMdiArea(&window);

    Frame() {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(bar);
        layout->addWidget(area, 1);
        // The buttons' object names are built from this one, as in TaskBarllTaskButton1.
        bar->setObjectName(QStringLiteral("TaskBar"));
        bar->SetAlign(llalTop);
        bar->SetFlat(true);
        bar->SetMdiArea(area);
        window.resize(900, 600);
        // Child widgets report isVisible() only when their window is shown, and several tests
        // check that.
        window.show();
    }

    QMdiSubWindow* open(const QString& title) {
        QMdiSubWindow* child = area->addSubWindow(new QLabel(title));
        // Closing then deletes the window instead of only hiding it, so a pointer returned from
        // here must not be used after close().
        child->setAttribute(Qt::WA_DeleteOnClose);
        child->setWindowTitle(title);
        child->show();
        area->setActiveSubWindow(child);
        return child;
    }

    // Uses the full captions, since the text drawn on a narrow button may be cut short.
    QStringList captions() const {
        QStringList texts;
        for (TllTaskButton* button : bar->Buttons())
            texts << button->FullCaption();
        return texts;
    }

    // Finds the first button with this full caption, or null. The tests call straight through the
    // result, so the button must exist before they ask for it.
    TllTaskButton* buttonOf(const QString& title) const {
        for (TllTaskButton* button : bar->Buttons())
            if (button->FullCaption() == title)
                return button;
        return nullptr;
    }
};

TEST(TaskBar, FollowsTheAreasWindows) {
    Frame f;
    EXPECT_EQ(f.bar->height(), 26);
    f.open(QStringLiteral("Artikkel"));
    f.open(QStringLiteral("Setel"));
    QMdiSubWindow* third = f.open(QStringLiteral("Kjelde"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.bar->Buttons().size() == 3; }, testsupport::kPatienceMs));
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(f.captions(), (QStringList{"Artikkel", "Setel", "Kjelde"}));
    EXPECT_EQ(f.bar->Buttons()[0]->objectName(), QStringLiteral("TaskBarllTaskButton1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.buttonOf("Kjelde")->Down(); }, testsupport::kPatienceMs));
    EXPECT_TRUE(f.buttonOf("Kjelde")->font().bold());
    EXPECT_FALSE(f.buttonOf("Setel")->font().bold());

    // The caption follows the window's.
    third->setWindowTitle(QStringLiteral("Kjelder"));
    // The same button object must carry the new caption in its old place, and at once, since
    // nothing is waited for here.
    EXPECT_EQ(f.buttonOf("Kjelder"), f.bar->Buttons()[2]);

    // Closing the middle window removes its button.
    f.area->subWindowList(QMdiArea::CreationOrder)[1]->close();
    // Deletion on close is deferred to the event loop, so the button's removal has to be waited
    // for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.bar->Buttons().size() == 2; }, testsupport::kPatienceMs));
    EXPECT_EQ(f.captions(), (QStringList{"Artikkel", "Kjelder"}));
}

TEST(TaskBar, ClickingTheActiveButtonHidesAndRestoresItsWindow) {
    Frame f;
    f.open(QStringLiteral("Artikkel"));
    QMdiSubWindow* second = f.open(QStringLiteral("Setel"));
    // The size is tested first: && then keeps buttonOf() from being called through null before the
    // second button exists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.bar->Buttons().size() == 2 && f.buttonOf("Setel")->Down(); }, testsupport::kPatienceMs));

    QTest::mouseClick(f.buttonOf("Setel"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->isHidden(); }, testsupport::kPatienceMs));
    // The window is both hidden and minimized, so no minimized title bar is left in the area.
    EXPECT_TRUE(second->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(f.bar->Buttons().size(), 2); // the button is the hidden window's trace

    QTest::mouseClick(f.buttonOf("Setel"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->isVisible(); }, testsupport::kPatienceMs));
    EXPECT_FALSE(second->windowState() & Qt::WindowMinimized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.area->activeSubWindow() == second; }, testsupport::kPatienceMs));

    // Another window's button brings that one to the front.
    QTest::mouseClick(f.buttonOf("Artikkel"), Qt::LeftButton);
    // subWindowList() uses creation order by default, so index 0 is the window opened first,
    // Artikkel.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.area->activeSubWindow() == f.area->subWindowList()[0]; }, testsupport::kPatienceMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.buttonOf("Artikkel")->Down() && !f.buttonOf("Setel")->Down(); }, testsupport::kPatienceMs));
}

// Twelve buttons at the minimum width of 22 need 12 * 24 + 2 = 290 pixels, more than the 200 asked
// for, so the bar has to page.
TEST(TaskBar, PagesWhenTheButtonsDoNotFit) {
    Frame f;
    f.window.resize(200, 400);
    for (int i = 0; i < 12; ++i)
        f.open(QStringLiteral("Vindauge %1").arg(i));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.bar->Buttons().size() == 12; }, testsupport::kPatienceMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.bar->ScrollBar()->isVisible(); }, testsupport::kPatienceMs));
    EXPECT_EQ(f.bar->ButtonWidth(), 22);
    EXPECT_TRUE(f.bar->Buttons().last()->isVisible()); // the active one is shown
    EXPECT_FALSE(f.bar->Buttons().first()->isVisible());
    // At 22 pixels the caption does not fit, so the button offers it as a tool tip.
    EXPECT_FALSE(f.bar->Buttons().last()->toolTip().isEmpty());
    const int first = f.bar->FirstVisible();
    // A single step back through the scroll bar must move the view, and FirstVisible() must remain
    // a valid index into Buttons().
    f.bar->ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_LT(f.bar->FirstVisible(), first);
    EXPECT_TRUE(f.bar->Buttons()[f.bar->FirstVisible()]->isVisible());
}

TEST(TaskBar, ButtonWidthLimits) {
    Frame f;
    f.bar->SetMinButtonWidth(200); // above the maximum: ignored
    EXPECT_EQ(f.bar->MinButtonWidth(), 22);
    f.bar->SetMaxButtonWidth(10); // below the minimum: ignored
    EXPECT_EQ(f.bar->MaxButtonWidth(), 150);
    f.bar->SetMaxButtonWidth(60);
    f.open(QStringLiteral("Artikkel"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.bar->Buttons().size() == 1; }, testsupport::kPatienceMs));
    // The lone button has nearly the whole 900-pixel bar to itself, so only the new maximum can
    // hold it at 60.
    EXPECT_EQ(f.bar->Buttons()[0]->width(), 60);
}

} // namespace
