#pragma once
// Drag objects that carry a query instead of objects: the drop target reads the
// table and the query text and searches itself.

#include "platform/DragControlObject.h"

#include <QString>

class TZylQueryDragObject : public platform::DragControlObject {
    Q_OBJECT
public:
    using platform::DragControlObject::DragControlObject;

    virtual int GetTableID() = 0;
    virtual QString GetQuery() = 0;
};

class TZylStandardQueryDragObject : public TZylQueryDragObject {
    Q_OBJECT
public:
    TZylStandardQueryDragObject(QWidget* control, const QString& query, int tableId)
        : TZylQueryDragObject(control), query_(query), tableId_(tableId) {}

    int GetTableID() override { return tableId_; }
    QString GetQuery() override { return query_; }

private:
    QString query_;
    int tableId_;
};
