// Thumbnails made on the window's thread pool: every requested one arrives, failures keep
// their icon, a restart leaves nothing stale, closing while making is safe, and the
// memory budget drops the least recently drawn.
#include "shell/Units/ZylDBListThumbnailMaker.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Scaling large pictures on a loaded machine can take far longer than QTest's 5 s.
constexpr int kMakingDeadlineMs = 120000;

QByteArray png(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

TEST(DBListThumbnailMaker, EveryRequestArrivesAndFailuresAreKept) {
    TZylThumbnailMaker maker;
    QSignalSpy ready(&maker, &TZylThumbnailMaker::ThumbnailReady);
    const QByteArray picture = png({640, 480});
    TZylThumbnailSettings settings;
    for (quint64 key = 1; key <= 12; ++key)
        maker.Request(key, picture, settings);
    maker.Request(13, QByteArray("no picture"), settings);
    maker.Request(14, QByteArray(), settings);
    EXPECT_FALSE(maker.NeedsRequest(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return maker.PendingCount() == 0; }, kMakingDeadlineMs));
    EXPECT_EQ(ready.count(), 12);
    for (quint64 key = 1; key <= 12; ++key)
        EXPECT_EQ(maker.Thumbnail(key).size(), QSize(60, 44)) << key;
    EXPECT_TRUE(maker.Failed(13));
    EXPECT_TRUE(maker.Failed(14));
    EXPECT_TRUE(maker.Thumbnail(13).isNull());
    // A failed object is not asked for again until a restart.
    EXPECT_FALSE(maker.NeedsRequest(13));
    maker.Restart();
    EXPECT_TRUE(maker.NeedsRequest(13));
    EXPECT_TRUE(maker.Thumbnail(1).isNull());
}

TEST(DBListThumbnailMaker, ARestartWhileMakingLeavesNoStaleThumbnail) {
    TZylThumbnailMaker maker;
    const QByteArray picture = png({1600, 1200});
    TZylThumbnailSettings small;
    TZylThumbnailSettings large;
    large.box = {128, 128};
    for (quint64 key = 1; key <= 30; ++key)
        maker.Request(key, picture, small);
    maker.Restart();
    for (quint64 key = 1; key <= 30; ++key)
        maker.Request(key, picture, large);
    ASSERT_TRUE(QTest::qWaitFor([&] { return maker.PendingCount() == 0; }, kMakingDeadlineMs));
    // Late results of the first round must not have replaced any of the second.
    QTest::qWait(0);
    for (quint64 key = 1; key <= 30; ++key)
        EXPECT_EQ(maker.Thumbnail(key).size(), QSize(124, 92)) << key;
}

TEST(DBListThumbnailMaker, ClosingWhileMakingIsSafe) {
    const QByteArray picture = png({2400, 1800});
    auto maker = std::make_unique<TZylThumbnailMaker>();
    int delivered = 0;
    QObject::connect(maker.get(), &TZylThumbnailMaker::ThumbnailReady, [&] { ++delivered; });
    for (quint64 key = 1; key <= 20; ++key)
        maker->Request(key, picture, TZylThumbnailSettings{});
    maker.reset();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}

TEST(DBListThumbnailMaker, TheBudgetDropsTheLeastRecentlyDrawn) {
    TZylThumbnailMaker maker;
    const QByteArray picture = png({640, 480});
    const qint64 one = qint64(60) * 44 * 4;
    maker.SetBudget(2 * one);
    auto make = [&](quint64 key) {
        maker.Request(key, picture, TZylThumbnailSettings{});
        ASSERT_TRUE(QTest::qWaitFor([&] { return maker.PendingCount() == 0; }, kMakingDeadlineMs));
    };
    make(1);
    make(2);
    EXPECT_FALSE(maker.Thumbnail(1).isNull()); // drawn: 2 is now the least recent
    make(3);
    EXPECT_EQ(maker.UsedBytes(), 2 * one);
    EXPECT_FALSE(maker.Thumbnail(1).isNull());
    EXPECT_TRUE(maker.Thumbnail(2).isNull());
    EXPECT_FALSE(maker.Thumbnail(3).isNull());
    // A dropped one is made again when drawn.
    EXPECT_TRUE(maker.NeedsRequest(2));
}

} // namespace
