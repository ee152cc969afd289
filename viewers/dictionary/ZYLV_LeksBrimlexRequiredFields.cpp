/*
 * Keeps a dialog's OK button in step with its text fields by testing all of them again after each
 * change, and places dialogs over the main window. Complete is the single test behind the button,
 * and the dialog can ask it again before closing.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexRequiredFields.h"

#include "foundation/ZylMainMdiArea.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScreen>

TLeksBrimlexRequiredFields::TLeksBrimlexRequiredFields(QDialog* dialog, const QList<QLineEdit*>& fields,
                                                       QPushButton* okButton)
    : QObject(dialog), fields_(fields), okButton_(okButton) {
    for (QLineEdit* field : fields_)
        connect(field, &QLineEdit::textChanged, this, &TLeksBrimlexRequiredFields::UpdateOk);
    // Sets the button for texts the fields already hold, since no change signal comes for those.
    UpdateOk();
}

bool TLeksBrimlexRequiredFields::Complete() const {
    for (const QLineEdit* field : fields_)
        if (field->text().trimmed().isEmpty())
            return false;
    return true;
}

void TLeksBrimlexRequiredFields::FocusFirstEmpty() const {
    for (QLineEdit* field : fields_)
        if (field->text().trimmed().isEmpty()) {
            field->setFocus();
            return;
        }
    if (!fields_.isEmpty())
        fields_.last()->setFocus();
}

void TLeksBrimlexRequiredFields::UpdateOk() const { okButton_->setEnabled(Complete()); }

void CentreOnMainWindow(QDialog* dialog) {
    const QMdiArea* area = ZylMainMdiArea();
    const QWidget* mainForm = area ? area->window() : nullptr;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect around = mainForm && mainForm->isVisible() ? mainForm->frameGeometry()
                         : screen                         ? screen->availableGeometry()
                                                          : QRect();
    dialog->adjustSize();
    // The size must be settled first, as half of it is subtracted. Around a centre of (960, 540) a
    // 400 x 200 dialog, whose own centre is (199, 99), moves to (761, 441).
    dialog->move(around.center() - dialog->rect().center());
}
