/*
 * Shows radio buttons that the caller adds one at a time before running the dialog, and returns
 * the caption of the checked one. The buttons exclude each other because they share the panel as
 * parent, so no button group is kept. The caption is the only result, so captions need to be
 * distinct.
 */
#include "viewers/dictionary/ZYLV_FormZYLLeksBrimlexStatusVelg.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TZYLV_BrimlexArtikkelStatusForm::TZYLV_BrimlexArtikkelStatusForm(QWidget* parent)
    : QDialog(parent), panelLeft_(new QFrame(this)), buttons_(new QVBoxLayout(panelLeft_)) {
    setObjectName(QStringLiteral("TZYLV_BrimlexArtikkelStatusForm"));
    setWindowTitle(QStringLiteral("Velg status"));
    panelLeft_->setObjectName(QStringLiteral("PanelLeft"));
    panelLeft_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    buttons_->addStretch();

    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panelLeft_, 1);
    layout->addWidget(box);
    resize(265, 120);
}

void TZYLV_BrimlexArtikkelStatusForm::AddStatus(const QString& caption, bool enabled, bool checked) {
    auto* button = new QRadioButton(caption, panelLeft_);
    button->setEnabled(enabled);
    // Checking a button unchecks its siblings, so if several are added as checked, the last one
    // wins.
    button->setChecked(checked);
    // Before the stretch, so the buttons stay one below the other at the top.
    buttons_->insertWidget(buttons_->count() - 1, button);
    // Fits the dialog to the new button, replacing the size set in the constructor.
    adjustSize();
}

QString TZYLV_BrimlexArtikkelStatusForm::GetSelectedStatus() const {
    // At most one button is checked, so the first match is the answer.
    for (const QRadioButton* button : panelLeft_->findChildren<QRadioButton*>())
        if (button->isChecked())
            return button->text();
    return {};
}
