#pragma once
// An action offered to a target as the main window offers it.

#include "schema/Zyl_Actions.h"

#include <utility>

namespace brimlextest {

// Whether the action takes the target and, when it does, whether it is enabled for it
// (it then ran on it).
inline std::pair<bool, bool> offerAction(TZylAction& action, QObject* target) {
    if (!action.HandlesTarget(target))
        return {false, false};
    action.UpdateTarget(target);
    if (action.isEnabled())
        action.ExecuteTarget(target);
    return {true, action.isEnabled()};
}

} // namespace brimlextest
