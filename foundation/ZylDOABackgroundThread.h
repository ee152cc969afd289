#pragma once
// Long server-side work on a connection of its own, in a worker thread, while a small
// window shows what the server reports through the connection's progress pipe. The
// window refuses to close while the work runs; its stop button cancels the statement.

#include "foundation/ZYL_Basis.h"

#include <QThread>
#include <QWidget>

#include <atomic>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace platform {
class Event;
}

// The worker's own services (a clone of the caller's) and the pipe it reports through.
// Going away, it removes the pipe: the server keeps only a few.
class TZylDOADBBackgroundThreadArgument : public zyl::InterfacedObject, public IZylDBBackgroundThreadArgument {
public:
    explicit TZylDOADBBackgroundThreadArgument(IZylDBServices* services);
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    zyl::Ref<IZylDBServices> GetDBServices() override { return services_; }
    QString GetPipeName() override { return pipeName_; }

protected:
    ~TZylDOADBBackgroundThreadArgument() override;

private:
    zyl::Ref<IZylDBServices> services_;
    QString pipeName_;
};

// Work that runs one statement.
class TZylDBSimpleBackgroundThread : public zyl::InterfacedObject, public IZylDBBackgroundThread {
public:
    TZylDBSimpleBackgroundThread(const QString& sql, const QString& caption, const QString& description);
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    QString GetCaption() override { return caption_; }
    QString GetDescription() override { return description_; }
    void Execute(IZylDBBackgroundThreadArgument* argument) override;

private:
    QString sql_;
    QString caption_;
    QString description_;
};

// Runs the work once. A database error other than the cancel asked for is shown once.
class TZylDBInternalBackgroundThread final : public QThread {
    Q_OBJECT
public:
    TZylDBInternalBackgroundThread(IZylDBBackgroundThread* work, IZylDBBackgroundThreadArgument* argument,
                                   QObject* parent);
    void SetCancelled() { cancelled_ = true; }
    bool Cancelled() const { return cancelled_; }
    QString FailureText() const { return failureText_; }

protected:
    void run() override;

private:
    void rollBack();
    void fail(const QString& text);

    IZylDBBackgroundThread* work_;
    IZylDBBackgroundThreadArgument* argument_;
    std::atomic<bool> cancelled_{false};
    QString failureText_;
};

class TZylDOADBBackgroundThreadWindow final : public QWidget {
    Q_OBJECT
public:
    // Builds and shows the window and starts the work on a clone of the services.
    // It deletes itself when closed.
    TZylDOADBBackgroundThreadWindow(const zyl::Ref<IZylDBBackgroundThread>& work, IZylDBServices* services);
    ~TZylDOADBBackgroundThreadWindow() override;

    // Asks the user, then stops the running statement.
    void CancelOperation();
    bool IsRunning() const { return thread_ != nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls(const QString& description);
    void startListener(IZylDBServices* services);
    void PipeMessageReceived(const QVariantList& items);
    void SetStatusText(const QString& text);
    void SetPercent(double percent);
    void AddMessageLine(const QString& line);
    void ThreadTerminated();
    void setCaption(const QString& prefix);

    zyl::Ref<IZylDBBackgroundThread> work_;
    zyl::Ref<IZylDBBackgroundThreadArgument> argument_;
    TZylDBInternalBackgroundThread* thread_ = nullptr;
    platform::Event* listener_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QLabel* descriptionLabel_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QToolButton* cancelButton_ = nullptr;
};
