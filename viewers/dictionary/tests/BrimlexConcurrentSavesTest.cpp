// Two users on one article: the header locks at the first edit and names the holder;
// an update that waits behind another keeps the columns it did not set; new sense blocks
// and texts are numbered one after the other under the list's lock; a deleted block
// leaves its siblings numbered without a gap, and the lists' keys refuse a duplicate.
// Each test works on an article the fixture makes (a block with three texts) and removes.
// The waiting side runs in a thread of its own; the test waits until the server shows it
// blocked.

#include "BrimlexConcurrentTestSupport.h"

#include "platform/DatabaseError.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubArtikkel.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexArtikkelLaas.h"

#include <QSet>

#include <functional>

using namespace brimlextest;

namespace {

// Gives the tests in this suite their own name and serves as base for the parameterised fixtures
// below. The sessions, the article and the waiting helpers come from the base class.
class BrimlexConcurrentSaves : public ConcurrentArticleTest {};

// ---------------------------------------------------------------- the header in the editor

TEST_F(BrimlexConcurrentSaves, TheHeaderLocksAtTheFirstEditAndTheOtherUserSavesAfterwards) {
    // A edits the header in the editor while B tries the same row through a dataset of its own. B
    // is refused, A saves, then B edits another column, and both changes must stand.
    ASSERT_TRUE(open());
    editor->ShowObject(articleId, {});
    platform::DataSet* first = editor->SubArtikkel()->DataSetArtikkel;
    // Entering edit state takes the lock; the new sort form is still unposted when B tries.
    first->edit();
    first->fieldByName(QStringLiteral("SORTFORM"))->setAsString(QStringLiteral("sortform frå A"));

    // The second program's header: the same statement and lock, on its own session.
    platform::DataSet second;
    second.setSession(b.get());
    second.setSql(first->sql());
    second.declareVariable(QStringLiteral("ARTIKKEL_ID"), platform::otInteger);
    second.setVariable(QStringLiteral("ARTIKKEL_ID"), articleId);
    // A post then leaves the transaction open, and the test decides when B commits.
    second.setCommitOnPost(false);
    LaasArtikkelVedEndring(&second);
    second.open();
    try {
        second.edit();
        ADD_FAILURE() << "the second edit was not refused";
    } catch (const platform::DatabaseError& e) {
        // 55P03 is PostgreSQL's code for a lock that is not available.
        EXPECT_EQ(e.sqlState(), QStringLiteral("55P03"));
        EXPECT_EQ(e.message(), lockedMessage());
    }
    // A refused edit must leave the dataset browsing, so that the same object can be edited later
    // without a cancel or a reopen.
    EXPECT_EQ(second.state(), platform::dsBrowse);

    // Posting writes the pending sort form; the commit then makes it visible and releases the lock
    // B was refused on.
    editor->PostPendingEdits();
    editor->Commit();
    second.edit();
    // B opened its dataset before A committed, so seeing A's value here means that edit() fetched
    // the row again. With the old row, B could post over a change it never saw.
    EXPECT_EQ(second.fieldByName(QStringLiteral("SORTFORM"))->asString(), QStringLiteral("sortform frå A"));
    second.fieldByName(QStringLiteral("DIM_KOMMENTAR"))->setAsString(QStringLiteral("kommentar frå B"));
    second.post();
    b->commit();
    EXPECT_EQ(committed(QStringLiteral("select sortform || '|' || dim_kommentar from zyl_leks_brimlex.artikkel "
                                       "where artikkel_id = %1")),
              QStringLiteral("sortform frå A|kommentar frå B"));
}

// A refused session keeps, for the rest of its transaction, the list of sessions it read
// at its first refusal: a holder that logged on after that is still named.
TEST_F(BrimlexConcurrentSaves, TheEditLockNamesAHolderThatLoggedOnAfterTheFirstRefusal) {
    const QString lock = QStringLiteral("select rediger.laas_artikkel(%1)").arg(articleId);
    // Tries the lock on B and returns the message of the refusal. If the lock is granted, the
    // marker text makes the comparison fail.
    auto refusal = [&] {
        try {
            b->execute(lock);
        } catch (const platform::DatabaseError& e) {
            EXPECT_EQ(e.sqlState(), QStringLiteral("55P03"));
            return e.message();
        }
        return QStringLiteral("<not refused>");
    };
    // Starts B's work before A takes the lock. B is not rolled back between the two refusals, so
    // both fall in the same transaction, where the list read at the first one is kept.
    b->execute(QStringLiteral("select 1"));
    a->execute(lock);
    EXPECT_EQ(refusal(), lockedMessage());
    a->rollback();
    // Logs on after B's first refusal, so a list of sessions read at that point cannot contain it.
    auto later = demoSession();
    later->execute(lock);
    EXPECT_EQ(refusal(), lockedMessage());
    later->rollback();
    // Both holders have rolled back, so the lock must now be granted; an exception here fails the
    // test.
    b->execute(lock);
}

// Every writable dataset the sub-editors open on the article has a way to lock its row:
// none meets the error of a view without one.
TEST_F(BrimlexConcurrentSaves, EverySubEditorsDataSetLocksItsRowAtEdit) {
    ASSERT_TRUE(open());
    editor->ShowObject(articleId, {});
    // Datasets already tried. findChildren returns the same ones at node after node, and each
    // needs to be tried once.
    QSet<platform::DataSet*> tried;
    // A std::function because the lambda calls itself by name to go down the tree.
    std::function<void(const Node&)> visit = [&](const Node& node) {
        // Focusing the node makes the editor show the sub-editor for it, which may bring further
        // active datasets among the editor's children.
        editor->GetTreeview()->SetFocusedNode(node);
        for (platform::DataSet* d : editor->findChildren<platform::DataSet*>()) {
            if (tried.contains(d) || !d->isActive() || d->readOnly() || d->isEmpty()
                || d->lockingMode() == platform::LockingMode::None
                || d->objectName() == QLatin1String("DataSetPublisering"))
                continue;
            tried.insert(d);
            try {
                d->edit();
            } catch (const platform::Exception& e) {
                // Recorded without stopping, so one run names every dataset that cannot lock its
                // row.
                ADD_FAILURE() << d->objectName().toStdString() << ": " << e.what();
            }
            d->cancel();
        }
        // Children are loaded on demand, so the count is taken after this call.
        node->LoadChildrenIfNeeded();
        for (int i = 0; i < node->GetChildCount(); ++i)
            visit(node->GetChild(i));
    };
    visit(editor->ArticleNode());
    // Guards against passing without having tested anything: the header must have been tried, and
    // at least three datasets in all.
    EXPECT_TRUE(tried.contains(editor->SubArtikkel()->DataSetArtikkel));
    EXPECT_GE(tried.size(), 3);
    // cancel() ends the edit state, but the row locks last as long as the transaction, so this is
    // what frees them.
    editor->Rollback();
}

// The sub-editors' own views lock their rows as they are: A holds, B is refused at once,
// A's undo frees the row.
struct LockPath {
    const char* name;
    const char* sql;   // %1: the article, %2: its block
};
// GoogleTest finds this overload through the argument's type and prints the name in place of the
// raw bytes of the struct.
void PrintTo(const LockPath& p, std::ostream* os) { *os << p.name; }

class BrimlexConcurrentSavesPaths : public BrimlexConcurrentSaves, public ::testing::WithParamInterface<LockPath> {};

TEST_P(BrimlexConcurrentSavesPaths, AnEditOfARowAnotherUserHoldsIsRefusedAtOnce) {
    // replace() is used and not arg(), which fills the lowest marker present: in "DefinitionText",
    // which has just %2, a first arg(articleId) would put the article where the block belongs.
    // Statements without markers pass through unchanged.
    const QString sql =
        QString::fromUtf8(GetParam().sql).replace(QStringLiteral("%1"), articleId).replace(QStringLiteral("%2"), block);
    auto dataSet = [&](platform::Session& s) {
        auto d = std::make_unique<platform::DataSet>();
        d->setSession(&s);
        d->setSql(sql);
        d->setCommitOnPost(false);
        d->open();
        return d;
    };
    auto first = dataSet(*a);
    auto second = dataSet(*b);
    // Without a row there would be nothing to lock, and the refusal expected below could not come.
    ASSERT_FALSE(first->isEmpty());
    first->edit();
    try {
        second->edit();
        ADD_FAILURE() << "the second edit was not refused";
    } catch (const platform::DatabaseError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("55P03"));
    }
    EXPECT_EQ(second->state(), platform::dsBrowse);
    first->cancel();
    // Ends A's transaction and with it the row lock; the cancel before it merely leaves the edit
    // state.
    a->rollback();
    second->edit();
    EXPECT_EQ(second->state(), platform::dsEdit);
    second->cancel();
}

// Each statement must lead both sessions to the same current row. That is why the texts are
// ordered and the two shared tables are cut to the row with the lowest id.
INSTANTIATE_TEST_SUITE_P(
    BrimlexConcurrentSaves, BrimlexConcurrentSavesPaths,
    ::testing::Values(
        LockPath{"Headword", "select l.lemma_id, l.ord, l.rowid from v_lemma l join v_artikkel_lemma al "
                             "on al.lemma_id = l.lemma_id where al.artikkel_id = %1"},
        LockPath{"DefinitionText", "select tyding_id, tydingstekst, rowid from v_def_tyding where definisjon_id = %2 "
                                   "order by rekkefolge"},
        LockPath{"EtymologyLanguages", "select es_id, spraak, form, rowid from v_hp_etymologi_spraak "
                                       "order by es_id limit 1"},
        LockPath{"DialectSources", "select mf_kjelde_id, brimlexnamn, spesifisering, rowid from v_hp_maalfoere_kjelde "
                                   "order by mf_kjelde_id limit 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- updates that wait

struct Revert {
    const char* name;
    const char* first;   // A's statement, %1 the article; left open while B waits
    const char* check;   // what stands after both committed
    const char* expected;
};
void PrintTo(const Revert& r, std::ostream* os) { *os << r.name; }

class BrimlexConcurrentSavesReverts : public BrimlexConcurrentSaves, public ::testing::WithParamInterface<Revert> {};

// A leaves a change open, B updates another column of the same article and waits, then A commits.
// If B's update wrote back the whole row as it stood before the wait, A's value would be lost.
TEST_P(BrimlexConcurrentSavesReverts, AnUpdateThatWaitedKeepsWhatTheOtherWrote) {
    a->execute(QString::fromUtf8(GetParam().first).arg(articleId));
    // Started after A's statement, so that there is a lock to wait for. B's session belongs to the
    // waiter's thread until join().
    Waiter waiter(*b, *a,
                  QStringLiteral("update zyl_leks_brimlex.v_artikkel set dim_kommentar = 'frå B' where artikkel_id = %1 "
                                 "returning dim_kommentar")
                      .arg(articleId));
    // If B had not been blocked, the two updates would have run one after the other and the test
    // would show nothing about waiting.
    ASSERT_TRUE(waiter.blocked());
    a->commit();
    EXPECT_EQ(waiter.join(), QStringLiteral("frå B"));
    b->commit();
    EXPECT_EQ(committed(QString::fromUtf8(GetParam().check)), QString::fromUtf8(GetParam().expected));
    EXPECT_EQ(committed(QStringLiteral("select dim_kommentar from zyl_leks_brimlex.artikkel where artikkel_id = %1")),
              QStringLiteral("frå B"));
}

// Two ways for A to change the row B waits for: directly through the view, and through the status
// routine, whose result is read by way of the article's status_id.
INSTANTIATE_TEST_SUITE_P(
    BrimlexConcurrentSaves, BrimlexConcurrentSavesReverts,
    ::testing::Values(
        Revert{"SortFormThroughTheView",
               "update zyl_leks_brimlex.v_artikkel set sortform = 'frå A' where artikkel_id = %1",
               "select sortform from zyl_leks_brimlex.artikkel where artikkel_id = %1", "frå A"},
        Revert{"StatusRoutine", "select rediger.sett_status(%1, 'Under arbeid')",
               "select sh.status from zyl_leks_brimlex.artikkel a join zyl_leks_brimlex.status_historie sh "
               "on sh.status_id = a.status_id where a.artikkel_id = %1",
               "Under arbeid"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- numbering

struct Numbering {
    const char* name;
    const char* call;   // %1: the root block, %2: the block
    const char* list;   // the list's numbers in order
};
void PrintTo(const Numbering& n, std::ostream* os) { *os << n.name; }

class BrimlexConcurrentSavesNumbering : public BrimlexConcurrentSaves,
                                        public ::testing::WithParamInterface<Numbering> {
protected:
    QString blocks(const char* sql) const {
        return QString::fromUtf8(sql).replace(QStringLiteral("%1"), root).replace(QStringLiteral("%2"), block);
    }
    QString call() const { return blocks(GetParam().call); }
    QString list() { return committed(blocks(GetParam().list)); }
};

// A and B each add an entry to the same list. B must wait until A commits and then count A's entry
// too; otherwise both would take the same number.
TEST_P(BrimlexConcurrentSavesNumbering, TheSecondCallWaitsForTheFirstAndTakesTheNextNumber) {
    const QString before = list();
    a->execute(call());
    Waiter waiter(*b, *a, call());
    ASSERT_TRUE(waiter.blocked());
    a->commit();
    // The waiter hands back a failure of its statement as text starting with ERROR.
    EXPECT_FALSE(waiter.join().startsWith(QStringLiteral("ERROR")));
    b->commit();
    const QStringList numbers = list().split(u',');
    // Two more than before, one from each session: the article's three texts become five.
    ASSERT_EQ(numbers.size(), before.split(u',').size() + 2);
    // Compares neighbours, so the test holds whatever number the list starts with.
    for (int i = 1; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i].toInt(), numbers[i - 1].toInt() + 1) << list().toStdString();
}

TEST_P(BrimlexConcurrentSavesNumbering, AWaitBeyondTheLockTimeoutIsRefusedNamingTheHolder) {
    a->execute(call());
    // Bounds B's wait to one second. The refusal then comes by itself, so this test needs no
    // second thread.
    b->execute(QStringLiteral("set lock_timeout = '1s'"));
    try {
        b->execute(call());
        ADD_FAILURE() << "the second call did not wait for the first";
    } catch (const platform::DatabaseError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("55P03"));
        EXPECT_EQ(e.message(), lockedMessage());
    }
    // The refused statement took nothing: the session goes on.
    EXPECT_EQ(text(*b, QStringLiteral("select 1")), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(
    BrimlexConcurrentSaves, BrimlexConcurrentSavesNumbering,
    ::testing::Values(Numbering{"SenseBlocks", "select rediger.ny_tydingsbolk('%1', 'NORMALTYDING')",
                                "select string_agg(rekkefolge::text, ',' order by rekkefolge) "
                                "from zyl_leks_brimlex.definisjonsdel where forelder_definisjon = %1"},
                      Numbering{"Texts", "select rediger.ny_tydingstekst('%2', 'ny tekst')",
                                "select string_agg(rekkefolge::text, ',' order by rekkefolge) "
                                "from zyl_leks_brimlex.tyding where definisjon_id = %2"}),
    [](const auto& info) { return std::string(info.param.name); });

// All of it happens in A's open transaction, and nothing is committed.
TEST_F(BrimlexConcurrentSaves, ADeletedBlockLeavesItsSiblingsNumberedWithoutAGap) {
    const QString second = text(*a, QStringLiteral("select rediger.ny_tydingsbolk('%1', 'NORMALTYDING')").arg(root));
    const QString third = text(*a, QStringLiteral("select rediger.ny_tydingsbolk('%1', 'NORMALTYDING')").arg(root));
    a->execute(QStringLiteral("select rediger.normaliser_artikkel(%1)").arg(articleId));
    // Lists the children as id@number in order, so one string shows both who is there and how they
    // are numbered.
    const QString blocks = QStringLiteral("select string_agg(definisjon_id || '@' || rekkefolge, ',' order by rekkefolge) "
                                          "from definisjonsdel where forelder_definisjon = %1")
                               .arg(root);
    EXPECT_EQ(text(*a, blocks), QStringLiteral("%1@0,%2@1,%3@2").arg(block, second, third));
    // Removes the middle block: the third moves from 2 to 1, and the first keeps 0.
    a->execute(QStringLiteral("select rediger.slett_tydingsbolk('%1')").arg(second));
    EXPECT_EQ(text(*a, blocks), QStringLiteral("%1@0,%2@1").arg(block, third));
    // A move by number writes through the view row by row.
    a->execute(QStringLiteral("select rediger.flytt_tydingsbolk(%1::bigint, '1')").arg(third));
    EXPECT_EQ(text(*a, blocks), QStringLiteral("%1@0,%2@1").arg(third, block));
}

TEST_F(BrimlexConcurrentSaves, TheListsKeysRefuseADuplicateNumber) {
    // Each statement copies an existing row under a fresh id but with the same parent and the same
    // number, so the number within the list is what clashes.
    const QString duplicates[] = {
        QStringLiteral("insert into zyl_leks_brimlex.definisjonsdel (definisjon_id, forelder_definisjon, artikkel_id, "
                       "rekkefolge, type) select nextval('zyl_leks_brimlex.seq_definisjon_id'), forelder_definisjon, "
                       "artikkel_id, rekkefolge, type from zyl_leks_brimlex.definisjonsdel where definisjon_id = %1")
            .arg(block),
        QStringLiteral("insert into zyl_leks_brimlex.tyding (tyding_id, definisjon_id, tydingstekst, rekkefolge, er_sitat) "
                       "select nextval('zyl_leks_brimlex.seq_tyding_id'), definisjon_id, 'tvilling', rekkefolge, er_sitat "
                       "from zyl_leks_brimlex.tyding where definisjon_id = %1 order by rekkefolge limit 1")
            .arg(block),
    };
    for (const QString& sql : duplicates) {
        SCOPED_TRACE(sql.toStdString());
        try {
            second->execute(sql);
            ADD_FAILURE() << "the duplicate number was taken";
        } catch (const platform::DatabaseError& e) {
            // 23505 is PostgreSQL's code for a violated unique constraint.
            EXPECT_EQ(e.sqlState(), QStringLiteral("23505"));
        }
    }
    // Nothing of the attempts is kept, not even a duplicate that was accepted and reported as a
    // failure.
    second->rollback();
}

} // namespace
