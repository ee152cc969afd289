#pragma once
// The list window: the objects of one stored list in a list view, each table's rows with
// their own columns, and below a splitter the viewer of the chosen object. The icons can
// be placed freely, shown as thumbnails of the objects' pictures, given a sort order and
// the arrangement stored with the list; objects are dragged in (added), out (copied or,
// with Shift, moved) and about.

#include "foundation/ZylInterface.h"
#include "foundation/ZylObjectViewer.h"
#include "platform/ListView.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QHash>
#include <QWidget>

#include <memory>

class IZylDBList;
class QAction;
class QActionGroup;
class QMenu;
class QTimer;
class TZYL_MetaController;
class TZylDBListObject;
class TZylDBListOpenDialog;
class TZylDBListSaveDialog;
class TZylDBThumbProperties;
class TZylDBListViewItemsDragObject;
class TZylExplorerImages;
class TZylListerPakke;
class TZylMultiObjectViewer;
class TZylThumbnailMaker;

namespace platform {
class DragControlObject;
class Session;
} // namespace platform

class TZylDBListViewForm : public QWidget {
    Q_OBJECT
public:
    TZylDBListViewForm(TZYL_MetaController* metaController, platform::Session* session, QWidget* parent = nullptr);
    ~TZylDBListViewForm() override;

    // Shows the list's objects, one query per table; a failing table is shown and skipped.
    void LoadList(TZYL_MetaController* metaController, platform::Session* session, const zyl::Ref<IZylDBList>& list);

    // The select of each table of the shown list; a table whose select cannot be made is
    // shown and left out, one missing from the metadata traced and left out.
    QStringList WindowQueries();

    zyl::Ref<IZylDBList> List() const { return list_; }
    TZYL_MetaController* MetaController() const { return metaController_; }
    platform::Session* Session() const { return session_; }
    TZylListerPakke* Package() const { return package_.get(); }
    platform::ListView* ListView() const { return listView_; }
    TZylMultiObjectViewer* Viewer() const { return viewer_; }
    TZylDBThumbProperties* ThumbProperties() const { return thumbProperties_; }
    TZylThumbnailMaker* ThumbnailMaker() const { return thumbnails_.get(); }
    zyl::Ref<IZYLObjectViewerBrowser> Browser() const { return browser_; }
    TZylDBListOpenDialog* OpenDialog() const { return openDialog_; }
    TZylDBListSaveDialog* SaveDialog() const { return saveDialog_; }
    QAction* OpenAction() const { return openAction_; }
    QAction* SaveAction() const { return saveAction_; }
    QMenu* PopupMenu() const { return popup_; }
    TZylDBListViewItemsDragObject* CurrentDrag() const;

    // The list object of an item's data; null for none.
    static TZylDBListObject* ObjectOf(void* data);
    QList<TZylDBListObject*> Objects() const;
    bool IconStyle() const;

    // Sets the menu's states, then opens it through the one popup function.
    void ShowPopup(const QPoint& screenPoint);
    // Shows the object in the viewer below.
    void ShowObject(TZylDBListObject* object);
    // The double-click: shows the selected object.
    void ShowSelected();
    void SetViewStyle(platform::ListViewStyle style);
    void ToggleAutoArrange();
    // A header click: the same column again turns the direction.
    void ColumnClicked(int column);
    void SortBy(int column, bool ascending);
    void GenerateSortOrder();
    void SaveArrangement();
    void RemoveSelected();
    void CapturePositions();
    void RestorePositions();

    // Drags, with points in the list view's coordinates.
    bool AcceptsDrag(platform::DragControlObject* drag) const;
    void Drop(platform::DragControlObject* drag, QPoint pos);
    void StartDrag(QPoint pos);
    void EndDrag(QObject* target);

    // The browser's copy of the objects by place; made on demand, dropped by every change.
    const QList<TZylDBListObject*>& ObjectsByPlace();
    void DropPlaceList() { byPlace_.reset(); }

    // The thumbnail of an object when made; else its table icon, and the thumbnail is
    // asked for while the object is shown.
    QImage Thumbnail(TZylDBListObject* object);
    QImage TableIcon(TZylDBListObject* object) const;
    quint64 NextThumbKey() { return ++lastThumbKey_; }
    // Objects drawn whose picture bytes are still to be read.
    int PicturesWanted() const { return int(wanted_.size()); }
    // Forgets every thumbnail ("&Frisk opp", a new size) and paints again.
    void RefreshThumbnails();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPopup();
    void updatePopup();
    void loadRows(const QString& sql);
    void applyImages();
    void paintLargeIcon(QPainter& painter, const QRect& iconRect, void* data);
    void readPictures();
    bool viewportMouse(QWidget* viewport, QEvent* event);
    void removeObjects(const QList<TZylDBListObject*>& objects);

    TZYL_MetaController* metaController_;
    platform::Session* session_;
    zyl::Ref<IZylDBList> list_;
    std::unique_ptr<TZylListerPakke> package_;
    TZylDBThumbProperties* thumbProperties_;
    std::unique_ptr<TZylThumbnailMaker> thumbnails_;
    std::unique_ptr<TZylExplorerImages> smallImages_;
    platform::ListView* listView_;
    TZylMultiObjectViewer* viewer_;
    zyl::Ref<IZYLObjectViewerBrowser> browser_;
    TZylDBListOpenDialog* openDialog_;
    TZylDBListSaveDialog* saveDialog_;
    QAction* openAction_;
    QAction* saveAction_;
    QMenu* popup_;
    QMenu* viewMenu_ = nullptr;
    QMenu* thumbMenu_ = nullptr;
    QMenu* sortMenu_ = nullptr;
    QMenu* filterMenu_ = nullptr;
    QList<QAction*> styleActions_;
    QList<QAction*> filterActions_;
    QAction* autoArrangeAction_ = nullptr;
    QAction* tidyAction_ = nullptr;
    QAction* generateAction_ = nullptr;
    QAction* saveArrangementAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
    QAction* showThumbsAction_ = nullptr;
    QAction* canvasAction_ = nullptr;
    QAction* quickAction_ = nullptr;
    int sortColumn_ = -1;
    bool sortAscending_ = true;
    QPointer<platform::DragControlObject> currentDrag_;
    QPoint pressPos_;
    bool pressOnItem_ = false;
    std::unique_ptr<QList<TZylDBListObject*>> byPlace_;
    quint64 lastThumbKey_ = 0;
    // Objects whose picture bytes are to be read, in the order they were drawn.
    QList<quint64> wanted_;
    QHash<quint64, TZylDBListObject*> wantedKeys_;
    QTimer* pictureReader_;
};

// The list window's order of two items by a column: 2 compares the sort orders as
// numbers, 0 the captions, k the (k-1)th column text (empty when missing), with Norwegian
// collation that ignores case. Negative, 0 or positive.
int ZylDBListCompare(const platform::ListViewItem& a, int sortOrderA, const platform::ListViewItem& b, int sortOrderB,
                     int column);

// Makes the window over the list and shows it: in the main window's workspace when there
// is one. An error before any table was shown frees the window and passes on.
TZylDBListViewForm* ShowDBListWindow(TZYL_MetaController* metaController, platform::Session* session,
                                     const zyl::Ref<IZylDBList>& list);
