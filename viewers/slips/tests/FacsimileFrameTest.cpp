// The facsimile frame on the demo slips as "demo": the card fitted, a second showing
// that keeps the user's zoom, the pop-up's marks, a filter chosen, saving and printing
// the picture, and the refused delete.
#include "platform/Exception.h"
#include "schema/Zyl_Actions.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/PreviewCloser.h"
#include "tests/support/QtPrinters.h"
#include "viewers/common/ZylImageView.h"
#include "viewers/slips/Fra_LeksSetelFaksimile.h"
#include "viewers/slips/U_LeksSetelNodes.h"
#include "viewers/slips/tests/SlipViewerTestSupport.h"

#include <QFileDialog>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// The position of the facsimile row among the children of slip 1871. Rows that come before it
// count too, so a change to that demo slip's parts can shift it.
constexpr int kFacsimileOf1871 = 4;

// Each test begins with slip 1871 shown, its facsimile row focused and the picture loaded. The
// frame pointer comes from the viewer and is not deleted here.
class FacsimileFrame : public slipstest::SlipViewerFixture {
protected:
    void SetUp() override
    {
        // Pins the screen resolution, so the zoom figures expected below do not depend on the
        // machine running the tests.
        ZylImageView::SetScreenDpi(96);
        SlipViewerFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so it has to be asked for
        // here before viewer is used.
        if (HasFatalFailure())
            return;
        viewer->resize(900, 700);
        viewer->show();
        viewer->ShowObject(QStringLiteral("1871"), {});
        viewer->CardStructure()->setFocusedNode(child(kFacsimileOf1871));
        frame = viewer->FrameFaksimile();
        ASSERT_TRUE(frame);
        // Focusing the row does not promise a picture at once. The wait runs the event loop until
        // the frame is visible and its image has arrived.
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isVisible() && frame->ImageView()->HasImage(); }, testsupport::kPatienceMs));
    }
    void TearDown() override
    {
        SlipViewerFixture::TearDown();
        // The resolution is a static setting and would otherwise stay at 96 for later tests in the
        // same process.
        ZylImageView::SetScreenDpi(0);
    }

    // The checked items of the pop-up and of its filter menu, as it opens.
    QStringList checkedItems() const
    {
        // The menu itself is not opened; sending the signal is enough to have its check marks
        // brought up to date.
        emit frame->PopupMenu()->aboutToShow();
        QStringList checked;
        for (QAction* action : frame->PopupMenu()->actions()) {
            if (action->isChecked())
                checked << action->text();
            // A checked filter is added when its submenu is reached, so it follows a checked fit
            // mode in the list, as in "&Tilpass", "FastLinear".
            if (action->menu())
                for (QAction* filter : action->menu()->actions())
                    if (filter->isChecked())
                        checked << filter->text();
        }
        return checked;
    }

    TFrameLeksSetelFaksimile* frame = nullptr;
};

TEST_F(FacsimileFrame, TheCardIsFittedAndShowingItAgainKeepsTheUsersZoom)
{
    ZylImageView* view = frame->ImageView();
    EXPECT_EQ(view->Image().size(), QSize(1500, 900));
    EXPECT_EQ(view->ImageDpi(), 300);
    EXPECT_EQ(frame->FitMode(), ZylImageView::FitWindow);
    // Fitted to the view as the layout left it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The fitted zoom follows the tighter side. In a viewport of 900 by 450 the ratios are
        // 900/1500 = 0.6 and 450/900 = 0.5, so the zoom would be 50.
        const QSize room = view->maximumViewportSize();
        return std::abs(view->Zoom() - 100 * std::min(room.width() / 1500.0, room.height() / 900.0)) < 1e-9;
    }, testsupport::kPatienceMs));
    const int shownId = frame->ShownFaksimileId();
    EXPECT_GT(shownId, 0);

    // Leaves the window fit before setting 77, so that the figure stands for a zoom the user has
    // chosen.
    view->SetFitMode(ZylImageView::FitCurrentZoom);
    view->SetZoom(77);
    const int renders = view->RenderCount();
    // Moves to another row and back to the same facsimile. As the id is unchanged, zoom and render
    // count must be unchanged too.
    viewer->CardStructure()->setFocusedNode(child(0));
    viewer->CardStructure()->setFocusedNode(child(kFacsimileOf1871));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isVisible(); }, testsupport::kPatienceMs));
    EXPECT_EQ(frame->ShownFaksimileId(), shownId);
    EXPECT_EQ(view->Zoom(), 77);
    EXPECT_EQ(view->RenderCount(), renders);   // not read nor drawn again
}

TEST_F(FacsimileFrame, ThePopupMarksTheFitAndTheFilterAndAFilterIsChosen)
{
    QStringList items;
    for (QAction* action : frame->PopupMenu()->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, (QStringList{"&Tilpass", "&Normal storleik", "&Høgde", "&Bredde", "&Punkt for punkt", "Som &forrige",
                                  "-", "Filter", "-", "&Skriv faksimile...", "-", "&Lagre faksimile til fil..."}));
    EXPECT_EQ(checkedItems(), (QStringList{"&Tilpass", "FastLinear"}));

    // Positions count the separators as well: 1 is "&Normal storleik" and 7 is "Filter".
    frame->PopupMenu()->actions().at(1)->trigger();   // "&Normal storleik"
    // Normal size makes up for the two resolutions: 96 dots per inch on the screen against 300 in
    // the picture is 0.32, a zoom of 32.
    EXPECT_EQ(frame->ImageView()->Zoom(), 32);
    QMenu* filters = frame->PopupMenu()->actions().at(7)->menu();
    ASSERT_TRUE(filters);
    filters->actions().at(5)->trigger();   // "Lanczos3"
    EXPECT_EQ(frame->ImageView()->ZoomFilter(), ZylImageView::Filter::Lanczos3);
    EXPECT_EQ(checkedItems(), (QStringList{"&Normal storleik", "Lanczos3"}));
}

TEST_F(FacsimileFrame, SavingWritesThePicturesPixelsInTheChosenFormat)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* filter;
        const char* name;
        const char* written;
    } cases[] = {
        {"PNG (*.png)", "kort", "kort.png"},
        {"BMP (*.bmp)", "kort.bmp", "kort.bmp"},
        {"TIFF (*.tif *.tiff)", "kort", "kort.tif"},
    };
    // A name without an ending gets the first one of the chosen filter, so "kort" becomes
    // "kort.tif", while "kort.bmp" is kept as typed. JPEG is offered but has no case here, since
    // its lossy compression would not pass an exact comparison of pixels.
    for (const auto& c : cases) {
        QStringList offered;
        // The answer must be set up before Save(), because the dialog is modal and is answered
        // while Save() is still running.
        testsupport::inNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_TRUE(dialog);
            offered = dialog->nameFilters();
            dialog->selectNameFilter(QString::fromLatin1(c.filter));
            testsupport::chooseFile(dialog, dir.filePath(QString::fromLatin1(c.name)));
        });
        frame->Save();
        EXPECT_EQ(offered, (QStringList{"JPEG (*.jpg *.jpeg)", "TIFF (*.tif *.tiff)", "PNG (*.png)", "BMP (*.bmp)"}));
        const QImage written(dir.filePath(QString::fromLatin1(c.written)));
        ASSERT_FALSE(written.isNull()) << c.written;
        const QImage& original = frame->ImageView()->Image();
        // QImage compares unequal when the pixel formats differ, and a file may load in another
        // format than the original, so both sides are converted first.
        EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), original.convertToFormat(QImage::Format_RGB32))
            << c.written;
        if (QByteArray(c.filter).startsWith("PNG")) {
            EXPECT_EQ(written.dotsPerMeterX(), original.dotsPerMeterX());
        }
    }
}

TEST_F(FacsimileFrame, PrintingShowsThePreviewAndTheSharedCommandPrintsWhileTheFrameIsShown)
{
    // Has to exist before the first print, since it counts the previews shown and the test expects
    // 1 and then 2.
    testsupport::PreviewCloser closer;
    frame->ActionPrint()->trigger();
    EXPECT_EQ(closer.shown, 1);

    // This action does not belong to the frame. The frame's handler must recognize it, enable it
    // and run it as it does for a shared print command.
    TZylActionPrint shared(nullptr);
    IZylActionHandler* handler = frame->findChild<TZylActionHandler*>();
    ASSERT_TRUE(handler);
    ASSERT_TRUE(handler->HandlesAction(&shared, frame->ImageView()));
    handler->UpdateAction(&shared, frame->ImageView());
    EXPECT_TRUE(shared.isEnabled());
    handler->ExecuteAction(&shared, frame->ImageView());
    EXPECT_EQ(closer.shown, 2);
    // Focusing another row takes the facsimile frame off the screen, and the next update must then
    // disable the command.
    viewer->CardStructure()->setFocusedNode(child(0));
    handler->UpdateAction(&shared, frame->ImageView());
    EXPECT_FALSE(shared.isEnabled());
}

TEST_F(FacsimileFrame, TheLinkToAFacsimileIsNotDeleted)
{
    auto* object = ZylNodeObject(child(kFacsimileOf1871));
    try {
        frame->DeleteNodeObject(object);
        ADD_FAILURE() << "deleted";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Kan ikkje slette kopling til faksimile"));
    }
    // The row is looked up again in the tree, to show that the refusal left it there.
    EXPECT_EQ(viewer->CardStructure()->topLevelNode(0)->child(kFacsimileOf1871)->caption(), QStringLiteral("Faksimile"));
}

} // namespace
