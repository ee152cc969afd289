#pragma once
// What a request to browse a table carries: the table, the database services of the
// window to open (a clone of the meta controller's when the caller brings none) and,
// once the window is open, the browser it hands back.

#include "foundation/ZylInterface.h"

class IZylDBServices;
class IZYLObjectViewerBrowser;
class TZylMetaData_Table;

// A method (code and instance) carried along for callers outside the program.
struct TZylMethodPointer {
    void* code = nullptr;
    void* data = nullptr;
};

class IZylBrowseTableArguments : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{A1E10159-4C12-11D4-87BF-00500440EA8A}")
    virtual TZylMetaData_Table* GetTable() = 0;
    virtual zyl::Ref<IZYLObjectViewerBrowser> GetBrowser() = 0;
    virtual void SetBrowser(const zyl::Ref<IZYLObjectViewerBrowser>& browser) = 0;
    virtual TZylMethodPointer GetCallback() = 0;
    virtual void SetCallback(const TZylMethodPointer& callback) = 0;
    virtual void SetDBServices(const zyl::Ref<IZylDBServices>& services) = 0;
    virtual zyl::Ref<IZylDBServices> GetDBServices() = 0;
};

class TZylBrowseTableArguments : public zyl::InterfacedObject, public IZylBrowseTableArguments {
public:
    // The table must be given; the services may be empty.
    TZylBrowseTableArguments(TZylMetaData_Table* table, const zyl::Ref<IZylDBServices>& services);

    bool queryInterface(const zyl::Guid& iid, void** out) override;
    TZylMetaData_Table* GetTable() override { return table_; }
    zyl::Ref<IZYLObjectViewerBrowser> GetBrowser() override;
    void SetBrowser(const zyl::Ref<IZYLObjectViewerBrowser>& browser) override;
    TZylMethodPointer GetCallback() override { return callback_; }
    void SetCallback(const TZylMethodPointer& callback) override { callback_ = callback; }
    void SetDBServices(const zyl::Ref<IZylDBServices>& services) override;
    zyl::Ref<IZylDBServices> GetDBServices() override;

protected:
    ~TZylBrowseTableArguments() override;

private:
    TZylMetaData_Table* table_;
    zyl::Ref<IZylDBServices> services_;
    zyl::Ref<IZYLObjectViewerBrowser> browser_;
    TZylMethodPointer callback_;
};
