#pragma once
// "Merknad": title, text and recipients of a comment on many articles. One instance
// serves the whole program run, so the fields keep what the previous run left in them.

#include <QDialog>
#include <QStringList>

class QAction;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TZYLV_BrimlexSettKommentarForm : public QDialog {
    Q_OBJECT
public:
    explicit TZYLV_BrimlexSettKommentarForm(QWidget* parent = nullptr);

    QString GetTittel() const;
    QString GetTekst() const;
    // The person ids of the individual users, none ticked at first.
    QStringList GetBrukarar() const;
    void SetBrukarar(const QStringList& personIds);
    bool IsBrukarChecked(int index) const;
    bool IsRedaktorChecked() const;
    bool IsHovudredaktorChecked() const;
    bool IsRedaktorGruppeChecked() const;
    bool IsMiGruppeChecked() const;
    bool IsRedaktorGruppeLeiarChecked() const;
    bool IsMinGruppeLeiarChecked() const;

    // "Tøm alle felt": empties title and text and unticks every box and user.
    void Reset();
    QAction* ActionOK() const { return actionOK_; }

private:
    QCheckBox* checkBox(const char* objectName, const char* caption);
    void updateOK();

    QLineEdit* editTittel_;
    QPlainTextEdit* memoTekst_;
    QList<QCheckBox*> sendTil_;
    QListWidget* brukarar_;
    QAction* actionOK_;
};
