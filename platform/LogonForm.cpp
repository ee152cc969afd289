/*
 * Builds the logon window and makes one attempt each time OK is pressed. The window knows nothing
 * of sessions: it passes its fields to the callback and reads the answer, where an empty string
 * accepts the dialog. Any other answer is shown as a message until the retries are used up, which
 * rejects the dialog just as Avbryt does.
 */
#include "platform/LogonForm.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

namespace {

QComboBox* editableList(const char* objectName) {
    auto* box = new QComboBox;
    box->setObjectName(QLatin1String(objectName));
    box->setEditable(true);
    // Typed text is not added to the list, which keeps only the names the setKnown methods gave
    // it.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(24);
    return box;
}

} // namespace

LogonForm::LogonForm(Attempt attempt, QWidget* parent)
    : QDialog(parent), attempt_(std::move(attempt)),
      username_(editableList("usernameEdit")), password_(new QLineEdit), databaseLabel_(new QLabel(QStringLiteral("Database"))),
      database_(editableList("databaseEdit")), message_(new QLabel) {
    setWindowTitle(QStringLiteral("Pålogging"));
    password_->setObjectName(QStringLiteral("passwordEdit"));
    password_->setEchoMode(QLineEdit::Password);
    message_->setObjectName(QStringLiteral("messageLabel"));
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message_->hide();

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Brukernavn"), username_);
    fields->addRow(QStringLiteral("Passord"), password_);
    fields->addRow(databaseLabel_, database_);

    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Avbryt"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    // A layout installed on the dialog makes the dialog the parent of the widgets inside it,
    // nested layouts included, so they are freed with it.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(message_);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &LogonForm::tryLogon);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void LogonForm::setKnownUsers(const QStringList& users) {
    // Clearing the box empties its text, and filling an empty box selects the first item. Putting
    // the text back keeps what was there, and an empty field stays empty instead of showing the
    // first user.
    const QString current = username_->currentText();
    username_->clear();
    username_->addItems(users);
    username_->setCurrentText(current);
}

void LogonForm::setKnownDatabases(const QStringList& databases) {
    const QString current = database_->currentText();
    database_->clear();
    database_->addItems(databases);
    database_->setCurrentText(current);
}

void LogonForm::setDatabaseListSize(int entries) {
    database_->setMaxVisibleItems(entries);
}

void LogonForm::setDatabaseFieldVisible(bool visible) {
    // A hidden field still takes part: tryLogon reads its text, so the database given to setLogon
    // is the one used.
    databaseLabel_->setVisible(visible);
    database_->setVisible(visible);
}

void LogonForm::setLogon(const QString& username, const QString& password, const QString& database) {
    username_->setCurrentText(username);
    password_->setText(password);
    database_->setCurrentText(database);
    // The focus goes to the first field that still needs typing.
    if (username.isEmpty())
        username_->setFocus();
    else
        password_->setFocus();
}

void LogonForm::showMessage(const QString& message) {
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
    // Another try most often needs another password.
    password_->setFocus();
    password_->selectAll();
}

void LogonForm::tryLogon() {
    // Restores the cursor in its destructor, so it also comes back when the attempt throws.
    struct WaitCursor {
        WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
        ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    };
    QString failure;
    {
        const WaitCursor busy;
        // Spaces around the user and database are dropped, but the password goes as typed, since
        // spaces may belong to it.
        failure = attempt_(username_->currentText().trimmed(), password_->text(), database_->currentText().trimmed());
    }
    // The cursor is already restored here. With retries_ at 2 the first and second failures keep
    // the window open and the third rejects; at 0 the first one does.
    if (failure.isEmpty())
        accept();
    else if (retries_ >= 0 && ++failures_ > retries_)
        reject();
    else
        showMessage(failure);
}

} // namespace platform
