#pragma once
// "Velg status": one radio button per status an article may move to, in the order
// given; a status that is not possible for every article is shown disabled.

#include <QDialog>
#include <QString>

class QFrame;
class QVBoxLayout;

class TZYLV_BrimlexArtikkelStatusForm : public QDialog {
    Q_OBJECT
public:
    explicit TZYLV_BrimlexArtikkelStatusForm(QWidget* parent = nullptr);

    void AddStatus(const QString& caption, bool enabled, bool checked);
    // The checked button's caption; empty when none is checked.
    QString GetSelectedStatus() const;

private:
    QFrame* panelLeft_;
    QVBoxLayout* buttons_;
};
