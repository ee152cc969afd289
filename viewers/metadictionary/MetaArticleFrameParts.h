#pragma once
// What the meta-article's frames make alike: a dataset edited in the viewer's open
// transaction over one row found by one integer key, a statement with one integer key,
// a label with its buddy, and a one-column grid of an object's grammar.

#include <QString>

class QLabel;
class QWidget;
class TZylDataSource;
class TZylGrid;
namespace platform {
class DataSet;
class Query;
} // namespace platform

namespace metaframe {

// Its posts are not committed: the viewer's "Lagre data" does that.
platform::DataSet* EditedDataSet(QObject* parent, const char* sql, const char* keyVariable);
platform::Query* KeyQuery(QObject* parent, const char* sql, const char* keyVariable);
// Closes the dataset, sets its key and opens it.
void OpenFor(platform::DataSet* dataSet, const char* keyVariable, int key);
QLabel* Caption(QWidget* parent, const char* name, const QString& text, QWidget* buddy);

// The grammar rows of the master's current row (detail by `keyField`), with their key
// field and GRAM_ID hidden and the grammar's name chosen from `lookup`'s rows.
platform::DataSet* GrammarDataSet(QObject* parent, const char* view, const char* keyField, platform::DataSet* master);
TZylGrid* GrammarGrid(QWidget* parent, TZylDataSource* source, platform::DataSet* lookup);

} // namespace metaframe
