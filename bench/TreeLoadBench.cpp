// Opening a tree node with thousands of children: key Right on the parent in the meta
// tree-view frame until every child shows with its expand button, a NodeAdded listener
// attached, with the time split into the child query, the creation of the nodes with
// their events, the has-children question (one statement for all children) and the
// update of the view. Beside it the bare database through libpq: the child query and one
// statement for all children, and as before one has-children statement per child, bare
// and under the savepoint our session puts around each. Then what a user does with the
// loaded level: repaint, selection, drag object, sort, search and deletion.
#include "bench/BenchCommon.h"
#include "bench/BenchDatabase.h"
#include "foundation/L1DBBasis.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "platform/TreeList.h"
#include "schema/Fra_MetaTreeview.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_TreeNodeType.h"
#include "schema/ZYL_TreeviewDragObjects.h"
#include "schema/ZYL_TreeviewEventSystem.h"
#include "schema/ZYL_Treeview_DXTreeList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

// N children with three property columns; every second child has one grandchild. The
// rows are inserted, so the session knows its transaction has written (as after any edit)
// and asks nothing more after each statement.
std::vector<std::string> treeTables(int n)
{
    const std::string count = std::to_string(n);
    return {"create temp table bench_tree_child (node_id integer, node_caption text, p1 integer, p2 text, p3 date)",
            "create temp table bench_tree_grand (parent_id integer, node_id integer, node_caption text)",
            "insert into bench_tree_child select g, 'Node ' || g, g * 2, md5(g::text), date '2024-01-01' + g % 365"
            " from generate_series(1, " + count + ") g",
            "insert into bench_tree_grand select g, g, 'Grand ' || g from generate_series(2, " + count + ", 2) g",
            "create index on bench_tree_grand (parent_id)",
            "analyze bench_tree_child",
            "analyze bench_tree_grand"};
}

const char kChildQuery[] = "select node_id, node_caption, p1, p2, p3 from bench_tree_child order by node_id";
const char kHasChildren[] = "select 1 from bench_tree_grand where parent_id = %1 limit 1";

// Times the statements of the tree: the child query is the statement not asked for a
// value or a row count.
struct TimedServices : TZYLDOADBServices {
    using TZYLDOADBServices::TZYLDOADBServices;
    std::unique_ptr<platform::Query> OpenQuery(const QString& sql, bool showHourglass) override
    {
        if (counting)
            return TZYLDOADBServices::OpenQuery(sql, showHourglass);
        QElapsedTimer timer;
        timer.start();
        auto query = TZYLDOADBServices::OpenQuery(sql, showHourglass);
        queryNs += timer.nsecsElapsed();
        queryEnd = clock.nsecsElapsed();
        return query;
    }
    int ExecSQLRowsProcessed(const QString& sql) override
    {
        return timedCount([&] { return TZYLDOADBServices::ExecSQLRowsProcessed(sql); });
    }
    // The has-children question asked for every child at once.
    QString SelectString(const QString& sql, const QString& defaultValue) override
    {
        return timedCount([&] { return TZYLDOADBServices::SelectString(sql, defaultValue); });
    }
    template <typename Count>
    std::invoke_result_t<Count> timedCount(Count count)
    {
        const qint64 start = clock.nsecsElapsed();
        if (firstCountStart < 0)
            firstCountStart = start;
        const QScopedValueRollback<bool> inner(counting, true);
        auto answer = count();
        lastCountEnd = clock.nsecsElapsed();
        countNs += lastCountEnd - start;
        return answer;
    }
    void restart()
    {
        clock.restart();
        queryNs = countNs = queryEnd = lastCountEnd = 0;
        firstCountStart = -1;
    }

    QElapsedTimer clock;
    qint64 queryNs = 0, countNs = 0, queryEnd = 0, firstCountStart = -1, lastCountEnd = 0;
    bool counting = false;
};

struct CountingListener : TZylTreeviewEventHandlerBase {
    void OnNodeAdded(const zyl::Ref<IZylTreeview>&, QObject*, const zyl::Ref<IZylTreeview_NodeAddedEventArgs>&) override
    {
        ++added;
    }
    int added = 0;
};

// The frame over node types made in code: a grouping parent whose children come from
// the child query, each with a has-children statement for its grandchildren.
class BenchTree {
public:
    explicit BenchTree(int n)
    {
        platform::Session& session = bench::idleSession();
        for (const std::string& sql : treeTables(n))
            session.execute(QString::fromStdString(sql));
        metaData = new TZYLMetaData;
        metaData->BuildFromDatabaseConnection(zyl::Ref<IZYLDatabaseConnection>(new TZYLDatabaseConnection(&session, false)), 1);
        services = new TimedServices(&session, false);
        const auto root = CreateTreeNodeType(9001, QStringLiteral("BENCH_ROT"), nullptr);
        const auto parent = CreateTreeNodeType(9002, QStringLiteral("BENCH_FORELDER"), nullptr);
        const auto child = CreateTreeNodeType(9003, QStringLiteral("BENCH_BARN"), nullptr);
        const auto grand = CreateTreeNodeType(9004, QStringLiteral("BENCH_BARNEBARN"), nullptr);
        root->GetChildTypes()->Add(parent);
        parent->GetChildTypes()->Add(child);
        parent->AddParentChildInfo(CreateTreeNodeTypeRelation(9003, {}, QString::fromLatin1(kChildQuery), {}));
        child->GetChildTypes()->Add(grand);
        child->AddParentChildInfo(CreateTreeNodeTypeRelation(
            9004, {}, QStringLiteral("select node_id, node_caption from bench_tree_grand where parent_id = [%ParentID%]"),
            QString::fromLatin1(kHasChildren).arg(QStringLiteral("[%ParentID%]"))));
        frame.resize(415, 437);
        frame.show();
        view = frame.CreateTreeview(services, QStringLiteral("BENCH"));
        view->GetEventSystem()->AddHandler(listener);
        view->SetRootNodeType(root);
        parentNode = view->GetRootNode()->GetChild(0);
        types = {root, parent, child, grand};
    }
    ~BenchTree()
    {
        view->GetEventSystem()->RemoveHandler(listener);
        parentNode.reset();
        view.reset();
        bench::idleSession().rollback();
    }

    // Key Right on the parent; returns when its children show.
    void open()
    {
        view->SetFocusedNode(parentNode);
        services->restart();
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(frame.dxTreeList1, &right);
        totalNs = services->clock.nsecsElapsed();
        if (!parentNode->GetExpanded() || parentNode->GetChildCount() == 0)
            throw std::runtime_error("the parent did not open");
    }
    void close()
    {
        parentNode->SetExpanded(false);
        parentNode->DeleteChildren();
        parentNode->SetHasChildren(true);
    }

    zyl::Ref<IZYLMetaData> metaData;
    zyl::Ref<TimedServices> services;
    TfraMetaTreeview frame;
    zyl::Ref<IZylTreeview> view;
    zyl::Ref<IZylTreeNode> parentNode;
    const zyl::Ref<CountingListener> listener{new CountingListener};
    std::vector<zyl::Ref<IZylTreeNodeType_Internal>> types;
    qint64 totalNs = 0;
};

using bench::ms;

void TreeOpenOurs(benchmark::State& state)
{
    bench::reportingErrors(state, [&] {
        BenchTree tree(int(state.range(0)));
        double query = 0, creation = 0, counts = 0, update = 0;
        for (auto _ : state) {
            tree.open();
            const TimedServices& s = *tree.services;
            query += ms(s.queryNs);
            creation += ms(s.firstCountStart - s.queryEnd);
            counts += ms(s.countNs);
            update += ms(tree.totalNs - s.lastCountEnd);
            state.PauseTiming();
            if (tree.parentNode->GetChildCount() != state.range(0) || tree.listener->added < state.range(0))
                throw std::runtime_error("not every child came");
            tree.close();
            state.ResumeTiming();
        }
        const double n = double(state.iterations());
        state.counters["query_ms"] = query / n;
        state.counters["create_ms"] = creation / n;
        state.counters["has_children_ms"] = counts / n;
        state.counters["view_ms"] = update / n;
    });
}

// The same statements on the bare connection: the child query with every row read, then
// one has-children statement per child.
void treeOpenBare(benchmark::State& state, bool guarded)
{
    bench::reportingErrors(state, [&] {
        const int n = int(state.range(0));
        PGconn* conn = bench::idleBareConnection();
        bench::bareExec(conn, "begin");
        for (const std::string& sql : treeTables(n))
            bench::bareExec(conn, sql.c_str());
        for (auto _ : state) {
            const bench::BareResult children = bench::bareExec(conn, kChildQuery);
            int rows = 0;
            for (int row = 0; row < PQntuples(children.get()); ++row)
                rows += PQgetvalue(children.get(), row, 0)[0] != 0;
            for (int id = 1; id <= rows; ++id) {
                const std::string sql = QString::fromLatin1(kHasChildren).arg(id).toStdString();
                if (guarded)
                    bench::bareExec(conn, "savepoint bench_statement");
                bench::bareExec(conn, sql.c_str());
                if (guarded)
                    bench::bareExec(conn, "release savepoint bench_statement");
            }
        }
        bench::bareExec(conn, "rollback");
    });
}

// The child query read in full, then one statement answering the has-children question
// for every child, its ids bound as one array; the two timed apart as ours are.
void TreeOpenLibpqOneStatement(benchmark::State& state)
{
    bench::reportingErrors(state, [&] {
        const int n = int(state.range(0));
        PGconn* conn = bench::idleBareConnection();
        bench::bareExec(conn, "begin");
        for (const std::string& sql : treeTables(n))
            bench::bareExec(conn, sql.c_str());
        const QString hasChildren = QString::fromLatin1(kHasChildren).arg(QStringLiteral("z.id"));
        const std::string sql = ("select string_agg(z.n::text, ',') from unnest($1::bigint[]) with ordinality as z(id, n)"
                                 " where exists (" + hasChildren + ")").toStdString();
        double query = 0, counts = 0;
        QElapsedTimer timer;
        for (auto _ : state) {
            timer.start();
            const bench::BareResult children = bench::bareExec(conn, kChildQuery);
            query += ms(timer.nsecsElapsed());
            timer.start();
            std::string ids = "{";
            for (int row = 0; row < PQntuples(children.get()); ++row) {
                if (row > 0)
                    ids += ',';
                ids += PQgetvalue(children.get(), row, 0);
            }
            ids += '}';
            const char* values[] = {ids.c_str()};
            const bench::BareResult answers = bench::bareExecParams(conn, sql.c_str(), 1, values);
            benchmark::DoNotOptimize(PQgetvalue(answers.get(), 0, 0));
            counts += ms(timer.nsecsElapsed());
        }
        bench::bareExec(conn, "rollback");
        state.counters["query_ms"] = query / double(state.iterations());
        state.counters["has_children_ms"] = counts / double(state.iterations());
    });
}

void TreeOpenLibpq(benchmark::State& state) { treeOpenBare(state, false); }
void TreeOpenLibpqSavepoint(benchmark::State& state) { treeOpenBare(state, true); }

// What a user does with the opened level, each timed once per iteration.
void TreeLevelOperations(benchmark::State& state)
{
    bench::reportingErrors(state, [&] {
        const int n = int(state.range(0));
        BenchTree tree(n);
        platform::TreeList* list = tree.frame.dxTreeList1;
        double repaint = 0, selected = 0, drag = 0, sort = 0, find = 0, remove = 0;
        QElapsedTimer timer;
        const auto timed = [&](double& sum, const std::function<void()>& work) {
            timer.start();
            work();
            sum += ms(timer.nsecsElapsed());
        };
        for (auto _ : state) {
            state.PauseTiming();
            tree.open();
            state.ResumeTiming();
            timed(repaint, [&] {
                for (int row : {0, n / 2, n - 1}) {
                    list->scrollTo(list->indexOf(NativeNodeOf(tree.parentNode->GetChild(row))));
                    list->viewport()->repaint();
                }
            });
            tree.view->SetMultiSelect(true);
            list->selectAll();
            timed(selected, [&] {
                if (tree.view->GetSelectedNodes()->GetCount() < n)
                    throw std::runtime_error("not every child selected");
            });
            timed(drag, [&] { CreateTreeDragObject(list, tree.view); });
            timed(sort, [&] {
                tree.parentNode->SortChildren(
                    [](const zyl::Ref<IZylTreeNode>& a, const zyl::Ref<IZylTreeNode>& b) {
                        return b->GetID().toInt() - a->GetID().toInt();
                    },
                    false);
            });
            timed(find, [&] {
                if (!tree.parentNode->FindChild(QString::number(n), {}, 1, true))
                    throw std::runtime_error("the last child was not found");
            });
            timed(remove, [&] { tree.parentNode->DeleteChildren(); });
            state.PauseTiming();
            tree.close();
            state.ResumeTiming();
        }
        const double iterations = double(state.iterations());
        state.counters["repaint3_ms"] = repaint / iterations;
        state.counters["selected_ms"] = selected / iterations;
        state.counters["drag_object_ms"] = drag / iterations;
        state.counters["sort_ms"] = sort / iterations;
        state.counters["find_last_ms"] = find / iterations;
        state.counters["delete_ms"] = remove / iterations;
    });
}

} // namespace

// Eight openings a repetition for the pair the goal compares, so that one slow opening
// moves a repetition's figure less; the twins of one statement per child take seconds each.
BENCHMARK(TreeOpenOurs)->Name("TreeOpen/Ours")->Arg(10000)->Arg(50000)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(TreeOpenLibpq)->Name("TreeOpen/Libpq")->Arg(10000)->Arg(50000)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(TreeOpenLibpqOneStatement)
    ->Name("TreeOpen/LibpqOneStatement")
    ->Arg(10000)
    ->Arg(50000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK(TreeOpenLibpqSavepoint)
    ->Name("TreeOpen/LibpqSavepoint")
    ->Arg(10000)
    ->Arg(50000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(TreeLevelOperations)
    ->Name("TreeLevel/Operations")
    ->Arg(10000)
    ->Arg(50000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
