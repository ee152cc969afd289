#pragma once
// The lock of one database object: a table's bookkeeping columns "logg#laast" ('J'
// locked), "logg#bruker" and "logg#dato" reserve the row for one user. The action is
// checked while the object is locked, names the locker in its hint, and only the
// locker may unlock. Tables without the columns hide it.
//
// Setting and clearing the lock takes the row lock without waiting and is refused
// there when another user holds the flag, so a screen read before someone else
// locked the object never overwrites that lock. Nothing is committed: the caller's
// transaction carries the change.

#include "foundation/ZylInterface.h"

#include <QAction>
#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <functional>

class IZylDBServices;
class IZYLMetaData;
class TImageList;
class TZYL_MetaController;
class TZylMetaData_Table;
namespace platform { class Query; }

class TZylObjectLockAction : public QAction {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;   // milliseconds, never going back

    explicit TZylObjectLockAction(QObject* parent = nullptr);
    ~TZylObjectLockAction() override;

    // Each setter does nothing for an unchanged value; otherwise it resolves the table
    // and reads the lock again (raising what that read raises).
    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    void SetMetaController(TZYL_MetaController* controller);
    void SetTableId(int tableId);
    // "-1" and "" are no object.
    void SetObjectId(const QString& objectId);
    // The lock columns for a viewer's own select of its object (the table must have
    // them), so that showing an object costs no statement of the action's own.
    static QString LockColumnsSQL();
    // The object and its lock as that select read them: `query` on the object's row,
    // or at its end when there is none. The periodic re-read starts afresh from here.
    void SetObjectRead(const QString& objectId, const platform::Query& query);
    QString ObjectId() const { return objectId_; }
    int TableId() const { return tableId_; }

    // Milliseconds between automatic re-reads; 0 or less: never.
    int AutoRefreshInterval() const { return autoRefreshInterval_; }
    void SetAutoRefreshInterval(int milliseconds);
    void SetImageList(TImageList* images);
    int UnlockedImageIndex() const { return unlockedImageIndex_; }
    void SetUnlockedImageIndex(int index);
    int LockedImageIndex() const { return lockedImageIndex_; }
    void SetLockedImageIndex(int index);

    QString Locker() const { return locker_; }
    QDateTime LockDate() const { return lockDate_; }

    // Reads the lock again; an error disables the action and is raised.
    void Refresh();
    // Sets the lock to the opposite of the checked state, when visible and enabled.
    void Execute();
    // The periodic update: the automatic re-read when it is due, then OnUpdate. False,
    // and nothing done, while the action is hidden.
    bool Update();

    void SetClock(Clock clock) { clock_ = std::move(clock); }

    std::function<void(TZylObjectLockAction*)> OnUpdate;
    std::function<void(TZylObjectLockAction*)> OnRefresh;
    std::function<void(TZylObjectLockAction*)> BeforeUnLock;
    std::function<void(TZylObjectLockAction*)> AfterUnLock;

private:
    void resolveTable();
    bool hasObject() const;
    void setLocked(bool locked);
    void showRow(const QVariant& flag, const QVariant& locker, const QVariant& date);
    void showState(bool locked);
    void setHint(const QString& hint);
    void setImage(int index);
    void autoRefresh();
    void updateTimer();
    QString keyCondition() const;

    zyl::Ref<IZylDBServices> services_;
    QPointer<TZYL_MetaController> metaController_;
    zyl::Ref<IZYLMetaData> metaData_;   // keeps table_ alive
    TZylMetaData_Table* table_ = nullptr;
    int tableId_ = 0;
    QString objectId_;
    QString locker_;
    QDateTime lockDate_;

    int autoRefreshInterval_ = -1;
    TImageList* images_ = nullptr;
    int unlockedImageIndex_ = -1;
    int lockedImageIndex_ = -1;

    Clock clock_;
    qint64 lastAutoRefresh_ = 0;
    bool autoRefreshFailed_ = false;   // shown once; quiet until a read succeeds or the object changes
    QTimer timer_;
};
