#pragma once
// Logs a session on, asking the user only when it must.
//
// execute(): with automatic logon and user, password and database all set on the
// session, it logs on without a window; otherwise (or when that fails) it shows the
// logon window, which stays open with the server's message until a logon succeeds or
// the user cancels. A successful logon is remembered as "user@database" (never the
// password) in the history section; the window offers the remembered users and the
// remembered databases beside the service file's.

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QString>

namespace platform {

class Session;

class LogonDialog : public QObject {
    Q_OBJECT
public:
    enum Option {
        AutoLogon = 0x1,      // no window when the session's logon is complete
        DatabaseField = 0x2,  // the user may choose the database
        DatabaseList = 0x4,   // the database field lists the service file's databases
        History = 0x8,        // successful logons are remembered and offered
    };
    Q_DECLARE_FLAGS(Options, Option)

    explicit LogonDialog(QObject* parent = nullptr);

    void setSession(Session* session);
    Session* session() const;
    void setOptions(Options options) { options_ = options; }
    Options options() const { return options_; }
    // A registry-style key ("Software\ZYL\LogonHistory"); backslashes become groups.
    void setHistorySection(const QString& section) { historySection_ = section; }
    QString historySection() const { return historySection_; }
    // How many logons the history keeps.
    void setHistorySize(int size) { historySize_ = size; }
    int historySize() const { return historySize_; }
    // Failed tries after the first before the dialog gives up; negative: no limit.
    void setRetries(int retries) { retries_ = retries; }
    int retries() const { return retries_; }
    // Entries the database drop-down shows at once.
    void setDatabaseListSize(int entries) { databaseListSize_ = entries; }

    // True once the session is logged on; false when the user cancelled (the session
    // is then not connected). Raises Exception without a session.
    bool execute();

private:
    QString tryLogon(const QString& username, const QString& password, const QString& database);
    bool logonComplete() const;

    QPointer<Session> session_;
    Options options_ = Options(AutoLogon | DatabaseField | DatabaseList | History);
    QString historySection_ = QStringLiteral("Software\\ZYL\\LogonHistory");
    int historySize_ = 6;
    int retries_ = -1;
    int databaseListSize_ = 10;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(LogonDialog::Options)

} // namespace platform
