#pragma once
// The connection tables of the meta-dictionary: one definition per connected table (its
// table id, connection table and display query, named from the metadata), the list the
// viewer reads them into, and the tree row of one connection table of an article with
// its row count.

#include "viewers/common/U_TreeNodeObjects.h"
#include "viewers/metadictionary/MetaArticleRules.h"

#include <memory>
#include <vector>

class IZYLMetaData;
namespace platform {
class Query;
} // namespace platform

class TLeksMetaArticleConnection {
public:
    // The count runs on the services' session.
    explicit TLeksMetaArticleConnection(const zyl::Ref<IZylDBServices>& services);
    ~TLeksMetaArticleConnection();

    // The display name and key fields come from the metadata's table of the id; an
    // unknown id leaves both empty.
    void SetTableId(int id, IZYLMetaData* metaData);
    void SetConnectionTable(const QString& name);
    void SetDisplayQuery(const QString& sql) { displayQuery_ = sql; }

    int TableId() const { return tableId_; }
    QString ConnectionTable() const { return connectionTable_; }
    QString DisplayQuery() const { return displayQuery_; }
    QString DisplayName() const { return displayName_; }
    const QList<zylleksmetaordbok::KeyField>& KeyFields() const { return keyFields_; }

    // The article's rows in the connection table.
    int CountFor(int articleId);
    QString KeyFieldList() const { return zylleksmetaordbok::KeyFieldList(keyFields_); }
    QString SelectStatement() const { return zylleksmetaordbok::SelectStatement(connectionTable_, keyFields_); }
    QString WhereClauseFor(int articleId, const QString& keyValues) const
    {
        return zylleksmetaordbok::WhereClauseFor(articleId, keyValues, keyFields_);
    }

private:
    int tableId_ = -1;
    QString connectionTable_;
    QString displayQuery_;
    QString displayName_;
    QList<zylleksmetaordbok::KeyField> keyFields_;
    std::unique_ptr<platform::Query> countQuery_;
};

// The definitions in the order the database lists them; shared by whoever shows them.
class TLeksMetaArticleConnectionList {
public:
    int Count() const { return int(items_.size()); }
    TLeksMetaArticleConnection* Item(int index) const { return items_.at(size_t(index)).get(); }
    int Add(std::unique_ptr<TLeksMetaArticleConnection> connection);
    void Clear() { items_.clear(); }
    // -1 when no definition has the id.
    int IndexOfTableId(int tableId) const;

private:
    std::vector<std::unique_ptr<TLeksMetaArticleConnection>> items_;
};

class TZylTreeNodeArticleConnectObject : public TZylBasicTreeNodeObject {
    Q_OBJECT
public:
    TZylTreeNodeArticleConnectObject(IZylBasicTreeNodeObjectViewer* viewer, QObject* owner, int articleId,
                                     TLeksMetaArticleConnection* connection);
    int ArticleId() const { return articleId_; }
    TLeksMetaArticleConnection* Connection() const { return connection_; }
    // The caption is the table's name with the article's row count.
    void UpdateNode() override;

private:
    int articleId_;
    TLeksMetaArticleConnection* connection_;
};
