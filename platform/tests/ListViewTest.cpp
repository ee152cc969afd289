// The list view on its own: items found by their data through removals and sorts, the
// selection reported in row order, editing asked per item, the icon options, owned item
// data and weak item handles.
#include "platform/ListView.h"

#include <QListView>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>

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

// Counts the owned data alive; each one notes whether its list view still knew it.
struct Owned {
    static inline int alive = 0;
    Owned() { ++alive; }
    ~Owned() { --alive; }
};

TEST(ListView, OwnedDataGoesWithItsItemAndHandlesTurnNull) {
    Owned::alive = 0;
    auto view = std::make_unique<platform::ListView>();
    const auto add = [&](const QString& caption) {
        platform::ListViewItem item{caption, {}, -1, -1, -1, nullptr};
        item.ownedData = std::make_shared<Owned>();
        void* data = item.ownedData.get();
        view->addItem(item);
        return data;
    };
    void* first = add("en");
    void* second = add("to");
    void* third = add("tre");
    EXPECT_EQ(Owned::alive, 3);
    const platform::ListViewItemHandle handle = view->handleOf(first);
    EXPECT_EQ(handle.data(), first);
    EXPECT_EQ(handle.view(), view.get());
    EXPECT_TRUE(view->handleOf(tag(99)).isNull());

    EXPECT_TRUE(view->setItemTexts(second, {"a", "b"}));
    EXPECT_EQ(view->item(1).texts, (QStringList{"a", "b"}));

    // New data in the same place: the old is freed, the handle follows the item.
    auto replacement = std::make_shared<Owned>();
    void* newData = replacement.get();
    const platform::ListViewItemHandle secondHandle = view->handleOf(second);
    EXPECT_TRUE(view->replaceItemData(second, nullptr, std::move(replacement)));
    EXPECT_EQ(Owned::alive, 3);
    EXPECT_EQ(view->rowOf(newData), 1);
    EXPECT_EQ(view->rowOf(second), -1);
    EXPECT_EQ(secondHandle.data(), newData);

    EXPECT_TRUE(view->removeItem(first));
    EXPECT_EQ(Owned::alive, 2);
    EXPECT_TRUE(handle.isNull());
    EXPECT_EQ(handle.view(), nullptr);
    // A later item with the same address is another item.
    view->addItem({"igjen", {}, -1, -1, -1, first});
    EXPECT_TRUE(handle.isNull());

    const platform::ListViewItemHandle thirdHandle = view->handleOf(third);
    view.reset();
    EXPECT_EQ(Owned::alive, 0);
    EXPECT_TRUE(thirdHandle.isNull());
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
