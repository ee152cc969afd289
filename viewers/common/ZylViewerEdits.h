#pragma once
// Ending a viewer's edits in its services' open transaction, for viewers whose frames edit
// datasets owned by the viewer.

#include "foundation/ZYL_Basis.h"

class QObject;

// Posts the owner's open edits and commits when the services hold changes of the owner's.
void ZylCommitViewerEdits(IZylDBServices* services, QObject* owner);
// Cancels the owner's open edits and rolls back what the services still hold of the
// owner's; an edit that cannot be cancelled goes with the rollback.
void ZylDiscardViewerEdits(IZylDBServices* services, QObject* owner);
