// The list catalogue as demo: iterating a picked list of 100,000 objects, loading 2,000
// list rows of a directory, adding 10,000 objects to a list, and the directory tree
// expanding a directory of 5,000 sub-directories it has not read yet, each beside plain
// libpq doing the same reads or the same insert. The catalogue rows live in a directory
// of this run's own under demo's work directory, removed at the end of each case.
#include "bench/BenchCommon.h"
#include "bench/BenchDatabase.h"
#include "platform/Session.h"
#include "schema/ZYL_DoaMetaController.h"
#include "shell/Units/ZYL_DBList.h"
#include "shell/Units/ZYL_ExplorerDBObjects.h"
#include "shell/Units/ZYL_ExplorerListViewer.h"
#include "shell/Units/ZYL_ExplorerNavigators.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "tests/support/TestDatabase.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <memory>

namespace {

using bench::kArticleTable;
using bench::kWorkDirectory;
// These counts set how much is made and are also what the timed loops check against, so set-up and
// check change together. The benchmark names at the end spell the sizes out (100K, 2K, 10K, 5K)
// and have to be changed by hand along with them.
constexpr int kIteratedObjects = 100000;
constexpr int kLoadedLists = 2000;
constexpr int kAddedObjects = 10000;
constexpr int kTreeSubDirectories = 5000;

// A committed directory of this run's own, removed with everything in it at the end.
class ScratchDirectory {
public:
    // idleSession() rolls back whatever is open: it is asked once, here.
    ScratchDirectory() : session_(bench::idleSession()), pakke_(&session_) {
        // The id is kept for the destructor and for the cases, which put all their lists and
        // sub-directories under it. The commit makes the directory visible to the plain libpq
        // connection and lets it outlast the rollbacks that follow, the destructor's own included.
        id_ = pakke_.katalog_ny(testsupport::uniqueName(QStringLiteral("bench")), kWorkDirectory);
        session_.commit();
    }
    // Runs also when a case leaves by an exception. An exception escaping a destructor would end
    // the process, so failures stop here.
    ~ScratchDirectory() {
        try {
            // Comes first because a statement that failed in the case leaves the transaction
            // aborted, and PostgreSQL then refuses everything up to a rollback. It also drops
            // whatever the case had not committed.
            session_.rollback();
            pakke_.katalog_slett(id_);
            session_.commit();
        } catch (const std::exception&) {
            // A lost connection leaves the directory behind; nothing more to do.
        }
    }
    // A copy would have its own destructor call and delete the same directory a second time.
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    int id() const { return id_; }
    TZylListerPakke& pakke() { return pakke_; }
    // Const but gives a changeable session, so helpers that only run statements can take a const
    // ScratchDirectory&. Those that need pakke() must take a non-const one.
    platform::Session& session() const { return session_; }

private:
    // Declared before pakke_, which is built from its address; members are initialised in this
    // order whatever the initialiser list says.
    platform::Session& session_;
    TZylListerPakke pakke_;
    int id_ = 0;
};

// Every value of the result as text, as a reader of rows would keep them.
int readAll(PGresult* result) {
    // Goes up together with r, so it ends as the number of rows read, which callers compare with
    // the number they made. PQgetlength spares a search for the end of the text, and DoNotOptimize
    // keeps the compiler from dropping the conversions, which are part of what is measured. A null
    // column comes out as an empty string.
    int rows = 0;
    for (int r = 0; r < PQntuples(result); ++r, ++rows)
        for (int c = 0; c < PQnfields(result); ++c)
            benchmark::DoNotOptimize(QString::fromUtf8(PQgetvalue(result, r, c), PQgetlength(result, r, c)));
    return rows;
}

// The id is an int written into the text, so the select needs no parameters and can go through
// bareExec.
QByteArray pickedListSelect(int listId) {
    return "select liste_id, tabell_id, objekt_id from lister__listedata where liste_id = " + QByteArray::number(listId);
}

// A picked list of kIteratedObjects article ids (not all existing articles: ids only).
int makeLargeList(ScratchDirectory& directory) {
    // Sends ids 1 to 100,000 in one liste_sett_inn call and commits, since IterateListLibpq reads
    // the list over another connection. It runs before the timed loops of both its callers.
    const int listId = directory.pakke().liste_ny(directory.id(), kArticleTable);
    QList<int> ids;
    for (int i = 1; i <= kIteratedObjects; ++i)
        ids.append(i);
    directory.pakke().liste_sett_inn(listId, kArticleTable, ids);
    directory.session().commit();
    return listId;
}

void IterateListIterator(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ScratchDirectory directory;
        const int listId = makeLargeList(directory);
        QObject owner;
        // Belongs to owner, which is declared before the list and so destroyed after it: the
        // controller outlives the list that points to it.
        auto* metaController = new TZYL_DOAMetaController(&owner);   // no metadata: ids only
        const zyl::Ref<TZylDBList> list(new TZylDBList(&directory.session(), metaController));
        // Loaded once, outside the clock. The loop times getting an iterator and walking it to the
        // end.
        list->Load(listId);
        for (auto _ : state) {
            const zyl::Ref<IZylTableObjectIterator> iterator = list->GetObjectIterator();
            int count = 0;
            // Eof() decides whether there is a first object, and after that Next() both moves on
            // and tells whether another one is there. The count goes up after the move, so a list
            // of three objects gives three GetObjectID calls and a count of 3, and an empty list
            // gives 0.
            for (bool more = !iterator->Eof(); more; more = iterator->Next(), ++count)
                benchmark::DoNotOptimize(iterator->GetObjectID());
            // A wrong count turns the run into an error, so no time is reported for work that was
            // not done in full.
            if (count != kIteratedObjects)
                state.SkipWithError("wrong count");
        }
    });
}

void IterateListLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ScratchDirectory directory;
        // The list is made while the text is built, before the loop; the rounds only send the
        // select and read its rows.
        const QByteArray sql = pickedListSelect(makeLargeList(directory));
        for (auto _ : state) {
            const bench::BareResult result = bench::bareExec(bench::idleBareConnection(), sql.constData());
            if (readAll(result.get()) != kIteratedObjects)
                state.SkipWithError("wrong count");
        }
    });
}

// The directory case and the plain libpq case both send this text, so the server does the same
// work for them and the difference lies in what the client does with the rows. %1 is the
// directory's id.
const QString kListRows = QStringLiteral(
    "select liste_id, katalog_id, namn, usr, gruppe_id, modus, tabell_id, sporring, kommentar, snarvegtype, "
    "snarveg_til_liste_id, snarveg_til_katalog_id, oppretta, endra, brukardata from lister__liste "
    "where katalog_id = %1 order by liste_id desc");

void makeManyLists(const ScratchDirectory& directory) {
    // The loop runs on the server, so 2,000 lists cost one round trip. A do block takes no
    // parameters, which is why the values are written into its text: %1 is the loop's end, %2 the
    // directory, %3 the table. The id handed back by each call is not used.
    directory.session().execute(QStringLiteral("do $$ declare id integer; begin for i in 1..%1 loop "
                                                "call lister__pakke.liste_ny(id, %2, %3); end loop; end $$")
                                     .arg(kLoadedLists)
                                     .arg(directory.id())
                                     .arg(kArticleTable));
    // Without this the libpq connection would not see the lists.
    directory.session().commit();
}

void LoadListRowsDirectory(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ScratchDirectory directory;
        makeManyLists(directory);
        const QString sql = kListRows.arg(directory.id());
        for (auto _ : state) {
            // A new root in each round holds no rows from the round before, so Count() is what
            // this round's LoadListRows brought in. Making and destroying the root is inside the
            // time.
            TZylDBSelectionRootDirectoryObject root;
            root.SetSession(&directory.session());
            root.LoadListRows(sql);
            if (root.ContentList().Count() != kLoadedLists)
                state.SkipWithError("wrong count");
        }
    });
}

void LoadListRowsLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ScratchDirectory directory;
        makeManyLists(directory);
        // Filled in and turned into UTF-8 once, so the rounds pay only for the query and for
        // reading its 15 columns as text.
        const QByteArray sql = kListRows.arg(directory.id()).toUtf8();
        for (auto _ : state) {
            const bench::BareResult result = bench::bareExec(bench::idleBareConnection(), sql.constData());
            if (readAll(result.get()) != kLoadedLists)
                state.SkipWithError("wrong count");
        }
    });
}

void AddObjectsList(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ScratchDirectory directory;
        QObject owner;
        auto* metaController = new TZYL_DOAMetaController(&owner);
        // Built once before the loop, as strings because AddObjects takes them so; turning numbers
        // into text is not in the time.
        QStringList ids;
        for (int i = 1; i <= kAddedObjects; ++i)
            ids << QString::number(i);
        for (auto _ : state) {
            state.PauseTiming();
            // Each round gets its own empty list, made off the clock, so all 10,000 ids are new to
            // it and `added` can be held against the full count. The loop removes none of these
            // lists; they go with the scratch directory.
            const zyl::Ref<TZylDBList> list(new TZylDBList(&directory.session(), metaController));
            list->CreateNew(directory.id(), kArticleTable);
            state.ResumeTiming();
            QStringList added;
            list->AddObjects(kArticleTable, ids, &added);
            if (added.size() != kAddedObjects)
                state.SkipWithError("wrong count");
        }
    });
}

// The same insert into a table of the same shape in demo's schema (demo may not write the
// list table): logged, with its key and the foreign key to its list, so both paths check,
// write and flush the same.
void AddObjectsLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        const QByteArray table = testsupport::uniqueName(QStringLiteral("demo.bench_listedata")).toUtf8();
        // The parent table takes its name from the unique one, so the two belong together and do
        // not meet another run's.
        const QByteArray lists = table + "_liste";
        bench::bareExec(conn, ("create table " + lists + " (liste_id integer primary key)").constData());
        // The one parent row, liste_id 1, that the inserted rows refer to; without it the foreign
        // key would refuse them all. The parent has to exist before the table that references it.
        bench::bareExec(conn, ("insert into " + lists + " values (1)").constData());
        bench::bareExec(conn, ("create table " + table +
                               " (liste_id integer references " + lists + " on delete cascade, tabell_id integer, "
                               "objekt_id integer, usr varchar(128), "
                               "gruppe_id integer, modus integer, sortering integer not null default -1, "
                               "xpos integer not null default -1, ypos integer not null default -1, "
                               "primary key (liste_id, tabell_id, objekt_id))").constData());
        // Writes the ids as a PostgreSQL array literal, so 1 to 3 would give {1,2,3}. All 10,000
        // then travel as a single parameter in one statement.
        QByteArray array = "{";
        for (int i = 1; i <= kAddedObjects; ++i)
            array += (i > 1 ? "," : "") + QByteArray::number(i);
        array += "}";
        // unnest makes one row of each array element. `returning` gives back only rows that were
        // really inserted, not those skipped by `on conflict do nothing`, so the number of result
        // rows is the number added.
        const QByteArray insert = "insert into " + table +
                                  " (liste_id, tabell_id, objekt_id, usr, gruppe_id, modus) "
                                  "select 1, 101, u, 'demo', 1, 2 from unnest($1::integer[]) u "
                                  "on conflict do nothing returning objekt_id";
        // Points into array's own bytes, so array must stay unchanged for as long as the loop
        // runs.
        const char* values[] = {array.constData()};
        for (auto _ : state) {
            state.PauseTiming();
            // Off the clock, and needed in each round: with the last round's rows still there, all
            // the keys (1, 101, u) would conflict and the insert would return 0 rows. No
            // transaction is opened here, so each statement commits by itself and the insert's
            // commit is in the time.
            bench::bareExec(conn, ("truncate " + table).constData());
            state.ResumeTiming();
            const bench::BareResult result = bench::bareExecParams(conn, insert.constData(), 1, values);
            if (PQntuples(result.get()) != kAddedObjects)
                state.SkipWithError("wrong count");
        }
        // Both go in one statement, so the foreign key between them does not stand in the way of
        // the drop.
        bench::bareExec(conn, ("drop table " + table + ", " + lists).constData());
    });
}

// The select a list directory reads its sub-directories with.
const QString kSubDirectories = QStringLiteral(
    "select katalog_id, forelder_id, namn, usr, gruppe_id, modus, ekspandert, katalogtype, oppretta, endra "
    "from lister__katalog where forelder_id = %1 order by forelder_id desc");

void makeManySubDirectories(const ScratchDirectory& directory) {
    // As with the lists, the loop runs on the server. %1 is the number to make and %2 their
    // parent; the names run from 'Katalog 1' to 'Katalog 5000'.
    directory.session().execute(QStringLiteral("do $$ declare id integer; begin for i in 1..%1 loop "
                                                "call lister__pakke.katalog_ny(id, 'Katalog ' || i, %2); end loop; end $$")
                                     .arg(kTreeSubDirectories)
                                     .arg(directory.id()));
    // Needed for the libpq cases to see the rows, and for TreeExpandCatalogue, whose rollback
    // after each round must not take them away.
    directory.session().commit();
}

// A fresh catalogue root with the tree's nodes down to the scratch directory, which has
// not read its sub-directories; what the timed expansion reads and shows.
struct CatalogueTree {
    // Links the parts from the data outwards: session to root, root to controller, controller to
    // viewer, viewer to navigator. The root needs its session before FindDirectory can look the
    // directory up in the catalogue.
    explicit CatalogueTree(const ScratchDirectory& directory) {
        root = new TZylDBSelectionRootDirectoryObject;
        root->SetSession(&directory.session());
        controller.SetRootDirectory(root);
        viewer.SetDirectoryController(&controller);
        navigator.SetContentViewer(&viewer);
        wide = root->FindDirectory(directory.id());
        navigator.Refresh();
        QList<TZylDirectoryObject*> path;
        // Walks upwards but prepends, so the path reads from the root down: for root, work
        // directory, scratch directory it is [root, work directory]. The scratch directory itself
        // is left out, as its expansion is what the case times.
        for (TZylDirectoryObject* d = wide ? wide->GetParent() : nullptr; d; d = d->GetParent())
            path.prepend(d);
        // Parents are opened before their children, since a child's node may not exist until its
        // parent has been expanded. A directory without a node is passed over.
        for (TZylDirectoryObject* d : path)
            if (QTreeWidgetItem* node = navigator.NodeOf(d))
                node->setExpanded(true);
    }
    // Runs before the members are destroyed, so the navigator lets go of the viewer while both
    // still exist.
    ~CatalogueTree() { navigator.SetContentViewer(nullptr); }

    // Members are destroyed in reverse order: the navigator goes first, then the viewer, and the
    // controller they work through last.
    TZylDirectoryController controller;
    TZylDBSelectionRootDirectoryObject* root = nullptr;
    TZylDirectoryContentListViewer viewer;
    TZylDirectoryNavigatorTreeView navigator;
    TZylDBSelectionDirectoryObject* wide = nullptr;
};

void TreeExpandCatalogue(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ScratchDirectory directory;
        makeManySubDirectories(directory);
        for (auto _ : state) {
            state.PauseTiming();
            // A new tree in each round, built off the clock, because a directory that has read its
            // sub-directories would have nothing left to read when expanded again.
            auto tree = std::make_unique<CatalogueTree>(directory);
            QTreeWidgetItem* node = tree->navigator.NodeOf(tree->wide);
            // Checks that the expansion will really have to read: with no node, or with the
            // sub-directories already loaded, the time would mean nothing.
            if (!node || tree->wide->SubDirectoriesLoaded) {
                state.SkipWithError("the scratch directory has no fresh node");
                break;
            }
            state.ResumeTiming();
            // The timed step. The children are counted as soon as the call returns, so reading the
            // 5,000 directories and making their nodes has to happen within it.
            node->setExpanded(true);
            const int shown = node->childCount();
            // Checking and taking down the tree stay out of the time.
            state.PauseTiming();
            if (shown != kTreeSubDirectories)
                state.SkipWithError("wrong count");
            tree.reset();
            // Ends the transaction that the reads opened; the directories are committed and stay
            // for the next round.
            directory.session().rollback();
            // The clock has to be running when the round ends, as the next one begins by pausing
            // it.
            state.ResumeTiming();
        }
    });
}

void TreeExpandLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ScratchDirectory directory;
        makeManySubDirectories(directory);
        // Reads the ten columns of the same 5,000 rows and builds no nodes, which gives the share
        // of the query and its transfer alone.
        const QByteArray sql = kSubDirectories.arg(directory.id()).toUtf8();
        for (auto _ : state) {
            const bench::BareResult result = bench::bareExec(bench::idleBareConnection(), sql.constData());
            if (readAll(result.get()) != kTreeSubDirectories)
                state.SkipWithError("wrong count");
        }
    });
}

// The bare select, and a bare tree widget given one item per row under one item.
void TreeExpandLibpqTreeWidget(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ScratchDirectory directory;
        makeManySubDirectories(directory);
        const QByteArray sql = kSubDirectories.arg(directory.id()).toUtf8();
        for (auto _ : state) {
            state.PauseTiming();
            auto view = std::make_unique<QTreeWidget>();
            // Stands for the directory being expanded. The view owns it, and it owns its children,
            // so view.reset() deletes them all.
            auto* top = new QTreeWidgetItem(QStringList{QStringLiteral("Vid")});
            view->addTopLevelItem(top);
            state.ResumeTiming();
            const bench::BareResult result = bench::bareExec(bench::idleBareConnection(), sql.constData());
            PGresult* rows = result.get();
            // Collected first and added in one call, so the widget takes in one insertion of 5,000
            // items and not 5,000 insertions of one.
            QList<QTreeWidgetItem*> items;
            items.reserve(PQntuples(rows));
            for (int r = 0; r < PQntuples(rows); ++r) {
                // Converts all the columns, not just the one shown, to keep the reading equal to
                // the plain libpq case.
                for (int c = 0; c < PQnfields(rows); ++c)
                    benchmark::DoNotOptimize(QString::fromUtf8(PQgetvalue(rows, r, c), PQgetlength(rows, r, c)));
                // Column 2 is namn, the third in the select's list; a change to the order of
                // kSubDirectories must be followed here.
                auto* item = new QTreeWidgetItem(QStringList{QString::fromUtf8(PQgetvalue(rows, r, 2))});
                // Shows the expand mark although the item has no children, as for a directory that
                // has not been read yet.
                item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
                items.append(item);
            }
            top->addChildren(items);
            top->setExpanded(true);
            if (top->childCount() != kTreeSubDirectories)
                state.SkipWithError("wrong count");
            state.PauseTiming();
            view.reset();
            state.ResumeTiming();
        }
    });
}

} // namespace

// Real time is reported because much of the work is done by the server while this process waits,
// which CPU time would leave out. The part of the name before the slash is the same for the cases
// to be compared, so a filter on it runs them together.
BENCHMARK(IterateListIterator)->Name("IterateList100K/Iterator")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(IterateListLibpq)->Name("IterateList100K/LibpqExec")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LoadListRowsDirectory)->Name("LoadListRows2K/Directory")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LoadListRowsLibpq)->Name("LoadListRows2K/LibpqExec")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AddObjectsList)->Name("AddObjects10K/DBList")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AddObjectsLibpq)->Name("AddObjects10K/LibpqInsertUnnest")->UseRealTime()->Unit(benchmark::kMillisecond);
// The three cases build on each other: the select alone, the select with a bare tree widget, and
// the catalogue's own tree.
BENCHMARK(TreeExpandCatalogue)->Name("TreeExpand5K/Tree")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TreeExpandLibpq)->Name("TreeExpand5K/LibpqExec")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TreeExpandLibpqTreeWidget)->Name("TreeExpand5K/LibpqExecTreeWidget")->UseRealTime()->Unit(benchmark::kMillisecond);
