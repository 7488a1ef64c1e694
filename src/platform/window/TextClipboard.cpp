/*
 * Moves plain text between strings and the clipboard's global memory blocks. Each function closes
 * the clipboard again on every path after opening it.
 */
#include "platform/window/TextClipboard.h"

#include "platform/base/GlobalMemory.h"
#include "platform/window/Clipboard.h"

namespace platform {

std::wstring ClipboardUnicodeText(HWND owner) {
    std::wstring text;
    if (!OpenClipboard(owner)) {
        return text;
    }
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            // The block may lack a terminator, so its size bounds the scan.
            const std::size_t room = GlobalSize(data) / sizeof(wchar_t);
            std::size_t length = 0;
            while (length < room && chars[length] != L'\0') {
                ++length;
            }
            text.assign(chars, length);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

bool SetClipboardUnicodeText(HWND owner, const std::wstring& text) {
    if (!OpenClipboard(owner)) {
        return false;
    }
    EmptyClipboard();
    bool stored = false;
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t))) {
        auto* chars = static_cast<wchar_t*>(GlobalLock(block));
        text.copy(chars, text.size());
        chars[text.size()] = L'\0';
        GlobalUnlock(block);
        // On success the clipboard owns the block, so it must not be freed or touched afterwards;
        // on failure it is still ours to free.
        stored = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        if (!stored) {
            GlobalFree(block);
        }
    }
    CloseClipboard();
    return stored;
}

}  // namespace platform
