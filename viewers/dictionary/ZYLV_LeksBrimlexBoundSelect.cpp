/*
 * Runs a select with bound values on the session behind a services object and returns a text, an
 * integer or the whole result. The values are bound in list order, the first to $1. The text and
 * integer forms read only the first column of the first row.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexBoundSelect.h"

#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "platform/BoundValue.h"
#include "platform/PgResult.h"
#include "platform/Session.h"

namespace {

platform::PgResult run(const zyl::Ref<IZylDBServices>& services, const QString& sql, const QVariantList& values) {
    const zyl::Ref<IZylOracleDOADBServices> doa = zyl::queryInterface<IZylOracleDOADBServices>(services);
    ZYL_ASSERT_MSG(doa && doa->GetSession(), QStringLiteral("The services have no session"));
    QList<platform::BoundValue> bound;
    for (const QVariant& value : values)
        bound.append(platform::BoundValue(value));
    return doa->GetSession()->execute(sql, bound);
}

} // namespace

QString BoundSelectString(const zyl::Ref<IZylDBServices>& services, const QString& sql, const QVariantList& values,
                          const QString& defaultValue) {
    const platform::PgResult r = run(services, sql, values);
    // No row and a null both give the default; an empty text is returned as it is.
    return r.rowCount() == 0 || r.valueIsNull(0, 0) ? defaultValue : r.text(0, 0);
}

int BoundSelectInteger(const zyl::Ref<IZylDBServices>& services, const QString& sql, const QVariantList& values,
                       int defaultValue) {
    const platform::PgResult r = run(services, sql, values);
    if (r.rowCount() == 0 || r.valueIsNull(0, 0))
        return defaultValue;
    bool ok = false;
    // Going through double accepts texts such as 7.0 and cuts decimals, so 2.9 gives 2; a text
    // that is no number gives the default.
    const int value = int(r.text(0, 0).toDouble(&ok));
    return ok ? value : defaultValue;
}

platform::PgResult BoundSelect(const zyl::Ref<IZylDBServices>& services, const QString& sql, const QVariantList& values) {
    return run(services, sql, values);
}
