/*
 * Fills a batch of articles with a few set-wide statements instead of one round of reads per
 * article. The ids go in as one array text, and each returned row finds its article again through
 * a hash from id to pointer. Forms and their elements are gathered first, then turned into
 * headwords, and the connection and grammar reads follow only when the show options ask for them.
 * The caller owns the articles and must have set their ids.
 */
#include "viewers/metadictionary/NormaliserArticleLoader.h"

#include "platform/Query.h"
#include "viewers/metadictionary/NormaliserRules.h"

#include <QHash>

namespace zylleksmetaordbok {

namespace {

// Runs a statement over the ids bound as one array and hands each row to the reader.
template <typename Reader>
void ForEachRow(platform::Session* session, const QString& sql, const QString& ids, Reader&& read)
{
    platform::Query q;
    q.setSession(session);
    q.setSql(sql);
    q.declareVariable(QStringLiteral("ARTIKLAR"), platform::otString);
    q.setVariable(QStringLiteral("ARTIKLAR"), ids);
    // A failing statement throws out of the whole load, so articles may be left partly filled.
    q.execute();
    for (; !q.eof(); q.next())
        read(q);
    q.close();
}

} // namespace

void LoadNormaliserArticles(platform::Session* session, const QStringList& connectionTables,
                            const NormaliserShow& show, const std::vector<NormaliserArticle*>& articles)
{
    if (articles.empty())
        return;
    QHash<long long, NormaliserArticle*> byId;
    QStringList idTexts;
    for (NormaliserArticle* a : articles) {
        // Ids should be unique in the batch: with a repeated id the last pointer wins, and the
        // earlier article stays without forms.
        byId.insert(a->id, a);
        idTexts << QString::number(a->id);
        // The lists, counts and flags start anew because the readers below append and add to them.
        // The status and lastWordId are not reset here.
        a->headwords.clear();
        a->grammar.clear();
        a->levels.clear();
        a->complex = false;
        a->divided = false;
        a->formCount = 0;
        a->connectionCount = 0;
    }
    // PostgreSQL's array notation: ids 12 and 15 become "{12,15}", which the statements cast to
    // bigint[].
    const QString ids = u'{' + idTexts.join(u',') + u'}';

    // Each form with its elements in order, one row per element (one without for a form
    // without analysis).
    struct Form {
        NormaliserArticle* article;
        QString text;
        bool analysed = false;
        QList<WordElement> elements;
    };
    std::vector<Form> forms;
    long long lastForm = -1;
    ForEachRow(session,
               QStringLiteral("select o.artikkel, o.oppslag, o.oppslagsform, o.normalniva, o.ledd_id, l.ordform, l.fuge, "
                              "l.bortfall from v_oppslagsform o left join v_leddanalyse l on l.forelder_id = o.ledd_id "
                              "where o.artikkel = any(cast(:ARTIKLAR as bigint[])) "
                              "order by o.artikkel, o.oppslag, l.rekkefolge"),
               ids, [&](platform::Query& q) {
                   const long long form = q.fieldAsInteger(1);
                   // Relies on the order by, which keeps a form's rows together. A form with two
                   // elements comes as two rows: the first opens the form, and both add an
                   // element.
                   if (form != lastForm) {
                       lastForm = form;
                       NormaliserArticle* a = byId.value(q.fieldAsInteger(0));
                       ++a->formCount;
                       // Ends up as the article's highest form id, since its forms come in that
                       // order.
                       a->lastWordId = form;
                       if (!a->levels.isEmpty())
                           a->levels += QStringLiteral(", ");
                       a->levels += q.fieldAsString(3);
                       forms.push_back({a, q.fieldAsString(2), !q.fieldIsNull(4), {}});
                   }
                   // The left join gives a form without elements one row with a null ordform,
                   // which must not become an element.
                   if (!q.fieldIsNull(5)) {
                       forms.back().elements.append({q.fieldAsString(5), q.fieldAsString(6), q.fieldAsString(7)});
                       forms.back().article->divided = true;
                   }
               });
    // Waits until all rows are read, since a headword needs its form's full list of elements. The
    // article's complex flag is passed along for the call to set.
    for (const Form& f : forms)
        f.article->headwords << DividedHeadword(f.text, f.elements, show.splitChar, f.article->complex);
    // Only ever sets the flag, so what the headwords found is kept. An article without forms
    // counts as complex too.
    for (NormaliserArticle* a : articles)
        if (a->formCount != 1)
            a->complex = true;

    // The status needs these rows even when the count is not shown; the count is then summed as
    // well.
    if (show.count || show.connectionStatus) {
        for (const QString& table : connectionTables)
            ForEachRow(session,
                       QStringLiteral("select artikkel, status, count(*) count from ") + table +
                           QStringLiteral(" where artikkel = any(cast(:ARTIKLAR as bigint[])) group by artikkel, status "
                                          "order by artikkel, status"),
                       ids, [&](platform::Query& q) {
                           NormaliserArticle* a = byId.value(q.fieldAsInteger(0));
                           // One row comes per status and table, so they add up: 3 rows of one
                           // status and 2 of another give 5, with "?" as the status.
                           a->connectionCount += int(q.fieldAsInteger(2));
                           if (!show.connectionStatus)
                               return;
                           const QString status = q.fieldAsString(1);
                           // The first status is taken, an equal one changes nothing, and a
                           // different one gives "?". A later ordinary status differs from "?" and
                           // so leaves it there.
                           if (a->status.isEmpty())
                               a->status = status;
                           else if (a->status != status)
                               a->status = QStringLiteral("?");
                       });
    }
    if (show.grammar)
        ForEachRow(session,
                   QStringLiteral("select t1.artikkel, t2.grammatikk, t2.kortform from v_oppslagsform t1, "
                                  "v_oppslagsform_grammatikk t2 where t1.oppslag = t2.oppslag and "
                                  "t1.artikkel = any(cast(:ARTIKLAR as bigint[])) order by t1.artikkel, t1.oppslag, t2.rowid"),
                   ids, [&](platform::Query& q) {
                       NormaliserArticle* a = byId.value(q.fieldAsInteger(0));
                       // The short form is used only where there is one; otherwise the full name
                       // shows, so one list can mix both.
                       a->grammar << (show.grammarShort && !q.fieldIsNull(2) ? q.fieldAsString(2) : q.fieldAsString(1));
                   });
}

} // namespace zylleksmetaordbok
