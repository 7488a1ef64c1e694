/*
 * Sets up a headless toolkit with one dialog and swaps the URL opener for a recorder, so that a
 * test can trigger a row's link, pump messages until the worker has reported back, and then look
 * at the recorded addresses. The recorder is a plain function, which is why the list it fills is
 * static.
 */
#include "support/RowLinkActionTest.h"

#include <chrono>
#include <thread>

#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace testsupport {

namespace {

bool RecordOpener(const std::vector<std::string>& argv) {
    RowLinkActionTest::Opened().push_back(argv.back());
    return true;
}

}  // namespace

std::vector<std::string>& RowLinkActionTest::Opened() {
    static std::vector<std::string> opened;
    return opened;
}

void RowLinkActionTest::SetUp() {
    HeadlessTest::SetUp();
    // The list outlives each fixture object, so addresses from an earlier test would otherwise
    // still be in it.
    Opened().clear();
    m_previousOpener = platform::SetUrlOpenerSpawnerForTesting(&RecordOpener);
    m_folder.Write("xml/resource.xml", "<?xml version=\"1.0\"?><root/>");
    new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
}

void RowLinkActionTest::TearDown() {
    DuiSystem::ClearDialogsAndHandlers();
    platform::SetUrlOpenerSpawnerForTesting(m_previousOpener);
    HeadlessTest::TearDown();
}

CControlBase* RowLinkActionTest::CreateMainDialog(const wchar_t* body, const wchar_t* name) {
    const CString layout =
        CString(LR"(<?xml version="1.0"?><dlg width="300" height="200"><body>)") + body + L"</body></dlg>";
    m_main = DuiSystem::CreateDuiDialog(layout, nullptr, L"dlg_main", FALSE);
    EXPECT_NE(m_main, nullptr);
    return m_main != nullptr ? m_main->GetControl(name) : nullptr;
}

void RowLinkActionTest::PumpUntil(const std::function<bool()>& done) {
    // The wait ends after about ten seconds even if `done` still fails, and nothing is returned,
    // so the caller has to check the outcome itself.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        Display().RunUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace testsupport
