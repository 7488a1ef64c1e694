#pragma once
// Headless dialog tests of a control that shows web-engine pages: the engine
// started on its private Xvfb (the test is skipped where it cannot start),
// a white 400x320 dialog holding the one control, the program folder's page
// writer, and a wait that keeps the engine and the dialog's display going.

#include <functional>
#include <string>

#include "support/ContainerDialogTest.h"
#include "support/WebEngineX11.h"

namespace testsupport {

class WebControlDialogTest : public ContainerDialogTest {
protected:
    // Derived fixtures return at once when this skipped or failed.
    void SetUp() override {
        if (!WebEngineX11::Start()) {
            GTEST_SKIP() << "Xvfb or the web engine is not available";
        }
        ContainerDialogTest::SetUp();
    }
    bool Ready() const { return !IsSkipped() && !HasFailure(); }

    // Opens the dialog with `control` (one layout element) as its body.
    void OpenWebDialog(const std::wstring& control) {
        ASSERT_NE(OpenDialog(L"<dlg width=\"400\" height=\"320\" crbk=\"FFFFFF\"><body>" + control +
                             L"</body></dlg>"),
                  nullptr);
    }

    // Gives the engine one turn of its timer; the control's own way.
    virtual void TickEngine() = 0;

    // Turns the engine and runs the display until `done` holds, up to 20 s.
    bool WaitFor(const std::function<bool()>& done) {
        return WebEngineX11::WaitFor(done, [&] {
            TickEngine();
            Display().RunUntilIdle();
        });
    }

    WebEngineX11 m_pages;
};

}  // namespace testsupport
