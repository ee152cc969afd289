#pragma once
// The base frame of every object viewer. A viewer shows one object of one table inside
// a host window; the host reaches it only through IZYLObjectViewer and
// IZYLObjectViewerActivation, and the viewer reaches its session through the browser
// the host attaches. Frames are components: references never free them, their owner does.

#include "foundation/ZylObjectViewer.h"

#include <QWidget>

class IZylDBServices;
class TZYL_MetaController;
class TZylMetaData_Table;

// Asked before the host moves the focus to or away from a viewer; a flag left
// unchanged allows the change.
class IZYLObjectViewerActivation : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{BFE80553-6EDA-11D5-8876-00500440EA8A}")
    virtual void CanActivate(bool& allow) = 0;
    virtual void CanDeactivate(bool& allow) = 0;
};

// Numbers the frames created in this process, so several viewers of one class can
// live under one owner with different names.
extern int ViewerFrameCounter;

class TZylObjectViewerFrame : public QWidget,
                              public zyl::OwnedInterfacedObject,
                              public IZYLObjectViewer,
                              public IZYLObjectViewerActivation {
    Q_OBJECT
public:
    // The constructor is the viewer's creation for a table: derived viewers create
    // their own datasets and controls in theirs. A widget owner becomes the parent;
    // any other owner frees the frame when it goes.
    TZylObjectViewerFrame(QObject* owner, TZYL_MetaController* metaController, int tableId);
    ~TZylObjectViewerFrame() override;

    // The object viewer; each slot dispatches to the virtual operation below.
    void ShowObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>& argument) override;
    void ClearObject(bool newObject) override;
    void CloseQuery(TCloseAction& action) override;
    QWidget* GetControl() override;
    zyl::Ref<IZYLObjectViewerBrowser> GetBrowser() override;
    // An empty browser only releases the old one.
    void SetBrowser(const zyl::Ref<IZYLObjectViewerBrowser>& browser) override;
    bool BrowseNext() override;
    bool BrowsePrevious() override;

    void CanActivate(bool& allow) override;
    void CanDeactivate(bool& allow) override;

    // The services of the attached browser, or none.
    zyl::Ref<IZylDBServices> GetBrowserDBServices();
    // Viewers on a session of their own override this.
    virtual zyl::Ref<IZylDBServices> GetDBServices();

    TZylMetaData_Table* Table() const { return table_; }

    bool queryInterface(const zyl::Guid& iid, void** out) override;

protected:
    // For derived frames whose form carries its own name.
    TZylObjectViewerFrame(QObject* owner, TZYL_MetaController* metaController, int tableId, const QString& formName);

    // Called when a browser (not an empty one) was attached.
    virtual void BrowserChanged() {}
    // True, after telling the user once, when the table no longer holds the object (a
    // stale list offers ids another session deleted). A table without a single-field key,
    // an id the key's type refuses or a failed look-up counts as present: the viewer's
    // own loading then says what is wrong.
    bool ReportObjectGone(const QString& objectId);
    // Tells the user that the object shown for is no longer there.
    static void TellObjectGone();

private:
    zyl::Ref<IZYLObjectViewerBrowser> browser_;
    TZylMetaData_Table* table_ = nullptr;
};
