#pragma once
// One column of a TZylGrid: how a cell is shown (its class), which dataset field it
// shows (none for an unbound column), its caption, width and visibility. Owned by
// its grid; every change is shown by the grid at once or at the end of its update.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class TZylGrid;
namespace platform {
class DataSet;
}

enum class TZylGridColumnClass { Mask, Memo, Check, Date, Blob, Graphic, Button, Lookup };

class TZylGridColumn;
// Names the picture format (as QImage knows it) of a graphic cell's bytes.
using TZylGetGraphicClassEvent = std::function<QByteArray(const TZylGridColumn& column, const QByteArray& picture)>;
// Runs when an edit of the cell is committed: it may replace the text; an exception refuses
// the edit (shown; the field keeps its value), the silent abort gives the row's edit up.
using TZylGridValidateEvent = std::function<void(TZylGridColumn& column, QString& text)>;
// The ellipsis button of a button column's open cell editor was clicked (button 0); the
// handler may change the editor's text.
using TZylGridEditButtonEvent = std::function<void(TZylGridColumn& column, int button, QString& editText)>;
// The choices of a look-up column: each key with the text shown for it.
using TZylLookupItems = std::function<QList<QPair<QVariant, QString>>()>;
// The value an unbound column shows for the row the dataset's fields stand on.
using TZylGridComputedValue = std::function<QVariant(const platform::DataSet& dataSet)>;

class TZylGridColumn {
public:
    TZylGridColumn(TZylGrid* grid, TZylGridColumnClass columnClass);
    TZylGridColumn(const TZylGridColumn&) = delete;
    TZylGridColumn& operator=(const TZylGridColumn&) = delete;

    TZylGrid* grid() const { return grid_; }
    TZylGridColumnClass columnClass() const { return class_; }

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    QString fieldName() const { return fieldName_; }   // empty: unbound
    void setFieldName(const QString& fieldName);
    int width() const { return width_; }                // 0: the view's default
    // A given width, as a design or layout gives it: the grid shows the column at least
    // as wide as its caption.
    void setWidth(int width);
    bool visible() const { return visible_; }
    void setVisible(bool visible);
    // A read-only column takes no typing even where its field and dataset would.
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }
    // How the cells' text stands (left and vertically centred unless set).
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; }
    const TZylGridValidateEvent& onValidate() const { return onValidate_; }
    void setOnValidate(TZylGridValidateEvent handler) { onValidate_ = std::move(handler); }
    const TZylGridEditButtonEvent& onEditButtonClick() const { return onEditButtonClick_; }
    void setOnEditButtonClick(TZylGridEditButtonEvent handler) { onEditButtonClick_ = std::move(handler); }

    // Graphic columns: when the column draws its pictures itself, the handler (if any)
    // names each cell's format; otherwise the grid's standard graphic reads them.
    bool drawsPicturesItself() const { return drawsItself_; }
    void setDrawsPicturesItself(bool on);
    const TZylGetGraphicClassEvent& onGetGraphicClass() const { return onGetGraphicClass_; }
    void setOnGetGraphicClass(TZylGetGraphicClassEvent handler);

    // Editing in an editable grid: a read-only column is never edited.
    // A whole number within the range, edited in a spin box.
    void setSpinRange(int minimum, int maximum);
    bool hasSpinRange() const { return spinMinimum_ <= spinMaximum_; }
    int spinMinimum() const { return spinMinimum_; }
    int spinMaximum() const { return spinMaximum_; }
    // A column that shows a looked-up text is edited by choosing one of the items in a
    // drop-down; the chosen key goes into the key field.
    void setLookup(const QString& keyFieldName, TZylLookupItems items);
    QString lookupKeyField() const { return lookupKeyField_; }
    const TZylLookupItems& lookupItems() const { return lookupItems_; }
    // How many rows a look-up's or pick list's drop-down shows before it scrolls (0: the
    // drop-down's own number).
    void setDropDownRows(int rows) { dropDownRows_ = rows; }
    int dropDownRows() const { return dropDownRows_; }
    // A look-up whose drop-down opens as soon as its cell editor does.
    void setDropDownAtOnce(bool on) { dropDownAtOnce_ = on; }
    bool dropDownAtOnce() const { return dropDownAtOnce_; }
    // A look-up whose text can be deleted: Delete (or Backspace) in the cell or its
    // drop-down stores null in the key field.
    void setLookupDeletable(bool on) { lookupDeletable_ = on; }
    bool lookupDeletable() const { return lookupDeletable_; }
    // A button column whose button stands at the left of every cell, shown without
    // editing; clicking it reports button 0 to OnEditButtonClick with the cell's text,
    // opens no editor and writes nothing (the column is meant to be read-only).
    void setButtonAlwaysShownLeft(bool on);
    bool buttonAlwaysShownLeft() const { return buttonAlwaysShownLeft_; }
    // A column with a pick list is edited in an editable drop-down of these strings; the
    // list may change at any time and is read when an editor opens.
    void setPickList(const QStringList& items) { pickList_ = items; }
    const QStringList& pickList() const { return pickList_; }
    // A list-only pick list takes none but its own strings: its drop-down has no text part.
    void setPickListOnly(bool on) { pickListOnly_ = on; }
    bool pickListOnly() const { return pickListOnly_; }
    // An unbound column whose value a function computes from the row (read-only).
    void setComputedValue(TZylGridComputedValue compute);
    const TZylGridComputedValue& computedValue() const { return computedValue_; }
    // The width the user dragged the column to, kept without rebuilding the grid and
    // shown as it is, narrower than the caption too.
    void rememberWidth(int width) {
        width_ = width;
        widthKept_ = true;
    }
    bool widthKept() const { return widthKept_; }

private:
    void changed();

    TZylGrid* grid_;
    TZylGridColumnClass class_;
    QString caption_;
    QString fieldName_;
    int width_ = 0;
    bool widthKept_ = false;
    bool visible_ = true;
    bool drawsItself_ = false;
    bool readOnly_ = false;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    TZylGetGraphicClassEvent onGetGraphicClass_;
    TZylGridValidateEvent onValidate_;
    TZylGridEditButtonEvent onEditButtonClick_;
    int spinMinimum_ = 1;
    int spinMaximum_ = 0;
    QString lookupKeyField_;
    TZylLookupItems lookupItems_;
    bool lookupDeletable_ = false;
    bool dropDownAtOnce_ = false;
    int dropDownRows_ = 0;
    bool buttonAlwaysShownLeft_ = false;
    QStringList pickList_;
    bool pickListOnly_ = false;
    TZylGridComputedValue computedValue_;
};
