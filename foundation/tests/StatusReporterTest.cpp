// The progress-bar status reporter: the status text before BeginProgress returns
// with EndProgress, on either face of the status bar, and bars that are missing or
// gone make it report nothing.
#include "foundation/L1StatusReporter.h"
#include "platform/StatusBar.h"
#include "tests/support/Patience.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class StatusReporterTest : public ::testing::TestWithParam<bool> {};

TEST_P(StatusReporterTest, BeginShowsMessageAndEndRestoresText) {
    const bool simplePanel = GetParam();
    QProgressBar progress;
    platform::StatusBar status;
    status.addPanel(200);
    status.addPanel(100);
    status.setSimplePanel(simplePanel);
    TL1ProgressBarStatusReporter reporter;
    reporter.SetProgressBar(&progress);
    reporter.SetStatusBar(&status);

    reporter.SetStatusText("Klar");
    EXPECT_EQ(simplePanel ? status.simpleText() : status.panel(0)->text(), "Klar");
    EXPECT_EQ(status.panel(1)->text(), "");
    reporter.SetMessage("Lagrer");
    reporter.BeginProgress(10);
    EXPECT_EQ(progress.maximum(), 9);
    EXPECT_EQ(reporter.GetStatusText(), "Lagrer");
    reporter.SetPosition(4);
    EXPECT_EQ(reporter.GetPosition(), 4);
    reporter.EndProgress();
    EXPECT_EQ(reporter.GetStatusText(), "Klar");
    EXPECT_EQ(reporter.GetPosition(), 0);
    EXPECT_EQ(reporter.GetMessage(), "Lagrer");
}

// Counts paints of the label it watches and the posted events it is given.
struct PaintAndEventProbe : QObject {
    int paints = 0;
    int posted = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        ++posted;
        return true;
    }
};

// The text is painted before the call returns, yet no event runs: the caller may be
// work the event loop itself runs.
TEST_P(StatusReporterTest, StatusTextIsPaintedAtOnceWithoutRunningEvents) {
    const bool simplePanel = GetParam();
    platform::StatusBar status;
    QLabel* panel = status.addPanel(200);
    status.setSimplePanel(simplePanel);
    status.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&status, testsupport::kPatienceMs));
    TL1ProgressBarStatusReporter reporter;
    reporter.SetStatusBar(&status);
    QLabel* shown = simplePanel ? status.simpleLabel() : panel;
    PaintAndEventProbe probe;
    shown->installEventFilter(&probe);
    QCoreApplication::postEvent(&probe, new QEvent(QEvent::User));

    reporter.SetStatusText("Lagrar");
    EXPECT_EQ(shown->text(), "Lagrar");
    EXPECT_GE(probe.paints, 1);
    EXPECT_EQ(probe.posted, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.posted == 1; }, testsupport::kPatienceMs));
}

INSTANTIATE_TEST_SUITE_P(Faces, StatusReporterTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SimplePanel" : "Panels"; });

TEST(StatusReporter, ReportsNothingWithoutBars) {
    TL1ProgressBarStatusReporter reporter;
    reporter.SetMessage("m");
    reporter.BeginProgress(5);
    reporter.SetPosition(3);
    EXPECT_EQ(reporter.GetPosition(), 0);
    EXPECT_EQ(reporter.GetStatusText(), "");
    reporter.EndProgress();

    auto progress = std::make_unique<QProgressBar>();
    auto status = std::make_unique<platform::StatusBar>();
    reporter.SetProgressBar(progress.get());
    reporter.SetStatusBar(status.get());
    reporter.BeginProgress(0);
    EXPECT_EQ(progress->maximum(), 0);  // never below 0
    EXPECT_EQ(reporter.GetStatusText(), "");  // no panels
    progress.reset();
    status.reset();
    reporter.SetPosition(2);
    reporter.SetStatusText("x");
    EXPECT_EQ(reporter.GetPosition(), 0);
    EXPECT_EQ(reporter.GetStatusText(), "");
    reporter.EndProgress();
}

} // namespace
