#pragma once
// What the running program offers viewer packages and its windows: the application
// interface, its events and viewer factory, and the data a package gets when asked to
// create a viewer. The main data module implements the first three.

#include "foundation/ZylInterface.h"
#include "foundation/ZylMethod.h"

#include <QString>

class IZylDBServices;
class IZylDirectoryController;
class IZylOperationHandler;
class IZyl_DBregister;
class IZYLPostOfficeEx;
class IZYLMetaControllerEx;
class IZYLMetaData;
class IZYLObjectViewer;
class QObject;
class TZYL_MetaController;
class TZylObjectViewerClass;

namespace platform {
class Session;
}

// Idle handler (sender; done) and notify handler (sender).
using TZylIdleEvent = ZylMethod<QObject*, bool&>;
using TZylNotifyHandler = ZylMethod<QObject*>;

// Handler lists of the application; reached through IZylApplication.GetApplicationEvents
// (it has no identity of its own to be asked for).
class IZylApplicationEvents : public virtual zyl::IUnknown {
public:
    virtual void AddIdleHandler(const TZylIdleEvent& handler) = 0;
    virtual void RemoveIdleHandler(const TZylIdleEvent& handler) = 0;
    virtual void AddEnterSizeMoveHandler(const TZylNotifyHandler& handler) = 0;
    virtual void RemoveEnterSizeMoveHandler(const TZylNotifyHandler& handler) = 0;
    virtual void AddExitSizeMoveHandler(const TZylNotifyHandler& handler) = 0;
    virtual void RemoveExitSizeMoveHandler(const TZylNotifyHandler& handler) = 0;
    // Windows call these when the user starts and ends moving or sizing them.
    virtual void NotifyEnterSizeMove(QObject* sender) = 0;
    virtual void NotifyExitSizeMove(QObject* sender) = 0;
};

class IZylViewerFactory : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{BFB4EE48-5298-11D6-90F5-0004761B9FAF}")
    // The registered viewer with the smallest priority among those the packages offer;
    // with a viewer name only viewers of that name (case ignored). None when no viewer fits.
    virtual zyl::Ref<IZYLObjectViewer> CreateViewer(QObject* owner, const zyl::Ref<IZYLMetaControllerEx>& metaController,
                                                    int tableId, const QString& viewerName) = 0;
    // Always none.
    virtual zyl::Ref<IZYLObjectViewer> GetViewer(int ignored) = 0;
    // Reloads the table-to-viewer registry from the database.
    virtual void RegisterViewers() = 0;
    // Empties the registry and the package list.
    virtual void UnRegisterViewers() = 0;
};

class IZylApplication : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{BFB4EE43-5298-11D6-90F5-0004761B9FAF}")
    virtual zyl::Ref<IZYLMetaControllerEx> GetMetaController() = 0;
    virtual zyl::Ref<IZYLMetaData> GetMetaData() = 0;
    // The handle of the explorer's one directory controller.
    virtual zyl::Ref<IZylDirectoryController> GetDirectoryController() = 0;
    virtual zyl::Ref<IZylViewerFactory> GetViewerFactory() = 0;
    // The services of the main session.
    virtual zyl::Ref<IZylDBServices> GetDBServices() = 0;
    virtual zyl::Ref<IZylApplicationEvents> GetApplicationEvents() = 0;
    virtual zyl::Ref<IZYLPostOfficeEx> GetPostOffice() = 0;
    // The settings kept in the database, over the main session.
    virtual zyl::Ref<IZyl_DBregister> GetDBRegister() = 0;
    // A new session logged on like the main session; the caller owns it.
    virtual platform::Session* CreateSession() = 0;
    // Gives the handler to every operation of that exact name (case counts); false when
    // none bears it.
    virtual bool SetOperationHandler(const QString& name, const zyl::Ref<IZylOperationHandler>& handler) = 0;
    // Logs the session on as a clone of the main session.
    virtual void LogonSession(platform::Session* session) = 0;
    virtual void AddIdleHandler(const TZylIdleEvent& handler) = 0;
    virtual void RemoveIdleHandler(const TZylIdleEvent& handler) = 0;
};

// The arguments of a viewer creation, from the host to a package.
class IZylViewerCreationData : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{BFB4EE46-5298-11D6-90F5-0004761B9FAF}")
    virtual void SetMetaController(TZYL_MetaController* metaController) = 0;
    virtual TZYL_MetaController* GetMetaController() = 0;
    virtual void SetTableId(int tableId) = 0;
    virtual int GetTableId() = 0;
    virtual void SetOwner(QObject* owner) = 0;
    virtual QObject* GetOwner() = 0;
};

// What a viewer package offers the host.
class IZYLDynamicLoadPackage : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{BFB4EE47-5298-11D6-90F5-0004761B9FAF}")
    virtual zyl::Ref<IZYLObjectViewer> CreateViewer(const QString& viewerName,
                                                    const zyl::Ref<IZylViewerCreationData>& data) = 0;
    virtual bool HasViewer(const QString& viewerName) = 0;
    virtual QString GetViewerNames() = 0;
    virtual void ReservedOperation() = 0;
};

// What the package object offers the package's own code; it has no identity of its own
// and is handed out directly as the package interface.
class IZylDynamicLoadPackageEx : public IZYLDynamicLoadPackage {
public:
    // The class's index; a class already added keeps its index.
    virtual int AddViewerClass(const TZylObjectViewerClass& viewerClass) = 0;
    // Both must be given.
    virtual void AddOperationHandler(const QString& operationName, const zyl::Ref<IZylOperationHandler>& handler) = 0;
    // Gives every handler added so far to the application, in order of addition.
    virtual void RegisterOperations(const zyl::Ref<IZylApplication>& application) = 0;
    // No other reference than the package's own, and no handler held elsewhere.
    virtual bool CanUnload() = 0;
    // An assertion unless the package's own reference is the only one.
    virtual void CheckRefCount() = 0;
};

// The main data module's application interface; an assertion when there is none.
zyl::Ref<IZylApplication> GetZylApplication();
