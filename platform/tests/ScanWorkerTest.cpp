// The scan worker against SANE's test backend: pages arrive on the main thread one at a time,
// every acquisition ends with exactly one finished, and cancel works while a page is read
// and while the worker waits for the main thread.
#include "platform/ScanWorker.h"
#include "tests/support/TestScanners.h"
#include "tests/support/Patience.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace platform;

struct Finish {
    int status;
    QString text;
    int pages;
};

class ScanWorkerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::useTestScanners(); }

    void SetUp() override {
        device = testsupport::freshTestScanner();
        device->setValue("br-y", 20); // small cards: quick scans
        worker = std::make_unique<ScanWorker>();
        QObject::connect(worker.get(), &ScanWorker::pageScanned, worker.get(), [this](const QImage& image, int number) {
            pagesOnMainThread = pagesOnMainThread && QThread::currentThread() == qApp->thread();
            pages << number;
            sizes << image.size();
            if (onPage)
                onPage(number);
        });
        QObject::connect(worker.get(), &ScanWorker::finished, worker.get(),
                         [this](int status, const QString& text, int count) { finishes.push_back({status, text, count}); });
    }

    void TearDown() override { qunsetenv("SANE_DEFAULT_DEVICE"); }

    // Waits for the acquisition's finished, then for a round trip through the worker's queue,
    // after which a second finished would have arrived.
    void waitForFinish() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !finishes.empty(); }, testsupport::kPatienceMs));
        bool listed = false;
        const QMetaObject::Connection c = QObject::connect(worker.get(), &ScanWorker::devicesFound, [&] { listed = true; });
        worker->discover();
        ASSERT_TRUE(QTest::qWaitFor([&] { return listed; }, testsupport::kPatienceMs));
        QObject::disconnect(c);
        EXPECT_EQ(finishes.size(), 1u);
        EXPECT_FALSE(worker->busy());
    }

    std::shared_ptr<sane::Device> device;
    std::unique_ptr<ScanWorker> worker;
    std::function<void(int)> onPage;
    QList<int> pages;
    QList<QSize> sizes;
    bool pagesOnMainThread = true;
    std::vector<Finish> finishes;
};

TEST_F(ScanWorkerTest, DiscoveryAnswersOnTheMainThreadWithTheDefault) {
    qputenv("SANE_DEFAULT_DEVICE", "test:1");
    QList<sane::DeviceInfo> found;
    int defaultIndex = -2;
    bool mainThread = false;
    QObject::connect(worker.get(), &ScanWorker::devicesFound, worker.get(),
                     [&](const QList<sane::DeviceInfo>& list, int index, const QString& error) {
                         found = list;
                         defaultIndex = index;
                         mainThread = QThread::currentThread() == qApp->thread() && error.isEmpty();
                     });
    worker->discover();
    ASSERT_TRUE(QTest::qWaitFor([&] { return defaultIndex != -2; }, testsupport::kPatienceMs));
    EXPECT_EQ(found.size(), 2);
    EXPECT_EQ(defaultIndex, 1);
    EXPECT_TRUE(mainThread);
}

TEST_F(ScanWorkerTest, AFeederGivesEveryCardAndEndsNormallyWhenEmptyTwice) {
    device->setValue("source", QStringLiteral("Automatic Document Feeder"));
    onPage = [this](int) { worker->goOn(); };
    for (int round = 1; round <= 2; ++round) {
        finishes.clear();
        pages.clear();
        worker->acquire(device, true);
        EXPECT_TRUE(worker->busy());
        waitForFinish();
        EXPECT_EQ(finishes[0].status, sane::StatusGood) << "round " << round;
        EXPECT_EQ(finishes[0].text, QString());
        EXPECT_EQ(finishes[0].pages, 10);
        EXPECT_EQ(pages, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    }
    EXPECT_TRUE(pagesOnMainThread);
    EXPECT_EQ(sizes.first(), QSize(787, 78));
}

TEST_F(ScanWorkerTest, TheNextCardWaitsForTheMainThreadAndStopEndsAfterIt) {
    device->setValue("source", QStringLiteral("Automatic Document Feeder"));
    worker->acquire(device, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.size() == 1; }, testsupport::kPatienceMs));
    // Without an answer no second card comes, however long the main thread takes.
    QCoreApplication::processEvents();
    EXPECT_EQ(pages.size(), 1);
    EXPECT_TRUE(finishes.empty());
    worker->goOn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.size() == 2; }, testsupport::kPatienceMs));
    worker->stop();
    waitForFinish();
    EXPECT_EQ(finishes[0].status, sane::StatusGood);
    EXPECT_EQ(finishes[0].pages, 2);
}

TEST_F(ScanWorkerTest, AFlatbedGivesOnePictureAndTellsItsProgressOnTheMainThread) {
    QList<QPair<qint64, qint64>> progress;
    bool progressOnMainThread = true;
    QObject::connect(worker.get(), &ScanWorker::progress, worker.get(), [&](qint64 read, qint64 expected) {
        progressOnMainThread = progressOnMainThread && QThread::currentThread() == qApp->thread();
        progress.append({read, expected});
    });
    worker->acquire(device, false);
    waitForFinish();
    EXPECT_EQ(finishes[0].status, sane::StatusGood);
    EXPECT_EQ(finishes[0].pages, 1);
    EXPECT_EQ(pages.size(), 1);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_TRUE(progressOnMainThread);
    // Grey 8 bits: the frame's bytes are its pixels.
    const qint64 frame = qint64(sizes.first().width()) * sizes.first().height();
    EXPECT_EQ(progress.last(), qMakePair(frame, frame));
    for (int i = 1; i < progress.size(); ++i)
        EXPECT_LT(progress[i - 1].first, progress[i].first);
}

// A failure comes from an empty feeder rather than from the test backend's forced read
// status: that status comes back while the backend's reader thread is still starting, and
// the backend ends that thread by an asynchronous cancel that now and then leaves a lock of
// the C library held and the test hanging. An empty feeder fails at the start, before any
// reader thread is made.
TEST_F(ScanWorkerTest, AFeederEmptyAtTheStartEndsWithOneFinishedCarryingSanesText) {
    device->setValue("source", QStringLiteral("Automatic Document Feeder"));
    for (int card = 1; card <= 10; ++card)
        ASSERT_TRUE(device->scanImage().ok()) << "card " << card;
    worker->acquire(device, true);
    waitForFinish();
    EXPECT_EQ(finishes[0].status, sane::StatusNoDocs);
    EXPECT_EQ(finishes[0].text, sane::statusText(sane::StatusNoDocs));
    EXPECT_EQ(finishes[0].pages, 0);
    EXPECT_TRUE(pages.isEmpty());
}

TEST_F(ScanWorkerTest, CancelWhileAPageIsReadEndsWithOneCancelledFinished) {
    device->setValue("read-delay", true);
    device->setValue("read-delay-duration", 200000);
    device->setValue("br-y", 200);
    worker->acquire(device, false);
    worker->cancel();
    waitForFinish();
    EXPECT_EQ(finishes[0].status, sane::StatusCancelled);
    EXPECT_EQ(finishes[0].text, QString());
    EXPECT_TRUE(pages.isEmpty());
}

TEST_F(ScanWorkerTest, CancelWhileWaitingForTheMainThreadEndsTheFeed) {
    device->setValue("source", QStringLiteral("Automatic Document Feeder"));
    onPage = [this](int) { worker->cancel(); };
    worker->acquire(device, true);
    waitForFinish();
    EXPECT_EQ(finishes[0].status, sane::StatusCancelled);
    EXPECT_EQ(finishes[0].pages, 1);
}

TEST_F(ScanWorkerTest, DestroyingAWaitingWorkerDoesNotHang) {
    device->setValue("source", QStringLiteral("Automatic Document Feeder"));
    worker->acquire(device, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.size() == 1; }, testsupport::kPatienceMs));
    worker.reset();
    SUCCEED();
}

} // namespace
