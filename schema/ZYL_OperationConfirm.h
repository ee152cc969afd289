#pragma once
// Asking the user before an operation runs. The normal question can be switched off
// for one operation for the rest of the program run; the drastic one never.

#include <QDialog>

class IZylOperation;
class QCheckBox;

// The normal question, with the box that switches it off.
class TfrmBekreftOperasjon : public QDialog {
public:
    explicit TfrmBekreftOperasjon(const QString& operationTitle);
    QCheckBox* chkDisableConfirmation() const { return chkDisableConfirmation_; }

private:
    QCheckBox* chkDisableConfirmation_;
};

class TfrmBekreftDrastiskOperasjon : public QDialog {
public:
    explicit TfrmBekreftDrastiskOperasjon(const QString& operationTitle);
};

// True without asking when the user switched the question off for this operation.
bool ConfirmOperation(IZylOperation* operation);
bool ConfirmDrasticOperation(IZylOperation* operation);
