/*
 * Runs typed SQL on a private session and shows the outcome in a grid and a status bar. Logon
 * connects the session and settles mayModify_; RunStatement then sends the text either to
 * runQuery, which fills the grid through dataSet_, or to runModification, which uses query_ and
 * reports a row count. Both objects share session_, so a query sees changes that are not yet
 * committed. After a logon, statement, commit or rollback the transaction buttons are set anew
 * from the session's state.
 */
#include "shell/Forms/ZYLF_FSQL.h"

#include "foundation/L1ExpressGrid.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylMainMdiArea.h"
#include "foundation/ZylMessage.h"
#include "platform/BindVariable.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/FieldType.h"
#include "platform/LogonDialog.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "platform/StatusBar.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kQueriesOnly = QStringLiteral("Du har bare tilgang til å utføre spørringer mot databasen");

// Six characters decide, as they always have: "selectx" is a query, "(select" is not.
bool isQuery(const QString& text) {
    // A statement that opens with WITH or with a comment therefore takes the modification path,
    // and a user limited to queries is refused it.
    return text.left(6).toUpper() == QLatin1String("SELECT");
}

} // namespace

TZYLFormSQL::TZYLFormSQL(QWidget* parent)
    : QWidget(parent), session_(std::make_unique<platform::Session>()), logon_(new platform::LogonDialog(this)),
      dataSet_(std::make_unique<platform::DataSet>()), query_(std::make_unique<platform::Query>()) {
    setObjectName(QStringLiteral("ZYLFormSQL"));
    setWindowTitle(QStringLiteral("SQL"));
    setAttribute(Qt::WA_DeleteOnClose);
    session_->setSqlWaitCursor(true);
    logon_->setSession(session_.get());
    logon_->setRetries(2);
    logon_->setHistorySize(6);
    logon_->setDatabaseListSize(8);
    dataSet_->setSession(session_.get());
    dataSet_->setReadOnly(true);
    dataSet_->setQueryAllRecords(false);
    query_->setSession(session_.get());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    MemoSQL = new QPlainTextEdit(Splitter);
    MemoSQL->setObjectName(QStringLiteral("MemoSQL"));
    auto* lower = new QWidget(Splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    ToolBar = new QToolBar(lower);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    lowerLayout->addWidget(ToolBar);
    dataSource_ = new TZylDataSource(this);
    dataSource_->setDataSet(dataSet_.get());
    DBGrid = new TZylGrid(lower);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setDataSource(dataSource_);
    lowerLayout->addWidget(DBGrid, 1);
    layout->addWidget(Splitter, 1);
    StatusBar = new platform::StatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // showResult addresses these panels by position, 0 for the result and 2 for the error, so
    // reordering the widths would move the messages.
    for (const int width : {100, 200, 50})
        StatusBar->addPanel(width, width == 50);
    layout->addWidget(StatusBar);

    auto action = [this](const QString& name, const QString& caption, const QString& hint) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        // An action without a hint of its own shows its caption as tool tip and status tip.
        a->setToolTip(hint.isEmpty() ? caption : hint);
        a->setStatusTip(hint.isEmpty() ? caption : hint);
        addAction(a);
        return a;
    };
    ActionRun = action(QStringLiteral("ActionRun"), QStringLiteral("Utfør"), QStringLiteral("Utfør SQL"));
    ActionRun->setShortcut(Qt::Key_F5);
    // F5 works while the focus is in this window or its children, so several open SQL windows do
    // not compete for the key. It depends on the action having been added to the window, which the
    // lambda above does.
    ActionRun->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ActionCommit = action(QStringLiteral("ActionCommit"), QStringLiteral("Lagre endringer"), {});
    ActionRollback = action(QStringLiteral("ActionRollback"), QStringLiteral("Forkast endringer"), {});
    ActionClear = action(QStringLiteral("ActionClear"), QStringLiteral("Tøm spørring"), {});
    ToolBar->addAction(ActionRun);
    ToolBar->addSeparator();
    ToolBar->addAction(ActionCommit);
    ToolBar->addAction(ActionRollback);
    ToolBar->addSeparator();
    ToolBar->addAction(ActionClear);
    connect(ActionRun, &QAction::triggered, this, &TZYLFormSQL::RunStatement);
    connect(ActionCommit, &QAction::triggered, this, &TZYLFormSQL::Commit);
    connect(ActionRollback, &QAction::triggered, this, &TZYLFormSQL::Rollback);
    connect(ActionClear, &QAction::triggered, MemoSQL, &QPlainTextEdit::clear);
    updateTransactionActions();
}

// The dataset and query go before their session, which rolls back as it logs off.
TZYLFormSQL::~TZYLFormSQL() {
    // The data source is a child object and outlives this destructor body, so it must let go of
    // the dataset before the dataset is freed.
    dataSource_->setDataSet(nullptr);
    dataSet_.reset();
    query_.reset();
}

void TZYLFormSQL::Logon() {
    // A cancelled logon skips afterLogon, so mayModify_ keeps its value, which is false in a new
    // window.
    if (logon_->execute())
        afterLogon();
    MemoSQL->clear();
    updateTransactionActions();
}

// Order matters here: the roles are enabled before userMayModify runs, so its lookups are made
// with them in force.
void TZYLFormSQL::afterLogon() {
    // The roles the user was given are enabled, as a logon enables them elsewhere.
    session_->execute(QStringLiteral("select zyl_role_admin.enable_roles_for_meta_appl()"));
    mayModify_ = userMayModify();
    // This default applies to transactions begun later, not to the one in progress.
    if (!mayModify_)
        session_->execute(QStringLiteral("set default_transaction_read_only = on"));
    // Ends the set-up transaction: a rollback would undo the setting above, and the read-only
    // default takes hold from the next transaction on.
    session_->commit();
}

// The DEVELOPER role is enough by itself. Other users need a row in the access view with
// kan_oppdatere = 1, where the user name is matched without regard to case.
bool TZYLFormSQL::userMayModify() {
    const zyl::Ref<IZylDBServices> services(new TZYLDOADBServices(session_.get(), false));
    if (services->HasRole(QStringLiteral("DEVELOPER")))
        return true;
    return session_
               ->execute(QStringLiteral("select kan_oppdatere from zyl_metadata.v_sql_vindu_tilgang "
                                        "where upper(usr) = upper($1) and kan_oppdatere = 1"),
                         {{session_->logonUsername(), platform::otString}})
               .rowCount()
           > 0;
}

void TZYLFormSQL::RunStatement() {
    const QString sql = MemoSQL->toPlainText().trimmed();
    if (isQuery(sql))
        runQuery(sql);
    else
        runModification(sql);
    // Reached after a failed statement too, since both run methods catch platform::Exception; the
    // buttons then show whatever transaction state the failure left.
    updateTransactionActions();
}

void TZYLFormSQL::runQuery(const QString& sql) {
    // Clears the previous outcome first, so an old message does not stand beside a statement that
    // is still running.
    showResult({}, {});
    try {
        dataSet_->close();
        dataSet_->setSql(sql);
        dataSet_->open();
        // The columns are rebuilt for each successful query, because the next SELECT may return
        // quite different fields.
        L1ExpressGrid_CreateColumnsFromDataset(DBGrid, dataSet_.get(), true);
        showResult(QStringLiteral("Spørring utført"), {});
    } catch (const platform::Exception& e) {
        showResult({}, e.message());
    }
}

void TZYLFormSQL::runModification(const QString& sql) {
    // The refusal is meant for connected users. Without a connection the code goes on to the
    // exception below, so the person is told about the missing logon and not about missing rights.
    if (!mayModify_ && session_->isConnected()) {
        ZylShowMessage(kQueriesOnly);
        return;
    }
    showResult({}, {});
    try {
        if (!session_->isConnected())
            throw platform::Exception(QStringLiteral("Ikkje pålogga"));
        // An earlier query's rows leave the grid before the statement runs, so they cannot be
        // mistaken for its result.
        dataSet_->close();
        query_->setSql(sql);
        // query_ is reused from statement to statement, so variables left on it are removed before
        // it executes.
        query_->deleteVariables();
        query_->execute();
        showResult(QStringLiteral("%1 rader endret").arg(query_->rowsProcessed()), {});
    } catch (const platform::Exception& e) {
        showResult({}, e.message());
    }
}

// Both panels are written together, so a result wipes the previous error and an error wipes the
// previous result.
void TZYLFormSQL::showResult(const QString& result, const QString& error) {
    StatusBar->panel(0)->setText(result);
    StatusBar->panel(2)->setText(error);
}

void TZYLFormSQL::Commit() {
    try {
        session_->commit();
    } catch (const platform::Exception& e) {
        showResult({}, e.message());
    }
    updateTransactionActions();
}

void TZYLFormSQL::Rollback() {
    try {
        // The result set is closed before the rollback, so the grid does not go on showing rows
        // from the work being undone. Commit leaves it open.
        dataSet_->close();
        session_->rollback();
    } catch (const platform::Exception& e) {
        showResult({}, e.message());
    }
    updateTransactionActions();
}

// Both buttons need a connection as well as an open transaction; the connection is tested first,
// so a window without a logon has them disabled.
void TZYLFormSQL::updateTransactionActions() {
    const bool pending = session_->isConnected() && session_->inTransaction();
    ActionCommit->setEnabled(pending);
    ActionRollback->setEnabled(pending);
}

// The window deletes itself on closing, so the returned pointer holds only until then. A cancelled
// logon still returns the open window.
TZYLFormSQL* ZylOpenSQLWindow() {
    QMdiArea* area = ZylMainMdiArea();
    auto* form = new TZYLFormSQL;
    if (area) {
        QMdiSubWindow* child = area->addSubWindow(form);
        child->setAttribute(Qt::WA_DeleteOnClose);
        child->showMaximized();
    } else {
        form->show();
    }
    // The window is placed and shown before the logon dialog is run.
    form->Logon();
    return form;
}
