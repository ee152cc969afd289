/*
 * Passes the owner to the base frame and sets the object name.
 */
#include "viewers/slips/Fra_LeksSetelViserTil.h"

TFrameLeksSetelViserTil::TFrameLeksSetelViserTil(QObject* owner) : TZylBasicTreeNodeObjectViewerFrame(owner)
{
    setObjectName(QStringLiteral("FrameLeksSetelViserTil"));
}
