#pragma once
// Ties an editor to one field of the dataset behind a data source: the editor shows the
// field's value in the current row and follows the dataset's changes; the user's first
// change puts the dataset into edit state, and every change goes into the field, to be
// written when the dataset posts. Line edits, plain-text edits, editable combo boxes
// and date (or date-time) edits can be bound; a date edit shows NULL as an empty box.
// A label shows the value and changes nothing. A check box is checked for one value of
// the field and writes it, or the unchecked one, only when the user clicks. A look-up combo (not editable) lists the
// rows of another dataset and shows the item of the field's key. The binding is a child
// of its editor and goes with it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "platform/DataSet.h"

class QCheckBox;
class QComboBox;
class QWidget;
class TZylDataSource;

namespace platform {
class Field;
}

class TZylFieldBinding : public QObject {
    Q_OBJECT
public:
    // An assertion for an editor of another kind.
    TZylFieldBinding(QWidget* editor, TZylDataSource* dataSource, const QString& fieldName);
    // A look-up combo: one item per row of the list dataset (its listField shown, its
    // keyField kept), filled again whenever that dataset opens; the user's choice writes
    // the item's key. An assertion for an editable combo.
    TZylFieldBinding(QComboBox* combo, TZylDataSource* dataSource, const QString& fieldName,
                     TZylDataSource* listSource, const QString& keyField, const QString& listField);
    // A check box: checked exactly when the field holds checkedValue.
    TZylFieldBinding(QCheckBox* box, TZylDataSource* dataSource, const QString& fieldName,
                     const QString& checkedValue, const QString& uncheckedValue);

    QWidget* Editor() const { return editor_; }
    const QString& FieldName() const { return fieldName_; }
    // The dataset behind the data source; nullptr when there is none.
    platform::DataSet* DataSet() const;
    // Shows the current row's value; empty without an open dataset, a row or the field.
    void ShowValue();
    // A look-up whose list starts with an empty item that stores null, so that a chosen
    // value can be cleared again.
    void SetLookupClearable(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Kind { Line, PlainText, Combo, Date, Label, Lookup, CheckBox };

    void Connect(TZylDataSource* dataSource);
    void FillList();
    void DataChanged(platform::DataSetChange change, int fieldIndex);
    void UserChanged();
    platform::Field* BoundField() const;
    QVariant EditorValue() const;
    void SetEditorValue(const QVariant& value);

    QWidget* editor_;
    Kind kind_;
    QPointer<TZylDataSource> dataSource_;
    QString fieldName_;
    QPointer<TZylDataSource> listSource_;
    QString keyField_;
    QString listField_;
    QString checkedValue_;
    QString uncheckedValue_;
    bool clearable_ = false;
    // Set while the binding itself changes the editor or the field.
    bool updating_ = false;
};

// Binds the editor to the field; the binding lives with the editor.
TZylFieldBinding* ZylBindField(QWidget* editor, TZylDataSource* dataSource, const QString& fieldName);
// Binds the look-up combo to the key field; the binding lives with the combo.
TZylFieldBinding* ZylBindLookup(QComboBox* combo, TZylDataSource* dataSource, const QString& fieldName,
                                TZylDataSource* listSource, const QString& keyField, const QString& listField);
// Binds the check box to the field's two values; the binding lives with the box.
TZylFieldBinding* ZylBindCheckBox(QCheckBox* box, TZylDataSource* dataSource, const QString& fieldName,
                                  const QString& checkedValue, const QString& uncheckedValue);
