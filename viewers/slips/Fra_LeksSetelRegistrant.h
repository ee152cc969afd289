#pragma once
// The collector frame: the collector's number, name, address, profession and comment,
// read-only.

#include "viewers/common/Frm_TreeNodeObjects.h"

class QPlainTextEdit;
namespace platform {
class Query;
}

class TFrameLeksSetelRegistrant : public TZylBasicTreeNodeObjectViewerFrame {
    Q_OBJECT
public:
    explicit TFrameLeksSetelRegistrant(QObject* owner);

    void SetDBServices(const zyl::Ref<IZylDBServices>& services) override;
    void ShowNodeObject(TZylBasicTreeNodeObject* obj) override;
    // Takes the collector off the slip, without a question.
    void DeleteNodeObject(TZylBasicTreeNodeObject* obj) override;

    QPlainTextEdit* MemoComment() const { return memo_; }

private:
    QPlainTextEdit* memo_;
    platform::Query* query_;
};
