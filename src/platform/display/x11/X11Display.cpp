/*
 * Puts the window layer's top-level windows on an X server and turns X events back into input,
 * focus, placement and state changes. TopLevelChanged mirrors a window's state into its X window
 * but leaves mapping to PollEvents, which a window thread runs to drain events, map windows that
 * are due and push dirty pictures. A watcher thread sleeps on the connection and wakes the window
 * threads when events wait. m_lock guards the window tables; calls that can run window procedures,
 * such as ShowWindow or SendMessageW, are made with it released, since they can lead back into
 * this class.
 */
#include "platform/display/x11/X11Display.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/Surface.h"
#include "platform/display/x11/X11Clipboard.h"
#include "platform/display/x11/X11FileChooser.h"
#include "platform/display/x11/X11FileDrops.h"
#include "platform/display/x11/X11Image.h"
#include "platform/display/x11/X11MessageBox.h"
#include "platform/display/x11/X11Monitors.h"
#include "platform/display/x11/X11TrayIcons.h"
#include "platform/display/x11/X11WindowManager.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiIcon.h"
#include "platform/string/Encoding.h"
#include "platform/thread/SignalStack.h"
#include "platform/window/Imm.h"
#include "platform/window/Input.h"
#include "platform/window/InputRouter.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowManager.h"
#include "platform/window/WindowObject.h"

// Xlib last: its macros (None, Status, Bool, ...) would spoil the headers above.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xrender.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

namespace platform {

// The text an input method is composing for one window, kept from its
// pre-edit callbacks; shown inline through the window layer's composition.
struct X11Display::PreeditState {
    // The whole composition so far. PreeditDraw edits ranges of it and routes it complete, so the
    // window layer need not apply the edits itself.
    std::wstring text;
    // Set by a draw and cleared by HandleKey when text arrives, so that committed text is routed
    // as the result of a composition and not as typed characters.
    bool composedSinceCommit = false;
};

namespace {

// Xlib's input methods follow LC_CTYPE: a program still in the "C" locale
// takes the user's, else UTF-8, so that composed text arrives at all.
void EnsureInputLocale() {
    // A null locale queries without changing anything. The returned string may be overwritten by
    // the next setlocale, so it is judged before that call.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    auto plain = [](const char* name) {
        return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
    };
    if (!plain(current)) {
        return;
    }
    const char* chosen = std::setlocale(LC_CTYPE, "");
    // plain() is true for a null name, so a setlocale that failed takes the same way as one that
    // gave "C": C.UTF-8 is tried next. If that is missing too, or Xlib does not support it, the
    // process goes back to "C".
    if (plain(chosen) || !XSupportsLocale()) {
        chosen = std::setlocale(LC_CTYPE, "C.UTF-8");
    }
    if (chosen == nullptr || !XSupportsLocale()) {
        std::setlocale(LC_CTYPE, "C");
    }
}

// The pre-edit callbacks get as client data the address of the PreeditState that
// CreateInputContext made. That state has to outlive the input context, which is why
// ForgetNativeWindow destroys the context first. Starting clears whatever an earlier composition
// left.
Bool PreeditStart(XIC, XPointer client, XPointer) {
    auto* state = reinterpret_cast<X11Display::PreeditState*>(client);
    state->text.clear();
    return -1;  // no limit on the pre-edit length
}

// Ends a composition: text still showing is cleared and the empty string routed, which takes the
// inline text away. With nothing showing, nothing is routed. composedSinceCommit stays as it was,
// so a commit that comes after this callback still counts as the composition's result.
Bool PreeditDone(XIC, XPointer client, XPointer) {
    auto* state = reinterpret_cast<X11Display::PreeditState*>(client);
    if (!state->text.empty()) {
        state->text.clear();
        RouteComposition(state->text);
    }
    return True;
}

// Applies one edit to the kept text: chg_length characters from chg_first on are replaced by the
// new text, and a null text is a pure deletion. With "abcd" kept, first 1, length 2 and "X" to
// insert, the result is "aXd", which is routed whole.
Bool PreeditDraw(XIC, XPointer client, XPointer data) {
    auto* state = reinterpret_cast<X11Display::PreeditState*>(client);
    const auto* draw = reinterpret_cast<const XIMPreeditDrawCallbackStruct*>(data);
    if (draw == nullptr) {
        return True;
    }
    std::wstring inserted;
    if (draw->text != nullptr) {
        // The flag says which member of the union holds the text. The wide form is taken with its
        // length; the multi-byte form is passed without it, because length counts characters and
        // not bytes.
        if (draw->text->encoding_is_wchar) {
            if (draw->text->string.wide_char != nullptr) {
                inserted.assign(draw->text->string.wide_char, draw->text->length);
            }
        } else if (draw->text->string.multi_byte != nullptr) {
            inserted = FromUtf8(draw->text->string.multi_byte);
        }
    }
    // Both numbers are clamped to the kept text, so that a range beyond its end cannot make
    // replace throw. With 3 characters kept, first 5 and length 4 become 3 and 0, which is an
    // append.
    const std::size_t first = std::min<std::size_t>(static_cast<std::size_t>(std::max(draw->chg_first, 0)),
                                                     state->text.size());
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(std::max(draw->chg_length, 0)),
                                                      state->text.size() - first);
    state->text.replace(first, length, inserted);
    state->composedSinceCommit = true;
    RouteComposition(state->text);
    return True;
}

// The caret's place inside the composition is not tracked; the callback is there because the
// pre-edit callback style wants the full set.
Bool PreeditCaret(XIC, XPointer, XPointer) {
    return True;
}

}  // namespace
namespace {

// How long the watcher waits before it looks at the connection again when
// the window threads have not yet taken what it woke them for.
constexpr int kWatchIntervalMs = 100;

// Xlib's default handler ends the program at a protocol error. This one prints a line and returns,
// so the failed request is lost and the program goes on. A handler must not make requests on the
// connection, so it does no more than look up the text and write it. Xlib ignores the returned
// value.
int LogXError(::Display* display, XErrorEvent* error) {
    char text[160] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "lumora x11: %s (request %d, resource 0x%lx)\n", text, error->request_code,
                 error->resourceid);
    return 0;
}

// The connection to the X server is gone: Xlib wants the program ended.
// Its own handler calls exit(), whose destructors would then wait for the
// watcher thread, which may itself wait for the display lock held by the
// thread that noticed: the program would hang instead of ending.
int OnConnectionLost(::Display*) {
    std::fprintf(stderr, "lumora x11: the connection to the X server was lost, ending\n");
    // Flushed by hand, since _Exit runs neither destructors nor the closing of streams.
    std::fflush(stderr);
    std::_Exit(1);
}

// The five values of the _MOTIF_WM_HINTS property in their order. They are longs because Xlib
// takes property data of format 32 as an array of long, even where a long has 64 bits.
struct MotifHints {
    unsigned long flags;
    unsigned long functions;
    unsigned long decorations;
    long inputMode;
    unsigned long status;
};

// Names over 63 characters are cut. The buffer starts zeroed, so a failed call gives an empty
// name, which matches none of the classes compared here.
std::wstring ClassNameOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

// Menus and tooltips pop up without the window manager.
bool IsOverrideRedirect(HWND hwnd, DWORD style, DWORD exStyle) {
    const std::wstring name = ClassNameOf(hwnd);
    if (name == L"#32768" || name == L"tooltips_class32") {
        return true;
    }
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so the comparison is with the whole
    // mask: a popup with a plain border still qualifies, one with a full caption goes through the
    // window manager.
    return (style & WS_POPUP) && (exStyle & WS_EX_NOACTIVATE) && (style & WS_CAPTION) != WS_CAPTION;
}

// Runs of consecutive symbols are mapped by their offset: XK_c is XK_a + 2 and gives 'A' + 2,
// which is 'C'. Both cases of a letter give the same key, and left and right modifiers fold into
// one. Zero means that there is no counterpart, upon which VirtualKeyOf tries other ways to name
// the key.
UINT VirtualKeyFromKeysym(KeySym sym) {
    if (sym >= XK_a && sym <= XK_z) {
        return static_cast<UINT>('A' + (sym - XK_a));
    }
    if (sym >= XK_A && sym <= XK_Z) {
        return static_cast<UINT>('A' + (sym - XK_A));
    }
    if (sym >= XK_0 && sym <= XK_9) {
        return static_cast<UINT>('0' + (sym - XK_0));
    }
    if (sym >= XK_F1 && sym <= XK_F24) {
        return static_cast<UINT>(VK_F1 + (sym - XK_F1));
    }
    if (sym >= XK_KP_0 && sym <= XK_KP_9) {
        return static_cast<UINT>(VK_NUMPAD0 + (sym - XK_KP_0));
    }
    switch (sym) {
        case XK_BackSpace: return VK_BACK;
        case XK_Tab: case XK_ISO_Left_Tab: return VK_TAB;
        case XK_Return: case XK_KP_Enter: return VK_RETURN;
        case XK_Shift_L: case XK_Shift_R: return VK_SHIFT;
        case XK_Control_L: case XK_Control_R: return VK_CONTROL;
        case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R: return VK_MENU;
        case XK_Pause: return VK_PAUSE;
        case XK_Caps_Lock: return VK_CAPITAL;
        case XK_Escape: return VK_ESCAPE;
        case XK_space: return VK_SPACE;
        case XK_Prior: case XK_KP_Prior: return VK_PRIOR;
        case XK_Next: case XK_KP_Next: return VK_NEXT;
        case XK_End: case XK_KP_End: return VK_END;
        case XK_Home: case XK_KP_Home: return VK_HOME;
        case XK_Left: case XK_KP_Left: return VK_LEFT;
        case XK_Up: case XK_KP_Up: return VK_UP;
        case XK_Right: case XK_KP_Right: return VK_RIGHT;
        case XK_Down: case XK_KP_Down: return VK_DOWN;
        case XK_Insert: case XK_KP_Insert: return VK_INSERT;
        case XK_Delete: case XK_KP_Delete: return VK_DELETE;
        case XK_KP_Multiply: return VK_MULTIPLY;
        case XK_KP_Add: return VK_ADD;
        case XK_KP_Subtract: return VK_SUBTRACT;
        case XK_KP_Decimal: return VK_DECIMAL;
        case XK_KP_Divide: return VK_DIVIDE;
        case XK_Num_Lock: return VK_NUMLOCK;
        case XK_semicolon: return VK_OEM_1;
        case XK_equal: return VK_OEM_PLUS;
        case XK_comma: return VK_OEM_COMMA;
        case XK_minus: return VK_OEM_MINUS;
        case XK_period: return VK_OEM_PERIOD;
        case XK_slash: return VK_OEM_2;
        case XK_grave: return VK_OEM_3;
        case XK_bracketleft: return VK_OEM_4;
        case XK_backslash: return VK_OEM_5;
        case XK_bracketright: return VK_OEM_6;
        case XK_apostrophe: return VK_OEM_7;
        case XK_plus: return VK_OEM_PLUS;
        default: return 0;
    }
}

// The key between the left Shift and Z on keyboards with 102 keys.
constexpr UINT kVirtualKeyOem102 = 0xE2;

// The virtual key at a place of the keyboard (XKB key name) on a US keyboard.
UINT UsVirtualKeyOfName(const char* name) {
    // An XKB key name fills up to four bytes and has no terminator when it uses all of them, so
    // its length is bounded by strnlen.
    const std::string place(name, strnlen(name, XkbKeyNameLength));
    struct Row {
        const char* prefix;
        std::vector<UINT> keys;  // from column 01
    };
    static const Row rows[] = {
        {"AE", {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', VK_OEM_MINUS, VK_OEM_PLUS}},
        {"AD", {'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', VK_OEM_4, VK_OEM_6}},
        {"AC", {'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', VK_OEM_1, VK_OEM_7, VK_OEM_5}},
        {"AB", {'Z', 'X', 'C', 'V', 'B', 'N', 'M', VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_2}},
    };
    const auto digit = [&](std::size_t at) {
        return std::isdigit(static_cast<unsigned char>(place[at])) != 0;
    };
    if (place.size() == 4 && digit(2) && digit(3)) {
        // "AC03" gives column 3 in the row "AC", so keys[2], which is 'D'. Column 00, or one past
        // the row's end, gives 0 instead of reading outside the row.
        const auto column = static_cast<std::size_t>((place[2] - '0') * 10 + (place[3] - '0'));
        for (const Row& row : rows) {
            if (place.compare(0, 2, row.prefix) == 0) {
                return column >= 1 && column <= row.keys.size() ? row.keys[column - 1] : 0;
            }
        }
    }
    if (place == "TLDE") {
        return VK_OEM_3;
    }
    if (place == "BKSL") {
        return VK_OEM_5;
    }
    if (place == "LSGT") {
        return kVirtualKeyOem102;
    }
    return 0;
}

// A key symbol the control keys and keypad keys use (0xFF00 to 0xFFFF).
bool IsFunctionKeysym(KeySym sym) {
    return sym >= 0xFF00 && sym <= 0xFFFF;
}

// Gives one UTF-16 unit per wchar_t, a surrogate pair above 0xFFFF. For 0x1F600 the rest after
// subtracting 0x10000 is 0xF600; its upper part 0x3D and its lower ten bits 0x200 give 0xD83D and
// 0xDE00.
std::wstring Utf16Of(std::uint32_t code) {
    if (code < 0x10000) {
        return std::wstring(1, static_cast<wchar_t>(code));
    }
    code -= 0x10000;
    return {static_cast<wchar_t>(0xD800 + (code >> 10)), static_cast<wchar_t>(0xDC00 + (code & 0x3FF))};
}

unsigned int FontCursorFor(std::uintptr_t id) {
    switch (id) {
        case 32513: return XC_xterm;               // IDC_IBEAM
        case 32514: return XC_watch;               // IDC_WAIT
        case 32515: return XC_crosshair;           // IDC_CROSS
        case 32642: return XC_bottom_right_corner; // IDC_SIZENWSE
        case 32643: return XC_bottom_left_corner;  // IDC_SIZENESW
        case 32644: return XC_sb_h_double_arrow;   // IDC_SIZEWE
        case 32645: return XC_sb_v_double_arrow;   // IDC_SIZENS
        case 32646: return XC_fleur;               // IDC_SIZEALL
        case 32648: return XC_X_cursor;            // IDC_NO
        case 32649: return XC_hand2;               // IDC_HAND
        case 32651: return XC_question_arrow;      // IDC_HELP
        default: return XC_left_ptr;
    }
}

// Rectangles of the pixels of `picture` whose alpha is above zero, row runs.
std::vector<XRectangle> OpaqueRuns(const Surface& picture, bool* anyClear) {
    // Every row is walked in alternating spans of clear and opaque pixels. A row with the alphas 0
    // 0 9 9 0 gives one rectangle at x 2 with width 2 and sets anyClear. Pixels with a low alpha
    // count as opaque, so soft edges stay part of the shape.
    std::vector<XRectangle> runs;
    *anyClear = false;
    for (int y = 0; y < picture.Height(); ++y) {
        int x = 0;
        while (x < picture.Width()) {
            while (x < picture.Width() && PixelAlpha(picture.Pixel(x, y)) == 0) {
                *anyClear = true;
                ++x;
            }
            const int start = x;
            while (x < picture.Width() && PixelAlpha(picture.Pixel(x, y)) != 0) {
                ++x;
            }
            if (x > start) {
                runs.push_back(XRectangle{static_cast<short>(start), static_cast<short>(y),
                                          static_cast<unsigned short>(x - start), 1});
            }
        }
    }
    return runs;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Taken from the steady clock, so that the age of a pending request does not jump when the
// system's time is set.
std::uint64_t TickMilliseconds() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// How long a geometry we asked for may stay unanswered before the window
// manager is taken to have dropped the request.
constexpr std::uint64_t kConfigureAnswerMs = 1000;

// The window type a compositing window manager goes by: menus, drop-down
// lists and tips are neither decorated nor animated like windows.
const char* WindowTypeOf(const std::wstring& className, bool overrideRedirect, DWORD style, DWORD exStyle,
                         HWND owner) {
    // The class names are tested before the flags: menus and tooltips are override-redirect as
    // well and would otherwise end as drop-down lists.
    if (className == L"#32768") {
        return "_NET_WM_WINDOW_TYPE_POPUP_MENU";
    }
    if (className == L"tooltips_class32") {
        return "_NET_WM_WINDOW_TYPE_TOOLTIP";
    }
    if (className == L"ComboLBox" || overrideRedirect) {
        return "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU";
    }
    if (exStyle & WS_EX_TOOLWINDOW) {
        return "_NET_WM_WINDOW_TYPE_UTILITY";
    }
    if (owner && (style & WS_CAPTION) == WS_CAPTION) {
        return "_NET_WM_WINDOW_TYPE_DIALOG";
    }
    return "_NET_WM_WINDOW_TYPE_NORMAL";
}

// The modifier keys released for the program when the keyboard leaves it.
constexpr UINT kModifierKeys[] = {VK_SHIFT, VK_CONTROL, VK_MENU};

}  // namespace

// XInitThreads has to come before other Xlib calls, since the watcher and the window threads share
// this connection. The result is null when the server cannot be reached; otherwise the new object
// owns the connection and closes it in its destructor.
std::unique_ptr<X11Display> X11Display::Open(const char* displayName) {
    XInitThreads();
    ::Display* display = XOpenDisplay(displayName);
    if (!display) {
        return nullptr;
    }
    return std::unique_ptr<X11Display>(new X11Display(display));
}

X11Display::X11Display(_XDisplay* display) : m_display(display) {
    XSetErrorHandler(LogXError);
    XSetIOErrorHandler(OnConnectionLost);
    m_screenNumber = DefaultScreen(m_display);
    m_root = RootWindow(m_display, m_screenNumber);
    m_visual = DefaultVisual(m_display, m_screenNumber);
    m_depth = DefaultDepth(m_display, m_screenNumber);

    // A compositing manager shows its presence by owning a selection named after the screen,
    // _NET_WM_CM_S0 for screen 0. Without an owner m_argbVisual is not set here, and layered
    // windows are then made on the default visual and shaped in Push.
    char selection[32];
    std::snprintf(selection, sizeof selection, "_NET_WM_CM_S%d", m_screenNumber);
    m_compositing = XGetSelectionOwner(m_display, Intern(selection)) != 0;
    XVisualInfo info;
    if (m_compositing && XMatchVisualInfo(m_display, m_screenNumber, 32, TrueColor, &info)) {
        m_argbVisual = info.visual;
        // A window whose visual differs from its parent's needs a colormap of its own visual. This
        // one is shared by the ARGB windows and freed in the destructor after them.
        m_argbColormap = XCreateColormap(m_display, m_root, info.visual, AllocNone);
    }

    m_clipboard = std::make_unique<X11Clipboard>(m_display, m_root);
    m_monitors = std::make_unique<X11Monitors>(m_display, m_screenNumber, m_root);
    // The locale and its modifiers have to be set before XOpenIM, which picks the input method by
    // them. When none opens, no window gets an input context and HandleKey reads text with
    // XLookupString.
    EnsureInputLocale();
    XSetLocaleModifiers("");
    m_inputMethod = XOpenIM(m_display, nullptr, nullptr, nullptr);
    m_trayIcons = std::make_unique<X11TrayIcons>(m_display, m_screenNumber, m_root);
    m_fileDrops = std::make_unique<X11FileDrops>(m_display);
    m_manager = std::make_unique<X11WindowManager>(m_display, m_screenNumber, m_root);
    // The window manager's active window tells when another program took over.
    XWindowAttributes rootAttributes{};
    XGetWindowAttributes(m_display, m_root, &rootAttributes);
    // XSelectInput replaces this client's whole mask for a window. What the objects made above may
    // have selected on the root is therefore read back and kept, with property changes added.
    XSelectInput(m_display, m_root, rootAttributes.your_event_mask | PropertyChangeMask);

    m_monitors->Read();

    // A byte in this pipe ends the watcher's poll. Close-on-exec keeps both ends out of programs
    // started later. The watcher starts last, because Watch uses the tray icons and the window
    // table; if the pipe cannot be made there is no watcher at all.
    if (pipe(m_stopPipe) == 0) {
        fcntl(m_stopPipe[0], F_SETFD, FD_CLOEXEC);
        fcntl(m_stopPipe[1], F_SETFD, FD_CLOEXEC);
        m_watcher = std::thread([this] {
            EnsureThreadSignalStack();
            Watch();
        });
    }
}

X11Display::~X11Display() {
    if (m_watcher.joinable()) {
        // The watcher may be waiting for a drain instead of sitting in poll. Setting m_drained
        // ends that wait at once, and the poll after it finds the byte in the pipe, so the join
        // does not have to sit out the interval.
        const char stop = 1;
        [[maybe_unused]] const ssize_t written = write(m_stopPipe[1], &stop, 1);
        {
            std::lock_guard lock(m_watchLock);
            m_drained = true;
        }
        m_drainedSignal.notify_all();
        m_watcher.join();
    }
    for (int fd : m_stopPipe) {
        if (fd >= 0) {
            close(fd);
        }
    }
    // Input contexts go before the windows they serve and before the input method that made them.
    // The connection is closed last, since the X objects above are released through it.
    for (auto& [xid, context] : m_inputContexts) {
        XDestroyIC(static_cast<XIC>(context));
    }
    m_trayIcons.reset();
    m_fileDrops.reset();
    for (auto& [hwnd, top] : m_windows) {
        if (top.xid) {
            XDestroyWindow(m_display, top.xid);
        }
    }
    for (auto& [id, cursor] : m_cursors) {
        XFreeCursor(m_display, cursor);
    }
    if (m_pictureCursor) {
        XFreeCursor(m_display, m_pictureCursor);
    }
    if (m_inputMethod) {
        XCloseIM(static_cast<XIM>(m_inputMethod));
    }
    if (m_argbColormap) {
        XFreeColormap(m_display, m_argbColormap);
    }
    m_clipboard.reset();
    XCloseDisplay(m_display);
}

// False has the server create an atom it does not know yet, so callers can compare and write the
// result without a test for None.
unsigned long X11Display::Intern(const char* name) const {
    return XInternAtom(m_display, name, False);
}

ScreenInfo X11Display::Screen() const {
    return m_monitors->Screen();
}

std::vector<DisplayMonitor> X11Display::Monitors() const {
    return m_monitors->Monitors();
}

// ---- The watcher ---------------------------------------------------------------

void X11Display::Watch() {
    const int connection = ConnectionNumber(m_display);
    for (;;) {
        {
            // After a wake the connection stays readable until a window thread has read it, so
            // polling again at once would spin. The watcher waits until PollEvents reports the
            // queue drained, or until the interval has passed in case no thread got to it.
            std::unique_lock lock(m_watchLock);
            m_drainedSignal.wait_for(lock, std::chrono::milliseconds(kWatchIntervalMs), [this] { return m_drained; });
        }
        pollfd fds[2] = {{connection, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        const int ready = poll(fds, 2, kWatchIntervalMs);
        // The stop pipe is looked at before the connection, so shutting down wins over waiting
        // events.
        if (fds[1].revents) {
            return;
        }
        // The window threads are woken before the watcher ends. The next of them to use the
        // connection meets the error inside Xlib, which then calls OnConnectionLost.
        if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR))) {
            std::fprintf(stderr, "lumora x11: the connection to the X server was lost\n");
            WakeWindowThreads();
            return;
        }
        // Events can lie in Xlib's own queue while the socket has nothing left to read: waiting
        // for a reply reads them in, and PollEvents leaves a key there while input is queued. Poll
        // alone would miss these.
        if ((ready > 0 && (fds[0].revents & POLLIN)) || XEventsQueued(m_display, QueuedAlready) > 0) {
            {
                std::lock_guard lock(m_watchLock);
                m_drained = false;
            }
            WakeWindowThreads();
        }
    }
}

void X11Display::WakeWindowThreads() {
    // A set, since a thread with several windows or icons needs one wake. The watcher does not
    // look whose event has come, so the owners of windows and of tray icons are all woken, after
    // m_lock is released.
    std::set<DWORD> threads = m_trayIcons->OwnerThreads();
    {
        std::lock_guard lock(m_lock);
        for (const auto& [hwnd, top] : m_windows) {
            threads.insert(top.thread);
        }
    }
    for (DWORD thread : threads) {
        WakeMessageQueue(thread);
    }
}

// ---- Top-level windows -----------------------------------------------------------

unsigned long X11Display::NativeWindow(HWND hwnd) const {
    std::lock_guard lock(m_lock);
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? 0 : it->second.xid;
}

// mapped is what we asked for, viewable what the server reported, pushedSinceMap says that a
// picture went out after that report, and a clear dirty flag that nothing was painted since.
// Together they mean that the window's present picture was sent while the server could show it.
bool X11Display::IsShownOnScreen(HWND hwnd) const {
    std::lock_guard lock(m_lock);
    auto it = m_windows.find(hwnd);
    return it != m_windows.end() && it->second.mapped && it->second.viewable && it->second.pushedSinceMap &&
           !it->second.dirty;
}

unsigned long X11Display::NativeTrayIcon(HWND window, UINT id) const {
    return m_trayIcons->NativeIcon(window, id);
}

std::string X11Display::TrayStatusItemService(HWND window, UINT id) const {
    return m_trayIcons->StatusItemService(window, id);
}

bool X11Display::TrayIconAdded(const TrayIcon& icon) {
    const bool added = m_trayIcons->Add(icon);
    if (added) {
        WakeMessageQueue(GetWindowThreadProcessId(icon.window, nullptr));
    }
    return added;
}

void X11Display::TrayIconChanged(const TrayIcon& icon) {
    m_trayIcons->Change(icon);
}

void X11Display::TrayIconRemoved(HWND window, UINT id) {
    m_trayIcons->Remove(window, id);
}

// Null means that the X window is none of our top-level windows. CheckFocusLeft and the watch on
// the active window read this as a window of another program.
HWND X11Display::FindWindow(unsigned long xid) const {
    std::lock_guard lock(m_lock);
    auto it = m_byNative.find(xid);
    return it == m_byNative.end() ? nullptr : it->second;
}

// Called with m_lock held, for a window's first showing and by RemakeWithArgbVisual; top.rect and
// top.thread must be set by then. The hints and properties are written while the window is
// unmapped, so that the window manager finds them when it maps. The mapping itself is left to
// SyncOwnWindows.
void X11Display::CreateNativeWindow(HWND hwnd, TopLevel& top, DWORD style, DWORD exStyle, HWND owner,
                                    const std::wstring& title) {
    const bool overrideRedirect = IsOverrideRedirect(hwnd, style, exStyle);
    top.overrideRedirect = overrideRedirect;
    top.argb = m_argbVisual && (exStyle & WS_EX_LAYERED);
    XSetWindowAttributes attributes{};
    unsigned long mask = CWEventMask | CWOverrideRedirect | CWBackPixmap | CWBorderPixel | CWBitGravity;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                            KeyReleaseMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask;
    attributes.override_redirect = overrideRedirect ? True : False;
    attributes.background_pixmap = 0;  // None: no flash of background before the first push
    // The border pixel, and below the colormap, must be given for a window of another depth than
    // the root: the defaults copy from the parent, which the server refuses with BadMatch when the
    // depths differ.
    attributes.border_pixel = 0;
    // On a resize the old contents stay at the top left, where they would otherwise be thrown away
    // until the next push.
    attributes.bit_gravity = NorthWestGravity;
    if (top.argb) {
        attributes.colormap = m_argbColormap;
        mask |= CWColormap;
    }
    // X refuses a window without width or height, so an empty rectangle becomes one pixel in that
    // direction. MoveResize does the same.
    const int width = std::max<int>(top.rect.right - top.rect.left, 1);
    const int height = std::max<int>(top.rect.bottom - top.rect.top, 1);
    top.xid = XCreateWindow(m_display, m_root, top.rect.left, top.rect.top, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, top.argb ? 32 : m_depth, InputOutput,
                            static_cast<Visual*>(top.argb ? m_argbVisual : m_visual), mask, &attributes);
    m_byNative[top.xid] = hwnd;

    // Placed where the window says, undecorated (frames are drawn by the window layer).
    XSizeHints* sizeHints = XAllocSizeHints();
    // Static gravity: the window itself, not the window manager's frame, stands
    // at the place asked for; a frame's border would otherwise shift it.
    sizeHints->flags = USPosition | PPosition | USSize | PSize | PWinGravity;
    sizeHints->win_gravity = StaticGravity;
    sizeHints->x = top.rect.left;
    sizeHints->y = top.rect.top;
    sizeHints->width = width;
    sizeHints->height = height;
    XSetWMNormalHints(m_display, top.xid, sizeHints);
    XFree(sizeHints);
    const MotifHints motif{2, 0, 0, 0, 0};  // MWM_HINTS_DECORATIONS, none
    const Atom motifAtom = Intern("_MOTIF_WM_HINTS");
    XChangeProperty(m_display, top.xid, motifAtom, motifAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&motif), 5);
    XWMHints* wmHints = XAllocWMHints();
    wmHints->flags = InputHint;
    // A window that declines activation tells the window manager not to hand it the keyboard.
    wmHints->input = (exStyle & WS_EX_NOACTIVATE) ? False : True;
    XSetWMHints(m_display, top.xid, wmHints);
    XFree(wmHints);
    XClassHint classHint{const_cast<char*>("lumora"), const_cast<char*>("Lumora")};
    XSetClassHint(m_display, top.xid, &classHint);
    Atom protocols[] = {Intern("WM_DELETE_WINDOW")};
    XSetWMProtocols(m_display, top.xid, protocols, 1);
    // Held in a long because Xlib reads format 32 data as longs; where those have 64 bits, it
    // would read past the end of an int.
    const long pid = getpid();
    XChangeProperty(m_display, top.xid, Intern("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);

    m_manager->SetTitle(top.xid, title);
    top.title = title;
    m_manager->SetWindowType(top.xid, WindowTypeOf(ClassNameOf(hwnd), overrideRedirect, style, exStyle, owner));
    if (owner) {
        // Window managers keep a transient window with the one it belongs to. An owner without an
        // X window of its own is left out, since there is nothing to name.
        auto it = m_windows.find(GetAncestor(owner, GA_ROOT));
        if (it != m_windows.end() && it->second.xid) {
            XSetTransientForHint(m_display, top.xid, it->second.xid);
        }
    }
    std::vector<Atom> states;
    // An owned window stays off the taskbar unless it asks to be there with WS_EX_APPWINDOW; a
    // tool window stays off even then.
    if ((exStyle & WS_EX_TOOLWINDOW) || (owner && !(exStyle & WS_EX_APPWINDOW))) {
        states.push_back(Intern("_NET_WM_STATE_SKIP_TASKBAR"));
    }
    if (exStyle & WS_EX_TOPMOST) {
        states.push_back(Intern("_NET_WM_STATE_ABOVE"));
        top.topmost = true;
    }
    if (IsZoomed(hwnd)) {
        states.push_back(Intern("_NET_WM_STATE_MAXIMIZED_VERT"));
        states.push_back(Intern("_NET_WM_STATE_MAXIMIZED_HORZ"));
        top.maximised = true;
    }
    // For a window not yet mapped the states are written into the property directly; later changes
    // go through ChangeStates. The flags set in top above keep TopLevelChanged from asking for the
    // same states again.
    if (!states.empty()) {
        XChangeProperty(m_display, top.xid, Intern("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
    }

    if (m_inputMethod) {
        XIC context = static_cast<XIC>(CreateInputContext(top.xid));
        if (context) {
            m_inputContexts[top.xid] = context;
            // The input method names the events it needs to see on this window. They are added to
            // our own mask, which has to be repeated because XSelectInput replaces the old one.
            long filterMask = 0;
            XGetICValues(context, XNFilterEvents, &filterMask, nullptr);
            XSelectInput(m_display, top.xid, attributes.event_mask | filterMask);
        }
    }
    if (m_currentCursor) {
        XDefineCursor(m_display, top.xid, m_currentCursor);
    }
    m_fileDrops->Advertise(top.xid);
}

// Called with m_lock held. Each state is compared with the one last sent, so a call that finds
// nothing changed makes no request.
void X11Display::ApplyState(HWND hwnd, TopLevel& top, DWORD exStyle, bool topmost) {
    (void)hwnd;
    if (topmost != top.topmost) {
        top.topmost = topmost;
        m_manager->ChangeStates(top.xid, top.viewable, topmost, {"_NET_WM_STATE_ABOVE"});
    }
    // Window opacity for a compositing manager.
    BYTE alpha = 255;
    COLORREF key = 0;
    DWORD flags = 0;
    // Whole-window opacity goes to layered windows with LWA_ALPHA on the default visual. The other
    // cases are set back to 255, an ARGB window among them, as its pixels carry their own alpha.
    // This also undoes a value the call above may have left in alpha.
    if ((exStyle & WS_EX_LAYERED) && GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags) && (flags & LWA_ALPHA) &&
        !top.argb) {
        // Applied by the compositor to the whole window.
    } else {
        alpha = 255;
    }
    if (alpha != top.opacity) {
        top.opacity = alpha;
        const Atom opacity = Intern("_NET_WM_WINDOW_OPACITY");
        if (alpha == 255) {
            XDeleteProperty(m_display, top.xid, opacity);
        } else {
            // Repeats the byte over all 32 bits, so that the range of the property is filled:
            // alpha 128 is 0x80 and gives 0x80808080. Full opacity is expressed by having no
            // property.
            const unsigned long value = static_cast<unsigned long>(alpha) * 0x01010101UL;
            XChangeProperty(m_display, top.xid, opacity, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&value), 1);
        }
    }
}

// Brings the X window in line with the window layer by comparing the present state with the one
// last sent. Child windows and handles no longer valid are ignored. The order of steps counts: the
// X window and its visual first, then maximising before placing, then mapping or hiding, and
// activation last.
void X11Display::TopLevelChanged(HWND hwnd) {
    if (!IsWindow(hwnd) || GetAncestor(hwnd, GA_ROOT) != hwnd) {
        return;
    }
    const bool visible = IsWindowVisible(hwnd) != FALSE;
    const bool iconic = IsIconic(hwnd) != FALSE;
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
    const HWND owner = GetWindow(hwnd, GW_OWNER);
    const DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
    const HWND foreground = GetForegroundWindow();
    bool known = false;
    {
        std::lock_guard lock(m_lock);
        known = m_windows.count(hwnd) != 0;
    }
    std::wstring title;
    // The title is read before m_lock is taken, since asking for it may run the window's
    // procedure, which can call back here. It is fetched for a window about to be created on its
    // own thread; in other cases the title starts empty and SyncTitle sends it once it finds the
    // difference.
    if (!known && visible && thread == CurrentThreadId()) {
        wchar_t text[256] = {};
        GetWindowTextW(hwnd, text, 256);
        title = text;
    }

    std::lock_guard lock(m_lock);
    auto found = m_windows.find(hwnd);
    if (found == m_windows.end()) {
        if (!visible) {
            return;  // an X window only once it is shown
        }
        found = m_windows.emplace(hwnd, TopLevel{}).first;
        found->second.thread = thread;
        found->second.rect = rect;
        CreateNativeWindow(hwnd, found->second, style, exStyle, owner, title);
    }
    TopLevel& top = found->second;
    // The second test makes this a one-way step: a window that turned layered is remade on the
    // ARGB visual, while an ARGB window that stopped being layered keeps the visual it has.
    if (top.argb != (m_argbVisual && (exStyle & WS_EX_LAYERED)) && (exStyle & WS_EX_LAYERED)) {
        RemakeWithArgbVisual(hwnd, top, style, exStyle, owner);
    }
    // Maximised and restored before the new place is asked for: the window
    // manager keeps the place the window had when it was maximised, and
    // gives it back when restored.
    const bool zoomed = IsZoomed(hwnd) != FALSE;
    if (!iconic && zoomed != top.maximised) {
        top.maximised = zoomed;
        m_manager->ChangeStates(top.xid, top.viewable, zoomed,
                                {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
    }
    // A minimised window keeps its X window where it was: the window
    // layer's parking place is no place on the screen.
    if (!iconic && !SameRect(rect, top.rect)) {
        // Worked out before MoveResize, which overwrites top.rect. A new size needs a new picture;
        // a plain move keeps the contents.
        const bool resized = rect.right - rect.left != top.rect.right - top.rect.left ||
                             rect.bottom - rect.top != top.rect.bottom - top.rect.top;
        MoveResize(top, rect);
        if (resized) {
            top.dirty = true;
        }
    }
    ApplyState(hwnd, top, exStyle, (exStyle & WS_EX_TOPMOST) != 0);
    if (visible && iconic && !top.iconified) {
        // Noted before the window manager is asked, so that the WM_STATE change this causes is not
        // taken by HandleStateChange for the user's doing. A window minimised before it was mapped
        // just loses its due mapping; restoring it makes the mapping due again.
        top.iconified = true;
        top.mapDue = false;
        if (top.mapped) {
            m_manager->Iconify(top.xid);
        }
    } else if (visible && !iconic && (!top.mapped || top.iconified)) {
        // Mapped at the end of its thread's turn: a window shown and hidden
        // again meanwhile (prepared hidden) never reaches the screen.
        top.mapDue = true;
        WakeMessageQueue(top.thread);
    } else if (!visible) {
        top.mapDue = false;
        top.iconified = false;
        if (top.mapped) {
            // Cleared before the withdrawal, because UnmapNotify takes an unmap of a window still
            // marked as mapped for a minimising from outside.
            top.mapped = false;
            m_manager->Withdraw(top.xid);
        }
    }
    // Activation by the window layer brings the window forward with the
    // keyboard, unless another program has it: as on any desktop, a program
    // in the background does not take the keyboard from the one the user
    // went to (a click on our window asks for it again, see ActivateByClick).
    if (foreground == hwnd && m_foreground != hwnd && top.viewable && !(exStyle & WS_EX_NOACTIVATE) &&
        m_appActive) {
        unsigned long current = 0;
        if (auto it = m_windows.find(m_foreground); m_foreground && it != m_windows.end()) {
            current = it->second.xid;
        }
        m_manager->Activate(top.xid, m_userTime, current);
    }
    // Kept even when nothing was asked for, so that later changes to the same foreground window do
    // not ask for the keyboard again.
    m_foreground = foreground;
    XFlush(m_display);
}

// Notes the requested place in top.rect and in top.configures. The ConfigureNotify that answers it
// is recognised by this in IsAnswerToOwnConfigure and not handed to the window layer as a move by
// the user.
void X11Display::MoveResize(TopLevel& top, const RECT& rect) {
    top.rect = rect;
    const int width = std::max<int>(rect.right - rect.left, 1);
    const int height = std::max<int>(rect.bottom - rect.top, 1);
    XMoveResizeWindow(m_display, top.xid, rect.left, rect.top, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    const std::uint64_t now = TickMilliseconds();
    // Old requests are dropped first: a window manager may ignore one, and an entry left behind
    // could swallow a later move made by the user.
    std::erase_if(top.configures, [now](const auto& asked) { return now - asked.second > kConfigureAnswerMs; });
    // Recorded with the size as clamped, since the answer reports that one: an empty rectangle
    // comes back as 1 by 1.
    top.configures.emplace_back(RECT{rect.left, rect.top, rect.left + width, rect.top + height}, now);
    // The place the window manager keeps for a window it maps again.
    if (!top.overrideRedirect) {
        XSizeHints* hints = XAllocSizeHints();
        hints->flags = USPosition | PPosition | USSize | PSize | PWinGravity;
        hints->win_gravity = StaticGravity;
        hints->x = rect.left;
        hints->y = rect.top;
        hints->width = width;
        hints->height = height;
        XSetWMNormalHints(m_display, top.xid, hints);
        XFree(hints);
    }
}

// True means that the event is no news. A match also removes the older requests before it: with A,
// B and C pending, an answer equal to B leaves C. Like MoveResize it first drops requests that
// have waited too long.
bool X11Display::IsAnswerToOwnConfigure(TopLevel& top, const RECT& now) {
    const std::uint64_t tick = TickMilliseconds();
    std::erase_if(top.configures, [tick](const auto& asked) { return tick - asked.second > kConfigureAnswerMs; });
    for (std::size_t i = 0; i < top.configures.size(); ++i) {
        if (SameRect(top.configures[i].first, now)) {
            top.configures.erase(top.configures.begin(), top.configures.begin() + static_cast<long>(i) + 1);
            return true;
        }
    }
    if (top.configures.empty()) {
        return false;
    }
    // The window manager changed what we asked for: its answer counts once
    // nothing else of ours is on the way.
    top.configures.erase(top.configures.begin());
    // An answer that fits none has used up the oldest request. If two were pending, one is left
    // and the event is still ignored, as another answer is due. If one was pending, the list is
    // now empty and false lets the caller follow the window manager's geometry.
    return !top.configures.empty();
}

// Called with m_lock held, while m_windows still has the entry, since the filter on m_stacking
// looks it up. The input context goes before the pre-edit state its callbacks point to. Destroying
// the X window is left to the caller.
void X11Display::ForgetNativeWindow(unsigned long xid) {
    if (auto context = m_inputContexts.find(xid); context != m_inputContexts.end()) {
        XDestroyIC(static_cast<XIC>(context->second));
        m_inputContexts.erase(context);
    }
    m_preedits.erase(xid);
    m_spots.erase(xid);
    // With m_grabbed at 0, SyncCapture grabs again if the capture still stands, for instance on
    // the X window that replaces this one.
    if (m_grabbed == xid) {
        XUngrabPointer(m_display, CurrentTime);
        m_grabbed = 0;
    }
    m_byNative.erase(xid);
    std::erase_if(m_stacking, [&](HWND hwnd) {
        auto it = m_windows.find(hwnd);
        return it == m_windows.end() || it->second.xid == xid;
    });
}

void X11Display::RemakeWithArgbVisual(HWND hwnd, TopLevel& top, DWORD style, DWORD exStyle, HWND owner) {
    // The visual of an X window is fixed when it is made: a window that
    // turned layered gets a new one, shown again if the old one was.
    const ::Window old = top.xid;
    const bool wasShown = top.mapped && !top.iconified;
    ForgetNativeWindow(old);
    XDestroyWindow(m_display, old);
    const std::wstring title = top.title;
    TopLevel remade;
    remade.thread = top.thread;
    remade.rect = top.rect;
    // A fresh entry resets what described the old X window, such as its mapping, shape and
    // opacity, while thread, place and title are carried over. It is assigned in place, so the
    // caller's reference stays good and TopLevelChanged goes on to send the remaining state to the
    // new window.
    top = remade;
    CreateNativeWindow(hwnd, top, style, exStyle, owner, title);
    top.mapDue = wasShown;
    WakeMessageQueue(top.thread);
}

// Marks the window and wakes its thread; the picture is made in that thread's PollEvents. Several
// paints within one turn therefore cost one push.
void X11Display::TopLevelPainted(HWND hwnd) {
    std::lock_guard lock(m_lock);
    auto it = m_windows.find(hwnd);
    if (it != m_windows.end()) {
        it->second.dirty = true;
        WakeMessageQueue(it->second.thread);
    }
}

// Gives the new context, or null, in which case the window goes without one and its keys are read
// with XLookupString.
void* X11Display::CreateInputContext(unsigned long xid) {
    // On-the-spot composition when the input method offers it: its pre-edit
    // shows inline in the focus window; otherwise only committed text arrives.
    XIMStyles* styles = nullptr;
    bool onTheSpot = false;
    if (!XGetIMValues(static_cast<XIM>(m_inputMethod), XNQueryInputStyle, &styles, nullptr) && styles) {
        for (unsigned short i = 0; i < styles->count_styles; ++i) {
            if (styles->supported_styles[i] == (XIMPreeditCallbacks | XIMStatusNothing)) {
                onTheSpot = true;
            }
        }
        XFree(styles);
    }
    if (onTheSpot) {
        // The callbacks keep this address for as long as the context lives. Moving the unique_ptr
        // into m_preedits does not move the state itself. If the context cannot be made, the state
        // is freed at the end of this block and the plain style is tried below.
        auto state = std::make_unique<PreeditState>();
        const auto client = reinterpret_cast<XPointer>(state.get());
        XICCallback start{client, &PreeditStart};
        XICCallback done{client, &PreeditDone};
        XICCallback draw{client, &PreeditDraw};
        XICCallback caret{client, &PreeditCaret};
        XVaNestedList preedit = XVaCreateNestedList(0, XNPreeditStartCallback, &start, XNPreeditDoneCallback, &done,
                                                    XNPreeditDrawCallback, &draw, XNPreeditCaretCallback, &caret,
                                                    nullptr);
        XIC context = XCreateIC(static_cast<XIM>(m_inputMethod), XNInputStyle, XIMPreeditCallbacks | XIMStatusNothing,
                                XNClientWindow, xid, XNFocusWindow, xid, XNPreeditAttributes, preedit, nullptr);
        XFree(preedit);
        if (context) {
            m_preedits[xid] = std::move(state);
            return context;
        }
    }
    return XCreateIC(static_cast<XIM>(m_inputMethod), XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                     XNClientWindow, xid, XNFocusWindow, xid, nullptr);
}

// A window that was never shown has no entry and needs nothing. Otherwise the input context is
// destroyed while its X window still exists, and the entry is erased after ForgetNativeWindow,
// which still looks it up.
void X11Display::TopLevelDestroyed(HWND hwnd) {
    std::lock_guard lock(m_lock);
    auto it = m_windows.find(hwnd);
    if (it == m_windows.end()) {
        return;
    }
    const ::Window xid = it->second.xid;
    ForgetNativeWindow(xid);
    m_windows.erase(it);
    XDestroyWindow(m_display, xid);
    XFlush(m_display);
}

// Tells the input method where text is being typed. The caret comes in screen coordinates and is
// made relative to the top-level window: with the window at 100,50 and a caret whose left is 130
// and bottom 90, the spot is 30,40. Windows without an input context are skipped.
void X11Display::CaretMoved(HWND hwnd, const RECT& caret) {
    const HWND root = GetAncestor(hwnd, GA_ROOT);
    std::lock_guard lock(m_lock);
    auto it = m_windows.find(root);
    if (it == m_windows.end() || !it->second.xid) {
        return;
    }
    const ::Window xid = it->second.xid;
    auto context = m_inputContexts.find(xid);
    if (context == m_inputContexts.end()) {
        return;
    }
    // The spot is where pre-edit text would start: the caret's bottom left,
    // so that candidates show below the line being typed.
    const POINT spot{caret.left - it->second.rect.left, caret.bottom - it->second.rect.top};
    // An unchanged spot is not sent again, so a caret reported repeatedly at one place makes no
    // traffic.
    auto known = m_spots.find(xid);
    if (known != m_spots.end() && known->second.x == spot.x && known->second.y == spot.y) {
        return;
    }
    m_spots[xid] = spot;
    // X points have 16 bits. The clamp keeps a caret far outside from wrapping round to the
    // opposite side.
    XPoint location{static_cast<short>(std::clamp<LONG>(spot.x, SHRT_MIN, SHRT_MAX)),
                    static_cast<short>(std::clamp<LONG>(spot.y, SHRT_MIN, SHRT_MAX))};
    XVaNestedList attributes = XVaCreateNestedList(0, XNSpotLocation, &location, nullptr);
    XSetICValues(static_cast<XIC>(context->second), XNPreeditAttributes, attributes, nullptr);
    XFree(attributes);
    XFlush(m_display);
}

std::optional<POINT> X11Display::SpotLocation(HWND hwnd) const {
    std::lock_guard lock(m_lock);
    auto it = m_windows.find(hwnd);
    if (it == m_windows.end()) {
        return std::nullopt;
    }
    auto spot = m_spots.find(it->second.xid);
    return spot == m_spots.end() ? std::nullopt : std::optional<POINT>(spot->second);
}

// Builds the cursor through the render extension, from an image over a pixmap and a picture. It
// gives 0 when the format or the image cannot be had, and CursorChanged then falls back to a font
// cursor. The steps in between are freed here, the cursor itself is the caller's to free.
unsigned long X11Display::MakePictureCursor(const gdi::GdiIcon& picture) {
    XRenderPictFormat* format = XRenderFindStandardFormat(m_display, PictStandardARGB32);
    if (!format) {
        return 0;
    }
    const auto width = static_cast<unsigned>(picture.Width());
    const auto height = static_cast<unsigned>(picture.Height());
    XImage* image = XCreateImage(m_display, nullptr, 32, ZPixmap, 0, nullptr, width, height, 32, 0);
    if (!image) {
        return 0;
    }
    // From malloc, because XDestroyImage releases the pixel data with free. That also covers the
    // failure below, where data is null.
    image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * height));
    if (!image->data) {
        XDestroyImage(image);
        return 0;
    }
    // The picture is premultiplied ARGB already, as the render extension takes it.
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            XPutPixel(image, static_cast<int>(x), static_cast<int>(y),
                      picture.Pixels()[static_cast<std::size_t>(y) * width + x]);
        }
    }
    const Pixmap pixmap = XCreatePixmap(m_display, DefaultRootWindow(m_display), width, height, 32);
    const GC gc = XCreateGC(m_display, pixmap, 0, nullptr);
    XPutImage(m_display, pixmap, gc, image, 0, 0, 0, 0, width, height);
    XFreeGC(m_display, gc);
    XDestroyImage(image);
    const Picture source = XRenderCreatePicture(m_display, pixmap, format, 0, nullptr);
    const Cursor shape = XRenderCreateCursor(m_display, source, static_cast<unsigned>(picture.HotX()),
                                             static_cast<unsigned>(picture.HotY()));
    XRenderFreePicture(m_display, source);
    XFreePixmap(m_display, pixmap);
    return shape;
}

void X11Display::CursorChanged(HCURSOR cursor) {
    std::lock_guard lock(m_lock);
    const auto id = reinterpret_cast<std::uintptr_t>(cursor);
    // Zero and the numbers in this range are identifiers of system cursors, not handles to
    // pictures, so they are not passed to IconFromHandle.
    const bool system = id == 0 || (id >= 32512 && id <= 32651);
    const gdi::GdiIcon* picture = system ? nullptr : gdi::IconFromHandle(cursor);
    // The program's own cursors are drawn from their pictures; anything else
    // shows the system cursor of its number (the arrow when unknown).
    Cursor shape = picture && picture->IsCursor() ? MakePictureCursor(*picture) : 0;
    const bool own = shape != 0;
    if (!own) {
        // Font cursors are made once for each id and kept until the destructor. A new id gets 0
        // from the map, which marks its cursor as still to be made.
        Cursor& font = m_cursors[id];
        if (!font) {
            font = XCreateFontCursor(m_display, FontCursorFor(id));
        }
        shape = font;
        if (shape == m_currentCursor) {
            return;
        }
    }
    for (const auto& [hwnd, top] : m_windows) {
        XDefineCursor(m_display, top.xid, shape);
    }
    // Freed after the windows were given the new shape. m_pictureCursor holds the one picture
    // cursor in use, while a font cursor stays in m_cursors and must not be freed here, hence the
    // 0 below. m_currentCursor is also what CreateNativeWindow gives to windows made later.
    if (m_pictureCursor) {
        XFreeCursor(m_display, m_pictureCursor);
    }
    m_pictureCursor = own ? shape : 0;
    m_currentCursor = shape;
    XFlush(m_display);
}

// ---- Painting ----------------------------------------------------------------------

void X11Display::Push(HWND hwnd) {
    // Composed outside our lock: it may run paints, which call back.
    const Surface picture = CaptureWindow(hwnd);
    std::lock_guard lock(m_lock);
    auto it = m_windows.find(hwnd);
    // Looked up after composing, as the window may have gone meanwhile.
    if (it == m_windows.end() || picture.IsEmpty()) {
        return;
    }
    TopLevel& top = it->second;
    // Cleared for an unmapped window too: SyncOwnWindows marks it dirty again when it maps it.
    top.dirty = false;
    if (!top.mapped) {
        return;
    }
    PutSurface(m_display, top.xid, top.argb ? m_argbVisual : m_visual, top.argb ? 32 : m_depth, picture);

    // Transparent pixels: cut out of the window without a compositor; with
    // one they blend, and only the input region follows them.
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
    bool anyClear = false;
    const std::vector<XRectangle> runs = OpaqueRuns(picture, &anyClear);
    // top.shaped remembers that the window was cut. The first picture without clear pixels after
    // that gets the full rectangle back through a null mask; windows that had no holes before and
    // have none now make no request.
    if (!top.argb && (anyClear || top.shaped)) {
        if (anyClear) {
            XShapeCombineRectangles(m_display, top.xid, ShapeBounding, 0, 0,
                                    const_cast<XRectangle*>(runs.data()), static_cast<int>(runs.size()), ShapeSet,
                                    Unsorted);
        } else {
            XShapeCombineMask(m_display, top.xid, ShapeBounding, 0, 0, 0, ShapeSet);
        }
        top.shaped = anyClear;
    }
    const bool clickThrough = (exStyle & WS_EX_LAYERED) && (exStyle & WS_EX_TRANSPARENT);
    // The input region decides which pixels take the pointer. No rectangles at all make a window
    // fully click-through; an ARGB picture with holes takes clicks on its opaque runs, and the
    // rest falls to what lies beneath. When neither holds any longer, a null mask gives the whole
    // window back.
    const bool inputShape = clickThrough || (top.argb && anyClear);
    if (inputShape) {
        XShapeCombineRectangles(m_display, top.xid, ShapeInput, 0, 0,
                                clickThrough ? nullptr : const_cast<XRectangle*>(runs.data()),
                                clickThrough ? 0 : static_cast<int>(runs.size()), ShapeSet, Unsorted);
    } else if (top.inputShaped) {
        XShapeCombineMask(m_display, top.xid, ShapeInput, 0, 0, 0, ShapeSet);
    }
    top.inputShaped = inputShape;
    XSync(m_display, False);
    // What is drawn to a window the server does not show yet is lost, so such a push does not
    // count. MapNotify marks the window dirty for another one.
    if (top.viewable) {
        top.pushedSinceMap = true;
    }
}

// ---- Events ------------------------------------------------------------------------

void X11Display::SyncOwnWindows() {
    // Handles the calling thread's windows alone, so that each is mapped at the end of its owner's
    // turn. A window made due by TopLevelChanged is checked once more here, since it may have been
    // hidden or minimised in between.
    const DWORD thread = CurrentThreadId();
    std::lock_guard lock(m_lock);
    for (auto& [hwnd, top] : m_windows) {
        if (top.thread != thread) {
            continue;
        }
        SyncTitle(hwnd, top);
        if (!top.mapDue) {
            continue;
        }
        top.mapDue = false;
        if (!IsWindowVisible(hwnd) || IsIconic(hwnd)) {
            continue;  // hidden again within the turn: never mapped
        }
        top.mapped = true;
        top.iconified = false;
        // PollEvents looks for dirty windows right after this, so the first picture follows the
        // map request in the same turn.
        top.dirty = true;
        XMapRaised(m_display, top.xid);
    }
    SyncStacking(thread);
    XFlush(m_display);
}

// Sends the title when it differs from the last one sent. The text is read from the window object
// under the WindowManager's lock and not by a message. That lock is taken inside m_lock here;
// taking the two the other way round elsewhere could deadlock.
void X11Display::SyncTitle(HWND hwnd, TopLevel& top) {
    std::wstring text;
    {
        auto& manager = WindowManager::Instance();
        std::lock_guard windowLock(manager.Lock());
        WindowObject* window = manager.Get(hwnd);
        if (window == nullptr || window->text == top.title) {
            return;
        }
        text = window->text;
    }
    top.title = text;
    m_manager->SetTitle(top.xid, text);
}

// Brings a changed order of the window layer to the X server. If m_stacking was A, B from the
// bottom up and the order is now B, A, C with C newly mapped, known is A, B and shownBefore is B,
// A. They differ, so A is raised above B, and C is left where mapping put it.
void X11Display::SyncStacking(DWORD thread) {
    // Our managed windows in the window layer's order, bottom to top.
    std::vector<HWND> order;
    {
        auto& manager = WindowManager::Instance();
        std::lock_guard windowLock(manager.Lock());
        const std::vector<HWND>& topLevels = manager.TopLevels();
        for (auto it = topLevels.rbegin(); it != topLevels.rend(); ++it) {
            auto found = m_windows.find(*it);
            if (found != m_windows.end() && found->second.thread == thread && found->second.mapped &&
                !found->second.iconified && !found->second.overrideRedirect) {
                order.push_back(*it);
            }
        }
    }
    // Windows that were hidden, minimised or destroyed drop out of the old order first, so that a
    // removal does not look like a change of order.
    std::vector<HWND> known;
    for (HWND hwnd : m_stacking) {
        if (std::find(order.begin(), order.end(), hwnd) != order.end()) {
            known.push_back(hwnd);
        }
    }
    std::vector<HWND> shownBefore;
    for (HWND hwnd : order) {
        if (std::find(known.begin(), known.end(), hwnd) != known.end()) {
            shownBefore.push_back(hwnd);
        }
    }
    // Newly mapped windows come up on top by themselves; a change of order
    // among the others is asked of the server, each above the one below it.
    if (shownBefore != known) {
        unsigned long below = 0;
        for (HWND hwnd : shownBefore) {
            const unsigned long xid = m_windows[hwnd].xid;
            if (below != 0) {
                m_manager->RaiseAbove(xid, below);
            }
            below = xid;
        }
    }
    m_stacking = order;
}

// The handles are copied under the WindowManager's lock and the messages sent after it is
// released, because a window procedure may create, destroy or look up windows while it handles
// one. Callers must not hold m_lock either.
void X11Display::SendActivateApp(DWORD thread, bool active) {
    std::vector<HWND> windows;
    {
        auto& manager = WindowManager::Instance();
        std::lock_guard windowLock(manager.Lock());
        for (HWND hwnd : manager.TopLevels()) {
            WindowObject* window = manager.Get(hwnd);
            if (window != nullptr && window->threadId == thread) {
                windows.push_back(hwnd);
            }
        }
    }
    for (HWND hwnd : windows) {
        SendMessageW(hwnd, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
    }
}

// Finds out whether another program has the keyboard and, if so, deactivates our side. The server
// is asked where the focus is now, since it may have moved on after the event that led here.
void X11Display::CheckFocusLeft() {
    const HWND active = GetForegroundWindow();
    if (active == nullptr || GetWindowThreadProcessId(active, nullptr) != CurrentThreadId()) {
        if (active != nullptr) {
            // Set before the wake, so that the woken thread finds it in PollEvents. The exchange
            // there lets a single thread take it, and a thread that is not the owner passes it on
            // through this same branch.
            m_focusCheckDue = true;  // for the thread that owns it
            WakeMessageQueue(GetWindowThreadProcessId(active, nullptr));
        }
        return;
    }
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    if (FindWindow(focus) != nullptr) {
        return;  // the keyboard moved between our own windows
    }
    if (focus == None || focus == PointerRoot || focus == m_root) {
        // The keyboard went to no program (a window of ours was withdrawn
        // and the focus fell back): nothing else was activated.
        return;
    }
    {
        std::lock_guard lock(m_lock);
        auto it = m_windows.find(active);
        // A window the window layer is hiding gives up the focus on its own.
        if (it == m_windows.end() || !it->second.mapped) {
            return;
        }
    }
    // Keys held while the keyboard leaves are let go: their releases go to
    // the other program.
    for (UINT key : kModifierKeys) {
        // Let go before ActivateWindow takes the activation away, while the key releases can still
        // reach the window that saw the presses.
        if (GetAsyncKeyState(static_cast<int>(key)) & 0x8000) {
            RouteKey(key, false);
        }
    }
    // The pointer moved on over other programs' windows, where we saw none
    // of its moves: the window layer learns where it is now, so that a
    // window that reacts to losing activation knows whether it was left.
    ::Window pointerRoot = 0;
    ::Window pointerChild = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned buttons = 0;
    if (XQueryPointer(m_display, m_root, &pointerRoot, &pointerChild, &rootX, &rootY, &windowX, &windowY,
                      &buttons)) {
        auto& manager = WindowManager::Instance();
        std::lock_guard windowLock(manager.Lock());
        manager.Input().cursor = POINT{rootX, rootY};
    }
    {
        std::lock_guard lock(m_lock);
        // Cleared before the deactivation below, so that a change to our windows which it causes
        // does not ask the window manager for the keyboard: TopLevelChanged does that while
        // m_appActive is set.
        m_foreground = nullptr;
        m_appActive = false;
    }
    ActivateWindow(nullptr, WA_INACTIVE);
    SendActivateApp(CurrentThreadId(), false);
}

void X11Display::HandleStateChange(HWND hwnd, unsigned long atom) {
    // The window manager (or the user through it) maximised, restored,
    // iconified or restored the window: the window layer follows.
    int command = -1;
    {
        std::lock_guard lock(m_lock);
        auto it = m_windows.find(hwnd);
        if (it == m_windows.end() || !it->second.mapped) {
            return;
        }
        TopLevel& top = it->second;
        if (atom == Intern("_NET_WM_STATE")) {
            const bool maximised = m_manager->IsMaximised(m_manager->States(top.xid));
            if (maximised != top.maximised && !top.iconified) {
                // The flag is noted under the lock before ShowWindow runs further down. ShowWindow
                // can lead back to TopLevelChanged, which then finds the state already known and
                // does not send it to the window manager again. States we asked for ourselves
                // equal the flag and do not get this far.
                top.maximised = maximised;
                if ((IsZoomed(hwnd) != FALSE) != maximised) {
                    command = maximised ? SW_MAXIMIZE : SW_RESTORE;
                }
            }
        } else if (atom == Intern("WM_STATE")) {
            const long state = m_manager->WmState(top.xid);
            if (state == IconicState && !top.iconified) {
                top.iconified = true;
                // A window the window layer already has as iconic needs the flag but no command;
                // -1 stands for nothing to do.
                command = IsIconic(hwnd) ? -1 : SW_MINIMIZE;
            } else if (state == NormalState && top.iconified) {
                top.iconified = false;
                command = IsIconic(hwnd) ? SW_RESTORE : -1;
            }
        }
    }
    if (command >= 0) {
        ShowWindow(hwnd, command);
    }
}

// One turn of a window thread: capture, tray requests and a due focus check, then the events, then
// mapping and pushing. The connection is shared, so the events taken here can belong to windows of
// other threads.
void X11Display::PollEvents() {
    SyncCapture();
    if (m_trayIcons->DeliverStatusItemRequests()) {
        TakeTrayAction(0);
    }
    if (m_focusCheckDue.exchange(false)) {
        CheckFocusLeft();
    }
    while (XPending(m_display) > 0) {
        XEvent event;
        // Looked at before it is taken, so that a key can stay at the head of the queue. What came
        // after it waits as well, which keeps the events in order.
        XPeekEvent(m_display, &event);
        // A key waits while input of this thread is still queued: the key
        // state must stay that of a queued key until the program took it
        // (its characters depend on the modifiers held with it).
        if ((event.type == KeyPress || event.type == KeyRelease) && HIWORD(GetQueueStatus(QS_INPUT)) != 0) {
            // The watcher is still told below that the queue is drained. It then finds the key in
            // Xlib's queue and wakes the threads again, so the key is tried anew.
            break;
        }
        XNextEvent(m_display, &event);
        // The input method sees the event before we do: it swallows the keys of a composition, and
        // its pre-edit callbacks can run from here. m_lock is not held at this point.
        if (XFilterEvent(&event, 0)) {
            continue;  // taken by the input method
        }
        HandleEvent(event);
    }
    {
        std::lock_guard lock(m_watchLock);
        m_drained = true;
    }
    m_drainedSignal.notify_all();

    // Mapping comes before the search for dirty windows, as a window mapped here is marked dirty
    // and has to be found by it.
    SyncOwnWindows();

    // Push what this thread's windows painted since the last look.
    const DWORD thread = CurrentThreadId();
    std::vector<HWND> dirty;
    {
        std::lock_guard lock(m_lock);
        for (const auto& [hwnd, top] : m_windows) {
            if (top.dirty && top.mapped && top.thread == thread) {
                dirty.push_back(hwnd);
            }
        }
    }
    // Worked from a copied list, because Push composes the picture without m_lock and takes the
    // lock itself afterwards.
    for (HWND hwnd : dirty) {
        Push(hwnd);
    }
}

// Turns the window layer's capture into a pointer grab, so that moves and releases outside our
// windows still arrive. The two are compared on every PollEvents, and a request goes out when they
// differ.
void X11Display::SyncCapture() {
    const HWND capture = GetCapture();
    unsigned long wanted = 0;
    if (capture) {
        wanted = NativeWindow(GetAncestor(capture, GA_ROOT));
    }
    std::lock_guard lock(m_lock);
    if (wanted == m_grabbed) {
        return;
    }
    if (wanted) {
        const unsigned int mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
        // True lets events over another of our windows go to that window as usual. A grab can
        // fail, for instance while the window is not viewable; m_grabbed then stays as it was and
        // the next turn tries again.
        if (XGrabPointer(m_display, wanted, True, mask, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime) ==
            GrabSuccess) {
            m_grabbed = wanted;
        }
    } else {
        XUngrabPointer(m_display, CurrentTime);
        m_grabbed = 0;
    }
    XFlush(m_display);
}

// The helpers are asked first, as the events they take may concern windows outside our table, and
// the first that takes an event ends the search. What is left is matched to a top-level window by
// its X window and dropped if there is none.
void X11Display::HandleEvent(XEvent& event) {
    if (m_clipboard->HandleEvent(event) || m_monitors->HandleEvent(event)) {
        return;
    }
    if (event.type == MappingNotify) {
        // Another keyboard layout: keys are read anew.
        XRefreshKeyboardMapping(&event.xmapping);
        std::lock_guard lock(m_lock);
        // Xlib's own copy of the mapping was refreshed above; this has UsVirtualKeyAt read its
        // table again at the next use.
        m_usKeysRead = false;
        return;
    }
    if (m_trayIcons->HandleEvent(event)) {
        if (event.type == ButtonPress) {
            TakeTrayAction(event.xbutton.time);
        }
        return;
    }
    if (m_fileDrops->HandleEvent(event)) {
        return;
    }
    if (event.type == PropertyNotify && event.xproperty.window == m_root) {
        if (event.xproperty.atom == Intern("_NET_ACTIVE_WINDOW")) {
            const unsigned long active = m_manager->ActiveWindow();
            // No active window at all is no sign of another program, so 0 is left alone.
            if (active != 0 && FindWindow(active) == nullptr) {
                CheckFocusLeft();
            }
        }
        return;
    }
    const HWND hwnd = FindWindow(event.xany.window);
    if (!hwnd) {
        return;
    }
    switch (event.type) {
        case Expose: {
            // count tells how many more exposures of the same series follow. Waiting for the last
            // one is enough, since a push sends the whole picture.
            if (event.xexpose.count == 0) {
                std::lock_guard lock(m_lock);
                if (auto it = m_windows.find(hwnd); it != m_windows.end()) {
                    it->second.dirty = true;
                }
            }
            break;
        }
        case MapNotify: {
            bool appActive = true;
            {
                std::lock_guard lock(m_lock);
                auto it = m_windows.find(hwnd);
                if (it == m_windows.end()) {
                    break;
                }
                TopLevel& top = it->second;
                top.viewable = true;
                if (!top.mapped) {
                    // Mapped for a map request we withdrew before the window
                    // manager took it: withdrawn again.
                    top.viewable = false;
                    m_manager->Withdraw(top.xid);
                    XFlush(m_display);
                    break;
                }
                top.dirty = true;
                top.pushedSinceMap = false;
                appActive = m_appActive;
            }
            if (appActive && GetForegroundWindow() == hwnd &&
                !(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)) & WS_EX_NOACTIVATE)) {
                // Focus is set here and not where the map request is made, because the server
                // refuses it with BadMatch for a window that is not viewable yet.
                XSetInputFocus(m_display, event.xmap.window, RevertToParent, CurrentTime);
            }
            break;
        }
        case UnmapNotify: {
            bool userMinimised = false;
            {
                std::lock_guard lock(m_lock);
                auto it = m_windows.find(hwnd);
                if (it == m_windows.end()) {
                    break;
                }
                TopLevel& top = it->second;
                top.viewable = false;
                // Without a window manager nobody else unmaps our windows but
                // xdotool-like tools: taken as iconified. A window manager
                // says so through WM_STATE.
                userMinimised = top.mapped && !top.iconified && !top.reparented;
                if (userMinimised) {
                    top.iconified = true;
                }
            }
            if (userMinimised && !IsIconic(hwnd)) {
                ShowWindow(hwnd, SW_MINIMIZE);
            }
            break;
        }
        case ReparentNotify: {
            std::lock_guard lock(m_lock);
            if (auto it = m_windows.find(hwnd); it != m_windows.end()) {
                // A parent other than the root is a window manager's frame. The flag later decides
                // how positions in ConfigureNotify are read, whether an unmap counts as minimising
                // and whether a click asks for activation.
                it->second.reparented = event.xreparent.parent != m_root;
            }
            break;
        }
        case PropertyNotify:
            HandleStateChange(hwnd, event.xproperty.atom);
            break;
        case ConfigureNotify: {
            // The window manager moved or resized the window: follow it.
            int x = event.xconfigure.x;
            int y = event.xconfigure.y;
            bool framed = false;
            {
                std::lock_guard lock(m_lock);
                auto it = m_windows.find(hwnd);
                framed = it != m_windows.end() && it->second.reparented;
            }
            // Inside a frame a real ConfigureNotify gives the place relative to that frame, so it
            // is translated to the root. One sent by the window manager already has root
            // coordinates and is taken as it is.
            if (!event.xconfigure.send_event && framed) {
                ::Window child = 0;
                XTranslateCoordinates(m_display, event.xconfigure.window, m_root, 0, 0, &x, &y, &child);
            }
            const RECT now{x, y, x + event.xconfigure.width, y + event.xconfigure.height};
            bool follow = false;
            {
                std::lock_guard lock(m_lock);
                auto it = m_windows.find(hwnd);
                if (it == m_windows.end()) {
                    break;
                }
                TopLevel& top = it->second;
                // Answers to our own requests, and moves of a minimised
                // window, are no news for the window layer.
                if (IsAnswerToOwnConfigure(top, now) || top.iconified) {
                    break;
                }
                follow = !SameRect(now, top.rect);
                // Stored before SetWindowPos, so that TopLevelChanged finds the place unchanged
                // and does not send the move back to the window manager.
                top.rect = now;
            }
            if (follow && !IsIconic(hwnd)) {
                SetWindowPos(hwnd, nullptr, now.left, now.top, now.right - now.left, now.bottom - now.top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            }
            break;
        }
        case FocusIn: {
            // The other modes report a keyboard grab that starts or ends, for instance for a key
            // binding, and not a change of focus.
            if (event.xfocus.mode == NotifyNormal || event.xfocus.mode == NotifyWhileGrabbed) {
                bool appComesBack = false;
                {
                    std::lock_guard lock(m_lock);
                    if (auto context = m_inputContexts.find(event.xany.window); context != m_inputContexts.end()) {
                        XSetICFocus(static_cast<XIC>(context->second));
                    }
                    appComesBack = !m_appActive;
                    m_appActive = true;
                    // The window manager's choice: not echoed back to it.
                    m_foreground = hwnd;
                }
                if (appComesBack) {
                    SendActivateApp(CurrentThreadId(), true);
                }
                // A popup of this window (a menu, which takes no X focus)
                // keeps the activation it has.
                HWND active = GetForegroundWindow();
                while (active != nullptr && active != hwnd) {
                    active = GetWindow(active, GW_OWNER);
                }
                if (active != hwnd) {
                    SetForegroundWindow(hwnd);
                }
            }
            break;
        }
        case FocusOut: {
            {
                std::lock_guard lock(m_lock);
                if (auto context = m_inputContexts.find(event.xany.window); context != m_inputContexts.end()) {
                    XUnsetICFocus(static_cast<XIC>(context->second));
                }
            }
            // Grabs (a window manager's key bindings, menus) keep the focus
            // where it is; moves inside the window are none.
            if ((event.xfocus.mode == NotifyNormal || event.xfocus.mode == NotifyWhileGrabbed) &&
                event.xfocus.detail != NotifyInferior && event.xfocus.detail != NotifyPointer &&
                GetForegroundWindow() == hwnd) {
                CheckFocusLeft();
            }
            break;
        }
        case ButtonPress:
        case ButtonRelease: {
            const bool down = event.type == ButtonPress;
            if (down) {
                ActivateByClick(hwnd, event.xbutton.time);
            }
            const POINT at{event.xbutton.x_root, event.xbutton.y_root};
            switch (event.xbutton.button) {
                case Button1: RouteMouseButton(MouseButton::Left, down, at); break;
                case Button2: RouteMouseButton(MouseButton::Middle, down, at); break;
                case Button3: RouteMouseButton(MouseButton::Right, down, at); break;
                // X reports one notch of the wheel as a press and a release of button 4 or 5. The
                // press alone counts, so that a notch scrolls once.
                case Button4: if (down) RouteMouseWheel(WHEEL_DELTA, at); break;
                case Button5: if (down) RouteMouseWheel(-WHEEL_DELTA, at); break;
                default: break;
            }
            break;
        }
        case MotionNotify: {
            // Only the latest position of a burst matters: moves that follow
            // each other merge, but never across another event (a move after
            // a button release must stay after it).
            while (XEventsQueued(m_display, QueuedAlready) > 0) {
                XEvent next;
                XPeekEvent(m_display, &next);
                if (next.type != MotionNotify || next.xany.window != event.xany.window) {
                    break;
                }
                XNextEvent(m_display, &event);
            }
            RouteMouseMove(POINT{event.xmotion.x_root, event.xmotion.y_root});
            break;
        }
        case KeyPress:
        case KeyRelease:
            {
                std::lock_guard lock(m_lock);
                // The server time of the user's last input goes along with later activation
                // requests, from which a window manager can tell whether they are newer than what
                // the user did since.
                m_userTime = event.xkey.time;
            }
            HandleKey(event, hwnd);
            break;
        case ClientMessage: {
            if (event.xclient.format == 32 &&
                static_cast<Atom>(event.xclient.data.l[0]) == Intern("WM_DELETE_WINDOW")) {
                // Posted and not sent: the window's own thread takes it in its message loop, as
                // for the system menu's close command, and the program may still refuse.
                PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            break;
        }
        default:
            break;
    }
}

void X11Display::TakeTrayAction(unsigned long time) {
    // The person turned to us through our tray icon, as through a click on
    // one of our windows: what the icon opens (the restored window, the
    // tray menu) may take the keyboard again.
    bool comesBack = false;
    {
        std::lock_guard lock(m_lock);
        comesBack = !m_appActive;
        m_appActive = true;
        // Zero comes from a status item request, which has no X event and so no time; the last
        // known time is kept then.
        if (time != 0) {
            m_userTime = time;
        }
    }
    if (comesBack) {
        SendActivateApp(CurrentThreadId(), true);
    }
}

void X11Display::ActivateByClick(HWND hwnd, unsigned long time) {
    // A click on a window of ours that the window manager has not made
    // active asks it to, with the click's time: the manager raises and
    // focuses it as for any program's window.
    std::lock_guard lock(m_lock);
    // Stored before the tests below, so that a click on a window that is not activated here, such
    // as a popup, still counts as the user's latest action.
    m_userTime = time;
    auto it = m_windows.find(hwnd);
    if (it == m_windows.end() || !it->second.reparented || it->second.overrideRedirect ||
        (static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)) & WS_EX_NOACTIVATE)) {
        return;
    }
    if (m_appActive && m_foreground == hwnd) {
        return;
    }
    unsigned long current = 0;
    if (auto active = m_windows.find(m_foreground); m_foreground && active != m_windows.end()) {
        current = active->second.xid;
    }
    m_manager->Activate(it->second.xid, time, current);
    XFlush(m_display);
}

// Turns a key event into key messages and, where the key alone cannot give it, into text. A
// release makes key-ups alone. For a press the key-down is routed first; text that ends a
// composition then goes out as its result, text the active layout gives the key is left to
// TranslateMessage, and the rest is typed character by character.
void X11Display::HandleKey(XEvent& event, HWND hwnd) {
    (void)hwnd;
    if (event.type == KeyRelease) {
        // Auto-repeat arrives as release and press at the same time: only the press counts.
        if (XEventsQueued(m_display, QueuedAfterReading) > 0) {
            XEvent next;
            XPeekEvent(m_display, &next);
            if (next.type == KeyPress && next.xkey.time == event.xkey.time &&
                next.xkey.keycode == event.xkey.keycode) {
                return;
            }
        }
        if (IsThirdLevelKey(event.xkey.keycode, event.xkey.state)) {
            RouteKey(VK_MENU, false);
            RouteKey(VK_CONTROL, false);
            return;
        }
        const UINT vk = VirtualKeyOf(event.xkey.keycode, event.xkey.state);
        if (vk) {
            RouteKey(vk, false);
        }
        return;
    }
    // AltGr is Ctrl with Alt, as the window layer's programs know it.
    if (IsThirdLevelKey(event.xkey.keycode, event.xkey.state)) {
        RouteKey(VK_CONTROL, true);
        RouteKey(VK_MENU, true);
        return;
    }
    // The text the key (or the input method) gives.
    std::string text;
    KeySym sym = 0;
    XIC context = nullptr;
    {
        std::lock_guard lock(m_lock);
        if (auto it = m_inputContexts.find(event.xany.window); it != m_inputContexts.end()) {
            context = static_cast<XIC>(it->second);
        }
    }
    char buffer[64];
    if (context) {
        Status status = 0;
        int length = Xutf8LookupString(context, &event.xkey, buffer, sizeof buffer - 1, &sym, &status);
        // On overflow no text was delivered and length is the size needed, so the call is repeated
        // with enough room. A status that reports no characters leaves the text empty.
        if (status == XBufferOverflow) {
            std::vector<char> larger(static_cast<std::size_t>(length) + 1);
            length = Xutf8LookupString(context, &event.xkey, larger.data(), length, &sym, &status);
            text.assign(larger.data(), static_cast<std::size_t>(std::max(length, 0)));
        } else if (status == XLookupChars || status == XLookupBoth) {
            text.assign(buffer, static_cast<std::size_t>(std::max(length, 0)));
        }
    } else {
        const int length = XLookupString(&event.xkey, buffer, sizeof buffer - 1, &sym, nullptr);
        text.assign(buffer, static_cast<std::size_t>(std::max(length, 0)));
        if (!text.empty() && static_cast<unsigned char>(text[0]) >= 0x80) {
            text = ToUtf8(FromAnsi(text));  // Latin-1 from XLookupString
        }
    }
    // An event with keycode 0 has no key behind it: input methods use it to deliver committed
    // text. No key message is made for it.
    const UINT vk = event.xkey.keycode ? VirtualKeyOf(event.xkey.keycode, event.xkey.state) : 0;
    if (vk) {
        {
            std::lock_guard lock(m_lock);
            // Keeps the physical key and its layout group by virtual key, so that KeyText can find
            // them again. Stored before RouteKey, after which the program may ask for the key's
            // text.
            m_lastKeyOf[vk] = PressedKey{static_cast<unsigned char>(event.xkey.keycode),
                                         static_cast<unsigned char>(XkbGroupForCoreState(event.xkey.state))};
        }
        RouteKey(vk, true);
    }
    // Text committed after the input method showed a pre-edit is its result.
    bool composed = false;
    {
        std::lock_guard lock(m_lock);
        // Read and cleared in one step, so that a composition turns one committed text into its
        // result. An event without text leaves the flag for the commit that is still to come.
        if (auto it = m_preedits.find(event.xany.window); it != m_preedits.end() && !text.empty()) {
            composed = it->second->composedSinceCommit;
            it->second->composedSinceCommit = false;
        }
    }
    if (composed) {
        RouteCompositionResult(FromUtf8(text));
        return;
    }
    // Characters the key itself gives (in the active layout) come from
    // TranslateMessage; the rest (composed or input-method text) are typed
    // directly.
    if (vk && CharacterForKey(vk) != 0) {
        // Without this return a plain letter would arrive twice, once from TranslateMessage and
        // once from the loop below.
        return;
    }
    for (wchar_t character : FromUtf8(text)) {
        // Control characters are no text: Ctrl+A can arrive here as the byte 0x01, and the program
        // already has that combination as key messages.
        if (character >= 0x20 && character != 0x7F) {
            RouteCharacter(character);
        }
    }
}

KeySym X11Display::FirstSymbolOf(unsigned keycode, int group) const {
    // Keys with fewer groups than the layout (Shift, AltGr) have theirs in
    // the first.
    KeySym sym = XkbKeycodeToKeysym(m_display, static_cast<KeyCode>(keycode), group, 0);
    if (sym == NoSymbol && group != 0) {
        sym = XkbKeycodeToKeysym(m_display, static_cast<KeyCode>(keycode), 0, 0);
    }
    return sym;
}

// Recognises AltGr by its symbol, since the key that carries it depends on the layout; on many
// layouts the right Alt key is plain Alt. Keycode 0 is no key.
bool X11Display::IsThirdLevelKey(unsigned keycode, unsigned state) const {
    if (keycode == 0) {
        return false;
    }
    const KeySym sym = FirstSymbolOf(keycode, XkbGroupForCoreState(state));
    return sym == XK_ISO_Level3_Shift || sym == XK_Mode_switch;
}

// With a Russian layout in the second group beside a US one, a Cyrillic symbol has no virtual key,
// but the same key's first group gives q and so 'Q'. On a French layout the key with é has none in
// either; its place is AE02, and the US keyboard has '2' there.
UINT X11Display::VirtualKeyOf(unsigned keycode, unsigned state) {
    // As on Windows the layout decides: the key's own symbol in the group it
    // was pressed in; else in the first group (the Latin one beside a
    // layout of another script); else the key a US keyboard has there.
    const auto code = static_cast<KeyCode>(keycode);
    const int group = XkbGroupForCoreState(state);
    KeySym sym = FirstSymbolOf(keycode, group);
    // X has no fixed modifier bit for Num Lock, so it is looked up; 0 means that none is bound.
    // With the lock on, the second level of a keypad key is taken: XK_KP_Home becomes XK_KP_7,
    // which gives VK_NUMPAD7.
    const unsigned numLock = XkbKeysymToModifiers(m_display, XK_Num_Lock);
    if (IsKeypadKey(sym) && numLock != 0 && (state & numLock) != 0) {
        // With Num Lock the keypad gives its digits.
        const KeySym locked = XkbKeycodeToKeysym(m_display, code, group, 1);
        if (IsKeypadKey(locked)) {
            sym = locked;
        }
    }
    UINT vk = VirtualKeyFromKeysym(sym);
    if (vk == 0 && group != 0) {
        vk = VirtualKeyFromKeysym(XkbKeycodeToKeysym(m_display, code, 0, 0));
    }
    // Naming a key by its place is meant for character keys. A control or keypad symbol without a
    // counterpart stays 0 and is not given a letter or digit it does not stand for.
    if (vk == 0 && sym != NoSymbol && !IsFunctionKeysym(sym)) {
        vk = UsVirtualKeyAt(keycode);
    }
    return vk;
}

UINT X11Display::UsVirtualKeyAt(unsigned keycode) {
    std::lock_guard lock(m_lock);
    if (!m_usKeysRead) {
        // Set before reading, so that a server without the key names leaves a table of zeros and
        // is not asked again at each key. MappingNotify clears the flag.
        m_usKeysRead = true;
        m_usKeyAt.fill(0);
        if (XkbDescPtr keyboard = XkbGetMap(m_display, 0, XkbUseCoreKbd)) {
            if (XkbGetNames(m_display, XkbKeyNamesMask, keyboard) == Success && keyboard->names != nullptr &&
                keyboard->names->keys != nullptr) {
                for (int code = keyboard->min_key_code; code <= keyboard->max_key_code && code < 256;
                     ++code) {
                    m_usKeyAt[static_cast<std::size_t>(code)] =
                        static_cast<unsigned char>(UsVirtualKeyOfName(keyboard->names->keys[code].name));
                }
            }
            XkbFreeKeyboard(keyboard, 0, True);
        }
    }
    return keycode < m_usKeyAt.size() ? m_usKeyAt[keycode] : 0;
}

// There are three kinds of answer: no value means that this method does not decide the key, an
// empty string that the key gives no character, and otherwise the string is its character. It is
// worked out from the given keyState and not from the modifiers held now, which may have changed
// since the key was pressed.
std::optional<std::wstring> X11Display::KeyText(UINT virtualKey, UINT scanCode, const BYTE* keyState) {
    // The keypad and the control keys give the same in every layout.
    const bool keypad =
        (virtualKey >= static_cast<UINT>(VK_NUMPAD0) && virtualKey <= static_cast<UINT>(VK_DIVIDE));
    if (keypad || virtualKey == static_cast<UINT>(VK_BACK) || virtualKey == static_cast<UINT>(VK_TAB) ||
        virtualKey == static_cast<UINT>(VK_RETURN) || virtualKey == static_cast<UINT>(VK_ESCAPE) ||
        virtualKey > 255 || keyState == nullptr) {
        return std::nullopt;
    }
    PressedKey key;
    {
        std::lock_guard lock(m_lock);
        key = m_lastKeyOf[virtualKey];
    }
    // A scan code other than that of the last press means another physical key. No press tells its
    // group, so the keyboard's present one is taken.
    if (scanCode != 0 && scanCode != key.keycode) {
        XkbStateRec now{};
        XkbGetState(m_display, XkbUseCoreKbd, &now);
        key = PressedKey{static_cast<unsigned char>(scanCode), static_cast<unsigned char>(now.group)};
    }
    if (key.keycode == 0) {
        return std::nullopt;  // no key gave it: a made-up key message
    }
    unsigned modifiers = 0;
    // The high bit of a key state says held, the low bit toggled: Shift counts while held, Caps
    // Lock while switched on.
    if (keyState[VK_SHIFT] & 0x80) {
        modifiers |= ShiftMask;
    }
    if (keyState[VK_CAPITAL] & 0x01) {
        modifiers |= LockMask;
    }
    unsigned thirdLevel = 0;
    // Ctrl together with Alt stands for AltGr, matching the pair HandleKey routes for that key.
    // The modifier bit of the third level depends on the keyboard mapping and is looked up;
    // Mod5Mask serves when none is bound.
    if ((keyState[VK_CONTROL] & 0x80) && (keyState[VK_MENU] & 0x80)) {
        thirdLevel = XkbKeysymToModifiers(m_display, XK_ISO_Level3_Shift);
        if (thirdLevel == 0) {
            thirdLevel = Mod5Mask;
        }
        modifiers |= thirdLevel;
    }
    unsigned consumed = 0;
    KeySym sym = NoSymbol;
    if (!XkbLookupKeySym(m_display, key.keycode, XkbBuildCoreState(modifiers, key.group), &consumed, &sym) ||
        sym == NoSymbol || IsFunctionKeysym(sym)) {
        return std::wstring();
    }
    // consumed holds the modifiers the key used to pick its symbol. If the third level is not
    // among them, the symbol is the one the key gives without AltGr, and Ctrl+Alt+A would type an
    // "a" where a shortcut was meant.
    if (thirdLevel != 0 && (consumed & thirdLevel) == 0) {
        return std::wstring();  // Ctrl+Alt on a key without a third level
    }
    // Caps Lock that the key did not consume has had no effect on the symbol yet, so the capital
    // is worked out here. For a key that did consume it the lookup has already applied it.
    if ((modifiers & LockMask) && !(consumed & LockMask)) {
        KeySym lower = NoSymbol;
        KeySym upper = NoSymbol;
        XConvertCase(sym, &lower, &upper);
        sym = upper;
    }
    const std::uint32_t code = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(sym));
    if (code == 0) {
        return std::wstring();  // dead keys and other symbols without a character
    }
    return Utf16Of(code);
}

// ---- Clipboard -------------------------------------------------------------------

std::optional<std::wstring> X11Display::ClipboardText() const {
    return m_clipboard->Text();
}

void X11Display::SetClipboardText(std::optional<std::wstring> text) {
    m_clipboard->SetText(std::move(text));
}

// ---- Desktop dialogs -----------------------------------------------------------------

int X11Display::ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    // Also kept in the program's output, for whoever reads it later.
    std::fprintf(stderr, "MessageBox [%s] %s\n", ToUtf8(caption).c_str(), ToUtf8(text).c_str());
    RECT ownerRect{};
    // The rectangle is passed on for a visible owner whose place could be read; otherwise a null
    // pointer tells the box that there is no owner on the screen to go by.
    const bool onOwner = owner != nullptr && IsWindowVisible(owner) && GetWindowRect(owner, &ownerRect);
    const ScreenInfo screen = Screen();
    return X11MessageBox::Show(DisplayString(m_display), NativeWindow(owner), onOwner ? &ownerRect : nullptr,
                               screen.workArea, screen.dpi, text, caption, type);
}

std::optional<std::wstring> X11Display::ChooseOpenFile(const OpenFileRequest& request) {
    // The request may name a child window, but X windows exist for top-level ones, so its root is
    // taken. An invalid handle becomes null, for which NativeWindow gives 0.
    const HWND owner = request.owner != nullptr && IsWindow(request.owner) ? GetAncestor(request.owner, GA_ROOT)
                                                                             : nullptr;
    RECT ownerRect{};
    const bool onOwner = owner != nullptr && IsWindowVisible(owner) && GetWindowRect(owner, &ownerRect);
    return X11FileChooser::Choose(DisplayString(m_display), request, NativeWindow(owner),
                                  onOwner ? &ownerRect : nullptr, Screen().workArea);
}

}  // namespace platform
