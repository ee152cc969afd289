#pragma once
// Services that work on another services' session, for a viewer embedded in a window
// whose session it shares (and so sees that window's uncommitted rows). Every call goes
// to the other services, with one difference: the open transaction is the window's
// work, not the viewer's, so HasPendingChanges counts only the viewer's own datasets.
// The Oracle and session interfaces are answered when the other services answer them.

#include "foundation/ZYL_DOABasis.h"

class TZylSharedSessionDBServices final : public zyl::InterfacedObject, public IZylOracleDOADBServices {
public:
    explicit TZylSharedSessionDBServices(const zyl::Ref<IZylDBServices>& shared);

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    ZYL_DOA_DB_SERVICES_OVERRIDES

private:
    IZylOracleDBServices* oracle() const;
    IZylOracleDOADBServices* doa() const;

    zyl::Ref<IZylDBServices> shared_;
    zyl::Ref<IZylOracleDBServices> oracle_;
    zyl::Ref<IZylOracleDOADBServices> doa_;
};
