#pragma once
// The object viewer and the browser it steps through a result list with. Viewers
// are frames of the viewer framework; browsers belong to the windows that list the
// objects. Both are components: references do not free them.

#include "foundation/ZylInterface.h"

#include <QString>
#include <QStringList>

class IZylDBServices;
class IZYLObjectViewerArgument;
class IZYLObjectViewerBrowser;
class QWidget;

// The host window's close action, which a viewer may change when asked to close.
enum TCloseAction { caNone = 0, caHide = 1, caFree = 2, caMinimize = 3 };

class IZYLObjectViewer : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{A1E1015D-4C12-11D4-87BF-00500440EA8A}")
    virtual void ShowObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>& argument) = 0;
    virtual void ClearObject(bool newObject) = 0;
    // caNone refuses closing.
    virtual void CloseQuery(TCloseAction& action) = 0;
    virtual QWidget* GetControl() = 0;
    virtual zyl::Ref<IZYLObjectViewerBrowser> GetBrowser() = 0;
    virtual void SetBrowser(const zyl::Ref<IZYLObjectViewerBrowser>& browser) = 0;
    // False when there is no further object.
    virtual bool BrowseNext() = 0;
    virtual bool BrowsePrevious() = 0;
};

class IZYLObjectViewerBrowser : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{2E352AB6-4B4B-11D4-87BE-00500440EA8A}")
    // False when the end (or the beginning) was reached.
    virtual bool Next(bool skipSameObject) = 0;
    virtual bool Previous(bool skipSameObject) = 0;
    virtual void BrowseObjects(const QStringList& ids) = 0;
    virtual zyl::Ref<IZylDBServices> GetDBServices() = 0;
};
