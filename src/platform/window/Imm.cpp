/*
 * Keeps the input-method state of each window and the desktop's keyboard layout, and answers the
 * Imm calls from them. The two Route functions store the text in g_contexts under its lock, then
 * post the WM_IME messages to the focus window, which reads the text back later through
 * ImmGetCompositionStringW or leaves it to DefaultImeComposition. Storing comes before posting so
 * that the text is there when a message is handled. The context handle is the window handle
 * itself, so nothing is allocated for it. The layout has a lock of its own, and neither lock is
 * held while messages are posted or sent.
 */
#include "platform/window/Imm.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/display/Display.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowManager.h"

namespace platform {
namespace {

// A window's entry is created by the first text routed to it and stays until ForgetInputContext
// removes it. `result` outlives the composition, because the message announcing it is handled
// after the Route call has returned.
struct InputContext {
    bool composing = false;
    std::wstring composition;
    std::wstring result;
};

std::mutex g_contextLock;
std::map<HWND, InputContext> g_contexts;  // guarded by g_contextLock; any thread may ask

// US English on a US keyboard, no input method.
const HKL kUsKeyboard = reinterpret_cast<HKL>(static_cast<std::uintptr_t>(0x04090409));

// `description` is non-empty only while `layout` is an input method's; SetKeyboardLayout keeps
// that rule.
struct KeyboardLayout {
    HKL layout = kUsKeyboard;
    std::wstring description;
};

std::mutex g_layoutLock;
KeyboardLayout g_layout;  // guarded by g_layoutLock; the display may set it from its thread

// A layout other than the one in use has no description here and gives an empty string.
std::wstring DescriptionOf(HKL layout) {
    std::lock_guard lock(g_layoutLock);
    return layout == g_layout.layout ? g_layout.description : std::wstring();
}

// Looks up the focus of the foreground window's thread, not of the calling thread, since a display
// may route text from a thread of its own. Without a focus window the foreground window gets the
// text; null means there is neither.
HWND FocusTarget() {
    std::lock_guard lock(WindowManager::Instance().Lock());
    InputState& input = WindowManager::Instance().Input();
    WindowObject* foreground = WindowManager::Instance().Get(input.foreground);
    HWND focus = foreground ? WindowManager::Instance().Ui(foreground->threadId).focus : nullptr;
    return focus ? focus : input.foreground;
}

}  // namespace

void RouteComposition(const std::wstring& composition) {
    HWND target = FocusTarget();
    if (!target) {
        return;
    }
    bool starting = false;
    {
        std::lock_guard lock(g_contextLock);
        InputContext& context = g_contexts[target];
        // Must be worked out before `composing` is overwritten below: routing "k" and then "ka"
        // starts a composition only the first time.
        starting = !context.composing && !composition.empty();
        context.composing = !composition.empty();
        context.composition = composition;
    }
    if (starting) {
        PostInputMessage(target, WM_IME_STARTCOMPOSITION, 0, 0);
    }
    // wParam carries the last character composed, or 0 when the text has become empty.
    PostInputMessage(target, WM_IME_COMPOSITION, composition.empty() ? 0 : composition.back(),
                     static_cast<LPARAM>(GCS_COMPSTR | GCS_CURSORPOS));
    if (composition.empty()) {
        PostInputMessage(target, WM_IME_ENDCOMPOSITION, 0, 0);
    }
}

void RouteCompositionResult(const std::wstring& result) {
    HWND target = FocusTarget();
    if (!target) {
        return;
    }
    bool started = false;
    {
        std::lock_guard lock(g_contextLock);
        InputContext& context = g_contexts[target];
        // Remembers whether a composition was open before closing it. A result that arrives
        // without one still needs a start message, so that the window sees start, result and end
        // in order.
        started = context.composing;
        context.composing = false;
        context.composition.clear();
        context.result = result;
    }
    if (!started) {
        PostInputMessage(target, WM_IME_STARTCOMPOSITION, 0, 0);
    }
    PostInputMessage(target, WM_IME_COMPOSITION, result.empty() ? 0 : result.front(),
                     static_cast<LPARAM>(GCS_RESULTSTR));
    PostInputMessage(target, WM_IME_ENDCOMPOSITION, 0, 0);
}

std::wstring CompositionOf(HWND hwnd) {
    std::lock_guard lock(g_contextLock);
    auto it = g_contexts.find(hwnd);
    return it == g_contexts.end() ? std::wstring() : it->second.composition;
}

void ForgetInputContext(HWND hwnd) {
    std::lock_guard lock(g_contextLock);
    g_contexts.erase(hwnd);
}

// Only a message with GCS_RESULTSTR produces characters; changes of the composition in progress
// are ignored.
LRESULT DefaultImeComposition(HWND hwnd, LPARAM flags) {
    if (!(static_cast<DWORD>(flags) & GCS_RESULTSTR)) {
        return 0;
    }
    // Copied so that the lock is free during the sends: a WM_CHAR handler may call
    // ImmGetCompositionStringW, which takes the same non-recursive mutex.
    std::wstring result;
    {
        std::lock_guard lock(g_contextLock);
        auto it = g_contexts.find(hwnd);
        if (it != g_contexts.end()) {
            result = it->second.result;
        }
    }
    for (wchar_t character : result) {
        SendMessageW(hwnd, WM_CHAR, static_cast<WPARAM>(character), 1);
    }
    return 0;
}

void SetKeyboardLayout(HKL layout, const std::wstring& description) {
    std::lock_guard lock(g_layoutLock);
    // A null layout brings back the US keyboard, so the layout in use is never null.
    g_layout.layout = layout != nullptr ? layout : kUsKeyboard;
    // ImmIsIME takes no lock and can be called here; GetKeyboardLayout would block on
    // g_layoutLock.
    g_layout.description = ImmIsIME(g_layout.layout) ? description : std::wstring();
}

}  // namespace platform

HKL GetKeyboardLayout(DWORD) {
    std::lock_guard lock(platform::g_layoutLock);
    return platform::g_layout.layout;
}

BOOL ImmIsIME(HKL layout) {
    // Only the low 32 bits count, and of their high word only the top four bits: 0xE0010411 gives
    // 0xE001 and passes, 0x04090409 gives 0x0409 and does not.
    const auto value = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(layout));
    return (HIWORD(value) & 0xF000) == 0xE000 ? TRUE : FALSE;
}

UINT ImmGetDescriptionW(HKL layout, LPWSTR buffer, UINT bufferLength) {
    const std::wstring description = platform::DescriptionOf(layout);
    if (buffer == nullptr) {
        return static_cast<UINT>(description.size());
    }
    if (bufferLength == 0) {
        return 0;
    }
    // Keeps one place for the terminator: ten characters into a buffer of 4 copy 3 and return 3.
    const std::size_t copied = std::min<std::size_t>(description.size(), bufferLength - 1);
    std::copy_n(description.data(), copied, buffer);
    buffer[copied] = L'\0';
    return static_cast<UINT>(copied);
}

HIMC ImmGetContext(HWND hwnd) {
    return IsWindow(hwnd) ? static_cast<HIMC>(hwnd) : nullptr;
}

// There is nothing to free, as the context is only the window handle.
BOOL ImmReleaseContext(HWND, HIMC context) {
    return context != nullptr;
}

BOOL ImmSetCandidateWindow(HIMC context, LPCANDIDATEFORM form) {
    const HWND hwnd = static_cast<HWND>(context);
    if (!IsWindow(hwnd) || form == nullptr || form->dwIndex >= 4) {
        return FALSE;
    }
    RECT area{};
    // CFS_EXCLUDE wins when both styles are set.
    if (form->dwStyle & CFS_EXCLUDE) {
        area = form->rcArea;
    } else if (form->dwStyle & CFS_CANDIDATEPOS) {
        // A point: the text ends just above it.
        area = RECT{form->ptCurrentPos.x, form->ptCurrentPos.y, form->ptCurrentPos.x, form->ptCurrentPos.y};
    } else {
        return FALSE;
    }
    // Only the corner is converted and the size is added back: an area of (10,20)-(110,40) in a
    // window whose client origin is at (300,200) becomes (310,220)-(410,240).
    POINT topLeft{area.left, area.top};
    ClientToScreen(hwnd, &topLeft);
    platform::CurrentDisplay().CaretMoved(hwnd,
                                          RECT{topLeft.x, topLeft.y, topLeft.x + (area.right - area.left),
                                               topLeft.y + (area.bottom - area.top)});
    return TRUE;
}

LONG ImmGetCompositionStringW(HIMC context, DWORD index, LPVOID buffer, DWORD bufferBytes) {
    std::wstring text;
    {
        std::lock_guard lock(platform::g_contextLock);
        auto it = platform::g_contexts.find(static_cast<HWND>(context));
        if (it == platform::g_contexts.end()) {
            return IMM_ERROR_NODATA;
        }
        // The index is compared whole, not as a set of flags, so two kinds asked for at once give
        // IMM_ERROR_NODATA.
        if (index == GCS_RESULTSTR) {
            text = it->second.result;
        } else if (index == GCS_COMPSTR) {
            text = it->second.composition;
        } else if (index == GCS_CURSORPOS) {
            // The cursor is reported at the end of the composition, counted in characters and not
            // in bytes.
            return static_cast<LONG>(it->second.composition.size());
        } else {
            return IMM_ERROR_NODATA;
        }
    }
    const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (!buffer || bufferBytes == 0) {
        return static_cast<LONG>(bytes);
    }
    // Whole characters only.
    const DWORD copied = std::min(
        bytes, bufferBytes / static_cast<DWORD>(sizeof(wchar_t)) * static_cast<DWORD>(sizeof(wchar_t)));
    std::memcpy(buffer, text.data(), copied);
    return static_cast<LONG>(copied);
}
