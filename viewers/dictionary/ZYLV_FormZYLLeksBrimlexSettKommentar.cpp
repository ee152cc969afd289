/*
 * Collects a title, a text and recipients, and can be accepted through OK only while the title is
 * not empty. The title field drives an action, the action's enabled state drives the OK button,
 * and triggering the action accepts the dialog. The fixed recipient boxes sit in one list that the
 * getters read by position, while individual users are ticked in a separate list filled by the
 * caller.
 */
#include "viewers/dictionary/ZYLV_FormZYLLeksBrimlexSettKommentar.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a button follow an action: a click triggers the action, and each change of the action
// copies its enabled state to the button. The signal reports later changes only, so the last line
// copies the starting state.
void bindButton(QPushButton* button, QAction* action) {
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    button->setEnabled(action->isEnabled());
}

} // namespace

TZYLV_BrimlexSettKommentarForm::TZYLV_BrimlexSettKommentarForm(QWidget* parent)
    : QDialog(parent),
      editTittel_(new QLineEdit(this)),
      memoTekst_(new QPlainTextEdit(this)),
      brukarar_(new QListWidget(this)),
      actionOK_(new QAction(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("TZYLV_BrimlexSettKommentarForm"));
    setWindowTitle(QStringLiteral("Merknad"));
    setSizeGripEnabled(true);
    setMinimumSize(500, 350);
    editTittel_->setObjectName(QStringLiteral("EditTittel"));
    memoTekst_->setObjectName(QStringLiteral("MemoTekst"));
    memoTekst_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    brukarar_->setObjectName(QStringLiteral("CheckListBoxEinskildBrukarar"));
    actionOK_->setObjectName(QStringLiteral("ActionOK"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Tittel"), editTittel_);
    fields->addRow(QStringLiteral("Tekst"), memoTekst_);

    auto* sendTil = new QGroupBox(QStringLiteral("Send til"), this);
    auto* boxes = new QGridLayout;
    // The order of these rows fixes each box's index in sendTil_, and the getters below read by
    // that index: "Redaktør" is 0, "Min gruppeleiar" is 5. Reordering rows means changing the
    // getters too.
    const std::pair<const char*, const char*> flags[] = {
        {"CheckBoxRedaktor", "Redaktør"},
        {"CheckBoxHovudredaktor", "Hovudredaktør"},
        {"CheckBoxRedaktorGruppe", "Redaktør si gruppe"},
        {"CheckBoxMiGruppe", "Mi gruppe"},
        {"CheckBoxRedaktorGruppeLeiar", "Redaktør si gruppeleiar"},
        {"CheckBoxMinGruppeLeiar", "Min gruppeleiar"},
    };
    for (const auto& [name, caption] : flags) {
        // Read before checkBox() appends, so it is the new box's own index. With two boxes to a
        // row, index 3 lands in row 1, column 1.
        const int i = int(sendTil_.size());
        boxes->addWidget(checkBox(name, caption), i / 2, i % 2);
    }
    auto* sendTilLayout = new QVBoxLayout(sendTil);
    sendTilLayout->addLayout(boxes);
    sendTilLayout->addWidget(brukarar_, 1);

    auto* reset = new QPushButton(QStringLiteral("Tøm alle felt"), this);
    reset->setObjectName(QStringLiteral("ButtonReset"));
    auto* ok = new QPushButton(actionOK_->text(), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Avbryt"), this);
    bindButton(ok, actionOK_);
    connect(reset, &QPushButton::clicked, this, &TZYLV_BrimlexSettKommentarForm::Reset);
    connect(actionOK_, &QAction::triggered, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(editTittel_, &QLineEdit::textChanged, this, &TZYLV_BrimlexSettKommentarForm::updateOK);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reset);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addWidget(sendTil, 1);
    layout->addLayout(buttons);
    resize(500, 350);
    // The title starts empty without a textChanged signal, so OK has to be switched off here.
    updateOK();
}

// Also appends the box to sendTil_, so the order of calls decides its index. The caption is read
// as UTF-8 because captions contain letters such as ø.
QCheckBox* TZYLV_BrimlexSettKommentarForm::checkBox(const char* objectName, const char* caption) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), this);
    box->setObjectName(QLatin1String(objectName));
    sendTil_ << box;
    return box;
}

void TZYLV_BrimlexSettKommentarForm::updateOK() { actionOK_->setEnabled(!editTittel_->text().isEmpty()); }

QString TZYLV_BrimlexSettKommentarForm::GetTittel() const { return editTittel_->text(); }
QString TZYLV_BrimlexSettKommentarForm::GetTekst() const { return memoTekst_->toPlainText(); }

QStringList TZYLV_BrimlexSettKommentarForm::GetBrukarar() const {
    QStringList ids;
    for (int i = 0; i < brukarar_->count(); ++i)
        ids << brukarar_->item(i)->text();
    return ids;
}

void TZYLV_BrimlexSettKommentarForm::SetBrukarar(const QStringList& personIds) {
    brukarar_->clear();
    for (const QString& id : personIds) {
        // Giving the list as parent appends the item and passes ownership to it, so row i holds
        // personIds[i]. An item shows a tick box only once a check state is set.
        auto* item = new QListWidgetItem(id, brukarar_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// The index is a position in GetBrukarar() and must lie within it, since item() returns null for
// other rows.
bool TZYLV_BrimlexSettKommentarForm::IsBrukarChecked(int index) const {
    return brukarar_->item(index)->checkState() == Qt::Checked;
}

bool TZYLV_BrimlexSettKommentarForm::IsRedaktorChecked() const { return sendTil_[0]->isChecked(); }
bool TZYLV_BrimlexSettKommentarForm::IsHovudredaktorChecked() const { return sendTil_[1]->isChecked(); }
bool TZYLV_BrimlexSettKommentarForm::IsRedaktorGruppeChecked() const { return sendTil_[2]->isChecked(); }
bool TZYLV_BrimlexSettKommentarForm::IsMiGruppeChecked() const { return sendTil_[3]->isChecked(); }
bool TZYLV_BrimlexSettKommentarForm::IsRedaktorGruppeLeiarChecked() const { return sendTil_[4]->isChecked(); }
bool TZYLV_BrimlexSettKommentarForm::IsMinGruppeLeiarChecked() const { return sendTil_[5]->isChecked(); }

// Clearing a filled title fires textChanged, which switches OK off through updateOK(). The user
// list keeps its ids and loses only the ticks.
void TZYLV_BrimlexSettKommentarForm::Reset() {
    editTittel_->clear();
    memoTekst_->clear();
    for (QCheckBox* box : sendTil_)
        box->setChecked(false);
    for (int i = 0; i < brukarar_->count(); ++i)
        brukarar_->item(i)->setCheckState(Qt::Unchecked);
}
