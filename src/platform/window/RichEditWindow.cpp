// The rich edit class's window procedure: the edit class's procedure does
// the text, the keys and the painting; this one keeps the character format,
// the background colour and the event mask beside it and raises the size
// requests.
#include <map>
#include <memory>
#include <mutex>

#include "platform/gdi/WinGdi.h"
#include "platform/window/Message.h"
#include "platform/window/Metrics.h"
#include "platform/window/RichEditControl.h"
#include "platform/window/Window.h"

namespace platform {
namespace {

// One twip is a twentieth of a point: 15 twips make a pixel at 96 dpi.
constexpr LONG kTwipsPerPixel = 15;

struct RichEditState {
    CHARFORMAT2W format;
    bool systemBackground = true;
    COLORREF background = 0;
    DWORD eventMask = ENM_NONE;
    HFONT font = nullptr;    // owned; the edit draws with it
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

int LineHeightOf(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) {
        return 16;
    }
    HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
    TEXTMETRICW metrics{};
    const int height = GetTextMetricsW(dc, &metrics) ? metrics.tmHeight : 16;
    if (previous != nullptr) {
        SelectObject(dc, previous);
    }
    DeleteDC(dc);
    return height > 0 ? height : 16;
}

// EN_REQUESTRESIZE with the size the text needs, to the rich edit itself
// first, then to its parent.
void RequestResize(HWND hwnd, RichEditState& state) {
    if (!(state.eventMask & ENM_REQUESTRESIZE) || state.requesting) {
        return;
    }
    RECT client{};
    GetClientRect(hwnd, &client);
    const auto lines = static_cast<int>(EditWindowProc(hwnd, EM_GETLINECOUNT, 0, 0));
    REQRESIZE request{};
    request.nmhdr.hwndFrom = hwnd;
    request.nmhdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    request.nmhdr.code = EN_REQUESTRESIZE;
    request.rc = RECT{0, 0, client.right - client.left, lines * LineHeightOf(state.font)};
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

// The masked members of the given format become the format of the text.
void MergeFormat(RichEditState& state, const CHARFORMAT2W& given) {
    CHARFORMAT2W& format = state.format;
    const DWORD mask = given.dwMask;
    constexpr DWORD kEffects = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_DISABLED;
    format.dwEffects = (format.dwEffects & ~(mask & kEffects)) | (given.dwEffects & mask & kEffects);
    if (mask & CFM_COLOR) {
        format.crTextColor = given.crTextColor;
        format.dwEffects = (format.dwEffects & ~CFE_AUTOCOLOR) | (given.dwEffects & CFE_AUTOCOLOR);
    }
    if (mask & CFM_SIZE) {
        format.yHeight = given.yHeight;
    }
    if (mask & CFM_OFFSET) {
        format.yOffset = given.yOffset;
    }
    if (mask & CFM_CHARSET) {
        format.bCharSet = given.bCharSet;
    }
    if (mask & CFM_FACE) {
        std::copy(std::begin(given.szFaceName), std::end(given.szFaceName), std::begin(format.szFaceName));
        format.szFaceName[LF_FACESIZE - 1] = L'\0';
    }
    format.dwMask |= mask;
}

HFONT FontOf(const CHARFORMAT2W& format) {
    const LONG pixels = format.yHeight > 0 ? (format.yHeight + kTwipsPerPixel / 2) / kTwipsPerPixel : 0;
    return CreateFontW(-pixels, 0, 0, 0, (format.dwEffects & CFE_BOLD) ? FW_BOLD : FW_NORMAL,
                       (format.dwEffects & CFE_ITALIC) ? 1 : 0, (format.dwEffects & CFE_UNDERLINE) ? 1 : 0, 0,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH, format.szFaceName);
}

LRESULT SetCharFormat(HWND hwnd, RichEditState& state, LPARAM lParam) {
    const auto* given = reinterpret_cast<const CHARFORMAT2W*>(lParam);
    if (given == nullptr || given->cbSize < sizeof(CHARFORMAT2W) - sizeof(WORD)) {
        return FALSE;
    }
    MergeFormat(state, *given);
    HFONT font = FontOf(state.format);
    if (font == nullptr) {
        return FALSE;
    }
    EditWindowProc(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (state.font != nullptr) {
        DeleteObject(state.font);
    }
    state.font = font;
    RequestResize(hwnd, state);
    return TRUE;
}

// The edit asks its own window for its colours before its parent.
LRESULT Colours(RichEditState& state, HDC dc) {
    const COLORREF back = BackgroundOf(state);
    if (!(state.format.dwEffects & CFE_AUTOCOLOR) && (state.format.dwMask & CFM_COLOR)) {
        SetTextColor(dc, state.format.crTextColor);
    } else {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    }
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
    if (result == -1) {
        std::lock_guard lock(g_richEditLock);
        g_richEdits.erase(hwnd);
    }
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
    if (gone->font != nullptr) {
        DeleteObject(gone->font);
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
            return SetCharFormat(hwnd, *state, lParam);
        case EM_GETCHARFORMAT: {
            auto* out = reinterpret_cast<CHARFORMAT2W*>(lParam);
            if (out == nullptr) {
                return 0;
            }
            const UINT size = out->cbSize;
            *out = state->format;
            out->cbSize = size;
            return static_cast<LRESULT>(state->format.dwMask);
        }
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
        case EM_UNDO:
        case WM_SETFONT: {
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
