/*
 * Writes a typed headword or grammar back to the database, provided the article is still as the
 * list showed it. Both edits run inside InOneCommit: CheckShownArticle locks and compares first,
 * then the statements change the rows, and a throw at any step undoes them all. Refusals are
 * therefore exceptions, also when the user declines, and the caller shows their message. All
 * statements share the services' one session, so the commit or rollback takes in whatever else is
 * pending on it.
 */
#include "viewers/metadictionary/NormaliserEdits.h"

#include "platform/Exception.h"
#include "platform/Query.h"
#include "viewers/metadictionary/NormaliserMoves.h"
#include "viewers/metadictionary/NormaliserRules.h"

namespace zylleksmetaordbok {

namespace {

const QString kMultiple = QStringLiteral("Kan ikkje redigere multiple oppslag (trykk Esc for å avbryte)");

// A statement with its binds, run on the services' session.
struct Statement {
    // The query is held by value and stays readable after run(), so callers fetch rows, returned
    // ids and row counts from q.
    Statement(IZylDBServices* services, const QString& sql)
    {
        services->AssignConnectionTo(&q);
        q.setSql(sql);
    }
    Statement& bind(const QString& name, const QVariant& value, int type)
    {
        // Declares the variable before setting it, and returns the statement so that binds can be
        // chained on a temporary.
        q.declareVariable(name, type);
        q.setVariable(name, value);
        return *this;
    }
    void run() { q.execute(); }
    platform::Query q;
};

// Runs the change, then commits; any failure rolls it all back and goes on.
template <typename Change>
void InOneCommit(IZylDBServices* services, Change&& change)
{
    try {
        change();
        // Inside the try, so that a failing commit is rolled back as well. The rethrow hands the
        // caller the original exception.
        services->Commit();
    } catch (...) {
        services->Rollback();
        throw;
    }
}

} // namespace

// Call it inside the transaction that makes the change: its locks last only until the next commit
// or rollback, and a check made earlier would prove nothing about the rows being written.
void CheckShownArticle(IZylDBServices* services, const NormaliserArticle& article, const QString& splitChar,
                       bool withGrammar)
{
    Statement form(services, QStringLiteral("select oppslag, oppslagsform, ledd_id from v_oppslagsform where "
                                            "artikkel = :ARTIKKEL order by oppslag for update"));
    form.bind(QStringLiteral("ARTIKKEL"), article.id, platform::otInteger).run();
    // No row means that the article has lost its form. A list entry with no headword or several
    // cannot be compared with one form and is refused the same way.
    if (form.q.eof() || article.headwords.size() != 1)
        throw ArticleChangedSinceRead();
    const long long oppslag = form.q.fieldAsInteger(0);
    const QString text = form.q.fieldAsString(1);
    const QVariant root = form.q.fieldIsNull(2) ? QVariant() : QVariant(form.q.fieldAsInteger(2));
    // A second row means that the article has gained a form since it was read.
    form.q.next();
    if (!form.q.eof())
        throw ArticleChangedSinceRead();
    form.q.close();

    QList<WordElement> elements;
    // A form without a root keeps an empty element list, just as the loader leaves it.
    if (root.isValid()) {
        Statement read(services, QStringLiteral("select ordform, fuge, bortfall from v_leddanalyse where forelder_id = "
                                                ":LEDD_ID order by rekkefolge"));
        read.bind(QStringLiteral("LEDD_ID"), root, platform::otInteger).run();
        for (; !read.q.eof(); read.q.next())
            elements.append({read.q.fieldAsString(0), read.q.fieldAsString(1), read.q.fieldAsString(2)});
    }
    bool complex = false;
    // Rebuilds the headword the way the loader does and compares the texts, which shows a changed
    // form and a changed division alike. The split character must be the one used for loading, or
    // an untouched divided article would look changed. The complex result is not needed here.
    if (DividedHeadword(text, elements, splitChar, complex) != article.headwords.first())
        throw ArticleChangedSinceRead();
    if (!withGrammar)
        return;

    // Locked too: the form's lock does not keep another path from changing its grammar
    // between this check and the edit's write.
    Statement grammar(services, QStringLiteral("select grammatikk, kortform from v_oppslagsform_grammatikk where "
                                               "oppslag = :OPPSLAG order by rowid for update"));
    grammar.bind(QStringLiteral("OPPSLAG"), oppslag, platform::otInteger).run();
    int count = 0;
    for (; !grammar.q.eof(); grammar.q.next(), ++count) {
        // The rows come in rowid order as in the loader, so they are compared place by place. The
        // list may hold either the name or the short form, so both count as equal. A row beyond
        // the shown ones gets an empty text and is refused outright, so it cannot match a blank
        // short form.
        const QString shown = count < article.grammar.size() ? article.grammar.at(count) : QString();
        if (shown.isEmpty() || (shown != grammar.q.fieldAsString(0) && shown != grammar.q.fieldAsString(1)))
            throw ArticleChangedSinceRead();
    }
    // The loop catches rows added since the read; this catches rows removed. An article loaded
    // without its grammar has an empty list and passes only if the form has none.
    if (count != article.grammar.size())
        throw ArticleChangedSinceRead();
}

// With "*" as split character, "hus*tak" stores "hustak" as the form and keeps the typed text for
// the division. The steps are: check, write the form, let go of an old division, then build the
// new root and its elements.
void EditHeadword(IZylDBServices* services, const NormaliserArticle& article, const QString& text,
                  const QString& splitChar, const ConfirmDeleteDivision& confirm)
{
    QString plain = text;
    if (!splitChar.isEmpty())
        plain.remove(splitChar);
    // These refusals need no database and come before any lock is taken.
    if (article.headwords.size() != 1)
        throw platform::Exception(kMultiple);
    // Split characters alone would write an empty form.
    if (plain.isEmpty())
        throw platform::Exception(QStringLiteral("Kan ikkje registrere blankt ord (trykk Esc for å avbryte)"));
    InOneCommit(services, [&] {
        // The grammar is only copied on to the last element, never overwritten.
        CheckShownArticle(services, article, splitChar, false);
        Statement update(services, QStringLiteral("update v_oppslagsform set oppslagsform = :OPPSLAGSFORM where "
                                                  "artikkel = :ARTIKKEL returning oppslag, ledd_id"));
        update.bind(QStringLiteral("OPPSLAGSFORM"), plain, platform::otString)
            .bind(QStringLiteral("ARTIKKEL"), article.id, platform::otInteger)
            .run();
        // No form, or several: the article is not one headword.
        if (update.q.rowsProcessed() != 1)
            throw platform::Exception(kMultiple);
        const long long oppslag = update.q.fieldAsInteger(0);
        // Judged by the headword as shown, not by the typed text, so replacing a divided word with
        // an undivided one also asks first.
        const bool divided = !splitChar.isEmpty() && article.headwords.join(QStringLiteral(", ")).contains(splitChar);
        if (divided) {
            // The question comes after the form has been updated, so the locks are held while the
            // user answers. A no throws, and the rollback restores the old form.
            if (!confirm())
                throw platform::Exception(QStringLiteral("Brukaren stoppa operasjonen"));
            // The form's old root goes with its elements as the form lets go of it.
            Statement(services, QStringLiteral("update v_oppslagsform set ledd_id = NULL where oppslag = :OPPSLAG"))
                .bind(QStringLiteral("OPPSLAG"), oppslag, platform::otInteger)
                .run();
        }
        const QList<TypedElement> elements = SplitTypedHeadword(text, splitChar);
        // Leaves only the lambda: InOneCommit still commits the new form, now without a division.
        if (elements.isEmpty())
            return;
        // The root stands for the whole word, with order 0 and no parent. Its returned id ties the
        // form to the elements, which name it as their parent.
        Statement root(services, QStringLiteral("insert into v_leddanalyse (ordform, rekkefolge) values (:ORDFORM, 0) "
                                                "returning ledd_id"));
        root.bind(QStringLiteral("ORDFORM"), plain, platform::otString).run();
        const long long rootId = root.q.fieldAsInteger(0);
        Statement(services, QStringLiteral("update v_oppslagsform set ledd_id = :LEDD_ID where oppslag = :OPPSLAG"))
            .bind(QStringLiteral("LEDD_ID"), rootId, platform::otInteger)
            .bind(QStringLiteral("OPPSLAG"), oppslag, platform::otInteger)
            .run();
        long long last = 0;
        for (const TypedElement& e : elements) {
            Statement insert(services, QStringLiteral("insert into v_leddanalyse (ordform, rekkefolge, forelder_id, fuge) "
                                                      "values (:ORDFORM, :REKKEFOLGE, :FORELDER_ID, :FUGE) returning ledd_id"));
            // An element without a joint stores null rather than an empty text.
            insert.bind(QStringLiteral("ORDFORM"), e.form, platform::otString)
                .bind(QStringLiteral("REKKEFOLGE"), e.order, platform::otInteger)
                .bind(QStringLiteral("FORELDER_ID"), rootId, platform::otInteger)
                .bind(QStringLiteral("FUGE"), e.joint.isEmpty() ? QVariant() : QVariant(e.joint), platform::otString)
                .run();
            last = insert.q.fieldAsInteger(0);
        }
        // The id left from the loop is the last element's, and the list is known not to be empty
        // here. A form without grammar copies no rows, which is no error.
        Statement(services, QStringLiteral("insert into v_leddanalyse_grammatikk (ledd_id, gram_id) select :LEDD_ID, "
                                           "gram_id from v_oppslagsform_grammatikk where oppslag = :OPPSLAG"))
            .bind(QStringLiteral("LEDD_ID"), last, platform::otInteger)
            .bind(QStringLiteral("OPPSLAG"), oppslag, platform::otInteger)
            .run();
    });
}

// An article with no grammar gets an insert and one with a single grammar an update; more than one
// is refused before the database is touched.
void EditGrammar(IZylDBServices* services, const NormaliserArticle& article, const QString& text,
                 const QString& splitChar)
{
    const QString refused = QStringLiteral("Kan ikkje redigere %1 grammatikkar (trykk Esc for å avbryte)");
    if (article.grammar.size() > 1)
        throw platform::Exception(refused.arg(article.grammar.size()));
    if (text.isEmpty())
        throw platform::Exception(QStringLiteral("Kan ikkje registrere blank grammatikk (trykk Esc for å avbryte)"));
    // A text naming no grammar changes no row, and is refused as such.
    const QString sql =
        article.grammar.isEmpty()
            ? QStringLiteral("insert into v_oppslagsform_grammatikk (oppslag, gram_id) select t1.oppslag, t2.gram_id "
                             "from v_oppslagsform t1, v_grammatikk t2 where (grammatikk = :GRAMMATIKK or kortform = "
                             ":GRAMMATIKK) and artikkel = :ARTIKKEL")
            : QStringLiteral("update v_oppslagsform_grammatikk set gram_id = metaordboka_pkg.finn_grammatikk(:GRAMMATIKK) "
                             "where oppslag in (select oppslag from v_oppslagsform where artikkel = :ARTIKKEL) and "
                             "exists (select 1 from v_grammatikk where grammatikk = :GRAMMATIKK or kortform = :GRAMMATIKK)");
    InOneCommit(services, [&] {
        // The grammar is checked and locked too, as this edit overwrites it and the choice between
        // insert and update rests on the shown list.
        CheckShownArticle(services, article, splitChar, true);
        Statement change(services, sql);
        // Both statements use the same two names, so one set of binds serves either; GRAMMATIKK is
        // bound once though it occurs several times.
        change.bind(QStringLiteral("GRAMMATIKK"), text, platform::otString)
            .bind(QStringLiteral("ARTIKKEL"), article.id, platform::otInteger)
            .run();
        // Anything but one row is rolled back. If the text is one grammar's name and another's
        // short form, the insert makes two rows and the message reports 2; an unknown text reports
        // 0.
        if (change.q.rowsProcessed() != 1)
            throw platform::Exception(refused.arg(change.q.rowsProcessed()));
    });
}

} // namespace zylleksmetaordbok
