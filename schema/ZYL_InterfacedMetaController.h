#pragma once
// The meta controller reached through an interface, for viewer packages and other code
// that must not depend on the controller's class.

#include "foundation/ZylInterface.h"

#include <QString>

class IZylBrowseTableArguments;
class IZylDBList;
class IZYLObjectViewerArgument;
class TImageList;
class TZYLGUIController;
class TZYL_MetaController;
class TZylMetaData_Table;

// The base of the meta-controller interfaces; it has no identity of its own.
class IZYLMetaController : public virtual zyl::IUnknown {
};

class IZYLMetaControllerEx : public IZYLMetaController {
public:
    ZYL_INTERFACE_ID("{DDEFA7D2-55C5-11D6-90F7-0004761B9FAF}")
    virtual bool GetActive() = 0;
    virtual void SetActive(bool active) = 0;
    virtual TZYLGUIController* GetGUIController() = 0;
    virtual void SetGUIController(TZYLGUIController* controller) = 0;
    // Withdrawn: every call fails.
    virtual TImageList* GetImages() = 0;
    virtual TImageList* GetSmallImages() = 0;
    virtual TImageList* GetLargeImages() = 0;
    virtual void BrowseTable(const zyl::Ref<IZylBrowseTableArguments>& arguments) = 0;
    virtual void BrowseTableByName(const QString& name, const QString& schema) = 0;
    virtual void BrowseObject(TZylMetaData_Table* table, const QString& objectId,
                              const zyl::Ref<IZYLObjectViewerArgument>& argument) = 0;
    virtual void ShowList(const zyl::Ref<IZylDBList>& list) = 0;
    // The wrapped controller, possibly none.
    virtual TZYL_MetaController* GetMetaController() = 0;
    virtual void SetMetaController(TZYL_MetaController* controller) = 0;
};
