#pragma once
// The scanner-property inspector of the map scanning window: one root row "Item
// Properties" and under it a row per property the scanner has and uses now, by the
// scanner's option names. A property the scanner may not have set is read-only; an edited
// value is written to the scanner at once, refused with the scanner's text (the row
// keeping its value) or shown as the scanner took it.

#include "platform/Sane.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <optional>

class TZylInspector;
class TZylInspectorRow;

// One entry of a pick list: its caption and the scanner's value it stands for.
struct TVariantObject {
    QString caption;
    QVariant value;
};

// A property shown in a row: its id, its value and the type of that value as first read,
// which an edited text is converted back to.
struct TZylWIAProperty {
    int id = 0;
    QVariant value;
    int type = QMetaType::UnknownType;
};

// The scanner as the inspector sees it; tests put a refusing one in its place.
class TZylWIAScanner {
public:
    virtual ~TZylWIAScanner() = default;
    virtual std::optional<platform::sane::OptionInfo> option(const QByteArray& name) const = 0;
    virtual QVariant value(const QByteArray& name) const = 0;
    // True when the scanner took a value near the one asked for; throws SaneError when
    // it refuses.
    virtual bool setValue(const QByteArray& name, const QVariant& value) = 0;
};

// A SANE device as the inspector's scanner.
class TZylSaneWIAScanner : public TZylWIAScanner {
public:
    explicit TZylSaneWIAScanner(std::shared_ptr<platform::sane::Device> device) : device_(std::move(device)) {}
    std::optional<platform::sane::OptionInfo> option(const QByteArray& name) const override { return device_->option(name); }
    QVariant value(const QByteArray& name) const override { return device_->value(name); }
    bool setValue(const QByteArray& name, const QVariant& value) override { return device_->setValue(name, value); }
    const std::shared_ptr<platform::sane::Device>& device() const { return device_; }

private:
    std::shared_ptr<platform::sane::Device> device_;
};

class TZylWIAInspector : public QWidget {
    Q_OBJECT
public:
    // The property ids, as the window's settings name them.
    enum PropertyId {
        XResolution = 6147,
        YResolution = 6148,
        DataType = 4103,
        Threshold = 6159,
        Brightness = 6154,
        Contrast = 6155,
        XPosition = 6149,
        YPosition = 6150,
        XExtent = 6151,
        YExtent = 6152,
    };

    // How a property is shown: no row, a spin row, a pick row or a text row.
    enum class RowKind { None, Spin, Pick, Text };
    struct RowPlan {
        RowKind kind = RowKind::None;
        QString text;
        // A pick row's entries, in the scanner's order.
        QList<TVariantObject> items;
        double minimum = 0, maximum = 0, step = 0;
        bool readOnly = true;
    };
    // The row a property gets from the option describing it (none when absent), its
    // current value and the property's pick list (empty for none).
    static RowPlan PlanRow(const std::optional<platform::sane::OptionInfo>& option, const QVariant& value,
                           const QList<TVariantObject>& pickList);
    // An edited text as a value of the type first read: a pick list's caption gives its
    // entry's value, any other text itself. Throws platform::Exception when the text is
    // no value of that type.
    static QVariant ValueFromText(const QString& text, int type, const QList<TVariantObject>& pickList);
    // "Data type"'s pick list: the captions of the scanner's modes.
    static QList<TVariantObject> DataTypePickList();

    explicit TZylWIAInspector(QWidget* parent = nullptr);
    ~TZylWIAInspector() override;

    // Keeps the scanner (none empties the inspector) and builds the rows anew.
    void SetWia(std::shared_ptr<TZylWIAScanner> scanner);
    // Builds the rows anew from the scanner's current values.
    void Refresh();

    TZylInspector* Inspector() const { return inspector_; }
    // The row of that caption, or null.
    TZylInspectorRow* Row(const QString& caption) const;
    // The property a row carries, or null.
    const TZylWIAProperty* Property(TZylInspectorRow* row) const;

private:
    QString Write(TZylInspectorRow* row, const QString& text);
    void ShowValues(TZylInspectorRow* except);
    QVariant Read(int id) const;
    std::optional<platform::sane::OptionInfo> Describe(int id) const;

    TZylInspector* inspector_;
    std::shared_ptr<TZylWIAScanner> scanner_;
    QHash<TZylInspectorRow*, TZylWIAProperty> properties_;
};
