#pragma once
// The fixture of the row-link action tests: a toolkit object on a scratch
// program folder, a main dialog (300 x 200) holding the row control under
// test, and URL openings recorded instead of run.

#include <functional>
#include <string>
#include <vector>

#include "platform/system/OpenUrl.h"
#include "support/HeadlessTest.h"
#include "support/ToolkitProgramFolder.h"

class CControlBase;
class CDlgBase;

namespace testsupport {

class RowLinkActionTest : public HeadlessTest {
public:
    // The addresses opened so far, in order.
    static std::vector<std::string>& Opened();

protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the main dialog with `body` as its body's controls; the
    // control of that name, or null.
    CControlBase* CreateMainDialog(const wchar_t* body, const wchar_t* name);
    // The worker posts back to this thread: pump until done or time is up.
    void PumpUntil(const std::function<bool()>& done);
    ToolkitProgramFolder m_folder;
    platform::UrlOpenerSpawner m_previousOpener = nullptr;
    CDlgBase* m_main = nullptr;
};

}  // namespace testsupport
