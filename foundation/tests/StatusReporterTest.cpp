// The progress-bar status reporter: the status text before BeginProgress returns
// with EndProgress, on either face of the status bar, and bars that are missing or
// gone make it report nothing.
#include "foundation/L1StatusReporter.h"
#include "platform/StatusBar.h"

#include <QLabel>
#include <QProgressBar>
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
