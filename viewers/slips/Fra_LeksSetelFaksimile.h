#pragma once
// The facsimile frame: the scanned slip, read-only, fitted in one of six ways and
// zoomed through one of ten filters; it prints and saves the picture. Facsimiles are
// not detached here.

#include "viewers/common/Frm_TreeNodeObjects.h"

class QAction;
class QActionGroup;
class QMenu;
class TZylActionHandler;
class ZylImageView;
class ZylZoomFilterMenu;
namespace platform {
class Query;
}

class TFrameLeksSetelFaksimile : public TZylBasicTreeNodeObjectViewerFrame {
    Q_OBJECT
public:
    explicit TFrameLeksSetelFaksimile(QObject* owner);

    void SetDBServices(const zyl::Ref<IZylDBServices>& services) override;
    // Loads the picture only when it is another facsimile than the one shown.
    void ShowNodeObject(TZylBasicTreeNodeObject* obj) override;
    // Always refused, with its reason.
    void DeleteNodeObject(TZylBasicTreeNodeObject* obj) override;

    // The view's: 0 pixel for pixel, 1 height, 2 width, 3 the whole picture, 4 its
    // physical size, 5 the zoom kept.
    int FitMode() const;
    int ShownFaksimileId() const { return shownFaksimileId_; }
    ZylImageView* ImageView() const { return view_; }
    // Its check marks are set each time before it opens.
    QMenu* PopupMenu() const { return popup_; }
    QAction* ActionPrint() const { return actionPrint_; }
    QAction* ActionSave() const { return actionSave_; }

    // The print preview of the picture, fitted to the page; nothing without a picture.
    void Print();
    // A file dialog, then the picture in the chosen format; nothing without a picture.
    void Save();

private:
    void updatePopup();
    QAction* fitAction(const char* name, const QString& caption, int mode);

    int shownFaksimileId_ = -1;
    ZylImageView* view_;
    platform::Query* dataSet_;
    QMenu* popup_;
    QMenu* filterMenu_;
    QActionGroup* fitGroup_;
    ZylZoomFilterMenu* filterItems_ = nullptr;
    QAction* actionPrint_;
    QAction* actionSave_;
    TZylActionHandler* printHandler_;
};
