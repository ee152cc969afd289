#include "foundation/ZylFieldBinding.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "platform/Field.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

namespace {

// The date a date edit shows as empty: its smallest date, drawn as a blank.
const QString emptyDateText = QStringLiteral(" ");

} // namespace

TZylFieldBinding::TZylFieldBinding(QWidget* editor, TZylDataSource* dataSource, const QString& fieldName)
    : QObject(editor), editor_(editor), dataSource_(dataSource), fieldName_(fieldName) {
    ZYL_ASSERT(editor && dataSource);
    // Data-aware controls tell their data source under this name.
    editor->setProperty("DataSource", QVariant::fromValue(static_cast<QObject*>(dataSource)));
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        kind_ = Kind::Line;
        connect(line, &QLineEdit::textEdited, this, &TZylFieldBinding::UserChanged);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(editor)) {
        kind_ = Kind::PlainText;
        connect(text, &QPlainTextEdit::textChanged, this, &TZylFieldBinding::UserChanged);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        ZYL_ASSERT(combo->isEditable());
        kind_ = Kind::Combo;
        connect(combo, &QComboBox::editTextChanged, this, &TZylFieldBinding::UserChanged);
    } else if (auto* date = qobject_cast<QDateTimeEdit*>(editor)) {
        kind_ = Kind::Date;
        date->setSpecialValueText(emptyDateText);
        connect(date, &QDateTimeEdit::dateTimeChanged, this, &TZylFieldBinding::UserChanged);
    } else {
        ZylAssertionFailed(QStringLiteral("Kan ikke binde en editor av klassen ")
                               + QString::fromLatin1(editor->metaObject()->className()),
                           __FILE__, __LINE__);
    }
    connect(dataSource, &TZylDataSource::dataChanged, this, &TZylFieldBinding::DataChanged);
    connect(dataSource, &TZylDataSource::dataSetChanged, this, &TZylFieldBinding::ShowValue);
    ShowValue();
}

platform::DataSet* TZylFieldBinding::DataSet() const {
    return dataSource_ ? dataSource_->dataSet() : nullptr;
}

platform::Field* TZylFieldBinding::BoundField() const {
    platform::DataSet* dataSet = DataSet();
    return dataSet && dataSet->isActive() ? dataSet->findField(fieldName_) : nullptr;
}

void TZylFieldBinding::DataChanged(platform::DataSetChange change, int fieldIndex) {
    if (updating_ || change == platform::DataSetChange::StateChanged)
        return;
    if (change == platform::DataSetChange::FieldChanged) {
        const platform::Field* field = BoundField();
        if (!field || field->index() != fieldIndex)
            return;
    }
    ShowValue();
}

void TZylFieldBinding::ShowValue() {
    const platform::Field* field = BoundField();
    const bool hasRow = field && !(field->dataSet()->isEmpty() && field->dataSet()->state() == platform::dsBrowse);
    const QScopedValueRollback updating(updating_, true);
    SetEditorValue(hasRow ? field->value() : QVariant());
}

void TZylFieldBinding::UserChanged() {
    if (updating_)
        return;
    platform::Field* field = BoundField();
    if (!field)
        return;
    platform::DataSet* dataSet = field->dataSet();
    const QScopedValueRollback updating(updating_, true);
    if (dataSet->state() != platform::dsEdit && dataSet->state() != platform::dsInsert)
        dataSet->edit();
    field->setValue(EditorValue());
}

QVariant TZylFieldBinding::EditorValue() const {
    QString text;
    switch (kind_) {
    case Kind::Line: text = static_cast<QLineEdit*>(editor_)->text(); break;
    case Kind::PlainText: text = static_cast<QPlainTextEdit*>(editor_)->toPlainText(); break;
    case Kind::Combo: text = static_cast<QComboBox*>(editor_)->currentText(); break;
    case Kind::Date: {
        const auto* date = static_cast<QDateTimeEdit*>(editor_);
        if (date->dateTime() == date->minimumDateTime())
            return {};
        return qobject_cast<const QDateEdit*>(date) ? QDateTime(date->date(), QTime(0, 0)) : date->dateTime();
    }
    }
    // An emptied text is no value.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

void TZylFieldBinding::SetEditorValue(const QVariant& value) {
    const QString text = value.isNull() ? QString() : value.toString();
    switch (kind_) {
    case Kind::Line: static_cast<QLineEdit*>(editor_)->setText(text); break;
    case Kind::PlainText:
        if (static_cast<QPlainTextEdit*>(editor_)->toPlainText() != text)
            static_cast<QPlainTextEdit*>(editor_)->setPlainText(text);
        break;
    case Kind::Combo: static_cast<QComboBox*>(editor_)->setEditText(text); break;
    case Kind::Date: {
        auto* date = static_cast<QDateTimeEdit*>(editor_);
        date->setDateTime(value.isNull() ? date->minimumDateTime() : value.toDateTime());
        break;
    }
    }
}

TZylFieldBinding* ZylBindField(QWidget* editor, TZylDataSource* dataSource, const QString& fieldName) {
    return new TZylFieldBinding(editor, dataSource, fieldName);
}
