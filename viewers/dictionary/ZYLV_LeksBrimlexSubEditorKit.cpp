#include "viewers/dictionary/ZYLV_LeksBrimlexSubEditorKit.h"

#include "foundation/ZylGrid.h"
#include "platform/DataSet.h"
#include "platform/Field.h"

QString FieldText(platform::DataSet* dataSet, const char* field) {
    return dataSet->fieldByName(QString::fromLatin1(field))->asString();
}

bool HasCurrentRecord(platform::DataSet* dataSet) {
    return dataSet->isActive() && dataSet->recNo() > 0 && dataSet->recordCount() > 0;
}

bool IsEditing(platform::DataSet* dataSet) {
    return dataSet->state() == platform::dsEdit || dataSet->state() == platform::dsInsert;
}

TZylGridColumn* AddGridColumn(TZylGrid* grid, const char* field, const QString& caption, int width, bool visible,
                              TZylGridColumnClass columnClass) {
    TZylGridColumn* column = grid->createColumn(columnClass);
    column->setFieldName(QString::fromLatin1(field));
    column->setCaption(caption);
    if (width > 0)
        column->setWidth(width);
    column->setVisible(visible);
    return column;
}
