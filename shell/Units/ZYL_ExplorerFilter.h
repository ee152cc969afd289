#pragma once
// What an explorer's list shows: a caption for the filter choice and the accept method
// the list viewer asks for each content object (never for sub-directories). Subclasses
// point OnFilter at their own routine.

#include "shell/Units/ZYL_Explorer.h"

#include <QString>

class TZylDirectoryFilter {
public:
    virtual ~TZylDirectoryFilter() = default;

    QString Caption;
    TZylDirectoryFilterEvent OnFilter;
};
