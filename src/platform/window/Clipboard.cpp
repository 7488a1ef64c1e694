/*
 * Puts the clipboard calls on top of the display backend, which holds the text itself; kept here
 * are only the thread that has the clipboard open and the last block given to a reader. A caller
 * opens it, then empties, sets or gets, then closes; those calls fail on a thread that has not
 * opened it. Both text formats are stored as one wide string and converted on the way in and out,
 * under one mutex.
 */
#include "platform/window/Clipboard.h"

#include <cstring>
#include <mutex>
#include <string>

#include "platform/base/LastError.h"
#include "platform/display/Display.h"
#include "platform/string/Encoding.h"
#include "platform/window/Message.h"

namespace {

constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;

std::mutex g_clipboardLock;
bool g_open = false;           // guarded by g_clipboardLock
DWORD g_openThread = 0;        // guarded by g_clipboardLock
HGLOBAL g_lastData = nullptr;  // guarded by g_clipboardLock: the block GetClipboardData handed out

// The caller must hold g_clipboardLock; locking here would take the same std::mutex twice on one
// thread.
bool OpenedHere() {
    return g_open && g_openThread == platform::CurrentThreadId();
}

void DropLastData() {
    if (g_lastData) {
        GlobalFree(g_lastData);
        g_lastData = nullptr;
    }
}

// Copies the text out of the block. The scan ends at the terminator or at the block's size,
// whichever comes first, so text without a terminator is not read past the block.
std::wstring TextOf(UINT format, HANDLE data) {
    const auto* bytes = static_cast<const char*>(GlobalLock(data));
    const std::size_t size = GlobalSize(data);
    if (!bytes) {
        return {};
    }
    if (format == CF_UNICODETEXT) {
        const auto* text = reinterpret_cast<const wchar_t*>(bytes);
        std::size_t length = 0;
        while (length < size / sizeof(wchar_t) && text[length]) {
            ++length;
        }
        return std::wstring(text, length);
    }
    return platform::FromAnsi(std::string(bytes, strnlen(bytes, size)));
}

}  // namespace

BOOL OpenClipboard(HWND) {
    std::lock_guard lock(g_clipboardLock);
    if (g_open && !OpenedHere()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The same thread may open again, but openings are not counted: one CloseClipboard ends them.
    g_open = true;
    g_openThread = platform::CurrentThreadId();
    return TRUE;
}

BOOL CloseClipboard() {
    std::lock_guard lock(g_clipboardLock);
    if (!OpenedHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    g_open = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    std::lock_guard lock(g_clipboardLock);
    if (!OpenedHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    DropLastData();
    platform::CurrentDisplay().SetClipboardText(std::nullopt);
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    std::lock_guard lock(g_clipboardLock);
    if (!OpenedHere() || (format != CF_UNICODETEXT && format != CF_TEXT) || !GlobalLock(data)) {
        SetLastError(OpenedHere() ? ERROR_INVALID_PARAMETER : ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    DropLastData();
    // TextOf makes its own copy, so it has to run before the block is freed.
    platform::CurrentDisplay().SetClipboardText(TextOf(format, data));
    GlobalFree(data);  // the clipboard owns it now
    return data;
}

HANDLE GetClipboardData(UINT format) {
    std::lock_guard lock(g_clipboardLock);
    if (!OpenedHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    const std::optional<std::wstring> text = platform::CurrentDisplay().ClipboardText();
    if (!text || (format != CF_UNICODETEXT && format != CF_TEXT)) {
        return nullptr;
    }
    DropLastData();
    if (format == CF_UNICODETEXT) {
        // One element more than the text, for the terminator that c_str() supplies: "abc" takes
        // four.
        g_lastData = GlobalAlloc(GMEM_MOVEABLE, (text->size() + 1) * sizeof(wchar_t));
        std::memcpy(GlobalLock(g_lastData), text->c_str(), (text->size() + 1) * sizeof(wchar_t));
    } else {
        const std::string ansi = platform::ToAnsi(*text);
        g_lastData = GlobalAlloc(GMEM_MOVEABLE, ansi.size() + 1);
        std::memcpy(GlobalLock(g_lastData), ansi.c_str(), ansi.size() + 1);
    }
    return g_lastData;
}

// Works without opening the clipboard; one stored text serves both formats, so either is available
// whenever there is text.
BOOL IsClipboardFormatAvailable(UINT format) {
    return (format == CF_UNICODETEXT || format == CF_TEXT) &&
           platform::CurrentDisplay().ClipboardText().has_value();
}
