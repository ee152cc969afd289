#pragma once
// The base of the slip frames that edit a row of their own dataset in the viewer's open
// transaction (the viewer's "Lagre" commits, so nothing commits on post) and delete it
// through a query of their own; both work on the session the frame is given.

#include "viewers/common/Frm_TreeNodeObjects.h"

class TZylDataSource;
namespace platform {
class DataSet;
class Query;
} // namespace platform

class TFrameLeksSetelEdit : public TZylBasicTreeNodeObjectViewerFrame {
    Q_OBJECT
public:
    explicit TFrameLeksSetelEdit(QObject* owner);

    void SetDBServices(const zyl::Ref<IZylDBServices>& services) override;

    platform::DataSet* DataSet() const { return dataSet_; }

protected:
    platform::DataSet* const dataSet_;
    TZylDataSource* const source_;
    platform::Query* const deleteQuery_;
};
