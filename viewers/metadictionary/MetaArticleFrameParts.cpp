/*
 * Builds the datasets, queries, labels and grammar grid that the frames share, already configured.
 * A frame makes an edited dataset once and then calls OpenFor for each new key, while a grammar
 * dataset follows its master's current row instead. GrammarGrid shows such a dataset through a
 * data source and fills its drop-down from a separate lookup dataset.
 */
#include "viewers/metadictionary/MetaArticleFrameParts.h"

#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/FieldType.h"
#include "platform/Query.h"

#include <QHeaderView>
#include <QLabel>

namespace metaframe {

platform::DataSet* EditedDataSet(QObject* parent, const char* sql, const char* keyVariable)
{
    auto* dataSet = new platform::DataSet(parent);
    dataSet->setObjectName(QStringLiteral("DataSet"));
    dataSet->setSql(QString::fromUtf8(sql));
    dataSet->declareVariable(QString::fromLatin1(keyVariable), platform::otInteger);
    dataSet->setCommitOnPost(false);
    return dataSet;
}

platform::Query* KeyQuery(QObject* parent, const char* sql, const char* keyVariable)
{
    auto* query = new platform::Query(parent);
    query->setObjectName(QStringLiteral("Query"));
    query->setSql(QString::fromUtf8(sql));
    query->declareVariable(QString::fromLatin1(keyVariable), platform::otInteger);
    return query;
}

void OpenFor(platform::DataSet* dataSet, const char* keyVariable, int key)
{
    // The order matters: closed first, the dataset runs its statement again on opening, now with
    // the new key. The variable must be the one declared when the dataset was made.
    dataSet->close();
    dataSet->setVariable(QString::fromLatin1(keyVariable), key);
    dataSet->open();
}

QLabel* Caption(QWidget* parent, const char* name, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // A null buddy is allowed and leaves a plain label without a shortcut target.
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

platform::DataSet* GrammarDataSet(QObject* parent, const char* view, const char* keyField, platform::DataSet* master)
{
    const QString key = QString::fromLatin1(keyField);
    auto* dataSet = new platform::DataSet(parent);
    dataSet->setObjectName(QStringLiteral("DataSetGrammar"));
    // The key field serves as column in lower case and as bind in upper case: "Oppslag" gives
    // "select oppslag, ... where oppslag = :OPPSLAG". The view's name goes in as it stands.
    dataSet->setSql(QStringLiteral("select %1, gram_id, grammatikk, rowid from %2 where %1 = :%3")
                        .arg(key.toLower(), QString::fromLatin1(view), key.toUpper()));
    dataSet->setCommitOnPost(false);
    dataSet->setRefreshOptions(platform::RefreshAfterInsert | platform::RefreshAfterUpdate);
    dataSet->setMaster(master);
    // Must spell the name as the bind in the statement above does, in upper case.
    dataSet->setDetailFields(key.toUpper());
    return dataSet;
}

TZylGrid* GrammarGrid(QWidget* parent, TZylDataSource* source, platform::DataSet* lookup)
{
    auto* grid = new TZylGrid(parent);
    grid->setObjectName(QStringLiteral("GridGrammar"));
    grid->setDataSource(source);
    grid->horizontalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setEditing(true);
    grid->setAllowAppend(true);
    grid->setAllowInsert(true);
    grid->setAllowDelete(true);
    TZylGridColumn* column = grid->createColumn(TZylGridColumnClass::Lookup);
    // The grammar's name shows; the one chosen writes its GRAM_ID, and the row read back
    // after posting brings the name.
    column->setFieldName(QStringLiteral("GRAMMATIKK"));
    // The lambda keeps the bare pointer, so the lookup dataset must live as long as the column can
    // ask for its items. A lookup that is not open gives an empty list.
    column->setLookup(QStringLiteral("GRAM_ID"), [lookup] {
        QList<QPair<QVariant, QString>> items;
        if (!lookup->isActive())
            return items;
        lookup->readAllRows();
        // The walk moves the lookup's own cursor and leaves it at the end, so nothing else should
        // depend on that dataset's current row.
        for (lookup->first(); !lookup->eof(); lookup->next())
            items.append({lookup->fieldByName(QStringLiteral("GRAM_ID"))->asInteger(),
                          lookup->fieldByName(QStringLiteral("GRAMMATIKK"))->asString()});
        return items;
    });
    return grid;
}

} // namespace metaframe
