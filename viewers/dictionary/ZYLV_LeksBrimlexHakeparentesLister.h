#pragma once
// The twelve lists of the bracket-part sub-editor as data: per list its view and select,
// key and sequence, master list and link field, the node type of its rows and the section
// root they hang under, its tab page, its move procedure, the error of a row the tree
// names but the list lacks, its fields' labels and required flags, and its grid with the
// columns shown. The frame builds, locates and keeps the tree in step from this table.

#include "foundation/ZylGridColumn.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeNodeImp.h"

#include <QList>
#include <QString>

namespace hakeparentes {

// The lists in their table order; the frame's datasets and grids are indexed by it.
enum Liste {
    Uttale,
    EldreKjelder,
    AltSkrift,
    AltSkrForm,
    AltSkriftKjelde,
    Maalfoere,
    MaalfoereUnderkategori,
    MaalfoereForm,
    MaalfoereKjelde,
    EtymSpraak,
    EtymTilvising,
    EtymLitt,
    ListeCount
};

// The tab pages in their order.
enum Side { SideUttale, SideEldreKjelde, SideAvvikandeSkriftform, SideMaalfoereformar, SideEtymologi, SideCount };

struct Kolonne {
    const char* field;
    const char* caption;
    int width; // 0: the grid's default
    TZylGridColumnClass columnClass = TZylGridColumnClass::Mask;
    bool readOnly = false;
};

struct ListeOppsett {
    const char* dataSet;       // object name of the dataset
    const char* grid;          // object name of the grid
    const char* view;
    const char* sql;
    const char* key;           // key field, filled from the sequence
    const char* sequence;
    int master;                // index of the master list; -1: the host's article dataset
    const char* masterField;   // link field, named alike in master and detail
    BrimlexNode rowType;
    BrimlexNode sectionRoot;
    Side page;
    const char* moveProcedure; // in package rediger; nullptr: the list does not move
    const char* locateError;
    bool clientOrder;          // REKKEFOLGE from the client when the row is made
    QList<const char*> required;
    QList<QPair<const char*, const char*>> labels;
    QList<Kolonne> columns;    // shown, in order
    QList<const char*> tagFields; // text fields "<ordform>" may be set in
    bool allowAppend;
    bool allowDelete;
};

const ListeOppsett& Oppsett(int liste);
// 1 for a list under the article, one more for each master list above it.
int Nivaa(int liste);
// The page holding a section root's lists; -1 for another node type.
int SideForRot(const zyl::Ref<IZylTreeNodeType>& type);
// The list whose rows are nodes of that type; -1 for another type.
int ListeForNodeType(const zyl::Ref<IZylTreeNodeType>& type);

} // namespace hakeparentes
