// Opening a big explorer directory (no database): a list viewer in details style with three
// columns over a directory of N content objects with two column texts each, beside bare Qt
// doing the same work on the same texts: filling a QStandardItemModel under a QTreeView,
// and sorting the texts with the same collator.
#include "shell/Units/ZYL_Explorer.h"
#include "shell/Units/ZYL_ExplorerListViewer.h"

#include <QCollator>
#include <QLocale>
#include <QStandardItemModel>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// Three pairs of benchmarks set the explorer's list viewer against plain Qt, fed by the same text
// functions: filling, sorting by the type column, and reloading with two views attached. The texts
// are computed from the index, so each run gets the same data. An Explorer builds root, directory,
// controller and viewers before timing starts, and the loops then drive it through Refresh,
// ColumnClick or EnsureContentsLoaded. The bare sort works on a string list with no model or view.
QString typeText(int i) { return QStringLiteral("Type %1").arg((i * 7919) % 1000); }
QString ownerText(int i) { return QStringLiteral("eier%1").arg(i % 37); }
QString nameText(int i) { return QStringLiteral("Objekt %1").arg((i * 104729) % 1000003); }

// The name is column 0; the other two headings match the order in which LoadContents fills
// Columns, type then owner.
class ThreeColumns : public TZylDirectoryContentController {
public:
    ThreeColumns() {
        Columns.Add("Navn");
        Columns.Add("Type");
        Columns.Add("Eier");
    }
};

// A directory that builds its N objects whenever it is asked to load.
class BigDirectory : public TZylDirectoryObject {
public:
    explicit BigDirectory(int n) : n_(n) {
        Name = QStringLiteral("Stor");
        SetContentControllerClass([] { return new ThreeColumns; });
        SubDirectoriesLoaded = true;
    }
    void LoadContents(bool& loaded) override {
        for (int i = 0; i < n_; ++i) {
            auto* obj = new TZylDirectoryContentObject;
            // The texts are set before the object joins the directory, so a viewer told of the
            // addition finds them complete.
            obj->Name = nameText(i);
            obj->Columns = {typeText(i), ownerText(i)};
            obj->SetParent(this);
        }
        loaded = true;
    }

private:
    int n_;
};

// The root with the big directory below it, shown by viewers in details style.
struct Explorer {
    Explorer(int n, int viewers) {
        auto* root = new TZylDirectoryObject;
        root->SubDirectoriesLoaded = root->ContentsLoaded = true;
        directory = new BigDirectory(n);
        directory->SetParent(root);
        controller.SetRootDirectory(root);
        for (int i = 0; i < viewers; ++i) {
            auto* viewer = new TZylDirectoryContentListViewer;
            viewer->resize(600, 400);
            viewer->SetViewStyle(platform::ListViewStyle::Details);
            viewer->SetDirectoryController(&controller);
            viewer->SetDirectory(directory);
            list.append(viewer);
        }
    }
    // The destructor body runs before the members are destroyed, so the viewers go while the
    // controller they point to still exists.
    ~Explorer() { qDeleteAll(list); }

    TZylDirectoryController controller;
    BigDirectory* directory;
    QList<TZylDirectoryContentListViewer*> list;
};

void fillBare(QStandardItemModel& model, int n) {
    // clear() also drops the columns and headers, so they are set again each time; from the second
    // pass on, the time includes deleting the previous items.
    model.clear();
    model.setColumnCount(3);
    model.setHorizontalHeaderLabels({"Navn", "Type", "Eier"});
    for (int i = 0; i < n; ++i)
        model.appendRow({new QStandardItem(nameText(i)), new QStandardItem(typeText(i)), new QStandardItem(ownerText(i))});
}

void ListViewerRefresh(benchmark::State& state) {
    Explorer explorer(int(state.range(0)), 1);
    for (auto _ : state)
        explorer.list.first()->Refresh();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BareModelFill(benchmark::State& state) {
    QStandardItemModel model;
    QTreeView view;
    view.resize(600, 400);
    view.setModel(&model);
    for (auto _ : state)
        fillBare(model, int(state.range(0)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ListViewerHeaderSort(benchmark::State& state) {
    Explorer explorer(int(state.range(0)), 1);
    TZylDirectoryContentListViewer* viewer = explorer.list.first();
    for (auto _ : state)
        viewer->ColumnClick(1);  // flips between ascending and descending
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BareCollatorSort(benchmark::State& state) {
    const int n = int(state.range(0));
    QStringList texts;
    // typeText(1) is "Type 919" and typeText(2) is "Type 838"; with 10000 texts each of the 1000
    // values occurs ten times, so the sort meets many ties.
    for (int i = 0; i < n; ++i)
        texts.append(typeText(i));
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    bool ascending = true;
    for (auto _ : state) {
        // Descending swaps the arguments instead of negating the result, so equal texts are "not
        // less" in both directions, as stable_sort requires. From the second pass on, the input is
        // the previous pass's result, in the opposite order.
        std::stable_sort(texts.begin(), texts.end(), [&](const QString& a, const QString& b) {
            return ascending ? collator.compare(a, b) < 0 : collator.compare(b, a) < 0;
        });
        ascending = !ascending;
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void EnsureContentsLoadedTwoViewers(benchmark::State& state) {
    Explorer explorer(int(state.range(0)), 2);
    for (auto _ : state) {
        // Clearing the flag makes the call load again; otherwise later passes would find the
        // contents present and time next to nothing.
        explorer.directory->ContentsLoaded = false;
        explorer.directory->EnsureContentsLoaded();  // N removals and N additions, to both viewers
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BareModelRefillTwice(benchmark::State& state) {
    QStandardItemModel first, second;
    QTreeView firstView, secondView;
    firstView.setModel(&first);
    secondView.setModel(&second);
    for (auto _ : state) {
        fillBare(first, int(state.range(0)));
        fillBare(second, int(state.range(0)));
    }
    // Items are counted as N although each pass fills 2N rows, as on the viewer side, so the two
    // rates compare.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(ListViewerRefresh)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BareModelFill)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(ListViewerHeaderSort)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BareCollatorSort)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(EnsureContentsLoadedTwoViewers)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BareModelRefillTwice)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
