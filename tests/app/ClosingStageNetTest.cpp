// The end of the program after an enforced update found at exit: the exit
// sequence installs the new executable, and only a restart the user asked
// for starts the program again.

#include <gtest/gtest.h>

#include <string>

#include "app/QXApp.h"
#include "startup/RZB.h"
#include "support/StageNetFixture.h"
#include "support/StartupState.h"

namespace {

// Counts the relaunches instead of starting the program again.
class RelaunchCountingApp : public CQXApp {
public:
    using CQXApp::RunClosingStage;

    int relaunches = 0;

protected:
    bool Relaunch() override {
        ++relaunches;
        return true;
    }
};

class ClosingStageNetTest : public StageNetFixture {};

TEST_F(ClosingStageNetTest, ExitTimeUpdateInstallsTheProgramAndOnlyARestartStartsIt) {
    UseRest();
    RZB::_RZB& record = StartupState::Record();
    record.enforce = true;
    record.url = L"app/lumora";
    // Were the new program started, it would leave a mark.
    PutFile("app/lumora", "#!/bin/sh\ntouch '" + Folder().Native("started") + "'\n");
    const struct {
        bool restart;
        int relaunches;
    } cases[] = {{false, 0}, {true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restart);
        RelaunchCountingApp app;
        app.m_bRestart = c.restart ? TRUE : FALSE;
        app.RunClosingStage();
        EXPECT_TRUE(Folder().Exists("lumora"));
        EXPECT_EQ(app.relaunches, c.relaunches);
        EXPECT_FALSE(app.m_bRestart);
    }
    EXPECT_FALSE(Folder().Exists("started"));
}

}  // namespace
