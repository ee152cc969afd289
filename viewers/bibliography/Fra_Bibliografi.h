#pragma once
// The bibliography viewer: one record as a tree of the record and its fields in catalogue
// order, beside the record frame with the record's formatted lines or the field frame
// editing one field. Changes wait in the session's open transaction until "Lagre data";
// leaving a record with changes asks whether to save them.

#include "foundation/ZylImageList.h"
#include "schema/Fra_ObjectViewer.h"
#include "shell/Units/ZYLF_UViewerIdleHandler.h"
#include "viewers/common/U_TreeNodeObjects.h"

class QAction;
class QMenu;
class QToolButton;
class TFrameBibliografiFelt;
class TFrameBibliografiHoved;
class TZylObjectLockAction;
namespace platform {
class Query;
class TreeList;
class TreeListNode;
} // namespace platform

class TBibliographyViewer : public TZylObjectViewerFrame {
    Q_OBJECT
public:
    static constexpr char ViewerClassName[] = "TBibliographyViewer";
    static constexpr int UnlockedImage = 5;
    static constexpr int LockedImage = 6;

    TBibliographyViewer(QObject* owner, TZYL_MetaController* metaController, int tableId);
    ~TBibliographyViewer() override;

    // The id must be an integer; an unknown one leaves the tree empty. Asks first whether
    // to save the shown record's changes; "&Avbryt" keeps it and loads nothing.
    void ShowObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>& argument) override;
    // For a new object the base's refusal; otherwise the record closes, asking, and
    // "&Avbryt" raises the silent abort.
    void ClearObject(bool newObject) override;
    // Closing the window asks as leaving the record does; "&Avbryt" keeps it open.
    void CloseQuery(TCloseAction& action) override;

    // Leaves the record: asking, "&Lagre" commits, "&Forkast" rolls back and "&Avbryt"
    // answers false with everything kept; not asking, the changes are dropped.
    bool CloseRecord(bool askSave);
    // Makes the field chosen in the new-field menu: the next running number of its code.
    void NewField(const QString& feltkode);
    // Makes a record with the next id and shows it.
    void NewRecord();
    // Deletes the focused node's object and moves on.
    void DeleteFocused();

    qint64 CurrentBiblId() const { return currentBiblId_; }
    platform::TreeList* CardStructure() const { return cardStructure_; }
    TFrameBibliografiHoved* FrameHoved() const { return frameHoved_; }
    TFrameBibliografiFelt* FrameFelt() const { return frameFelt_; }
    const TImageList& TreeImages() const { return treeImages_; }
    QMenu* TreePopupMenu() const { return treePopupMenu_; }
    QToolButton* NewFieldButton() const { return newFieldButton_; }
    TZylObjectLockAction* LockAction() const { return lockAction_; }

    QAction* ActionCommit;
    QAction* ActionRollback;
    QAction* ActionPrevious;
    QAction* ActionNext;
    QAction* ActionNewBook;
    QAction* ActionDelete;

protected:
    void BrowserChanged() override;

private:
    void CreateToolBars();
    void LoadRecord();
    void ClearTree();
    void BuildNewFieldMenu();
    void Commit();
    void Rollback();
    // Reads the shown record again, discarding what is unsaved, on the same line.
    void ReloadRecord();
    void ChangingNode();
    void NodeChanged(platform::TreeListNode* node);
    void Idle(QObject* sender, bool& done);

    TZYL_MetaController* metaController_;
    int tableId_;
    qint64 currentBiblId_ = -1;
    TImageList treeImages_{16, 16};
    TImageList toolImages_{16, 16};
    platform::TreeList* cardStructure_;
    TFrameBibliografiHoved* frameHoved_;
    TFrameBibliografiFelt* frameFelt_;
    platform::Query* recordQuery_;
    platform::Query* fieldQuery_;
    platform::Query* fieldCodesQuery_;
    platform::Query* newFieldQuery_;
    platform::Query* newRecordQuery_;
    QMenu* treePopupMenu_;
    QToolButton* newFieldButton_ = nullptr;
    TZylObjectLockAction* lockAction_;
    // Last: unregistered before any other member goes.
    TZylViewerIdleHandler idleHandler_{TZylIdleEvent(this, &TBibliographyViewer::Idle)};
};

// The viewer unit's initialization: adds the class to the bibliography package.
void RegisterBibliographyViewer();
