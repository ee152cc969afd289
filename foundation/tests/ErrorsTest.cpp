/*
 * Checks the exact texts and exception types raised by the error helpers. Plain errors run through
 * a table of callables, each of which must raise an Exception that is not the silent EAbort. The
 * precondition tests add a message recorder, because on the GUI thread a violation shows an error
 * box before it raises the same text, while on another thread it only raises. The assertion tests
 * compare the condition or message together with the source file and line.
 */
#include "foundation/ZYL_Errors.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// raise makes the one call under test; expected is the whole message, including its \r\n line
// breaks.
struct RaisedText {
    const char* name;
    std::function<void()> raise;
    QString expected;
};

// What the user reads must be exactly these texts; support recognises them by it.
const RaisedText raisedTexts[] = {
    {"internal_error_without_place", [] { ZylInternalError(QStringLiteral("Tabell mangler")); },
     QStringLiteral("Intern feil: \r\n\r\nTabell mangler\r\n\r\nVennligst kontakt support dersom dette er uventet.")},
    {"internal_error_with_place",
     [] { ZylInternalError(QStringLiteral("Tabell mangler"), QStringLiteral("TZylQueryBuilder.LoadFromXML")); },
     QStringLiteral("Intern feil: \r\n\r\nTabell mangler\r\n\r\nVennligst kontakt support dersom dette er uventet."
                    "\r\nProblemet oppstod i: TZylQueryBuilder.LoadFromXML")},
    {"library_twin_with_place", [] { L1InternalError(QStringLiteral("x"), QStringLiteral("T.M")); },
     QStringLiteral("Intern feil: \r\n\r\nx\r\n\r\nVennligst kontakt support dersom dette er uventet."
                    "\r\nProblemet oppstod i: T.M")},
    {"not_implemented", [] { L1NotImplemented(QStringLiteral("TZylViewer"), QStringLiteral("ClearObject")); },
     QStringLiteral("The following class is not completely implemented: TZylViewer\r\n\r\n"
                    "The following method must be overriden to make the class function as expected:\r\n"
                    "ClearObject\r\n\r\nThis is a bug!\r\n\r\nContact support!")},
};

class RaisedTextTest : public ::testing::TestWithParam<RaisedText> {};

// EAbort is caught first, so a silent abort fails the test instead of having its text compared
// like that of an ordinary error.
TEST_P(RaisedTextTest, RaisesPlainExceptionWithExactText) {
    try {
        GetParam().raise();
        FAIL() << "nothing raised";
    } catch (const EAbort&) {
        FAIL() << "raised the silent abort";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, RaisedTextTest, ::testing::ValuesIn(raisedTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZylAbortOperation, RaisesSilentAbort) {
    try {
        ZylAbortOperation();
        FAIL() << "nothing raised";
    } catch (const EAbort& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Operasjon avbrutt."));
    }
}

// Shared by the box and the exception, on and off the GUI thread, so all of them must agree to the
// letter.
const QString violatedText = QStringLiteral(
    "Precondition violated in: TZylList.Add\r\n\r\n"
    "The following condition was not satisfied:\r\nAssigned(Table)\r\n\r\n"
    "This is most likely a bug!\r\n\r\nContact support if this event is utterly surprising!");

TEST(L1Precondition, ShowsErrorBoxThenRaisesSameText) {
    testsupport::MessageRecorder recorder;
    // The answer is queued before the call, because the box opens and has to be answered inside
    // L1Precondition, before it raises.
    recorder.answerNext(QStringLiteral("OK"));
    try {
        L1Precondition(false, QStringLiteral("TZylList.Add"), QStringLiteral("Assigned(Table)"));
        FAIL() << "nothing raised";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), violatedText);
    }
    // ASSERT stops the test here if no box was shown, since the next lines index the first
    // message.
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_EQ(recorder.messages()[0].type, ZylMessageType::Error);
    EXPECT_EQ(recorder.messages()[0].text, violatedText);
}

TEST(L1Precondition, HeldConditionDoesNothing) {
    testsupport::MessageRecorder recorder;
    EXPECT_NO_THROW(L1Precondition(true, QStringLiteral("T.M"), QStringLiteral("x")));
    EXPECT_TRUE(recorder.messages().isEmpty());
}

TEST(L1PreconditionViolated, OffTheGuiThreadRaisesWithoutBox) {
    testsupport::MessageRecorder recorder;
    QString raised;
    // The exception is caught inside the worker, as one that leaves a thread's function ends the
    // process. raised needs no lock: the worker writes it and the test reads it only after join().
    std::thread worker([&] {
        try {
            // This function takes the complete sentence about the condition, whereas
            // L1Precondition is given the bare condition and puts that sentence in front itself.
            L1PreconditionViolated(QStringLiteral("TZylList.Add"),
                                   QStringLiteral("The following condition was not satisfied:\r\nAssigned(Table)"));
        } catch (const Exception& e) {
            raised = e.message();
        }
    });
    worker.join();
    EXPECT_EQ(raised, violatedText);
    EXPECT_TRUE(recorder.messages().isEmpty());
}

TEST(ZylAssert, NamesMessageFileAndLine) {
    struct Case { std::function<void()> assertion; QString message; };
    // Each lambda stores __LINE__ here when it runs. The store and the macro must stay on one
    // source line, or the expected number would differ from the one the assertion reports.
    int line = 0;
    const Case cases[] = {
        {[&] { line = __LINE__; ZYL_ASSERT(1 + 1 == 3); }, QStringLiteral("1 + 1 == 3")},
        {[&] { line = __LINE__; ZYL_ASSERT_MSG(false, QStringLiteral("Ubalansert venting")); },
         QStringLiteral("Ubalansert venting")},
    };
    for (const Case& c : cases) {
        try {
            c.assertion();
            // ADD_FAILURE does not return, so the remaining cases still run.
            ADD_FAILURE() << "no assertion raised for " << c.message.toStdString();
        } catch (const EAssertionFailed& e) {
            // Built after the assertion has run, when line holds this case's number. The file is
            // named without its directory.
            EXPECT_EQ(e.message(), QStringLiteral("Assertion failure: %1 (ErrorsTest.cpp, line %2)").arg(c.message).arg(line));
        }
    }
    EXPECT_NO_THROW(ZYL_ASSERT(2 > 1));
}

} // namespace
