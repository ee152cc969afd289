#pragma once
// The object viewer and the browser it steps through a result list with. Viewers
// are frames of the viewer framework; browsers belong to the windows that list the
// objects. Both are components: references do not free them.

#include "foundation/ZylInterface.h"

#include <QString>
#include <QStringList>

#include <functional>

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

// A browser whose window can show or hide its viewer.
class IZYLObjectViewerBrowser_WithViewerControl : public virtual IZYLObjectViewerBrowser {
public:
    ZYL_INTERFACE_ID("{B8289522-1F8E-11D5-8845-00500440EA8A}")
    virtual bool IsViewerVisible() = 0;
    virtual void SetViewerVisible(bool visible) = 0;
};

// A browser that can take the current object out of its result.
class IZYLObjectViewerBrowser_WithRemoveMethod : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{F25F628B-3DA8-4BA9-B7BF-31CA2252F945}")
    virtual void RemoveCurrentObject() = 0;
};

// Called with the id of an object a replacing insert removes.
using TZylDeleteObjectHandler = std::function<void(const QString& objectId)>;

// A browser that takes new objects into its result: pairs of object id and row id
// between BeginInserts and EndInserts. Position 0 inserts before the current row,
// 1 after it, 2 replaces it (the delete handler removes the object).
class IZYLObjectViewerBrowser_WithInsertMethods : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{0B063E62-B957-11D4-8807-00500440EA8A}")
    virtual void BeginInserts() = 0;
    virtual void AddInsert(const QString& objectId, const QString& rowId) = 0;
    virtual void EndInserts(bool inGivenOrder, int position, const TZylDeleteObjectHandler& deleteHandler) = 0;
};
