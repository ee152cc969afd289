#pragma once
// The report catalogue of a metadata object. Only connecting is declared so far; the
// reports themselves come with their own unit.

#include "foundation/ZylInterface.h"

class IZylDBServices;

class IZylReports : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{E1EDC5A3-B7CC-4C8D-A21E-FBA96BB252B9}")
    // Keeps the services the catalogue reads its reports through.
    virtual void Connect(const zyl::Ref<IZylDBServices>& dbServices) = 0;
};

zyl::Ref<IZylReports> CreateReports();
