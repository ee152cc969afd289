/*
 * A table of grammar rows with buttons below it to insert and delete, where one column is edited
 * through a drop-down. The delegate asks the owning widget for its pick list each time an editor
 * opens, so a changed list shows at the next edit. The buttons go through InsertRow and DeleteRow,
 * which announce the change with rowsChanged, while the model's own signals keep the delete
 * button's state right.
 */
#include "viewers/metadictionary/NormaliserGrammarTable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The pick column's editor: an editable drop-down of the table's grammar texts; a choice
// is taken at once.
class GrammarPickDelegate : public QStyledItemDelegate {
public:
    GrammarPickDelegate(const TNormaliserGrammarTable* owner, QObject* parent)
        : QStyledItemDelegate(parent), owner_(owner)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->addItems(owner_->PickList());
        // The signal comes only from a user's choice, so setting the index in setEditorData does
        // not commit anything.
        connect(box, &QComboBox::activated, this, [this, box] {
            // createEditor is const but the delegate's signals are not, hence the cast. The data
            // must be committed before the editor closes, or the choice would be lost.
            auto* self = const_cast<GrammarPickDelegate*>(this);
            emit self->commitData(box);
            emit self->closeEditor(box);
        });
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        // A cell text missing from the list is put in the edit field as it is, so opening the
        // editor does not change the value.
        const int found = box->findText(text);
        if (found >= 0)
            box->setCurrentIndex(found);
        else
            box->setEditText(text);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Takes the text and not the index, so a typed value outside the list is stored too.
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }

private:
    const TNormaliserGrammarTable* owner_;
};

QToolButton* navigatorButton(QWidget* parent, const QString& text, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

} // namespace

TNormaliserGrammarTable::TNormaliserGrammarTable(const QStringList& captions, int pickColumn, QWidget* parent)
    : QWidget(parent),
      table_(new QTableWidget(0, int(captions.size()), this)),
      insert_(navigatorButton(this, QStringLiteral("+"), QStringLiteral("Sett inn post"))),
      delete_(navigatorButton(this, QString(QChar(0x2212)), QStringLiteral("Slett post")))
{
    table_->setHorizontalHeaderLabels(captions);
    // The table is the delegate's parent and deletes it, as a view does not take ownership of its
    // delegates.
    table_->setItemDelegateForColumn(pickColumn, new GrammarPickDelegate(this, table_));
    auto* navigator = new QHBoxLayout;
    navigator->setContentsMargins(0, 0, 0, 0);
    navigator->addWidget(insert_);
    navigator->addWidget(delete_);
    navigator->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
    layout->addLayout(navigator);
    connect(insert_, &QToolButton::clicked, this, [this] { InsertRow(); });
    connect(delete_, &QToolButton::clicked, this, [this] { DeleteRow(); });
    // Listening to the model also covers rows added or removed without the buttons.
    connect(table_->model(), &QAbstractItemModel::rowsInserted, this, [this] { UpdateButtons(); });
    connect(table_->model(), &QAbstractItemModel::rowsRemoved, this, [this] { UpdateButtons(); });
    connect(table_->model(), &QAbstractItemModel::modelReset, this, [this] { UpdateButtons(); });
    // The table starts empty and no signal has come yet, so the delete button is disabled here.
    UpdateButtons();
}

void TNormaliserGrammarTable::InsertRow()
{
    // Inserts below the current row, or at the end when there is none: with row 2 current, the new
    // row is 3. It then becomes current, so repeated inserts go downwards.
    const int row = table_->currentRow() < 0 ? table_->rowCount() : table_->currentRow() + 1;
    table_->insertRow(row);
    table_->setCurrentCell(row, 0);
    emit rowsChanged();
}

void TNormaliserGrammarTable::DeleteRow()
{
    const int row = table_->currentRow();
    // The button depends on the row count alone, so it can be pressed with rows present but none
    // current; nothing is then removed or announced.
    if (row < 0)
        return;
    table_->removeRow(row);
    emit rowsChanged();
}

void TNormaliserGrammarTable::UpdateButtons()
{
    delete_->setEnabled(table_->rowCount() > 0);
}
