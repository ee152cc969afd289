#pragma once
// The rules of the editor's small dialogs that ask for a few texts, all needed: OK is
// enabled only while every field holds something (blanks do not count), closing with OK
// is refused while one is empty, and on showing the focus goes to the first empty field,
// else to the last. Such dialogs show centred on the main window.

#include <QList>
#include <QObject>

class QDialog;
class QLineEdit;
class QPushButton;

class TLeksBrimlexRequiredFields : public QObject {
    Q_OBJECT
public:
    // fields in the order the user fills them; the dialog owns this piece.
    TLeksBrimlexRequiredFields(QDialog* dialog, const QList<QLineEdit*>& fields, QPushButton* okButton);

    bool Complete() const;
    void FocusFirstEmpty() const;

private:
    void UpdateOk() const;

    QList<QLineEdit*> fields_;
    QPushButton* okButton_;
};

// Moves the dialog (its size fixed by its layout) to the centre of the main window, or of
// the screen when no main window shows.
void CentreOnMainWindow(QDialog* dialog);
