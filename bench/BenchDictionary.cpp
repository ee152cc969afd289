#include "bench/BenchDictionary.h"

#include "bench/BenchDatabase.h"
#include "platform/Session.h"
#include "tests/support/GeneratedDictionary.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"

#include <memory>

namespace bench {

const QString& benchDictionarySchema() {
    static const QString schema = [] {
        const QString name = testsupport::uniqueName(QStringLiteral("zyl_bench_ordbok"));
        std::shared_ptr<platform::Session> owner = testsupport::connectedSession(QStringLiteral("zyltest"));
        // A crashed run of the same process id left its schema behind.
        owner->execute(QStringLiteral("drop schema if exists %1 cascade").arg(name));
        owner->commit();
        testsupport::makeGeneratedDictionary(*owner, name, kDictionaryArticles);
        owner->execute(QStringLiteral("grant usage on schema %1 to demo").arg(name));
        owner->execute(QStringLiteral("grant select on all tables in schema %1 to demo").arg(name));
        owner->commit();
        atRunEnd([owner, name] {
            owner->execute(QStringLiteral("drop schema if exists %1 cascade").arg(name));
            owner->commit();
        });
        return name;
    }();
    return schema;
}

} // namespace bench
