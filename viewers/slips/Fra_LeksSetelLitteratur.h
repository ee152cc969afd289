#pragma once
// The literature frame: the record's author and title, the record's id, the position in
// it, and the context and comment; the node's caption follows the record after a post.

#include "viewers/slips/Fra_LeksSetelEdit.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TFrameLeksSetelLitteratur : public TFrameLeksSetelEdit {
    Q_OBJECT
public:
    explicit TFrameLeksSetelLitteratur(QObject* owner);

    void ShowNodeObject(TZylBasicTreeNodeObject* obj) override;
    // Takes the reference off the slip, without a question.
    void DeleteNodeObject(TZylBasicTreeNodeObject* obj) override;

    QLabel* ForfattarTittel() const { return forfattarTittel_; }
    QLineEdit* BiblIdEdit() const { return biblId_; }
    QLineEdit* PosisjonEdit() const { return posisjon_; }

private:
    void AfterPost();

    QLabel* forfattarTittel_;
    QLineEdit* biblId_;
    QLineEdit* posisjon_;
    QPlainTextEdit* kontekst_;
    QPlainTextEdit* kommentar_;
};
