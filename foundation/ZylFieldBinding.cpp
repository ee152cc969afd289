/*
 * Carries values both ways between an editor and a dataset field. Dataset notices arrive in
 * DataChanged and lead through ShowValue to SetEditorValue; the user's changes arrive in
 * UserChanged, which puts the dataset into edit state and stores EditorValue in the field. Both
 * directions share updating_, which stops one from setting off the other. The field is looked up
 * anew for each use, so a dataset may be closed, reopened or exchanged behind the data source
 * without leaving a stale pointer here.
 */
#include "foundation/ZylFieldBinding.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "platform/Field.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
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
        // textEdited fires for the user's typing only, not for setText.
        kind_ = Kind::Line;
        connect(line, &QLineEdit::textEdited, this, &TZylFieldBinding::UserChanged);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(editor)) {
        kind_ = Kind::PlainText;
        // This signal, like those of the combo and date cases, also fires when SetEditorValue
        // changes the editor; updating_ keeps such a change from being written back to the field.
        connect(text, &QPlainTextEdit::textChanged, this, &TZylFieldBinding::UserChanged);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        ZYL_ASSERT(combo->isEditable());
        kind_ = Kind::Combo;
        connect(combo, &QComboBox::editTextChanged, this, &TZylFieldBinding::UserChanged);
    } else if (auto* date = qobject_cast<QDateTimeEdit*>(editor)) {
        kind_ = Kind::Date;
        // Qt shows this text whenever the editor stands at its minimum, which is how null is
        // stored in a date edit.
        date->setSpecialValueText(emptyDateText);
        connect(date, &QDateTimeEdit::dateTimeChanged, this, &TZylFieldBinding::UserChanged);
        date->installEventFilter(this);
        // The calendar exists only when the pop-up is on, so the pop-up must be switched on before
        // binding for an empty date to open its calendar at today.
        if (date->calendarPopup())
            date->calendarWidget()->installEventFilter(this);
    } else if (qobject_cast<QLabel*>(editor)) {
        kind_ = Kind::Label;
    } else {
        ZylAssertionFailed(QStringLiteral("Kan ikke binde en editor av klassen ")
                               + QString::fromLatin1(editor->metaObject()->className()),
                           __FILE__, __LINE__);
    }
    Connect(dataSource);
}

TZylFieldBinding::TZylFieldBinding(QComboBox* combo, TZylDataSource* dataSource, const QString& fieldName,
                                   TZylDataSource* listSource, const QString& keyField, const QString& listField)
    : QObject(combo), editor_(combo), kind_(Kind::Lookup), dataSource_(dataSource), fieldName_(fieldName),
      listSource_(listSource), keyField_(keyField), listField_(listField) {
    ZYL_ASSERT(combo && dataSource && listSource && !combo->isEditable());
    combo->setProperty("DataSource", QVariant::fromValue(static_cast<QObject*>(dataSource)));
    // activated fires only when the user picks an item, so filling the list or setting the index
    // never writes to the field.
    connect(combo, &QComboBox::activated, this, &TZylFieldBinding::UserChanged);
    connect(listSource, &TZylDataSource::dataSetChanged, this, &TZylFieldBinding::FillList);
    // Only opening and closing refill the list. Rows edited in an open list dataset show up in the
    // combo when it is opened again or FillList runs for another reason.
    connect(listSource, &TZylDataSource::dataChanged, this, [this](platform::DataSetChange change, int) {
        if (change == platform::DataSetChange::Opened || change == platform::DataSetChange::Closed)
            FillList();
    });
    // The items must exist before Connect shows the first value, or its key would find no match.
    FillList();
    Connect(dataSource);
}

TZylFieldBinding::TZylFieldBinding(QCheckBox* box, TZylDataSource* dataSource, const QString& fieldName,
                                   const QString& checkedValue, const QString& uncheckedValue)
    : QObject(box), editor_(box), kind_(Kind::CheckBox), dataSource_(dataSource), fieldName_(fieldName),
      checkedValue_(checkedValue), uncheckedValue_(uncheckedValue) {
    ZYL_ASSERT(box && dataSource);
    box->setProperty("DataSource", QVariant::fromValue(static_cast<QObject*>(dataSource)));
    // Only the user's click writes: showing a row never does.
    connect(box, &QCheckBox::clicked, this, &TZylFieldBinding::UserChanged);
    Connect(dataSource);
}

// Called last in each constructor, because it shows the value at once and so needs the kind, the
// names and the check box values in place.
void TZylFieldBinding::Connect(TZylDataSource* dataSource) {
    connect(dataSource, &TZylDataSource::dataChanged, this, &TZylFieldBinding::DataChanged);
    connect(dataSource, &TZylDataSource::dataSetChanged, this, &TZylFieldBinding::ShowValue);
    ShowValue();
}

void TZylFieldBinding::FillList() {
    auto* combo = static_cast<QComboBox*>(editor_);
    // Notices from the bound dataset are ignored while the items are rebuilt; ShowValue at the end
    // brings the combo up to date. The nested guard there restores true, and this one then
    // restores the earlier state.
    const QScopedValueRollback updating(updating_, true);
    combo->clear();
    if (clearable_)
        combo->addItem(QString(), QVariant());
    platform::DataSet* list = listSource_ ? listSource_->dataSet() : nullptr;
    if (list && list->isActive()) {
        const platform::Field* key = list->fieldByName(keyField_);
        const platform::Field* shown = list->fieldByName(listField_);
        // All rows are fetched before the visit, so that the combo offers the whole list and not
        // just the rows read so far.
        list->readAllRows();
        list->visitReadRows(0, [&](platform::DataSet::Bookmark) { combo->addItem(shown->asString(), key->value()); });
    }
    // Clearing lost the selection, and Qt selects the first item added to an empty combo, so the
    // field's key must be looked up again. Without an open list only the optional empty item
    // remains.
    ShowValue();
}

void TZylFieldBinding::SetLookupClearable(bool on) {
    ZYL_ASSERT(kind_ == Kind::Lookup);
    clearable_ = on;
    // The empty item has to be at index 0, where SetEditorValue expects it, so the list is rebuilt
    // rather than patched.
    FillList();
}

platform::DataSet* TZylFieldBinding::DataSet() const {
    // The data source may be destroyed before the editor; the binding then shows nothing and
    // writes nothing.
    return dataSource_ ? dataSource_->dataSet() : nullptr;
}

// Null for a missing or closed dataset and for an unknown field name, so callers must test the
// result.
platform::Field* TZylFieldBinding::BoundField() const {
    platform::DataSet* dataSet = DataSet();
    return dataSet && dataSet->isActive() ? dataSet->findField(fieldName_) : nullptr;
}

void TZylFieldBinding::DataChanged(platform::DataSetChange change, int fieldIndex) {
    // Notices caused by the binding's own write are dropped here, or the editor would be refilled
    // while the user types. A mere state change does not call for showing the value again.
    if (updating_ || change == platform::DataSetChange::StateChanged)
        return;
    if (change == platform::DataSetChange::FieldChanged) {
        const platform::Field* field = BoundField();
        // A change of one field concerns only its own editor: a notice for field 2 leaves a
        // binding to field 5 alone.
        if (!field || field->index() != fieldIndex)
            return;
    }
    ShowValue();
}

void TZylFieldBinding::ShowValue() {
    const platform::Field* field = BoundField();
    // An empty dataset has no row while browsing, but during an insert into it there is a new row
    // whose value must be shown.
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
    // The guard must be set before edit(): a notice sent by it would otherwise put the old value
    // back into the editor, and EditorValue below would then read that instead of the user's
    // input.
    const QScopedValueRollback updating(updating_, true);
    if (dataSet->state() != platform::dsEdit && dataSet->state() != platform::dsInsert)
        dataSet->edit();
    field->setValue(EditorValue());
}

// An empty date would step, scroll and open its calendar from its smallest date, 1752:
// it starts from today instead.
bool TZylFieldBinding::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed only for the date kind, so the cast holds for both watched objects,
    // the editor and its calendar.
    auto* date = static_cast<QDateTimeEdit*>(editor_);
    if (date->dateTime() != date->minimumDateTime() || date->isReadOnly())
        return false;
    const QDate today = QDate::currentDate();
    if (watched != date) {
        // Only the visible month moves. The date itself stays empty, so opening the calendar and
        // closing it again writes nothing to the field.
        if (event->type() == QEvent::Show)
            static_cast<QCalendarWidget*>(watched)->setCurrentPage(today.year(), today.month());
        return false;
    }
    bool steps = event->type() == QEvent::Wheel;
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // With Alt held the key is no step and keeps its usual handling.
        steps = !(key->modifiers() & Qt::AltModifier)
                && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp
                    || key->key() == Qt::Key_PageDown);
    }
    // This goes through dateTimeChanged to UserChanged, so today is also written to the field.
    if (steps)
        date->setDate(today);
    // The step itself is swallowed: the first Down on an empty date gives today, not a date before
    // it, and the next Down steps as usual.
    return steps;
}

QVariant TZylFieldBinding::EditorValue() const {
    QString text;
    switch (kind_) {
    case Kind::Line: text = static_cast<QLineEdit*>(editor_)->text(); break;
    case Kind::PlainText: text = static_cast<QPlainTextEdit*>(editor_)->toPlainText(); break;
    case Kind::Combo: text = static_cast<QComboBox*>(editor_)->currentText(); break;
    case Kind::Label: return {};
    case Kind::Lookup: return static_cast<QComboBox*>(editor_)->currentData();
    case Kind::CheckBox: return static_cast<QCheckBox*>(editor_)->isChecked() ? checkedValue_ : uncheckedValue_;
    case Kind::Date: {
        const auto* date = static_cast<QDateTimeEdit*>(editor_);
        // The smallest date stands for null, so it can never be stored as a real value.
        if (date->dateTime() == date->minimumDateTime())
            return {};
        // A pure date edit stores midnight, so no time of day hidden in the editor reaches the
        // field.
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
        // setPlainText would reset the cursor and the undo history, so an unchanged text is left
        // alone.
        if (static_cast<QPlainTextEdit*>(editor_)->toPlainText() != text)
            static_cast<QPlainTextEdit*>(editor_)->setPlainText(text);
        break;
    case Kind::Combo: static_cast<QComboBox*>(editor_)->setEditText(text); break;
    case Kind::Label: static_cast<QLabel*>(editor_)->setText(text); break;
    // Any other value, or none, shows unchecked.
    case Kind::CheckBox: static_cast<QCheckBox*>(editor_)->setChecked(!value.isNull() && text == checkedValue_); break;
    case Kind::Lookup: {
        // An unlisted key shows no item; a missing one the empty item of a clearable list.
        auto* combo = static_cast<QComboBox*>(editor_);
        // Starts at the empty item for null in a clearable list, else at no item. Keys are
        // compared as text, so a number 7 matches a string 7. With the items empty, 3 and 7, the
        // value 7 ends at index 2; the first match wins among duplicates.
        int index = value.isNull() && clearable_ ? 0 : -1;
        for (int i = 0; i < combo->count() && index < 0 && !value.isNull(); ++i)
            if (combo->itemData(i).toString() == text)
                index = i;
        combo->setCurrentIndex(index);
        break;
    }
    case Kind::Date: {
        auto* date = static_cast<QDateTimeEdit*>(editor_);
        // Null moves the editor to its minimum, where the blank special text is drawn.
        date->setDateTime(value.isNull() ? date->minimumDateTime() : value.toDateTime());
        break;
    }
    }
}

// The caller need not keep or delete the result, as the constructor makes the editor its parent;
// the two functions below work alike.
TZylFieldBinding* ZylBindField(QWidget* editor, TZylDataSource* dataSource, const QString& fieldName) {
    return new TZylFieldBinding(editor, dataSource, fieldName);
}

TZylFieldBinding* ZylBindLookup(QComboBox* combo, TZylDataSource* dataSource, const QString& fieldName,
                                TZylDataSource* listSource, const QString& keyField, const QString& listField) {
    return new TZylFieldBinding(combo, dataSource, fieldName, listSource, keyField, listField);
}

TZylFieldBinding* ZylBindCheckBox(QCheckBox* box, TZylDataSource* dataSource, const QString& fieldName,
                                  const QString& checkedValue, const QString& uncheckedValue) {
    return new TZylFieldBinding(box, dataSource, fieldName, checkedValue, uncheckedValue);
}
