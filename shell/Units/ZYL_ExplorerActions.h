#pragma once
// The actions and the menu item through which the main window opens and saves content
// objects with the explorer's dialogs, and remembers one object for later.

#include "schema/Zyl_Actions.h"
#include "shell/Units/ZYL_Explorer.h"

#include <QPointer>

class TZylDirectorySaveDialog;

using TZylDirectoryContentObjectActionEvent = std::function<void(QObject* sender)>;

// Runs the target's action handler, then OnOpen.
class TZylDirectoryContentObjectAction : public TZylAction {
    Q_OBJECT
public:
    explicit TZylDirectoryContentObjectAction(QObject* parent = nullptr);

    void ExecuteTarget(QObject* target) override;
    virtual TZylDirectoryController* GetDirectoryController() = 0;
    virtual void SetDirectoryController(TZylDirectoryController* controller) = 0;

    TZylDirectoryContentObjectActionEvent OnOpen;
};

// Asks where to save first: a new name in a shown directory fires OnNew before OnOpen;
// a cancelled dialog does nothing.
class TZylDirectoryContentObjectSaveAction : public TZylDirectoryContentObjectAction {
    Q_OBJECT
public:
    explicit TZylDirectoryContentObjectSaveAction(QObject* parent = nullptr);

    void ExecuteTarget(QObject* target) override;
    TZylDirectoryController* GetDirectoryController() override;
    void SetDirectoryController(TZylDirectoryController*) override {}
    TZylDirectorySaveDialog* GetDialog() const { return Dialog; }
    void SetDialog(TZylDirectorySaveDialog* dialog) { Dialog = dialog; }
    // The handle of the existing object the dialog chose; null when none.
    zyl::Ref<IZylDirectoryContentObject> GetContentObject() const;

    TZylDirectoryContentObjectActionEvent OnNew;

private:
    QPointer<TZylDirectorySaveDialog> Dialog;
};

// An action about one content object, kept weakly.
class TZylDirectoryContentObjectSaveInObjectAction : public TZylAction {
    Q_OBJECT
public:
    explicit TZylDirectoryContentObjectSaveInObjectAction(QObject* parent = nullptr);
    ~TZylDirectoryContentObjectSaveInObjectAction() override;

    zyl::Ref<IZylDirectoryContentObject> GetContentObject() const { return ContentObject; }
    void SetContentObject(const zyl::Ref<IZylDirectoryContentObject>& handle) { ContentObject = handle; }

private:
    zyl::Ref<IZylDirectoryContentObject> ContentObject;
};

// A menu entry about one content object, kept weakly.
class TZylDirectoryContentObjectMenuItem : public QAction {
    Q_OBJECT
public:
    explicit TZylDirectoryContentObjectMenuItem(QObject* parent = nullptr);

    // Raises "Objektet eksisterer ikke lenger" once the object is gone.
    TZylDirectoryContentObject* GetContentObject() const;
    void SetContentObject(TZylDirectoryContentObject* obj);

private:
    zyl::Ref<IZylDirectoryContentObject> ContentObject;
};
