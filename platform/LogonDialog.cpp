/*
 * Gets a session connected, first silently from the values it already holds, then through a
 * LogonForm. Both ways run through tryLogon, which answers an empty string for success and the
 * error's message otherwise. The form receives it as a callback and so never touches the session
 * itself. The history fills the form's lists and is written again by tryLogon after a success.
 */
#include "platform/LogonDialog.h"

#include "platform/Exception.h"
#include "platform/LogonForm.h"
#include "platform/LogonHistory.h"
#include "platform/ServiceFile.h"
#include "platform/Session.h"

namespace platform {

namespace {

// The first occurrence keeps its place, so names from the recent history stay above those added
// later from the service file.
void appendNew(QStringList& list, const QString& item) {
    if (!item.isEmpty() && !list.contains(item))
        list << item;
}

} // namespace

LogonDialog::LogonDialog(QObject* parent) : QObject(parent) {}

void LogonDialog::setSession(Session* session) { session_ = session; }

Session* LogonDialog::session() const { return session_; }

bool LogonDialog::execute() {
    if (!session_)
        throw Exception(QStringLiteral("Påloggingsdialogen har ingen sesjon"));
    QString failure;
    if (options_.testFlag(AutoLogon) && logonComplete()) {
        failure = tryLogon(session_->logonUsername(), session_->logonPassword(), session_->logonDatabase());
        if (failure.isEmpty())
            return true;
    }

    const QStringList history = options_.testFlag(History) ? LogonHistory(historySection_, historySize_).entries() : QStringList();
    QStringList users;
    QStringList databases;
    for (const QString& entry : history) {
        appendNew(users, LogonHistory::userOf(entry));
        appendNew(databases, LogonHistory::databaseOf(entry));
    }
    if (options_.testFlag(DatabaseList))
        for (const QString& name : serviceNames(serviceFilePath()))
            appendNew(databases, name);

    // An empty session takes the last logon's user and database.
    QString username = session_->logonUsername();
    QString database = session_->logonDatabase();
    // Both must be empty: a session with only a user set keeps it and is not paired with a
    // database from the history.
    if (username.isEmpty() && database.isEmpty() && !history.isEmpty()) {
        username = LogonHistory::userOf(history.first());
        database = LogonHistory::databaseOf(history.first());
    }

    LogonForm form([this](const QString& u, const QString& p, const QString& d) { return tryLogon(u, p, d); });
    form.setKnownUsers(users);
    form.setKnownDatabases(databases);
    form.setDatabaseFieldVisible(options_.testFlag(DatabaseField));
    form.setRetries(retries_);
    form.setDatabaseListSize(databaseListSize_);
    form.setLogon(username, session_->logonPassword(), database);
    // The silent try's message is shown at once but uses up none of the retries, which the form
    // counts for its own tries.
    if (!failure.isEmpty())
        form.showMessage(failure);
    return form.exec() == QDialog::Accepted;
}

QString LogonDialog::tryLogon(const QString& username, const QString& password, const QString& database) {
    if (session_->isConnected())
        session_->logOff();
    session_->setLogonUsername(username);
    session_->setLogonPassword(password);
    session_->setLogonDatabase(database);
    try {
        session_->logOn();
    } catch (const Exception& e) {
        // Only Exception becomes a message; anything else thrown passes on to the caller of
        // execute.
        return e.message();
    }
    if (options_.testFlag(History))
        LogonHistory(historySection_, historySize_).remember(username, database);
    return {};
}

// An empty password counts as incomplete, so such a logon goes to the form even with AutoLogon
// set.
bool LogonDialog::logonComplete() const {
    return !session_->logonUsername().isEmpty() && !session_->logonPassword().isEmpty()
           && !session_->logonDatabase().isEmpty();
}

} // namespace platform
