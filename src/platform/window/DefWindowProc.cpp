// The default window and dialog procedures.
#include <algorithm>
#include <cstring>

#include "platform/base/LastError.h"
#include "platform/display/DeviceContextProvider.h"
#include "platform/window/Imm.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Metrics.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowManager.h"

namespace platform {
namespace {

// The signed extraction matters for points left of or above the primary monitor: an x of -5
// travels as the low word 0xFFFB, and an unsigned read would give 65531.
POINT UnpackPoint(LPARAM lParam) {
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

// Inside the client area: HTCLIENT. On a frame made by WM_NCCALCSIZE: the
// resize zones of a WS_THICKFRAME window, else HTBORDER. Outside: HTNOWHERE.
LRESULT DefaultHitTest(HWND hwnd, POINT screen) {
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    if (!window) {
        return HTNOWHERE;
    }
    const RECT rect = Manager().ScreenRect(*window);
    if (!Contains(rect, screen)) {
        return HTNOWHERE;
    }
    // The client rectangle is stored relative to the window's top-left corner, so the screen point
    // is moved into that space before the comparisons.
    const POINT local{screen.x - rect.left, screen.y - rect.top};
    if (Contains(window->client, local)) {
        return HTCLIENT;
    }
    if (!(window->style & WS_THICKFRAME)) {
        return HTBORDER;
    }
    // Left and top are inclusive edges, right and bottom exclusive. With a client of {4, 4, 104,
    // 84}, local (2, 50) is only left and gives HTLEFT, while (2, 2) is also top and gives
    // HTTOPLEFT. Corners are tested first because a corner point passes two of the single-edge
    // tests as well.
    const bool left = local.x < window->client.left;
    const bool right = local.x >= window->client.right;
    const bool top = local.y < window->client.top;
    const bool bottom = local.y >= window->client.bottom;
    if (top && left)
        return HTTOPLEFT;
    if (top && right)
        return HTTOPRIGHT;
    if (bottom && left)
        return HTBOTTOMLEFT;
    if (bottom && right)
        return HTBOTTOMRIGHT;
    if (left)
        return HTLEFT;
    if (right)
        return HTRIGHT;
    if (top)
        return HTTOP;
    // A point outside the client rectangle that is not left, right or above can only be below it.
    return HTBOTTOM;
}

// Gives null both for a dead handle and for a window that is not a child, so messages forwarded
// upwards stop at the top-level window. The lock is gone by the time the caller sends anything to
// the result.
HWND ParentOf(HWND hwnd) {
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    return window && window->IsChild() ? window->parent : nullptr;
}

LRESULT DefaultSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (HWND parent = ParentOf(hwnd)) {
        if (SendMessageW(parent, WM_SETCURSOR, wParam, lParam)) {
            return TRUE;
        }
    }
    // The low word is the hit code. Going through SHORT keeps negative codes such as HTERROR
    // negative.
    const auto hit = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
    LPCWSTR shape = IDC_ARROW;
    switch (hit) {
        case HTCLIENT: {
            HCURSOR classCursor = nullptr;
            {
                // The handle is copied out under the lock and applied after it is released.
                std::lock_guard lock(Manager().Lock());
                if (WindowObject* window = Manager().Get(hwnd)) {
                    classCursor = window->windowClass->cursor;
                }
            }
            // A class without a cursor leaves the current shape alone, so a window that sets its
            // own cursor while the mouse moves is not overridden.
            if (classCursor) {
                SetCursor(classCursor);
            }
            return TRUE;
        }
        case HTLEFT:
        case HTRIGHT:
            shape = IDC_SIZEWE;
            break;
        case HTTOP:
        case HTBOTTOM:
            shape = IDC_SIZENS;
            break;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
            shape = IDC_SIZENWSE;
            break;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
            shape = IDC_SIZENESW;
            break;
        // Captions, plain borders and the remaining hit codes keep the arrow chosen above.
        default:
            break;
    }
    SetCursor(LoadCursorW(nullptr, shape));
    return TRUE;
}

// WM_MOVE and WM_SIZE are derived here from WM_WINDOWPOSCHANGED, so a window that handles that
// message without passing it on gets neither from this path. The geometry is copied first because
// both sends can run code that moves the window again; the two messages then still describe one
// consistent state.
void DefaultSize(HWND hwnd, const WINDOWPOS& pos) {
    DWORD style = 0;
    RECT rect;
    RECT client;
    {
        std::lock_guard lock(Manager().Lock());
        WindowObject* window = Manager().Get(hwnd);
        if (!window) {
            return;
        }
        style = window->style;
        rect = window->rect;
        client = window->client;
    }
    // The position reported is that of the client area: a window at x 100 with a client offset of
    // 8 reports 108. The WORD casts keep the low 16 bits, from which a receiver can recover
    // negative coordinates by signed extraction.
    if (!(pos.flags & SWP_NOCLIENTMOVE)) {
        SendMessageW(
            hwnd, WM_MOVE, 0,
            MAKELPARAM(static_cast<WORD>(rect.left + client.left), static_cast<WORD>(rect.top + client.top)));
    }
    if (!(pos.flags & SWP_NOCLIENTSIZE)) {
        // Minimized is tested first, so a window carrying both style bits reports SIZE_MINIMIZED.
        const WPARAM kind = (style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                            : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                    : SIZE_RESTORED;
        SendMessageW(hwnd, WM_SIZE, kind,
                     MAKELPARAM(static_cast<WORD>(client.right - client.left),
                                static_cast<WORD>(client.bottom - client.top)));
    }
}

// Resizable and overlapped windows keep within their tracking sizes.
void DefaultPosChanging(HWND hwnd, WINDOWPOS* pos) {
    DWORD style = 0;
    {
        std::lock_guard lock(Manager().Lock());
        WindowObject* window = Manager().Get(hwnd);
        if (!window) {
            return;
        }
        style = window->style;
    }
    // WS_OVERLAPPED is zero and cannot be tested for; an overlapped window is recognised by having
    // neither WS_POPUP nor WS_CHILD. Minimized windows are exempt, since their size may lie below
    // the tracking minimum.
    if ((pos->flags & SWP_NOSIZE) || (style & WS_MINIMIZE) ||
        (!(style & WS_THICKFRAME) && (style & (WS_POPUP | WS_CHILD)))) {
        return;
    }
    // The defaults are filled in before the window is asked, so one that ignores WM_GETMINMAXINFO
    // still leaves usable limits.
    MINMAXINFO info;
    FillMinMaxInfo(hwnd, &info);
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // std::clamp needs its lower bound not to exceed the upper one, and the window may have
    // answered otherwise. With a minimum of 200 and a maximum of 150 the upper bound becomes 200,
    // so a requested 500 turns into 200. The result is written into the sender's WINDOWPOS.
    pos->cx = std::clamp<int>(pos->cx, info.ptMinTrackSize.x,
                              std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
    pos->cy = std::clamp<int>(pos->cy, info.ptMinTrackSize.y,
                              std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
}

LRESULT DefaultSysCommand(HWND hwnd, WPARAM wParam, LPARAM) {
    // The low four bits carry a detail such as the edge or HTCAPTION and must be masked off first:
    // SC_MOVE | HTCAPTION would otherwise match no case.
    const WPARAM command = wParam & 0xFFF0;
    switch (command) {
        case SC_CLOSE:
            // Sent as a message so that the window can refuse or ask first; it is destroyed only
            // if WM_CLOSE reaches the default handling.
            SendMessageW(hwnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
            break;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            break;
        case SC_MOVE:
            BeginSizeMove(hwnd, HTCAPTION);
            break;
        case SC_SIZE: {
            // SC_SIZE + 1..8 names the edge: left, right, top, top-left,
            // top-right, bottom, bottom-left, bottom-right.
            static const LRESULT edges[] = {HTNOWHERE,  HTLEFT,   HTRIGHT,      HTTOP,        HTTOPLEFT,
                                            HTTOPRIGHT, HTBOTTOM, HTBOTTOMLEFT, HTBOTTOMRIGHT};
            // Plain SC_SIZE gives 0 and starts nothing, as do 9 to 15, which would index past the
            // table. SC_SIZE + 8 picks HTBOTTOMRIGHT.
            const WPARAM edge = wParam & 0x000F;
            if (edge >= 1 && edge <= 8) {
                BeginSizeMove(hwnd, edges[edge]);
            }
            break;
        }
        default:
            break;
    }
    return 0;
}

// Frame clicks become WM_SYSCOMMAND instead of starting the drag directly, so a window can
// intercept moving and sizing in one place. The hit codes from HTLEFT (10) to HTBOTTOMRIGHT (17)
// run in the order of the edge table in DefaultSysCommand, so HTBOTTOMRIGHT becomes 17 - 10 + 1 =
// 8. Changing that table's order breaks this mapping.
LRESULT DefaultNcButtonDown(HWND hwnd, WPARAM hit, LPARAM lParam) {
    if (static_cast<LRESULT>(hit) == HTCAPTION) {
        SendMessageW(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
    } else if (static_cast<LRESULT>(hit) >= HTLEFT && static_cast<LRESULT>(hit) <= HTBOTTOMRIGHT) {
        SendMessageW(hwnd, WM_SYSCOMMAND, SC_SIZE + static_cast<WPARAM>(hit - HTLEFT + 1), lParam);
    }
    return 0;
}

LRESULT DefaultNcDoubleClick(HWND hwnd, WPARAM hit, LPARAM lParam) {
    if (static_cast<LRESULT>(hit) != HTCAPTION) {
        return 0;
    }
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    // Without a maximize box a caption double click does nothing, even if the window is currently
    // maximized.
    if (!(static_cast<DWORD>(style) & WS_MAXIMIZEBOX)) {
        return 0;
    }
    SendMessageW(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
    return 0;
}

LRESULT CopyText(HWND hwnd, WPARAM maxCount, LPARAM buffer) {
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    auto* text = reinterpret_cast<wchar_t*>(buffer);
    // The zero check also protects the subtraction below, which is unsigned and would wrap to a
    // huge count.
    if (!window || !text || maxCount == 0) {
        return 0;
    }
    // The capacity includes the terminator: "Hello" with a maxCount of 4 is stored as "Hel" and
    // returns 3.
    const std::size_t count = std::min<std::size_t>(window->text.size(), maxCount - 1);
    std::copy_n(window->text.begin(), count, text);
    text[count] = L'\0';
    return static_cast<LRESULT>(count);
}

LRESULT SetText(HWND hwnd, LPARAM text) {
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    if (!window) {
        return FALSE;
    }
    // A null text clears the title.
    window->text = text ? reinterpret_cast<const wchar_t*>(text) : L"";
    return TRUE;
}

// Serves both reading and replacing; either way the result is the icon held before the call. A
// replaced icon is not destroyed here. Values of which other than ICON_BIG select the small icon.
LRESULT SwapIcon(HWND hwnd, WPARAM which, LPARAM icon, bool set) {
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    if (!window) {
        return 0;
    }
    HICON& slot = which == ICON_BIG ? window->bigIcon : window->smallIcon;
    const HICON old = slot;
    if (set) {
        slot = reinterpret_cast<HICON>(icon);
    }
    return reinterpret_cast<LRESULT>(old);
}

}  // namespace

// Reads what EndDialog recorded. The result is written only when the dialog has ended, and a null
// pointer just asks whether it has.
bool GetDialogEndResult(HWND hwnd, INT_PTR* result) {
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    if (!window || !window->dialogEnded) {
        return false;
    }
    if (result) {
        *result = window->dialogResult;
    }
    return true;
}

}  // namespace platform

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!proc) {
        return 0;
    }
    return proc(hwnd, message, wParam, lParam);
}

// Messages without a case answer 0. No message is sent from here or from the helpers while the
// window manager lock is held, because the receiving procedure may itself need window state; keep
// that when adding cases.
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            // The name can be an integer resource identifier packed into the pointer, which must
            // not be read as a string.
            if (create && create->lpszName && !IS_INTRESOURCE(create->lpszName)) {
                platform::SetText(hwnd, reinterpret_cast<LPARAM>(create->lpszName));
            }
            // Answering FALSE would make the window's creation fail.
            return TRUE;
        }
        // The proposed rectangle is left as it is, so the client area covers the whole window
        // unless the window handles this message itself.
        case WM_NCCALCSIZE:
            return 0;
        case WM_NCHITTEST:
            return platform::DefaultHitTest(hwnd, platform::UnpackPoint(lParam));
        case WM_NCACTIVATE:
            platform::MarkFrameDirty(hwnd);
            return TRUE;
        case WM_NCLBUTTONDOWN:
            return platform::DefaultNcButtonDown(hwnd, wParam, lParam);
        case WM_NCLBUTTONDBLCLK:
            return platform::DefaultNcDoubleClick(hwnd, wParam, lParam);
        case WM_SETCURSOR:
            return platform::DefaultSetCursor(hwnd, wParam, lParam);
        case WM_MOUSEACTIVATE: {
            // Each parent that uses this default asks its own parent in turn, and the first
            // nonzero answer wins.
            if (HWND parent = platform::ParentOf(hwnd)) {
                if (const LRESULT answer = SendMessageW(parent, WM_MOUSEACTIVATE, wParam, lParam)) {
                    return answer;
                }
            }
            return MA_ACTIVATE;
        }
        case WM_MOUSEWHEEL:
        case WM_CONTEXTMENU:
            // Unhandled wheel and context menu messages climb from child to parent until a
            // procedure handles them or a non-child window is reached.
            if (HWND parent = platform::ParentOf(hwnd)) {
                return SendMessageW(parent, message, wParam, lParam);
            }
            return 0;
        case WM_ACTIVATE:
            // A minimized window has no visible client area to type into, so it gets no focus.
            if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd)) {
                SetFocus(hwnd);
            }
            return 0;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            return platform::DefaultSysCommand(hwnd, wParam, lParam);
        case WM_SYSKEYDOWN:
            // Alt+F4 in a focused child must close the whole window, so the command goes to the
            // root ancestor.
            if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT)) {
                HWND top = GetAncestor(hwnd, GA_ROOT);
                SendMessageW(top ? top : hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_WINDOWPOSCHANGING:
            platform::DefaultPosChanging(hwnd, reinterpret_cast<WINDOWPOS*>(lParam));
            return 0;
        case WM_WINDOWPOSCHANGED:
            platform::DefaultSize(hwnd, *reinterpret_cast<const WINDOWPOS*>(lParam));
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // The empty BeginPaint and EndPaint pair validates the update region; without it
            // WM_PAINT would keep being generated.
            BeginPaint(hwnd, &paint);
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            return platform::EraseWithClassBrush(hwnd, reinterpret_cast<HDC>(wParam)) ? 1 : 0;
        case WM_SETTEXT:
            return platform::SetText(hwnd, lParam);
        case WM_GETTEXT:
            return platform::CopyText(hwnd, wParam, lParam);
        case WM_GETTEXTLENGTH: {
            std::lock_guard lock(platform::Manager().Lock());
            platform::WindowObject* window = platform::Manager().Get(hwnd);
            // Excludes the terminator, so a buffer for WM_GETTEXT needs one character more.
            return window ? static_cast<LRESULT>(window->text.size()) : 0;
        }
        case WM_IME_COMPOSITION:
            return platform::DefaultImeComposition(hwnd, lParam);
        case WM_SETICON:
            return platform::SwapIcon(hwnd, wParam, lParam, true);
        case WM_GETICON:
            return platform::SwapIcon(hwnd, wParam, lParam, false);
        case WM_QUERYDRAGICON:
            return platform::SwapIcon(hwnd, ICON_BIG, 0, false);
        default:
            return 0;
    }
}

LRESULT DefDlgProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            // Closing a dialog is its Cancel.
            PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
            return 0;
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            return 0;
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(hwnd, &client);
            platform::WindowDCTarget target;
            // The fill is skipped when the device context has no surface behind it. The answer is
            // 1 regardless, and the class brush is not used for dialogs that reach this case.
            if (platform::QueryWindowDC(reinterpret_cast<HDC>(wParam), &target) && target.surface) {
                target.surface->FillColor(target.clip, GetSysColor(COLOR_3DFACE));
            }
            return 1;
        }
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// Ends the dialog without destroying it: the result is recorded, the window hidden, activation
// handed on, and a message posted. The result comes first so that a loop woken by any later step
// already finds it through GetDialogEndResult.
BOOL EndDialog(HWND hwnd, INT_PTR result) {
    {
        std::lock_guard lock(platform::Manager().Lock());
        platform::WindowObject* window = platform::Manager().Get(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Both fields change under one lock, so a reader cannot see the ended flag with a stale
        // result.
        window->dialogEnded = true;
        window->dialogResult = result;
    }
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Ending a dialog that is not active leaves the activation where it is.
    if (GetActiveWindow() == hwnd) {
        // The activation goes back to the owner, disabled by a modal run or not.
        if (HWND owner = GetWindow(hwnd, GW_OWNER)) {
            platform::ActivateWindow(owner, WA_ACTIVE);
        } else {
            platform::ActivateOtherWindow(hwnd);
        }
    }
    PostMessageW(hwnd, WM_NULL, 0, 0);  // wakes a modal loop waiting for messages
    return TRUE;
}
