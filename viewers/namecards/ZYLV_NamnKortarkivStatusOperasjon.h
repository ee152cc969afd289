#pragma once
// "ZYL_NAMN_KORTARKIV_VRAE_STATUS": one status for many cards chosen in a list, through
// "Sett status", on a cloned session of its own. The changes of the cards done are
// committed at the end, and also when the user stops after a refusal ("Avbryt"); a
// cancelled dialog changes nothing.

#include "schema/ZYL_OperationSystem.h"

class TZYLNamnKortarkivSetStatusOperations final : public TZylOperationBase {
public:
    void Execute(const zyl::Ref<IZylOperationArguments>& arguments) override;
};

namespace zylnamnkortarkiv {

inline constexpr char SetStatusOperationName[] = "ZYL_NAMN_KORTARKIV_VRAE_STATUS";

// The unit's initialization: registers the handler with the package.
void RegisterStatusOperationHandler();

} // namespace zylnamnkortarkiv
