#pragma once
// Grid columns made from the metadata (a field layout or a table's fields) and the
// selected rows of a grid as table objects.

#include "foundation/ZylInterface.h"

#include <QString>

#include <functional>

class IZYLMetaData;
class IZylMetaData_FieldsInLayout;
class IZylTableObjectIterator;
class TZylGrid;
class TZylGridColumn;
class TZylMetaData_Field;
class TZylMetaData_Table;
using TZylGetGraphicClassEvent = std::function<QByteArray(const TZylGridColumn&, const QByteArray&)>;

// A new iterator over the selected rows, in selection order: the table and the key
// field's text of each. The dataset stays on the last selected row.
void ZylExpressGrid_GetSelectedObjectIDs(TZylGrid* grid, TZylMetaData_Table* table, const QString& keyFieldName,
                                         zyl::Ref<IZylTableObjectIterator>* iterator);
// A memo column for long text, a graphic column for a picture field, else a plain one.
TZylGridColumn* ZylExpressGrid_CreateColumnForField(TZylGrid* grid, TZylMetaData_Field* field,
                                                    const TZylGetGraphicClassEvent& onGetGraphicClass);
// The grid's columns replaced by one per layout entry, bound to the dataset's fields
// position by position (the dataset's ROWID, when selected, is passed over).
void ZylExpressGrid_CreateColumnsFromLayout(TZylGrid* grid, IZylMetaData_FieldsInLayout* fields,
                                            IZYLMetaData* metaData,
                                            const TZylGetGraphicClassEvent& onGetGraphicClass);
// Captions and default widths of the table's fields on the columns bound to them.
void ZylExpressGrid_ApplyTableMetadata(TZylGrid* grid, TZylMetaData_Table* table);
