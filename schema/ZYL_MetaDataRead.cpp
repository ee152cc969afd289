/*
 * Runs metadata statements on the session behind the database services, reached by asking them for
 * their DOA interface, which they must support. The callers choose between an opened dataset, the
 * raw server result and a query dataset of their own.
 */
#include "schema/ZYL_MetaDataRead.h"

#include "foundation/L1DBBasis.h"
#include "foundation/ZYL_DOAHourglass.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DataSet.h"
#include "platform/PgResult.h"
#include "platform/Session.h"

std::unique_ptr<platform::DataSet> ZylReadMetaDataRows(IZylDBServices* services, const QString& sql)
{
    const zyl::Ref<IZylOracleDOADBServices> doaServices = zyl::queryInterface<IZylOracleDOADBServices>(services);
    ZYL_ASSERT(doaServices);
    auto dataset = std::make_unique<platform::DataSet>();
    // Set before the open, which is when the rows are fetched.
    dataset->setQueryAllRecords(true);
    dataset->setSession(doaServices->GetSession());
    dataset->setSql(sql);
    // Lives until the function returns, so it spans the open below.
    const ZylDOAHourglass hourglass(true);
    dataset->open();
    return dataset;
}

platform::PgResult ZylReadMetaDataResult(IZylDBServices* services, const QString& sql)
{
    const zyl::Ref<IZylOracleDOADBServices> doaServices = zyl::queryInterface<IZylOracleDOADBServices>(services);
    ZYL_ASSERT(doaServices);
    platform::Session* session = doaServices->GetSession();
    ZYL_ASSERT(session);
    const ZylDOAHourglass hourglass(true);
    return session->execute(sql);
}

void ZylOpenMetaDataQuery(IL1QueryDataset* query, const QString& sql)
{
    ZYL_ASSERT(query);
    query->GetDataset()->setQueryAllRecords(true);
    query->SetSQL(sql);
    query->Open();
}
