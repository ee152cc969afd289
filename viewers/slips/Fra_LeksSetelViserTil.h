#pragma once
// The cross-reference frame: an empty panel. Cross references are edited in the tree and
// delete their own rows.

#include "viewers/common/Frm_TreeNodeObjects.h"

class TFrameLeksSetelViserTil : public TZylBasicTreeNodeObjectViewerFrame {
    Q_OBJECT
public:
    explicit TFrameLeksSetelViserTil(QObject* owner);
};
