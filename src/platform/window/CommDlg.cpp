/*
 * Turns an OPENFILENAMEW into a request for the display backend, waits for the chosen path and
 * writes it back into the caller's buffers with the offsets of the name and extension. The error
 * behind a FALSE is kept per thread until that thread's next GetOpenFileNameW.
 */
#include "platform/window/CommDlg.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "platform/display/Display.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"

namespace {

thread_local DWORD t_lastError = 0;

// "a\0b\0c\0d\0\0" becomes "a|b|c|d".
std::wstring JoinFilter(LPCWSTR filter) {
    std::wstring joined;
    if (!filter) {
        return joined;
    }
    // Stepping over a string's terminator lands on the next string, or on the empty one that ends
    // the list.
    for (const wchar_t* part = filter; *part; part += std::wcslen(part) + 1) {
        if (!joined.empty()) {
            joined += L'|';
        }
        joined += part;
    }
    return joined;
}

}  // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW request) {
    t_lastError = 0;
    if (!request || !request->lpstrFile || request->nMaxFile == 0) {
        t_lastError = 2;  // CDERR_INITIALIZATION
        return FALSE;
    }
    platform::OpenFileRequest asked;
    asked.owner = request->hwndOwner;
    asked.title = request->lpstrTitle ? request->lpstrTitle : L"";
    asked.filter = JoinFilter(request->lpstrFilter);
    asked.initialPath = request->lpstrFile;
    asked.defaultExtension = request->lpstrDefExt ? request->lpstrDefExt : L"";
    asked.flags = request->Flags;
    // Modal for the owner: its window takes no input until the dialog ends.
    const HWND top = asked.owner && IsWindow(asked.owner) ? GetAncestor(asked.owner, GA_ROOT) : nullptr;
    // Only a window that was enabled is disabled, so one the caller had already disabled stays so
    // afterwards.
    const bool disable = top && IsWindowEnabled(top);
    if (disable) {
        EnableWindow(top, FALSE);
    }
    const std::optional<std::wstring> path = platform::CurrentDisplay().ChooseOpenFile(asked);
    // The owner may have been destroyed while the dialog was open.
    if (disable && IsWindow(top)) {
        EnableWindow(top, TRUE);
        SetActiveWindow(top);
    }
    // Cancelled: t_lastError is still 0, which tells this apart from a failure.
    if (!path) {
        return FALSE;
    }
    if (path->size() + 1 > request->nMaxFile) {
        t_lastError = FNERR_BUFFERTOOSMALL;
        // The needed size counts the terminator and is capped at what 16 bits hold.
        request->lpstrFile[0] = static_cast<wchar_t>(std::min<std::size_t>(path->size() + 1, 0xFFFF));
        return FALSE;
    }
    std::copy(path->begin(), path->end(), request->lpstrFile);
    request->lpstrFile[path->size()] = L'\0';
    const std::size_t slash = path->find_last_of(L"\\/");
    const std::size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    const std::size_t dot = path->find_last_of(L'.');
    request->nFileOffset = static_cast<WORD>(nameStart);
    // A dot in a folder name is no extension. "/tmp/a.txt" gives name offset 5 and extension
    // offset 7; "/a.b/readme" gives 5 and 0.
    request->nFileExtension = static_cast<WORD>(dot == std::wstring::npos || dot < nameStart ? 0 : dot + 1);
    if (request->lpstrFileTitle && request->nMaxFileTitle > 0) {
        const std::wstring name = path->substr(nameStart);
        // A title that is too long is cut to fit with its terminator; the call still succeeds.
        const std::size_t count = std::min<std::size_t>(name.size(), request->nMaxFileTitle - 1);
        std::copy_n(name.begin(), count, request->lpstrFileTitle);
        request->lpstrFileTitle[count] = L'\0';
    }
    return TRUE;
}

DWORD CommDlgExtendedError() {
    return t_lastError;
}
