#pragma once
// The filters of the open and save dialogs over the database explorer. They sort objects
// by kind (list row with its shortcut type, search-form entry, anything else) and by
// whether the metadata of the object's directory knows its table.

#include "shell/Units/ZYL_ExplorerFilter.h"

// "All objekter": everything.
class TZylDirectoryFilterDisplayAllObjects : public TZylDirectoryFilter {
public:
    TZylDirectoryFilterDisplayAllObjects();
};

// "Kjente listetyper": directory shortcuts, and lists or list shortcuts of a known table.
class TZylDirectoryFilterDisplayKnownLists : public TZylDirectoryFilter {
public:
    TZylDirectoryFilterDisplayKnownLists();
};

// "Kjente søkeskjema": search forms of a known table, as entries or shortcuts, and
// directory shortcuts.
class TZylDirectoryFilterDisplayAllSearchObjects : public TZylDirectoryFilter {
public:
    TZylDirectoryFilterDisplayAllSearchObjects();
};

// "Kjente objekter": search-form entries and every list row of a known table, and
// directory shortcuts.
class TZylDirectoryFilterDisplayKnownObjects : public TZylDirectoryFilter {
public:
    TZylDirectoryFilterDisplayKnownObjects();
};

// The lists a window may save into: directory shortcuts, and lists or list shortcuts of
// exactly TableId whose query kind is ListKind. Kind 0 is captioned "Plukkliste", kind 2
// "Søkeliste"; kind 1 keeps the caption it had.
class TZylDirectoryFilterSaveInListOfTableType : public TZylDirectoryFilter {
public:
    TZylDirectoryFilterSaveInListOfTableType();

    int GetTableId() const { return TableId; }
    void SetTableId(int id) { TableId = id; }
    int GetListKind() const { return ListKind; }
    void SetListKind(int kind);

private:
    int TableId = 0;
    int ListKind = 0;
};
