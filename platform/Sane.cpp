/*
 * Wraps the SANE C library: it lists scanners, opens them as shared Device objects, reads and sets
 * their options, and turns scanned frames into a QImage. Listing and opening take a process-wide
 * lock and then start the SANE session on first use; closing takes the same lock. A scan goes
 * through scanImage, which starts and reads one frame at a time with readFrame until the last, and
 * then through imageFromFrames, which converts a single frame or joins three colour passes. Failed
 * SANE calls throw SaneError when listing, opening or setting a value, but come back as a status
 * in the ScanResult of a scan.
 */
#include "platform/Sane.h"

#include <sane/sane.h>

#include <QHash>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform::sane {

namespace {

// SANE is not made for concurrent calls: the session's own calls (listing, opening,
// closing) take turns. Reading and cancelling a scan do not, as SANE allows.
std::mutex& sessionLock() {
    // Not recursive: the last shared pointer to a Device must not be let go while this is held,
    // since ~Device takes it as well.
    static std::mutex lock;
    return lock;
}

void ensureSession() {
    static std::once_flag once;
    // Kept between calls because the start is tried only once: after a failure each later call
    // raises the same status again.
    static SANE_Status initialised = SANE_STATUS_GOOD;
    std::call_once(once, [] {
        // A backend's reader writes into a pipe the scan's cancel may have closed: that
        // must fail the write, not end the program.
        std::signal(SIGPIPE, SIG_IGN);
        SANE_Int version = 0;
        initialised = sane_init(&version, nullptr);
        // sane_exit is registered only after a successful start, so that it has a session to end.
        if (initialised == SANE_STATUS_GOOD)
            std::atexit([] { sane_exit(); });
    });
    if (initialised != SANE_STATUS_GOOD)
        throw SaneError(initialised, statusText(initialised));
}

// The devices open now, by name; a device closes with its last user.
QHash<QByteArray, std::weak_ptr<Device>>& openDevices() {
    // Weak pointers, so that the table itself does not keep a device open.
    static QHash<QByteArray, std::weak_ptr<Device>> devices;
    return devices;
}

SANE_Handle handleOf(void* handle) { return static_cast<SANE_Handle>(handle); }

FrameFormat formatOf(SANE_Frame frame) {
    switch (frame) {
    case SANE_FRAME_GRAY: return FrameFormat::Gray;
    case SANE_FRAME_RGB: return FrameFormat::Rgb;
    case SANE_FRAME_RED: return FrameFormat::Red;
    case SANE_FRAME_GREEN: return FrameFormat::Green;
    case SANE_FRAME_BLUE: return FrameFormat::Blue;
    default: throw SaneError(StatusUnsupported, QStringLiteral("Ukjend biletformat frå skannaren: %1").arg(int(frame)));
    }
}

// Copies the descriptor into types of our own, so a caller keeps nothing that points into the
// backend's memory.
OptionInfo infoOf(const SANE_Option_Descriptor* d) {
    OptionInfo info;
    info.name = d->name ? QByteArray(d->name) : QByteArray();
    info.title = QString::fromUtf8(d->title ? d->title : "");
    // Indexed by SANE_Value_Type, so the order must follow SANE's enum: bool, int, fixed, string,
    // button, group. A type beyond the table is treated as a group.
    static const OptionKind kinds[] = {OptionKind::Bool, OptionKind::Int, OptionKind::Fixed,
                                       OptionKind::String, OptionKind::Button, OptionKind::Group};
    info.kind = d->type <= SANE_TYPE_GROUP ? kinds[d->type] : OptionKind::Group;
    // Indexed by SANE_Unit in the same way; a unit beyond the table becomes None.
    static const OptionUnit units[] = {OptionUnit::None, OptionUnit::Pixel, OptionUnit::Bit, OptionUnit::Mm,
                                       OptionUnit::Dpi, OptionUnit::Percent, OptionUnit::Microsecond};
    info.unit = d->unit <= SANE_UNIT_MICROSECOND ? units[d->unit] : OptionUnit::None;
    info.settable = SANE_OPTION_IS_SETTABLE(d->cap);
    info.active = SANE_OPTION_IS_ACTIVE(d->cap);
    // Fixed values are 16.16 numbers: the word 163840 divided by 65536 gives 2.5. Other types keep
    // the number as it is.
    auto number = [&](SANE_Word w) { return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w); };
    switch (d->constraint_type) {
    case SANE_CONSTRAINT_RANGE:
        info.constraint = OptionConstraint::Range;
        info.minimum = number(d->constraint.range->min);
        info.maximum = number(d->constraint.range->max);
        info.step = number(d->constraint.range->quant);
        break;
    case SANE_CONSTRAINT_WORD_LIST:
        info.constraint = OptionConstraint::WordList;
        // The first word is the count of those that follow: {3, 75, 150, 300} gives 75, 150 and
        // 300.
        for (SANE_Int i = 1; i <= d->constraint.word_list[0]; ++i)
            info.words << number(d->constraint.word_list[i]);
        break;
    case SANE_CONSTRAINT_STRING_LIST:
        info.constraint = OptionConstraint::StringList;
        // The list has no count; a null pointer ends it.
        for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
            info.strings << QString::fromUtf8(*s);
        break;
    default: break;
    }
    return info;
}

// Reads one frame to its end; the data of a device that does not know its lines in advance
// is whatever comes until the end.
SANE_Status readFrame(SANE_Handle handle, Frame& frame, const Device::Progress& progress,
                      const Device::StopAsked& stopAsked) {
    SANE_Parameters p;
    // Asked after sane_start, when SANE gives the actual parameters of the frame and no longer an
    // estimate.
    if (const SANE_Status s = sane_get_parameters(handle, &p); s != SANE_STATUS_GOOD)
        return s;
    frame.parameters = FrameParameters{formatOf(p.format), p.last_frame != 0, p.bytes_per_line,
                                       p.pixels_per_line, p.lines, p.depth};
    frame.data.clear();
    if (p.lines > 0)
        frame.data.reserve(qsizetype(p.bytes_per_line) * p.lines);
    // Zero tells the progress callback that the total is unknown, as when the device reports -1
    // lines.
    const qint64 expected = p.lines > 0 ? qint64(p.bytes_per_line) * p.lines : 0;
    SANE_Byte buffer[64 * 1024];
    for (;;) {
        SANE_Int length = 0;
        const SANE_Status s = sane_read(handle, buffer, sizeof buffer, &length);
        // End of file is how a frame normally ends, so it is reported as success.
        if (s == SANE_STATUS_EOF)
            return SANE_STATUS_GOOD;
        if (s != SANE_STATUS_GOOD)
            return s;
        // A read may bring fewer bytes than the buffer holds, and may end in the middle of a line;
        // only length bytes are valid.
        frame.data.append(reinterpret_cast<const char*>(buffer), length);
        if (progress && length > 0)
            progress(frame.data.size(), expected);
        // Asked after each chunk, so a stop waits for the current sane_read to return. It ends
        // only the reading here; sane_cancel is left to Device::cancel.
        if (stopAsked && stopAsked())
            return SANE_STATUS_CANCELLED;
    }
}

// Lines of a frame: as told, else as many whole lines as came.
int linesOf(const Frame& f) {
    const FrameParameters& p = f.parameters;
    // Guards the division below.
    if (p.bytesPerLine <= 0)
        return 0;
    // Counts whole lines only: 2500 bytes at 1000 per line make 2 lines, even when the frame
    // announced 3. This keeps the converters from reading past the end of the data.
    const int came = int(f.data.size() / p.bytesPerLine);
    return p.lines < 0 ? came : std::min(p.lines, came);
}

quint16 sample16(const QByteArray& data, qsizetype offset) {
    quint16 v;
    // Copied bytewise because the offset need not be aligned for a 16-bit read. The offset counts
    // bytes, not samples.
    std::memcpy(&v, data.constData() + offset, sizeof v); // SANE sends 16-bit samples in host order
    return v;
}

QImage singleFrameImage(const Frame& f) {
    const FrameParameters& p = f.parameters;
    const int lines = linesOf(f);
    // Stays invalid for a depth without a matching QImage format, which is refused before an image
    // is made.
    QImage::Format format = QImage::Format_Invalid;
    if (p.format == FrameFormat::Gray)
        format = p.depth == 1 ? QImage::Format_Mono : p.depth == 8 ? QImage::Format_Grayscale8
                 : p.depth == 16 ? QImage::Format_Grayscale16 : QImage::Format_Invalid;
    else if (p.format == FrameFormat::Rgb)
        format = p.depth == 8 ? QImage::Format_RGB888 : p.depth == 16 ? QImage::Format_RGBX64 : QImage::Format_Invalid;
    if (format == QImage::Format_Invalid)
        throw SaneError(StatusUnsupported, QStringLiteral("Skannaren sender bilete med %1 bit som ikkje kan visast").arg(p.depth));
    QImage image(p.pixelsPerLine, lines, format);
    if (format == QImage::Format_Mono) {
        // In SANE's one-bit images a set bit is black, so index 0 is white and index 1 black.
        image.setColorCount(2);
        image.setColor(0, qRgb(255, 255, 255));
        image.setColor(1, qRgb(0, 0, 0));
    }
    for (int y = 0; y < lines; ++y) {
        // Lines are copied one by one because the strides differ: the scanner sets its own bytes
        // per line, while QImage pads to four bytes. A grey 8-bit line of 101 pixels may come as
        // 101 bytes and takes 104 in the image.
        const qsizetype from = qsizetype(y) * p.bytesPerLine;
        if (format == QImage::Format_RGBX64) {
            auto* line = reinterpret_cast<QRgba64*>(image.scanLine(y));
            for (int x = 0; x < p.pixelsPerLine; ++x) {
                // Three samples of two bytes make six bytes a pixel: pixel 2 starts at byte 12,
                // with green at 14 and blue at 16. The target has a fourth sample, set to fully
                // opaque.
                const qsizetype at = from + qsizetype(x) * 6;
                line[x] = QRgba64::fromRgba64(sample16(f.data, at), sample16(f.data, at + 2), sample16(f.data, at + 4), 0xffff);
            }
        } else {
            // The smaller stride limits the copy, so neither the source line nor the image line is
            // overrun.
            std::memcpy(image.scanLine(y), f.data.constData() + from,
                        std::min<qsizetype>(image.bytesPerLine(), p.bytesPerLine));
        }
    }
    return image;
}

// Three passes, one colour each, joined into one picture.
QImage joinedPasses(const QList<Frame>& frames) {
    // Points into frames, which must outlive the joining. The passes may come in any order, and if
    // a colour comes twice the later frame is used.
    const Frame* bands[3] = {};
    for (const Frame& f : frames) {
        const int band = f.parameters.format == FrameFormat::Red ? 0 : f.parameters.format == FrameFormat::Green ? 1
                         : f.parameters.format == FrameFormat::Blue ? 2 : -1;
        if (band < 0)
            throw SaneError(StatusUnsupported, QStringLiteral("Ein fleirpassskanning sende ein ramme som ikkje er ein farge"));
        bands[band] = &f;
    }
    for (const Frame* band : bands)
        if (!band)
            throw SaneError(StatusUnsupported, QStringLiteral("Ein fleirpassskanning mangla ein farge"));
    // Width and depth are taken from the red pass.
    const FrameParameters& p = bands[0]->parameters;
    if (p.depth != 8 && p.depth != 16)
        throw SaneError(StatusUnsupported, QStringLiteral("Skannaren sender bilete med %1 bit som ikkje kan visast").arg(p.depth));
    // The passes can differ in length, for instance when their line count was not known in
    // advance; the shortest decides, so that each line has all three colours.
    int lines = linesOf(*bands[0]);
    for (const Frame* band : bands)
        lines = std::min(lines, linesOf(*band));
    QImage image(p.pixelsPerLine, lines, p.depth == 8 ? QImage::Format_RGB888 : QImage::Format_RGBX64);
    for (int y = 0; y < lines; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < p.pixelsPerLine; ++x) {
            if (p.depth == 8) {
                // Each pass has one byte a pixel and its own stride, while the image interleaves
                // them: pixel 2 fills bytes 6, 7 and 8 of the line.
                for (int c = 0; c < 3; ++c)
                    line[x * 3 + c] = uchar(bands[c]->data[qsizetype(y) * bands[c]->parameters.bytesPerLine + x]);
            } else {
                quint16 v[3];
                // Same layout with two bytes a sample, so the column offset is doubled.
                for (int c = 0; c < 3; ++c)
                    v[c] = sample16(bands[c]->data, qsizetype(y) * bands[c]->parameters.bytesPerLine + qsizetype(x) * 2);
                reinterpret_cast<QRgba64*>(line)[x] = QRgba64::fromRgba64(v[0], v[1], v[2], 0xffff);
            }
        }
    }
    return image;
}

} // namespace

QString statusText(int status) { return QString::fromUtf8(sane_strstatus(SANE_Status(status))); }

QString DeviceInfo::label() const { return QStringLiteral("%1 %2 (%3)").arg(vendor, model, QString::fromUtf8(name)); }

QList<DeviceInfo> devices() {
    const std::lock_guard guard(sessionLock());
    ensureSession();
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network scanners as well as local ones.
    if (const SANE_Status s = sane_get_devices(&list, SANE_FALSE); s != SANE_STATUS_GOOD)
        throw SaneError(s, statusText(s));
    // SANE owns the list and may replace it at the next listing, so the strings are copied while
    // the lock is held.
    QList<DeviceInfo> found;
    for (; list && *list; ++list)
        found << DeviceInfo{QByteArray((*list)->name), QString::fromUtf8((*list)->vendor),
                            QString::fromUtf8((*list)->model), QString::fromUtf8((*list)->type)};
    return found;
}

// The environment variable must equal a listed name exactly. If it is unset, empty or names a
// scanner not in the list, the first one is chosen; -1 means that there is none.
int defaultDeviceIndex(const QList<DeviceInfo>& list) {
    const QByteArray wanted = qgetenv("SANE_DEFAULT_DEVICE");
    for (int i = 0; !wanted.isEmpty() && i < list.size(); ++i)
        if (list[i].name == wanted)
            return i;
    return list.isEmpty() ? -1 : 0;
}

QImage imageFromFrames(const QList<Frame>& frames) {
    if (frames.isEmpty())
        throw SaneError(StatusInvalid, QStringLiteral("Skannaren sende ikkje noko bilete"));
    // A single frame of one colour goes on to joinedPasses, which refuses it for the missing
    // colours. Several frames are accepted only as colour passes.
    if (frames.size() == 1 && (frames[0].parameters.format == FrameFormat::Gray || frames[0].parameters.format == FrameFormat::Rgb))
        return singleFrameImage(frames[0]);
    return joinedPasses(frames);
}

std::shared_ptr<Device> Device::open(const QByteArray& name) {
    const std::lock_guard guard(sessionLock());
    ensureSession();
    // An unknown name gives an empty weak pointer and an expired entry locks to null, so both lead
    // to a fresh open. Lookup and insertion happen under the same lock, so two callers cannot both
    // open the device.
    if (std::shared_ptr<Device> shared = openDevices().value(name).lock())
        return shared;
    SANE_Handle handle = nullptr;
    if (const SANE_Status s = sane_open(name.constData(), &handle); s != SANE_STATUS_GOOD)
        throw SaneError(s, statusText(s));
    std::shared_ptr<Device> device(new Device(name, handle));
    openDevices().insert(name, device);
    return device;
}

Device::Device(QByteArray name, void* handle) : name_(std::move(name)), handle_(handle) {}

Device::~Device() {
    const std::lock_guard guard(sessionLock());
    sane_close(handleOf(handle_));
    // Between the last user letting go and this lock, open() may have put a new Device under the
    // same name. That entry has not expired and must stay; only a dead one is removed.
    if (openDevices().value(name_).expired())
        openDevices().remove(name_);
}

int Device::optionIndex(const QByteArray& name) const {
    // By the SANE standard option 0 holds the number of options, itself included, so the search
    // runs from 1 to count - 1.
    SANE_Int count = 0;
    if (sane_control_option(handleOf(handle_), 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(handle_), i);
        // Options such as groups may lack a name and are passed over.
        if (d && d->name && name == d->name)
            return i;
    }
    return -1;
}

// Groups and inactive options are listed too, marked by their kind and active flag. If the count
// cannot be read the list is empty.
QList<OptionInfo> Device::options() const {
    SANE_Int count = 0;
    if (sane_control_option(handleOf(handle_), 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return {};
    QList<OptionInfo> all;
    for (SANE_Int i = 1; i < count; ++i)
        if (const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(handle_), i))
            all << infoOf(d);
    return all;
}

std::optional<OptionInfo> Device::option(const QByteArray& name) const {
    const int index = optionIndex(name);
    if (index < 0)
        return std::nullopt;
    return infoOf(sane_get_option_descriptor(handleOf(handle_), index));
}

QVariant Device::value(const QByteArray& name) const {
    const int index = optionIndex(name);
    if (index < 0)
        return {};
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(handle_), index);
    // Buttons and groups carry no value, and an inactive option has none that can be read.
    if (d->type == SANE_TYPE_BUTTON || d->type == SANE_TYPE_GROUP || !SANE_OPTION_IS_ACTIVE(d->cap))
        return {};
    // Holds at least one word, so the copy into word below stays inside the buffer for small
    // options too. The extra zero byte ends a string that fills its whole size.
    QByteArray buffer(std::max<int>(d->size, sizeof(SANE_Word)) + 1, '\0');
    if (sane_control_option(handleOf(handle_), index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
        return {};
    SANE_Word word;
    // Done for each type, though strings do not use it. For an option with several words only the
    // first is returned.
    std::memcpy(&word, buffer.constData(), sizeof word);
    switch (d->type) {
    case SANE_TYPE_BOOL: return word != SANE_FALSE;
    case SANE_TYPE_INT: return int(word);
    case SANE_TYPE_FIXED: return SANE_UNFIX(word);
    default: return QString::fromUtf8(buffer.constData());
    }
}

// An unknown option raises an error here, whereas value() answers it with an invalid QVariant. The
// result is true when the device took a value near the one asked for; value() then tells which.
bool Device::setValue(const QByteArray& name, const QVariant& value) {
    const int index = optionIndex(name);
    if (index < 0)
        throw SaneError(StatusUnsupported, QStringLiteral("Skannaren har ikkje innstillinga «%1»").arg(QString::fromUtf8(name)));
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(handle_), index);
    // Filled with zeros, and the text copy leaves the last byte alone, so a string always ends in
    // zero.
    QByteArray buffer(std::max<int>(d->size, sizeof(SANE_Word)) + 1, '\0');
    SANE_Word word = 0;
    switch (d->type) {
    case SANE_TYPE_BOOL: word = value.toBool() ? SANE_TRUE : SANE_FALSE; break;
    // Goes through double so that a fraction is rounded and not cut: 299.6 becomes 300.
    case SANE_TYPE_INT: word = SANE_Word(qRound(value.toDouble())); break;
    // The reverse of SANE_UNFIX: 2.5 becomes 163840.
    case SANE_TYPE_FIXED: word = SANE_FIX(value.toDouble()); break;
    case SANE_TYPE_STRING: {
        const QByteArray text = value.toString().toUtf8();
        std::memcpy(buffer.data(), text.constData(), std::min<qsizetype>(text.size(), buffer.size() - 1));
        break;
    }
    default: break;
    }
    if (d->type != SANE_TYPE_STRING)
        std::memcpy(buffer.data(), &word, sizeof word);
    SANE_Int info = 0;
    const SANE_Status s = sane_control_option(handleOf(handle_), index, SANE_ACTION_SET_VALUE, buffer.data(), &info);
    if (s != SANE_STATUS_GOOD)
        throw SaneError(s, statusText(s));
    return (info & SANE_INFO_INEXACT) != 0;
}

ScanResult Device::scanImage(const Progress& progress, const StopAsked& stopAsked) {
    QList<Frame> frames;
    // One turn per frame: a device that scans the colours in separate passes needs a sane_start
    // for each, and flags the last.
    for (;;) {
        // Also catches a stop asked for between two passes, before the device is set going again.
        if (stopAsked && stopAsked())
            return {StatusCancelled, statusText(StatusCancelled), {}};
        if (const SANE_Status s = sane_start(handleOf(handle_)); s != SANE_STATUS_GOOD)
            return {s, statusText(s), {}};
        Frame frame;
        if (const SANE_Status s = readFrame(handleOf(handle_), frame, progress, stopAsked); s != SANE_STATUS_GOOD)
            return {s, statusText(s), {}};
        // Read before the frame is moved into the list.
        const bool last = frame.parameters.lastFrame;
        frames << std::move(frame);
        if (last)
            break;
    }
    // The scan itself has succeeded here; a picture that cannot be built is still reported as a
    // status with its message, like a failed read.
    try {
        return {StatusGood, {}, imageFromFrames(frames)};
    } catch (const SaneError& e) {
        return {e.status(), e.message(), {}};
    }
}

// Takes no lock, so it can reach a scan that another thread is reading.
void Device::cancel() { sane_cancel(handleOf(handle_)); }

} // namespace platform::sane
