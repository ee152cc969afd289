#pragma once
// Metadata is read whole, one statement per read: a server cursor sends its rows block
// by block, and the 5,000 fields of a large application were 50 round trips.

#include <QString>

#include <memory>

class IL1QueryDataset;
class IZylDBServices;
namespace platform {
class DataSet;
class PgResult;
}

// Every row of sql, read on the services' session; positioned on the first.
std::unique_ptr<platform::DataSet> ZylReadMetaDataRows(IZylDBServices* services, const QString& sql);

// Every row of sql as the server sent it, read on the services' session: for a read
// whose rows are taken once, so that nothing is kept beyond the server's result.
platform::PgResult ZylReadMetaDataResult(IZylDBServices* services, const QString& sql);

// Opens the query dataset with sql, every row read at once.
void ZylOpenMetaDataQuery(IL1QueryDataset* query, const QString& sql);
