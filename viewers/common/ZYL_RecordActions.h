#pragma once
// The record actions several viewers share: new, save, undo, delete, previous and next
// over a common viewer and its main dataset, with their tool bar. Their enabled states
// follow the viewer on every idle cycle of the application.

#include "shell/Units/ZYLF_UViewerIdleHandler.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QToolBar;
class QWidget;
class TZylCommonBasicObjectViewer;

namespace platform {
class DataSet;
}

class TZylRecordActions : public QObject {
    Q_OBJECT
public:
    // A child of the viewer.
    TZylRecordActions(TZylCommonBasicObjectViewer* viewer, platform::DataSet* mainDataSet);

    // The record tool bar: new, save, undo, delete, previous, next.
    QToolBar* CreateToolBar(QWidget* parent);
    // Captions and hints as the viewer shows them once connected; the delete action's as
    // "caption|hint".
    void SetActionTexts(const QString& deleteText = QStringLiteral("Slett|Slett objekt"));
    // The enable rules.
    void UpdateActions();
    // What enables "Lagre" and "Angre" (and disables "Ny") instead of the session's pending
    // changes for the viewer, for a viewer whose changes live outside its datasets.
    void SetPendingChangesRule(std::function<bool()> rule);
    // What a confirmed "Slett" does instead of deleting the main dataset's row.
    void SetDeleteHandler(std::function<void()> handler);

    QAction* const NewAction;
    QAction* const SaveAction;
    QAction* const UndoAction;
    QAction* const DeleteAction;
    QAction* const PreviousAction;
    QAction* const NextAction;

private:
    void Idle(QObject* sender, bool& done);
    bool HasPendingChanges() const;
    void DeleteCurrent();

    TZylCommonBasicObjectViewer* viewer_;
    platform::DataSet* mainDataSet_;
    std::function<bool()> pendingChangesRule_;
    std::function<void()> deleteHandler_;
    // Last: unregistered before any other member goes.
    TZylViewerIdleHandler idleHandler_{TZylIdleEvent(this, &TZylRecordActions::Idle)};
};
