#pragma once
// Plain text on the clipboard for the text-input faces (the edit class and
// the windowless text services).

#include <string>

#include "platform/window/WinUser.h"

namespace platform {

// The clipboard's Unicode text (up to its terminator or the block's end).
std::wstring ClipboardUnicodeText(HWND owner);
// Puts text on the clipboard as CF_UNICODETEXT; false when it could not.
bool SetClipboardUnicodeText(HWND owner, const std::wstring& text);

}  // namespace platform
