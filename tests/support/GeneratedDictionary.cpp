/*
 * Builds a dictionary schema in two stages. The first runs in one transaction: empty copies of the
 * article tables, a temporary word list, the headwords made from it, the rows that hang on each
 * headword, and the view. After the commit the second stage vacuums the tables, which PostgreSQL
 * refuses to do inside a transaction. The words come from hashes of a counter, so the same number
 * of articles gives the same words on each run.
 */
#include "tests/support/GeneratedDictionary.h"

#include "foundation/ZYL_Errors.h"
#include "platform/PgResult.h"
#include "platform/Session.h"

#include <QRegularExpression>
#include <QStringList>

namespace testsupport {

namespace {

// Both the copying and the vacuuming go through this list, so a table added here gets both; its
// rows need a statement of their own below.
const char* const kTables[] = {"artikkel", "lemma", "artikkel_lemma", "artikkel_redaktor", "status_historie"};

// Syllables drawn by the bytes of md5(n): onsets weighted as first letters fall in a
// dictionary, the Norwegian vowels and clusters (kj, skj, sj, st) among them.
const char* const kWords = R"SQL(
insert into generert_ord (nr, ord)
with deler as (
  select array['s','s','sk','skj','sj','st','sl','sm','sn','sp','str','sv',
               'kj','b','b','b','b','bl','br','d','d','d','dr','f','f','f','fl','fr','g','g','g','gl','gr',
               'h','h','h','h','j','k','k','k','kl','kn','kr','kv','l','l','l','l','m','m','m','m',
               'n','n','n','p','p','pl','pr','r','r','r','t','t','t','t','tr','tj','v','v','v','v',
               '','','','','','','ø','æ','å','gj','hj','st','fj','bj','tv','l','r','kl','tr','dv','kn','h','u',
               'b','f','g','t'] as forlyd,
         array['a','a','a','e','e','i','o','o','u','y','æ','ø','å','ei','au','øy'] as vokal,
         array['','','k','kk','l','ll','m','mm','n','nn','ng','r','rr','s','ss','st','t','tt','d','g','v','p',
               'rd','rt','lt','nd','sk','ft'] as etterlyd,
         array['','','','e','e','a','ar','ing','ning','else','leg','skap','dom','ande','ar','er','en','el','ig',
               'sel','ast','ul','ing','heit','fjell','gard','hus','bok','mann','land','veg','stein','tre','vatn',
               'kjerr','skog','bru','elv','dal','vik'] as hale
), trekk as (
  select n, pg_catalog.decode(pg_catalog.md5(n::text), 'hex') as r
    from pg_catalog.generate_series(1, $1::integer * 3 / 2) n
), ord as (
  select n, forlyd[1 + pg_catalog.get_byte(r, 0) * pg_catalog.array_length(forlyd, 1) / 256]
         || vokal[1 + pg_catalog.get_byte(r, 1) * pg_catalog.array_length(vokal, 1) / 256]
         || etterlyd[1 + pg_catalog.get_byte(r, 2) * pg_catalog.array_length(etterlyd, 1) / 256]
         || case when pg_catalog.get_byte(r, 3) < 200
                 then forlyd[1 + pg_catalog.get_byte(r, 4) * pg_catalog.array_length(forlyd, 1) / 256]
                      || vokal[1 + pg_catalog.get_byte(r, 5) * pg_catalog.array_length(vokal, 1) / 256]
                      || etterlyd[1 + pg_catalog.get_byte(r, 6) * pg_catalog.array_length(etterlyd, 1) / 256]
                 else '' end
         || hale[1 + pg_catalog.get_byte(r, 7) * pg_catalog.array_length(hale, 1) / 256] as ord
    from trekk, deler
), eingong as (
  select distinct on (ord) ord, n from ord order by ord, n
)
select pg_catalog.row_number() over (order by n) as nr, ord
  from (select ord, n from eingong order by n limit $1::integer - $1::integer / 200) o
)SQL";

} // namespace

void makeGeneratedDictionary(platform::Session& session, const QString& schema, int articles, DictionaryKeys keys)
{
    // The name becomes part of the statements as an unquoted identifier, where a bound parameter
    // cannot stand. Upper-case letters are refused because PostgreSQL would fold them to lower
    // case, and the name would then differ from the one given.
    ZYL_ASSERT(QRegularExpression(QStringLiteral("^[a-z_][a-z0-9_]*$")).match(schema).hasMatch());
    // With 1000 articles the word query makes 1500 draws, drops repeated words and keeps the first
    // 995, numbered from 1. The lemma insert takes all 995 and adds words 1 to 5 once more with
    // ids 996 to 1000, which makes 1000. Below 200 articles the division gives 0, so there are no
    // homographs.
    const QList<platform::BoundValue> count{platform::BoundValue(articles)};
    // Fails when the schema already exists, so an earlier run's schema has to be dropped first.
    session.execute(QStringLiteral("create schema ") + schema);
    for (const char* table : kTables)
        session.execute(QStringLiteral("create table %1.%2 (like zyl_leks_brimlex.%2 including all)")
                            .arg(schema, QString::fromLatin1(table)));
    // The table lasts until the commit, so the statements that fill and read it must stay in the
    // same transaction.
    session.execute(QStringLiteral("create temp table generert_ord (nr bigint, ord text) on commit drop"));
    // Each part of a word is picked by one hash byte as 1 + byte * length / 256, which stays
    // within the array: with the 16 vowels, byte 0 gives 1 and byte 255 gives 1 + 15 = 16. An
    // entry listed several times is drawn that much more often. A second syllable is added when
    // its byte is below 200, in about 78 % of the words.
    session.execute(QString::fromUtf8(kWords), count);
    // Every 200th article shares its headword with another: homographs 1 and 2. In
    // headword order the ids are counted along the alphabet and the rows stored so.
    session.execute(QStringLiteral("insert into %1.lemma (lemma_id, ord, homografnr) "
                                   "select case when $2::boolean then pg_catalog.row_number() over (order by ord, h) "
                                   "else id end as lemma_id, ord, h from ("
                                   "select nr as id, ord, case when nr <= $1::integer / 200 then 1 else 0 end as h "
                                   "from generert_ord union all select $1::integer - $1::integer / 200 + nr, ord, 2 "
                                   "from generert_ord where nr <= $1::integer / 200) o order by 1")
                        .arg(schema),
                    {platform::BoundValue(articles), platform::BoundValue(keys == DictionaryKeys::InHeadwordOrder)});
    // One number serves as the key of the headword, article, editor and status rows, so every link
    // is the same id. The articles name status rows that are inserted later; this works because
    // "like ... including all" copies no foreign keys. Ordering by the id stores the rows in key
    // order.
    const QString rows[] = {
        QStringLiteral("insert into %1.artikkel (artikkel_id, artikkeltype, sortform, redaktor_id, status_id, "
                       "oppslag_lemma_id, oppslagsord) "
                       "select lemma_id, 'NORMALARTIKKEL', ord, lemma_id, lemma_id, lemma_id, ord from %1.lemma order by 1"),
        QStringLiteral("insert into %1.artikkel_lemma (artikkel_id, lemma_id, rekkefolge) "
                       "select lemma_id, lemma_id, 1 from %1.lemma order by 1"),
        QStringLiteral("insert into %1.artikkel_redaktor (redaktor_id, artikkel_id, person_id) "
                       "select lemma_id, lemma_id, 'ASH' from %1.lemma order by 1"),
        QStringLiteral("insert into %1.status_historie (status_id, artikkel_id, status, person_id) "
                       "select lemma_id, lemma_id, 'Ny', 'ASH' from %1.lemma order by 1"),
    };
    for (const QString& statement : rows)
        session.execute(statement.arg(schema));
    // PostgreSQL writes out the schema of tables that are not on the search path, so replacing
    // that prefix turns the definition towards the copies. The replacement is textual and touches
    // every occurrence of the prefix.
    const QString view = session
                             .execute(QStringLiteral("select pg_catalog.replace(pg_catalog.pg_get_viewdef("
                                                     "'zyl_leks_brimlex.v_artikkel'::regclass), 'zyl_leks_brimlex.', $1)"),
                                      {platform::BoundValue(schema + u'.')})
                             .text(0, 0);
    // The definition is appended after arg() has run, so a percent sign followed by a digit in it
    // is not taken for a placeholder.
    session.execute(QStringLiteral("create view %1.v_artikkel as ").arg(schema) + view);
    // Makes the tables permanent, drops the word list and ends the transaction, all before the
    // vacuum.
    session.commit();
    QStringList vacuums;
    for (const char* table : kTables)
        vacuums << QStringLiteral("vacuum analyze %1.%2").arg(schema, QString::fromLatin1(table));
    session.executeAtTopLevel(vacuums);
}

} // namespace testsupport
