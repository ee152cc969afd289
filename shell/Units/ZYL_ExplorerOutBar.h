#pragma once
// The navigator bar: an outlook-style bar whose groups each show one directory as a
// column of icons, and the content viewer of such a group. The bar keeps the view style,
// the activation by single or double click and whether directories show, and hands
// every change to all its groups. GUI thread only.

#include "shell/Units/ZYL_Explorer.h"

#include <QColor>
#include <QPointer>
#include <QToolBox>

#include <memory>

class QListWidget;
class QListWidgetItem;
class TZylDirectoryDCOutBar;

namespace platform {
class DragControlObject;
class DragOverEvent;
enum class DragState;
} // namespace platform

enum class TZylOutBarViewStyle { LargeIcons, SmallIcons };

using TZylOutBarDragOverEvent = std::function<void(QObject* sender, QObject* source, int x, int y,
                                                   platform::DragState state, bool& accept)>;
using TZylOutBarDragDropEvent = std::function<void(QObject* sender, platform::DragControlObject* source, int x, int y)>;

// The content viewer of one group: its directory's sub-directories (unless hidden) and
// contents as icons on grey, white captions.
class TZylDirectoryDCOutBarVertListView : public TZylDirectoryContentViewer {
    Q_OBJECT
public:
    explicit TZylDirectoryDCOutBarVertListView(QWidget* owner = nullptr);
    ~TZylDirectoryDCOutBarVertListView() override;

    QListWidget* GetListWidget() const { return List; }
    bool GetExecuteOnClick() const { return ExecuteOnClick; }
    void SetExecuteOnClick(bool on) { ExecuteOnClick = on; }
    bool GetHideDirectories() const { return HideDirectories; }
    void SetHideDirectories(bool hide);
    TZylOutBarViewStyle GetViewStyle() const { return ViewStyle; }
    void SetViewStyle(TZylOutBarViewStyle style);
    // The bar whose settings the popup's choices change; without one they change this list.
    void SetBar(TZylDirectoryDCOutBar* bar) { Bar = bar; }

    void Refresh() override;
    void ObjectAdded(TZylDirectoryContentObject* obj) override;
    void ObjectChanged(TZylDirectoryContentObject* obj) override;
    void ObjectRemoved(TZylDirectoryContentObject* obj) override;
    // The bar's own order: the selection from the first selected to the last.
    void ExecuteOperation(TZylDirectoryOperation* operation) override;
    void ClearSelection() override;
    TZylDirectoryContentObject* GetObjectAt(int x, int y) override;

    // Rebuilds the popup: the merged operations of the selection, then "Vis" and "Aktiviser".
    void BuildPopupMenu();
    // Builds the popup and runs its first default item (a click, or a double click).
    void Activate();
    // Selects the object's item alone; false when it is not shown.
    bool SelectObject(TZylDirectoryContentObject* obj);

    TZylOutBarDragOverEvent OnDragOver;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidgetItem* ItemOf(TZylDirectoryContentObject* obj) const;
    void AddItem(TZylDirectoryContentObject* obj);
    void ShowImages(QListWidgetItem* item, TZylDirectoryContentObject* obj) const;
    void SelectionChanged();
    void DragOver(platform::DragOverEvent* event);
    void AddSettingsMenu(QMenu* popup);

    QListWidget* List;
    QPointer<TZylDirectoryDCOutBar> Bar;
    bool ExecuteOnClick = true;
    bool HideDirectories = false;
    bool Refreshing = false;
    bool followSelection_ = true;
    TZylOutBarViewStyle ViewStyle = TZylOutBarViewStyle::LargeIcons;
    // The images last taken over from the content controller.
    TImageList* LargeImages = nullptr;
    TImageList* SmallImages = nullptr;
};

// The bar; a group is a page holding one list view.
class TZylDirectoryDCOutBar : public QToolBox {
    Q_OBJECT
public:
    explicit TZylDirectoryDCOutBar(QWidget* owner = nullptr);

    // A new group at index (at the end when out of range), its list view taking over the
    // bar's settings.
    TZylDirectoryDCOutBarVertListView* CreateGroup(const QString& caption, int index = -1);
    int GroupCount() const { return count(); }
    TZylDirectoryDCOutBarVertListView* GetGroupView(int index) const;
    void RemoveGroup(int index);
    int GetActiveGroupIndex() const { return currentIndex(); }
    void SetActiveGroupIndex(int index) { setCurrentIndex(index); }

    QColor GetColor() const { return Color; }
    void SetColor(const QColor& color);
    TZylOutBarViewStyle GetViewStyle() const { return ViewStyle; }
    void SetViewStyle(TZylOutBarViewStyle style);
    bool GetExecuteOnClick() const { return ExecuteOnClick; }
    void SetExecuteOnClick(bool on);
    bool GetHideDirectories() const { return HideDirectories; }
    void SetHideDirectories(bool hide);

    // Drops on the bar itself (its group buttons), not on a group's list.
    TZylOutBarDragOverEvent OnDragOver;
    TZylOutBarDragDropEvent OnDragDrop;

protected:
    bool event(QEvent* event) override;

private:
    template <class Apply>
    void forEachGroup(Apply apply);

    QColor Color;
    TZylOutBarViewStyle ViewStyle = TZylOutBarViewStyle::LargeIcons;
    bool ExecuteOnClick = false;
    bool HideDirectories = false;
};
