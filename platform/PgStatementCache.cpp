#include "platform/PgStatementCache.h"

#include <QHashFunctions>

#include <cstring>
#include <utility>

namespace platform {

namespace {

// The server reports these for a statement run by name that it can no longer run as
// prepared: gone (a `deallocate` in the user's SQL), or planned for a table that has
// since changed the shape of its result.
bool preparationLost(const char* sqlState) {
    return sqlState && (std::strcmp(sqlState, "26000") == 0 || std::strcmp(sqlState, "0A000") == 0);
}

} // namespace

PgStatementCache::PgStatementCache(int preparedLimit, int seenLimit)
    : preparedLimit_(preparedLimit), seenLimit_(seenLimit) {}

PgStatementCache::Plan PgStatementCache::planFor(const QByteArray& sql, const Oid* types, int count) {
    Plan plan;
    plan.key = sql;
    plan.key.append('\0').append(reinterpret_cast<const char*>(types), qsizetype(count * sizeof(Oid)));
    ++clock_;
    if (const auto known = named_.find(plan.key); known != named_.end()) {
        known->used = clock_;
        plan.name = known->name;
        plan.prepare = !known->onServer;
        return plan;
    }
    // A text whose hash matches another's is prepared at its first use: no harm done.
    if (const size_t hash = qHash(plan.key); !seenOnce_.remove(hash)) {
        // The set of one-off texts is only a memory of what came lately.
        if (seenOnce_.size() >= seenLimit_) seenOnce_.clear();
        seenOnce_.insert(hash);
        return plan;
    }
    if (named_.size() >= preparedLimit_) evictLeastUsed();
    plan.name = "zyl_q" + QByteArray::number(++names_);
    plan.prepare = true;
    named_.insert(plan.key, {plan.name, clock_, false});
    return plan;
}

void PgStatementCache::prepared(const Plan& plan) {
    if (const auto entry = named_.find(plan.key); entry != named_.end() && entry->name == plan.name)
        entry->onServer = true;
}

bool PgStatementCache::forgetIfLost(const Plan& plan, const char* sqlState) {
    if (plan.name.isEmpty() || plan.prepare || !preparationLost(sqlState)) return false;
    if (std::strcmp(sqlState, "26000") == 0) {
        // Whatever removed one removed them all, as a `deallocate all` does.
        forgetAll();
        return true;
    }
    named_.remove(plan.key);
    evicted_.append(plan.name);
    return true;
}

void PgStatementCache::forgetAll() {
    seenOnce_.clear();
    named_.clear();
    evicted_.clear();
}

QList<QByteArray> PgStatementCache::takeEvicted() { return std::exchange(evicted_, {}); }

void PgStatementCache::evictLeastUsed() {
    auto oldest = named_.begin();
    for (auto it = named_.begin(); it != named_.end(); ++it)
        if (it->used < oldest->used) oldest = it;
    if (oldest->onServer) evicted_.append(oldest->name);
    named_.erase(oldest);
}

} // namespace platform
