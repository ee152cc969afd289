#pragma once
// "Vel skannar": the scanners found, the current one chosen. The list comes from a scan
// worker's discovery, so the dialog itself never waits for SANE.

#include "platform/Sane.h"

#include <QDialog>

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
