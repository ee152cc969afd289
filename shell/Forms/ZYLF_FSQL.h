#pragma once
// The SQL window: one statement at a time against the database on a session of its own,
// logged on as whatever user the person knows the password of. A query fills the grid;
// anything else runs only for users who may modify, and their work stays uncommitted
// until "Lagre endringer". The database's grants are the boundary; the window's own
// check is a program rule, and users who may not modify get read-only transactions, so
// a "query" that writes fails too.

#include <QWidget>

#include <memory>

class QAction;
class QMdiSubWindow;
class QPlainTextEdit;
class QSplitter;
class QToolBar;
class TZylDataSource;
class TZylGrid;
namespace platform {
class DataSet;
class LogonDialog;
class Query;
class Session;
class StatusBar;
}

class TZYLFormSQL : public QWidget {
    Q_OBJECT
public:
    explicit TZYLFormSQL(QWidget* parent = nullptr);
    ~TZYLFormSQL() override;

    // Asks for the logon; a cancelled logon leaves the window without a connection.
    void Logon();
    void RunStatement();
    void Commit();
    void Rollback();

    QPlainTextEdit* MemoSQL;
    QSplitter* Splitter;
    QToolBar* ToolBar;
    TZylGrid* DBGrid;
    platform::StatusBar* StatusBar;
    QAction* ActionRun;
    QAction* ActionCommit;
    QAction* ActionRollback;
    QAction* ActionClear;

    platform::Session* Session() const { return session_.get(); }
    platform::LogonDialog* LogonDialog() const { return logon_; }
    platform::DataSet* DataSet() const { return dataSet_.get(); }
    // Whether the logged-on user may run more than queries.
    bool MayModify() const { return mayModify_; }

private:
    void afterLogon();
    bool userMayModify();
    void runQuery(const QString& sql);
    void runModification(const QString& sql);
    void showResult(const QString& result, const QString& error);
    void updateTransactionActions();

    std::unique_ptr<platform::Session> session_;
    platform::LogonDialog* logon_;
    std::unique_ptr<platform::DataSet> dataSet_;
    std::unique_ptr<platform::Query> query_;
    TZylDataSource* dataSource_;
    bool mayModify_ = false;
};

// Opens a new SQL window, maximized, in the main window's area, and asks for the logon.
TZYLFormSQL* ZylOpenSQLWindow();
