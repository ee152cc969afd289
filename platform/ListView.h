#pragma once
// The list view of the program: items with a caption, column texts, an image, an overlay
// and a state image, shown as large icons, small icons, a list or details with one column
// per defined column. One model feeds a QListView (the icon and list styles) and a
// QTreeView (details) that share one selection. Items keep what they show, so painting
// never asks their owners; each item carries an opaque data pointer by which it is found
// in constant time. An item may own its data (freed when the item goes), and a weak
// handle names one item until it goes. The views' own drag and drop is off: owners drive
// drags themselves.

#include <QHash>
#include <QImage>
#include <QList>
#include <QStackedWidget>
#include <QStringList>

#include <QPointer>

#include <functional>
#include <memory>

class QAbstractItemView;
class QItemSelection;
class QItemSelectionModel;
class QListView;
class QPainter;
class QTreeView;

namespace platform {

class ListViewModel;

// Where the list view takes its pictures from; owned by whoever sets it.
class ListViewImages {
public:
    virtual ~ListViewImages() = default;
    virtual QSize imageSize() const = 0;
    // The image at index; a null image when there is none.
    virtual QImage image(int index) const = 0;
    // The image drawn over an item's image for an overlay index; a null image when none.
    virtual QImage overlay(int overlayIndex) const = 0;
};

enum class ListViewStyle { LargeIcons, SmallIcons, List, Details };

// How the icon styles lay their items out.
struct ListViewIconOptions {
    bool topToBottom = false;  // columns of icons instead of rows
    bool wordWrap = true;      // large icons wrap their captions
    bool autoArrange = false;  // laid out again after each sort and change
    // Icons may stand anywhere (both icon styles show icons then); each keeps the place
    // it was given until the icons are arranged.
    bool freePositions = false;
};

struct ListViewColumn {
    QString caption;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool autoSize = false;  // stretches
    int imageIndex = -1;
    int minWidth = 0;       // 0: no limit
    int maxWidth = 0;       // 0: no limit
    int width = -2;         // -2: the header text's width
};

struct ListViewItem {
    QString caption;
    QStringList texts;  // column k shows texts[k-1]
    int image = -1;
    int overlay = -1;
    int state = -1;
    void* data = nullptr;
    // Data the item owns, freed when the item goes; data is its address unless given.
    std::shared_ptr<void> ownedData{};
    // Set by the list view: tells this item from any later one with the same data.
    quint64 serial = 0;
    // A place given with setItemPosition, kept over layouts until arranged.
    bool placed = false;
    QPoint position{};
};

class ListView;

// Names one item of a list view without keeping it: null once the item is removed, the
// list cleared or the view freed, even when a later item has the same data.
class ListViewItemHandle {
public:
    ListViewItemHandle() = default;
    // The item's view and data; null once the item is gone.
    ListView* view() const;
    void* data() const;
    bool isNull() const { return data() == nullptr; }

private:
    friend class ListView;
    ListViewItemHandle(ListView* view, quint64 serial) : view_(view), serial_(serial) {}
    QPointer<ListView> view_;
    quint64 serial_ = 0;
};

class ListView : public QStackedWidget {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    ListViewStyle viewStyle() const { return style_; }
    void setViewStyle(ListViewStyle style);
    bool multiSelect() const;
    void setMultiSelect(bool on);
    ListViewIconOptions iconOptions() const { return iconOptions_; }
    void setIconOptions(const ListViewIconOptions& options);
    // Whether the icon styles are laid out again after each sort and change.
    bool autoArrange() const { return iconOptions_.autoArrange; }
    void setAutoArrange(bool on);
    // Lays the icons out at once, on the grid: given places are forgotten.
    void arrange();

    void setColumns(const QList<ListViewColumn>& columns);
    const QList<ListViewColumn>& columns() const { return columns_; }
    void setImages(const ListViewImages* large, const ListViewImages* small, const ListViewImages* state);

    // Brackets a rebuild: the views hear of it once, at the outermost end.
    void beginUpdate();
    void endUpdate();
    void clear();
    void addItem(const ListViewItem& item);
    // Sets caption and pictures again; the column texts stay. False when not shown.
    bool updateItem(void* data, const QString& caption, int image, int overlay, int state);
    // Sets the column texts; false when not shown.
    bool setItemTexts(void* data, const QStringList& texts);
    // Gives the item other data in its place (data is owned's address unless given); the
    // data it owned before is freed. False when not shown.
    bool replaceItemData(void* data, void* newData, std::shared_ptr<void> owned);
    // A handle of the item with that data; a null one when none is shown.
    ListViewItemHandle handleOf(void* data) const;
    bool removeItem(void* data);
    bool contains(void* data) const { return rowOf(data) >= 0; }
    int rowOf(void* data) const;
    int count() const;
    const ListViewItem& item(int row) const;
    // The data of the item at a point of this widget, null when there is none.
    void* dataAt(QPoint pos) const;
    // Orders the items (stable) by lessThan of their data.
    void sortItems(const std::function<bool(void*, void*)>& lessThan);

    void selectItem(void* data, bool onlyThis);
    void clearSelection();
    QList<void*> selectedData() const;
    // The selected items in the order they are shown (row order).
    QList<void*> selectedInOrder() const;
    // The item with the keyboard focus; null when none (setting null takes the focus away).
    void* focusedData() const;
    void setFocusedData(void* data);

    // Positions are content coordinates: the item's top left, scrolling left out.
    QPoint itemPosition(void* data) const;
    // Places an item in the free icon styles; elsewhere it is kept for them.
    void setItemPosition(void* data, QPoint position);
    // A point of this widget in content coordinates of the shown view.
    QPoint contentPoint(QPoint pos) const;
    // The rectangle of the item's picture, in this widget's coordinates.
    QRect iconRect(void* data) const;
    // The item shown before or after data in the list and details styles; null at the end.
    void* itemAbove(void* data) const;
    void* itemBelow(void* data) const;
    void scrollToItem(void* data);

    // Paints the picture of each item in the large-icon style instead of its image, in a
    // box of iconBoxSize; the painter's state is restored afterwards.
    std::function<void(QPainter& painter, const QRect& iconRect, void* data)> paintLargeIcon;
    void setIconBoxSize(QSize size);
    QSize iconBoxSize() const { return iconBox_; }
    // Opens the caption editor of the item.
    void editItem(void* data);

    // Asked before an item's caption may be edited.
    std::function<bool(void* data)> canEdit;
    // Called with the edited text; answers the caption the item shows afterwards.
    std::function<QString(void* data, const QString& text)> rename;

    QListView* iconView() const { return listView_; }
    QTreeView* detailsView() const { return treeView_; }
    QAbstractItemView* currentView() const;

signals:
    void columnClicked(int column);
    // Items that entered and left the selection, each in row order.
    void selectionChanged(const QList<void*>& selected, const QList<void*>& deselected);

private:
    friend class ListViewItemHandle;
    void applyColumnWidths();
    void applyPositions();
    void applyIconSize();
    friend class ListViewIconView;
    friend class ListViewDelegate;
    void afterChange();
    QList<void*> dataOf(const QItemSelection& selection) const;

    ListViewModel* model_;
    QItemSelectionModel* selection_;
    QListView* listView_;
    QTreeView* treeView_;
    ListViewStyle style_ = ListViewStyle::LargeIcons;
    QList<ListViewColumn> columns_;
    ListViewIconOptions iconOptions_;
    QSize iconBox_;
    const ListViewImages* large_ = nullptr;
    const ListViewImages* small_ = nullptr;
};

} // namespace platform
