/*
 * Makes each generated dictionary once per run in its own schema, remembers it by key order and
 * size, and registers its removal for the run's end.
 */
#include "bench/BenchDictionary.h"

#include "bench/BenchDatabase.h"
#include "platform/Session.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"

#include <map>
#include <memory>
#include <utility>

namespace bench {

const QString& benchDictionarySchema(testsupport::DictionaryKeys keys, int articles) {
    static std::map<std::pair<testsupport::DictionaryKeys, int>, QString> made;
    const auto found = made.find({keys, articles});
    if (found != made.end())
        return found->second;
    // The base name for 600000 articles is zyl_bench_ordbok_600000, or zyl_bench_ordbok_abc_600000
    // in headword order.
    const QString name = testsupport::uniqueName(
        QStringLiteral("zyl_bench_ordbok%1_%2")
            .arg(keys == testsupport::DictionaryKeys::InHeadwordOrder ? QStringLiteral("_abc") : QString())
            .arg(articles));
    std::shared_ptr<platform::Session> owner = testsupport::connectedSession(QStringLiteral("zyltest"));
    // A crashed run of the same process id left its schema behind.
    owner->execute(QStringLiteral("drop schema if exists %1 cascade").arg(name));
    owner->commit();
    testsupport::makeGeneratedDictionary(*owner, name, articles, keys);
    owner->execute(QStringLiteral("grant usage on schema %1 to demo").arg(name));
    // This grant covers just the tables that exist now, so it must follow their creation.
    owner->execute(QStringLiteral("grant select on all tables in schema %1 to demo").arg(name));
    owner->commit();
    // The captured pointer keeps the owner's session alive until the drop.
    atRunEnd([owner, name] {
        owner->execute(QStringLiteral("drop schema if exists %1 cascade").arg(name));
        owner->commit();
    });
    // Entered last, so a failed attempt is not remembered. Map entries do not move, so the
    // returned reference stays valid as others are added.
    return made.emplace(std::make_pair(keys, articles), name).first->second;
}

} // namespace bench
