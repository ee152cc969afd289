/*
 * Builds a small fixed-size dialog with two tick boxes and keeps one shared instance of it. The
 * getter creates that instance on first use and the release function deletes it, both through the
 * same static pointer. Callers set the boxes, run the dialog and read the ticks back from the
 * widgets, which hold the only copy of the answers.
 */
#include "viewers/dictionary/ZYLV_FormZYLLeksBrimlexAutoekpanderHeimfesting.h"

#include "viewers/dictionary/ZYLV_LeksBrimlexRequiredFields.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int kClientWidthHeimfesting = 267;
constexpr int kClientHeightHeimfesting = 104;

// Returns the pointer by reference, so the getter can fill it and the release function can clear
// it.
TZYLV_BrimlexAutoekspanderHeimfestingar*& sharedDialogHeimfesting() {
    static TZYLV_BrimlexAutoekspanderHeimfestingar* dialog = nullptr;
    return dialog;
}

} // namespace

TZYLV_BrimlexAutoekspanderHeimfestingar::TZYLV_BrimlexAutoekspanderHeimfestingar(QWidget* parent)
    : QDialog(parent), CheckBoxRecursiveGeneration(new QCheckBox(QStringLiteral("Ekspander også i underdefinisjonar"))),
      CheckBoxdeleteOldAutoekspanded(new QCheckBox(QStringLiteral("Slett tidlegare autogenererte heimfestingar"))),
      ButtonOK(new QPushButton(QStringLiteral("&Ekspander"))), ButtonCancel(new QPushButton(QStringLiteral("&Avbryt"))) {
    setObjectName(QStringLiteral("ZYLV_BrimlexAutoekspanderHeimfestingar"));
    setWindowTitle(QStringLiteral("Ekspander heimfestingsliste"));
    CheckBoxRecursiveGeneration->setObjectName(QStringLiteral("CheckBoxRecursiveGeneration"));
    CheckBoxRecursiveGeneration->setChecked(true);
    CheckBoxdeleteOldAutoekspanded->setObjectName(QStringLiteral("CheckBoxdeleteOldAutoekspanded"));
    CheckBoxdeleteOldAutoekspanded->setChecked(true);
    ButtonOK->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The widgets have no parent yet; the dialog's layout below hands them to the dialog, which
    // then shows and deletes them.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CheckBoxRecursiveGeneration);
    layout->addWidget(CheckBoxdeleteOldAutoekspanded);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedSize(kClientWidthHeimfesting, kClientHeightHeimfesting);
}

bool TZYLV_BrimlexAutoekspanderHeimfestingar::IsDeleteOldChecked() const {
    return CheckBoxdeleteOldAutoekspanded->isChecked();
}

// Reads the tick alone, so a box that is ticked but disabled still counts as true.
bool TZYLV_BrimlexAutoekspanderHeimfestingar::IsRecursiveChecked() const { return CheckBoxRecursiveGeneration->isChecked(); }

void TZYLV_BrimlexAutoekspanderHeimfestingar::SetRecursiveEnabled(bool enabled) {
    // Disabled, the box still shows its tick.
    CheckBoxRecursiveGeneration->setEnabled(enabled);
}

void TZYLV_BrimlexAutoekspanderHeimfestingar::SetRecursiveChecked(bool checked) {
    CheckBoxRecursiveGeneration->setChecked(checked);
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. Skipping them leaves a dialog the user has moved where it is.
void TZYLV_BrimlexAutoekspanderHeimfestingar::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        CentreOnMainWindow(this);
    QDialog::showEvent(event);
}

TZYLV_BrimlexAutoekspanderHeimfestingar* GetAutoekspanderHeimfestingDialog() {
    if (!sharedDialogHeimfesting())
        sharedDialogHeimfesting() = new TZYLV_BrimlexAutoekspanderHeimfestingar;
    return sharedDialogHeimfesting();
}

// Deleting null does nothing, so this may run when no dialog was made. Clearing the pointer lets a
// later getter call build a new one, with both boxes ticked again.
void ReleaseAutoekspanderHeimfestingDialog() {
    delete sharedDialogHeimfesting();
    sharedDialogHeimfesting() = nullptr;
}
