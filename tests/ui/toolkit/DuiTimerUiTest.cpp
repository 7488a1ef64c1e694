// Named timers: the process-wide timer procedure finds the owning object and
// calls OnTimer, then OnNamedTimer for named timers still alive.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/HeadlessTest.h"
#include "ui/toolkit/DuiTimer.h"

namespace {

// Logs the calls that timers make on their owner, while the tests move the display's clock forward
// by hand instead of waiting. A plain timer leads to OnTimer alone; a named one leads to OnTimer
// and then OnNamedTimer, provided that the timer and its owner survived the first call. The
// onTimer hook runs between the two, which lets a test kill the timer or delete the owner at that
// point. Timers belong to the object that set them and end with it.
class RecordingTimer : public CTimer {
public:
    std::vector<std::string> calls;
    std::function<void(UINT)> onTimer;

    void OnTimer(UINT id) override {
        calls.push_back("timer:" + std::to_string(id));
        if (onTimer) {
            onTimer(id);
        }
    }
    void OnNamedTimer(UINT id, CString name) override {
        calls.push_back("named:" + std::to_string(id) + ":" + platform::ToUtf8(name.GetString()));
    }
};

class DuiTimerUiTest : public testsupport::HeadlessTest {};

TEST_F(DuiTimerUiTest, NamedTimerCallsBothOperationsEachFiring) {
    RecordingTimer owner;
    const UINT plain = owner.SetTimer(30);
    const UINT named = owner.SetTimer(50, L"refresh", TRUE);
    ASSERT_NE(plain, 0u);
    ASSERT_NE(named, 0u);
    // At 50 the plain timer has fired once, at 30, and is next due at 60, while the named one
    // fires for the first time.
    Display().AdvanceTime(50);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"timer:" + std::to_string(plain), "timer:" + std::to_string(named),
                                                     "named:" + std::to_string(named) + ":refresh"}));
}

TEST_F(DuiTimerUiTest, KillByNameTakesTheFirstOfTwoEqualNames) {
    RecordingTimer owner;
    const UINT first = owner.SetTimer(30, L"poll", TRUE);
    const UINT second = owner.SetTimer(30, L"poll", TRUE);
    EXPECT_EQ(owner.KillTimerByName(L"poll"), 1);
    const auto entries = owner.GetTimerEntries();
    ASSERT_EQ(entries.size(), 1u);
    // The entry that remains is the later one, so equal names are searched in the order they were
    // set.
    EXPECT_EQ(entries[0].uTimerID, second);
    Display().AdvanceTime(30);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"timer:" + std::to_string(second),
                                                     "named:" + std::to_string(second) + ":poll"}));
    // KillTimer answers 0 for a timer it removed and 1 for an id it does not find, whereas
    // KillTimerByName above gave 1 for a removal.
    EXPECT_EQ(owner.KillTimer(first), 1);  // no longer there: nothing changes
    EXPECT_EQ(owner.KillTimer(second), 0);
}

TEST_F(DuiTimerUiTest, TimerKilledInItsOwnHandlerGetsNoNamedCall) {
    RecordingTimer owner;
    const UINT id = owner.SetTimer(30, L"once", TRUE);
    owner.onTimer = [&owner](UINT fired) { owner.KillTimer(fired); };
    // Time enough for three firings at 30, 60 and 90, but the kill in the first leaves a single
    // entry.
    Display().AdvanceTime(100);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"timer:" + std::to_string(id)}));
}

TEST_F(DuiTimerUiTest, ObjectDestroyedInItsOwnHandlerIsNotTouchedAgain) {
    auto* owner = new RecordingTimer();
    owner->SetTimer(30, L"last", TRUE);
    int fired = 0;
    owner->onTimer = [&](UINT) {
        // Counted before the delete, because deleting the owner also destroys this function object
        // and its captures.
        ++fired;
        delete owner;
    };
    Display().AdvanceTime(100);
    EXPECT_EQ(fired, 1);
}

TEST_F(DuiTimerUiTest, DestroyedOwnerStopsItsTimers) {
    int fired = 0;
    {
        RecordingTimer owner;
        owner.onTimer = [&](UINT) { ++fired; };
        owner.SetTimer(30, L"t", TRUE);
        Display().AdvanceTime(30);
    }
    // Ten more periods pass after the owner is gone, and the count has to stay at the one firing
    // inside the block.
    Display().AdvanceTime(300);
    EXPECT_EQ(fired, 1);
}

TEST_F(DuiTimerUiTest, KillAllEmptiesTheEntries) {
    RecordingTimer owner;
    owner.SetTimer(30);
    owner.SetTimer(40, L"x", TRUE);
    // Removes plain and named timers alike.
    owner.KillAllTimers();
    EXPECT_TRUE(owner.GetTimerEntries().empty());
    Display().AdvanceTime(200);
    EXPECT_TRUE(owner.calls.empty());
}

}  // namespace
