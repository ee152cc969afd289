/*
 * Asks for a homograph number and a headword in a small dialog whose size follows its layout. OK
 * and the Enter key both end in accept(), which closes the dialog only when the required-fields
 * helper reports both fields filled. Starting values go in through the setters before it is shown,
 * and the getters read the edits directly.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexDialogLokaliserArtikkel.h"

#include "viewers/dictionary/ZYLV_LeksBrimlexRequiredFields.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TDialogLokaliserArtikkel::TDialogLokaliserArtikkel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DialogLokaliserArtikkel"));
    setWindowTitle(QStringLiteral("Lokaliser artikkel"));

    editHomografnr_ = new QLineEdit;
    editHomografnr_->setObjectName(QStringLiteral("EditHomografnr"));
    // Two optional digits with a space as the blank, so the field holds 0 to 99 or nothing.
    editHomografnr_->setInputMask(QStringLiteral("00; "));
    editOppslag_ = new QLineEdit;
    editOppslag_->setObjectName(QStringLiteral("EditOppslag"));
    auto* labelHomografnr = new QLabel(QStringLiteral("&Homografnummer"));
    labelHomografnr->setBuddy(editHomografnr_);
    auto* labelOppslag = new QLabel(QStringLiteral("&Oppslagsord"));
    labelOppslag->setBuddy(editOppslag_);

    okButton_ = new QPushButton(QStringLiteral("OK"));
    okButton_->setDefault(true);
    // The connection names the base method, but the virtual call lands in the override below, so a
    // click cannot skip the check.
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancelButton = new QPushButton(QStringLiteral("Avbryt"));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(labelHomografnr, 0, 0);
    fields->addWidget(editHomografnr_, 0, 1);
    fields->addWidget(labelOppslag, 1, 0);
    fields->addWidget(editOppslag_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // Keeps the dialog at the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    requiredFields_ = new TLeksBrimlexRequiredFields(this, {editHomografnr_, editOppslag_}, okButton_);
}

void TDialogLokaliserArtikkel::SetHomografnr(int homografnr) { editHomografnr_->setText(QString::number(homografnr)); }

// "12" gives 12; an empty field fails the conversion and gives 0, the same as a typed 0.
int TDialogLokaliserArtikkel::GetHomografnr() const {
    bool ok = false;
    const int n = editHomografnr_->text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

void TDialogLokaliserArtikkel::SetOppslag(const QString& oppslag) { editOppslag_->setText(oppslag); }

QString TDialogLokaliserArtikkel::GetOppslag() const { return editOppslag_->text(); }

void TDialogLokaliserArtikkel::accept() {
    if (requiredFields_->Complete())
        QDialog::accept();
}

void TDialogLokaliserArtikkel::showEvent(QShowEvent* event) {
    // Only a show asked for by the program centres and sets the focus; a restore by the window
    // system changes neither.
    if (!event->spontaneous()) {
        CentreOnMainWindow(this);
        requiredFields_->FocusFirstEmpty();
    }
    QDialog::showEvent(event);
}
