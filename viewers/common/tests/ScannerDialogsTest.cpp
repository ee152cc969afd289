// "Vel skannar": the found devices by their labels, the current one chosen.
#include "viewers/common/ZylScannerDialogs.h"

#include <QListWidget>
#include <gtest/gtest.h>

namespace {

using platform::sane::DeviceInfo;

const QList<DeviceInfo> found{{"test:0", "Noname", "frontend-tester", "virtual device"},
                              {"test:1", "Noname", "frontend-tester", "virtual device"}};

TEST(ScannerDialogs, ListsTheDevicesWithTheCurrentOneChosen) {
    ZylChooseScannerDialog dialog(found, "test:1");
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Vel skannar"));
    ASSERT_EQ(dialog.List()->count(), 2);
    EXPECT_EQ(dialog.List()->item(0)->text(), QStringLiteral("Noname frontend-tester (test:0)"));
    EXPECT_EQ(dialog.Chosen(), QByteArray("test:1"));
    dialog.List()->setCurrentRow(0);
    EXPECT_EQ(dialog.Chosen(), QByteArray("test:0"));
}

TEST(ScannerDialogs, NoChoiceAnswersNoDevice) {
    ZylChooseScannerDialog unknown(found, "gone:3");
    EXPECT_EQ(unknown.Chosen(), QByteArray());
    ZylChooseScannerDialog empty({}, QByteArray());
    EXPECT_EQ(empty.Chosen(), QByteArray());
}

} // namespace
