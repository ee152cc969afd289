/*
 * Presents a scanner's options as inspector rows and writes edits back to the scanner. Refresh
 * goes through a fixed table of properties: Read fetches the value, Describe the option, and
 * PlanRow decides from both what kind of row to build. properties_ ties each built row to its
 * property and is what Write uses to find the option behind an edited row. After a write the
 * values are read again, since one option can affect several rows. Extents are a translation: the
 * scanner stores a far corner, the row shows the distance from the origin.
 */
#include "viewers/namemaps/ZYL_WIAInspector.h"

#include "foundation/ZylInspector.h"
#include "platform/Exception.h"

#include <QVBoxLayout>

namespace {

using platform::sane::OptionConstraint;
using platform::sane::OptionInfo;

// The id selects the scanner option and the caption is the text Row searches for, so captions must
// stay distinct.
struct WIAPropertyRow {
    int id;
    const char* caption;
};
// The rows in the order they are shown.
const WIAPropertyRow kWIAPropertyRows[] = {
    {TZylWIAInspector::XResolution, "X-Resolution"}, {TZylWIAInspector::YResolution, "Y-Resolution"},
    {TZylWIAInspector::DataType, "Data type"},       {TZylWIAInspector::Threshold, "Threshold"},
    {TZylWIAInspector::Brightness, "Brightness"},    {TZylWIAInspector::Contrast, "Contrast"},
    {TZylWIAInspector::XPosition, "X-Position"},     {TZylWIAInspector::YPosition, "Y-Position"},
    {TZylWIAInspector::XExtent, "X-Extent"},         {TZylWIAInspector::YExtent, "Y-Extent"},
};

QString wiaValueText(const QVariant& value) {
    // QString::number keeps six significant digits, so 215.900009 is shown as 215.9.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble());
    return value.toString();
}

// Equal as the scanner's values: numbers by value, texts by text.
bool wiaSameValue(const QVariant& a, const QVariant& b) {
    // The text "300" equals the number 300, because both convert. "Gray" doesn't convert, so it is
    // compared as text, where case counts.
    bool aNumber = false, bNumber = false;
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    if (aNumber && bNumber)
        return x == y;
    return a.toString() == b.toString();
}

// "Gray" gives "Grayscale" with the data type list. A value the list doesn't have is shown under
// its own name instead of as a blank.
QString wiaCaptionOf(const QVariant& value, const QList<TVariantObject>& pickList) {
    for (const TVariantObject& entry : pickList)
        if (wiaSameValue(entry.value, value))
            return entry.caption;
    return wiaValueText(value);
}

} // namespace

TZylWIAInspector::RowPlan TZylWIAInspector::PlanRow(const std::optional<OptionInfo>& option, const QVariant& value,
                                                    const QList<TVariantObject>& pickList) {
    RowPlan plan;
    // The untouched plan has kind None, so an option that is absent or inactive gets no row.
    if (!option || !option->active)
        return plan;
    plan.readOnly = !option->settable;
    switch (option->constraint) {
    case OptionConstraint::Range:
        plan.kind = RowKind::Spin;
        plan.minimum = option->minimum;
        plan.maximum = option->maximum;
        plan.step = option->step;
        plan.text = wiaValueText(value);
        break;
    case OptionConstraint::WordList:
    case OptionConstraint::StringList: {
        plan.kind = RowKind::Pick;
        QList<QVariant> valid;
        if (option->constraint == OptionConstraint::WordList)
            for (double word : option->words)
                valid << QVariant(word);
        else
            for (const QString& text : option->strings)
                valid << QVariant(text);
        // Walking the scanner's values, not the pick list, keeps the scanner's order. Modes
        // Lineart, Gray and Color give Threshold, Grayscale and Color; Dither is left out because
        // Halftone isn't offered. With a pick list, a scanner value without an entry is not
        // offered either.
        for (const QVariant& v : valid) {
            if (pickList.isEmpty()) {
                plan.items.append({wiaValueText(v), v});
                continue;
            }
            for (const TVariantObject& entry : pickList)
                if (wiaSameValue(entry.value, v))
                    plan.items.append(entry);
        }
        plan.text = wiaCaptionOf(value, pickList);
        break;
    }
    case OptionConstraint::None:
        // The scanner names no valid values here, so there is nothing to filter by and the pick
        // list is offered whole.
        plan.kind = pickList.isEmpty() ? RowKind::Text : RowKind::Pick;
        plan.items = pickList;
        plan.text = wiaCaptionOf(value, pickList);
        break;
    }
    return plan;
}

QVariant TZylWIAInspector::ValueFromText(const QString& text, int type, const QList<TVariantObject>& pickList) {
    QVariant chosen(text);
    // Captions must match exactly, case included. The match is made before trimming, so " Color"
    // is not taken for the caption "Color".
    for (const TVariantObject& entry : pickList)
        if (entry.caption == text)
            chosen = entry.value;
    const QString given = chosen.toString().trimmed();
    bool ok = true;
    switch (type) {
    case QMetaType::Int: {
        // A decimal comma is accepted by turning it into a point. "300,0" gives 300, while "300,5"
        // is refused because int cuts it to 300, which differs from 300.5. The copy is needed
        // since replace changes the string it works on.
        const double number = QString(given).replace(u',', u'.').toDouble(&ok);
        if (!ok || number != double(int(number)))
            throw platform::Exception(QStringLiteral("«%1» er ikkje eit heiltal").arg(text));
        return int(number);
    }
    case QMetaType::Double: {
        const double number = QString(given).replace(u',', u'.').toDouble(&ok);
        if (!ok)
            throw platform::Exception(QStringLiteral("«%1» er ikkje eit tal").arg(text));
        return number;
    }
    case QMetaType::Bool: {
        // Case doesn't matter, so "TRUE" and "1" are both true. Other text, the empty one
        // included, throws instead of counting as false.
        const QString lower = given.toLower();
        if (lower == u"true" || lower == u"1")
            return true;
        if (lower == u"false" || lower == u"0")
            return false;
        throw platform::Exception(QStringLiteral("«%1» er ikkje ein sanningsverdi").arg(text));
    }
    default:
        // For other types the value goes on untrimmed: the pick list entry's value, or the text
        // just as typed.
        return chosen;
    }
}

QList<TVariantObject> TZylWIAInspector::DataTypePickList() {
    // Each pair is a caption and the mode name sent to the scanner. The name must match the
    // scanner's own spelling, or PlanRow drops the entry.
    return {{QStringLiteral("Threshold"), QStringLiteral("Lineart")},
            {QStringLiteral("Dither"), QStringLiteral("Halftone")},
            {QStringLiteral("Grayscale"), QStringLiteral("Gray")},
            {QStringLiteral("Color"), QStringLiteral("Color")},
            {QStringLiteral("Color threshold"), QStringLiteral("Color Lineart")},
            {QStringLiteral("Color dither"), QStringLiteral("Color Halftone")}};
}

TZylWIAInspector::TZylWIAInspector(QWidget* parent) : QWidget(parent), inspector_(new TZylInspector(this)) {
    setObjectName(QStringLiteral("ZylWIAInspector"));
    inspector_->setObjectName(QStringLiteral("Inspector"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inspector_);
}

TZylWIAInspector::~TZylWIAInspector() {
    // The rows' commit checks capture this, and the child inspector is deleted by the QWidget base
    // after the members here are gone. Clearing the rows now means that no check outlives
    // properties_ and scanner_.
    properties_.clear();
    inspector_->clearRows();
}

void TZylWIAInspector::SetWia(std::shared_ptr<TZylWIAScanner> scanner) {
    scanner_ = std::move(scanner);
    Refresh();
}

namespace {

// The option a property reads: the axis' own resolution where the scanner has one.
QByteArray wiaOptionName(const TZylWIAScanner& scanner, int id) {
    // A scanner without separate axis options has both resolution rows read and write
    // "resolution". The extents name the far corner, which Describe, Read and Write convert.
    switch (id) {
    case TZylWIAInspector::XResolution: return scanner.option("x-resolution") ? "x-resolution" : "resolution";
    case TZylWIAInspector::YResolution: return scanner.option("y-resolution") ? "y-resolution" : "resolution";
    case TZylWIAInspector::DataType: return "mode";
    case TZylWIAInspector::Threshold: return "threshold";
    case TZylWIAInspector::Brightness: return "brightness";
    case TZylWIAInspector::Contrast: return "contrast";
    case TZylWIAInspector::XPosition: return "tl-x";
    case TZylWIAInspector::YPosition: return "tl-y";
    case TZylWIAInspector::XExtent: return "br-x";
    case TZylWIAInspector::YExtent: return "br-y";
    default: return {};
    }
}

bool wiaIsExtent(int id) { return id == TZylWIAInspector::XExtent || id == TZylWIAInspector::YExtent; }

// Anything but XExtent gives "tl-y", so ask wiaIsExtent first.
QByteArray wiaOriginOf(int id) { return id == TZylWIAInspector::XExtent ? "tl-x" : "tl-y"; }

} // namespace

// Needs a scanner; Refresh checks for one before calling.
std::optional<OptionInfo> TZylWIAInspector::Describe(int id) const {
    std::optional<OptionInfo> option = scanner_->option(wiaOptionName(*scanner_, id));
    if (!option || !wiaIsExtent(id))
        return option;
    // The extent runs from the origin to as far as the far corner may go.
    const std::optional<OptionInfo> origin = scanner_->option(wiaOriginOf(id));
    // Without an active origin the extent can't be worked out, so it gets no row.
    if (!origin || !origin->active)
        return std::nullopt;
    const double from = scanner_->value(wiaOriginOf(id)).toDouble();
    if (option->constraint == OptionConstraint::Range) {
        // With the far corner going up to 215 and the origin at 15, the extent may run from 0 to
        // 200. The step stays as the scanner gave it.
        option->minimum = 0;
        option->maximum = option->maximum - from;
    }
    return option;
}

QVariant TZylWIAInspector::Read(int id) const {
    const QVariant value = scanner_->value(wiaOptionName(*scanner_, id));
    if (!wiaIsExtent(id) || !value.isValid())
        return value;
    const QVariant origin = scanner_->value(wiaOriginOf(id));
    // A far corner of 200 and an origin of 50 read as 150. An int stays an int, because Refresh
    // records the type and later edits are converted to it.
    if (value.typeId() == QMetaType::Int)
        return value.toInt() - origin.toInt();
    return value.toDouble() - origin.toDouble();
}

void TZylWIAInspector::Refresh() {
    inspector_->beginUpdate();
    // The map is keyed by row pointers, so it is emptied before the rows go and holds no key to a
    // deleted row.
    properties_.clear();
    inspector_->clearRows();
    if (scanner_) {
        auto* root = new TZylInspectorRow;
        root->setCaption(QStringLiteral("Item Properties"));
        root->setCategory(true);
        inspector_->addRow(root);
        for (const WIAPropertyRow& property : kWIAPropertyRows) {
            const QVariant value = Read(property.id);
            const RowPlan plan = PlanRow(Describe(property.id), value,
                                         property.id == DataType ? DataTypePickList() : QList<TVariantObject>());
            TZylInspectorRow* row = nullptr;
            switch (plan.kind) {
            // This continue belongs to the loop, not the switch: it moves on to the next property,
            // so row is set whenever the code after the switch runs.
            case RowKind::None: continue;
            case RowKind::Spin: {
                auto* spin = new TZylInspectorSpinRow;
                spin->setRange(plan.minimum, plan.maximum, plan.step);
                row = spin;
                break;
            }
            case RowKind::Pick: {
                auto* pick = new TZylInspectorPickRow;
                pick->setDropDownList(true);
                for (const TVariantObject& item : plan.items)
                    pick->addItem(item.caption, item.value);
                row = pick;
                break;
            }
            case RowKind::Text: row = new TZylInspectorRow; break;
            }
            row->setCaption(QString::fromLatin1(property.caption));
            inspector_->addRow(row, root);
            row->setValue(plan.text);
            row->setReadOnly(plan.readOnly);
            // The check is attached after the first value is in place, so filling the row can't
            // write to the scanner.
            row->setCommitCheck([this](TZylInspectorRow* edited, const QString& text) { return Write(edited, text); });
            properties_.insert(row, TZylWIAProperty{property.id, value, value.typeId()});
        }
        inspector_->expand(root->index());
        inspector_->fitCaptionColumn();
    }
    inspector_->endUpdate();
}

// The returned text is what the row is to show. If the conversion or the scanner throws, the lines
// after it don't run and the stored value stays the old one.
QString TZylWIAInspector::Write(TZylInspectorRow* row, const QString& text) {
    const auto found = properties_.find(row);
    if (found == properties_.end() || !scanner_)
        return text;
    TZylWIAProperty& property = found.value();
    const QList<TVariantObject> pickList = property.id == DataType ? DataTypePickList() : QList<TVariantObject>();
    QVariant value = ValueFromText(text, property.type, pickList);
    // The reverse of Read: an extent of 150 with the origin at 50 is sent as a far corner of 200.
    if (wiaIsExtent(property.id)) {
        const QVariant origin = scanner_->value(wiaOriginOf(property.id));
        value = property.type == QMetaType::Int ? QVariant(origin.toInt() + value.toInt())
                                                : QVariant(origin.toDouble() + value.toDouble());
    }
    // The result, which tells whether the scanner adjusted the value, isn't needed, as the value
    // is read back next.
    scanner_->setValue(wiaOptionName(*scanner_, property.id), value);
    // Shown as the scanner took it, and every other row too: one option may serve two.
    property.value = Read(property.id);
    ShowValues(row);
    return wiaCaptionOf(property.value, pickList);
}

// The edited row is skipped because it gets its text from Write's return value. Moving the origin
// from 50 to 60 with the far corner at 200 changes the extent row from 150 to 140. Values alone
// are renewed here; row kinds, ranges and pick entries stay as Refresh built them.
void TZylWIAInspector::ShowValues(TZylInspectorRow* except) {
    for (auto it = properties_.begin(); it != properties_.end(); ++it) {
        if (it.key() == except)
            continue;
        it.value().value = Read(it.value().id);
        it.key()->setValue(
            wiaCaptionOf(it.value().value, it.value().id == DataType ? DataTypePickList() : QList<TVariantObject>()));
    }
}

TZylInspectorRow* TZylWIAInspector::Row(const QString& caption) const {
    for (TZylInspectorRow* row : inspector_->rows())
        if (row->caption() == caption)
            return row;
    return nullptr;
}

// The pointer leads into the hash, so don't keep it across a Refresh, which empties the hash. The
// root row has no entry and gives null.
const TZylWIAProperty* TZylWIAInspector::Property(TZylInspectorRow* row) const {
    const auto found = properties_.constFind(row);
    return found == properties_.constEnd() ? nullptr : &found.value();
}
