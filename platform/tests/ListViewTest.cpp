// The list view on its own: items found by their data through removals and sorts, the
// selection reported in row order, editing asked per item, the icon options, owned item
// data and weak item handles.
#include "platform/ListView.h"

#include <QListView>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Turns a number into a pointer that serves only as an identity. Nothing lives at that address, so
// it may be compared or cast back but not dereferenced. Items are numbered from 1 because tag(0)
// would be a null pointer.
void* tag(int i) { return reinterpret_cast<void*>(quintptr(i)); }

// Looks the tags up in the order given, so one comparison covers several items; an item the view
// does not hold shows as -1.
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
    // Items 1, 3, 4 and 5 are left and close up to rows 0 to 3: item 3 started in row 2 and is now
    // found in row 1.
    EXPECT_EQ(rowsOf(view, {1, 2, 3, 4, 5, 6}), (QList<int>{0, -1, 1, 2, 3, -1}));
    // The comparison answers whether a goes before b, so the largest tag comes first. The lookup
    // by data has to follow the moved rows.
    view.sortItems([](void* a, void* b) { return quintptr(a) > quintptr(b); });
    EXPECT_EQ(rowsOf(view, {5, 4, 3, 1}), (QList<int>{0, 1, 2, 3}));
    EXPECT_TRUE(view.updateItem(tag(3), "tre", 2, 1, -1));
    // After the descending sort 5, 4, 3, 1, tag 3 is in row 2, so reading by row shows that the
    // update reached the right item.
    EXPECT_EQ(view.item(2).caption, "tre");
    EXPECT_EQ(view.item(2).overlay, 1);
    EXPECT_FALSE(view.updateItem(tag(9), "ni", 0, 0, 0));
}

// Counts the owned data alive; each one notes whether its list view still knew it.
struct Owned {
    // Shared by every instance, so a test must zero it before counting. A copied Owned would lower
    // the count without having raised it; keep the objects behind shared_ptr.
    static inline int alive = 0;
    Owned() { ++alive; }
    ~Owned() { --alive; }
};

TEST(ListView, OwnedDataGoesWithItsItemAndHandlesTurnNull) {
    Owned::alive = 0;
    // Held by pointer so that the test can destroy the view midway and look at what is left.
    auto view = std::make_unique<platform::ListView>();
    const auto add = [&](const QString& caption) {
        // The plain data pointer stays null. The item is known by the address of its owned object,
        // which is what the lambda returns for later lookups.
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
    // The address has to be taken before std::move empties the shared_ptr.
    void* newData = replacement.get();
    const platform::ListViewItemHandle secondHandle = view->handleOf(second);
    EXPECT_TRUE(view->replaceItemData(second, nullptr, std::move(replacement)));
    // The replacement briefly made four; freeing the old object brings the count back to three.
    EXPECT_EQ(Owned::alive, 3);
    EXPECT_EQ(view->rowOf(newData), 1);
    EXPECT_EQ(view->rowOf(second), -1);
    // This handle was taken while the item still had its old data, so it must track the item and
    // not the address.
    EXPECT_EQ(secondHandle.data(), newData);

    EXPECT_TRUE(view->removeItem(first));
    EXPECT_EQ(Owned::alive, 2);
    EXPECT_TRUE(handle.isNull());
    EXPECT_EQ(handle.view(), nullptr);
    // A later item with the same address is another item.
    view->addItem({"igjen", {}, -1, -1, -1, first});
    // By now `first` is only an address, since its object was freed with the removed item. Looking
    // it up would find the new item, yet the old handle must stay null.
    EXPECT_TRUE(handle.isNull());

    const platform::ListViewItemHandle thirdHandle = view->handleOf(third);
    view.reset();
    // Destroying the view frees the two objects it still held, and a handle that outlives the view
    // turns null instead of dangling.
    EXPECT_EQ(Owned::alive, 0);
    EXPECT_TRUE(thirdHandle.isNull());
}

TEST(ListView, SelectionIsReportedInRowOrderAndEditingIsAskedPerItem) {
    platform::ListView view;
    // Two columns are needed below, for a selection that spans both and for an edit check on the
    // second.
    view.setColumns({{"Navn"}, {"Type"}});
    for (int i = 1; i <= 4; ++i)
        view.addItem({QString::number(i), {"t"}, -1, -1, -1, tag(i)});
    QList<void*> selected;
    QObject::connect(&view, &platform::ListView::selectionChanged,
                     [&](const QList<void*>& in, const QList<void*>&) { selected += in; });
    QItemSelectionModel* selection = view.detailsView()->selectionModel();
    const QAbstractItemModel* model = selection->model();
    // Selects rows 1 to 3 across both columns, six cells in all, yet each of the items 2, 3 and 4
    // must be reported once.
    selection->select(QItemSelection(model->index(1, 0), model->index(3, 1)), QItemSelectionModel::Select);
    EXPECT_EQ(selected, (QList<void*>{tag(2), tag(3), tag(4)}));
    EXPECT_EQ(view.selectedData(), (QList<void*>{tag(2), tag(3), tag(4)}));

    view.canEdit = [](void* data) { return data == tag(1); };
    view.rename = [](void*, const QString& text) { return text.toUpper(); };
    EXPECT_TRUE(model->flags(model->index(0, 0)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model->flags(model->index(1, 0)).testFlag(Qt::ItemIsEditable));
    // Even for an item that canEdit accepts, only the caption column is editable.
    EXPECT_FALSE(model->flags(model->index(0, 1)).testFlag(Qt::ItemIsEditable));
    // The const was added by the test's own pointer, so casting it away is allowed. The text
    // passes through rename, and what that returns becomes the caption: "ny" is stored as "NY".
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
    // Changes one option and must leave the others alone, so topToBottom from the first call still
    // holds.
    view.setAutoArrange(true);
    EXPECT_TRUE(view.iconOptions().autoArrange);
    EXPECT_TRUE(view.iconOptions().topToBottom);
}

} // namespace

namespace {

class FixedImages : public platform::ListViewImages {
public:
    explicit FixedImages(QSize size) : size_(size) {}
    QSize imageSize() const override { return size_; }
    // The same solid picture for whatever index is asked, so an item only needs an index that is
    // not -1.
    QImage image(int) const override {
        QImage picture(size_, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        return picture;
    }
    QImage overlay(int) const override { return {}; }

private:
    QSize size_;
};

// Free icons keep their places over layouts until arranged; the selection in row order,
// the focused item, the items above and below, and a painter that draws the large icons'
// pictures in a box of its own size.
TEST(ListView, FreeIconPlacesFocusNeighboursAndOwnPictures) {
    // Declared before the view, which gets a bare pointer to it, so that it is destroyed after the
    // view.
    FixedImages small(QSize(16, 16));
    platform::ListView view;
    view.resize(400, 300);
    view.setIconOptions({false, true, false, true});
    view.setImages(&small, &small, nullptr);
    QList<void*> painted;
    QRect paintedRect;
    view.paintLargeIcon = [&](QPainter&, const QRect& rect, void* data) {
        painted.append(data);
        paintedRect = rect;
    };
    view.setIconBoxSize(QSize(64, 48));
    for (int i = 1; i <= 4; ++i)
        view.addItem({QString::number(i), {}, 0, -1, -1, tag(i)});
    view.show();
    view.arrange();

    view.setItemPosition(tag(3), QPoint(200, 150));
    // Forces a layout now, the step that could pull a freely placed icon back into the flow.
    view.iconView()->doItemsLayout();
    EXPECT_EQ(view.itemPosition(tag(3)), QPoint(200, 150));
    EXPECT_EQ(view.iconRect(tag(3)).size(), QSize(64, 48));
    EXPECT_EQ(view.dataAt(view.iconRect(tag(3)).center()), tag(3));
    view.arrange();
    EXPECT_NE(view.itemPosition(tag(3)), QPoint(200, 150));

    // grab renders at once, without waiting for the event loop, so the calls to the painter can be
    // counted on the next line.
    view.iconView()->viewport()->grab();
    EXPECT_EQ(painted.size(), 4);
    EXPECT_EQ(paintedRect.size(), QSize(64, 48));

    view.selectItem(tag(4), true);
    view.selectItem(tag(2), false);
    // Item 4 was selected before item 2, but the answer follows the rows. The focus went to the
    // item selected last.
    EXPECT_EQ(view.selectedInOrder(), (QList<void*>{tag(2), tag(4)}));
    EXPECT_EQ(view.focusedData(), tag(2));
    view.setFocusedData(tag(3));
    EXPECT_EQ(view.focusedData(), tag(3));
    EXPECT_EQ(view.itemAbove(tag(1)), nullptr);
    EXPECT_EQ(view.itemAbove(tag(3)), tag(2));
    EXPECT_EQ(view.itemBelow(tag(3)), tag(4));
    EXPECT_EQ(view.itemBelow(tag(4)), nullptr);

    // Elsewhere the place is kept for the icon styles; the details' icons are small.
    view.setItemPosition(tag(1), QPoint(300, 10));
    view.setViewStyle(platform::ListViewStyle::Details);
    EXPECT_EQ(view.iconRect(tag(1)).size(), QSize(16, 16));
    view.setViewStyle(platform::ListViewStyle::LargeIcons);
    view.iconView()->doItemsLayout();
    EXPECT_EQ(view.itemPosition(tag(1)), QPoint(300, 10));
}

} // namespace
