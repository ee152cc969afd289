#pragma once
// The comment frame: the comment's text, whether it is private (only its owner changes
// that) and who owns it. The node's caption follows the text.

#include "viewers/slips/Fra_LeksSetelEdit.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;

class TFrameLeksSetelKommentar : public TFrameLeksSetelEdit {
    Q_OBJECT
public:
    explicit TFrameLeksSetelKommentar(QObject* owner);

    void ShowNodeObject(TZylBasicTreeNodeObject* obj) override;
    // Deletes the comment, without a question.
    void DeleteNodeObject(TZylBasicTreeNodeObject* obj) override;

    QPlainTextEdit* Kommentar() const { return kommentar_; }
    QCheckBox* Privat() const { return privat_; }
    QLabel* Eigar() const { return eigar_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateCaption();

    QPlainTextEdit* kommentar_;
    QCheckBox* privat_;
    QLabel* eigar_;
};
