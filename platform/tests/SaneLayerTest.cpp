// The SANE layer against SANE's own test backend (tools/sane: two grey 100 dpi devices with a
// grid on 200 x 200 mm), and the pure making of pictures from frames.
#include "platform/Sane.h"
#include "tests/support/TestScanners.h"

#include <QColor>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace platform::sane;

// Drives the scanner layer from listing devices to finished pictures, in two groups. The fixture's
// tests open a test device, set its options by name, scan, and look at the status and image that
// come back; options are set before the scan because they decide its size, depth and format. The
// SaneFrames tests need no device: they build frames by hand and pass them straight to
// imageFromFrames, so exact sample values can be checked. The tests of the first group share the
// process environment, where SANE_DEFAULT_DEVICE picks the default device.
class SaneLayer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::useTestScanners(); }
    // The variable outlives a test, so one left set would change the default device for the tests
    // after it.
    void TearDown() override { qunsetenv("SANE_DEFAULT_DEVICE"); }

    static std::shared_ptr<Device> openTest(const char* name = "test:0") { return testsupport::freshTestScanner(name); }
};

TEST_F(SaneLayer, ListsBothTestDevicesWithTheirLabels) {
    const QList<DeviceInfo> found = devices();
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].name, QByteArray("test:0"));
    EXPECT_EQ(found[0].label(), QStringLiteral("Noname frontend-tester (test:0)"));
    EXPECT_EQ(found[1].label(), QStringLiteral("Noname frontend-tester (test:1)"));
}

// With the variable unset the first device is the default, index 0. A listed name gives its own
// index, here 1, and a name not in the list falls back to 0.
TEST_F(SaneLayer, DefaultDeviceIsTheNamedOneWhenListedElseTheFirst) {
    const QList<DeviceInfo> found = devices();
    EXPECT_EQ(defaultDeviceIndex(found), 0);
    qputenv("SANE_DEFAULT_DEVICE", "test:1");
    EXPECT_EQ(defaultDeviceIndex(found), 1);
    qputenv("SANE_DEFAULT_DEVICE", "gone:7");
    EXPECT_EQ(defaultDeviceIndex(found), 0);
    // An empty list gives -1 even though the variable is still set; callers must check for it
    // before indexing.
    EXPECT_EQ(defaultDeviceIndex({}), -1);
}

TEST_F(SaneLayer, ADeviceIsOpenedOnceAndSharedByItsUsers) {
    std::shared_ptr<Device> first = openTest();
    std::shared_ptr<Device> second = openTest();
    EXPECT_EQ(first.get(), second.get());
    // The two owners are the two pointers above, so nothing else keeps the device open once its
    // users let go.
    EXPECT_EQ(first.use_count(), 2);
    EXPECT_NE(openTest("test:1").get(), first.get());
}

TEST_F(SaneLayer, AnUnknownDeviceFailsWithSanesText) {
    try {
        Device::open("test:9");
        // FAIL returns from the test and throws nothing, so the handler below sees only what open
        // throws.
        FAIL() << "opened";
    } catch (const SaneError& e) {
        // Compared with the text for the status the error carries, so the test depends on no
        // particular status or wording.
        EXPECT_EQ(e.message(), statusText(e.status()));
        EXPECT_FALSE(e.message().isEmpty());
    }
}

TEST_F(SaneLayer, OptionsTellTheirConstraintsAndWhetherTheyCanBeSet) {
    std::shared_ptr<Device> device = openTest();
    const std::optional<OptionInfo> resolution = device->option("resolution");
    ASSERT_TRUE(resolution);
    EXPECT_EQ(resolution->constraint, OptionConstraint::Range);
    EXPECT_EQ(resolution->unit, OptionUnit::Dpi);
    EXPECT_EQ(resolution->minimum, 1);
    EXPECT_EQ(resolution->maximum, 1200);
    EXPECT_TRUE(resolution->usable());

    const std::optional<OptionInfo> right = device->option("br-x");
    ASSERT_TRUE(right);
    EXPECT_EQ(right->unit, OptionUnit::Mm);
    EXPECT_EQ(right->maximum, 200);

    const std::optional<OptionInfo> depth = device->option("depth");
    ASSERT_TRUE(depth);
    EXPECT_EQ(depth->constraint, OptionConstraint::WordList);
    EXPECT_EQ(depth->words, (QList<double>{1, 8, 16}));

    const std::optional<OptionInfo> mode = device->option("mode");
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->constraint, OptionConstraint::StringList);
    EXPECT_TRUE(mode->strings.contains(QStringLiteral("Gray")));

    // Asking about an option the device lacks does not throw: the option comes back empty and its
    // value invalid. Setting such an option does throw, as the next test shows.
    EXPECT_FALSE(device->option("contrast"));
    EXPECT_FALSE(device->value("contrast").isValid());

    // Three passes mean something in colour only.
    EXPECT_FALSE(device->option("three-pass")->active);
    // Setting one option can switch others on or off, so an OptionInfo fetched earlier may be out
    // of date; the next line asks for it again.
    device->setValue("mode", QStringLiteral("Color"));
    EXPECT_TRUE(device->option("three-pass")->active);
}

TEST_F(SaneLayer, ValuesAreReadAndSetInTheirOwnKinds) {
    std::shared_ptr<Device> device = openTest();
    // These first values are the ones the device starts with, so the test needs a device no other
    // test has changed.
    EXPECT_EQ(device->value("mode"), QVariant(QStringLiteral("Gray")));
    EXPECT_EQ(device->value("resolution").toDouble(), 100.0);
    EXPECT_EQ(device->value("br-y").toDouble(), 200.0);
    // setValue returns whether the device took something other than what was asked: false for 60,
    // which fits, and true for 150.4 below, which becomes 150.
    EXPECT_FALSE(device->setValue("br-y", 60));
    EXPECT_EQ(device->value("br-y").toDouble(), 60.0);
    // A value between the device's steps is taken as near as it can, and said so.
    EXPECT_TRUE(device->setValue("resolution", 150.4));
    EXPECT_EQ(device->value("resolution").toDouble(), 150.0);
    device->setValue("depth", 16);
    EXPECT_EQ(device->value("depth"), QVariant(16));
    device->setValue("hand-scanner", true);
    EXPECT_EQ(device->value("hand-scanner"), QVariant(true));
    // An unknown option and a string outside the option's list are errors, unlike a number that
    // can be brought to a near step.
    EXPECT_THROW(device->setValue("no-such-option", 1), SaneError);
    EXPECT_THROW(device->setValue("mode", QStringLiteral("Ultraviolet")), SaneError);
}

struct ScanCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    const char* mode;
    int depth;
    // Applied only in the Color mode; the grey cases leave it false.
    bool threePass;
    bool handScanner;
    QImage::Format format;
};

// Takes only the parameter interface, because SaneLayer already brings in testing::Test and
// TestWithParam would bring it in a second time.
class SaneScanFormats : public SaneLayer, public ::testing::WithParamInterface<ScanCase> {};

// The grid's squares are 10 mm: at 100 dpi the square at 5 mm and the one at 15 mm differ.
TEST_P(SaneScanFormats, AScanBecomesAPictureOfItsKindAndSize) {
    const ScanCase& c = GetParam();
    std::shared_ptr<Device> device = openTest();
    // The mode goes first, since three-pass is active only once the mode is Color.
    device->setValue("mode", QString::fromLatin1(c.mode));
    device->setValue("depth", c.depth);
    // The QByteArray makes this a comparison of text; two plain char pointers would be compared by
    // address.
    if (c.mode == QByteArray("Color"))
        device->setValue("three-pass", c.threePass);
    device->setValue("br-x", 50);
    device->setValue("br-y", 30);
    device->setValue("hand-scanner", c.handScanner);
    const ScanResult result = device->scanImage();
    device->cancel();
    ASSERT_TRUE(result.ok()) << result.text.toStdString();
    EXPECT_EQ(result.image.format(), c.format);
    // A hand scanner has a fixed width of 11 cm and tells its length only at the end.
    const int width = c.handScanner ? 433 : 196;
    // At 100 dpi, 50 mm is 196.9 pixels, 30 mm is 118.1 lines and the hand scanner's 110 mm is
    // 433.1 pixels. The tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(result.image.width(), width, 1);
    if (!c.handScanner)
        EXPECT_NEAR(result.image.height(), 118, 1);
    else
        EXPECT_GT(result.image.height(), 0);
    // Pixel 20 lies at 20 / 100 * 25.4 = 5.1 mm and pixel 59 at 15.0 mm, each near the middle of
    // its square and so clear of the edges.
    const QColor square1 = result.image.pixelColor(20, 20);
    const QColor square2 = result.image.pixelColor(59, 20);
    EXPECT_NE(square1, square2);
    for (const QColor& colour : {square1, square2}) {
        EXPECT_TRUE(colour.value() == 0 || colour.value() == 255) << colour.name().toStdString();
        EXPECT_EQ(colour.red(), colour.blue());
    }
}

// Three-pass cases expect the same formats as single-pass ones, as their frames are joined into
// one picture. Colour at 16 bits uses RGBX64, with an unused fourth channel, because QImage has no
// format with just three 16-bit channels.
INSTANTIATE_TEST_SUITE_P(Kinds, SaneScanFormats,
                         ::testing::Values(ScanCase{"grey1", "Gray", 1, false, false, QImage::Format_Mono},
                                           ScanCase{"grey8", "Gray", 8, false, false, QImage::Format_Grayscale8},
                                           ScanCase{"grey16", "Gray", 16, false, false, QImage::Format_Grayscale16},
                                           ScanCase{"colour8", "Color", 8, false, false, QImage::Format_RGB888},
                                           ScanCase{"colour16", "Color", 16, false, false, QImage::Format_RGBX64},
                                           ScanCase{"threePass8", "Color", 8, true, false, QImage::Format_RGB888},
                                           ScanCase{"threePass16", "Color", 16, true, false, QImage::Format_RGBX64},
                                           ScanCase{"handScanner", "Gray", 8, false, true, QImage::Format_Grayscale8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaneLayer, TheFeederGivesTenCardsThenNoDocumentsAndTenAgain) {
    std::shared_ptr<Device> device = openTest();
    device->setValue("source", QStringLiteral("Automatic Document Feeder"));
    device->setValue("br-y", 20);
    for (int round = 0; round < 2; ++round) {
        for (int page = 0; page < 10; ++page)
            ASSERT_TRUE(device->scanImage().ok()) << "round " << round << " page " << page;
        // The eleventh scan finds the feeder empty and reports that as a status with its text, not
        // as an exception. The second round then shows that the feeder gives ten cards again.
        const ScanResult empty = device->scanImage();
        EXPECT_EQ(empty.status, StatusNoDocs);
        EXPECT_EQ(empty.text, statusText(StatusNoDocs));
        device->cancel();
    }
}

// A stop asked before the start takes no card from the feeder; one asked after a read ends
// that card's scan. Either way the scan comes back cancelled and the next is whole.
TEST_F(SaneLayer, AStopAskedEndsTheScanAsCancelledAndTheNextScanIsWhole) {
    std::shared_ptr<Device> device = openTest();
    device->setValue("source", QStringLiteral("Automatic Document Feeder"));
    device->setValue("br-y", 100); // several reads to a card
    int asked = 0;
    for (const int stopAt : {1, 2}) {
        SCOPED_TRACE(stopAt);
        asked = 0;
        // The callback says stop on its first question, before the start, and then on its second,
        // after a read.
        const ScanResult stopped = device->scanImage({}, [&] { return ++asked == stopAt; });
        EXPECT_EQ(stopped.status, StatusCancelled);
        EXPECT_TRUE(stopped.image.isNull());
        // Once told to stop, the scan must not ask again.
        EXPECT_EQ(asked, stopAt);
        device->cancel();
    }
    // One card went with the stop after a read: nine are left, each whole.
    for (int page = 0; page < 9; ++page) {
        // A card of 100 mm at 100 dpi has 393.7 lines, so a height near 393 shows that no line was
        // lost to the stopped scan.
        const ScanResult result = device->scanImage({}, [] { return false; });
        ASSERT_TRUE(result.ok()) << "page " << page;
        EXPECT_NEAR(result.image.height(), 393, 1);
    }
    EXPECT_EQ(device->scanImage().status, StatusNoDocs);
    device->cancel();
}

// Frames made by hand: what a device of each kind would send.
Frame frame(FrameFormat format, int depth, int pixels, int lines, const QByteArray& data, bool last = true) {
    // One-bit lines are padded to whole bytes: 10 pixels take (10 + 7) / 8 = 2. Rgb carries three
    // samples a pixel, so one 16-bit pixel takes 1 * 2 * 3 = 6 bytes, while a single colour pass
    // carries one sample.
    const int bytesPerLine = depth == 1 ? (pixels + 7) / 8 : pixels * (depth / 8) * (format == FrameFormat::Rgb ? 3 : 1);
    return Frame{FrameParameters{format, last, bytesPerLine, pixels, lines, depth}, data};
}

// Copies each value in the machine's own byte order, which is how SANE delivers 16-bit samples.
QByteArray words16(std::initializer_list<quint16> values) {
    QByteArray bytes;
    for (quint16 v : values)
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    return bytes;
}

// The highest bit is the leftmost pixel: 0x80 sets pixel 0, and 0x40 in the second byte sets pixel
// 8 + 1 = 9.
TEST(SaneFrames, OneBitGreyHasBlackForASetBit) {
    const QImage image = imageFromFrames({frame(FrameFormat::Gray, 1, 10, 1, QByteArray("\x80\x40", 2))});
    ASSERT_EQ(image.format(), QImage::Format_Mono);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(9, 0), QColor(Qt::black));
}

TEST(SaneFrames, SixteenBitSamplesKeepTheirValue) {
    const QImage grey = imageFromFrames({frame(FrameFormat::Gray, 16, 2, 1, words16({0x1234, 0xfedc}))});
    ASSERT_EQ(grey.format(), QImage::Format_Grayscale16);
    // Read from the raw line to see all 16 bits; a sample cut to 8 bits and widened again would
    // give 0xfefe.
    EXPECT_EQ(reinterpret_cast<const quint16*>(grey.constScanLine(0))[1], 0xfedc);
    const QImage colour = imageFromFrames({frame(FrameFormat::Rgb, 16, 1, 1, words16({0x1000, 0x2000, 0x3000}))});
    ASSERT_EQ(colour.format(), QImage::Format_RGBX64);
    const QRgba64 pixel = reinterpret_cast<const QRgba64*>(colour.constScanLine(0))[0];
    EXPECT_EQ(pixel.red(), 0x1000);
    EXPECT_EQ(pixel.green(), 0x2000);
    EXPECT_EQ(pixel.blue(), 0x3000);
}

TEST(SaneFrames, ThreePassesInAnyOrderAreJoined) {
    // The passes come as green, blue, red, and only the final one is marked last. Pixel 1 takes
    // the second byte of each pass: 0x11, 0x21, 0x31.
    const QImage image = imageFromFrames({frame(FrameFormat::Green, 8, 2, 1, QByteArray("\x20\x21", 2), false),
                                          frame(FrameFormat::Blue, 8, 2, 1, QByteArray("\x30\x31", 2), false),
                                          frame(FrameFormat::Red, 8, 2, 1, QByteArray("\x10\x11", 2))});
    ASSERT_EQ(image.format(), QImage::Format_RGB888);
    EXPECT_EQ(image.pixel(1, 0), qRgb(0x11, 0x21, 0x31));
}

TEST(SaneFrames, UnknownLengthTakesTheWholeLinesThatCame) {
    const QImage image = imageFromFrames({frame(FrameFormat::Gray, 8, 2, -1, QByteArray("\x01\x02\x03\x04\x05", 5))});
    EXPECT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(qGray(image.pixel(0, 1)), 3);
}

TEST(SaneFrames, WhatCannotBeShownIsRefused) {
    // Three refusals: no frames at all, a depth of 4 bits, and a red pass without its green and
    // blue.
    EXPECT_THROW(imageFromFrames({}), SaneError);
    EXPECT_THROW(imageFromFrames({frame(FrameFormat::Gray, 4, 2, 1, QByteArray("\x12", 1))}), SaneError);
    EXPECT_THROW(imageFromFrames({frame(FrameFormat::Red, 8, 1, 1, QByteArray("\x01", 1))}), SaneError);
}

} // namespace
