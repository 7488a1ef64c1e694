#pragma once
// Headless tests of toolkit dialogs: the main resource package in a scratch
// program folder, a dialog class that routes WM_SHOWWINDOW as the
// application's does, hooks that run when a dialog finishes its
// initialisation (so a modal run can be ended from inside), and a record of
// every "dlg_msgbox" box with the reply it gets.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "support/HeadlessTest.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/IDuiDialogBuilder.h"

namespace testsupport {

class RoutedDialog : public CDlgBase {
public:
    using CDlgBase::CDlgBase;
    using CDlgBase::OnTimer;

    // Runs the action from this dialog's message queue (inside its modal
    // run, for a modal dialog).
    void PostAction(std::function<void()> action);

    static constexpr UINT kRunAction = WM_APP + 77;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnInitDialog() override;

private:
    std::deque<std::function<void()>> m_actions;
};

// A message box as the toolkit queued it for "dlg_msgbox".
struct MessageBoxSeen {
    std::wstring text;
    std::wstring textPlacement;  // "pos=...;valign=...;" in queued order
    std::wstring caption;
    std::wstring icon;
    std::vector<int> shownRows;    // rows queued with "show" "1"
    std::vector<int> visibleRows;  // rows of the live box that are visible
    std::wstring width;            // empty when not queued
    std::wstring height;
};

class DialogUiTest : public HeadlessTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Called with every RoutedDialog when its OnInitDialog is done.
    std::function<void(RoutedDialog&)> onInit;
    // Replies for the next message boxes (a DuiDialogCommand each); OK when
    // none is left; 0 leaves the box open for the test to end (onInit).
    std::deque<UINT> boxReplies;
    std::vector<MessageBoxSeen> boxes;

    ToolkitProgramFolder m_folder;

private:
    class Builder : public IDuiDialogBuilder {
    public:
        CDlgBase* CreateDuiDialog(UINT templateId, CWnd* parent, int activate, const CString& xmlFile,
                                  const CString& xmlContent) override;
    };
    Builder m_builder;
    friend class RoutedDialog;
};

}  // namespace testsupport
