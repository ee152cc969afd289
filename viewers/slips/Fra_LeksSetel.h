#pragma once
// The slip-archive viewer: one slip as a tree (the slip, then its words, collector,
// literature, places, facsimiles, cross references, comments, flags and log) beside a
// stack of editor frames, one per kind. Every change stays in the open transaction until
// "Lagre data"; changing slip asks to save. A slip can be flagged as locked for one user.

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylImageList.h"
#include "schema/Fra_ObjectViewer.h"
#include "shell/Units/ZYLF_UViewerIdleHandler.h"

#include <functional>
#include <vector>

class QAction;
class QMenu;
class TFrameLeksSetelBasis;
class TFrameLeksSetelFlagg;
class TFrameLeksSetelKommentar;
class TFrameLeksSetelLitteratur;
class TFrameLeksSetelLogg;
class TFrameLeksSetelOrd;
class TFrameLeksSetelRegistrant;
class TFrameLeksSetelStad;
class TFrameLeksSetelViserTil;
class TFrameLeksSetelFaksimile;
class TZylActionDelete;
class TZylActionHandler;
class TZylBasicTreeNodeObject;
class TZylBasicTreeNodeObjectViewerFrame;
class TZylDropdownMenuButton;
class TSelectLitteratureDlg;
class TZylSearchDialog;
class TZylStackedPanelControl;
namespace platform {
class Query;
class TreeList;
class TreeListNode;
} // namespace platform

class TLeksCardViewer : public TZylObjectViewerFrame {
    Q_OBJECT
public:
    static constexpr char ViewerClassName[] = "TLeksCardViewer";

    TLeksCardViewer(QObject* owner, TZYL_MetaController* metaController, int tableId);
    ~TLeksCardViewer() override;

    // Closes the current slip (asking to save), then loads the one of the id, which must
    // be an integer.
    void ShowObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>& argument) override;
    // Closes the current slip asking to save ("Lagring avbroten" when cancelled); a new
    // slip is written and loaded.
    void ClearObject(bool newSlip) override;
    void CloseQuery(TCloseAction& action) override;
    // The own clone when the viewer has one, else the browser's.
    zyl::Ref<IZylDBServices> GetDBServices() override;

    // Posts, then asks "Setel er endra" when changes are pending (or rolls them back
    // without asking); false when the user cancelled. Then the tree is emptied.
    bool CloseSlip(bool ask);
    // Post, and commit when changes are pending.
    void Commit();
    // Drops the changes and loads the same slip again.
    void Rollback();
    // The focused node's object deletes its data; the node goes and its neighbour, or the
    // next slip of the result, takes the focus.
    void DeleteFocusedNode();
    void NewWord();
    void NewPlace();
    // Through the literature dialog, made at its first use and kept.
    void NewLittRef();
    void NewComment();
    void NewRefersTo();
    // Sets the lock flag to the opposite of the action's state and saves.
    void ToggleLock();
    // The actions' enable rules and the lock's state, run in the idle cycle.
    void UpdateActions();

    int CurrentSetelId() const { return currentSetelId_; }
    bool Locked() const { return locked_; }
    QString LockedBy() const { return lockedBy_; }
    QString LastNodeClass() const { return lastNodeClass_; }
    zyl::Ref<IZylDBServices> OwnDBServices() const { return ownDBServices_; }
    platform::TreeList* CardStructure() const { return cardStructure_; }
    TZylStackedPanelControl* StackedPanelControl() const { return stack_; }
    TFrameLeksSetelBasis* FrameBasis() const { return frameBasis_; }
    TFrameLeksSetelOrd* FrameOrd() const { return frameOrd_; }
    TFrameLeksSetelLitteratur* FrameLitteratur() const { return frameLitteratur_; }
    TFrameLeksSetelStad* FrameStad() const { return frameStad_; }
    TFrameLeksSetelKommentar* FrameKommentar() const { return frameKommentar_; }
    TFrameLeksSetelFlagg* FrameFlagg() const { return frameFlagg_; }
    TFrameLeksSetelLogg* FrameLogg() const { return frameLogg_; }
    TFrameLeksSetelRegistrant* FrameRegistrant() const { return frameRegistrant_; }
    TFrameLeksSetelFaksimile* FrameFaksimile() const { return frameFaksimile_; }
    TZylSearchDialog* FindPlaceDialog() const { return findPlaceDialog_; }
    TSelectLitteratureDlg* LiteratureDialog();
    QMenu* TreePopupMenu() const { return treePopupMenu_; }
    QAction* ActionNewCard() const { return actionNewCard_; }
    QAction* ActionNewWord() const { return actionNewWord_; }
    QAction* ActionNewPlace() const { return actionNewPlace_; }
    QAction* ActionNewLittRef() const { return actionNewLittRef_; }
    QAction* ActionNewComment() const { return actionNewComment_; }
    QAction* ActionNewRefersTo() const { return actionNewRefersTo_; }
    QAction* ActionCommit() const { return actionCommit_; }
    QAction* ActionRollback() const { return actionRollback_; }
    QAction* ActionLocked() const { return actionLocked_; }
    TZylActionDelete* ActionDeleteCard() const { return actionDeleteCard_; }
    const TImageList& TreeImages() const { return treeImages_; }

protected:
    void BrowserChanged() override;

private:
    void LoadSlip();
    void AddChildren();
    // Adds a top-level child of the slip node for the object, updated.
    platform::TreeListNode* AddNode(TZylBasicTreeNodeObject* object, platform::TreeListNode* parent);
    // Runs the statement under the savepoint and adds what the read-back makes as the
    // slip's last child, focused and shown; an error goes back to the savepoint.
    void AddItem(const QString& savepoint, const std::function<void(platform::Query&)>& insert,
                 const std::function<TZylBasicTreeNodeObject*(platform::Query&)>& readBack);
    void FocusNode(platform::TreeListNode* node);
    void ShowNodeObject(TZylBasicTreeNodeObject* object);
    bool HasPendingChanges();
    QString LogonUser();
    void Idle(QObject* sender, bool& done);

    int currentSetelId_ = -1;
    bool locked_ = false;
    QString lockedBy_;
    QString lastNodeClass_;
    zyl::Ref<IZylDBServices> ownDBServices_;
    bool framesMade_ = false;

    TImageList treeImages_{16, 16};
    platform::TreeList* cardStructure_;
    TZylStackedPanelControl* stack_;
    platform::Query* query_;
    TZylSearchDialog* findPlaceDialog_;
    TSelectLitteratureDlg* literatureDialog_ = nullptr;
    QMenu* treePopupMenu_;
    TZylDropdownMenuButton* newButton_;
    QAction* actionNewCard_;
    QAction* actionNewWord_;
    QAction* actionNewPlace_;
    QAction* actionNewLittRef_;
    QAction* actionNewComment_;
    QAction* actionNewRefersTo_;
    QAction* actionCommit_;
    QAction* actionRollback_;
    QAction* actionPrevious_;
    QAction* actionNext_;
    QAction* actionLocked_;
    TZylActionDelete* actionDeleteCard_;
    TZylActionHandler* cardStructureActionHandler_;

    TFrameLeksSetelBasis* frameBasis_ = nullptr;
    TFrameLeksSetelOrd* frameOrd_ = nullptr;
    TFrameLeksSetelLitteratur* frameLitteratur_ = nullptr;
    TFrameLeksSetelStad* frameStad_ = nullptr;
    TFrameLeksSetelKommentar* frameKommentar_ = nullptr;
    TFrameLeksSetelFlagg* frameFlagg_ = nullptr;
    TFrameLeksSetelLogg* frameLogg_ = nullptr;
    TFrameLeksSetelRegistrant* frameRegistrant_ = nullptr;
    TFrameLeksSetelViserTil* frameViserTil_ = nullptr;
    TFrameLeksSetelFaksimile* frameFaksimile_ = nullptr;
    // In the order they get their services.
    std::vector<TZylBasicTreeNodeObjectViewerFrame*> frames_;
    // Last: unregistered before any other member goes.
    TZylViewerIdleHandler idleHandler_{TZylIdleEvent(this, &TLeksCardViewer::Idle)};
};

// The viewer unit's initialization: adds the class to the slip-archive package.
void RegisterLeksCardViewer();
