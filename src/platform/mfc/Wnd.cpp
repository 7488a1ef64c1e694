/*
 * Ties CWnd objects to window handles and carries messages to them. CreateEx leaves the object in
 * t_wndInit; AfxHookCreate attaches it and installs AfxWndProc, which finds the object in
 * g_permanent and calls WindowProc. OnWndMsg unpacks the message for a handler, and base handlers
 * such as OnSize call Default, which passes the message on top of t_current to the previous
 * procedure. WM_NCDESTROY detaches the object and calls PostNcDestroy last. Handles without an
 * object get temporary ones, kept per thread.
 */
#include "platform/mfc/Wnd.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/mfc/WinApp.h"
#include "platform/window/DropFiles.h"
#include "platform/window/Metrics.h"

namespace {

// Held around map operations alone. The mutex is not recursive, so a method has to release it
// before calling another that takes it, as the destructor does before Detach.
std::mutex g_mapLock;
std::unordered_map<HWND, CWnd*> g_permanent;  // guarded by g_mapLock

// Objects made by FromHandle for windows that have none; freed once their
// window is gone or the thread ends.
struct TemporaryObjects {
    // The first sweep for objects of windows gone, and after each sweep
    // twice the objects it kept: a sweep walks every object, so taking one
    // only once the map has doubled keeps FromHandle's cost the same
    // whatever number of windows the thread holds.
    static constexpr std::size_t kFirstSweep = 64;

    std::unordered_map<HWND, CWnd*> objects;
    std::size_t sweepAt = kFirstSweep;

    void PurgeIfGrown() {
        if (objects.size() < sweepAt) {
            return;
        }
        Purge(false);
        // With 50 objects kept the next sweep comes at max(64, 100) = 100; with 10 kept it comes
        // at 64.
        sweepAt = std::max(kFirstSweep, 2 * objects.size());
    }
    void Purge(bool all) {
        for (auto it = objects.begin(); it != objects.end();) {
            if (all || !::IsWindow(it->first)) {
                // Detach clears the handle, so the destructor finds no permanent entry and leaves
                // the window alone.
                it->second->Detach();
                delete it->second;
                it = objects.erase(it);
            } else {
                ++it;
            }
        }
    }
    ~TemporaryObjects() { Purge(true); }
};
// One per thread, so the map needs no lock. A pointer from FromHandle therefore belongs to the
// calling thread and may be deleted once its window is gone.
thread_local TemporaryObjects t_temporary;

thread_local CWnd* t_wndInit = nullptr;   // the object whose window CreateEx is making
thread_local std::vector<MSG> t_current;  // the messages being handled, innermost last
// Run and RunModalLoop read this after the pump returns: the wParam of WM_QUIT as exit code, the
// message number to decide about idle work.
thread_local MSG t_lastPumped;

}  // namespace

// ---- Attaching -----------------------------------------------------------------------

void AfxHookCreate(HWND hwnd, const CREATESTRUCTW&) {
    // Null for a window that is not being made by CWnd::CreateEx; it gets no object here.
    CWnd* window = t_wndInit;
    if (!window) {
        return;
    }
    // Cleared first, because PreSubclassWindow may create further windows, which must not be
    // attached to this object. CreateEx also takes the cleared pointer as the sign that the object
    // got its window.
    t_wndInit = nullptr;
    window->Attach(hwnd);
    window->PreSubclassWindow();
    // The procedure replaced here is the one DefWindowProc calls later. Until this line messages
    // still go to it directly, so PreSubclassWindow runs before the object's handlers see
    // anything.
    window->m_pfnSuper = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
}

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* window = CWnd::FromHandlePermanent(hwnd);
    // A detached window can still have this procedure installed; it then gets default processing.
    if (!window) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    MSG current;
    current.hwnd = hwnd;
    current.message = message;
    current.wParam = wParam;
    current.lParam = lParam;
    // Handlers can cause further messages before they return, so the current ones form a stack. If
    // a WM_COMMAND handler resizes the window, Default means WM_SIZE during the nested call and
    // WM_COMMAND again afterwards.
    t_current.push_back(current);
    // The object may be deleted inside; only locals are used afterwards.
    const LRESULT result = window->WindowProc(message, wParam, lParam);
    t_current.pop_back();
    return result;
}

// These carry the special insert-after values for SetWindowPos. They are not entered in
// g_permanent, so their destruction touches no window.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd() = default;

CWnd::CWnd(HWND special) : m_hWnd(special) {}

// Destroys the window of a permanent object; temporary objects and the special constants return
// early. The entry must be this very object, since the handle may have been attached to another
// one meanwhile.
CWnd::~CWnd() {
    bool permanent = false;
    {
        std::lock_guard lock(g_mapLock);
        const auto found = g_permanent.find(m_hWnd);
        permanent = found != g_permanent.end() && found->second == this;
    }
    if (!permanent) {
        return;
    }
    const HWND hwnd = m_hWnd;
    // The object goes first; the window, if it still exists, follows without it.
    if (m_pfnSuper && ::IsWindow(hwnd)) {
        // With the former procedure back in place, WM_DESTROY and what follows do not reach
        // virtual handlers of an object whose derived part is already destroyed. For the same
        // reason PostNcDestroy is not called on this path.
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    }
    Detach();
    // DestroyWindow works only from the window's own thread; a window of another thread stays,
    // without its object.
    if (::IsWindow(hwnd) && GetWindowThreadProcessId(hwnd, nullptr) == platform::CurrentThreadId()) {
        ::DestroyWindow(hwnd);
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    std::lock_guard lock(g_mapLock);
    const auto found = g_permanent.find(hwnd);
    return found == g_permanent.end() ? nullptr : found->second;
}

// Finds the permanent object, else this thread's temporary one, else makes a temporary one. The
// caller does not own the result and must not delete it.
CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd) {
        return nullptr;
    }
    if (CWnd* permanent = FromHandlePermanent(hwnd)) {
        return permanent;
    }
    // Sweeping before the lookup keeps the iterator and the object returned from being invalidated
    // by the sweep.
    t_temporary.PurgeIfGrown();
    auto& objects = t_temporary.objects;
    const auto found = objects.find(hwnd);
    if (found != objects.end()) {
        return found->second;
    }
    auto* object = new CWnd;
    // Set directly, not through Attach, which would make the object permanent.
    object->m_hWnd = hwnd;
    objects[hwnd] = object;
    return object;
}

// Refuses a null handle and an object that already has one. An entry of another object for the
// same handle is replaced; the comparison with `this` in Detach and the destructor keeps the older
// object from removing the newer entry.
BOOL CWnd::Attach(HWND hwnd) {
    if (!hwnd || m_hWnd) {
        return FALSE;
    }
    std::lock_guard lock(g_mapLock);
    g_permanent[hwnd] = this;
    m_hWnd = hwnd;
    return TRUE;
}

// Cuts the link between object and window and returns the old handle, null if there was none.
// Neither the window nor its procedure changes; UnsubclassWindow restores the procedure as well.
HWND CWnd::Detach() {
    const HWND hwnd = m_hWnd;
    {
        std::lock_guard lock(g_mapLock);
        const auto found = g_permanent.find(hwnd);
        if (found != g_permanent.end() && found->second == this) {
            g_permanent.erase(found);
        }
    }
    m_hWnd = nullptr;
    return hwnd;
}

// Takes over a window that already exists. It fails when the window is gone, has a permanent
// object, or this object has a window. The object is attached before AfxWndProc is installed,
// since a message arriving in between would otherwise find no object.
BOOL CWnd::SubclassWindow(HWND hwnd) {
    if (!::IsWindow(hwnd) || FromHandlePermanent(hwnd) || !Attach(hwnd)) {
        return FALSE;
    }
    PreSubclassWindow();
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    return TRUE;
}

HWND CWnd::UnsubclassWindow() {
    // The procedure is restored while m_hWnd is still known; Detach clears it.
    if (m_pfnSuper && ::IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    }
    m_pfnSuper = nullptr;
    return Detach();
}

// ---- Creation and destruction -------------------------------------------------------

BOOL CWnd::PreCreateWindow(CREATESTRUCT& create) {
    // A null class name is allowed: the window then gets a class that reports double clicks and
    // shows the arrow cursor.
    if (!create.lpszClass) {
        create.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW));
    }
    return TRUE;
}

// For overriding: m_hWnd is already set, but AfxWndProc is not yet installed.
void CWnd::PreSubclassWindow() {}

// For overriding: the last call an object gets about its window, and also made when creation fails
// before a window was attached. An object on the heap can delete itself here.
void CWnd::PostNcDestroy() {}

// Adds WS_CHILD and turns corners into position and size: (10, 20, 110, 70) gives x 10, y 20,
// width 100, height 50. The id travels in the menu parameter, where CreateWindowExW expects it for
// a child.
BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  LPVOID param) {
    return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

// As Create, but the style stays as given. Without WS_CHILD the system takes the id parameter for
// a menu handle.
BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

// The other overloads end here. After FALSE the object may have deleted itself in PostNcDestroy,
// so a caller must not touch one that does so.
BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU idOrMenu, LPVOID param) {
    CREATESTRUCT create;
    create.dwExStyle = exStyle;
    create.lpszClass = className;
    create.lpszName = windowName;
    create.style = static_cast<LONG>(style);
    create.x = x;
    create.y = y;
    create.cx = width;
    create.cy = height;
    create.hwndParent = parent;
    create.hMenu = idOrMenu;
    create.lpCreateParams = param;
    if (!PreCreateWindow(create)) {
        PostNcDestroy();
        return FALSE;
    }
    platform::SetWindowCreateHook(&AfxHookCreate);
    // Names the object for AfxHookCreate, which runs within CreateWindowExW, so that handlers such
    // as OnCreate are reached before that call returns.
    t_wndInit = this;
    const HWND hwnd =
        CreateWindowExW(create.dwExStyle, create.lpszClass, create.lpszName, static_cast<DWORD>(create.style),
                        create.x, create.y, create.cx, create.cy, create.hwndParent, create.hMenu,
                        create.hInstance, create.lpCreateParams);
    // Has to be read before the reset below. Only the pointer's value is compared, which holds
    // even if the object was deleted during a failed creation.
    const bool attached = t_wndInit != this;
    t_wndInit = nullptr;
    if (!hwnd) {
        // An object that got its window has seen WM_NCDESTROY and
        // PostNcDestroy already (and may be gone); one that did not is told now.
        if (!attached) {
            PostNcDestroy();
        }
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    // OnNcDestroy detaches the object during this call and PostNcDestroy may delete it, so no
    // member is used afterwards.
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

// ---- Message processing -------------------------------------------------------------

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // TRUE means a handler took the message, including any default processing it wanted. After
    // WM_NCDESTROY the object may be gone, and only the local result is read.
    if (!OnWndMsg(message, wParam, lParam, &result)) {
        result = DefWindowProc(message, wParam, lParam);
    }
    return result;
}

// Calls the procedure that AfxWndProc replaced, so a subclassed control keeps its own behaviour.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) {
        return CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    }
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// The pointer leads into t_current: it is good only until another message arrives or this one is
// finished, as the vector may move its elements.
const MSG* CWnd::GetCurrentMessage() const {
    return t_current.empty() ? nullptr : &t_current.back();
}

// Repeats the message with the parameters it arrived with, whatever arguments the handler was
// called with. It goes to this object's window, so it belongs in a handler of the message being
// processed. Outside message handling it returns 0.
LRESULT CWnd::Default() {
    const MSG* current = GetCurrentMessage();
    return current ? DefWindowProc(current->message, current->wParam, current->lParam) : 0;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM, LPARAM) {
    return FALSE;
}

// Offers the message to its window and then upwards through GetParent, stepping over windows
// without a permanent object. A null `stop` lets the walk run to the top; a message without a
// window is offered to nobody.
BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
    for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
        CWnd* window = FromHandlePermanent(hwnd);
        if (window && window->PreTranslateMessage(msg)) {
            return TRUE;
        }
        // Tested after the offer, so `stop` itself is asked too.
        if (hwnd == stop) {
            break;
        }
    }
    return FALSE;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The words are sign-extended, so points left of or above the origin stay negative: 0xFFF6
    // becomes -10. Despite the name, the hit test, the wheel, the context menu and the nonclient
    // mouse messages deliver screen coordinates.
    const CPoint client(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    // The whole wParam: key states for mouse messages, the key or character for keyboard ones, the
    // kind of resize for WM_SIZE.
    const UINT flags = static_cast<UINT>(wParam);
    *result = 0;
    // A case whose handler returns nothing leaves the result at 0, whatever the default procedure
    // answered.
    switch (message) {
        case WM_CREATE:
            *result = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
            return TRUE;
        case WM_DESTROY:
            OnDestroy();
            return TRUE;
        case WM_NCDESTROY:
            OnNcDestroy();
            return TRUE;  // the object may be gone now
        case WM_CLOSE:
            OnClose();
            return TRUE;
        case WM_PAINT:
            OnPaint();
            return TRUE;
        case WM_ERASEBKGND:
            *result = OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
            return TRUE;
        case WM_NCPAINT:
            OnNcPaint();
            return TRUE;
        case WM_SIZE:
            OnSize(flags, LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
            return TRUE;
        case WM_MOVE:
            OnMove(client.x, client.y);
            return TRUE;
        case WM_SHOWWINDOW:
            OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
            return TRUE;
        case WM_WINDOWPOSCHANGING:
            OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
            return TRUE;
        case WM_WINDOWPOSCHANGED:
            OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam));
            return TRUE;
        case WM_GETMINMAXINFO:
            OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
            return TRUE;
        case WM_NCCALCSIZE:
            OnNcCalcSize(static_cast<BOOL>(wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
            return TRUE;
        case WM_NCHITTEST:
            *result = OnNcHitTest(client);
            return TRUE;
        case WM_NCACTIVATE:
            *result = OnNcActivate(static_cast<BOOL>(wParam));
            return TRUE;
        case WM_ACTIVATE:
            // The other window can be null or have no object; FromHandle then gives null or a
            // temporary object, which a handler should not keep.
            OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
            return TRUE;
        case WM_MOUSEACTIVATE:
            *result = OnMouseActivate(FromHandle(reinterpret_cast<HWND>(wParam)),
                                      LOWORD(static_cast<DWORD_PTR>(lParam)),
                                      HIWORD(static_cast<DWORD_PTR>(lParam)));
            return TRUE;
        case WM_SETFOCUS:
            OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
            return TRUE;
        case WM_KILLFOCUS:
            OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
            return TRUE;
        case WM_ENABLE:
            OnEnable(static_cast<BOOL>(wParam));
            return TRUE;
        case WM_CAPTURECHANGED:
            OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam)));
            return TRUE;
        case WM_SETCURSOR:
            *result =
                OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)),
                            LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
            return TRUE;
        case WM_MOUSEMOVE:
            OnMouseMove(flags, client);
            return TRUE;
        case WM_LBUTTONDOWN:
            OnLButtonDown(flags, client);
            return TRUE;
        case WM_LBUTTONUP:
            OnLButtonUp(flags, client);
            return TRUE;
        case WM_LBUTTONDBLCLK:
            OnLButtonDblClk(flags, client);
            return TRUE;
        case WM_RBUTTONDOWN:
            OnRButtonDown(flags, client);
            return TRUE;
        case WM_RBUTTONUP:
            OnRButtonUp(flags, client);
            return TRUE;
        case WM_RBUTTONDBLCLK:
            OnRButtonDblClk(flags, client);
            return TRUE;
        case WM_MBUTTONDOWN:
            OnMButtonDown(flags, client);
            return TRUE;
        case WM_MBUTTONUP:
            OnMButtonUp(flags, client);
            return TRUE;
        // wParam holds two values here, the keys in the low word and the signed distance in the
        // high word: 0xFF880004 means key flags 4 and a distance of -120.
        case WM_MOUSEWHEEL:
            *result = OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), client);
            return TRUE;
        case WM_MOUSELEAVE:
            OnMouseLeave();
            return TRUE;
        case WM_MOUSEHOVER:
            OnMouseHover(flags, client);
            return TRUE;
        case WM_NCMOUSEMOVE:
            OnNcMouseMove(flags, client);
            return TRUE;
        case WM_NCLBUTTONDOWN:
            OnNcLButtonDown(flags, client);
            return TRUE;
        case WM_NCLBUTTONUP:
            OnNcLButtonUp(flags, client);
            return TRUE;
        case WM_NCLBUTTONDBLCLK:
            OnNcLButtonDblClk(flags, client);
            return TRUE;
        case WM_NCRBUTTONDOWN:
            OnNcRButtonDown(flags, client);
            return TRUE;
        case WM_NCRBUTTONUP:
            OnNcRButtonUp(flags, client);
            return TRUE;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR: {
            // The low word counts repeats; the high word holds the scan code and state bits, so
            // bit 15 of keyFlags is bit 31 of lParam, set on release.
            const UINT repeat = LOWORD(static_cast<DWORD_PTR>(lParam));
            const UINT keyFlags = HIWORD(static_cast<DWORD_PTR>(lParam));
            switch (message) {
                case WM_KEYDOWN:
                    OnKeyDown(flags, repeat, keyFlags);
                    break;
                case WM_KEYUP:
                    OnKeyUp(flags, repeat, keyFlags);
                    break;
                case WM_SYSKEYDOWN:
                    OnSysKeyDown(flags, repeat, keyFlags);
                    break;
                case WM_SYSKEYUP:
                    OnSysKeyUp(flags, repeat, keyFlags);
                    break;
                case WM_CHAR:
                    OnChar(flags, repeat, keyFlags);
                    break;
                default:
                    OnSysChar(flags, repeat, keyFlags);
                    break;
            }
            return TRUE;
        }
        case WM_TIMER:
            OnTimer(wParam);
            return TRUE;
        case WM_SYSCOMMAND:
            // Passed unmasked: the system uses the low four bits itself, so a handler clears them
            // before comparing. 0xF012 then matches SC_MOVE, 0xF010.
            OnSysCommand(flags, lParam);
            return TRUE;
        case WM_CONTEXTMENU:
            // A menu requested from the keyboard arrives with the point (-1, -1).
            OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)), client);
            return TRUE;
        case WM_DROPFILES:
            OnDropFiles(reinterpret_cast<HDROP>(wParam));
            return TRUE;
        case WM_ENTERSIZEMOVE:
            OnEnterSizeMove();
            return TRUE;
        case WM_EXITSIZEMOVE:
            OnExitSizeMove();
            return TRUE;
        case WM_DISPLAYCHANGE:
            // wParam is the colour depth in bits per pixel, lParam the new width and height.
            OnDisplayChange(flags, LOWORD(static_cast<DWORD_PTR>(lParam)),
                            HIWORD(static_cast<DWORD_PTR>(lParam)));
            return TRUE;
        case WM_QUERYDRAGICON:
            *result = reinterpret_cast<LRESULT>(OnQueryDragIcon());
            return TRUE;
        case WM_STYLECHANGED:
            OnStyleChanged(static_cast<int>(wParam), reinterpret_cast<LPSTYLESTRUCT>(lParam));
            return TRUE;
        case WM_COMMAND:
            // The one case where the handler decides: FALSE sends the command on to the default
            // procedure.
            return OnCommand(wParam, lParam);
        default:
            return FALSE;
    }
}

// ---- Default handlers ---------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) {
    // An override that answers -1 stops the creation, and CreateEx returns FALSE.
    return static_cast<int>(Default());
}
// The handle and the child windows still exist at this point, so an override can still read from
// them.
void CWnd::OnDestroy() {
    Default();
}

void CWnd::OnNcDestroy() {
    CWinApp* app = AfxGetApp();
    // The pointer is cleared because PostNcDestroy may delete the object it leads to. WM_QUIT is
    // fetched only after the messages already posted.
    if (app && app->m_pMainWnd == this) {
        // The application ends with its main window.
        app->m_pMainWnd = nullptr;
        AfxPostQuitMessage(0);
    }
    // The order matters: Default needs m_hWnd and m_pfnSuper, Detach clears the handle, and
    // PostNcDestroy may delete the object, so nothing may follow it.
    Default();
    Detach();
    PostNcDestroy();
}

// The system's default processing destroys the window; an override keeps it open by not calling
// this one.
void CWnd::OnClose() {
    Default();
}
// An override must validate the update region, as BeginPaint does, or call this one; otherwise
// WM_PAINT keeps coming.
void CWnd::OnPaint() {
    Default();
}
BOOL CWnd::OnEraseBkgnd(HDC) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnNcPaint() {
    Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnMove(int, int) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
// The default procedure gets the same structure through lParam, so fields an override changes
// before calling this one take effect.
void CWnd::OnWindowPosChanging(WINDOWPOS*) {
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*) {
    Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) {
    Default();
}
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) {
    Default();
}
LRESULT CWnd::OnNcHitTest(CPoint) {
    return Default();
}
BOOL CWnd::OnNcActivate(BOOL) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {
    Default();
}
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) {
    return static_cast<int>(Default());
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
void CWnd::OnEnable(BOOL) {
    Default();
}
void CWnd::OnCaptureChanged(CWnd*) {
    Default();
}
// An override that sets a cursor itself answers TRUE without calling this one, as default
// processing would put the class cursor back.
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint) {
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) {
    return static_cast<BOOL>(Default());
}
// Arrives once for each request made with TrackMouseEvent.
void CWnd::OnMouseLeave() {
    Default();
}
void CWnd::OnMouseHover(UINT, CPoint) {
    Default();
}
void CWnd::OnNcMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnNcLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnNcLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnNcLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnNcRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnNcRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM) {
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint) {
    Default();
}
void CWnd::OnDropFiles(HDROP) {
    Default();
}
void CWnd::OnEnterSizeMove() {
    Default();
}
void CWnd::OnExitSizeMove() {
    Default();
}
void CWnd::OnDisplayChange(UINT, int, int) {
    Default();
}
HCURSOR CWnd::OnQueryDragIcon() {
    return reinterpret_cast<HCURSOR>(Default());
}
void CWnd::OnStyleChanged(int, LPSTYLESTRUCT) {
    Default();
}

// ---- Operations ---------------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

// The :: here and in the wrappers below is needed: inside the class the bare name would find the
// member function.
BOOL CWnd::ShowWindow(int command) {
    return ::ShowWindow(m_hWnd, command);
}

// HWND_TOP is null, so a null insertAfter and &wndTop mean the same: to the top, unless flags hold
// SWP_NOZORDER.
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags) {
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, width, height, flags);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

// Centres over the owner (the parent's client area for a child), or the
// work area when the owner is hidden or minimised, staying inside the work
// area (the parent's client area).
void CWnd::CenterWindow(CWnd* alternateOwner) {
    const DWORD style = GetStyle();
    CRect area;
    CRect center;
    HWND reference = alternateOwner ? alternateOwner->m_hWnd : nullptr;
    // A child is placed in its parent's client coordinates, so `area` and `center` are both
    // brought into them; other windows are placed in screen coordinates.
    if (style & WS_CHILD) {
        const HWND parent = ::GetParent(m_hWnd);
        ::GetClientRect(parent, &area);
        center = area;
        // The parent's client area is already in `center`; another reference window is measured on
        // the screen and converted.
        if (reference && reference != parent) {
            ::GetWindowRect(reference, &center);
            ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&center), 2);
        }
    } else {
        if (!reference) {
            reference = ::GetWindow(m_hWnd, GW_OWNER);
        }
        if (reference && (!::IsWindowVisible(reference) || ::IsIconic(reference))) {
            reference = nullptr;
        }
        MONITORINFO monitor;
        // Taking the reference window's monitor keeps the window on the same screen as its owner.
        GetMonitorInfoW(MonitorFromWindow(reference ? reference : m_hWnd, MONITOR_DEFAULTTONEAREST),
                        &monitor);
        area = monitor.rcWork;
        center = area;
        if (reference) {
            ::GetWindowRect(reference, &center);
        }
    }
    CRect window;
    GetWindowRect(&window);
    // Middle of the reference less half the window: a reference from 100 to 500 and a width of 200
    // give 300 - 100 = 200.
    int x = (center.left + center.right) / 2 - window.Width() / 2;
    int y = (center.top + center.bottom) / 2 - window.Height() / 2;
    // The left and top edges are checked last, so a window larger than the area keeps its top left
    // corner inside. In an area from 0 to 800 a width of 1000 gives -100, then -200, then 0.
    if (x + window.Width() > area.right)
        x = area.right - window.Width();
    if (x < area.left)
        x = area.left;
    if (y + window.Height() > area.bottom)
        y = area.bottom - window.Height();
    if (y < area.top)
        y = area.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::BringWindowToTop() {
    ::BringWindowToTop(m_hWnd);
}
void CWnd::GetWindowRect(LPRECT rect) const {
    ::GetWindowRect(m_hWnd, rect);
}
void CWnd::GetClientRect(LPRECT rect) const {
    ::GetClientRect(m_hWnd, rect);
}
void CWnd::ClientToScreen(LPPOINT point) const {
    ::ClientToScreen(m_hWnd, point);
}

// RECT stores left, top, right, bottom in this order, so each pair can be converted as a POINT.
void CWnd::ClientToScreen(LPRECT rect) const {
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}

void CWnd::ScreenToClient(LPPOINT point) const {
    ::ScreenToClient(m_hWnd, point);
}

void CWnd::ScreenToClient(LPRECT rect) const {
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}

// A null `to` stands for the screen.
void CWnd::MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const {
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, points, count);
}

void CWnd::MapWindowPoints(CWnd* to, LPRECT rect) const {
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::Invalidate(BOOL erase) {
    ::InvalidateRect(m_hWnd, nullptr, erase);
}
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) {
    ::InvalidateRect(m_hWnd, rect, erase);
}
void CWnd::ValidateRect(LPCRECT rect) {
    ::ValidateRect(m_hWnd, rect);
}
void CWnd::UpdateWindow() {
    ::UpdateWindow(m_hWnd);
}

BOOL CWnd::RedrawWindow(LPCRECT rect, HRGN region, UINT flags) {
    return ::RedrawWindow(m_hWnd, rect, region, flags);
}

// A context obtained here or from GetWindowDC has to be given back through ReleaseDC of the same
// window.
HDC CWnd::GetDC() {
    return ::GetDC(m_hWnd);
}
HDC CWnd::GetWindowDC() {
    return ::GetWindowDC(m_hWnd);
}
int CWnd::ReleaseDC(HDC dc) {
    return ::ReleaseDC(m_hWnd, dc);
}
// After success the system owns the region; the caller must neither change nor delete it.
int CWnd::SetWindowRgn(HRGN region, BOOL redraw) {
    return ::SetWindowRgn(m_hWnd, region, redraw);
}

BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}
// The result tells whether the window was disabled before, not whether the call succeeded.
BOOL CWnd::EnableWindow(BOOL enable) {
    return ::EnableWindow(m_hWnd, enable);
}
BOOL CWnd::IsIconic() const {
    return ::IsIconic(m_hWnd);
}
BOOL CWnd::IsZoomed() const {
    return ::IsZoomed(m_hWnd);
}
BOOL CWnd::ShowOwnedPopups(BOOL show) {
    return ::ShowOwnedPopups(m_hWnd, show);
}

// Returns the window that had the focus before, null if there was none.
CWnd* CWnd::SetFocus() {
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}
CWnd* CWnd::SetActiveWindow() {
    return FromHandle(::SetActiveWindow(m_hWnd));
}
CWnd* CWnd::GetActiveWindow() {
    return FromHandle(::GetActiveWindow());
}
BOOL CWnd::SetForegroundWindow() {
    return ::SetForegroundWindow(m_hWnd);
}
CWnd* CWnd::GetForegroundWindow() {
    return FromHandle(::GetForegroundWindow());
}
CWnd* CWnd::SetCapture() {
    return FromHandle(::SetCapture(m_hWnd));
}
CWnd* CWnd::GetCapture() {
    return FromHandle(::GetCapture());
}

CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}

// A child window has no owner, so its parent is given instead.
CWnd* CWnd::GetOwner() const {
    return FromHandle((GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
}

// Climbs from a child to its parent and from a top-level window to its owner until there is
// neither. A button in a dialog owned by the main window therefore gives the main window, not the
// dialog.
CWnd* CWnd::GetTopLevelParent() const {
    HWND top = m_hWnd;
    for (;;) {
        const DWORD style = static_cast<DWORD>(::GetWindowLongW(top, GWL_STYLE));
        const HWND next = (style & WS_CHILD) ? ::GetParent(top) : ::GetWindow(top, GW_OWNER);
        if (!next) {
            break;
        }
        top = next;
    }
    return FromHandle(top);
}

CWnd* CWnd::GetWindow(UINT relation) const {
    return FromHandle(::GetWindow(m_hWnd, relation));
}
CWnd* CWnd::GetDlgItem(int id) const {
    return FromHandle(::GetDlgItem(m_hWnd, id));
}
int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(m_hWnd);
}
BOOL CWnd::IsChild(const CWnd* window) const {
    return window && ::IsChild(m_hWnd, window->m_hWnd);
}
CWnd* CWnd::GetLastActivePopup() const {
    return FromHandle(::GetLastActivePopup(m_hWnd));
}

DWORD CWnd::GetStyle() const {
    return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
}
DWORD CWnd::GetExStyle() const {
    return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
}

// Bits are removed before others are added, so a bit named in both ends up set: style 6, remove 2,
// add 3 gives 7. FALSE means that the style already was as asked.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    const DWORD style = GetStyle();
    const DWORD changed = (style & ~remove) | add;
    if (changed == style) {
        return FALSE;
    }
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(changed));
    // The flags usually hold SWP_FRAMECHANGED, which makes the system recompute the frame for the
    // new style. With 0 no SetWindowPos call is made.
    if (flags) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    }
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
    const DWORD style = GetExStyle();
    const DWORD changed = (style & ~remove) | add;
    if (changed == style) {
        return FALSE;
    }
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(changed));
    if (flags) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    }
    return TRUE;
}

void CWnd::SetWindowText(LPCTSTR text) {
    ::SetWindowTextW(m_hWnd, text);
}

int CWnd::GetWindowText(CString& text) const {
    const int length = ::GetWindowTextLengthW(m_hWnd);
    // One element more than the length for the terminator; the zero fill leaves an empty text if
    // nothing is copied.
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(m_hWnd, buffer.data(), length + 1);
    text = buffer.data();
    return copied;
}

int CWnd::GetWindowTextLength() const {
    return ::GetWindowTextLengthW(m_hWnd);
}

// Returns the icon set before, which is not destroyed here.
HICON CWnd::SetIcon(HICON icon, BOOL big) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

HICON CWnd::GetIcon(BOOL big) const {
    return reinterpret_cast<HICON>(SendMessage(WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0));
}

void CWnd::DragAcceptFiles(BOOL accept) {
    ::DragAcceptFiles(m_hWnd, accept);
}

// Without a callback the ticks arrive as WM_TIMER and reach OnTimer.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC callback) {
    return ::SetTimer(m_hWnd, id, elapse, callback);
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    return ::KillTimer(m_hWnd, id);
}

// ---- Modal loop ---------------------------------------------------------------------

BOOL CWnd::ContinueModal() {
    return (m_nFlags & WF_CONTINUEMODAL) != 0;
}

// Leaves no loop by itself: it stores the result and clears the flag, which RunModalLoop tests
// around each message. That loop may be asleep in GetMessageW, hence the posted message.
void CWnd::EndModalLoop(int result) {
    m_nModalResult = result;
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        PostMessage(WM_NULL);  // wakes the loop waiting for messages
    }
}

// Pumps messages until EndModalLoop is called and returns its result, or -1 when WM_QUIT or the
// destruction of the window ends the loop. Disabling the parent is left to the caller.
int CWnd::RunModalLoop(DWORD flags) {
    // A copy, because a message may delete the object and the test for a living window must not
    // read a member then.
    const HWND hwnd = m_hWnd;
    bool idle = true;
    bool showIdle = (flags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    const HWND parent = ::GetParent(hwnd);
    LONG idleCount = 0;
    m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
    MSG peeked;
    for (;;) {
        // Runs once each time the queue falls empty after real work, since `idle` is cleared at
        // the end. Showing the window here lets the messages already waiting be handled first.
        while (idle && !::PeekMessageW(&peeked, nullptr, 0, 0, PM_NOREMOVE)) {
            if (showIdle) {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                showIdle = false;
            }
            if (!(flags & MLF_NOIDLEMSG) && parent && idleCount++ == 0) {
                ::SendMessageW(parent, WM_ENTERIDLE, 0, reinterpret_cast<LPARAM>(hwnd));
            }
            idle = false;
        }
        do {
            // Tested before the pump, which may block: the idle step sends messages whose handlers
            // can already have ended the loop.
            if (!ContinueModal()) {
                m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
                return m_nModalResult;
            }
            if (!AfxPumpMessage()) {
                // WM_QUIT ends every loop: passed on to the one outside.
                AfxPostQuitMessage(static_cast<int>(t_lastPumped.wParam));
                return -1;
            }
            // Comes before any use of a member, as the object may have gone with its window.
            if (!::IsWindow(hwnd)) {
                return -1;  // the window is gone (and its object perhaps too)
            }
            if (!ContinueModal()) {
                m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
                return m_nModalResult;
            }
            // Painting and timers do not count as activity; otherwise each tick of a timer would
            // send the parent another WM_ENTERIDLE.
            if (t_lastPumped.message != WM_PAINT && t_lastPumped.message != WM_TIMER) {
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessageW(&peeked, nullptr, 0, 0, PM_NOREMOVE));
    }
}

// ---- Loops and classes --------------------------------------------------------------

BOOL AfxPumpMessage() {
    // GetMessageW answers 0 for WM_QUIT, and t_lastPumped then holds the exit code in wParam.
    if (!::GetMessageW(&t_lastPumped, nullptr, 0, 0)) {
        return FALSE;
    }
    // Processing works on a copy, because a loop started inside it, such as a modal one,
    // overwrites t_lastPumped. Once that loop has ended, the outer one sees the inner loop's last
    // message there.
    MSG msg = t_lastPumped;
    platform::ProcessMessage(&msg);
    return TRUE;
}

const MSG& AfxLastPumpedMessage() {
    return t_lastPumped;
}

// Without an application object the message is still offered to its window and all the parents.
BOOL AfxPreTranslateMessage(MSG* msg) {
    if (CWinApp* app = AfxGetApp()) {
        return app->PreTranslateMessage(msg);
    }
    return CWnd::WalkPreTranslateTree(nullptr, msg);
}

namespace {
// Every loop of the platform offers its messages to PreTranslateMessage.
const bool g_filterInstalled = [] {
    // Installed as a side effect of initialising the constant, during static initialisation; its
    // value is not used.
    platform::SetMessageFilter(&AfxPreTranslateMessage);
    return true;
}();
}  // namespace

void AfxPostQuitMessage(int exitCode) {
    ::PostQuitMessage(exitCode);
}

// The name is made from the arguments, so equal arguments share one class: style 8 with three null
// handles gives "Afx:8:0:0:0".
LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
    static std::mutex lock;
    static std::map<std::wstring, std::wstring> names;  // guarded by lock; keeps the returned text alive
    const std::wstring name = L"Afx:" + std::to_wstring(classStyle) + L":" +
                              std::to_wstring(reinterpret_cast<std::uintptr_t>(cursor)) + L":" +
                              std::to_wstring(reinterpret_cast<std::uintptr_t>(background)) + L":" +
                              std::to_wstring(reinterpret_cast<std::uintptr_t>(icon));
    // Held through the registration, so another thread cannot receive the name before the class
    // has been registered.
    std::lock_guard guard(lock);
    // A new name gets an empty entry, which marks the class as not yet registered. Entries of a
    // std::map do not move, so pointers returned earlier stay valid when names are added.
    std::wstring& stored = names[name];
    if (stored.empty()) {
        stored = name;
        WNDCLASSEXW windowClass;
        windowClass.style = classStyle;
        // For a window made by CreateEx, AfxHookCreate replaces this procedure and keeps it in
        // m_pfnSuper, so default processing ends here.
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hCursor = cursor;
        windowClass.hbrBackground = background;
        windowClass.hIcon = icon;
        windowClass.lpszClassName = stored.c_str();
        RegisterClassExW(&windowClass);
    }
    return stored.c_str();
}
