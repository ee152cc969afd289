#pragma once
// The list viewer: a content viewer on the program's list view, with sorting by column,
// in-place renaming, the popup of object and view operations, double clicks, and drags
// started with either button.

#include "platform/ListView.h"
#include "shell/Units/ZYL_Explorer.h"

#include <QPointer>

#include <memory>

namespace platform {
class DragOverEvent;
enum class DragState;
}

class TZylExplorerImages;

using TZylDragOverEvent = std::function<void(QObject* sender, QObject* source, int x, int y,
                                             platform::DragState state, bool& accept)>;
using TZylStartDragEvent = std::function<void(QObject* sender, platform::DragControlObject*& dragObject)>;
using TZylEndDragEvent = std::function<void(QObject* sender, QObject* target, int x, int y)>;

class TZylDirectoryContentListViewer : public TZylDirectoryContentViewer {
    Q_OBJECT
public:
    explicit TZylDirectoryContentListViewer(QWidget* owner = nullptr);
    ~TZylDirectoryContentListViewer() override;

    platform::ListView* GetListView() const { return ListView; }
    platform::ListViewStyle GetViewStyle() const { return ListView->viewStyle(); }
    void SetViewStyle(platform::ListViewStyle style) { ListView->setViewStyle(style); }
    platform::ListViewIconOptions GetIconOptions() const { return ListView->iconOptions(); }
    void SetIconOptions(const platform::ListViewIconOptions& options) { ListView->setIconOptions(options); }
    bool GetMultiSelect() const { return ListView->multiSelect(); }
    void SetMultiSelect(bool on) { ListView->setMultiSelect(on); }
    int GetSortColumn() const { return SortColumn; }
    bool GetSortAscending() const { return SortAscending; }

    void ObjectChanged(TZylDirectoryContentObject* obj) override;
    void ObjectRemoved(TZylDirectoryContentObject* obj) override;
    void ObjectAdded(TZylDirectoryContentObject* obj) override;
    void ClearSelection() override;
    void Refresh() override;
    TZylDirectoryContentObject* GetObjectAt(int x, int y) override;

    // Selects the item of obj alone; false when obj is not shown.
    bool SelectObject(TZylDirectoryContentObject* obj);
    // A header click: flips the direction on the sort column, else sorts ascending by it.
    void ColumnClick(int column);
    void SortBy(int column, bool ascending);
    // Rebuilds the popup: the merged operations of the selection, or the view menu.
    void BuildPopupMenu();
    // Builds the popup and shows it at a screen point (nothing while the viewer shows nothing).
    void Popup(const QPoint& screenPoint);
    // Builds the popup and runs its first default item when that is enabled.
    void DoubleClick();
    // Starts a drag of the selection (or of what OnStartDrag supplies).
    void StartDrag();

    void SetOnDragDrop(TZylDirectoryDragDropEvent event) { Operations->SetOnDragDrop(std::move(event)); }
    void SetOnDropObjectOperation(TZylDirectoryOperationDropObjectsEvent event) {
        Operations->SetOnDropObjectOperation(std::move(event));
    }

    TZylDragOverEvent OnDragOver;
    TZylStartDragEvent OnStartDrag;
    TZylEndDragEvent OnEndDrag;
    TZylDirectorySelectObjectEvent OnSelectObject;
    TBuildObjectOperationListEvent OnBuildObjectOperationList;

    platform::DragControlObject* GetDragObject() const { return DragObject; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RefreshItems();
    platform::ListViewItem ItemOf(TZylDirectoryContentObject* obj) const;
    void AddViewMenu(QMenu* popup);
    void SelectionChanged(const QList<void*>& selected, const QList<void*>& deselected);
    bool ViewportMouse(QWidget* viewport, QEvent* event);
    void DragOver(platform::DragOverEvent* event);
    void EndDrag(QObject* target, QPoint pos);

    platform::ListView* ListView;
    std::unique_ptr<TZylExplorerImages> LargeImages, SmallImages, StateImages;
    QPointer<platform::DragControlObject> DragObject;
    bool Updating = false;
    int SortColumn = 0;
    bool SortAscending = true;
    bool followSelection_ = true;
    bool leftPressOnItem_ = false;
    QPoint leftPressPos_;
};
