#pragma once
// The clipboard, for text. Opened by one window (or thread) at a time; data
// handed to SetClipboardData belongs to the clipboard afterwards, and the
// handle GetClipboardData returns stays valid until the clipboard changes or
// the next GetClipboardData.

#include "platform/base/GlobalMemory.h"
#include "platform/window/WinUser.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
