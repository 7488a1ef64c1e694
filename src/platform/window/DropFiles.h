#pragma once
// Files dropped on a window that accepts them (DragAcceptFiles): the window
// gets WM_DROPFILES with an HDROP, which it reads with DragQueryFile and
// DragQueryPoint and then frees with DragFinish.

#include <string>
#include <vector>

#include "platform/window/WinUser.h"

void DragAcceptFiles(HWND hwnd, BOOL accept);
// index 0xFFFFFFFF: the number of files. Otherwise the length of that path
// (without terminator); with a buffer, the path copied (cut to fit).
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size);
inline UINT DragQueryFile(HDROP drop, UINT index, LPWSTR buffer, UINT size) {
    return DragQueryFileW(drop, index, buffer, size);
}
// The drop point in the window's client coordinates; TRUE when it lies in the client area.
BOOL DragQueryPoint(HDROP drop, LPPOINT point);
void DragFinish(HDROP drop);

namespace platform {

// The window that takes files dropped at a screen point: the window there,
// or its nearest ancestor that accepts files; null when none accepts them.
HWND FileDropTargetAt(POINT screen);

// Drops files at a screen point: the window there, or its nearest ancestor
// that accepts files, gets WM_DROPFILES. False when none accepts them.
bool DropFilesAt(POINT screen, const std::vector<std::wstring>& paths);

}  // namespace platform
