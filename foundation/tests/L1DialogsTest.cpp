/*
 * Checks the yes, no and cancel question and the information box without a user. A recorder
 * created before the call takes the user's place: it gives the answer it was told to give and
 * keeps the boxes asked for, which are examined afterwards. Yes and No come back as true and
 * false, whereas Cancel leaves through an EAbort exception.
 */
#include "foundation/L1Utils.h"
#include "foundation/ZYL_Errors.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct ConfirmCase {
    const char* name;
    // Held as a function so that both confirmation routines run through the same test body.
    std::function<bool(const QString&)> confirm;
    const char* button;
    // Not compared when the question is aborted, because the exception skips the comparison.
    bool result;
    const char* abortText;  // null: no abort
};

class ConfirmYesNoCancelTest : public ::testing::TestWithParam<ConfirmCase> {};

TEST_P(ConfirmYesNoCancelTest, AnswersOrAbortsSilently) {
    const ConfirmCase& c = GetParam();
    testsupport::MessageRecorder recorder;
    // The answer must be set before the question is asked, since the call returns only once it has
    // one.
    recorder.answerNext(QString::fromUtf8(c.button));
    try {
        EXPECT_EQ(c.confirm(QStringLiteral("Lagre endringer?")), c.result);
        // Reached only when nothing was thrown, so a case that expects an abort fails here.
        EXPECT_EQ(c.abortText, nullptr) << "Cancel did not abort";
    } catch (const EAbort& e) {
        ASSERT_NE(c.abortText, nullptr) << "aborted on " << c.button;
        EXPECT_EQ(e.message(), QString::fromUtf8(c.abortText));
    }
    // Checked after either outcome: an abort must not bring up a second box.
    ASSERT_EQ(recorder.messages().size(), 1);
    const ZylMessageRequest& box = recorder.messages()[0];
    EXPECT_EQ(box.type, ZylMessageType::Confirmation);
    EXPECT_EQ(box.text, QStringLiteral("Lagre endringer?"));
    EXPECT_EQ(box.buttonCaptions[box.cancelIndex], QStringLiteral("Avbryt"));
}

// The two routines differ only in the abort text, Norwegian in one and English in the other.
INSTANTIATE_TEST_SUITE_P(
    Answers, ConfirmYesNoCancelTest,
    ::testing::Values(ConfirmCase{"zyl_yes", ZylConfirmYesNoCancel, "Ja", true, nullptr},
                      ConfirmCase{"zyl_no", ZylConfirmYesNoCancel, "Nei", false, nullptr},
                      ConfirmCase{"zyl_cancel", ZylConfirmYesNoCancel, "Avbryt", false, "Operasjon avbrutt."},
                      ConfirmCase{"l1_yes", L1ConfirmYesNoCancel, "Ja", true, nullptr},
                      ConfirmCase{"l1_no", L1ConfirmYesNoCancel, "Nei", false, nullptr},
                      ConfirmCase{"l1_cancel", L1ConfirmYesNoCancel, "Avbryt", false, "Operation aborted"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(L1ShowInfo, ShowsInformationBoxWithOK) {
    testsupport::MessageRecorder recorder;
    L1ShowInfo(QStringLiteral("Ferdig"));
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_EQ(recorder.messages()[0].type, ZylMessageType::Information);
    EXPECT_EQ(recorder.messages()[0].buttonCaptions, QStringList{QStringLiteral("OK")});
}

} // namespace
