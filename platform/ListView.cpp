/*
 * Shows one list of items in four styles through two stacked Qt views, an icon or list view and a
 * tree view with columns, which share one model and one selection. Callers name an item by its
 * data pointer, which the model turns into a row before anything is done with it. Most changes end
 * in afterChange, which lays the icons out afresh when auto-arrange is on. Places given to icons
 * are stored in the items and put back after each layout. Between beginUpdate and endUpdate the
 * model is in a reset, and rows come and go without signals of their own.
 */
#include "platform/ListView.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>
#include <numeric>

namespace platform {

// The items of one list view. Rows are found by data through a hash whose entries past the
// first removed row are renumbered only when asked for, so removing from the end (as a
// directory clearing its children does) costs no renumbering at all.
class ListViewModel : public QAbstractTableModel {
public:
    explicit ListViewModel(ListView* view) : QAbstractTableModel(view), view_(view) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(items_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override {
        // At least one column even when none are defined, so that the icon styles have a column 0
        // to show.
        return parent.isValid() ? 0 : std::max(1, int(view_->columns().size()));
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const ListViewItem& item = items_.at(index.row());
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            if (column == 0)
                return item.caption;
            // Column 0 is the caption, so column 2 shows texts[1]. An item with fewer texts gives
            // an empty cell.
            return column - 1 < item.texts.size() ? item.texts.at(column - 1) : QString();
        case Qt::DecorationRole:
            if (column == 0)
                return decoration(item);
            return {};
        case Qt::TextAlignmentRole:
            if (column < view_->columns().size())
                return QVariant::fromValue(view_->columns().at(column).alignment | Qt::AlignVCenter);
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // With no columns defined the model still reports one, so section 0 may have nothing
        // behind it.
        if (orientation != Qt::Horizontal || section >= view_->columns().size())
            return {};
        if (role == Qt::DisplayRole)
            return view_->columns().at(section).caption;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(view_->columns().at(section).alignment | Qt::AlignVCenter);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
        // Asked anew each time the views want the flags. Without a canEdit function no item can be
        // edited.
        if (index.column() == 0 && view_->canEdit && view_->canEdit(items_.at(index.row()).data))
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || index.column() != 0 || !view_->rename)
            return false;
        void* data = items_.at(index.row()).data;
        // What rename returns becomes the caption, not the text that was typed.
        const QString caption = view_->rename(data, value.toString());
        // The rename may have changed the rows: find the item again.
        const int row = rowOf(data);
        // The item went away during the rename; the edit still counts as handled.
        if (row < 0)
            return true;
        items_[row].caption = caption;
        changed(row);
        return true;
    }

    // Builds the one image an item may have as decoration: picture, overlay on top of it, state
    // image to the left. A state image of 16x16 and a picture of 32x32 give 48x32, both aligned at
    // the top. A negative index means that part is absent, and with no part at all the result is
    // an empty QVariant.
    QVariant decoration(const ListViewItem& item) const {
        const ListViewImages* images = largeIcons_ ? large_ : small_;
        QImage picture = images && item.image >= 0 ? images->image(item.image) : QImage();
        if (!picture.isNull() && item.overlay >= 0) {
            const QImage over = images->overlay(item.overlay);
            if (!over.isNull()) {
                // QPainter cannot draw on indexed images, and the overlay needs alpha. Drawing
                // detaches the copy, so the image it shares data with stays unchanged.
                picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&picture);
                // The overlay is stretched to the size of the picture.
                painter.drawImage(picture.rect(), over);
            }
        }
        const QImage stateImage = state_ && item.state >= 0 ? state_->image(item.state) : QImage();
        if (stateImage.isNull())
            return picture.isNull() ? QVariant() : QVariant(picture);
        QImage both(stateImage.width() + picture.width(), std::max(stateImage.height(), picture.height()),
                    QImage::Format_ARGB32_Premultiplied);
        both.fill(Qt::transparent);
        QPainter painter(&both);
        painter.drawImage(0, 0, stateImage);
        if (!picture.isNull())
            painter.drawImage(stateImage.width(), 0, picture);
        return both;
    }

    // Entries below dirtyFrom_ are exact; those at or above it may be too high after a removal.
    // With A, B, C, D in rows 0 to 3, removing B sets dirtyFrom_ to 1 while the hash still says 3
    // for D. Asking for D then finds 3 >= 1, renumbers C to 1 and D to 2, and answers 2.
    int rowOf(void* data) const {
        auto it = rows_.constFind(data);
        if (it == rows_.constEnd())
            return -1;
        if (*it >= dirtyFrom_) {
            renumber();
            // Looked up again, since renumber has written to the hash the iterator points into.
            return rows_.value(data, -1);
        }
        return *it;
    }

    void renumber() const {
        for (int row = dirtyFrom_; row < items_.size(); ++row)
            rows_[items_.at(row).data] = row;
        dirtyFrom_ = int(items_.size());
    }

    void changed(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }

    // Calls nest: only the outermost pair begins and ends the reset, so each beginUpdate needs its
    // endUpdate.
    void beginUpdate() {
        if (updating_++ == 0)
            beginResetModel();
    }
    void endUpdate() {
        if (--updating_ == 0)
            endResetModel();
    }

    // Owned data is freed after the model is consistent again, since freeing it may run
    // code that looks at this list.
    void clear() {
        // Holds the items until the function returns, which is after endUpdate.
        QList<ListViewItem> gone;
        beginUpdate();
        gone.swap(items_);
        rows_.clear();
        // lastSerial_ is left alone, so a handle to a cleared item cannot match one added later.
        serials_.clear();
        dirtyFrom_ = 0;
        endUpdate();
    }

    void append(const ListViewItem& item) {
        const int row = int(items_.size());
        // Inside a reset the row signals must not be sent; the end of the reset makes the views
        // read everything anew.
        if (!updating_)
            beginInsertRows({}, row, row);
        items_.append(item);
        ListViewItem& added = items_.last();
        // An item given without a data pointer is known by the object it owns.
        if (!added.data)
            added.data = added.ownedData.get();
        // Serials grow and are not used again, so they tell two items apart even when the second
        // one's data lands at the address of the first.
        added.serial = ++lastSerial_;
        rows_.insert(added.data, row);
        serials_.insert(added.serial, added.data);
        // The numbering stays exact only if it was exact up to here. With three exact rows the new
        // row 3 moves the mark to 4; after an earlier removal the mark stays where it is, and the
        // new row is checked with the rest.
        if (dirtyFrom_ == row)
            dirtyFrom_ = row + 1;
        if (!updating_)
            endInsertRows();
    }

    bool remove(void* data) {
        const int row = rowOf(data);
        if (row < 0)
            return false;
        if (!updating_)
            beginRemoveRows({}, row, row);
        // Keeps the owned data alive until the return, after the hashes are updated and
        // endRemoveRows has been sent.
        const ListViewItem gone = items_.takeAt(row);
        rows_.remove(data);
        serials_.remove(gone.serial);
        // Taking the last of 100 rows moves the mark from 100 to 99, which is the new size, so
        // nothing is left to renumber.
        dirtyFrom_ = std::min(dirtyFrom_, row);
        if (!updating_)
            endRemoveRows();
        return true;
    }

    bool replaceData(void* data, void* newData, std::shared_ptr<void> owned) {
        const int row = rowOf(data);
        if (row < 0)
            return false;
        ListViewItem& item = items_[row];
        // The old object moves into the parameter and is released when the function returns, after
        // both hashes know the new pointer.
        std::swap(item.ownedData, owned);
        item.data = newData ? newData : item.ownedData.get();
        // Removed before the insert, so that replacing data by the same pointer does not lose the
        // entry.
        rows_.remove(data);
        rows_.insert(item.data, row);
        // The serial stays the same, so existing handles now lead to the new data.
        serials_.insert(item.serial, item.data);
        return true;
    }

    // Null for an item that was removed or cleared.
    void* dataOfSerial(quint64 serial) const { return serials_.value(serial, nullptr); }

    // Sorts row numbers rather than the items, because the views need to know where each old row
    // went. The sort is stable: items that compare equal keep their order. lessThan must be a
    // strict ordering and must not change the list while it runs.
    void sortRows(const std::function<bool(void*, void*)>& lessThan) {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<int> order(items_.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return lessThan(items_.at(a).data, items_.at(b).data); });
        QList<ListViewItem> sorted;
        sorted.reserve(items_.size());
        std::vector<int> newRow(items_.size());
        for (size_t i = 0; i < order.size(); ++i) {
            sorted.append(items_.at(order[i]));
            // The inverse of order. Captions C, A, B sort to order {1, 2, 0}, which gives newRow
            // {2, 0, 1}: old row 0 is now row 2.
            newRow[size_t(order[i])] = int(i);
        }
        items_.swap(sorted);
        // Any row may have moved, so the whole hash is brought up to date at once.
        dirtyFrom_ = 0;
        renumber();
        // The selection, the current item and open editors hang on persistent indexes. Without
        // this step they would stay at their old rows and so point at other items.
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& i : from)
            to.append(index(newRow[size_t(i.row())], i.column()));
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    // Only the pointers are kept, so the image lists must live as long as they are set here.
    // Nothing is signalled; ListView::setImages makes the views redraw.
    void setImages(const ListViewImages* large, const ListViewImages* small, const ListViewImages* state) {
        large_ = large;
        small_ = small;
        state_ = state;
    }
    void setLargeIcons(bool on) { largeIcons_ = on; }
    bool updating() const { return updating_ > 0; }

    // ListView writes to the items directly and must then call changed(row), or the views keep
    // showing the old content. A new data pointer has to go through replaceData, which keeps the
    // hashes in step.
    QList<ListViewItem> items_;

private:
    ListView* view_;
    // Mutable, as are the mark and renumber's writes, because const lookups repair the numbering
    // on demand.
    mutable QHash<void*, int> rows_;
    QHash<quint64, void*> serials_;
    quint64 lastSerial_ = 0;
    mutable int dirtyFrom_ = 0;
    // How many beginUpdate calls are still open.
    int updating_ = 0;
    const ListViewImages* large_ = nullptr;
    const ListViewImages* small_ = nullptr;
    const ListViewImages* state_ = nullptr;
    bool largeIcons_ = true;
};

// The icon and list styles' view: given icon places survive every layout.
class ListViewIconView : public QListView {
public:
    ListViewIconView(ListView* owner) : QListView(owner), owner_(owner) {}
    void doItemsLayout() override {
        // Has to come first: the base layout puts each icon at a place of its own, and the given
        // places then replace those.
        QListView::doItemsLayout();
        owner_->applyPositions();
    }
    // Opens a protected call of QListView to ListView, as itemOption does for the view's style
    // settings.
    void place(const QPoint& position, const QModelIndex& index) { setPositionForIndex(position, index); }
    QStyleOptionViewItem itemOption() const {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        return option;
    }

private:
    ListView* owner_;
};

// Leaves the large icons' picture area to the owner's painter when it has one.
class ListViewDelegate : public QStyledItemDelegate {
public:
    ListViewDelegate(ListView* owner) : QStyledItemDelegate(owner), owner_(owner) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The base draws background, selection and text and leaves the picture area blank, so the
        // owner's picture goes on top. The painter's state is saved around that call so that pens
        // or clips set there do not reach the next item.
        QStyledItemDelegate::paint(painter, option, index);
        if (!ownPicture(option, index))
            return;
        painter->save();
        owner_->paintLargeIcon(*painter, pictureRect(option, index), owner_->item(index.row()).data);
        painter->restore();
    }

    QRect pictureRect(const QStyleOptionViewItem& option, const QModelIndex& index) const {
        QStyleOptionViewItem opt(option);
        // The same option set-up as in painting, so the area found here is the one left blank
        // there.
        initStyleOption(&opt, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        return style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, widget);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!ownPicture(*option, index))
            return;
        // Claims room for a decoration but gives an empty icon: the style reserves iconBox_ and
        // draws nothing in it.
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = QIcon();
        option->decorationSize = owner_->iconBox_;
    }

private:
    // The owner paints only the large icons of the icon view, and only once a valid box size is
    // set. Otherwise the model's decoration is drawn.
    bool ownPicture(const QStyleOptionViewItem& option, const QModelIndex& index) const {
        return owner_->paintLargeIcon && index.column() == 0 && owner_->viewStyle() == ListViewStyle::LargeIcons &&
               option.widget == owner_->iconView() && owner_->iconBox_.isValid();
    }
    ListView* owner_;
};

ListView::ListView(QWidget* parent)
    : QStackedWidget(parent),
      model_(new ListViewModel(this)),
      selection_(new QItemSelectionModel(model_, this)),
      listView_(new ListViewIconView(this)),
      treeView_(new QTreeView(this)) {
    const auto editTriggers = QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked;
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(listView_), static_cast<QAbstractItemView*>(treeView_)}) {
        view->setModel(model_);
        // Must follow setModel, which gives the view a selection model of its own. Sharing one
        // keeps the selection and the current item when the style changes.
        view->setSelectionModel(selection_);
        view->setDragEnabled(false);
        view->setAcceptDrops(false);
        view->setDragDropMode(QAbstractItemView::NoDragDrop);
        view->setEditTriggers(editTriggers);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        addWidget(view);
    }
    listView_->setMovement(QListView::Static);
    listView_->setItemDelegate(new ListViewDelegate(this));
    treeView_->setRootIsDecorated(false);
    treeView_->setItemsExpandable(false);
    treeView_->setUniformRowHeights(true);
    treeView_->setSortingEnabled(false);
    treeView_->header()->setSectionsClickable(true);
    treeView_->header()->setStretchLastSection(false);
    connect(treeView_->header(), &QHeaderView::sectionClicked, this, &ListView::columnClicked);
    // Listeners get data pointers instead of model indexes, one list for the rows newly selected
    // and one for those dropped.
    connect(selection_, &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                emit selectionChanged(dataOf(selected), dataOf(deselected));
            });
    // Comes last, since it brings one of the views added above to the front.
    setViewStyle(ListViewStyle::LargeIcons);
}

// Owned data goes while the view is whole, so that what it frees may still ask it.
ListView::~ListView() { model_->clear(); }

// Only Details uses the tree; the three other styles share the list view.
QAbstractItemView* ListView::currentView() const {
    if (style_ == ListViewStyle::Details)
        return treeView_;
    return listView_;
}

// Also called with the style unchanged, to apply new icon options or images, so it sets each
// property again rather than looking for a difference.
void ListView::setViewStyle(ListViewStyle style) {
    style_ = style;
    model_->setLargeIcons(style == ListViewStyle::LargeIcons);
    const QListView::Flow iconFlow = iconOptions_.topToBottom ? QListView::TopToBottom : QListView::LeftToRight;
    const bool freeIcons = iconOptions_.freePositions &&
                           (style == ListViewStyle::LargeIcons || style == ListViewStyle::SmallIcons);
    // Freely placed small icons take the icon mode branch as well, because places are given in
    // that mode. applyIconSize then picks the small size for them.
    switch (freeIcons ? ListViewStyle::LargeIcons : style) {
    case ListViewStyle::LargeIcons:
        listView_->setViewMode(QListView::IconMode);
        listView_->setMovement(QListView::Static);
        listView_->setFlow(iconFlow);
        listView_->setWrapping(true);
        listView_->setWordWrap(iconOptions_.wordWrap);
        listView_->setResizeMode(QListView::Adjust);
        if (freeIcons) {
            // Only with movement other than Static does applyPositions put the icons at their
            // stored places.
            listView_->setMovement(QListView::Free);
            listView_->setWordWrap(style == ListViewStyle::LargeIcons && iconOptions_.wordWrap);
        }
        break;
    case ListViewStyle::SmallIcons:
    case ListViewStyle::List:
        listView_->setViewMode(QListView::ListMode);
        // List fills its columns from top to bottom; small icons follow the option.
        listView_->setFlow(style == ListViewStyle::SmallIcons ? iconFlow : QListView::TopToBottom);
        listView_->setWrapping(true);
        listView_->setWordWrap(false);
        listView_->setResizeMode(QListView::Adjust);
        break;
    case ListViewStyle::Details:
        break;
    }
    applyIconSize();
    setCurrentWidget(currentView());
    // Large and small pictures differ: the views draw them anew.
    if (model_->rowCount() > 0)
        emit model_->dataChanged(model_->index(0, 0), model_->index(model_->rowCount() - 1, 0),
                                 {Qt::DecorationRole});
}

// setMultiSelect sets both views alike, so asking one is enough.
bool ListView::multiSelect() const { return listView_->selectionMode() == QAbstractItemView::ExtendedSelection; }

void ListView::setMultiSelect(bool on) {
    const auto mode = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    listView_->setSelectionMode(mode);
    treeView_->setSelectionMode(mode);
}

void ListView::setIconOptions(const ListViewIconOptions& options) {
    // Compared before the options are overwritten. Only switching auto-arrange on arranges here;
    // setting it again while it is on does not.
    const bool arrangeNow = options.autoArrange && !iconOptions_.autoArrange;
    iconOptions_ = options;
    setViewStyle(style_);
    if (arrangeNow)
        arrange();
}

void ListView::setAutoArrange(bool on) {
    ListViewIconOptions options = iconOptions_;
    options.autoArrange = on;
    setIconOptions(options);
}

// Forgets the given places, so that the layout that follows finds nothing to restore and the
// view's own order stands. The other styles need no layout here.
void ListView::arrange() {
    for (ListViewItem& item : model_->items_)
        item.placed = false;
    if (style_ == ListViewStyle::LargeIcons || style_ == ListViewStyle::SmallIcons)
        listView_->doItemsLayout();
}

// Runs at the end of each layout of the icon view. With static movement the places stay stored but
// unused.
void ListView::applyPositions() {
    if (listView_->movement() == QListView::Static)
        return;
    for (int row = 0; row < model_->items_.size(); ++row)
        if (const ListViewItem& item = model_->items_.at(row); item.placed)
            static_cast<ListViewIconView*>(listView_)->place(item.position, model_->index(row, 0));
}

void ListView::afterChange() {
    // During an update nothing is arranged; the outermost endUpdate calls this again.
    if (iconOptions_.autoArrange && !model_->updating())
        arrange();
}

void ListView::setColumns(const QList<ListViewColumn>& columns) {
    // The number of columns and the content of each cell may change, so the views get a full reset
    // around the assignment.
    beginUpdate();
    columns_ = columns;
    endUpdate();
}

void ListView::applyColumnWidths() {
    QHeaderView* header = treeView_->header();
    const QFontMetrics metrics = header->fontMetrics();
    for (int i = 0; i < columns_.size(); ++i) {
        const ListViewColumn& c = columns_.at(i);
        // The header shares out the free width among these columns; their width and limits are not
        // used.
        if (c.autoSize) {
            header->setSectionResizeMode(i, QHeaderView::Stretch);
            continue;
        }
        header->setSectionResizeMode(i, QHeaderView::Interactive);
        // A negative width means fit the caption. A caption 60 pixels wide with an average
        // character of 7 gives 60 + 14 + 8 = 82, and a minWidth of 100 then raises that to 100.
        int width = c.width >= 0 ? c.width : metrics.horizontalAdvance(c.caption) + 2 * metrics.averageCharWidth() + 8;
        if (c.minWidth > 0)
            width = std::max(width, c.minWidth);
        // Applied last, so the maximum wins if it is smaller than the minimum. Zero or less means
        // no limit.
        if (c.maxWidth > 0)
            width = std::min(width, c.maxWidth);
        header->resizeSection(i, width);
    }
}

void ListView::setImages(const ListViewImages* large, const ListViewImages* small, const ListViewImages* state) {
    // The model needs the lists for drawing; the copies kept here serve for the icon sizes.
    model_->setImages(large, small, state);
    large_ = large;
    small_ = small;
    if (small)
        treeView_->setIconSize(small->imageSize());
    setViewStyle(style_);
}

void ListView::applyIconSize() {
    // Free small icons stand in an icon grid, so they need the small size there.
    const bool small = style_ != ListViewStyle::LargeIcons && iconOptions_.freePositions;
    QSize size;
    // The box for the owner's painter goes before the size of the images. With neither, size stays
    // invalid and the view keeps the icon size it has.
    if (!small && paintLargeIcon && iconBox_.isValid())
        size = iconBox_;
    else if (const ListViewImages* images = small ? small_ : large_)
        size = images->imageSize();
    if (size.isValid() && listView_->iconSize() != size)
        listView_->setIconSize(size);
}

void ListView::setIconBoxSize(QSize size) {
    iconBox_ = size;
    applyIconSize();
    // Laid out even when the icon size did not change, since the delegate takes the box from
    // iconBox_ itself.
    listView_->doItemsLayout();
    listView_->viewport()->update();
}

void ListView::beginUpdate() { model_->beginUpdate(); }

void ListView::endUpdate() {
    model_->endUpdate();
    // Widths and arranging wait for the outermost end, when the header has its sections for the
    // new columns.
    if (model_->updating())
        return;
    applyColumnWidths();
    afterChange();
}

void ListView::clear() { model_->clear(); }

void ListView::addItem(const ListViewItem& item) {
    model_->append(item);
    afterChange();
}

bool ListView::updateItem(void* data, const QString& caption, int image, int overlay, int state) {
    const int row = model_->rowOf(data);
    if (row < 0)
        return false;
    ListViewItem& item = model_->items_[row];
    item.caption = caption;
    item.image = image;
    item.overlay = overlay;
    item.state = state;
    // The fields were written behind the model's back, so the views are told here. The same holds
    // in setItemTexts.
    model_->changed(row);
    afterChange();
    return true;
}

bool ListView::setItemTexts(void* data, const QStringList& texts) {
    const int row = model_->rowOf(data);
    if (row < 0)
        return false;
    // The first text belongs to column 1, as column 0 shows the caption.
    model_->items_[row].texts = texts;
    model_->changed(row);
    afterChange();
    return true;
}

bool ListView::replaceItemData(void* data, void* newData, std::shared_ptr<void> owned) {
    return model_->replaceData(data, newData, std::move(owned));
}

// A handle stores the serial instead of the pointer. It therefore survives sorting and
// replaceItemData, and gives null once the item is gone. Unknown data gives an empty handle.
ListViewItemHandle ListView::handleOf(void* data) const {
    const int row = model_->rowOf(data);
    if (row < 0)
        return {};
    return ListViewItemHandle(const_cast<ListView*>(this), model_->items_.at(row).serial);
}

// Null as soon as the item is gone, even while the view itself still lives.
ListView* ListViewItemHandle::view() const { return data() ? view_.data() : nullptr; }

void* ListViewItemHandle::data() const { return view_ ? view_->model_->dataOfSerial(serial_) : nullptr; }

bool ListView::removeItem(void* data) {
    // If the item held the last reference, data is freed when this returns and must not be
    // followed any more.
    const bool removed = model_->remove(data);
    if (removed)
        afterChange();
    return removed;
}

int ListView::rowOf(void* data) const { return model_->rowOf(data); }

int ListView::count() const { return model_->rowCount(); }

const ListViewItem& ListView::item(int row) const { return model_->items_.at(row); }

void* ListView::dataAt(QPoint pos) const {
    QAbstractItemView* view = currentView();
    // pos is relative to this widget, while indexAt wants viewport coordinates, which start below
    // the header in Details.
    const QModelIndex index = view->indexAt(view->viewport()->mapFrom(this, pos));
    return index.isValid() ? model_->items_.at(index.row()).data : nullptr;
}

void ListView::sortItems(const std::function<bool(void*, void*)>& lessThan) {
    // Stored places travel with their items, so placed icons stay put unless auto-arrange drops
    // the places.
    model_->sortRows(lessThan);
    afterChange();
}

void ListView::selectItem(void* data, bool onlyThis) {
    const int row = model_->rowOf(data);
    if (row < 0)
        return;
    auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    // Clearing and selecting in one call makes one selection change instead of two.
    if (onlyThis)
        flags |= QItemSelectionModel::Clear;
    selection_->select(model_->index(row, 0), flags);
    // NoUpdate moves the focus without touching the selection just made.
    selection_->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
}

void ListView::clearSelection() { selection_->clearSelection(); }

// In the order the selection model gives; selectedInOrder returns the same items from top to
// bottom.
QList<void*> ListView::selectedData() const {
    QList<void*> result;
    for (const QModelIndex& index : selection_->selectedRows())
        result.append(model_->items_.at(index.row()).data);
    return result;
}

void ListView::editItem(void* data) {
    const int row = model_->rowOf(data);
    // Whether an editor opens depends on the flags, and so on canEdit. The typed text comes back
    // through the model's setData.
    if (row >= 0)
        currentView()->edit(model_->index(row, 0));
}

QList<void*> ListView::selectedInOrder() const {
    QList<int> rows;
    for (const QModelIndex& index : selection_->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    QList<void*> result;
    for (int row : rows)
        result.append(model_->items_.at(row).data);
    return result;
}

void* ListView::focusedData() const {
    const QModelIndex current = selection_->currentIndex();
    return current.isValid() ? model_->items_.at(current.row()).data : nullptr;
}

void ListView::setFocusedData(void* data) {
    // Null takes the focus away, while data that is not in the list leaves it as it is.
    const int row = data ? model_->rowOf(data) : -1;
    if (row >= 0 || !data)
        selection_->setCurrentIndex(row >= 0 ? model_->index(row, 0) : QModelIndex(), QItemSelectionModel::NoUpdate);
}

static QPoint scrollOffset(const QAbstractItemView* view) {
    return {view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()};
}

QPoint ListView::itemPosition(void* data) const {
    const int row = model_->rowOf(data);
    if (row < 0)
        return {};
    if (currentView() == listView_) {
        const QRect rect = listView_->visualRect(model_->index(row, 0));
        // visualRect is relative to the visible part, so the scroll values are added. In an icon
        // view scrolled down by 100, an icon seen at y 20 has position 120.
        return rect.topLeft() + scrollOffset(listView_);
    }
    return treeView_->visualRect(model_->index(row, 0)).topLeft() + scrollOffset(treeView_);
}

void ListView::setItemPosition(void* data, QPoint position) {
    const int row = model_->rowOf(data);
    if (row < 0)
        return;
    ListViewItem& item = model_->items_[row];
    // Remembered even when the view is static, so the place takes effect once free positions are
    // on. The next arrange drops it.
    item.placed = true;
    item.position = position;
    if (listView_->movement() != QListView::Static)
        static_cast<ListViewIconView*>(listView_)->place(position, model_->index(row, 0));
}

// Gives a point in the same coordinates as itemPosition, so the two can be compared or subtracted.
QPoint ListView::contentPoint(QPoint pos) const {
    QAbstractItemView* view = currentView();
    return view->viewport()->mapFrom(this, pos) + scrollOffset(view);
}

QRect ListView::iconRect(void* data) const {
    const int row = model_->rowOf(data);
    if (row < 0)
        return {};
    QAbstractItemView* view = currentView();
    const QModelIndex index = model_->index(row, 0);
    QStyleOptionViewItem option;
    // The list view's own option says where its style puts the decoration, for example above the
    // text in icon mode. The tree gets a basic option, as only its rectangle and size are used
    // below.
    if (view == listView_)
        option = static_cast<ListViewIconView*>(listView_)->itemOption();
    else
        option.initFrom(treeView_);
    option.rect = view->visualRect(index);
    option.widget = view;
    // A view whose icon size was not set reports an invalid one; 16x16 stands in for it.
    option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
    QRect rect;
    // Only the list view has this delegate. In the tree the icon is taken to start at the top left
    // corner of the row's first cell.
    if (auto* delegate = dynamic_cast<ListViewDelegate*>(view->itemDelegate()))
        rect = delegate->pictureRect(option, index);
    else
        rect = QRect(option.rect.topLeft(), option.decorationSize);
    return QRect(view->viewport()->mapTo(this, rect.topLeft()), rect.size());
}

void* ListView::itemAbove(void* data) const {
    const int row = model_->rowOf(data);
    // Covers the first row and unknown data, which has row -1.
    return row > 0 ? model_->items_.at(row - 1).data : nullptr;
}

void* ListView::itemBelow(void* data) const {
    const int row = model_->rowOf(data);
    // The test for row >= 0 matters: unknown data has row -1, and row + 1 would otherwise return
    // the first item.
    return row >= 0 && row + 1 < model_->items_.size() ? model_->items_.at(row + 1).data : nullptr;
}

void ListView::scrollToItem(void* data) {
    const int row = model_->rowOf(data);
    if (row >= 0)
        currentView()->scrollTo(model_->index(row, 0));
}

// Turns selection ranges into items from top to bottom, each once. Ranges may share rows: 2 to 3
// and 3 to 4 give 2, 3, 3, 4, which becomes 2, 3, 4. Rows past the end of the list are skipped,
// because no item is left there to name.
QList<void*> ListView::dataOf(const QItemSelection& selection) const {
    QList<int> rows;
    for (const QItemSelectionRange& range : selection)
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (row < model_->items_.size())
                rows.append(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<void*> result;
    result.reserve(rows.size());
    for (int row : rows)
        result.append(model_->items_.at(row).data);
    return result;
}

} // namespace platform
