#pragma once
// The scanner dialogs. "Vel skannar": the scanners found, the current one chosen; the list
// comes from a scan worker's discovery, so the dialog itself never waits for SANE.

#include "platform/Sane.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QVariant>

#include <memory>

class QListWidget;

class ZylChooseScannerDialog : public QDialog {
    Q_OBJECT
public:
    ZylChooseScannerDialog(const QList<platform::sane::DeviceInfo>& devices, const QByteArray& current,
                           QWidget* parent = nullptr);

    QListWidget* List() const { return list_; }
    // The chosen device's name; empty when none is chosen.
    QByteArray Chosen() const;

private:
    QList<platform::sane::DeviceInfo> devices_;
    QListWidget* list_;
};

// "Vis skannedialog": the device's own settings, an editor for every option a user may
// change now, with "Skann" and "Avbryt". The device is not touched until Apply.
class ZylScannerOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ZylScannerOptionsDialog(std::shared_ptr<platform::sane::Device> device, QWidget* parent = nullptr);

    // The editor of an option by its SANE name; null when the option has none.
    QWidget* Editor(const QByteArray& option) const;
    // Sets the options the user changed, in the device's order; throws
    // platform::sane::SaneError when the device refuses one.
    void Apply();

private:
    QVariant EditorValue(const platform::sane::OptionInfo& option, QWidget* editor) const;

    std::shared_ptr<platform::sane::Device> device_;
    QList<QPair<platform::sane::OptionInfo, QWidget*>> editors_;
    QList<QVariant> shown_;
};
