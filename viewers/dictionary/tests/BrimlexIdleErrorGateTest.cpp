// Errors of idle-time work: shown once per situation, never thrown into Qt's loop.
#include "viewers/dictionary/ZYLV_LeksBrimlexIdleErrorGate.h"

#include "platform/Exception.h"
#include "tests/support/DialogAnswerer.h"

#include <gtest/gtest.h>

namespace {

TEST(BrimlexIdleErrorGate, AnErrorIsShownOnceUntilTheSituationChangesOrWorkSucceeds) {
    testsupport::MessageRecorder boxes;
    TZylIdleErrorGate gate;
    int runs = 0;
    bool fail = true;
    const auto work = [&] {
        ++runs;
        if (fail)
            throw platform::Exception(QStringLiteral("Feil %1").arg(runs));
    };
    const struct {
        const char* situation;
        bool fails;
        int runsAfter;
        int boxesAfter;
    } passes[] = {
        {"a", true, 1, 1},    // shown
        {"a", true, 1, 1},    // same situation: not run again, no box
        {"b", true, 2, 2},    // another control, record or node: tried and shown
        {"b", false, 2, 2},   // still held back in the situation that failed
        {"c", false, 3, 2},   // runs and succeeds
        {"b", true, 4, 3},    // after a success the same situation shows again
    };
    for (const auto& p : passes) {
        SCOPED_TRACE(p.situation);
        fail = p.fails;
        EXPECT_NO_THROW(gate.Run(QByteArray(p.situation), work));
        EXPECT_EQ(runs, p.runsAfter);
        EXPECT_EQ(int(boxes.texts().size()), p.boxesAfter);
    }
    EXPECT_EQ(boxes.texts().value(0), QStringLiteral("Feil 1"));
}

} // namespace
