// "Vel skannar": the found devices by their labels, the current one chosen. The device's
// own dialog on SANE's test device: an editor per option a user may change now, and only
// what was changed set on the device.
#include "viewers/common/ZylScannerDialogs.h"

#include "tests/support/TestScanners.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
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

TEST(ScannerDialogs, TheDevicesOwnDialogSetsOnlyWhatTheUserChanged) {
    testsupport::useTestScanners();
    const std::shared_ptr<platform::sane::Device> device = testsupport::freshTestScanner();
    ZylScannerOptionsDialog dialog(device);
    // Editors by kind: a list of texts, a number range, a tick.
    auto* mode = qobject_cast<QComboBox*>(dialog.Editor("mode"));
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->currentText(), QStringLiteral("Gray"));
    auto* resolution = qobject_cast<QDoubleSpinBox*>(dialog.Editor("resolution"));
    ASSERT_TRUE(resolution);
    EXPECT_EQ(resolution->value(), 100.0);
    EXPECT_EQ(resolution->maximum(), 1200.0);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(dialog.Editor("hand-scanner")));
    // Groups, buttons and options the device has switched off get none.
    for (const platform::sane::OptionInfo& option : device->options()) {
        if (!option.usable() || option.kind == platform::sane::OptionKind::Group ||
            option.kind == platform::sane::OptionKind::Button) {
            EXPECT_FALSE(dialog.Editor(option.name)) << option.name.constData();
        }
    }
    QStringList buttons;
    for (QPushButton* button : dialog.findChild<QDialogButtonBox*>()->findChildren<QPushButton*>())
        buttons << button->text();
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Avbryt", "Skann"}));

    // Changed on the device meanwhile, unchanged in the dialog: kept.
    device->setValue("tl-x", 5);
    resolution->setValue(150);
    dialog.Apply();
    EXPECT_EQ(device->value("resolution").toDouble(), 150.0);
    EXPECT_EQ(device->value("tl-x").toDouble(), 5.0);
    EXPECT_EQ(device->value("mode").toString(), QStringLiteral("Gray"));
    testsupport::freshTestScanner();
}

} // namespace
