/*
 * Keeps the table, services, browser and callback of one browse request, so that the window that
 * opens can pass its browser back to the requester through the same object.
 */
#include "schema/ZYL_BrowseTableArguments.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylObjectViewer.h"

TZylBrowseTableArguments::TZylBrowseTableArguments(TZylMetaData_Table* table,
                                                   const zyl::Ref<IZylDBServices>& services)
    : table_(table), services_(services)
{
    // The table cannot be replaced later, as there is no setter for it, so it is checked here
    // once.
    ZYL_ASSERT(table);
}

TZylBrowseTableArguments::~TZylBrowseTableArguments() = default;

bool TZylBrowseTableArguments::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylBrowseTableArguments>(this, iid, out)
        || InterfacedObject::queryInterface(iid, out);
}

zyl::Ref<IZYLObjectViewerBrowser> TZylBrowseTableArguments::GetBrowser()
{
    return browser_;
}

void TZylBrowseTableArguments::SetBrowser(const zyl::Ref<IZYLObjectViewerBrowser>& browser)
{
    browser_ = browser;
}

// Replaces the services given at construction; an empty reference leaves the request without any.
void TZylBrowseTableArguments::SetDBServices(const zyl::Ref<IZylDBServices>& services)
{
    services_ = services;
}

zyl::Ref<IZylDBServices> TZylBrowseTableArguments::GetDBServices()
{
    return services_;
}
