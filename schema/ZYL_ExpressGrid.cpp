/*
 * Makes and adjusts grid columns from metadata, and collects the keys of selected rows. Columns
 * come about in two ways: a layout replaces them all and binds them to the dataset by position,
 * while a table's fields are matched by name to columns that may already exist. Apart from the
 * making of a single column, the functions need a grid with a data source and a dataset behind it,
 * which dataSetOf checks.
 */
#include "schema/ZYL_ExpressGrid.h"

#include "foundation/L1ExpressGrid.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "schema/ZYL_FieldLayoutInterfaces.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_TableObjectIterators.h"

using platform::DataSet;

namespace {

// Checks each link from grid to dataset, so callers can use the result without a null check.
DataSet* dataSetOf(TZylGrid* grid) {
    ZYL_ASSERT(grid);
    ZYL_ASSERT(grid->dataSource());
    DataSet* dataSet = grid->dataSource()->dataSet();
    ZYL_ASSERT(dataSet);
    return dataSet;
}

// The fields the query builder selected, without the ROWID it may put first.
QList<platform::Field*> selectedFields(DataSet* dataSet) {
    // Leaving out ROWID keeps positions in step with the layout: ROWID, NAVN, STED becomes NAVN,
    // STED, and layout entry 0 meets NAVN.
    QList<platform::Field*> fields;
    for (int i = 0; i < dataSet->fieldCount(); ++i)
        if (!dataSet->field(i)->isRowId())
            fields.append(dataSet->field(i));
    return fields;
}

} // namespace

void ZylExpressGrid_GetSelectedObjectIDs(TZylGrid* grid, TZylMetaData_Table* table, const QString& keyFieldName,
                                         zyl::Ref<IZylTableObjectIterator>* iterator) {
    ZYL_ASSERT(table);
    ZYL_ASSERT(iterator);
    // Looked up once before the walk. The field gives the value of the dataset's current record,
    // so the same pointer yields a new key for each selected row.
    platform::Field* key = dataSetOf(grid)->findField(keyFieldName);
    ZYL_ASSERT(key);
    zyl::Ref<TZylSimpleTableObjectIterator> result(new TZylSimpleTableObjectIterator);
    L1ExpressGrid_ForEachSelectedRecord(grid, [&] { result->Add(table, key->asString()); });
    *iterator = zyl::Ref<IZylTableObjectIterator>(result.get());
}

TZylGridColumn* ZylExpressGrid_CreateColumnForField(TZylGrid* grid, TZylMetaData_Field* field,
                                                    const TZylGetGraphicClassEvent& onGetGraphicClass) {
    ZYL_ASSERT(grid);
    ZYL_ASSERT(field);
    if (const TZylMetaData_ImageInfoForField* picture = field->GetImageInfo()) {
        TZylGridColumn* column = grid->createColumn(TZylGridColumnClass::Graphic);
        // A BMP picture is left to the column. In another format, such as JPG, the column is told
        // to draw it itself, and only then is the callback attached, if there is one.
        const bool drawsItself = !picture->SameFormat(QStringLiteral("BMP"));
        column->setDrawsPicturesItself(drawsItself);
        if (drawsItself && onGetGraphicClass)
            column->setOnGetGraphicClass(onGetGraphicClass);
        return column;
    }
    // Reached only for fields without picture information, so a picture field becomes a graphic
    // column whatever its field type.
    const platform::TFieldType type = field->GetFieldType();
    const bool longText = type == platform::ftMemo || type == platform::ftOraClob;
    return grid->createColumn(longText ? TZylGridColumnClass::Memo : TZylGridColumnClass::Mask);
}

void ZylExpressGrid_CreateColumnsFromLayout(TZylGrid* grid, IZylMetaData_FieldsInLayout* fields,
                                            IZYLMetaData* metaData,
                                            const TZylGetGraphicClassEvent& onGetGraphicClass) {
    ZYL_ASSERT(fields);
    ZYL_ASSERT(metaData);
    const QList<platform::Field*> dataSetFields = selectedFields(dataSetOf(grid));
    // The dataset may have more fields than the layout; the surplus at the end gets no column.
    // Fewer would make the lookup by position run past the list.
    ZYL_ASSERT(dataSetFields.size() >= fields->GetCount());
    grid->beginUpdate();
    grid->destroyColumns();
    for (int i = 0; i < fields->GetCount(); ++i) {
        TZylMetaData_Field* field = fields->GetItem(i)->GetField();
        ZYL_ASSERT(field);
        TZylGridColumn* column = ZylExpressGrid_CreateColumnForField(grid, field, onGetGraphicClass);
        column->setCaption(field->GetDisplayName());
        // The name is taken from the dataset, not the metadata, so the column still binds when the
        // query names the field differently.
        column->setFieldName(dataSetFields.at(i)->fieldName());
        // Zero means no default width, and the column keeps the one it was created with.
        if (field->GetDefaultWidth() != 0)
            column->setWidth(field->GetDefaultWidth());
    }
    grid->endUpdate();
}

// A table field with no column gets none: an unbound column would only show blanks.
void ZylExpressGrid_ApplyTableMetadata(TZylGrid* grid, TZylMetaData_Table* table) {
    ZYL_ASSERT(table);
    DataSet* dataSet = dataSetOf(grid);
    // Columns are made from the dataset only when the grid has none; existing ones are kept and
    // just get new captions and widths.
    if (grid->columnCount() == 0)
        L1ExpressGrid_CreateColumnsFromDataset(grid, dataSet, false);
    grid->beginUpdate();
    for (int i = 0; i < table->GetFieldCount(); ++i) {
        TZylMetaData_Field* field = table->GetField(i);
        TZylGridColumn* column = grid->columnByFieldName(field->Name());
        if (!column)
            continue;
        column->setCaption(field->GetDisplayName());
        if (field->HasDefaultWidth())
            column->setWidth(field->GetDefaultWidth());
    }
    grid->endUpdate();
}
