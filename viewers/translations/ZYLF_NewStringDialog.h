#pragma once
// The dialog "Ny string": a new translatable string with its category and its first
// translation. OK makes it on the server in the caller's transaction; the dialog ends with
// OK only when that succeeded, and otherwise stays open with the input.

#include "foundation/ZYL_Basis.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmNewStringDialog : public QDialog {
    Q_OBJECT
public:
    // Fills the category and language boxes from the services' session.
    TfrmNewStringDialog(const zyl::Ref<IZylDBServices>& services, QWidget* parent = nullptr);

    // OK: makes the string and ends the dialog; a server error is raised and the dialog stays.
    void AddString();

    QLineEdit* StringID;
    QComboBox* cboKategori;
    QComboBox* cboSprak;
    QPlainTextEdit* memoText;
    QPushButton* OkButton;
    QPushButton* CancelButton;

private:
    zyl::Ref<IZylDBServices> services_;
};

// Shows the dialog modally; the new string's id, or empty when none was made.
QString ShowNewStringDialog(const zyl::Ref<IZylDBServices>& services);
