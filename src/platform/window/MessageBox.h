#pragma once
// The system message box. The owner's top-level window is disabled while the
// box is up; the display backend shows it (the headless one logs the text to
// stderr and answers with the reply a test set).

#include "platform/window/WinUser.h"

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
inline int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    return MessageBoxW(owner, text, caption, type);
}
