// The archives' picture pop-up: its items in order, a viewer's own item in front, the
// view's filter checked when it opens, a choice setting it, and "Tilpass storleik".
#include "viewers/common/ZylPicturePopup.h"

#include "viewers/common/ZylImageView.h"
#include "viewers/common/ZylZoomFilterMenu.h"

#include <gtest/gtest.h>

#include <QAction>

namespace {

QStringList captions(const QMenu& menu) {
    QStringList items;
    for (QAction* action : menu.actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return items;
}

QStringList checked(const QMenu& menu) {
    QStringList items;
    for (QAction* action : menu.actions())
        if (action->isChecked())
            items << action->text();
    return items;
}

TEST(PicturePopup, FitsAndChoosesAmongTheResamplingFilters) {
    ZylImageView view;
    ZylPicturePopup popup(&view, nullptr);
    QAction* turn = popup.InsertFront(QStringLiteral("Roter"));
    EXPECT_EQ(captions(popup), (QStringList{"Roter", "Tilpass storleik", "-", "Ingen", "Triangle", "Hermite", "Bell", "BSpline",
                                            "Lanczos3", "Mitchell", "Nearest", "Linear", "FastLinear"}));
    // Only the filters can be checked.
    for (QAction* action : popup.actions())
        EXPECT_EQ(action->isCheckable(), popup.Filters()->Items().contains(action)) << action->text().toStdString();
    EXPECT_FALSE(turn->isCheckable());

    view.SetZoomFilter(ZylImageView::Filter::Lanczos3);
    emit popup.aboutToShow();
    EXPECT_EQ(checked(popup), QStringList{"Lanczos3"});
    view.SetZoomFilter(ZylImageView::Filter::None);
    emit popup.aboutToShow();
    EXPECT_EQ(checked(popup), QStringList{"Ingen"});
    popup.Filters()->Items().at(1)->trigger();
    EXPECT_EQ(view.ZoomFilter(), ZylImageView::Filter::Triangle);

    view.SetFitMode(ZylImageView::FitActualSize);
    popup.FitAction()->trigger();
    EXPECT_EQ(view.FitMode(), ZylImageView::FitWindow);
}

} // namespace
