// The tagger lexicon's server side, in transactions rolled back: the full-form generator
// for a lemma and for every lemma of a paradigm (with its progress reports), the pattern a
// new paradigm gets, renames and group changes against the links, and the excerpts the
// dictionary cites.
#include "platform/DatabaseError.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace {

// Each test works in one uncommitted transaction on the demo lexicon, so it may change demo rows
// and reuse fixed ids such as 900001. The helpers read through that same session and therefore see
// the test's own pending changes.
class TaggerDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession(QStringLiteral("demo"));
        // Opened before the test body because the generator's progress reports are read back from
        // the pipe with pipeMessages.
        session->execute(QStringLiteral("select zyl_background.open_pipe()"));
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp failed, and the session may then never have
        // been set.
        if (!session)
            return;
        // The rollback comes first: after a failed statement PostgreSQL refuses everything else in
        // the transaction, and closing the pipe would be refused too.
        session->rollback();
        // orafce keeps few pipes: whoever reports through one removes it.
        session->execute(QStringLiteral("select zyl_background.close_pipe()"));
    }
    QString value(const QString& sql) { return session->execute(sql).text(0, 0); }
    // The lemma's generated forms as one comma-separated text, by paradigm and then by line
    // number. A lemma without forms gives an empty text, because string_agg over no rows is null
    // and coalesce replaces it.
    QString forms(int lemmaId) {
        return value(QStringLiteral("select coalesce(string_agg(oppslag, ',' order by paradigme_id, boy_nummer), '') "
                                    "from zyl_leks_tagger.v_generert_fullform where lemma_id = %1")
                         .arg(lemmaId));
    }
    // The server's message of a statement that must fail, with its SQLSTATE in front.
    QString refusal(const QString& sql) {
        // An error aborts the whole PostgreSQL transaction, so the statement runs behind a
        // savepoint and the catch returns to it. The caller can go on querying, with its earlier
        // changes still in place.
        session->execute(QStringLiteral("savepoint refusal"));
        try {
            session->execute(sql);
        } catch (const platform::DatabaseError& e) {
            session->execute(QStringLiteral("rollback to savepoint refusal"));
            return e.sqlState() + u' ' + e.message();
        }
        // A statement that succeeds keeps its effects. The generator test relies on this, since it
        // runs the generator through this method and then reads the forms it made.
        return QStringLiteral("done");
    }
    std::unique_ptr<platform::Session> session;
};

TEST_F(TaggerDatabase, TheDemoLemmaHasTheFormsOfItsParadigm) {
    EXPECT_EQ(forms(1), QStringLiteral("gut,guten,gutar,gutane"));
    EXPECT_EQ(value(QStringLiteral("select string_agg(tag, ',' order by boy_nummer) from zyl_leks_tagger.v_generert_fullform "
                                   "where lemma_id = 1")),
              QStringLiteral("subst mask eint ub,subst mask eint be,subst mask fl ub,subst mask fl be"));
}

TEST_F(TaggerDatabase, TheGeneratorAppliesEachCodeToTheBaseForm) {
    // A paradigm "tt" of the feminine nouns with the case's codes; lemma 900001 linked to it.
    struct Case {
        const char* name;
        const char* grunnform;
        QStringList codes;           // lines 1-4, "" for an empty code
        const char* extra;           // a further statement, or nullptr
        const char* expected;        // the forms, or the refusal
    };
    const Case cases[] = {
        {"drop nothing", "stein", {"0+", "0+en", "0+ar", "0+ane"}, nullptr, "stein,steinen,steinar,steinane"},
        {"drop one letter", "jente", {"0+", "1+a", "1+er", "1+ene"}, nullptr, "jente,jenta,jenter,jentene"},
        {"empty codes make no form", "jente", {"0+", "", "", "1+ene"}, nullptr, "jente,jentene"},
        {"a special inflection adds its line", "hus", {"0+", "", "", ""},
         "insert into zyl_leks_tagger.v_spesial_boying (lemma_id, paradigme_id, boy_nummer) values (900001, 'n2', 4)",
         "husi,hus"},
        {"a code without n+", "gut", {"0+", "x+y", "", ""}, nullptr,
         "22023 Ugyldig bøyingskode [x+y] i paradigme tt, linje 2"},
        {"more letters than the word has", "gut", {"9+a", "", "", ""}, nullptr,
         "22023 Ugyldig bøyingskode [9+a] i paradigme tt, linje 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case inserts the same ids, so each starts from this savepoint and is rolled back
        // to it at the end of the loop.
        session->execute(QStringLiteral("savepoint sak"));
        session->execute(QStringLiteral("insert into zyl_leks_tagger.v_paradigme (id, paradigme_id, boy_gruppe, ordklasse) "
                                        "values (900001, 'tt', 'subst fem', 'subst')"));
        // The lines are updated and not inserted, because inserting the paradigm has already made
        // one empty line per number of its group. An empty code is stored as null through nullif.
        for (int line = 0; line < c.codes.size(); ++line)
            session->execute(QStringLiteral("update zyl_leks_tagger.v_paradigme_boying set boy_uttrykk = nullif('%1', '') "
                                            "where paradigme_id = 'tt' and boy_nummer = %2")
                                 .arg(c.codes[line])
                                 .arg(line + 1));
        session->execute(QStringLiteral("insert into zyl_leks_tagger.v_lemma (lemma_id, grunnform, funksjon) "
                                        "values (900001, '%1', 'lemma')")
                             .arg(QString::fromUtf8(c.grunnform)));
        session->execute(QStringLiteral("insert into zyl_leks_tagger.v_lemma_paradigme (lemma_id, paradigme_id) "
                                        "values (900001, 'tt')"));
        if (c.extra)
            session->execute(QString::fromUtf8(c.extra));
        // The generator runs after the codes, the link and the extra statement are in place, since
        // it works from those rows. When it refuses, only its own work is undone and the lemma
        // itself remains to be queried.
        const QString result = refusal(QStringLiteral("select tagger_fullform.generer_fullf_for_lemma(900001)"));
        // One column of the table serves both outcomes: the forms after "done", otherwise the
        // SQLSTATE and the message.
        EXPECT_EQ(result == QStringLiteral("done") ? forms(900001) : result, QString::fromUtf8(c.expected));
        if (result != QStringLiteral("done")) {
            EXPECT_EQ(forms(900001), QString()) << "nothing generated";
        }
        session->execute(QStringLiteral("rollback to savepoint sak"));
    }
}

// Both cases run in the same transaction without a rollback between them, so their order matters.
// The first run must leave "ljod" with its old "ljoda", which the second then replaces with
// "ljodene".
TEST_F(TaggerDatabase, AParadigmsLemmasAreGeneratedInOrderHiddenOnesOnlyWhenAllAreAsked) {
    // "n1" inflects "hus" (4) and the hidden "ljod" (8); its definite plural changes.
    session->execute(QStringLiteral("update zyl_leks_tagger.v_paradigme_boying set boy_uttrykk = '0+ene' "
                                    "where paradigme_id = 'n1' and boy_nummer = 4"));
    struct Case {
        bool alle;
        const char* hus;
        const char* ljod;
        QStringList reports;
    };
    // The last part of a report is the share done in percent: lemma 1 of 2 gives 50.0 and lemma 2
    // of 2 gives 100.0. The hidden lemma is left out of the count too, so the first run reports "1
    // av 1". "husi" stays last in both cases, as it belongs to paradigm n2, which sorts after n1.
    const Case cases[] = {
        {false, "hus,huset,hus,husene,husi", "ljod,ljodet,ljod,ljoda", {"0|Lemma 1 av 1|1|100.0"}},
        {true, "hus,huset,hus,husene,husi", "ljod,ljodet,ljod,ljodene", {"0|Lemma 1 av 2|1|50.0", "0|Lemma 2 av 2|1|100.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alle);
        value(QStringLiteral("select tagger_fullform.generer_fullf_for_paradigme('n1', %1)").arg(c.alle ? "true" : "false"));
        EXPECT_EQ(forms(4), QString::fromUtf8(c.hus));
        EXPECT_EQ(forms(8), QString::fromUtf8(c.ljod));
        // Reading has to empty the pipe, because the second case expects its own two reports
        // without the one from the first.
        EXPECT_EQ(testsupport::pipeMessages(*session), c.reports);
    }
}

TEST_F(TaggerDatabase, ANewParadigmGetsOneEmptyLinePerNumberOfItsGroup) {
    // The name is three question marks. The backslash keeps the last two and the quote after them
    // from forming the trigraph for a caret; the escaped character is still a plain question mark.
    session->execute(QStringLiteral("insert into zyl_leks_tagger.v_paradigme (id, paradigme_id, boy_gruppe, ordklasse) "
                                    "values (900001, '??\?', 'verb', 'verb')"));
    // The group "verb" has five numbers, so five lines appear, numbered from 1 and with a null
    // expression shown as "-".
    EXPECT_EQ(value(QStringLiteral("select string_agg(boy_nummer || ':' || boy_gruppe || ':' || coalesce(boy_uttrykk, '-'), ',' "
                                   "order by boy_nummer) from zyl_leks_tagger.v_paradigme_boying where paradigme_id = '??\?'")),
              QStringLiteral("1:verb:-,2:verb:-,3:verb:-,4:verb:-,5:verb:-"));
    // The id 900002 is new and the paradigme_id is repeated, so the unique violation (23505) comes
    // from the name: two paradigms cannot both wait under the placeholder.
    EXPECT_TRUE(refusal(QStringLiteral("insert into zyl_leks_tagger.v_paradigme (id, paradigme_id, boy_gruppe, ordklasse) "
                                       "values (900002, '??\?', 'verb', 'verb')"))
                    .startsWith(QStringLiteral("23505 ")));
}

TEST_F(TaggerDatabase, ARenameCarriesTheLinksAndAUsedParadigmOrLineStays) {
    // The rename has to reach every table that refers to the paradigm by name. The checks below
    // follow it into the special inflection, the four pattern lines and the one generated form of
    // n2.
    session->execute(QStringLiteral("update zyl_leks_tagger.v_paradigme set paradigme_id = 'n2x' where paradigme_id = 'n2'"));
    EXPECT_EQ(value(QStringLiteral("select paradigme_id || ':' || boy_nummer from zyl_leks_tagger.v_spesial_boying where lemma_id = 4")),
              QStringLiteral("n2x:4"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from zyl_leks_tagger.v_paradigme_boying where paradigme_id = 'n2x'")),
              QStringLiteral("4"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from zyl_leks_tagger.v_generert_fullform where paradigme_id = 'n2x'")),
              QStringLiteral("1"));
    // A second rename covers the ordinary links: m1 is followed by lemmas 1 and 2, and both must
    // point to the new name.
    session->execute(QStringLiteral("update zyl_leks_tagger.v_paradigme set paradigme_id = 'm1x' where paradigme_id = 'm1'"));
    EXPECT_EQ(value(QStringLiteral("select string_agg(lemma_id::text, ',' order by lemma_id) from zyl_leks_tagger.v_lemma_paradigme "
                                   "where paradigme_id = 'm1x'")),
              QStringLiteral("1,2"));

    // The viewer's group change deletes the pattern first: refused while a special
    // inflection uses a line, and so is deleting a linked paradigm.
    const struct {
        const char* name;
        const char* sql;
    } refused[] = {
        {"group change under a special inflection", "delete from zyl_leks_tagger.v_paradigme_boying where paradigme_id = 'n2x'"},
        {"a linked paradigm", "delete from zyl_leks_tagger.v_paradigme where paradigme_id = 'v4'"},
    };
    // 23503 is PostgreSQL's foreign key violation. Each refusal returns to its own savepoint, so
    // the second statement runs in a usable transaction and the n2x rename still stands.
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(refusal(QString::fromLatin1(r.sql)).startsWith(QStringLiteral("23503 ")));
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from zyl_leks_tagger.v_paradigme_boying where paradigme_id = 'n2x'")),
              QStringLiteral("4"));
    // Generated rows are derived: the users do not write them.
    EXPECT_TRUE(refusal(QStringLiteral("delete from zyl_leks_tagger.v_generert_fullform")).startsWith(QStringLiteral("42501 ")));
}

// As zyltest, who may plant an attestation: an excerpt the dictionary cites stays.
TEST(TaggerExcerptDatabase, ACitedExcerptIsRefusedAnUncitedOneGoes) {
    // This test has no fixture, because it needs another user than the demo one. It therefore has
    // to roll back its own transaction at the end.
    const std::unique_ptr<platform::Session> session = testsupport::connectedSession(QStringLiteral("zyltest"));
    session->execute(QStringLiteral("select zyl_role_admin.enable_roles_for_schema('ZYL_LEKS_BRIMLEX')"));
    // Saves the same passage at each call and returns the id of the excerpt. The test depends on
    // two calls giving two separate rows, since one is to be cited and the other deleted.
    const auto save = [&] {
        return session->execute(QStringLiteral("select zyl_leks_korpus.corpus_saveexcerpt(1002, 'DEMOKORPUS', 'HAUGVIK1961', "
                                               "'taggertest', 'hus')"))
            .text(0, 0);
    };
    const QString cited = save();
    const QString uncited = save();
    // Plants the citation directly in the dictionary's table, with the excerpt's id as ref_objekt.
    // The aggregate without a group gives exactly one row even from an empty table, where coalesce
    // makes the first ref_id 1.
    session->execute(QStringLiteral("insert into zyl_leks_brimlex.def_tyding_belegg (ref_id, tyding_id, ref_tabell_id, ref_objekt) "
                                    "select coalesce(max(ref_id), 0) + 1, (select min(tyding_id) from zyl_leks_brimlex.tyding), "
                                    "1500, '%1' from zyl_leks_brimlex.def_tyding_belegg")
                         .arg(cited));
    // The delete below is expected to fail and would otherwise abort the transaction that holds
    // both excerpts.
    session->execute(QStringLiteral("savepoint refusal"));
    try {
        session->execute(QStringLiteral("delete from zyl_leks_korpus.excerpta where id = %1").arg(cited));
        ADD_FAILURE() << "deleted";
    } catch (const platform::DatabaseError& e) {
        // The SQLSTATE is that of a foreign key violation, but the message must be the readable
        // one for the user and not the database's own constraint text.
        EXPECT_EQ(e.sqlState(), QStringLiteral("23503"));
        EXPECT_TRUE(e.message().contains(QStringLiteral("Korpusutdraget er brukt som belegg og kan ikkje slettast")))
            << e.message().toStdString();
    }
    session->execute(QStringLiteral("rollback to savepoint refusal"));
    // "returning id" gives one result row per deleted row, so the row count proves that exactly
    // one excerpt went.
    EXPECT_EQ(session->execute(QStringLiteral("delete from zyl_leks_korpus.excerpta where id = %1 returning id").arg(uncited))
                  .rowCount(),
              1);
    // Checked after the other delete, so it also shows that removing the uncited excerpt left the
    // cited one alone.
    EXPECT_EQ(session->execute(QStringLiteral("select count(*) from zyl_leks_korpus.excerpta where id = %1").arg(cited)).text(0, 0),
              QStringLiteral("1"));
    session->rollback();
}

} // namespace
