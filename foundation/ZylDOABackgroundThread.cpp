/*
 * Runs database work on a cloned connection in a worker thread while a window on the GUI thread
 * shows its progress. The window clones the caller's services into an argument, listens to the
 * clone's pipe over the caller's logon, and only then starts the thread. The thread settles the
 * transaction itself, and its finished signal returns queued to the window, which frees the
 * thread. From then on thread_ is null, which means that nothing runs and the window may close.
 */
#include "foundation/ZylDOABackgroundThread.h"

#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylGraphics.h"
#include "foundation/ZylMainMdiArea.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylMessageDlg.h"
#include "foundation/ZylPipeProgress.h"
#include "platform/DatabaseError.h"
#include "platform/Event.h"
#include "platform/Session.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QSize kSize(420, 150);
// Makes the clone's pipe private to the login before the work reports into it.
const char* const kOpenPipeSql = "select zyl_background.open_pipe()";

// A 14 by 14 sixteen-colour stop sign.
const char* const kStopGlyphHex =
    "424DE60000000000000076000000280000000E0000000E000000010004000000000070000000000000000000000010000000"
    "0000000000000000000080000080000000808000800000008000800080800000C0C0C000808080000000FF0000FF000000FF"
    "FF00FF000000FF00FF00FFFF0000FFFFFF007779999999977700779999999999770079999999999997009999999999999900"
    "99999999999999009999999999999900999FFFFFFFF99900999FFFFFFFF99900999999999999990099999999999999009999"
    "999999999900799999999999970077999999999977007779999999977700";

// Services that do not answer IZylOracleDOADBServices give null, so callers test the result before
// using it.
platform::Session* sessionOf(IZylDBServices* services) {
    const auto doa = zyl::queryInterface<IZylOracleDOADBServices>(services);
    return doa ? doa->GetSession() : nullptr;
}

} // namespace

TZylDOADBBackgroundThreadArgument::TZylDOADBBackgroundThreadArgument(IZylDBServices* services) {
    ZYL_ASSERT(services);
    services_ = services->CloneConnection();
    // Every session serialises its calls; reconnecting here would only drop the
    // roles and schema the clone was just given.
    if (platform::Session* session = sessionOf(services_.get()))
        session->setThreadSafe(true);
    // Asked through the clone, so the pipe is opened by the session that will do the work. The
    // destructor takes an empty name to mean that there is no pipe to close.
    pipeName_ = services_->SelectString(QString::fromLatin1(kOpenPipeSql), QString());
}

TZylDOADBBackgroundThreadArgument::~TZylDOADBBackgroundThreadArgument() {
    platform::Session* session = sessionOf(services_.get());
    if (pipeName_.isEmpty() || !session || !session->isConnected())
        return;
    // An exception leaving a destructor would end the program, so a failing close stops here.
    try {
        session->execute(QStringLiteral("select zyl_background.close_pipe()"));
    } catch (const Exception&) {
        // A lost connection takes nothing with it that the next start needs.
    }
}

bool TZylDOADBBackgroundThreadArgument::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylDBBackgroundThreadArgument>(this, iid, out)
           || zyl::InterfacedObject::queryInterface(iid, out);
}

TZylDBSimpleBackgroundThread::TZylDBSimpleBackgroundThread(const QString& sql, const QString& caption,
                                                           const QString& description)
    : sql_(sql), caption_(caption), description_(description) {}

bool TZylDBSimpleBackgroundThread::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylDBBackgroundThread>(this, iid, out)
           || zyl::InterfacedObject::queryInterface(iid, out);
}

// Called by run() on the worker thread, so the statement goes through the clone's services. The
// commit is left to run(), which first looks at the cancel flag.
void TZylDBSimpleBackgroundThread::Execute(IZylDBBackgroundThreadArgument* argument) {
    argument->GetDBServices()->ExecSQL(sql_, false);
}

// Holds plain pointers. The window's work_ and argument_ references keep both objects alive, and
// the window waits for the thread before it releases them.
TZylDBInternalBackgroundThread::TZylDBInternalBackgroundThread(IZylDBBackgroundThread* work,
                                                               IZylDBBackgroundThreadArgument* argument,
                                                               QObject* parent)
    : QThread(parent), work_(work), argument_(argument) {}

void TZylDBInternalBackgroundThread::run() {
    // The clone's transaction is settled here, on the thread that used it: closing the
    // window frees the clone, and a connection that goes away rolls back.
    try {
        work_->Execute(argument_);
        // A stop can arrive when no statement is left to break. The flag then leads past the
        // commit and out of the try block, to the rollback at the end.
        if (!cancelled_) {
            argument_->GetDBServices()->Commit();
            return;
        }
    } catch (const platform::DatabaseError& e) {
        // The rollback comes before fail(), which waits for the GUI thread: in the opposite order
        // the transaction would stay open, with its locks, while the message is up.
        rollBack();
        // Both halves are needed. A cancel error that arrives while cancelled_ is still false was
        // not asked for here, and is shown like other database errors.
        if (e.errorCode() == platform::kCancelledErrorCode && cancelled_)
            return;
        fail(e.message());
        return;
    } catch (const platform::EAbort&) {
        // An abort ends the work quietly: it is rolled back, and no message is shown.
        rollBack();
        return;
    } catch (const std::exception& e) {
        rollBack();
        fail(QString::fromUtf8(e.what()));
        return;
    } catch (...) {
        // An exception that escaped run() would end the whole program, so unknown types are caught
        // as well.
        rollBack();
        fail(QStringLiteral("Ukjend feil i bakgrunnsarbeidet"));
        return;
    }
    rollBack();   // stopped after the work itself had ended
}

void TZylDBInternalBackgroundThread::rollBack() {
    try {
        argument_->GetDBServices()->Rollback();
    } catch (const std::exception&) {
        // A lost connection has rolled back already.
    }
}

void TZylDBInternalBackgroundThread::fail(const QString& text) {
    failureText_ = text;
    ZylShowError(failureText_);   // waits for the GUI thread
}

TZylDOADBBackgroundThreadWindow::TZylDOADBBackgroundThreadWindow(const zyl::Ref<IZylDBBackgroundThread>& work,
                                                                 IZylDBServices* services)
    : work_(work) {
    ZYL_ASSERT(work);
    ZYL_ASSERT(services);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kSize);
    argument_ = zyl::Ref<IZylDBBackgroundThreadArgument>(new TZylDOADBBackgroundThreadArgument(services));
    thread_ = new TZylDBInternalBackgroundThread(work_.get(), argument_.get(), nullptr);
    // The signal is emitted on the worker thread. Queued delivery moves ThreadTerminated to the
    // GUI thread, where it may touch widgets and delete the thread object.
    connect(thread_, &QThread::finished, this, &TZylDOADBBackgroundThreadWindow::ThreadTerminated,
            Qt::QueuedConnection);

    buildControls(work_->GetDescription());
    setCaption(QStringLiteral("Starter"));
    // In an MDI area the user closes the subwindow around this widget. Without the attribute on
    // the subwindow too, closing would only hide it.
    if (QMdiSubWindow* sub = ZylShowMdiChild(this)) {
        sub->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        ZylCentreOnMainForm(this);
        show();
    }
    // Listening begins before the work does, so that even the first report finds a listener.
    startListener(services);
    thread_->start();
    // Work that ends at once cannot have its final caption overwritten here, because the queued
    // ThreadTerminated runs only after control is back in the event loop.
    setCaption(QStringLiteral("Aktiv"));
}

// The order matters: first the thread, then the listener, and last the argument, which goes as a
// member after this body. Left to its parent, the listener would be deleted only in the base class
// destructor, after the argument had been released.
TZylDOADBBackgroundThreadWindow::~TZylDOADBBackgroundThreadWindow() {
    if (thread_) {
        // Only program end gets here while the work runs: stop it rather than leave
        // a thread using a session that is about to go.
        thread_->SetCancelled();
        if (platform::Session* session = sessionOf(argument_->GetDBServices().get()))
            session->breakExecution();
        // Deleting a QThread that still runs ends the program, so run() must have returned first.
        thread_->wait();
        delete thread_;
    }
    // The listener stops before the argument removes the pipe it polls.
    delete listener_;
    listener_ = nullptr;
}

// Item 0 of the layout is either the description or a stretch in its place, with the strip below
// it. AddMessageLine relies on these positions when it puts the memo in between.
void TZylDOADBBackgroundThreadWindow::buildControls(const QString& description) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    if (!description.isEmpty()) {
        descriptionLabel_ = new QLabel(description, this);
        descriptionLabel_->setObjectName(QStringLiteral("description"));
        descriptionLabel_->setAlignment(Qt::AlignCenter);
        descriptionLabel_->setWordWrap(true);
        QFont bold = descriptionLabel_->font();
        bold.setBold(true);
        descriptionLabel_->setFont(bold);
        layout_->addWidget(descriptionLabel_, 1);
    } else {
        layout_->addStretch(1);
    }

    auto* strip = new QWidget(this);
    strip->setFixedHeight(19);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);

    cancelButton_ = new QToolButton(strip);
    cancelButton_->setObjectName(QStringLiteral("cancel"));
    cancelButton_->setAutoRaise(true);
    cancelButton_->setToolTip(QStringLiteral("Avbryt"));
    cancelButton_->setStatusTip(QStringLiteral("Avbryt den aktive operasjonen"));
    QImage glyph;
    BitmapFromHex(QString::fromLatin1(kStopGlyphHex), glyph);
    cancelButton_->setIcon(QPixmap::fromImage(glyph));
    connect(cancelButton_, &QToolButton::clicked, this, &TZylDOADBBackgroundThreadWindow::CancelOperation);
    stripLayout->addWidget(cancelButton_);

    progressBar_ = new QProgressBar(strip);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    progressBar_->setFixedWidth(150);
    stripLayout->addWidget(progressBar_);

    statusLabel_ = new QLabel(strip);
    statusLabel_->setObjectName(QStringLiteral("status"));
    statusLabel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    statusLabel_->setWordWrap(false);
    stripLayout->addWidget(statusLabel_, 1);

    layout_->addWidget(strip);
}

void TZylDOADBBackgroundThreadWindow::startListener(IZylDBServices* services) {
    listener_ = new platform::Event(this);
    // The caller's logon, so listening needs nothing of the worker's busy session.
    services->AssignConnectionTo(listener_);
    listener_->setKind(platform::Event::Pipe);
    // The logon is the caller's but the pipe is the clone's, since that is where the work reports.
    listener_->setObjectNames(argument_->GetPipeName());
    // The handler writes to widgets, so it has to run on the GUI thread.
    listener_->setSynchronized(true);
    listener_->setOnEvent([this](platform::Event*, const QString&, const QVariantList& items) {
        PipeMessageReceived(items);
    });
    listener_->start();
}

void TZylDOADBBackgroundThreadWindow::PipeMessageReceived(const QVariantList& items) {
    ZylDispatchPipeMessage(items, {[this](const QString& text) { SetStatusText(text); },
                                   [this](double percent) { SetPercent(percent); },
                                   [this](const QString& line) { AddMessageLine(line); }});
}

void TZylDOADBBackgroundThreadWindow::SetStatusText(const QString& text) { statusLabel_->setText(text); }

// A report of 42.7 sets the bar to 42 while the caption keeps the decimal; 130 fills the bar at
// 100 but the caption says 130, and -5 empties the bar.
void TZylDOADBBackgroundThreadWindow::SetPercent(double percent) {
    // The bar ignores a value outside its range; the caption shows what was sent.
    progressBar_->setValue(percent >= 100 ? 100 : percent > 0 ? int(percent) : 0);
    // A report that arrives after the end still moves the bar, but must not replace the final
    // caption.
    if (thread_) {
        setWindowTitle(QLocale().toString(percent) + QStringLiteral("% - ") + work_->GetCaption());
        progressBar_->repaint();
    }
}

// The memo is built when the first line arrives, so work that sends no lines keeps the small
// layout. The description then gives up its stretch, and the memo takes the free space.
void TZylDOADBBackgroundThreadWindow::AddMessageLine(const QString& line) {
    if (!memo_) {
        if (descriptionLabel_) {
            layout_->setStretchFactor(descriptionLabel_, 0);
            descriptionLabel_->setFixedHeight(40);
        } else {
            delete layout_->takeAt(0);   // the stretch that stood in for the description
        }
        memo_ = new QPlainTextEdit(this);
        memo_->setReadOnly(true);
        memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo_->setMinimumSize(150, 150);
        // With a description the order becomes label 0, memo 1, strip 2. Without one the stretch
        // is already gone, so the memo goes in at 0 and the strip moves to 1.
        layout_->insertWidget(descriptionLabel_ ? 1 : 0, memo_, 1);
    }
    memo_->appendPlainText(line);
}

// Clearing thread_ is what marks the work as ended: IsRunning() turns false and closeEvent() lets
// the window go. The cancel flag is read for the caption before the thread object is deleted.
void TZylDOADBBackgroundThreadWindow::ThreadTerminated() {
    if (!thread_)
        return;
    setCaption(thread_->Cancelled() ? QStringLiteral("Avbrutt") : QStringLiteral("Ferdig"));
    thread_->wait();   // finished comes just before the thread has quite ended
    delete thread_;
    thread_ = nullptr;
    cancelButton_->setEnabled(false);
}

void TZylDOADBBackgroundThreadWindow::setCaption(const QString& prefix) {
    setWindowTitle(prefix + QStringLiteral(" - ") + work_->GetCaption());
}

void TZylDOADBBackgroundThreadWindow::CancelOperation() {
    // The position of "&Stopp" in the button list below; with another answer the work goes on.
    const int stop = 0;
    if (ZylMessageDlgEx(QStringLiteral("Avslutt operasjon"), ZylMessageType::Warning,
                        QStringLiteral("Dette vil stoppe databaseoperasjonen"), {},
                        {QStringLiteral("&Stopp"), QStringLiteral("&Fortsett")}, stop, 1, QString())
        != stop)
        return;
    // The work may have ended while the question was open, and ThreadTerminated has then cleared
    // thread_.
    if (!thread_)
        return;
    // The flag is set before the break. Otherwise run() could catch the cancel error with the flag
    // still false and show it as a failure.
    thread_->SetCancelled();
    if (platform::Session* session = sessionOf(argument_->GetDBServices().get()))
        session->breakExecution();
}

void TZylDOADBBackgroundThreadWindow::closeEvent(QCloseEvent* event) {
    if (!thread_) {
        QWidget::closeEvent(event);
        return;
    }
    // The window deletes itself on close, so refusing the event also keeps alive the thread,
    // argument and listener it holds.
    event->ignore();
    activateWindow();
    ZylShowMessage(QStringLiteral("Du har en aktiv prosess. Avbryt denne før du kan lukke vinduet"));
}
