#include "viewers/common/ZylScannerDialogs.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ZylChooseScannerDialog::ZylChooseScannerDialog(const QList<platform::sane::DeviceInfo>& devices, const QByteArray& current,
                                               QWidget* parent)
    : QDialog(parent), devices_(devices), list_(new QListWidget(this)) {
    setObjectName(QStringLiteral("ZylChooseScannerDialog"));
    setWindowTitle(QStringLiteral("Vel skannar"));
    auto* layout = new QVBoxLayout(this);
    list_->setObjectName(QStringLiteral("ListBoxSources"));
    for (const platform::sane::DeviceInfo& device : devices) {
        list_->addItem(device.label());
        if (device.name == current)
            list_->setCurrentRow(list_->count() - 1);
    }
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Avbryt"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

QByteArray ZylChooseScannerDialog::Chosen() const {
    const int row = list_->currentRow();
    return row >= 0 && row < devices_.size() ? devices_[row].name : QByteArray();
}
