#pragma once
// "Flytt til tydingsbolk": the homograph number, headword and label of the sense block the
// selected parts move to, asked for one move. It closes with OK only when all three are
// given; every way of cancelling closes it.

#include <QDialog>

class QLineEdit;
class QPushButton;
class TLeksBrimlexRequiredFields;

class TDialogFlyttTilTydingsbolk : public QDialog {
    Q_OBJECT
public:
    explicit TDialogFlyttTilTydingsbolk(QWidget* parent = nullptr);

    void SetHomografnr(int homografnr);
    // The homograph field as a number; 0 when it is empty or no number.
    int GetHomografnr() const;
    void SetOppslag(const QString& oppslag);
    QString GetOppslag() const;
    QString GetTydingsbolk() const;

    QLineEdit* EditHomografnr;
    QLineEdit* EditOppslag;
    QLineEdit* EditTydingsbolk;
    QPushButton* ButtonOK;

public slots:
    // Refused while a field is empty.
    void accept() override;

protected:
    // Centred on the main window, focus in the first field still to fill.
    void showEvent(QShowEvent* event) override;

private:
    TLeksBrimlexRequiredFields* requiredFields_;
};
