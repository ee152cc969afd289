#pragma once
// "Velg redaktør": a drop-down list of person ids, none chosen at the start.

#include <QDialog>
#include <QStringList>

class QComboBox;

class TZYLV_BrimlexVelgRedaktorForm : public QDialog {
    Q_OBJECT
public:
    explicit TZYLV_BrimlexVelgRedaktorForm(QWidget* parent = nullptr);

    // Replaces the list; nothing is selected afterwards.
    void SetItems(const QStringList& items);
    QStringList GetItems() const;
    // The selected index, -1 for none.
    int GetItemIndex() const;

private:
    QComboBox* comboBoxRedaktor_;
};
