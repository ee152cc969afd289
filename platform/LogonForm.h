#pragma once
// The logon window: user, password and database with "OK" and "Avbryt". "OK" tries
// the logon at once; a failure keeps the window open with the server's message and
// the password selected for another try. Esc is "Avbryt".

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {

class LogonForm : public QDialog {
    Q_OBJECT
public:
    // Returns the failure's message, empty on success.
    using Attempt = std::function<QString(const QString& username, const QString& password, const QString& database)>;

    explicit LogonForm(Attempt attempt, QWidget* parent = nullptr);

    void setKnownUsers(const QStringList& users);
    void setKnownDatabases(const QStringList& databases);
    void setDatabaseFieldVisible(bool visible);
    void setLogon(const QString& username, const QString& password, const QString& database);
    void showMessage(const QString& message);
    // Failed tries after the first that keep the window open; the next failure closes
    // it as cancelled. Negative: no limit.
    void setRetries(int retries) { retries_ = retries; }
    void setDatabaseListSize(int entries);

private:
    void tryLogon();

    Attempt attempt_;
    QComboBox* username_;
    QLineEdit* password_;
    QLabel* databaseLabel_;
    QComboBox* database_;
    QLabel* message_;
    int retries_ = -1;
    int failures_ = 0;
};

} // namespace platform
