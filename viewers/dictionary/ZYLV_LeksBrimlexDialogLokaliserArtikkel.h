#pragma once
// "Lokaliser artikkel": the homograph number and headword of an existing article, asked
// for one use. It closes with OK only when both are given; every way of cancelling
// closes it.

#include <QDialog>

class QLineEdit;
class QPushButton;
class TLeksBrimlexRequiredFields;

class TDialogLokaliserArtikkel : public QDialog {
    Q_OBJECT
public:
    explicit TDialogLokaliserArtikkel(QWidget* parent = nullptr);

    void SetHomografnr(int homografnr);
    // The homograph field as a number; 0 when it is empty or no number.
    int GetHomografnr() const;
    void SetOppslag(const QString& oppslag);
    QString GetOppslag() const;

    QPushButton* OkButton() const { return okButton_; }

public slots:
    // Refused while a field is empty.
    void accept() override;

protected:
    // Centred on the main window, focus in the first field still to fill.
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* editHomografnr_;
    QLineEdit* editOppslag_;
    QPushButton* okButton_;
    TLeksBrimlexRequiredFields* requiredFields_;
};
