// The directory tree expanding a directory of N sub-directories (no database), beside
// bare Qt adding the same N named items under one item of a QTreeWidget.
#include "shell/Units/ZYL_ExplorerListViewer.h"
#include "shell/Units/ZYL_ExplorerNavigators.h"

#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Spreads the names out of numeric order without repeats: 9 gives 942561, 10 gives 47287. The
// product fits an int up to i = 20505, so a larger benchmark size needs a wider type.
QString directoryName(int i) { return QStringLiteral("Katalog %1").arg((i * 104729) % 1000003); }

// A root whose one directory holds N sub-directories, with a list viewer on the root.
struct WideTree {
    explicit WideTree(int n) {
        auto* root = new TZylDirectoryObject;
        // Marked loaded by hand, since the children are attached here and there is no session to
        // read them from.
        root->SubDirectoriesLoaded = root->ContentsLoaded = true;
        root->SetContentControllerClass([] { return new TZylDirectoryContentController; });
        wide = new TZylDirectoryObject;
        wide->SubDirectoriesLoaded = wide->ContentsLoaded = true;
        wide->Name = QStringLiteral("Vid");
        wide->SetParent(root);
        for (int i = 0; i < n; ++i) {
            auto* sub = new TZylDirectoryObject;
            sub->SubDirectoriesLoaded = sub->ContentsLoaded = true;
            sub->Name = directoryName(i);
            sub->SetParent(wide);
        }
        controller.SetRootDirectory(root);
        viewer.SetDirectoryController(&controller);
    }

    // Declared before viewer, which is given its address, so the viewer is destroyed first.
    TZylDirectoryController controller;
    TZylDirectoryObject* wide;
    TZylDirectoryContentListViewer viewer;
};

void NavigatorTreeExpand(benchmark::State& state) {
    // Built once and shared by all rounds; only the navigator is new each time.
    WideTree tree(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto navigator = std::make_unique<TZylDirectoryNavigatorTreeView>();
        navigator->SetContentViewer(&tree.viewer);
        navigator->Refresh();
        QTreeWidgetItem* root = navigator->GetTreeView()->topLevelItem(0);
        // Expanded with the clock stopped, so that only the expansion of the wide directory is
        // timed.
        root->setExpanded(true);
        QTreeWidgetItem* wide = navigator->NodeOf(tree.wide);
        state.ResumeTiming();
        wide->setExpanded(true);
        benchmark::DoNotOptimize(wide->childCount());
        state.PauseTiming();
        // Destroyed untimed, as freeing thousands of items would otherwise count.
        navigator.reset();
        state.ResumeTiming();
    }
}

void BareTreeWidgetFill(benchmark::State& state) {
    const int n = int(state.range(0));
    QStringList names;
    // Formatted ahead of the loop, so the rounds time only item creation and insertion.
    for (int i = 0; i < n; ++i)
        names.append(directoryName(i));
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<QTreeWidget>();
        auto* top = new QTreeWidgetItem(QStringList{QStringLiteral("Vid")});
        view->addTopLevelItem(top);
        state.ResumeTiming();
        QList<QTreeWidgetItem*> items;
        items.reserve(n);
        for (const QString& name : names) {
            auto* item = new QTreeWidgetItem(QStringList{name});
            // Shows the expand arrow even though the item has no children.
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            items.append(item);
        }
        // Inserted in one call instead of one by one. top takes ownership of the items and view
        // owns top, so resetting view frees them all.
        top->addChildren(items);
        top->setExpanded(true);
        benchmark::DoNotOptimize(top->childCount());
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}

} // namespace

// Keep the sizes equal in both registrations, or the results cannot be compared.
BENCHMARK(NavigatorTreeExpand)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BareTreeWidgetFill)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
