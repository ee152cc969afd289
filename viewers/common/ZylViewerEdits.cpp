/*
 * Ends an owner's edits by commit or rollback, touching the transaction only when changes are
 * pending.
 */
#include "viewers/common/ZylViewerEdits.h"

#include <exception>

void ZylCommitViewerEdits(IZylDBServices* services, QObject* owner)
{
    // If posting throws, the commit below is never reached.
    services->PostEdits(owner);
    if (services->HasPendingChanges(owner, true))
        services->Commit();
}

void ZylDiscardViewerEdits(IZylDBServices* services, QObject* owner)
{
    try {
        services->CancelEdits(owner);
    } catch (const std::exception&) {
        // Whatever could not be cancelled goes with the rollback.
    }
    if (services->HasPendingChanges(owner, true))
        services->Rollback();
}
