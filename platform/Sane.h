#pragma once
// Scanners through SANE: one session for the whole process (initialised at first use, ended
// at exit), devices opened once and shared by every window that uses them, options by their
// SANE names, and the frames of a scan made into a QImage.
//
// Threads: listing devices and scanning block, so they belong on a worker thread
// (platform/ScanWorker.h); options are set between scans only. A scan is called on one
// thread only, its cancel included: a backend may end its reader both in a read that reaches
// the end and in a cancel, and from two threads at once one of them waits for ever.

#include "platform/Exception.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace platform::sane {

// SANE's own status codes, kept here so callers need not include SANE's header.
enum Status {
    StatusGood = 0,
    StatusUnsupported,
    StatusCancelled,
    StatusDeviceBusy,
    StatusInvalid,
    StatusEof,
    StatusJammed,
    StatusNoDocs,
    StatusCoverOpen,
    StatusIoError,
    StatusNoMemory,
    StatusAccessDenied,
};

// SANE's text for a status ("Document feeder jammed").
QString statusText(int status);

class SaneError : public Exception {
public:
    SaneError(int status, const QString& message) : Exception(message), status_(status) {}
    int status() const { return status_; }
    const char* className() const override { return "ESaneError"; }

private:
    int status_;
};

struct DeviceInfo {
    QByteArray name;
    QString vendor;
    QString model;
    QString type;
    // How a chooser shows it: "Noname frontend-tester (test:0)".
    QString label() const;
};

// The devices SANE finds, in its order. Blocks while the backends look: not on the GUI thread.
QList<DeviceInfo> devices();
// The device SANE_DEFAULT_DEVICE names when it is listed, else the first; -1 for none.
int defaultDeviceIndex(const QList<DeviceInfo>& list);

enum class FrameFormat { Gray, Rgb, Red, Green, Blue };

struct FrameParameters {
    FrameFormat format = FrameFormat::Gray;
    bool lastFrame = true;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = 0; // -1 when the device does not know before the end (a hand scanner)
    int depth = 8;
};

struct Frame {
    FrameParameters parameters;
    QByteArray data;
};

// The frames of one picture (one frame, or three of a three-pass scanner) as an image: grey
// 1 bit (a set bit is black) Format_Mono, 8 Grayscale8, 16 Grayscale16, colour 8 RGB888,
// 16 RGBX64. Pure; throws SaneError for a kind it cannot show.
QImage imageFromFrames(const QList<Frame>& frames);

enum class OptionKind { Bool, Int, Fixed, String, Button, Group };
enum class OptionConstraint { None, Range, WordList, StringList };
enum class OptionUnit { None, Pixel, Bit, Mm, Dpi, Percent, Microsecond };

struct OptionInfo {
    QByteArray name;
    QString title;
    OptionKind kind = OptionKind::Int;
    OptionUnit unit = OptionUnit::None;
    bool settable = false;
    bool active = false;
    OptionConstraint constraint = OptionConstraint::None;
    double minimum = 0;
    double maximum = 0;
    double step = 0;
    QList<double> words;
    QStringList strings;
    // Something a user may change now.
    bool usable() const { return settable && active; }
};

// One picture of a scan, or why there is none.
struct ScanResult {
    int status = StatusGood;
    QString text; // SANE's text when status is not good
    QImage image;
    bool ok() const { return status == StatusGood; }
};

class Device {
public:
    // The open device of that name, shared with every other user of it; opened when nobody
    // has it. Throws SaneError with SANE's text when it cannot be opened.
    static std::shared_ptr<Device> open(const QByteArray& name);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const QByteArray& name() const { return name_; }

    QList<OptionInfo> options() const;
    std::optional<OptionInfo> option(const QByteArray& name) const;
    // Bool as bool, Int as int, Fixed as double, String as QString; invalid when absent.
    QVariant value(const QByteArray& name) const;
    // Sets an option, converting the value to its kind; throws SaneError when refused.
    // True when the device took a value near the one asked for (read it back to see it).
    bool setValue(const QByteArray& name, const QVariant& value);

    // How far a frame has come: bytes read, and the bytes the frame will hold (0 when the
    // device does not know).
    using Progress = std::function<void(qint64 read, qint64 expected)>;
    // Scans one picture: starts and reads every frame until the last. After a good one the
    // scan stays open, so a feeder's next start takes the next card; cancel closes it.
    // stopAsked is asked before each start and after each read: when it says so, the scan
    // returns as cancelled, still open.
    using StopAsked = std::function<bool()>;
    ScanResult scanImage(const Progress& progress = {}, const StopAsked& stopAsked = {});
    // Ends the scan.
    void cancel();

private:
    Device(QByteArray name, void* handle);
    int optionIndex(const QByteArray& name) const;

    QByteArray name_;
    void* handle_;
};

} // namespace platform::sane

Q_DECLARE_METATYPE(platform::sane::DeviceInfo)
