#pragma once
// The editor frame base of tree-node objects: each frame sits on a panel of its own in
// its owner's stacked-panel control, and showing an object makes that panel the one
// visible.

#include "viewers/common/U_TreeNodeObjects.h"

#include <QPointer>
#include <QWidget>

class TZylStackedPanel;

class TZylBasicTreeNodeObjectViewerFrame : public QWidget, public IZylBasicTreeNodeObjectViewer {
    Q_OBJECT
public:
    // The owner must be a stacked-panel control (assertion).
    explicit TZylBasicTreeNodeObjectViewerFrame(QObject* owner);

    virtual zyl::Ref<IZylDBServices> GetDBServices() const { return dbServices_; }
    // Frames override it to hand the services on to their datasets and queries.
    virtual void SetDBServices(const zyl::Ref<IZylDBServices>& services);

    // Overrides call the base first, then open their data for the object.
    void ShowNodeObject(TZylBasicTreeNodeObject* obj) override;
    // Overrides call the base first, then delete the row; obj must be the one shown.
    void DeleteNodeObject(TZylBasicTreeNodeObject* obj) override;
    // The first enabled control taking the tab key gets the focus, an edit's text selected.
    void FocusFirstControl() override;

    // The object shown; none once it is freed.
    TZylBasicTreeNodeObject* CurrentObject() const { return currentObject_; }
    TZylStackedPanel* Panel() const { return panel_; }

private:
    QPointer<TZylBasicTreeNodeObject> currentObject_;
    zyl::Ref<IZylDBServices> dbServices_;
    TZylStackedPanel* panel_;
};
