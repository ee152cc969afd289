#pragma once
// "Sett status": the statuses as radio buttons in two columns, "OK" and "Avbryt". The
// chosen status is the checked button's text, empty when none is checked.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QGridLayout;
class QRadioButton;

class TZYLV_NamnStatusForm : public QDialog {
    Q_OBJECT
public:
    explicit TZYLV_NamnStatusForm(QWidget* parent = nullptr);

    // Replaces the buttons, none checked.
    void SetItems(const QStringList& items);
    QStringList Items() const;
    QString GetChosenStatus() const;

private:
    QGridLayout* group_;
    QList<QRadioButton*> buttons_;
};
