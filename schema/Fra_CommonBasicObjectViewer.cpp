/*
 * Holds the id of the object on show and clears or replaces it after the object's edits have been
 * dealt with. ShowObject, ClearObject and CloseQuery leave an object through CloseCurrentObject,
 * which asks in AskSaveChanges and ends in RunTransactionStep. A refusal travels as an exception,
 * so the steps after it do not run and the id stays. IsModified polls for pending changes in
 * between. A lost connection sets lost_, which nothing here clears again.
 */
#include "schema/Fra_CommonBasicObjectViewer.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylMessageDlg.h"
#include "platform/DataSet.h"
#include "platform/DatabaseError.h"

#include <QScopedValueRollback>

#include <utility>

namespace {

const char kNotConnected[] = "Er ikke koblet til databasen. Du kan ikke lenger lagre endringer i databasen";

QString errorText(const std::exception& e) {
    if (const auto* exception = dynamic_cast<const Exception*>(&e))
        return exception->message();
    return QString::fromUtf8(e.what());
}

// A statement that failed because the connection under it went.
bool isConnectionLoss(const std::exception& e) {
    const auto* error = dynamic_cast<const platform::DatabaseError*>(&e);
    return error && error->connectionLost();
}

// True when the user chose Abort in the error box.
bool userAborts(const QString& text) {
    return ZylMessageBox(ZylMessageType::Error, QString(), text,
                         {QStringLiteral("&Avbryt"), QStringLiteral("&Ignorer")}, 0, 0)
           == 0;
}

} // namespace

TZylCommonBasicObjectViewer::TZylCommonBasicObjectViewer(QObject* owner, TZYL_MetaController* metaController,
                                                         int tableId)
    : TZylCommonBasicObjectViewer(owner, metaController, tableId, QStringLiteral("ZylCommonBasicObjectViewer")) {}

TZylCommonBasicObjectViewer::TZylCommonBasicObjectViewer(QObject* owner, TZYL_MetaController* metaController,
                                                         int tableId, const QString& formName)
    : TZylObjectViewerFrame(owner, metaController, tableId, formName),
      metaController_(metaController),
      tableId_(tableId),
      lastModifiedCheck_(CurrentTime()) {}

void TZylCommonBasicObjectViewer::BrowserChanged() {
    TZylObjectViewerFrame::BrowserChanged();
    if (const zyl::Ref<IZylDBServices> services = GetDBServices()) {
        services->AssignConnectionToAll(this);
        // A new browser brings services but does not revive a viewer that has lost its connection:
        // lost_ stays set, so connected_ stays false.
        connected_ = !lost_;
    }
}

void TZylCommonBasicObjectViewer::ShowObject(const QString& objectId,
                                             const zyl::Ref<IZYLObjectViewerArgument>& argument) {
    // Clears the argument on every way out, also when closing or loading throws, so
    // CurrentArgument answers nothing once ShowObject has ended.
    struct ArgumentHold {
        zyl::Ref<IZYLObjectViewerArgument>& slot;
        ~ArgumentHold() { slot.reset(); }
    } hold{currentArgument_};
    currentArgument_ = argument;
    // Must run before the id changes: a cancelled question throws here and leaves the old object
    // in place.
    CloseCurrentObject(true);
    currentObjectId_ = objectId;
    // A vanished object leaves the viewer empty rather than half-filled.
    if (!LoadObjectIfPresent()) {
        currentObjectId_.clear();
        LoadObject();
    }
}

bool TZylCommonBasicObjectViewer::LoadObjectIfPresent() {
    // No id while the table is asked and the user told: the previous object has gone.
    const QString id = std::exchange(currentObjectId_, QString());
    if (ReportObjectGone(id))
        return false;
    currentObjectId_ = id;
    LoadObject();
    return true;
}

void TZylCommonBasicObjectViewer::ClearObject(bool newObject) {
    CloseCurrentObject(true);
    currentObjectId_ = newObject ? GetNewObjectId() : QString();
    LoadObject();
}

void TZylCommonBasicObjectViewer::CloseQuery(TCloseAction& action) {
    TZylObjectViewerFrame::CloseQuery(action);
    try {
        CloseCurrentObject(true);
    } catch (const EAbort&) {
        action = caNone;
    } catch (const std::exception& e) {
        // Disconnect rather than LoseConnection: the error box below already tells the failure,
        // and LoseConnection would add a message of its own.
        if (isConnectionLoss(e))
            Disconnect();
        if (userAborts(QStringLiteral("Kan ikke lukke objektet. [%1]").arg(errorText(e))))
            action = caNone;
    }
}

void TZylCommonBasicObjectViewer::CloseCurrentObject(bool askSave) {
    if (currentObjectId_.isEmpty())
        return;
    if (askSave)
        AskSaveChanges();
    else
        Rollback();
    currentObjectId_.clear();
}

void TZylCommonBasicObjectViewer::ReloadObject() {
    // CloseCurrentObject clears the id, so it is kept aside and put back for LoadObject.
    const QString id = currentObjectId_;
    CloseCurrentObject(false);
    currentObjectId_ = id;
    LoadObject();
}

void TZylCommonBasicObjectViewer::AskSaveChanges() {
    // Without services (no browser yet) there is nothing that could be saved.
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    if (!services)
        return;
    if (lost_) {
        // The first attempt to leave sets lossRaised_ and throws. The second finds it true,
        // cancels the edits and returns, so the object can be left.
        if (!std::exchange(lossRaised_, true))
            throw Exception(QString::fromUtf8(kNotConnected));
        services->CancelEdits(this);
        return;
    }
    services->PostEdits(this);
    if (!services->HasPendingChanges(this, true))
        return;
    // A second request to leave the object while the question is open (a timer or a
    // click its event loop runs) gets no question of its own: the open one answers.
    if (asking_)
        ZylAbortOperation();
    // Falls back to false also when Commit or the abort throws; otherwise every later question
    // would be refused.
    const QScopedValueRollback asking(asking_, true);
    switch (ZylCustomButtonDialog(QStringLiteral("Objekt er endret"),
                                  QStringLiteral("Objektet er endret. Vil du lagre endringer?"),
                                  {QStringLiteral("&Lagre"), QStringLiteral("&Forkast"), QStringLiteral("&Avbryt")},
                                  2)) {
    case 0: Commit(); break;
    case 1: Rollback(); break;
    default: ZylAbortOperation();
    }
}

void TZylCommonBasicObjectViewer::Commit() {
    RunTransactionStep(QStringLiteral("Kan ikke lagre data. \r\nFeilmelding fra basen: \r\n[%1]"),
                       true);
}

void TZylCommonBasicObjectViewer::Rollback() {
    RunTransactionStep(QStringLiteral("Kan ikke omgjøre endringer. \r\nFeilmelding fra basen: \r\n[%1]"),
                       false);
}

// A normal return means the step succeeded or the user chose Ignore. After Ignore modified_ keeps
// its value, since the line clearing it was skipped, and CloseCurrentObject goes on to forget the
// object.
void TZylCommonBasicObjectViewer::RunTransactionStep(const QString& failureText, bool save) {
    try {
        // Thrown inside the try, so the refusal reaches the user as the Abort or Ignore question.
        // It is no DatabaseError and so does not count as a new loss.
        if (lost_ && save)
            throw Exception(QString::fromUtf8(kNotConnected));
        if (const zyl::Ref<IZylDBServices> services = GetDBServices(); services && lost_) {
            // The session's work on the new connection is not this viewer's to undo.
            services->CancelEdits(this);
        } else if (services) {
            if (save)
                services->PostEdits(this);
            else
                services->CancelEdits(this);
            if (services->HasPendingChanges(this, true)) {
                if (save)
                    services->Commit();
                else
                    services->Rollback();
            }
        }
        modified_ = false;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The work went with the connection: the loss is told, not a failed step.
        if (isConnectionLoss(e)) {
            LoseConnection();
            ZylAbortOperation();
        }
        if (userAborts(failureText.arg(errorText(e))))
            ZylAbortOperation();
    }
}

// With the interval of 2000, a call 2000 ms after the last check returns the cached value and one
// at 2001 ms asks again. During the first interval after construction the answer is the initial
// false.
bool TZylCommonBasicObjectViewer::IsModified() {
    const QDateTime now = CurrentTime();
    // Whole milliseconds: a check exactly one interval after the last does not re-check.
    if (lastModifiedCheck_.msecsTo(now) <= modifiedCheckInterval_)
        return modified_;
    // Stamped before asking, so a check that fails also waits a full interval before the next.
    lastModifiedCheck_ = now;
    if (!connected_) {
        modified_ = false;
        return modified_;
    }
    try {
        const zyl::Ref<IZylDBServices> services = GetDBServices();
        modified_ = services && services->HasPendingChanges(this, true);
    } catch (const std::exception&) {
        // Any exception from the check counts as a loss here, not just a DatabaseError; Disconnect
        // sets modified_ to false, and that is returned.
        LoseConnection();
    }
    return modified_;
}

void TZylCommonBasicObjectViewer::LoseConnection() {
    if (Disconnect())
        ZylShowMessage(QString::fromUtf8(kNotConnected));
}

bool TZylCommonBasicObjectViewer::Disconnect() {
    connected_ = false;
    modified_ = false;
    // The data sets are locked only the first time. Later calls answer false, which keeps
    // LoseConnection from telling twice.
    if (std::exchange(lost_, true))
        return false;
    // findChildren searches the whole object tree below the viewer, so data sets owned by nested
    // components are locked too.
    for (platform::DataSet* dataSet : findChildren<platform::DataSet*>())
        dataSet->setReadOnly(true);
    return true;
}
