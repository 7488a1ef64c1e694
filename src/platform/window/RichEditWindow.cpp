// The rich edit class's window procedure: the edit class's procedure does
// the text, the keys and the painting; this one keeps the character formats
// of its text (the same store as the windowless text services), the
// background colour and the event mask beside it and raises the size
// requests.
#include <map>
#include <memory>
#include <mutex>

#include "platform/gdi/WinGdi.h"
#include "platform/window/EditWindowParts.h"
#include "platform/window/Message.h"
#include "platform/window/Metrics.h"
#include "platform/window/RichEditControl.h"
#include "platform/window/RichTextFormats.h"
#include "platform/window/Window.h"

namespace platform {
namespace {

struct RichEditState {
    std::unique_ptr<RichTextFormats> formats;  // over the edit's engine; made with the window
    EditWindowParts edit;
    bool systemBackground = true;
    COLORREF background = 0;
    DWORD eventMask = ENM_NONE;
    HBRUSH brush = nullptr;  // owned; the background brush of the last paint
    bool requesting = false;
};

std::mutex g_richEditLock;
std::map<HWND, std::unique_ptr<RichEditState>>
    g_richEdits;  // guarded by g_richEditLock; used by the window's thread

RichEditState* RichEditStateOf(HWND hwnd) {
    std::lock_guard lock(g_richEditLock);
    auto it = g_richEdits.find(hwnd);
    return it == g_richEdits.end() ? nullptr : it->second.get();
}

COLORREF BackgroundOf(const RichEditState& state) {
    return state.systemBackground ? GetSysColor(COLOR_WINDOW) : state.background;
}

// EN_REQUESTRESIZE with the size the text needs, to the rich edit itself
// first, then to its parent.
void RequestResize(HWND hwnd, RichEditState& state) {
    if (!(state.eventMask & ENM_REQUESTRESIZE) || state.requesting) {
        return;
    }
    RECT client{};
    GetClientRect(hwnd, &client);
    REQRESIZE request{};
    request.nmhdr.hwndFrom = hwnd;
    request.nmhdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    request.nmhdr.code = EN_REQUESTRESIZE;
    request.rc = RECT{0, 0, client.right - client.left, state.edit.view->TextHeight()};
    const auto lParam = reinterpret_cast<LPARAM>(&request);
    state.requesting = true;
    const bool handled = SendMessageW(hwnd, OCM_NOTIFY, request.nmhdr.idFrom, lParam) != 0;
    if (!IsWindow(hwnd)) {
        return;  // the state went with the window
    }
    state.requesting = false;
    if (!handled) {
        if (HWND parent = GetParent(hwnd)) {
            SendMessageW(parent, WM_NOTIFY, request.nmhdr.idFrom, lParam);
        }
    }
}

// The edit lays its text out in the default format's font, again when it is
// next needed: setting many formats in a row costs one layout, unless the
// caret has to be placed.
void DefaultChanged(HWND hwnd, RichEditState& state) {
    state.edit.view->SetFont(state.formats->DefaultFont());
    state.edit.view->Invalidate();
    if (GetFocus() == hwnd) {
        EditWindowProc(hwnd, EM_SCROLLCARET, 0, 0);
    } else {
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

LRESULT SetCharFormat(HWND hwnd, RichEditState& state, WPARAM scope, LPARAM lParam) {
    if (!state.formats->SetCharFormat(scope, reinterpret_cast<const CHARFORMAT2W*>(lParam))) {
        return FALSE;
    }
    DefaultChanged(hwnd, state);
    RequestResize(hwnd, state);
    return TRUE;
}

// A font given to the window becomes its default format's face and size.
void SetFont(HWND hwnd, RichEditState& state, HFONT font) {
    CHARFORMAT2W format = state.formats->Default();
    RichTextFormats::Merge(
        format, RichTextFormats::FormatOfFont(
                    font != nullptr ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    state.formats->SetDefault(format);
    DefaultChanged(hwnd, state);
}

// The edit asks its own window for its colours before its parent.
LRESULT Colours(RichEditState& state, HDC dc) {
    // Runs paint in their own colours; this one is the automatic colour.
    const COLORREF back = BackgroundOf(state);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, back);
    if (state.brush != nullptr) {
        DeleteObject(state.brush);
    }
    state.brush = CreateSolidBrush(back);
    return reinterpret_cast<LRESULT>(state.brush);
}

LRESULT OnCreate(HWND hwnd, LPARAM lParam) {
    {
        std::lock_guard lock(g_richEditLock);
        g_richEdits[hwnd] = std::make_unique<RichEditState>();
    }
    const LRESULT result = EditWindowProc(hwnd, WM_CREATE, 0, lParam);
    RichEditState* state = RichEditStateOf(hwnd);
    const EditWindowParts edit = EditWindowPartsOf(hwnd);
    if (result == -1 || state == nullptr || edit.engine == nullptr) {
        std::lock_guard lock(g_richEditLock);
        g_richEdits.erase(hwnd);
        return -1;
    }
    state->edit = edit;
    state->formats = std::make_unique<RichTextFormats>(*edit.engine);
    // The default format is the system's font in the automatic colour.
    CHARFORMAT2W format = RichTextFormats::FormatOfFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    format.dwMask |= CFM_COLOR;
    format.dwEffects |= CFE_AUTOCOLOR;
    state->formats->SetDefault(format);
    edit.view->SetRunStyles(state->formats.get());
    edit.view->SetFont(state->formats->DefaultFont());
    return result;
}

void OnNcDestroy(HWND hwnd) {
    std::unique_ptr<RichEditState> gone;
    {
        std::lock_guard lock(g_richEditLock);
        auto it = g_richEdits.find(hwnd);
        if (it == g_richEdits.end()) {
            return;
        }
        gone = std::move(it->second);
        g_richEdits.erase(it);
    }
    if (gone->brush != nullptr) {
        DeleteObject(gone->brush);
    }
}

}  // namespace

LRESULT RichEditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        return OnCreate(hwnd, lParam);
    }
    RichEditState* state = RichEditStateOf(hwnd);
    if (state == nullptr) {
        return EditWindowProc(hwnd, message, wParam, lParam);
    }
    switch (message) {
        case WM_NCDESTROY: {
            const LRESULT result = EditWindowProc(hwnd, message, wParam, lParam);
            OnNcDestroy(hwnd);
            return result;
        }
        case EM_SETCHARFORMAT:
            return SetCharFormat(hwnd, *state, wParam, lParam);
        case EM_GETCHARFORMAT:
            return static_cast<LRESULT>(
                state->formats->GetCharFormat(wParam, reinterpret_cast<CHARFORMAT2W*>(lParam)));
        case WM_SETFONT:
            SetFont(hwnd, *state, reinterpret_cast<HFONT>(wParam));
            if (LOWORD(lParam)) {
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            RequestResize(hwnd, *state);
            return 0;
        case EM_SETBKGNDCOLOR: {
            const COLORREF previous = BackgroundOf(*state);
            state->systemBackground = wParam != 0;
            state->background = static_cast<COLORREF>(lParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return static_cast<LRESULT>(previous);
        }
        case EM_GETEVENTMASK:
            return static_cast<LRESULT>(state->eventMask);
        case EM_SETEVENTMASK: {
            const DWORD previous = state->eventMask;
            state->eventMask = static_cast<DWORD>(lParam);
            return static_cast<LRESULT>(previous);
        }
        case EM_REQUESTRESIZE:
            RequestResize(hwnd, *state);
            return 0;
        case OCM_CTLCOLOREDIT:
        case OCM_CTLCOLORSTATIC:
            return Colours(*state, reinterpret_cast<HDC>(wParam));
        case WM_PRINT:
            if ((lParam & PRF_CLIENT) && wParam != 0) {
                EditWindowProc(hwnd, WM_PRINTCLIENT, wParam, PRF_CLIENT);
            }
            return 0;
        case WM_SETTEXT:
        case EM_REPLACESEL:
        case WM_CHAR:
        case WM_KEYDOWN:
        case WM_PASTE:
        case WM_CUT:
        case WM_CLEAR:
        case WM_UNDO:
        case EM_UNDO: {
            const LRESULT result = EditWindowProc(hwnd, message, wParam, lParam);
            if (IsWindow(hwnd)) {
                RequestResize(hwnd, *state);
            }
            return result;
        }
        default:
            return EditWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform
