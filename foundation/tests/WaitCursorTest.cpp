// The two hourglass managers, read through the screen's override cursor: holds nest,
// a copy of a hold is no extra hold, ResetCursor shows the default without ending
// any hold, and a manager falling to zero restores the default for both.
#include "foundation/L1WaitCursor.h"
#include "foundation/ZylWait.h"
#include "foundation/ZYL_Errors.h"
#include "tests/support/DialogAnswerer.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

namespace {

using Hold = std::variant<zyl::Ref<IZylWait>, zyl::Ref<IL1WaitCursorProcess>>;

char screenCursor() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor ? 'W' : '-';
}

struct WaitCase {
    const char* name;
    // Z/L: a new hold of TZylWaitManager/TL1WaitCursor; c: a copy of the newest
    // hold; -: drop the newest reference; r: ResetCursor on the newest hold.
    const char* steps;
    const char* cursorAfterEachStep;
};

class WaitCursorTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitCursorTest, CursorFollowsTheHolds) {
    std::vector<Hold> holds;
    std::string seen;
    for (const char* step = GetParam().steps; *step; ++step) {
        switch (*step) {
        case 'Z': holds.emplace_back(TZylWaitManager::Wait()); break;
        case 'L': holds.emplace_back(TL1WaitCursor::Process()); break;
        case 'c': holds.push_back(holds.back()); break;
        case '-': holds.pop_back(); break;
        case 'r': std::visit([](auto& hold) { hold->ResetCursor(); }, holds.back()); break;
        }
        seen += screenCursor();
    }
    EXPECT_EQ(seen, GetParam().cursorAfterEachStep);
    holds.clear();
    EXPECT_EQ(TZylWaitManager::Instance().Counter(), 0);
    EXPECT_EQ(TL1WaitCursor::Instance().Counter(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Holds, WaitCursorTest,
    ::testing::Values(WaitCase{"NestedHoldsKeepTheHourglassUntilTheOuterGoes", "ZZ--", "WWW-"},
                      WaitCase{"CopyOfAHoldIsNoExtraHold", "Zc--", "WWW-"},
                      WaitCase{"ResetShowsDefaultAndNextHoldShowsWaitAgain", "ZrZ--", "W-WW-"},
                      WaitCase{"L1ManagerBehavesTheSame", "LLr-L--", "WW--WW-"},
                      WaitCase{"ManagerFallingToZeroRestoresDefaultForBoth", "ZL-L--", "WW-W--"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaitCursor, TooManyOffsFailAndLeaveTheCountAtZero) {
    try {
        TZylWaitManager::Instance().TurnOff();
        ADD_FAILURE() << "no assertion failure";
    } catch (const EAssertionFailed& e) {
        EXPECT_TRUE(e.message().contains("TZylWaitManager.TurnOff, unbalanced On Off\r\n(Too many offs)"));
    }
    EXPECT_EQ(TZylWaitManager::Instance().Counter(), 0);

    testsupport::MessageRecorder boxes;
    try {
        TL1WaitCursor::Instance().TurnOff();
        ADD_FAILURE() << "no precondition failure";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().startsWith("Precondition violated in: TL1WaitCursor.TurnOff"));
        EXPECT_TRUE(e.message().contains("unbalanced On Off\r\n(Too many offs)"));
    }
    EXPECT_EQ(boxes.messages().size(), 1);
    EXPECT_EQ(TL1WaitCursor::Instance().Counter(), 0);

    // Balanced again: the next hold still shows the hourglass.
    const zyl::Ref<IZylWait> hold = TZylWaitManager::Wait();
    EXPECT_EQ(screenCursor(), 'W');
}

// A worker's hold (a database call on a worker thread) must neither show the
// hourglass nor keep it up once the GUI's own hold has ended.
TEST(WaitCursor, HoldsOfWorkerThreadsLeaveTheScreenCursorAlone) {
    const std::pair<const char*, std::function<Hold()>> managers[] = {
        {"TZylWaitManager", [] { return Hold(TZylWaitManager::Wait()); }},
        {"TL1WaitCursor", [] { return Hold(TL1WaitCursor::Process()); }},
    };
    for (const auto& [name, take] : managers) {
        SCOPED_TRACE(name);
        std::optional<Hold> guiHold = take();
        std::promise<void> taken;
        std::promise<void> release;
        std::thread worker([&, take = take] {
            const Hold hold = take();
            taken.set_value();
            release.get_future().wait();
        });
        taken.get_future().wait();
        EXPECT_EQ(screenCursor(), 'W');
        guiHold.reset();
        EXPECT_EQ(screenCursor(), '-');
        release.set_value();
        worker.join();
        EXPECT_EQ(screenCursor(), '-');
        const Hold next = take();
        EXPECT_EQ(screenCursor(), 'W');
    }
    EXPECT_EQ(TZylWaitManager::Instance().Counter(), 0);
    EXPECT_EQ(TL1WaitCursor::Instance().Counter(), 0);
}

} // namespace
