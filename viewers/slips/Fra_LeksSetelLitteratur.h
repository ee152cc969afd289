#pragma once
// The literature frame: the record's author and title, the record's id, the position in
// it, and the context and comment; the node's caption follows the record after a post.

#include "viewers/common/Frm_TreeNodeObjects.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TZylDataSource;
namespace platform {
class DataSet;
class Query;
} // namespace platform

class TFrameLeksSetelLitteratur : public TZylBasicTreeNodeObjectViewerFrame {
    Q_OBJECT
public:
    explicit TFrameLeksSetelLitteratur(QObject* owner);

    void SetDBServices(const zyl::Ref<IZylDBServices>& services) override;
    void ShowNodeObject(TZylBasicTreeNodeObject* obj) override;
    // Takes the reference off the slip, without a question.
    void DeleteNodeObject(TZylBasicTreeNodeObject* obj) override;

    platform::DataSet* DataSet() const { return dataSet_; }
    QLabel* ForfattarTittel() const { return forfattarTittel_; }
    QLineEdit* BiblIdEdit() const { return biblId_; }
    QLineEdit* PosisjonEdit() const { return posisjon_; }

private:
    void AfterPost();

    platform::DataSet* dataSet_;
    TZylDataSource* source_;
    platform::Query* deleteQuery_;
    QLabel* forfattarTittel_;
    QLineEdit* biblId_;
    QLineEdit* posisjon_;
    QPlainTextEdit* kontekst_;
    QPlainTextEdit* kommentar_;
};
