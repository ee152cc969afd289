#pragma once
// The normaliser's statements that move connections between meta-dictionary articles:
// reading an article's rows, inserting rows for an article and deleting a row or a whole
// article, and setting a row's status. Each call is one transaction on the services'
// session, committed at its end and rolled back whole when it fails. A delete or a status
// only takes what the user saw: a row changed or added by someone else since stops it.

#include "foundation/ZYL_Basis.h"
#include "platform/Exception.h"

#include <QStringList>

#include <functional>
#include <vector>

class TLeksMetaArticleConnection;
class TLeksMetaArticleConnectionList;

namespace zylleksmetaordbok {

// The user's answer to a connection that exists already.
enum class ExistingConnection { Ignore, IgnoreAll, Cancel };
using AskExistingConnection = std::function<ExistingConnection()>;

// Raised when what the window showed has been changed or deleted by someone else since it
// was read: nothing was written, and the window reads the article again.
class ChangedSinceRead : public platform::Exception {
public:
    using Exception::Exception;
    const char* className() const override { return "ChangedSinceRead"; }
};

// The refusal for a connection row, and for an article's headword or grammar.
ChangedSinceRead ConnectionChangedSinceRead();
ChangedSinceRead ArticleChangedSinceRead();

// The article's rows of the connection table, each its key values joined by ",", in key order.
QStringList ConnectionKeysOf(IZylDBServices* services, const TLeksMetaArticleConnection& connection,
                             long long articleId);

struct InsertedConnections {
    // The key texts inserted and committed, in the order they were inserted.
    QStringList keyTexts;
    // "&Avbryt" at an existing connection: everything of this call was rolled back.
    bool cancelled = false;
};

// Inserts a row of the status for each key text (values joined by ","), the last first,
// and commits once. An existing row is skipped without asking once ignoreAll is set,
// else as ask answers (IgnoreAll sets ignoreAll). A wrong number of values raises
// "Feil antal datakolonner"; any failure rolls the call back and is raised again.
InsertedConnections InsertConnections(IZylDBServices* services, const TLeksMetaArticleConnection& connection,
                                      long long articleId, const QStringList& keyTexts, const QString& status,
                                      bool& ignoreAll, const AskExistingConnection& ask);

// Deletes the article's row of the key values, committed, while it still has the status
// shown; a number of values other than the key fields' raises "Talet på kolonner svarar
// ikkje til talet på verdiar", a row changed or gone since raises too; nothing is deleted then.
void DeleteConnection(IZylDBServices* services, const TLeksMetaArticleConnection& connection, long long articleId,
                      const QStringList& keyValues, const QString& shownStatus);

// Gives the article's row of the key values the status, committed, while it still has the
// status shown; checked and refused as DeleteConnection is.
void SetConnectionStatus(IZylDBServices* services, const TLeksMetaArticleConnection& connection, long long articleId,
                         const QStringList& keyValues, const QString& shownStatus, const QString& status);

// Deletes the article with its rows in every connection table, committed. With taken
// (one list of key texts per connection, in the list's order: the rows another article
// got a copy of) a row not among them stops the delete, so no connection is lost.
void DeleteArticle(IZylDBServices* services, const TLeksMetaArticleConnectionList& connections, long long articleId,
                   const std::vector<QStringList>* taken = nullptr);

} // namespace zylleksmetaordbok
