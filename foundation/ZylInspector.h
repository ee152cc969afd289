#pragma once
// Our property inspector: a tree of rows with a caption and a value column. Category
// rows are bold parents without a value; every other row edits its value in place with
// the editor its class makes (a line edit keeping the row's letter case, or a drop-down
// list). Rows are items of the inspector's model and belong to it.

#include <QStandardItem>
#include <QTreeView>
#include <QPointer>

#include <functional>

class QStandardItemModel;
class TZylInspector;

// Letter case of a row's line editor: as typed, upper case, lower case.
enum class ZylInspectorLetterCase { Normal = 0, Upper = 1, Lower = 2 };

class TZylInspectorRow;
// Decides an edit before the row takes it: answers the text the row is to show (the
// edited one, or what it became), or throws; the exception's message is shown once and the
// row keeps its text.
using TZylInspectorCommitCheck = std::function<QString(TZylInspectorRow* row, const QString& text)>;

class TZylInspectorRow : public QStandardItem {
public:
    TZylInspectorRow();

    int type() const override { return UserType + 1; }
    // Named in errors about rows of an unexpected class.
    virtual QString className() const { return QStringLiteral("TZylInspectorRow"); }
    // A new, empty row of the same class as this one.
    virtual TZylInspectorRow* createOfSameClass() const { return new TZylInspectorRow; }

    TZylInspector* inspector() const;
    QString caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    // The text of the value cell.
    QString value() const;
    void setValue(const QString& value);
    bool isCategory() const { return category_; }
    void setCategory(bool category);
    // A read-only row shows its value and opens no editor.
    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);
    // Neither a category nor read-only.
    bool isEditableRow() const { return !category_ && !readOnly_; }
    // Shown as the tooltip of both cells.
    void setHint(const QString& hint);
    QString hint() const { return toolTip(); }
    ZylInspectorLetterCase letterCase() const { return letterCase_; }
    void setLetterCase(ZylInspectorLetterCase letterCase) { letterCase_ = letterCase; }
    QList<TZylInspectorRow*> childRows() const;
    QStandardItem* valueItem() const;
    const TZylInspectorCommitCheck& commitCheck() const { return commitCheck_; }
    void setCommitCheck(TZylInspectorCommitCheck check) { commitCheck_ = std::move(check); }

    // The in-place editor of the value: made, filled and read back by the inspector.
    virtual QWidget* createEditor(QWidget* parent);
    virtual void setEditorData(QWidget* editor);
    virtual QString editorValue(QWidget* editor);

private:
    bool category_ = false;
    bool readOnly_ = false;
    ZylInspectorLetterCase letterCase_ = ZylInspectorLetterCase::Normal;
    TZylInspectorCommitCheck commitCheck_;
};

// A row whose editor is a spin box from a minimum to a maximum in steps (0: any value).
// Whole numbers are shown without decimals.
class TZylInspectorSpinRow : public TZylInspectorRow {
public:
    QString className() const override { return QStringLiteral("TZylInspectorSpinRow"); }
    TZylInspectorRow* createOfSameClass() const override { return new TZylInspectorSpinRow; }

    void setRange(double minimum, double maximum, double step);
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    double step() const { return step_; }

    QWidget* createEditor(QWidget* parent) override;
    void setEditorData(QWidget* editor) override;
    QString editorValue(QWidget* editor) override;

private:
    double minimum_ = 0;
    double maximum_ = 100;
    double step_ = 1;
};

// A row whose editor offers a list of items. In drop-down-list style only listed items
// can be chosen; otherwise the user may type any text too.
class TZylInspectorPickRow : public TZylInspectorRow {
public:
    QString className() const override { return QStringLiteral("TZylInspectorPickRow"); }
    TZylInspectorRow* createOfSameClass() const override { return new TZylInspectorPickRow; }

    bool dropDownList() const { return dropDownList_; }
    void setDropDownList(bool on) { dropDownList_ = on; }
    // Whether the list opens as soon as the editor does.
    bool immediateDropDown() const { return immediateDropDown_; }
    void setImmediateDropDown(bool on) { immediateDropDown_ = on; }

    void clearItems();
    void addItem(const QString& text, const QVariant& data = {});
    int itemCount() const { return int(items_.size()); }
    QString itemText(int index) const { return items_.at(index); }
    QVariant itemData(int index) const { return itemData_.at(index); }
    // -1 when no item shows that text.
    int indexOfItem(const QString& text) const { return int(items_.indexOf(text)); }

    QWidget* createEditor(QWidget* parent) override;
    void setEditorData(QWidget* editor) override;
    QString editorValue(QWidget* editor) override;

protected:
    // Runs when the in-place editor is prepared, before it is filled with the items.
    virtual void prepareEditor() {}

private:
    bool dropDownList_ = false;
    bool immediateDropDown_ = false;
    QStringList items_;
    QList<QVariant> itemData_;
};

class TZylInspector : public QTreeView {
    Q_OBJECT
public:
    explicit TZylInspector(QWidget* parent = nullptr);
    ~TZylInspector() override;

    // Takes the row; under the parent row, or at the top level when none.
    void addRow(TZylInspectorRow* row, TZylInspectorRow* parent = nullptr);
    // Takes the row; at that index among the parent's rows (the top level when none),
    // appended when the index is out of range.
    void insertRow(TZylInspectorRow* row, TZylInspectorRow* parent, int index);
    // Deletes the row with the rows under it.
    void removeRow(TZylInspectorRow* row);
    void clearRows();
    QList<TZylInspectorRow*> topLevelRows() const;
    // Every row in row order: each row, then the rows under it.
    QList<TZylInspectorRow*> rows() const;

    // Nested; the view repaints once at the outermost end.
    void beginUpdate();
    void endUpdate();

    TZylInspectorRow* focusedRow() const;
    void setFocusedRow(TZylInspectorRow* row);
    // Opens the row's in-place editor; false for a category row.
    bool editRow(TZylInspectorRow* row);
    // The open in-place editor, or null.
    QWidget* openEditor() const { return openEditor_; }
    // Writes the open editor's text into its row; the editor stays open.
    void commitPendingEdit();

    // The row of any cell of the model.
    TZylInspectorRow* rowAt(const QModelIndex& index) const;

    // Widens the caption column to the widest caption of every row, shown or folded,
    // with its indentation; a wider column stays.
    void fitCaptionColumn();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Delegate;
    friend class Delegate;

    void fitValueColumn();

    QStandardItemModel* model_;
    QPointer<QWidget> openEditor_;
    QPersistentModelIndex openIndex_;
    int updateCount_ = 0;
};
