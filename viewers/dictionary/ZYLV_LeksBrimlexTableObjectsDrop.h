#pragma once
// Connects a grid to the program's drag engine for drags of table objects: the grid
// answers a drag of one table's ids with the given test and hands a drop to the given
// action. Any other drag is refused.

#include <QString>
#include <QStringList>

#include <functional>

class TZylGrid;
class TZylGridDropTarget;

// Whether a drag of `count` objects of the table is taken.
using TLeksBrimlexTableObjectsAccept = std::function<bool(int tableId, int count)>;
// Takes the dropped objects' keys (as the drag carries them) of the table.
using TLeksBrimlexTableObjectsDrop = std::function<void(int tableId, const QStringList& objectKeys)>;

TZylGridDropTarget* ConnectTableObjectsDrop(TZylGrid* grid, TLeksBrimlexTableObjectsAccept accepts,
                                            TLeksBrimlexTableObjectsDrop drop);
