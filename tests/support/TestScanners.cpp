#include "tests/support/TestScanners.h"

#include <QByteArray>
#include <QString>

namespace testsupport {

void useTestScanners() {
    // Only this tree's configuration: no trailing colon, so SANE adds none of the system's.
    qputenv("SANE_CONFIG_DIR", QByteArrayLiteral(ZYL_SOURCE_DIR "/tools/sane"));
}

std::shared_ptr<platform::sane::Device> freshTestScanner(const char* name) {
    std::shared_ptr<platform::sane::Device> device = platform::sane::Device::open(QByteArray(name));
    // The hand scanner first: while it is on, the frame cannot be set.
    device->setValue("hand-scanner", false);
    device->setValue("mode", QStringLiteral("Gray"));
    device->setValue("depth", 8);
    device->setValue("resolution", 100);
    device->setValue("source", QStringLiteral("Flatbed"));
    device->setValue("read-return-value", QStringLiteral("Default"));
    device->setValue("read-delay", false);
    device->setValue("test-picture", QStringLiteral("Grid"));
    for (const char* corner : {"tl-x", "tl-y"})
        device->setValue(corner, 0);
    for (const char* corner : {"br-x", "br-y"})
        device->setValue(corner, 200);
    return device;
}

} // namespace testsupport
