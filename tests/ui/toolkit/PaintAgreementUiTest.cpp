// Small fixed layouts and calls after each of which the window, painted only
// where the calls asked, shows what a full repaint of the same state shows.
// Each row is a fault a random sequence once found (see
// DifferentialPaintUiTest), shortened to the calls that show it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PaintAgreement.h"

namespace {

using testsupport::PaintCall;
using Kind = PaintCall::Kind;

struct AgreementCase {
    const char* name;
    std::wstring body;
    std::vector<PaintCall> calls;
};

class PaintAgreementUiTest : public testsupport::PaintAgreementTest {};

TEST_F(PaintAgreementUiTest, EachStepShowsWhatAFullRepaintShows) {
    const std::vector<AgreementCase> cases = {
        {"a picture moved under a label",
         LR"(<img name="pic" pos="40,40,88,76" image="soft.png"/><text name="t" pos="20,20,200,160" title="over"/>)",
         {{Kind::SetRect, L"pic", 100, 100, 148, 136}}},
        // Setting the value a box has leaves its hover look: the look
        // changes, so the box is drawn again.
        {"a check box under the mouse set to the value it has",
         LR"(<chkbtn name="k" pos="20,20,200,60" title="k" image="check.png"/>)",
         {{Kind::MouseMove, L"", 30, 40}, {Kind::Check, L"k", 0}}},
        {"a radio button under the mouse set to the value it has",
         LR"(<radiobtn name="r" pos="20,20,200,60" group="g" title="r" image="check.png"/>)",
         {{Kind::MouseMove, L"", 30, 40}, {Kind::Check, L"r", 0}}},
        {"a checked radio button under the mouse set again",
         LR"(<radiobtn name="r" pos="20,20,200,60" group="g" title="r" image="check.png" check="true"/>)",
         {{Kind::MouseMove, L"", 30, 40}, {Kind::Check, L"r", 1}}},
    };
    for (const AgreementCase& row : cases) {
        SCOPED_TRACE(row.name);
        const testsupport::PaintOutcome outcome = Run(row.body, row.calls);
        EXPECT_EQ(outcome.step, -1) << Repro(row.body, row.calls, outcome);
    }
}

}  // namespace
