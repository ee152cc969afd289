#pragma once
// The drag object of the meta-dictionary's own lists: articles, or connection rows of one
// connected table, each with the article it belongs to (an article's own id for itself),
// so a list refuses a drop on the article the objects came from.

#include "schema/ZYL_TableObjectsDragObject.h"

#include <QStringList>

class TZylMetaordbokSubObjectDragObject : public TZylTableObjectsDragObject {
    Q_OBJECT
public:
    TZylMetaordbokSubObjectDragObject(QWidget* control, TZylMetaData_Table* table);

    // One entry per object id, in the same order.
    QStringList SourceArticles;
};
