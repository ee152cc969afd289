#pragma once
// The usual life of an editable object on top of the viewer base frame: the id of the
// object shown, the save-or-discard question when it is left, commit and rollback with
// error dialogs, and a modified test cheap enough for every idle cycle.
//
// Derived viewers override LoadObject (show the object of CurrentObjectID, nothing for
// an empty id), GetNewObjectId and BrowserChanged (inherited first); not ShowObject,
// ClearObject or CloseQuery.

#include "foundation/ZylObjectViewerArgument.h"
#include "schema/Fra_ObjectViewer.h"

#include <QDateTime>

class TZylCommonBasicObjectViewer : public TZylObjectViewerFrame {
    Q_OBJECT
public:
    TZylCommonBasicObjectViewer(QObject* owner, TZYL_MetaController* metaController, int tableId);

    // Leaves the current object (asking to save) and loads the given one. A cancelled
    // question or failed save keeps the current object and its id and reaches the caller.
    void ShowObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>& argument) override;
    void ClearObject(bool newObject) override;
    // Refuses closing when the user cancels leaving the object.
    void CloseQuery(TCloseAction& action) override;

    // Nothing when no object is shown; else asks to save (or rolls back) and forgets the id.
    virtual void CloseCurrentObject(bool askSave);
    // "&Lagre" commits, "&Forkast" rolls back, "&Avbryt" raises the silent abort.
    virtual void AskSaveChanges();
    virtual QString GetNewObjectId() { return {}; }
    // Errors are shown; the user's Abort becomes the silent abort, Ignore goes on.
    virtual void Commit();
    virtual void Rollback();
    // Asks the database at most once per ModifiedCheckInterval; the cached answer between.
    // A failed check loses the connection (LoseConnection).
    virtual bool IsModified();
    // The connection under the viewer's work went: told once, and the viewer stays
    // disconnected. Nothing it shows is written again; a save is refused, and leaving the
    // object raises the loss once (closing then offers Ignore), after which unsaved edits
    // are dropped.
    void LoseConnection();
    bool ConnectionLost() const { return lost_; }
    virtual void LoadObject() {}
    // Loads the object of CurrentObjectID when its table still holds it and answers
    // whether it did. The default asks the table first; a viewer whose load reads the
    // object's own row may load first and answer from that row (telling the user with
    // TellObjectGone), which saves the question.
    virtual bool LoadObjectIfPresent();
    // Discards unsaved changes without asking and shows the same object again.
    virtual void ReloadObject();

    TZYL_MetaController* MetaController() const { return metaController_; }
    int TableID() const { return tableId_; }
    QString CurrentObjectID() const { return currentObjectId_; }
    bool Connected() const { return connected_; }
    bool Modified() const { return modified_; }
    int ModifiedCheckInterval() const { return modifiedCheckInterval_; }
    // The argument of the ShowObject that is running, else none.
    zyl::Ref<IZYLObjectViewerArgument> CurrentArgument() const { return currentArgument_; }

protected:
    TZylCommonBasicObjectViewer(QObject* owner, TZYL_MetaController* metaController, int tableId,
                                const QString& formName);

    // Hands the browser's connection to the viewer and every component it owns.
    void BrowserChanged() override;
    // For a viewer that shows the given id under another (the object it belongs to).
    void SetCurrentObjectID(const QString& objectId) { currentObjectId_ = objectId; }
    // The clock of the modified check.
    virtual QDateTime CurrentTime() const { return QDateTime::currentDateTimeUtc(); }

private:
    // Commits (save) or rolls back; an error asks Abort (silent abort) or Ignore.
    void RunTransactionStep(const QString& failureText, bool save);
    // The lost state without telling; true the first time.
    bool Disconnect();

    TZYL_MetaController* metaController_ = nullptr;
    int tableId_ = 0;
    QString currentObjectId_;
    bool connected_ = false;
    bool modified_ = false;
    bool lost_ = false;
    bool lossRaised_ = false;   // leaving the object has raised the loss
    bool asking_ = false;       // the question whether to save is open
    int modifiedCheckInterval_ = 2000;
    QDateTime lastModifiedCheck_;
    zyl::Ref<IZYLObjectViewerArgument> currentArgument_;
};
