#pragma once
// The standard GUI controller: hands browse requests to the application's event, or
// else to the registered browse implementation, and asks the application for viewers.

#include "schema/ZYL_MetaController.h"

#include <functional>

using TBrowseTableEvent = std::function<void(const zyl::Ref<IZylBrowseTableArguments>& arguments)>;
using TCreateViewerEvent =
    std::function<void(TZylMetaData_Table* table, TObjectViewerState state, zyl::Ref<IZYLObjectViewer>& viewer)>;

class TZYLStandardGUIController : public TZYLGUIController {
public:
    using TZYLGUIController::TZYLGUIController;

    TBrowseTableEvent OnBrowseTable;
    TCreateViewerEvent OnCreateViewer;

    void BrowseTable(const zyl::Ref<IZylBrowseTableArguments>& arguments) override;
    void ShowList(const zyl::Ref<IZylDBList>& list) override;
    zyl::Ref<IZYLObjectViewer> CreateViewer(TZylMetaData_Table* table, TObjectViewerState state) override;
};
