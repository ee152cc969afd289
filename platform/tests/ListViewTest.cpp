// The list view on its own: items found by their data through removals and sorts, the
// selection reported in row order, editing asked per item, and the icon options.
#include "platform/ListView.h"

#include <QListView>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

void* tag(int i) { return reinterpret_cast<void*>(quintptr(i)); }

QList<int> rowsOf(const platform::ListView& view, const QList<int>& tags) {
    QList<int> rows;
    for (int t : tags)
        rows.append(view.rowOf(tag(t)));
    return rows;
}

TEST(ListView, ItemsAreFoundByTheirDataThroughRemovalsAndSorts) {
    platform::ListView view;
    view.beginUpdate();
    for (int i = 1; i <= 6; ++i)
        view.addItem({QString::number(i), {}, -1, -1, -1, tag(i)});
    view.endUpdate();
    EXPECT_TRUE(view.removeItem(tag(6)));   // the last: nothing to renumber
    EXPECT_TRUE(view.removeItem(tag(2)));   // one in the middle
    EXPECT_FALSE(view.removeItem(tag(2)));
    EXPECT_EQ(rowsOf(view, {1, 2, 3, 4, 5, 6}), (QList<int>{0, -1, 1, 2, 3, -1}));
    view.sortItems([](void* a, void* b) { return quintptr(a) > quintptr(b); });
    EXPECT_EQ(rowsOf(view, {5, 4, 3, 1}), (QList<int>{0, 1, 2, 3}));
    EXPECT_TRUE(view.updateItem(tag(3), "tre", 2, 1, -1));
    EXPECT_EQ(view.item(2).caption, "tre");
    EXPECT_EQ(view.item(2).overlay, 1);
    EXPECT_FALSE(view.updateItem(tag(9), "ni", 0, 0, 0));
}

TEST(ListView, SelectionIsReportedInRowOrderAndEditingIsAskedPerItem) {
    platform::ListView view;
    view.setColumns({{"Navn"}, {"Type"}});
    for (int i = 1; i <= 4; ++i)
        view.addItem({QString::number(i), {"t"}, -1, -1, -1, tag(i)});
    QList<void*> selected;
    QObject::connect(&view, &platform::ListView::selectionChanged,
                     [&](const QList<void*>& in, const QList<void*>&) { selected += in; });
    QItemSelectionModel* selection = view.detailsView()->selectionModel();
    const QAbstractItemModel* model = selection->model();
    selection->select(QItemSelection(model->index(1, 0), model->index(3, 1)), QItemSelectionModel::Select);
    EXPECT_EQ(selected, (QList<void*>{tag(2), tag(3), tag(4)}));
    EXPECT_EQ(view.selectedData(), (QList<void*>{tag(2), tag(3), tag(4)}));

    view.canEdit = [](void* data) { return data == tag(1); };
    view.rename = [](void*, const QString& text) { return text.toUpper(); };
    EXPECT_TRUE(model->flags(model->index(0, 0)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model->flags(model->index(1, 0)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model->flags(model->index(0, 1)).testFlag(Qt::ItemIsEditable));
    const_cast<QAbstractItemModel*>(model)->setData(model->index(0, 0), "ny");
    EXPECT_EQ(view.item(0).caption, "NY");
}

TEST(ListView, IconOptionsShapeTheIconStyles) {
    platform::ListView view;
    view.setIconOptions({true, false, false});
    EXPECT_EQ(view.iconView()->flow(), QListView::TopToBottom);
    EXPECT_FALSE(view.iconView()->wordWrap());
    view.setViewStyle(platform::ListViewStyle::Details);
    EXPECT_EQ(view.currentView(), view.detailsView());
    view.setViewStyle(platform::ListViewStyle::LargeIcons);
    EXPECT_EQ(view.currentView(), view.iconView());
    EXPECT_EQ(view.iconView()->viewMode(), QListView::IconMode);
    view.setAutoArrange(true);
    EXPECT_TRUE(view.iconOptions().autoArrange);
    EXPECT_TRUE(view.iconOptions().topToBottom);
}

} // namespace
