#include "LayoutHost.h"

#include "FuzzSupport.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/window/Paint.h"
#include "platform/window/WinUser.h"
#include "platform/window/Window.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace fuzzsupport {
namespace {

bool HasEmptySurface(HWND hwnd) {
    RECT window{};
    RECT client{};
    return hwnd == nullptr || !IsWindow(hwnd) || !GetWindowRect(hwnd, &window) ||
           !GetClientRect(hwnd, &client) || window.right <= window.left || window.bottom <= window.top ||
           client.right <= client.left || client.bottom <= client.top;
}

}  // namespace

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
        // Painting a window whose surface is empty (no width or no height)
        // is mended apart from the fuzzing; until then such a dialog is not
        // painted here, so the rest of its layout still gets fuzzed.
        if (HasEmptySurface(hwnd)) {
            ValidateRect(hwnd, nullptr);
        }
        display.RunUntilIdle();
        if (IsWindow(hwnd) && !HasEmptySurface(hwnd)) {
            InvalidateRect(hwnd, nullptr, TRUE);
            UpdateWindow(hwnd);
            display.Capture(hwnd);
        }
    }
    CloseWindows();
}

}  // namespace fuzzsupport
