/*
 * Runs dialogs from the built resource file and lets a test script how they end. SetUp starts the
 * toolkit on a copy of that file and installs a builder, which makes RoutedDialog objects. On
 * initialising, such a dialog finds the running test through g_test, records what a message box
 * shows, posts the scripted reply and calls the test's onInit. PostAction queues further work that
 * the dialog's own messages run.
 */
#include "support/DialogTestKit.h"

#include <filesystem>

#include "platform/string/Numeric.h"
#include "ui/toolkit/DuiSystem.h"

namespace testsupport {

namespace {

// The running test, for dialogs that are made without a link to it. It is set last in SetUp and
// cleared first in TearDown; while it is null, dialogs initialise without recording or replying.
DialogUiTest* g_test = nullptr;

// What the toolkit queued for the box and what the live box shows.
MessageBoxSeen ReadMessageBox(CDlgBase& box) {
    MessageBoxSeen seen;
    for (const PendingControlValue& value : box.GetPendingValues()) {
        const std::wstring name = value.strControlName.GetString();
        const std::wstring text = value.strValue.GetString();
        if (name == L"msgbox.text" && value.strAttribute == L"title") {
            seen.text = text;
        } else if (name == L"msgbox.text") {
            // Attributes of the text control other than its title are collected in queue order, as
            // in "a=1;b=2;", whereas a repeated title replaces the one before.
            seen.textPlacement += std::wstring(value.strAttribute.GetString()) + L"=" + text + L";";
        } else if (name == L"msgbox.title" && value.strAttribute == L"title") {
            seen.caption = text;
        } else if (name == L"msgbox.icon" && value.strAttribute == L"image") {
            seen.icon = text;
        } else if (name.rfind(L"msgbox.type.", 0) == 0 && value.strAttribute == L"show" && text == L"1") {
            // The prefix is 12 characters long, so "msgbox.type.3" leaves "3".
            seen.shownRows.push_back(_wtoi(CString(name.substr(12).c_str())));
        } else if (name.empty() && value.strAttribute == L"width") {
            seen.width = text;
        } else if (name.empty() && value.strAttribute == L"height") {
            seen.height = text;
        }
    }
    // The rows above were asked for by queued values; these are the ones whose live controls say
    // they are visible. A row that the layout lacks is passed over.
    for (int row = 0; row <= 9; ++row) {
        CString name;
        name.Format(L"msgbox.type.%d", row);
        if (CControlBase* control = box.GetControl(name); control != nullptr && control->GetVisible()) {
            seen.visibleRows.push_back(row);
        }
    }
    return seen;
}

}  // namespace

void RoutedDialog::PostAction(std::function<void()> action) {
    // One message is posted for one queued action, and one message takes one action from the
    // front, so they run in the order given.
    m_actions.push_back(std::move(action));
    PostMessage(kRunAction, 0, 0);
}

BOOL RoutedDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_SHOWWINDOW) {
        OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        *result = 0;
        return TRUE;
    }
    if (message == kRunAction && !m_actions.empty()) {
        // Taken off the queue before it runs: an action may start a message loop of its own, where
        // the next message must find the next action and not this one again.
        std::function<void()> action = std::move(m_actions.front());
        m_actions.pop_front();
        action();
        *result = 0;
        return TRUE;
    }
    // May delete this dialog (a modeless end): nothing of it after the call.
    return CDlgBase::OnWndMsg(message, wParam, lParam, result);
}

BOOL RoutedDialog::OnInitDialog() {
    const BOOL result = CDlgBase::OnInitDialog();
    if (g_test == nullptr) {
        return result;
    }
    if (GetName() == L"dlg_msgbox") {
        g_test->boxes.push_back(ReadMessageBox(*this));
        // Replies are used up in order, and OK stands in once there are none left. A reply of 0
        // leaves the box open: with just 0 queued, the first box stays and the second is ended
        // with OK.
        UINT reply = DUI_DIALOG_OK;
        if (!g_test->boxReplies.empty()) {
            reply = g_test->boxReplies.front();
            g_test->boxReplies.pop_front();
        }
        if (reply != 0) {
            // Posted, not sent, so the box finishes initialising and onInit has run before it
            // ends.
            PostMessage(MSG_DLG_END_DIALOG, reply, 0);
        }
    }
    if (g_test->onInit) {
        g_test->onInit(*this);
    }
    return result;
}

CDlgBase* DialogUiTest::Builder::CreateDuiDialog(UINT templateId, CWnd* parent, int activate, const CString&,
                                                 const CString&) {
    return new RoutedDialog(templateId, parent, activate);
}

void DialogUiTest::SetUp() {
    HeadlessTest::SetUp();
    const std::filesystem::path built = std::filesystem::path(LUMORA_PROGRAM_DIR) / "SYS/SET/QX.ui";
    ASSERT_TRUE(std::filesystem::exists(built)) << built << " is built with the program folder";
    m_folder.MakeFolder("SYS/SET");
    m_folder.MakeFolder("Log");
    // The folder has to exist already, since copy_file does not create it.
    std::filesystem::copy_file(built, m_folder.Native("SYS/SET/QX.ui"));
    new DuiSystem(nullptr, nullptr, 1028, L".\\SYS\\SET\\QX.ui", 1116, 102, L"");
    ASSERT_TRUE(DuiSystem::Instance()->HasResourceZip());
    DuiSystem::SetDialogBuilder(&m_builder);
    g_test = this;
}

void DialogUiTest::TearDown() {
    // Comes first, so a dialog still active during the cleanup no longer reaches the test.
    g_test = nullptr;
    DuiSystem::ClearDialogsAndHandlers();
    // The toolkit holds the address of the fixture's builder and must let go of it before the
    // fixture is destroyed.
    DuiSystem::SetDialogBuilder(nullptr);
    HeadlessTest::TearDown();
}

}  // namespace testsupport
