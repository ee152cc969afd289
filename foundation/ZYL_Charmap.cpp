#include "foundation/ZYL_Charmap.h"

#include "foundation/ZYL_Basis.h"
#include "platform/DataSet.h"
#include "platform/Field.h"

#include <algorithm>

namespace {

QList<TZylCharmapEntity>& loadedEntities() {
    static QList<TZylCharmapEntity> entities;
    return entities;
}

} // namespace

QList<TZylCharmapEntity> LoadCharmapEntities(const zyl::Ref<IZylDBServices>& services) {
    QList<TZylCharmapEntity> entities;
    const std::unique_ptr<platform::DataSet> rows =
        services->OpenDataSet(QStringLiteral("select entitet, verdi from zyl_metadata.v_zyl_tegnkart_entitet order by entitet"));
    for (rows->first(); !rows->eof(); rows->next()) {
        const QString name = rows->field(0)->asString();
        const QString value = rows->field(1)->asString();
        const auto at = std::lower_bound(entities.begin(), entities.end(), name,
                                         [](const TZylCharmapEntity& e, const QString& n) { return e.name < n; });
        if (at != entities.end() && at->name == name)
            continue;
        entities.insert(at, {name, value.isEmpty() ? name : value});
    }
    return entities;
}

QString ReplaceCharmapEntities(const QString& text, const zyl::Ref<IZylDBServices>& services) {
    if (services)
        loadedEntities() = LoadCharmapEntities(services);
    QString result = text;
    for (const TZylCharmapEntity& entity : loadedEntities())
        result.replace(u'&' + entity.name + u';', entity.value);
    return result;
}
