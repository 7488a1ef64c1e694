#pragma once
// Helpers shared by CDlgBase's source files; not for other modules. UI thread
// only.

#include "platform/mfc/Wnd.h"
#include "platform/string/String.h"
#include "platform/window/Window.h"
#include "ui/toolkit/DlgBase.h"

// After a nested message loop: whether the dialog still owns its window, or
// ended and went while the loop ran.
inline bool OwnsWindow(const CDlgBase* dialog, HWND hwnd) {
    return hwnd != nullptr && ::IsWindow(hwnd) && CWnd::FromHandlePermanent(hwnd) == dialog;
}

// Whether the file name ends in "bmp", "jpg" or "png", of either case.
inline bool HasPictureExtension(const CString& path) {
    const CString extension = path.Right(3).MakeLower();
    return extension == L"bmp" || extension == L"jpg" || extension == L"png";
}
