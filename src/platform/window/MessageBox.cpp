/*
 * Wraps the backend's message box in a disable and re-enable of the owner's root window.
 */
#include "platform/window/MessageBox.h"

#include "platform/display/Display.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    HWND top = owner && IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : nullptr;
    // Only a window found enabled is enabled again, so one that was already disabled stays so.
    const bool disable = top && IsWindowEnabled(top);
    if (disable) {
        EnableWindow(top, FALSE);
    }
    const int answer =
        platform::CurrentDisplay().ShowMessageBox(top, text ? text : L"", caption ? caption : L"Error", type);
    if (disable && IsWindow(top)) {
        EnableWindow(top, TRUE);
        SetActiveWindow(top);
    }
    return answer;
}
