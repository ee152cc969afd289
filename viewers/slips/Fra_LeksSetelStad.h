#pragma once
// The place frame: the database's description of the place, read-only.

#include "viewers/common/Frm_TreeNodeObjects.h"

class QTextEdit;
namespace platform {
class DataSet;
class Query;
} // namespace platform

class TFrameLeksSetelStad : public TZylBasicTreeNodeObjectViewerFrame {
    Q_OBJECT
public:
    explicit TFrameLeksSetelStad(QObject* owner);

    void SetDBServices(const zyl::Ref<IZylDBServices>& services) override;
    void ShowNodeObject(TZylBasicTreeNodeObject* obj) override;
    // Takes the place off the slip, without a question.
    void DeleteNodeObject(TZylBasicTreeNodeObject* obj) override;

    // The description of the current row's place; a database error is shown and leaves
    // it empty.
    void LoadDescription();

    QTextEdit* RichEdit() const { return richEdit_; }
    platform::DataSet* DataSet() const { return dataSet_; }

private:
    platform::DataSet* dataSet_;
    platform::Query* package_;
    platform::Query* deleteQuery_;
    QTextEdit* richEdit_;
};
