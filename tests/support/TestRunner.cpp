#include "tests/support/TestRunner.h"

#include "foundation/ZYL_SessionMonitor.h"
#include "tests/support/RecordingAlertPresenter.h"
#include "tests/support/TestDatabasePool.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testsupport {

int runAllTests(int& argc, char** argv, const ApplicationMaker& makeApplication) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir settingsDir;
    // Without a runtime directory Qt warns on stderr, and test discovery would read the
    // warning as part of a test's name.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", settingsDir.path().toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    const std::unique_ptr<QApplication> app = makeApplication(argc, argv);
    // A broadcast sent by one test would show a box in every test program running then.
    ZylSessionMonitor().SetBroadcastListening(false);
    ZylSetAlertPresenter(zyl::Ref<IZylAlertPresenter>(&alertPresenter()));
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the cases touches no database.
    if (!GTEST_FLAG_GET(list_tests))
        takeOwnDatabase();
    const int result = RUN_ALL_TESTS();
    ZylSessionMonitor().Shutdown();
    ZylSetAlertPresenter({});
    return result;
}

} // namespace testsupport
