/*
 * Two dialogs around SANE devices: one picks a device from a list, the other edits the options of
 * an open device. The options dialog makes an editor for each option that can be set and remembers
 * the value it showed. Apply compares the editors with those values and sends the device just the
 * differences, so closing the dialog changes nothing by itself. Calling Apply is left to the owner
 * of the dialog.
 */
#include "viewers/common/ZylScannerDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

// devices_ is kept in the order of the list's rows, since Chosen uses the row as an index into it.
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
    // currentRow is -1 when no row is current.
    return row >= 0 && row < devices_.size() ? devices_[row].name : QByteArray();
}

namespace {

using platform::sane::OptionConstraint;
using platform::sane::OptionInfo;
using platform::sane::OptionKind;

// The order of the tests matters: a list of allowed values may belong to a number or a text, so
// the constraint is looked at before the kind. What is left is a free text, a fixed-point number
// or, last, a whole number.
QWidget* optionEditor(const OptionInfo& option, const QVariant& value, QWidget* parent) {
    if (option.kind == OptionKind::Bool) {
        auto* box = new QCheckBox(parent);
        box->setChecked(value.toBool());
        return box;
    }
    if (option.constraint == OptionConstraint::WordList || option.constraint == OptionConstraint::StringList) {
        auto* list = new QComboBox(parent);
        if (option.constraint == OptionConstraint::StringList)
            list->addItems(option.strings);
        else
            for (double word : option.words)
                list->addItem(QString::number(word), word);
        // Words are matched by the number stored with the item, not by its label. A value missing
        // from the list gives index -1, so nothing is selected.
        list->setCurrentIndex(option.constraint == OptionConstraint::StringList ? list->findText(value.toString())
                                                                                : list->findData(value.toDouble()));
        return list;
    }
    if (option.kind == OptionKind::String) {
        auto* edit = new QLineEdit(value.toString(), parent);
        return edit;
    }
    const bool range = option.constraint == OptionConstraint::Range;
    if (option.kind == OptionKind::Fixed) {
        auto* number = new QDoubleSpinBox(parent);
        number->setDecimals(2);
        // Without a range the box gets the limits of the 16-bit whole part of SANE's fixed-point
        // numbers.
        number->setRange(range ? option.minimum : -32768, range ? option.maximum : 32767);
        // A step of 0 means that the device sets none; the box then keeps its own.
        if (range && option.step > 0)
            number->setSingleStep(option.step);
        number->setValue(value.toDouble());
        return number;
    }
    auto* number = new QSpinBox(parent);
    number->setRange(range ? int(option.minimum) : std::numeric_limits<int>::min(),
                     range ? int(option.maximum) : std::numeric_limits<int>::max());
    if (range && option.step > 0)
        number->setSingleStep(int(option.step));
    number->setValue(value.toInt());
    return number;
}

} // namespace

ZylScannerOptionsDialog::ZylScannerOptionsDialog(std::shared_ptr<platform::sane::Device> device, QWidget* parent)
    : QDialog(parent), device_(std::move(device)) {
    setObjectName(QStringLiteral("ZylScannerOptionsDialog"));
    setWindowTitle(QString::fromUtf8(device_->name()));
    auto* layout = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget(scroll);
    auto* form = new QFormLayout(page);
    for (const OptionInfo& option : device_->options()) {
        // Groups and buttons carry no value to edit.
        if (!option.usable() || option.kind == OptionKind::Group || option.kind == OptionKind::Button)
            continue;
        const QVariant value = device_->value(option.name);
        QWidget* editor = optionEditor(option, value, page);
        editor->setObjectName(QString::fromLatin1(option.name));
        form->addRow(option.title.isEmpty() ? QString::fromLatin1(option.name) : option.title, editor);
        // editors_ and shown_ grow together, so the same index means the same option in both.
        editors_ << QPair<OptionInfo, QWidget*>{option, editor};
        // Read back from the editor rather than taken from the device, because the editor may
        // alter the value: 0.333 becomes 0.33 in a box with two decimals. Compared with the
        // device's value, that would look like a change made by the user.
        shown_ << EditorValue(option, editor);
    }
    scroll->setWidget(page);
    layout->addWidget(scroll, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* scan = buttons->addButton(QStringLiteral("Skann"), QDialogButtonBox::AcceptRole);
    scan->setObjectName(QStringLiteral("ButtonSkann"));
    scan->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ButtonAvbryt"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QWidget* ZylScannerOptionsDialog::Editor(const QByteArray& option) const {
    for (const auto& [info, editor] : editors_)
        if (info.name == option)
            return editor;
    return nullptr;
}

QVariant ZylScannerOptionsDialog::EditorValue(const OptionInfo& option, QWidget* editor) const {
    if (auto* box = qobject_cast<QCheckBox*>(editor))
        return box->isChecked();
    // For a number the stored data is used, since the label may be rounded.
    if (auto* list = qobject_cast<QComboBox*>(editor))
        return option.constraint == OptionConstraint::StringList ? QVariant(list->currentText()) : list->currentData();
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        return edit->text();
    if (auto* number = qobject_cast<QDoubleSpinBox*>(editor))
        return number->value();
    // Relies on optionEditor making no other kinds of widget: whatever is none of the above is a
    // QSpinBox. A new kind of editor needs its own test before this line.
    return qobject_cast<QSpinBox*>(editor)->value();
}

void ZylScannerOptionsDialog::Apply() {
    for (int i = 0; i < editors_.size(); ++i) {
        const auto& [option, editor] = editors_.at(i);
        const QVariant value = EditorValue(option, editor);
        // Only what the user changed: setting an option may change others the device
        // derives from it.
        if (value != shown_.at(i)) {
            device_->setValue(option.name, value);
            // Recorded only after the device took the value. If setValue throws, this option still
            // counts as changed and a later Apply tries it again, while those set before it are
            // not sent twice.
            shown_[i] = value;
        }
    }
}
