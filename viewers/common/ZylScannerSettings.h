#pragma once
// The settings of scanning into the archives: the pages "Skanning" (source, the device's
// own dialog, pixel type, frame in millimetres, contrast, brightness, resolution, feeder),
// "Lagring" (TIFF compression and colours, whether to keep each picture in a file) and
// "Prosessering" (turning). They are shown from a device's options and set on it between scans only.

#include "platform/Sane.h"
#include "platform/TiffWriter.h"

#include <QRect>
#include <QTabWidget>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

class ZylScannerSettings : public QTabWidget {
    Q_OBJECT
public:
    // What a scan was set up with, for processing its pages.
    struct Plan {
        bool feeder = false;     // the feeder is the source: pages until it is empty
        bool frameGiven = false; // the device scans the frame itself; otherwise crop
        double left = 0, bottom = 0, right = 0, top = 0; // the frame in millimetres
        double dpiX = 0, dpiY = 0;
        int rotation = 0;        // degrees counter-clockwise
    };

    explicit ZylScannerSettings(QWidget* parent = nullptr);

    // Shows the device's settings (the frame its full area); none disables the page.
    void ShowDevice(const std::shared_ptr<platform::sane::Device>& device, const QString& label);
    // Sets the chosen values on the device; throws platform::sane::SaneError when it refuses.
    Plan ApplyTo(platform::sane::Device& device) const;

    // The resolutions and feeding the device now scans with, after its own dialog.
    static void TakeDeviceSettings(const platform::sane::Device& device, Plan& plan);

    platform::TiffOptions TiffOptions() const;
    bool CacheOnFile() const;

    QLineEdit* Source() const { return source_; }
    QPushButton* ChooseSource() const { return chooseSource_; }
    // "Vis skannedialog": the device's own settings are shown before each scan.
    QCheckBox* ShowDialog() const { return showDialog_; }
    QButtonGroup* PixelType() const { return pixelType_; }
    QSpinBox* Bottom() const { return bottom_; }
    QSpinBox* Top() const { return top_; }
    QSpinBox* Left() const { return left_; }
    QSpinBox* Right() const { return right_; }
    QSlider* Contrast() const { return contrast_; }
    QSlider* Brightness() const { return brightness_; }
    QComboBox* HorizontalList() const { return resolutionList_[0]; }
    QSpinBox* HorizontalNumber() const { return resolutionNumber_[0]; }
    QComboBox* VerticalList() const { return resolutionList_[1]; }
    QSpinBox* VerticalNumber() const { return resolutionNumber_[1]; }
    QCheckBox* Feeder() const { return feeder_; }
    QComboBox* Compression() const { return compression_; }
    QComboBox* Colours() const { return colours_; }
    QCheckBox* CacheFile() const { return cacheFile_; }
    QSpinBox* Rotation() const { return rotation_; }

private:
    void ShowSlider(QSlider* slider, const platform::sane::Device& device, const QByteArray& option);
    void ShowResolution(int axis, const std::optional<platform::sane::OptionInfo>& option, const QVariant& value);
    double Resolution(int axis) const;

    QLineEdit* source_;
    QPushButton* chooseSource_;
    QCheckBox* showDialog_;
    QButtonGroup* pixelType_;
    QSpinBox* bottom_;
    QSpinBox* top_;
    QSpinBox* left_;
    QSpinBox* right_;
    QSlider* contrast_;
    QSlider* brightness_;
    QComboBox* resolutionList_[2];
    QSpinBox* resolutionNumber_[2];
    QCheckBox* feeder_;
    QComboBox* compression_;
    QComboBox* colours_;
    QCheckBox* cacheFile_;
    QSpinBox* rotation_;
    bool separateVertical_ = false;
};
