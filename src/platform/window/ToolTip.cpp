// The tooltip control's window procedure.
#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/display/DeviceContextProvider.h"
#include "platform/window/CommCtrl.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Metrics.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/Paint.h"
#include "platform/window/SystemClasses.h"
#include "platform/window/Window.h"

namespace platform {
namespace {

// Both timers belong to the tip window itself, and WM_TIMER tells them apart by wParam.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
// The tip's size comes from fixed metrics: a narrow character is 7 pixels,
// a wide (CJK) one 14, a line 16 pixels high, 4 pixels of margin.
constexpr int kNarrowWidth = 7;
constexpr int kWideWidth = 14;
constexpr int kLineHeight = 16;
constexpr int kTipMargin = 4;
constexpr int kCursorHeight = 20;

// A tool is identified by window and id together. With TTF_IDISHWND the id is itself a window
// handle and the rectangle isn't used.
struct Tool {
    UINT flags = 0;
    HWND window = nullptr;
    UINT_PTR id = 0;
    RECT rect;
    std::wstring text;
};

// pending and shown are indexes into tools, -1 for none. Erasing a tool shifts the later ones, so
// both have to be reset whenever that happens.
struct ToolTipState {
    std::vector<Tool> tools;
    bool active = true;
    int maxWidth = -1;
    UINT initialDelay = 500;
    UINT autoPop = 5000;
    int pending = -1;  // the tool the pointer rests in
    int shown = -1;    // the tool whose tip is shown
};

std::mutex g_toolTipLock;
std::map<HWND, ToolTipState> g_states;  // guarded by g_toolTipLock

int CharWidth(wchar_t c) {
    return c >= 0x2E80 ? kWideWidth : kNarrowWidth;
}

// Lines of the text, wrapped at the maximum width when one is set.
std::vector<std::wstring> LayOut(const std::wstring& text, int maxWidth) {
    std::vector<std::wstring> lines;
    std::wstring line;
    int width = 0;
    for (wchar_t c : text) {
        if (c == L'\r') {
            continue;
        }
        // Without a maximum width a line feed stays in the line as an ordinary character, so the
        // result is a single line.
        if (c == L'\n' && maxWidth > 0) {
            lines.push_back(line);
            line.clear();
            width = 0;
            continue;
        }
        // Breaks between characters, not words: at a maximum of 20, "abcd" becomes "ab" and "cd",
        // since a third character would reach 21. The check for an empty line lets a character
        // wider than the maximum stand alone instead of putting a blank line before it.
        if (maxWidth > 0 && width + CharWidth(c) > maxWidth && !line.empty()) {
            lines.push_back(line);
            line.clear();
            width = 0;
        }
        line += c;
        width += CharWidth(c);
    }
    // Runs for empty text too, so the result has at least one line.
    lines.push_back(line);
    return lines;
}

SIZE TipSize(const std::wstring& text, int maxWidth) {
    int widest = 0;
    const auto lines = LayOut(text, maxWidth);
    for (const auto& line : lines) {
        int width = 0;
        for (wchar_t c : line) {
            width += CharWidth(c);
        }
        widest = std::max(widest, width);
    }
    return SIZE{widest + 2 * kTipMargin, static_cast<LONG>(lines.size()) * kLineHeight + 2 * kTipMargin};
}

bool ToolContains(const Tool& tool, HWND window, POINT point) {
    if (tool.flags & TTF_IDISHWND) {
        return reinterpret_cast<HWND>(tool.id) == window;
    }
    // The right and bottom edges are outside: with left 0 and right 10, x = 9 hits and x = 10
    // doesn't.
    return tool.window == window && point.x >= tool.rect.left && point.x < tool.rect.right &&
           point.y >= tool.rect.top && point.y < tool.rect.bottom;
}

// Resets the state and stops both timers, but leaves the window on screen. The caller holds
// g_toolTipLock and calls HideWindow once it has let go of it.
void Hide(HWND tip, ToolTipState& state) {
    state.pending = -1;
    state.shown = -1;
    KillTimer(tip, kShowTimer);
    KillTimer(tip, kPopTimer);
}

// Call without g_toolTipLock: ShowWindow can send messages back into ToolTipWindowProc, which
// takes that lock, and a std::mutex can't be locked twice by one thread.
void HideWindow(HWND tip) {
    if (IsWindowVisible(tip)) {
        ShowWindow(tip, SW_HIDE);
    }
}

// Turns the pending tool into the shown one and places the window. What it needs is copied under
// the lock, so that the window calls further down run without it.
void Show(HWND tip) {
    std::wstring text;
    int maxWidth = -1;
    UINT autoPop = 0;
    {
        std::lock_guard lock(g_toolTipLock);
        ToolTipState& state = g_states[tip];
        // The pointer may have left or the tip been switched off since the timer was set, so the
        // state is checked again here.
        if (!state.active || state.pending < 0 || state.pending >= static_cast<int>(state.tools.size())) {
            return;
        }
        state.shown = state.pending;
        text = state.tools[static_cast<std::size_t>(state.shown)].text;
        maxWidth = state.maxWidth;
        autoPop = state.autoPop;
    }
    if (text.empty()) {
        return;
    }
    const SIZE size = TipSize(text, maxWidth);
    POINT cursor;
    GetCursorPos(&cursor);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Keeps the tip within the screen's width: on a screen 1920 wide, a tip of 100 with the cursor
    // at 1900 starts at 1820. The inner max covers a tip wider than the screen, where std::clamp
    // would otherwise get an upper bound below its lower one.
    const int x = std::clamp<int>(cursor.x, 0, std::max<int>(0, screenWidth - size.cx));
    int y = cursor.y + kCursorHeight;
    // A tip that doesn't fit below the cursor goes above it: at height 1080, a cursor at 1060 and
    // a tip of 40 would end at 1120, so y becomes 1020.
    if (y + size.cy > screenHeight) {
        y = std::max<int>(0, cursor.y - size.cy);
    }
    SetWindowTextW(tip, text.c_str());
    SetWindowPos(tip, HWND_TOPMOST, x, y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(tip, nullptr, TRUE);
    SetTimer(tip, kPopTimer, autoPop, nullptr);
}

// Follows the mouse messages that the tools' windows pass on. Under the lock it only updates the
// state and notes what to do; hiding the window and starting the show timer come after.
void Relay(HWND tip, const MSG& msg) {
    bool hide = false;
    bool startTimer = false;
    UINT delay = 0;
    {
        std::lock_guard lock(g_toolTipLock);
        ToolTipState& state = g_states[tip];
        switch (msg.message) {
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
            case WM_NCLBUTTONDOWN:
                // Read before Hide, which sets both indexes to -1.
                hide = state.shown >= 0 || state.pending >= 0;
                Hide(tip, state);
                break;
            case WM_MOUSEMOVE: {
                const POINT point{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
                int found = -1;
                // Where tools overlap, the one added first wins.
                for (std::size_t i = 0; i < state.tools.size(); ++i) {
                    if (ToolContains(state.tools[i], msg.hwnd, point)) {
                        found = static_cast<int>(i);
                        break;
                    }
                }
                if (found < 0) {
                    hide = state.shown >= 0 || state.pending >= 0;
                    Hide(tip, state);
                } else if (found != state.shown && found != state.pending) {
                    hide = state.shown >= 0;
                    state.shown = -1;
                    state.pending = found;
                    startTimer = state.active;
                    delay = state.initialDelay;
                }
                break;
            }
            default:
                break;
        }
    }
    if (hide) {
        HideWindow(tip);
    }
    if (startTimer) {
        // Setting a timer whose id is already running replaces it, so going from one waiting tool
        // to another starts the delay over.
        SetTimer(tip, kShowTimer, delay, nullptr);
    }
}

LRESULT AddTool(HWND tip, const TOOLINFOW* info) {
    if (!info) {
        return FALSE;
    }
    Tool tool;
    tool.flags = info->uFlags;
    tool.window = info->hwnd;
    tool.id = info->uId;
    tool.rect = info->rect;
    // A resource id in place of a string is not loaded; the tool then has empty text, and Show
    // puts up no window for it.
    if (info->lpszText && !IS_INTRESOURCE(info->lpszText)) {
        tool.text = info->lpszText;
    }
    std::lock_guard lock(g_toolTipLock);
    // Not checked for duplicates: a second tool with the same window and id is added as well, and
    // FindTool returns the earlier one.
    g_states[tip].tools.push_back(tool);
    return TRUE;
}

// The caller holds g_toolTipLock, and the index is good only until the tools change. A null info
// gives -1, so a found index also means that info can be read.
int FindTool(ToolTipState& state, const TOOLINFOW* info) {
    if (!info) {
        return -1;
    }
    for (std::size_t i = 0; i < state.tools.size(); ++i) {
        if (state.tools[i].window == info->hwnd && state.tools[i].id == info->uId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The text of the tip the window shows and the width it wraps at.
bool ShownText(HWND tip, std::wstring& text, int& maxWidth) {
    std::lock_guard lock(g_toolTipLock);
    // Looks up with find, because operator[] would create a state for a window that has none.
    const auto it = g_states.find(tip);
    if (it == g_states.end() || it->second.shown < 0) {
        return false;
    }
    text = it->second.tools[static_cast<std::size_t>(it->second.shown)].text;
    maxWidth = it->second.maxWidth;
    return true;
}

void Paint(HWND tip) {
    PAINTSTRUCT paint;
    BeginPaint(tip, &paint);
    WindowDCTarget target;
    if (QueryWindowDC(paint.hdc, &target) && target.surface) {
        RECT whole{0, 0, target.surface->Width(), target.surface->Height()};
        // The frame is what remains of the first fill once the second has covered all but a
        // one-pixel edge: a 22 by 40 tip is refilled from 1,1 to 21,39.
        target.surface->FillColor(whole, GetSysColor(COLOR_INFOTEXT));
        RECT inner{1, 1, whole.right - 1, whole.bottom - 1};
        target.surface->FillColor(inner, GetSysColor(COLOR_INFOBK));
        std::wstring text;
        int maxWidth = -1;
        if (ShownText(tip, text, maxWidth)) {
            // With the drawing layer in place the window DC draws; a plain
            // surface handle cannot, and the tip keeps its empty frame.
            const HGDIOBJ oldFont = SelectObject(paint.hdc, GetStockObject(DEFAULT_GUI_FONT));
            SetBkMode(paint.hdc, TRANSPARENT);
            SetTextColor(paint.hdc, GetSysColor(COLOR_INFOTEXT));
            const std::vector<std::wstring> lines = LayOut(text, maxWidth);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                // Lines start at 4, 20, 36 and so on, matching the height TipSize reckoned with.
                TextOutW(paint.hdc, kTipMargin, kTipMargin + static_cast<int>(i) * kLineHeight,
                         lines[i].c_str(), static_cast<int>(lines[i].size()));
            }
            // The stock font is selected out again before EndPaint gives up the DC.
            if (oldFont) {
                SelectObject(paint.hdc, oldFont);
            }
        }
    }
    // Stands outside the surface check because BeginPaint has to be matched even when nothing was
    // drawn.
    EndPaint(tip, &paint);
}

}  // namespace

LRESULT ToolTipWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE: {
            std::lock_guard lock(g_toolTipLock);
            // Starts from fresh defaults, then goes on to DefWindowProcW, whose answer decides
            // whether creation continues.
            g_states[hwnd] = ToolTipState{};
            break;
        }
        case WM_NCDESTROY: {
            std::lock_guard lock(g_toolTipLock);
            g_states.erase(hwnd);
            break;
        }
        case WM_NCHITTEST:
            // Lets the mouse through to the window below, so a tip under the pointer doesn't take
            // the moves its tool needs.
            return HTTRANSPARENT;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_TIMER:
            // Window timers repeat until killed; killing first makes both of these fire once. It
            // has to precede Show, which sets the pop timer.
            KillTimer(hwnd, wParam);
            if (wParam == kShowTimer) {
                Show(hwnd);
            } else if (wParam == kPopTimer) {
                {
                    std::lock_guard lock(g_toolTipLock);
                    Hide(hwnd, g_states[hwnd]);
                }
                HideWindow(hwnd);
            }
            return 0;
        case TTM_RELAYEVENT:
            if (lParam) {
                Relay(hwnd, *reinterpret_cast<const MSG*>(lParam));
            }
            return 0;
        case TTM_ACTIVATE: {
            bool hide = false;
            {
                std::lock_guard lock(g_toolTipLock);
                ToolTipState& state = g_states[hwnd];
                state.active = wParam != 0;
                if (!state.active) {
                    Hide(hwnd, state);
                    hide = true;
                }
            }
            if (hide) {
                HideWindow(hwnd);
            }
            return 0;
        }
        case TTM_ADDTOOLW:
            return AddTool(hwnd, reinterpret_cast<const TOOLINFOW*>(lParam));
        case TTM_DELTOOLW: {
            bool hide = false;
            {
                std::lock_guard lock(g_toolTipLock);
                ToolTipState& state = g_states[hwnd];
                const int index = FindTool(state, reinterpret_cast<const TOOLINFOW*>(lParam));
                if (index >= 0) {
                    // Hide follows even when another tool's tip is up, since the indexes after the
                    // erased tool have shifted.
                    state.tools.erase(state.tools.begin() + index);
                    hide = true;
                    Hide(hwnd, state);
                }
            }
            if (hide) {
                HideWindow(hwnd);
            }
            return 0;
        }
        case TTM_NEWTOOLRECTW:
        case TTM_UPDATETIPTEXTW: {
            const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
            bool reshow = false;
            {
                std::lock_guard lock(g_toolTipLock);
                ToolTipState& state = g_states[hwnd];
                const int index = FindTool(state, info);
                if (index < 0) {
                    return 0;
                }
                Tool& tool = state.tools[static_cast<std::size_t>(index)];
                if (message == TTM_NEWTOOLRECTW) {
                    tool.rect = info->rect;
                } else {
                    // The string is copied, so the caller's buffer isn't needed after the message
                    // returns.
                    tool.text = info->lpszText && !IS_INTRESOURCE(info->lpszText) ? info->lpszText : L"";
                    reshow = state.shown == index;
                    if (reshow) {
                        // Show takes its tool from pending, so that is pointed at the shown tool.
                        // The tip is then measured again, placed at the current cursor and given a
                        // full pop time.
                        state.pending = index;
                    }
                }
            }
            if (reshow) {
                Show(hwnd);
            }
            return 0;
        }
        case TTM_GETTOOLCOUNT: {
            std::lock_guard lock(g_toolTipLock);
            return static_cast<LRESULT>(g_states[hwnd].tools.size());
        }
        case TTM_SETMAXTIPWIDTH: {
            std::lock_guard lock(g_toolTipLock);
            ToolTipState& state = g_states[hwnd];
            const int old = state.maxWidth;
            // Zero or a negative width turns wrapping off; the old value is answered, -1 if none
            // was set.
            state.maxWidth = static_cast<int>(lParam);
            return old;
        }
        case TTM_GETMAXTIPWIDTH: {
            std::lock_guard lock(g_toolTipLock);
            return g_states[hwnd].maxWidth;
        }
        case TTM_SETDELAYTIME: {
            std::lock_guard lock(g_toolTipLock);
            ToolTipState& state = g_states[hwnd];
            // Only the low word counts, read as signed: 0xFFFF becomes -1 and selects 500 ms, and
            // the longest delay is 32767 ms.
            const auto value = static_cast<int>(static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam))));
            const UINT delay = value < 0 ? 500u : static_cast<UINT>(value);
            if (wParam == TTDT_AUTOMATIC) {
                state.initialDelay = delay;
                // The automatic setting keeps the pop time at ten times the delay: 500 gives 5000,
                // the same pair a new state starts with.
                state.autoPop = delay * 10;
            } else if (wParam == TTDT_INITIAL) {
                state.initialDelay = delay;
            } else if (wParam == TTDT_AUTOPOP) {
                state.autoPop = delay;
            }
            return 0;
        }
        case TTM_POP: {
            {
                std::lock_guard lock(g_toolTipLock);
                // Also stops a show timer still running, so a tip that was only pending doesn't
                // appear afterwards.
                Hide(hwnd, g_states[hwnd]);
            }
            HideWindow(hwnd);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace platform
