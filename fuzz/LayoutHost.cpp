#include "LayoutHost.h"

#include "FuzzSupport.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/window/Paint.h"
#include "platform/window/WinUser.h"
#include "platform/window/Window.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace fuzzsupport {

void OpenAndPaintLayout(const CString& layout) {
    static DuiSystem* toolkit = NewToolkit();
    (void)toolkit;
    platform::HeadlessDisplay& display = Headless();
    auto* dialog = new CDlgBase(102, nullptr, 1);
    dialog->SetXmlContent(layout);
    dialog->SetModeless(TRUE);
    DuiSystem::AddDuiDialog(dialog);
    if (dialog->Create(102)) {
        const HWND hwnd = dialog->GetSafeHwnd();
        display.RunUntilIdle();
        if (IsWindow(hwnd)) {
            InvalidateRect(hwnd, nullptr, TRUE);
            UpdateWindow(hwnd);
            display.Capture(hwnd);
        }
    }
    CloseWindows();
}

}  // namespace fuzzsupport
