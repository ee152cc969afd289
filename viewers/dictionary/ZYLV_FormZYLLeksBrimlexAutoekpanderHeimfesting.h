#pragma once
// "Ekspander heimfestingsliste": whether expanding place lists also descends into the
// sense blocks below and whether it first removes the places generated earlier. One
// dialog serves the whole run, so its ticks persist between uses.

#include <QDialog>

class QCheckBox;
class QPushButton;

class TZYLV_BrimlexAutoekspanderHeimfestingar : public QDialog {
    Q_OBJECT
public:
    explicit TZYLV_BrimlexAutoekspanderHeimfestingar(QWidget* parent = nullptr);

    bool IsDeleteOldChecked() const;
    bool IsRecursiveChecked() const;
    void SetRecursiveEnabled(bool enabled);
    void SetRecursiveChecked(bool checked);

    QCheckBox* CheckBoxRecursiveGeneration;
    QCheckBox* CheckBoxdeleteOldAutoekspanded;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;
};

// The shared dialog, made on first use; the package's finalization releases it.
TZYLV_BrimlexAutoekspanderHeimfestingar* GetAutoekspanderHeimfestingDialog();
void ReleaseAutoekspanderHeimfestingDialog();
