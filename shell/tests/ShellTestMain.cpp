// The shell's tests run under the program's own application object, so that what it
// does with exceptions escaping event handlers is what they see.
#include "platform/LogonForm.h"
#include "shell/Units/ZylApplication.h"
#include "tests/support/TestRunner.h"

#include <QEvent>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// A logon window that opens with a message follows a failed automatic logon: every logon
// a shell test gives in full goes to the tests' service with the right password, so the
// server did not answer, and no test waits to answer that window. It fails the running
// test with the message and is cancelled, so the start-up ends as a user's cancel ends it
// instead of waiting for a user. Windows a test opens on purpose show no message at first.
class UnansweredLogonWindow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* window = qobject_cast<platform::LogonForm*>(watched)) {
                const auto* message = window->findChild<QLabel*>(QStringLiteral("messageLabel"));
                if (message && !message->text().isEmpty()) {
                    ADD_FAILURE() << "the automatic logon failed: " << message->text().toStdString();
                    QMetaObject::invokeMethod(window, &QDialog::reject, Qt::QueuedConnection);
                }
            }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    return testsupport::runAllTests(argc, argv, [](int& count, char** arguments) -> std::unique_ptr<QApplication> {
        auto application = std::make_unique<ZylApplication>(count, arguments);
        application->installEventFilter(new UnansweredLogonWindow(application.get()));
        return application;
    });
}
