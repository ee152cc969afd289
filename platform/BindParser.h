#pragma once
// Finds the `:name` variables of a SQL or PL/pgSQL text: a colon followed by an
// identifier (letters, digits, `_`, `$`, `#`; not starting with a digit) outside
// string literals, quoted identifiers, comments and dollar quotes. `::` casts and
// `:=` assignments are not variables.

#include <QList>
#include <QString>

namespace platform {

struct BindReference {
    QString name;      // as written, without the colon
    int position = 0;  // index of the colon
    int length = 0;    // colon included
};

QList<BindReference> findBindVariables(const QString& sql);

// The first word of the text outside comments, lower-cased ("" when none).
QString firstWord(const QString& sql);

// Whether the word (compared without regard to case) appears as a whole word in the
// code of the text, outside literals, quoted identifiers and comments.
bool containsWord(const QString& sql, const QString& word);

// The text with every variable replaced by what `replacement` gives for its name.
template <class F>
QString replaceBindVariables(const QString& sql, const QList<BindReference>& refs, F replacement) {
    QString out;
    int from = 0;
    for (const BindReference& r : refs) {
        out += QStringView(sql).mid(from, r.position - from);
        out += replacement(r.name);
        from = r.position + r.length;
    }
    out += QStringView(sql).mid(from);
    return out;
}

} // namespace platform
