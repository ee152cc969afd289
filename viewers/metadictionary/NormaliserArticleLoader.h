#pragma once
// What the normaliser lists of an article, and the reads that fill it for many articles
// at once: the forms with their divided text and levels, the grammar, and the connection
// rows' statuses and count, each one statement over the ids bound as one array. Loading
// one article after an edit is the same reads with one id.

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace platform {
class Session;
} // namespace platform

namespace zylleksmetaordbok {

struct NormaliserArticle {
    long long id = 0;
    QStringList headwords;
    QStringList grammar;
    QString levels;
    // Kept from one load to the next: "?" stays until a status is set.
    QString status;
    int connectionCount = 0;
    // Not editable in the list: not one form, dropped letters, or an analysis of another word.
    bool complex = false;
    long long lastWordId = 0;
    int formCount = 0;
    // A form of it had a division into elements when it was read.
    bool divided = false;
};

struct NormaliserShow {
    bool grammar = true;
    bool count = true;
    bool connectionStatus = true;
    bool grammarShort = true;
    bool level = false;
    QString splitChar = QStringLiteral("*");
};

// Fills the articles (their ids given) from the session in the connection tables' order.
void LoadNormaliserArticles(platform::Session* session, const QStringList& connectionTables,
                            const NormaliserShow& show, const std::vector<NormaliserArticle*>& articles);

} // namespace zylleksmetaordbok
