/*
 * Lets the user pick one entry from a drop-down list and confirm or cancel. The caller fills the
 * list, runs the dialog and reads back an index into the list it passed in. The combo box holds
 * the only copy of the items.
 */
#include "viewers/dictionary/ZYLV_FormZYLLeksBrimlexRedaktorVelg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TZYLV_BrimlexVelgRedaktorForm::TZYLV_BrimlexVelgRedaktorForm(QWidget* parent)
    : QDialog(parent), comboBoxRedaktor_(new QComboBox(this)) {
    setObjectName(QStringLiteral("TZYLV_BrimlexVelgRedaktorForm"));
    setWindowTitle(QStringLiteral("Velg redaktør"));
    comboBoxRedaktor_->setObjectName(QStringLiteral("ComboBoxRedaktor"));
    auto* label = new QLabel(QStringLiteral("Redaktør"), this);
    label->setBuddy(comboBoxRedaktor_);

    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(comboBoxRedaktor_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(box);
    resize(317, 79);
}

void TZYLV_BrimlexVelgRedaktorForm::SetItems(const QStringList& items) {
    comboBoxRedaktor_->clear();
    comboBoxRedaktor_->addItems(items);
    // Filling an empty combo box selects its first row, so the selection is cleared last;
    // otherwise an untouched dialog would report 0 instead of -1.
    comboBoxRedaktor_->setCurrentIndex(-1);
}

QStringList TZYLV_BrimlexVelgRedaktorForm::GetItems() const {
    QStringList items;
    for (int i = 0; i < comboBoxRedaktor_->count(); ++i)
        items << comboBoxRedaktor_->itemText(i);
    return items;
}

// OK is not tied to a selection, so the index can be -1 after acceptance too; test it before using
// it.
int TZYLV_BrimlexVelgRedaktorForm::GetItemIndex() const { return comboBoxRedaktor_->currentIndex(); }
