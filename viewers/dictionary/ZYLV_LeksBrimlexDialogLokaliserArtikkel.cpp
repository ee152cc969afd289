#include "viewers/dictionary/ZYLV_LeksBrimlexDialogLokaliserArtikkel.h"

#include "foundation/ZylMainMdiArea.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

TDialogLokaliserArtikkel::TDialogLokaliserArtikkel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DialogLokaliserArtikkel"));
    setWindowTitle(QStringLiteral("Lokaliser artikkel"));

    editHomografnr_ = new QLineEdit;
    editHomografnr_->setObjectName(QStringLiteral("EditHomografnr"));
    editHomografnr_->setInputMask(QStringLiteral("00; "));
    editOppslag_ = new QLineEdit;
    editOppslag_->setObjectName(QStringLiteral("EditOppslag"));
    auto* labelHomografnr = new QLabel(QStringLiteral("&Homografnummer"));
    labelHomografnr->setBuddy(editHomografnr_);
    auto* labelOppslag = new QLabel(QStringLiteral("&Oppslagsord"));
    labelOppslag->setBuddy(editOppslag_);

    okButton_ = new QPushButton(QStringLiteral("OK"));
    okButton_->setDefault(true);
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
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(editHomografnr_, &QLineEdit::textChanged, this, &TDialogLokaliserArtikkel::updateOk);
    connect(editOppslag_, &QLineEdit::textChanged, this, &TDialogLokaliserArtikkel::updateOk);
    updateOk();
}

void TDialogLokaliserArtikkel::SetHomografnr(int homografnr) { editHomografnr_->setText(QString::number(homografnr)); }

int TDialogLokaliserArtikkel::GetHomografnr() const {
    bool ok = false;
    const int n = editHomografnr_->text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

void TDialogLokaliserArtikkel::SetOppslag(const QString& oppslag) { editOppslag_->setText(oppslag); }

QString TDialogLokaliserArtikkel::GetOppslag() const { return editOppslag_->text(); }

bool TDialogLokaliserArtikkel::complete() const {
    return !editHomografnr_->text().trimmed().isEmpty() && !editOppslag_->text().isEmpty();
}

void TDialogLokaliserArtikkel::updateOk() { okButton_->setEnabled(complete()); }

void TDialogLokaliserArtikkel::accept() {
    if (complete())
        QDialog::accept();
}

void TDialogLokaliserArtikkel::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        const QMdiArea* area = ZylMainMdiArea();
        const QWidget* mainForm = area ? area->window() : nullptr;
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect around = mainForm && mainForm->isVisible() ? mainForm->frameGeometry()
                             : screen                         ? screen->availableGeometry()
                                                              : QRect();
        adjustSize();
        move(around.center() - rect().center());
        (editHomografnr_->text().trimmed().isEmpty() ? editHomografnr_ : editOppslag_)->setFocus();
    }
    QDialog::showEvent(event);
}
