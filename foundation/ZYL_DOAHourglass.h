#pragma once
// The wait cursor over one database call: a hold of the program's hourglass. Holds
// nest: the cursor shows while any is held. Only the GUI thread holds the hourglass;
// elsewhere a hold does nothing.

#include "foundation/ZylWait.h"

class ZylDOAHourglass {
public:
    explicit ZylDOAHourglass(bool show);
    ZylDOAHourglass(const ZylDOAHourglass&) = delete;
    ZylDOAHourglass& operator=(const ZylDOAHourglass&) = delete;

private:
    zyl::Ref<IZylWait> wait_;
};
