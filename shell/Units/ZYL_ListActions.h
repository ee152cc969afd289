#pragma once
// Actions that save a window's objects into a stored list chosen in the list save dialog,
// and re-open lists saved into before. Each save remembers its list at the top of a menu
// of recent lists, whose entries are re-open actions. The window that is the action's
// target does the saving through its action handler (or the action's inner action).

#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/Zyl_Actions.h"

#include <QMenu>
#include <QPointer>

class TZYL_MetaController;
class TZylDBListOpenDialog;
class TZylDBListSaveDialog;

namespace platform {
class Session;
}

class TZylListAction : public TZylAction {
    Q_OBJECT
public:
    void ExecuteTarget(QObject*) override {}

    // Passed to the dialog; asserted without one ("Dialog is nil in ListAction").
    virtual TZYL_MetaController* GetMetaController();
    virtual platform::Session* GetSession();
    virtual void SetMetaController(TZYL_MetaController* controller);
    virtual void SetSession(platform::Session* session);
    // The list chosen in the dialog.
    virtual zyl::Ref<IZylDBList> GetSelectedList();

    QMenu* GetListMenu() const { return ListMenu; }
    void SetListMenu(QMenu* menu);
    QMenu* GetListSubmenu() const { return ListSubmenu; }
    void SetListSubmenu(QMenu* menu) { ListSubmenu = menu; }

    // Puts the selected list's entry at the top of the recent-lists menu, made when new.
    void UpdateRecentLists();
    // The menu shows the table icons of an active meta controller.
    void ApplyMenuImages();

protected:
    TZylListAction(QObject* parent, platform::TargetAction* primary);
    TZylDBListOpenDialog* CheckedDialog() const;

    TZylDBListOpenDialog* Dialog = nullptr;

private:
    QPointer<QMenu> ListMenu;
    QPointer<QMenu> ListSubmenu;
};

// Asks for a list, then lets the target's handler (or the inner action) save into it.
class TZylListActionSaveInList : public TZylListAction {
    Q_OBJECT
public:
    explicit TZylListActionSaveInList(QObject* parent, platform::TargetAction* primary = nullptr);
    ~TZylListActionSaveInList() override;

    void ExecuteTarget(QObject* target) override;

    QString GetDialogCaption() const;
    void SetDialogCaption(const QString& caption);
    // The table whose objects are saved; -1 until set.
    int GetTableId() const;
    void SetTableId(int id);
    TZylDBListSaveDialog* SaveDialog() const;
};

// One list, whose query is replaced.
class TZylListActionSaveInSearchList : public TZylListActionSaveInList {
    Q_OBJECT
public:
    explicit TZylListActionSaveInSearchList(QObject* parent, platform::TargetAction* primary = nullptr);
};

// Objects appended, to one or several lists.
class TZylListActionSaveInPickList : public TZylListActionSaveInList {
    Q_OBJECT
public:
    explicit TZylListActionSaveInPickList(QObject* parent, platform::TargetAction* primary = nullptr);
};

// An entry of the recent-lists menu: shows its list again, whatever has the focus.
class TZylListActionReOpenList : public TZylListAction {
    Q_OBJECT
public:
    explicit TZylListActionReOpenList(QObject* parent);

    bool HandlesTarget(QObject*) override { return true; }
    void UpdateTarget(QObject*) override { setEnabled(true); }
    void ExecuteTarget(QObject* target) override;

    TZYL_MetaController* GetMetaController() override { return MetaController; }
    platform::Session* GetSession() override { return Session; }
    void SetMetaController(TZYL_MetaController* controller) override { MetaController = controller; }
    void SetSession(platform::Session* session) override { Session = session; }
    zyl::Ref<IZylDBList> GetSelectedList() override { return List; }
    virtual void SetList(const zyl::Ref<IZylDBList>& list) { List = list; }

private:
    TZYL_MetaController* MetaController = nullptr;
    platform::Session* Session = nullptr;
    zyl::Ref<IZylDBList> List;
};
