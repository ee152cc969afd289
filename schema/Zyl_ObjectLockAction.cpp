/*
 * Mirrors one row's lock flag in a checkable action and flips it on a click. The setters may come
 * in any order: each change reads the lock again, and while something is missing the action is
 * just disabled. A row found by Refresh, by the timer's re-read or by SetObjectRead ends in
 * showRow, which derives check mark, enabled state, hint and icon. A click passes through Execute
 * to setLocked, which writes the flag and then reads the row back. A table without the lock
 * columns hides the action, which also stops the timer and the reading.
 */
#include "schema/Zyl_ObjectLockAction.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylImageList.h"
#include "foundation/ZylMessage.h"
#include "platform/DatabaseError.h"
#include "platform/Exception.h"
#include "platform/Query.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_SQLText.h"

#include <QElapsedTimer>

namespace {

const int kInvalidColumnName = 904;

// Counted from the clock's own reference point, so only the difference between two calls means
// anything.
qint64 monotonicMilliseconds() {
    QElapsedTimer timer;
    timer.start();
    return timer.msecsSinceReference();
}

bool hasNoLockColumns(const platform::DatabaseError& e) { return e.errorCode() == kInvalidColumnName; }

} // namespace

TZylObjectLockAction::TZylObjectLockAction(QObject* parent) : QAction(parent), clock_(monotonicMilliseconds) {
    setCheckable(true);
    setEnabled(false);
    setHint(QStringLiteral("Lås|Klikk for å låse objektet"));
    // A coarse timer may fire a few percent early; Update would then find the interval not yet
    // over and skip the re-read until the next tick.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { Update(); });
    connect(this, &QAction::visibleChanged, this, [this] { updateTimer(); });
    // Qt has flipped the check mark before telling; the lock decides it.
    connect(this, &QAction::triggered, this, [this](bool checked) {
        // Putting the mark back first lets Execute work from the state last read: on an unlocked
        // object checked arrives as true, the mark returns to false, and Execute asks for the
        // opposite, a lock. When that is refused, the mark already stands as before the click.
        setChecked(!checked);
        Execute();
    });
}

TZylObjectLockAction::~TZylObjectLockAction() = default;

void TZylObjectLockAction::SetDBServices(const zyl::Ref<IZylDBServices>& services) {
    if (services.get() == services_.get()) return;
    services_ = services;
    resolveTable();
}

void TZylObjectLockAction::SetMetaController(TZYL_MetaController* controller) {
    if (controller == metaController_) return;
    metaController_ = controller;
    resolveTable();
}

void TZylObjectLockAction::SetTableId(int tableId) {
    if (tableId == tableId_) return;
    tableId_ = tableId;
    resolveTable();
}

// The table stays the same, so only the lock is read again.
void TZylObjectLockAction::SetObjectId(const QString& objectId) {
    if (objectId == objectId_) return;
    objectId_ = objectId;
    autoRefreshFailed_ = false;
    Refresh();
}

// Refresh takes these columns by position, as flag, user and date, so their order must match the
// arguments of showRow.
QString TZylObjectLockAction::LockColumnsSQL() {
    return QStringLiteral("\"logg#laast\", \"logg#bruker\", \"logg#dato\"");
}

void TZylObjectLockAction::SetObjectRead(const QString& objectId, const platform::Query& query) {
    objectId_ = objectId;
    autoRefreshFailed_ = false;
    // Counts as a re-read: with an interval of 5000 and the clock at 12000, Update reads again
    // from 17000 on.
    lastAutoRefresh_ = clock_();
    if (isVisible()) {
        if (!table_ || !hasObject() || !services_ || query.eof())
            setEnabled(false);
        else
            showRow(query.field(QStringLiteral("logg#laast")), query.field(QStringLiteral("logg#bruker")),
                    query.field(QStringLiteral("logg#dato")));
    }
    if (OnRefresh) OnRefresh(this);
}

void TZylObjectLockAction::SetAutoRefreshInterval(int milliseconds) {
    autoRefreshInterval_ = milliseconds;
    updateTimer();
}

void TZylObjectLockAction::SetImageList(TImageList* images) {
    images_ = images;
    setImage(isChecked() ? lockedImageIndex_ : unlockedImageIndex_);
}

void TZylObjectLockAction::SetUnlockedImageIndex(int index) {
    unlockedImageIndex_ = index;
    if (!isChecked()) setImage(index);
}

void TZylObjectLockAction::SetLockedImageIndex(int index) {
    lockedImageIndex_ = index;
    if (isChecked()) setImage(index);
}

void TZylObjectLockAction::resolveTable() {
    autoRefreshFailed_ = false;
    metaData_ = metaController_ ? metaController_->MetaData() : zyl::Ref<IZYLMetaData>();
    table_ = metaData_ ? metaData_->FindTableByID(tableId_) : nullptr;
    Refresh();
}

bool TZylObjectLockAction::hasObject() const { return !objectId_.isEmpty() && objectId_ != QLatin1String("-1"); }

// The key compared with the id as a literal: an id is never SQL.
QString TZylObjectLockAction::keyCondition() const {
    return ZylSQLName(table_->PrimaryKeyFieldName()) + QStringLiteral(" = ") + ZylQuotedSQLText(objectId_);
}

void TZylObjectLockAction::Refresh() {
    if (isVisible() && table_ && hasObject() && services_) {
        QVariant row;
        try {
            row = services_->SelectRow(QStringLiteral("select ") + LockColumnsSQL() + QStringLiteral(" from ")
                                       + ZylSQLTableName(table_) + QStringLiteral(" where ") + keyCondition());
        } catch (const platform::DatabaseError& e) {
            // Missing lock columns are a property of the table and no error for the user, so only
            // other failures are raised; those leave before OnRefresh is called.
            if (!hasNoLockColumns(e)) {
                setEnabled(false);
                throw;
            }
            setVisible(false);
        } catch (...) {
            setEnabled(false);
            throw;
        }
        // Missing columns leave the row null too; this test keeps that case apart from an object
        // that was not found.
        if (!isVisible()) {
        } else if (row.isNull()) {
            setEnabled(false);
        } else {
            const QVariantList values = row.toList();
            showRow(values.value(0), values.value(1), values.value(2));
        }
    } else {
        setEnabled(false);
    }
    if (OnRefresh) OnRefresh(this);
}

void TZylObjectLockAction::showRow(const QVariant& flag, const QVariant& locker, const QVariant& date) {
    const bool locked = !flag.isNull() && flag.toString() == QLatin1String("J");
    locker_ = locker.toString();
    lockDate_ = date.toDateTime();
    setChecked(locked);
    // An unlocked object is open to anyone. With USER1 in the row, the logon name user1 is
    // upper-cased, matches and may unlock; USER2 sees a checked but disabled action.
    setEnabled(!locked || locker_ == services_->GetLogonUsername().toUpper());
    showState(locked);
}

void TZylObjectLockAction::showState(bool locked) {
    if (locked) {
        setHint(QStringLiteral("Objektet er låst av %1").arg(locker_));
        setImage(lockedImageIndex_);
    } else {
        setHint(QStringLiteral("Lås|Klikk for å låse objektet"));
        setImage(unlockedImageIndex_);
    }
}

// "short|long": the short part is the tooltip, the long one the status tip; a hint
// without the bar is both.
void TZylObjectLockAction::setHint(const QString& hint) {
    // In "Lås|Klikk for å låse objektet" the bar is at 3, so left(3) gives the tooltip and mid(4)
    // the status tip.
    const qsizetype bar = hint.indexOf(u'|');
    setToolTip(bar < 0 ? hint : hint.left(bar));
    setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

void TZylObjectLockAction::setImage(int index) {
    setIcon(images_ && index >= 0 && index < images_->Count() ? images_->Icon(index) : QIcon());
}

void TZylObjectLockAction::Execute() {
    if (isVisible() && isEnabled()) setLocked(!isChecked());
}

// The flag is written under the row lock, taken without waiting, and only when no
// other user holds it now: what the screen showed may be stale.
void TZylObjectLockAction::setLocked(bool locked) {
    if (!isVisible() || !isEnabled() || !table_ || !hasObject() || !services_) return;
    // The two hooks belong to unlocking: this one runs before the statement, AfterUnLock only once
    // the statement has succeeded.
    if (!locked && BeforeUnLock) BeforeUnLock(this);
    const QString table = ZylSQLTableName(table_);
    const QString where = QStringLiteral(" where ") + keyCondition();
    // Selecting with nowait fails at once when another transaction holds the row, and the check
    // and the update then run under that row lock. The three values are filled in by one arg call,
    // which does not scan inserted text again, so a percent sign followed by a digit in an object
    // id stays as it is.
    const QString block =
        QStringLiteral("declare dummy varchar(1); bruker varchar(30); begin "
                       "select \"logg#laast\", \"logg#bruker\" into dummy, bruker from %1%2 for update nowait; "
                       "if dummy = 'J' and upper(coalesce(bruker, '')) <> upper(session_user) then "
                       "raise exception using errcode = '55P03', message = 'Objektet er låst av ' || coalesce(bruker, ''); "
                       "end if; "
                       "update %1 set \"logg#laast\" = '%3'%2; end;")
            .arg(table, where, locked ? QStringLiteral("J") : QStringLiteral("N"));
    try {
        services_->ExecSQL(block, true);
    } catch (const platform::DatabaseError& e) {
        if (!hasNoLockColumns(e)) {
            setEnabled(false);
            throw;
        }
        setVisible(false);
        return;
    }
    if (!locked && AfterUnLock) AfterUnLock(this);
    // The block writes only the flag; locker and date come from this read.
    Refresh();
}

bool TZylObjectLockAction::Update() {
    if (!isVisible()) return false;
    const qint64 now = clock_();
    if (autoRefreshInterval_ > 0 && now - lastAutoRefresh_ >= autoRefreshInterval_) {
        autoRefresh();
        // Set also after a failed read, since autoRefresh holds the exception back, so the next
        // try waits for the interval as well.
        lastAutoRefresh_ = now;
    }
    if (OnUpdate) OnUpdate(this);
    return true;
}

// A failing automatic re-read is shown once; the next ones stay quiet until one
// succeeds or the object changes, so a lost connection does not bring a box a second.
void TZylObjectLockAction::autoRefresh() {
    try {
        Refresh();
        autoRefreshFailed_ = false;
    } catch (const std::exception& e) {
        if (autoRefreshFailed_) return;
        // Set before the message, so a tick that arrived while it is shown would stay quiet.
        autoRefreshFailed_ = true;
        ZylShowError(platform::MessageOf(e));
    }
}

void TZylObjectLockAction::updateTimer() {
    if (isVisible() && autoRefreshInterval_ > 0) timer_.start(autoRefreshInterval_);
    else timer_.stop();
}
