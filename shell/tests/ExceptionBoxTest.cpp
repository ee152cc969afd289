// What the user sees of an exception that reaches the application object.
#include "foundation/ZYL_Errors.h"
#include "platform/DatabaseError.h"
#include "shell/Units/ZylApplication.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>

namespace {

// Checks which dialog boxes appear when an exception reaches the application object, first by
// handing it over directly and then by letting it escape an event handler. Each case pairs a
// function that throws with the exact box texts expected, and an empty list means the exception
// stays silent. A recorder made anew for each pass collects the boxes, so texts never carry over
// between cases. Every box that does appear must be of the error type.
TEST(ExceptionBox, ShowsTheMessageAndKeepsTheAbortSilent) {
    struct Case { const char* name; std::function<void()> raise; QStringList boxes; };
    const Case cases[] = {
        {"exception", [] { throw Exception("Noe gikk galt"); }, {"Noe gikk galt"}},
        {"database error", [] { throw platform::DatabaseError("relation \"x\" does not exist", "42P01"); },
         {"relation \"x\" does not exist"}},
        {"abort", [] { ZylAbortOperation(); }, {}},
        {"standard exception", [] { throw std::runtime_error("low level"); }, {"low level"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::MessageRecorder recorder;
        try {
            c.raise();
        } catch (...) {
            // Has to be called inside the catch block: it takes no argument and works on the
            // exception being handled there.
            ZylHandleCurrentException();
        }
        EXPECT_EQ(recorder.texts(), c.boxes);
        for (const ZylMessageRequest& box : recorder.messages())
            EXPECT_EQ(box.type, ZylMessageType::Error);
    }
}

// Raises from its event handler whatever it was given; counts the events it took.
class RaisingReceiver : public QObject {
public:
    std::function<void()> raise;
    int received = 0;

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        ++received;
        // The function is emptied before it is called, so only the first event throws. The count
        // is raised before that, which makes a failing event followed by a good one add up to 2.
        if (raise)
            std::exchange(raise, nullptr)();
        return true;
    }
};

TEST(ExceptionBox, AnExceptionEscapingAnEventHandlerIsShownAndEventsGoOn) {
    // Both ways of delivery depend on the application object being a ZylApplication, so the test
    // stops here if another kind is running.
    ASSERT_NE(qobject_cast<ZylApplication*>(QCoreApplication::instance()), nullptr);
    struct Case { const char* name; std::function<void()> raise; QStringList boxes; };
    const Case cases[] = {
        {"exception", [] { throw Exception("Lagring feilet"); }, {"Lagring feilet"}},
        {"abort", [] { ZylAbortOperation(); }, {}},
    };
    for (const Case& c : cases) {
        for (const bool posted : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (posted ? ", posted" : ", sent"));
            testsupport::MessageRecorder recorder;
            RaisingReceiver receiver;
            receiver.raise = c.raise;
            if (posted) {
                // The event after the failing one is still delivered.
                QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
                QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
                QCoreApplication::sendPostedEvents(&receiver, QEvent::User);
            } else {
                // sendEvent does not take ownership, so one event on the stack serves twice, while
                // postEvent needs a heap event each time and deletes it after delivery.
                QEvent event(QEvent::User);
                QCoreApplication::sendEvent(&receiver, &event);
                QCoreApplication::sendEvent(&receiver, &event);
            }
            EXPECT_EQ(receiver.received, 2);
            EXPECT_EQ(recorder.texts(), c.boxes);
            for (const ZylMessageRequest& box : recorder.messages())
                EXPECT_EQ(box.type, ZylMessageType::Error);
        }
    }
}

} // namespace
