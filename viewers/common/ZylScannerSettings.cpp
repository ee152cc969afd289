/*
 * Tabs with the settings for scanning, storing and processing. ShowDevice fills the scanning
 * controls from a device's options and disables what the device does not offer; ApplyTo later
 * writes the controls to the device and returns a Plan with the values used. TakeDeviceSettings
 * instead updates a Plan from what the device itself holds. ShowDevice also sets
 * separateVertical_, which tells Resolution and ApplyTo where to look, so ApplyTo must be given a
 * device like the one last shown. The static helpers answer what a device supports, so showing and
 * applying follow the same rules.
 */
#include "viewers/common/ZylScannerSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

using platform::sane::Device;
using platform::sane::OptionConstraint;
using platform::sane::OptionInfo;
using platform::sane::OptionUnit;

namespace {

const char* const frameOptions[] = {"tl-x", "tl-y", "br-x", "br-y"};

// The source value that means the document feeder, when the device has one.
QString feederValue(const Device& device) {
    // Takes the first source whose name contains one of the two words, with upper and lower case
    // as written here; an empty string means no feeder.
    const std::optional<OptionInfo> source = device.option("source");
    if (source && source->usable())
        for (const QString& value : source->strings)
            if (value.contains(QLatin1String("ADF")) || value.contains(QLatin1String("Feeder")))
                return value;
    return {};
}

// True only when all four edges can be set and are measured in millimetres, the unit of the frame
// boxes. A device that counts its frame in pixels is therefore treated as having none.
bool frameSettable(const Device& device) {
    for (const char* name : frameOptions) {
        const std::optional<OptionInfo> option = device.option(name);
        if (!option || !option->usable() || option->unit != OptionUnit::Mm)
            return false;
    }
    return true;
}

QSpinBox* millimetres(QWidget* parent, const char* name) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Holds only 0 until ShowDevice knows the size of the device's area.
    box->setRange(0, 0);
    return box;
}

// The mode and depth a pixel type is scanned with on this device; empty mode: not offered.
std::pair<QString, int> modeOf(int pixelType, const Device& device) {
    const std::optional<OptionInfo> mode = device.option("mode");
    const QStringList modes = mode ? mode->strings : QStringList();
    const std::optional<OptionInfo> depth = device.option("depth");
    // A device without a depth option, or with one that lists no depths, is taken to manage the
    // depth asked for.
    auto hasDepth = [&](int bits) { return !depth || depth->words.isEmpty() || depth->words.contains(bits); };
    switch (pixelType) {
    case 0:
        // Black and white prefers "Lineart". "Gray" serves only if the device expressly lists a
        // depth of 1, a stricter test than hasDepth. With modes Gray and Color and depths 8 and
        // 16, type 0 is not offered, while type 1 gives Gray with 8.
        if (modes.contains(QStringLiteral("Lineart")))
            return {QStringLiteral("Lineart"), 1};
        if (modes.contains(QStringLiteral("Gray")) && depth && depth->words.contains(1))
            return {QStringLiteral("Gray"), 1};
        return {};
    case 1: return modes.contains(QStringLiteral("Gray")) && hasDepth(8) ? std::pair{QStringLiteral("Gray"), 8} : std::pair<QString, int>{};
    // The depth counts bits per colour channel, so 24-bit RGB is asked for as 8.
    default: return modes.contains(QStringLiteral("Color")) && hasDepth(8) ? std::pair{QStringLiteral("Color"), 8} : std::pair<QString, int>{};
    }
}

} // namespace

ZylScannerSettings::ZylScannerSettings(QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("PageControlInnstillingar"));
    auto* scanning = new QWidget(this);
    scanning->setObjectName(QStringLiteral("TabSheetSkanning"));
    auto* scanLayout = new QVBoxLayout(scanning);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(new QLabel(QStringLiteral("Kilde"), scanning));
    source_ = new QLineEdit(scanning);
    source_->setObjectName(QStringLiteral("EditKilde"));
    source_->setReadOnly(true);
    sourceRow->addWidget(source_, 1);
    chooseSource_ = new QPushButton(QStringLiteral("..."), scanning);
    chooseSource_->setObjectName(QStringLiteral("ButtonSelectTwainSource"));
    sourceRow->addWidget(chooseSource_);
    scanLayout->addLayout(sourceRow);
    showDialog_ = new QCheckBox(QStringLiteral("Vis skannedialog"), scanning);
    showDialog_->setObjectName(QStringLiteral("CheckBoxVisSkannedialog"));
    scanLayout->addWidget(showDialog_);

    auto* types = new QGroupBox(QStringLiteral("Punkttype"), scanning);
    auto* typeLayout = new QVBoxLayout(types);
    pixelType_ = new QButtonGroup(this);
    const QString typeNames[] = {QStringLiteral("Svart/Kvit (1bit)"), QStringLiteral("Gråtone (8 bit)"), QStringLiteral("RGB (24 bit)")};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(typeNames[i], types);
        // The button's id is the pixel type that modeOf expects: 0 black and white, 1 grey, 2
        // colour.
        pixelType_->addButton(button, i);
        typeLayout->addWidget(button);
    }
    pixelType_->button(1)->setChecked(true);
    scanLayout->addWidget(types);

    auto* frame = new QGroupBox(QStringLiteral("Ramme (millimeter)"), scanning);
    auto* frameLayout = new QFormLayout(frame);
    bottom_ = millimetres(frame, "SpinEditBotn");
    top_ = millimetres(frame, "SpinEditTopp");
    left_ = millimetres(frame, "SpinEditVenstre");
    right_ = millimetres(frame, "SpinEditHogre");
    frameLayout->addRow(QStringLiteral("Botn"), bottom_);
    frameLayout->addRow(QStringLiteral("Topp"), top_);
    frameLayout->addRow(QStringLiteral("Venstre"), left_);
    frameLayout->addRow(QStringLiteral("Høgre"), right_);
    scanLayout->addWidget(frame);

    auto* tone = new QGroupBox(QStringLiteral("Innstillingar"), scanning);
    auto* toneLayout = new QFormLayout(tone);
    // The tuples hold the addresses of the member pointers, so the loop can create both sliders
    // and store them in the members.
    for (auto [slider, title, name] : {std::tuple{&contrast_, "Kontrast", "TrackBarContrast"},
                                       std::tuple{&brightness_, "Lys", "TrackBarBrightness"}}) {
        *slider = new QSlider(Qt::Horizontal, tone);
        (*slider)->setObjectName(QString::fromLatin1(name));
        // Starts at "0" like the slider, because valueChanged is emitted only when the value
        // really changes.
        auto* shown = new QLabel(QStringLiteral("0"), tone);
        connect(*slider, &QSlider::valueChanged, shown, [shown](int value) { shown->setNum(value); });
        auto* row = new QHBoxLayout;
        row->addWidget(*slider, 1);
        row->addWidget(shown);
        toneLayout->addRow(QString::fromUtf8(title), row);
    }
    scanLayout->addWidget(tone);

    auto* resolution = new QGroupBox(QStringLiteral("Oppløysing"), scanning);
    auto* resolutionLayout = new QGridLayout(resolution);
    const char* axes[] = {"Horisontal", "Vertikal"};
    // Both axes get a list and a number box; ShowResolution enables the one that suits the device.
    for (int axis = 0; axis < 2; ++axis) {
        resolutionList_[axis] = new QComboBox(resolution);
        resolutionList_[axis]->setObjectName(QStringLiteral("ComboBoxResolution%1").arg(axes[axis]));
        resolutionNumber_[axis] = new QSpinBox(resolution);
        resolutionNumber_[axis]->setObjectName(QStringLiteral("SpinEditResolution%1").arg(axes[axis]));
        resolutionLayout->addWidget(new QLabel(QString::fromLatin1(axes[axis]), resolution), axis, 0);
        resolutionLayout->addWidget(resolutionList_[axis], axis, 1);
        resolutionLayout->addWidget(resolutionNumber_[axis], axis, 2);
    }
    scanLayout->addWidget(resolution);
    feeder_ = new QCheckBox(QStringLiteral("Automatisk mating"), scanning);
    feeder_->setObjectName(QStringLiteral("CheckBoxAutoFeed"));
    scanLayout->addWidget(feeder_);
    scanLayout->addStretch(1);

    auto* storing = new QWidget(this);
    storing->setObjectName(QStringLiteral("TabSheetLagring"));
    auto* storeLayout = new QVBoxLayout(storing);
    auto* tiff = new QGroupBox(QStringLiteral("Tiff"), storing);
    auto* tiffLayout = new QFormLayout(tiff);
    compression_ = new QComboBox(tiff);
    compression_->setObjectName(QStringLiteral("ComboBoxKomprimering"));
    // The number kept with an item is cast directly to platform::TiffCompression, so it must agree
    // with that enum; the position in the list has no meaning.
    for (auto [title, code] : {std::pair{"Ukomprimert", 0}, {"Huffman", 1}, {"CCITT Gruppe 3, monodimensjonal", 2},
                               {"CCITT Gruppe 3, bidimensjonal", 3}, {"CCITT Gruppe 4", 4}, {"RLE Packbits", 8}})
        compression_->addItem(QString::fromUtf8(title), code);
    tiffLayout->addRow(QStringLiteral("Komprimering"), compression_);
    storeLayout->addWidget(tiff);
    auto* general = new QGroupBox(QStringLiteral("Generelt"), storing);
    auto* generalLayout = new QFormLayout(general);
    colours_ = new QComboBox(general);
    colours_->setObjectName(QStringLiteral("ComboBoxFargar"));
    for (auto [title, colours] : {std::pair{"Svart/Kvitt", 2}, {"4 farger", 4}, {"8 farger", 8}, {"16 farger", 16},
                                  {"32 farger", 32}, {"64 farger", 64}, {"128 farger", 128}, {"256 farger", 256},
                                  {"Tusenvis", 0}})
        colours_->addItem(QString::fromUtf8(title), colours);
    // Found by its stored number, so the default survives a change in the order of the items.
    colours_->setCurrentIndex(colours_->findData(256));
    generalLayout->addRow(QStringLiteral("Fargar"), colours_);
    cacheFile_ = new QCheckBox(QStringLiteral("Mellomlagre på fil"), general);
    cacheFile_->setObjectName(QStringLiteral("CheckBoxMellomlagre"));
    generalLayout->addRow(cacheFile_);
    storeLayout->addWidget(general);
    storeLayout->addStretch(1);

    auto* processing = new QWidget(this);
    processing->setObjectName(QStringLiteral("TabSheetProsessering"));
    auto* processLayout = new QFormLayout(processing);
    rotation_ = new QSpinBox(processing);
    rotation_->setObjectName(QStringLiteral("SpinEditRoter"));
    rotation_->setRange(0, 360);
    processLayout->addRow(QStringLiteral("Roter (grader)"), rotation_);

    addTab(scanning, QStringLiteral("Skanning"));
    addTab(storing, QStringLiteral("Lagring"));
    addTab(processing, QStringLiteral("Prosessering"));
    setCurrentWidget(processing);
    ShowDevice(nullptr, QString());
}

void ZylScannerSettings::ShowSlider(QSlider* slider, const Device& device, const QByteArray& name) {
    const std::optional<OptionInfo> option = device.option(name);
    // A slider needs two ends, so an option without a range is treated like a missing one.
    const bool shown = option && option->usable() && option->constraint == OptionConstraint::Range;
    // ApplyTo looks at this state to decide whether the value is sent, so a disabled slider leaves
    // the device's setting alone.
    slider->setEnabled(shown);
    if (!shown) {
        slider->setRange(0, 0);
        slider->setValue(0);
        return;
    }
    // The range goes in before the value, because a slider forces its value into the range it has
    // at the time.
    slider->setRange(int(option->minimum), int(option->maximum));
    // A twentieth of the range, but at least 1: -100 to 100 gives 10, whereas 0 to 10 would give
    // 0.
    const int page = std::max(1, int((option->maximum - option->minimum) / 20));
    slider->setTickInterval(page);
    slider->setPageStep(page);
    slider->setSingleStep(1);
    slider->setValue(qRound(device.value(name).toDouble()));
}

void ZylScannerSettings::ShowResolution(int axis, const std::optional<OptionInfo>& option, const QVariant& value) {
    QComboBox* list = resolutionList_[axis];
    QSpinBox* number = resolutionNumber_[axis];
    // Clearing comes first because Resolution takes an item in the list as the sign that the
    // device offers a list; entries from an earlier device would mislead it.
    list->clear();
    const bool usable = option && option->usable();
    // A list of allowed values goes into the combo box, other usable options into the number box.
    // Without a usable option both are disabled and the number box keeps its old value.
    const bool words = usable && option->constraint == OptionConstraint::WordList;
    list->setEnabled(words);
    number->setEnabled(usable && !words);
    if (words) {
        for (double word : option->words)
            list->addItem(QString::number(word), word);
        list->setCurrentIndex(list->findData(value.toDouble()));
    } else if (usable) {
        number->setRange(int(option->minimum), int(option->maximum));
        // A step below 1, or none, becomes 1, since the box holds whole numbers.
        number->setSingleStep(std::max(1, int(option->step)));
        number->setValue(qRound(value.toDouble()));
    }
}

void ZylScannerSettings::ShowDevice(const std::shared_ptr<Device>& device, const QString& label) {
    source_->setText(label);
    widget(0)->setEnabled(bool(device));
    chooseSource_->setEnabled(true);
    source_->setEnabled(true);
    if (!device)
        return;
    const std::optional<OptionInfo> width = device->option("br-x");
    const std::optional<OptionInfo> height = device->option("br-y");
    // The largest right and lower edges give the size of the area. If they are missing or not in
    // millimetres the size is 0, which holds the frame boxes at 0.
    const int maxX = width && width->unit == OptionUnit::Mm ? qRound(width->maximum) : 0;
    const int maxY = height && height->unit == OptionUnit::Mm ? qRound(height->maximum) : 0;
    for (QSpinBox* box : {bottom_, top_})
        box->setRange(0, maxY);
    for (QSpinBox* box : {left_, right_})
        box->setRange(0, maxX);
    // The frame starts as the whole area. The ranges are set above first, as setValue cuts a value
    // to the range.
    bottom_->setValue(0);
    top_->setValue(maxY);
    left_->setValue(0);
    right_->setValue(maxX);
    ShowSlider(contrast_, *device, "contrast");
    ShowSlider(brightness_, *device, "brightness");
    const std::optional<OptionInfo> x = device->option("x-resolution");
    // The horizontal option alone decides whether the axes are separate.
    separateVertical_ = x && x->usable();
    if (separateVertical_) {
        ShowResolution(0, x, device->value("x-resolution"));
        ShowResolution(1, device->option("y-resolution"), device->value("y-resolution"));
    } else {
        // One resolution for both: the vertical shows it and cannot be set apart.
        const std::optional<OptionInfo> both = device->option("resolution");
        for (int axis = 0; axis < 2; ++axis)
            ShowResolution(axis, both, device->value("resolution"));
        // Must come after the loop, because ShowResolution enables the controls again.
        resolutionList_[1]->setEnabled(false);
        resolutionNumber_[1]->setEnabled(false);
    }
    for (int type = 0; type < 3; ++type)
        pixelType_->button(type)->setEnabled(!modeOf(type, *device).first.isEmpty());
    const QString feeder = feederValue(*device);
    feeder_->setEnabled(!feeder.isEmpty());
    // Ticked when the feeder is the source the device is set to now.
    feeder_->setChecked(!feeder.isEmpty() && device->value("source").toString() == feeder);
}

double ZylScannerSettings::Resolution(int axis) const {
    // The list holds values only for a device that offers a list.
    const int from = separateVertical_ ? axis : 0;
    if (resolutionList_[from]->count() > 0)
        return resolutionList_[from]->currentData().toDouble();
    return resolutionNumber_[from]->value();
}

ZylScannerSettings::Plan ZylScannerSettings::ApplyTo(Device& device) const {
    Plan plan;
    // checkedId is -1 when no button is checked; that counts as type 0, black and white.
    const auto [mode, depth] = modeOf(std::max(0, pixelType_->checkedId()), device);
    // An empty mode means that the device does not offer the chosen type; its mode and depth then
    // stay as they are. Mode goes before depth, since with SANE setting one option may change
    // others.
    if (!mode.isEmpty()) {
        device.setValue("mode", mode);
        if (device.option("depth"))
            device.setValue("depth", depth);
    }
    plan.left = left_->value();
    plan.bottom = bottom_->value();
    plan.right = right_->value();
    plan.top = top_->value();
    // The four edges are in the plan either way; this flag tells whether the device received them.
    plan.frameGiven = frameSettable(device);
    if (plan.frameGiven) {
        // The frame runs from ("Venstre", "Botn") to ("Høgre", "Topp"), measured from the
        // top-left corner, as the crop of a device without a frame does.
        device.setValue("tl-x", plan.left);
        device.setValue("tl-y", plan.bottom);
        device.setValue("br-x", plan.right);
        device.setValue("br-y", plan.top);
    }
    // isEnabled is also false while the whole tab is disabled, so the value goes out only when the
    // user could have moved the slider.
    if (contrast_->isEnabled())
        device.setValue("contrast", contrast_->value());
    if (brightness_->isEnabled())
        device.setValue("brightness", brightness_->value());
    plan.dpiX = Resolution(0);
    plan.dpiY = Resolution(1);
    // The device gets either the two separate options or the common one, never both; for the
    // common one dpiX is enough, as Resolution reads the same control for both axes.
    if (separateVertical_) {
        device.setValue("x-resolution", plan.dpiX);
        device.setValue("y-resolution", plan.dpiY);
    } else if (device.option("resolution")) {
        device.setValue("resolution", plan.dpiX);
    }
    const QString feeder = feederValue(device);
    plan.feeder = !feeder.isEmpty();
    if (plan.feeder)
        device.setValue("source", feeder);
    // Not a device option: the angle in whole degrees is only handed on in the plan.
    plan.rotation = rotation_->value();
    return plan;
}

// Overwrites the two resolutions and the feeder flag and leaves the rest of the plan as it was.
// The values come from the device and not from the controls, which may show something else once
// the device has been changed elsewhere.
void ZylScannerSettings::TakeDeviceSettings(const Device& device, Plan& plan) {
    const std::optional<OptionInfo> x = device.option("x-resolution");
    const std::optional<OptionInfo> y = device.option("y-resolution");
    const double both = device.value("resolution").toDouble();
    // Each axis falls back to the common resolution on its own when its separate option is missing
    // or inactive.
    plan.dpiX = x && x->active ? device.value("x-resolution").toDouble() : both;
    plan.dpiY = y && y->active ? device.value("y-resolution").toDouble() : both;
    const QString feeder = feederValue(device);
    // True only if the feeder is the source now selected, not merely available.
    plan.feeder = !feeder.isEmpty() && device.value("source").toString() == feeder;
}

platform::TiffOptions ZylScannerSettings::TiffOptions() const {
    platform::TiffOptions options;
    // The stored number is passed on, not the label; "Tusenvis" passes on 0.
    options.colours = colours_->currentData().toInt();
    options.compression = platform::TiffCompression(compression_->currentData().toInt());
    return options;
}

bool ZylScannerSettings::CacheOnFile() const { return cacheFile_->isChecked(); }
