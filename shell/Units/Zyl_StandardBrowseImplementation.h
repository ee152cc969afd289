#pragma once
// The standard browse implementation: the window that serves a request to browse a
// table or show a stored list. The program registers it with ZylSetBrowseImplementation
// after start-up.

#include "schema/ZYL_MetaController.h"

class TZYLStandardBrowseImplementation : public zyl::InterfacedObject, public IZylBrowseImplementation {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    // Object tables open the search-and-list window, reference tables the reference-table
    // editor, other kinds nothing.
    void BrowseTable(TZYL_MetaController* metaController, const zyl::Ref<IZylBrowseTableArguments>& arguments) override;
    void BrowseList(TZYL_MetaController* metaController, const zyl::Ref<IZylDBList>& list) override;
};
