/*
 * Ties six actions to a viewer and works out when each is enabled. Five of them call straight into
 * the viewer; delete asks first, then runs the installed handler or deletes the main dataset's
 * row. UpdateActions runs once at construction and again on every idle call, so a change in the
 * viewer shows in the buttons at the next idle call. Whether something is pending is decided by
 * the installed rule or, without one, by the viewer's session.
 */
#include "viewers/common/ZYL_RecordActions.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylMessageDlg.h"
#include "platform/DataSet.h"
#include "platform/DatabaseError.h"
#include "schema/Fra_CommonBasicObjectViewer.h"

#include <QAction>
#include <QToolBar>

namespace {

QAction* makeAction(QObject* parent, const char* name, const QString& caption, const QString& hint) {
    auto* action = new QAction(caption, parent);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    return action;
}

// A "caption|hint" text of the string table.
void setTexts(QAction* action, const QString& text) {
    // "Slett|Slett objekt" has its bar at 5, giving the caption "Slett" and the hint "Slett
    // objekt". Without a bar the index is -1, and the whole text becomes both caption and hint.
    const int bar = text.indexOf(QLatin1Char('|'));
    action->setText(text.left(bar));
    action->setToolTip(text.mid(bar + 1));
    action->setStatusTip(text.mid(bar + 1));
}

} // namespace

// The actions are children of this object, which is a child of the viewer, so they all go when the
// viewer is deleted.
TZylRecordActions::TZylRecordActions(TZylCommonBasicObjectViewer* viewer, platform::DataSet* mainDataSet)
    : QObject(viewer),
      NewAction(makeAction(this, "actNew", QStringLiteral("Ny"), QStringLiteral("Ny"))),
      SaveAction(makeAction(this, "actSave", QStringLiteral("Lagre"), QStringLiteral("Lagre"))),
      UndoAction(makeAction(this, "actUndo", QStringLiteral("Angre"), QStringLiteral("Angre endringer"))),
      DeleteAction(makeAction(this, "actDelete", QStringLiteral("Slett"), QStringLiteral("Slett"))),
      PreviousAction(makeAction(this, "actPrevious", QStringLiteral("Forrige"), QStringLiteral("Forrige"))),
      NextAction(makeAction(this, "actNext", QStringLiteral("Neste"), QStringLiteral("Neste"))),
      viewer_(viewer),
      mainDataSet_(mainDataSet) {
    connect(NewAction, &QAction::triggered, this, [this] { viewer_->ClearObject(true); });
    connect(SaveAction, &QAction::triggered, this, [this] { viewer_->Commit(); });
    connect(UndoAction, &QAction::triggered, this, [this] { viewer_->ReloadObject(); });
    connect(DeleteAction, &QAction::triggered, this, &TZylRecordActions::DeleteCurrent);
    connect(PreviousAction, &QAction::triggered, this, [this] { viewer_->BrowsePrevious(); });
    connect(NextAction, &QAction::triggered, this, [this] { viewer_->BrowseNext(); });
    // Sets the states at once, so they are right before the first idle call.
    UpdateActions();
}

QToolBar* TZylRecordActions::CreateToolBar(QWidget* parent) {
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QStringLiteral("tbRecord"));
    bar->addAction(NewAction);
    bar->addAction(SaveAction);
    bar->addAction(UndoAction);
    bar->addSeparator();
    bar->addAction(DeleteAction);
    bar->addSeparator();
    bar->addAction(PreviousAction);
    bar->addAction(NextAction);
    return bar;
}

void TZylRecordActions::SetActionTexts(const QString& deleteText) {
    setTexts(PreviousAction, QStringLiteral("Forrige|Vis forrige fra søkeresultat"));
    setTexts(NextAction, QStringLiteral("Neste|Vis neste fra søkeresultat"));
    setTexts(NewAction, QStringLiteral("Ny|Opprett nytt objekt"));
    setTexts(SaveAction, QStringLiteral("Lagre|Lagre gjeldene objekt"));
    setTexts(UndoAction, QStringLiteral("Angre|Angre alle endringer på gjeldene objekt"));
    setTexts(DeleteAction, deleteText);
}

void TZylRecordActions::SetPendingChangesRule(std::function<bool()> rule) { pendingChangesRule_ = std::move(rule); }

void TZylRecordActions::SetDeleteHandler(std::function<void()> handler) { deleteHandler_ = std::move(handler); }

bool TZylRecordActions::HasPendingChanges() const {
    // An installed rule replaces the session's answer entirely; the two are not combined.
    if (pendingChangesRule_)
        return pendingChangesRule_();
    const zyl::Ref<IZylDBServices> services = viewer_->GetDBServices();
    // A viewer without services counts as having nothing pending.
    return services && services->HasPendingChanges(viewer_, true);
}

// Runs on idle, so no standard exception may leave the check for pending changes. After one,
// `pending` keeps its false value: "Ny" is enabled, "Lagre" and "Angre" are disabled, and the
// remaining rules are still applied.
void TZylRecordActions::UpdateActions() {
    bool pending = false;
    try {
        // A viewer whose connection went saves nothing more, and is asked no more.
        pending = !viewer_->ConnectionLost() && HasPendingChanges();
    } catch (const platform::DatabaseError& e) {
        // Only a lost connection is passed on to the viewer; any other database error is dropped,
        // like the exceptions below.
        if (e.connectionLost())
            viewer_->LoseConnection();
    } catch (const std::exception&) {
        // Nothing to save can be found now; the next idle cycle asks again.
    }
    // "Ny" is the opposite of "Lagre" and "Angre": pending changes must be saved or undone before
    // a new object can be started.
    NewAction->setEnabled(!pending);
    SaveAction->setEnabled(pending);
    UndoAction->setEnabled(pending);
    // Deleting needs an open, writable dataset with a row, but does not depend on pending changes.
    DeleteAction->setEnabled(mainDataSet_->isActive() && !mainDataSet_->isEmpty() && !mainDataSet_->readOnly());
    // Only the presence of a browser counts, not the position in it, so both actions stay enabled
    // at either end of the search result.
    const bool browsing = bool(viewer_->GetBrowser());
    PreviousAction->setEnabled(browsing);
    NextAction->setEnabled(browsing);
}

void TZylRecordActions::Idle(QObject*, bool&) { UpdateActions(); }

void TZylRecordActions::DeleteCurrent() {
    // The answer is the index of the button: 0 is "&Slett", 1 is "&Avbryt". Anything but 0 leaves
    // the object alone.
    const int answer = ZylMessageDlgEx(QStringLiteral("Slett objekt"), ZylMessageType::Confirmation,
                                       QStringLiteral("Vil du slette objektet?"), {},
                                       {QStringLiteral("&Slett"), QStringLiteral("&Avbryt")}, 0, 1,
                                       QStringLiteral("\\Software\\ZYL\\HiddenMessages"));
    if (answer != 0)
        return;
    if (deleteHandler_)
        deleteHandler_();
    else
        mainDataSet_->deleteRecord();
}
