#pragma once
// The process-wide state behind the window functions: the window table, the
// registered classes, the z-order, each thread's active, focus and capture
// windows, and the pointer and keyboard state. One lock guards all of it; no
// window procedure and no display callback ever runs while it is held.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/window/WindowObject.h"

namespace platform {

struct ThreadUiState {
    HWND active = nullptr;
    HWND focus = nullptr;
    HWND capture = nullptr;
    // The caret: its window, position (client coordinates), size and how
    // often it was hidden (shown when 0).
    HWND caretWindow = nullptr;
    POINT caretPos;
    SIZE caretSize;
    int caretHidden = 1;
    // The thread's windows with an invalid part or an internal paint due:
    // with none, looking for a window to paint walks no window.
    int paintPending = 0;
};

struct InputState {
    POINT cursor{960, 540};
    std::array<BYTE, 256> keys{};  // 0x80 held, 0x01 toggled
    HCURSOR cursorShape = nullptr;
    UINT doubleClickTime = 500;
    // The last button press, for double clicks.
    HWND clickWindow = nullptr;
    UINT clickMessage = 0;
    std::uint64_t clickTick = 0;
    POINT clickPoint;
    bool clickWasDouble = false;
    // TrackMouseEvent.
    HWND leaveWindow = nullptr;
    bool leaveNonClient = false;
    HWND hoverWindow = nullptr;
    DWORD hoverTime = 0;
    std::uint64_t hoverStart = 0;
    POINT hoverPoint;
    // The window and hit-test code under the pointer at the last move.
    HWND pointerWindow = nullptr;
    LRESULT pointerHit = HTNOWHERE;
    // The active window of the thread that gets keyboard input.
    HWND foreground = nullptr;
    // Moving or sizing with the pointer after WM_SYSCOMMAND SC_MOVE/SC_SIZE.
    HWND sizeMoveWindow = nullptr;
    LRESULT sizeMoveHit = 0;
    POINT sizeMoveStart;
    RECT sizeMoveRect;
};

class WindowManager {
public:
    static WindowManager& Instance();

    std::mutex& Lock() { return m_lock; }

    // ---- With the lock held -------------------------------------------------
    // A window that exists (created, not yet gone); null otherwise.
    WindowObject* Get(HWND hwnd);
    std::shared_ptr<WindowObject> Shared(HWND hwnd);
    HWND Add(const std::shared_ptr<WindowObject>& window);
    void Remove(HWND hwnd);
    // A window's owner or last active popup was set: it is among the few
    // that Remove looks through for references to a window going away.
    void NoteReferences(HWND hwnd) { m_referring.insert(hwnd); }
    // After a change of a window's invalid parts or internal-paint flag:
    // keeps its thread's count of windows with something to paint.
    void PaintStateChanged(WindowObject& window);

    // The sibling list a window is in: its parent's children, or the top levels.
    std::vector<HWND>& SiblingsOf(const WindowObject& window);
    std::vector<HWND>& TopLevels() { return m_topLevels; }
    // Places a window in its sibling list: after `insertAfter` (a window,
    // HWND_TOP, HWND_BOTTOM, HWND_TOPMOST or HWND_NOTOPMOST), keeping the
    // topmost band first and owned windows above their owners.
    void PlaceInZOrder(WindowObject& window, HWND insertAfter);

    HWND TopLevelOf(HWND hwnd);
    bool IsAncestorOrSelf(HWND ancestor, HWND hwnd);
    // Visible, and every parent visible too.
    bool IsShown(const WindowObject& window);
    bool IsEnabledChain(const WindowObject& window);
    RECT ScreenRect(const WindowObject& window);
    POINT ClientOrigin(const WindowObject& window);  // client (0, 0) on the screen
    std::vector<HWND> OwnedWindows(HWND owner);      // top-level windows it owns, z-order
    std::vector<HWND> ThreadWindows(DWORD threadId);

    ThreadUiState& Ui(DWORD threadId) { return m_ui[threadId]; }
    // The window holding the mouse capture on any thread; null when none does.
    HWND CaptureOwner();
    InputState& Input() { return m_input; }

    std::shared_ptr<const WindowClassInfo> FindClass(const std::wstring& name);
    ATOM AddClass(const WindowClassInfo& info);
    bool RemoveClass(const std::wstring& name);

    // ---- Taking the lock themselves -----------------------------------------
    bool IsWindowAlive(HWND hwnd);
    DWORD WindowThread(HWND hwnd);
    std::vector<HWND> WindowAndDescendants(HWND hwnd);
    // A thread ended: its windows are dropped without messages.
    void ThreadEnded(DWORD threadId);

private:
    WindowManager();

    std::mutex m_lock;
    std::unordered_map<HWND, std::shared_ptr<WindowObject>> m_windows;
    // Windows whose owner or last active popup was ever set (owned popups
    // and their roots, not the many child windows), so that removing a
    // window costs the same whatever number of windows exist.
    std::unordered_set<HWND> m_referring;
    std::vector<HWND> m_topLevels;  // top of the z-order first
    std::uintptr_t m_nextHandle = 0x10010;
    std::map<std::wstring, std::shared_ptr<WindowClassInfo>> m_classes;  // by lower-case name
    ATOM m_nextAtom = 0xC000;
    std::unordered_map<DWORD, ThreadUiState> m_ui;
    InputState m_input;
};

// Lookups of the window table made on the calling thread: a count for tests
// that show a window costs the same whatever number of others exist.
std::uint64_t WindowLookupsMade();

// Lower-case copy, for class and registered-message names.
std::wstring FoldCase(const std::wstring& text);

}  // namespace platform
