// Which statements go unnamed, which are prepared and which run by name; the least
// recently used giving way; forgetting what the server lost.
#include "platform/PgStatementCache.h"

#include <gtest/gtest.h>

using platform::PgStatementCache;

namespace {

const Oid kInt[] = {23};
const Oid kText[] = {25};

// Plans `sql` and confirms a prepare it asks for, as the server does when it takes it.
PgStatementCache::Plan use(PgStatementCache& cache, const char* sql, const Oid* types = kInt) {
    const PgStatementCache::Plan plan = cache.planFor(sql, types, 1);
    if (plan.prepare) cache.prepared(plan);
    return plan;
}

TEST(PgStatementCache, AStatementIsPreparedAtItsSecondUseAndRunByNameAfter) {
    PgStatementCache cache;
    EXPECT_TRUE(use(cache, "select $1").name.isEmpty());
    const PgStatementCache::Plan second = use(cache, "select $1");
    EXPECT_TRUE(second.prepare);
    EXPECT_FALSE(second.name.isEmpty());
    const PgStatementCache::Plan third = use(cache, "select $1");
    EXPECT_FALSE(third.prepare);
    EXPECT_EQ(third.name, second.name);

    // Other parameter types make another statement.
    EXPECT_TRUE(use(cache, "select $1", kText).name.isEmpty());

    // A prepare the server did not take is asked again.
    cache.planFor("select 2", nullptr, 0);
    const PgStatementCache::Plan refused = cache.planFor("select 2", nullptr, 0);
    ASSERT_TRUE(refused.prepare);
    const PgStatementCache::Plan again = cache.planFor("select 2", nullptr, 0);
    EXPECT_TRUE(again.prepare);
    EXPECT_EQ(again.name, refused.name);
}

TEST(PgStatementCache, TheLeastRecentlyUsedGivesWayAndWaitsForItsDeallocate) {
    PgStatementCache cache(2);
    for (const char* sql : {"select 1", "select 2", "select 1", "select 2"}) use(cache, sql);
    const QByteArray first = use(cache, "select 1").name;   // now the most recent
    const QByteArray second = use(cache, "select 2").name;
    use(cache, "select 1");
    use(cache, "select 3");
    EXPECT_TRUE(cache.takeEvicted().isEmpty());
    use(cache, "select 3");
    EXPECT_EQ(cache.takeEvicted(), QList<QByteArray>{second});
    EXPECT_TRUE(cache.takeEvicted().isEmpty());
    EXPECT_EQ(use(cache, "select 1").name, first);
    EXPECT_TRUE(use(cache, "select 2").name.isEmpty());   // seen again from the start
}

TEST(PgStatementCache, WhatTheServerLostIsForgotten) {
    const struct { const char* label; const char* sqlState; bool lost; bool othersKept; bool deallocate; } cases[] = {
        {"deallocated", "26000", true, false, false},
        {"result changed shape", "0A000", true, true, true},
        {"an error of the statement", "23505", false, true, false},
        {"no error", nullptr, false, true, false},
    };
    for (const auto& c : cases) {
        PgStatementCache cache;
        for (const char* sql : {"select 1", "select 1", "select 2", "select 2"}) use(cache, sql);
        const PgStatementCache::Plan byName = use(cache, "select 1");
        EXPECT_EQ(cache.forgetIfLost(byName, c.sqlState), c.lost) << c.label;
        EXPECT_EQ(use(cache, "select 1").name.isEmpty(), c.lost) << c.label;
        EXPECT_EQ(!use(cache, "select 2").name.isEmpty(), c.othersKept) << c.label;
        EXPECT_EQ(cache.takeEvicted(), c.deallocate ? QList<QByteArray>{byName.name} : QList<QByteArray>()) << c.label;
    }

    // A failure at the prepare itself is the statement's own.
    PgStatementCache cache;
    cache.planFor("select 1", nullptr, 0);
    const PgStatementCache::Plan preparing = cache.planFor("select 1", nullptr, 0);
    EXPECT_FALSE(cache.forgetIfLost(preparing, "26000"));
}

} // namespace
