// What the user sees of an exception that reaches the application object.
#include "foundation/ZYL_Errors.h"
#include "platform/DatabaseError.h"
#include "shell/Units/ZylApplication.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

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
            ZylHandleCurrentException();
        }
        EXPECT_EQ(recorder.texts(), c.boxes);
        for (const ZylMessageRequest& box : recorder.messages())
            EXPECT_EQ(box.type, ZylMessageType::Error);
    }
}

} // namespace
