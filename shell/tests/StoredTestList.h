/*
 * Answers the list interface from values fixed at construction; only the query text can change
 * afterwards, in memory, so GetQuery returns whatever SetQuery stored last.
 */
#pragma once
// A stored list as the list catalogue would give it: its id, table, query text and query
// kind, nothing to iterate and nothing written anywhere.

#include "foundation/ZYL_Basis.h"
#include "schema/ZYL_MetaDataInterfaces.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace listtest {

class StoredTestList final : public zyl::InterfacedObject, public IZylDBList {
public:
    StoredTestList(int listId, int tableId, QString query, int kind, QString name = QStringLiteral("Prøveliste"))
        : listId_(listId), tableId_(tableId), query_(std::move(query)), kind_(kind), name_(std::move(name)) {}
    // The list's own interface is tried first, and the base class is asked only when that gives
    // false, so an iid known to neither ends with the base's answer.
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZylDBList>(this, iid, out) || zyl::InterfacedObject::queryInterface(iid, out);
    }
    QString GetComment() override { return {}; }
    int GetListID() override { return listId_; }
    QString GetName() override { return name_; }
    QString GetQuery() override { return query_; }
    int GetTableID() override { return tableId_; }
    int GetQueryKind() override { return kind_; }
    bool IsWritable() override { return false; }
    // An empty reference, so a caller has to test it before iterating.
    zyl::Ref<IZylTableObjectIterator> GetObjectIterator() override { return {}; }
    QString GetObjectIDsSQLQuery() override { return {}; }
    void SetQuery(const QString& text) override { query_ = text; }
    void RemoveObjects(int, const QStringList&) override {}
    // The string list pointer is left untouched: a caller that passes one finds in it just what it
    // held before.
    void AddObjects(int, const QStringList&, QStringList*) override {}

private:
    int listId_;
    int tableId_;
    QString query_;
    int kind_;
    QString name_;
};

} // namespace listtest
