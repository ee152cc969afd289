#pragma once
// The flag frame: what the flag means.

#include "viewers/common/Frm_TreeNodeObjects.h"

class QLabel;
namespace platform {
class Query;
}

class TFrameLeksSetelFlagg : public TZylBasicTreeNodeObjectViewerFrame {
    Q_OBJECT
public:
    explicit TFrameLeksSetelFlagg(QObject* owner);

    void SetDBServices(const zyl::Ref<IZylDBServices>& services) override;
    void ShowNodeObject(TZylBasicTreeNodeObject* obj) override;
    // Takes the flag off the slip, without a question.
    void DeleteNodeObject(TZylBasicTreeNodeObject* obj) override;

    QLabel* FlagExplanation() const { return explanation_; }

private:
    QLabel* explanation_;
    platform::Query* query_;
};
