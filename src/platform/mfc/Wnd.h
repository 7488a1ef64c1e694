#pragma once
// MFC's CWnd: a C++ object attached to a window handle.
//
// Instead of message maps, every message a window gets goes through the
// virtual WindowProc -> OnWndMsg, which calls the virtual handler of that
// message (OnCreate, OnPaint, OnLButtonDown, ...); a class overrides the
// handlers it cares about. Each handler's base version does the default
// processing (Default(): the procedure the window had before it was
// attached, normally DefWindowProc). Messages without a handler here (user
// and registered messages) go to DefWindowProc, which a class may override,
// or a class overrides WindowProc.
//
// Objects attach when CreateEx makes their window, before its first message.
// After WM_NCDESTROY the object detaches and PostNcDestroy runs; a class that
// lives on the heap deletes itself there. Nothing of the object is touched by
// the layer after that, so a window may be destroyed and its object deleted
// inside one of its own handlers.
//
// Device contexts are plain HDCs here (GetDC, OnEraseBkgnd); the drawing
// layer's CDC wraps them.

#include "platform/gdi/Rect.h"
#include "platform/string/String.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

// m_nFlags bits.
constexpr int WF_MODALLOOP = 0x0004;
constexpr int WF_CONTINUEMODAL = 0x0008;

// RunModalLoop flags.
constexpr DWORD MLF_NOIDLEMSG = 0x0001;
constexpr DWORD MLF_NOKICKIDLE = 0x0002;
constexpr DWORD MLF_SHOWONIDLE = 0x0004;

using LPSTYLESTRUCT = STYLESTRUCT*;

class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The object of a window: its permanent one (attached), or a temporary
    // one made on demand and freed when the window is gone.
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd);
    BOOL Attach(HWND hwnd);
    HWND Detach();
    // Attaches to an existing window and routes its messages through this object.
    BOOL SubclassWindow(HWND hwnd);
    HWND UnsubclassWindow();

    // ---- Creation and destruction ----------------------------------------------
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id, LPVOID param = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y,
                          int width, int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, LPVOID param = nullptr);
    virtual BOOL DestroyWindow();

    // ---- Message processing ------------------------------------------------------
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // Offers a message to the objects of its window and of that window's
    // parents (owners for popups), up to and including `stop`.
    static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);

    // ---- Operations ----------------------------------------------------------------
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL ShowWindow(int command);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags);
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void BringWindowToTop();
    void GetWindowRect(LPRECT rect) const;
    void GetClientRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const;
    void MapWindowPoints(CWnd* to, LPRECT rect) const;
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void ValidateRect(LPCRECT rect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT rect = nullptr, HRGN region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    HDC GetDC();
    HDC GetWindowDC();
    int ReleaseDC(HDC dc);
    int SetWindowRgn(HRGN region, BOOL redraw);

    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    BOOL ShowOwnedPopups(BOOL show = TRUE);

    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetActiveWindow();
    static CWnd* GetActiveWindow();
    BOOL SetForegroundWindow();
    static CWnd* GetForegroundWindow();
    CWnd* SetCapture();
    static CWnd* GetCapture();

    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT relation) const;
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    BOOL IsChild(const CWnd* window) const;
    CWnd* GetLastActivePopup() const;

    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    void SetWindowText(LPCTSTR text);
    int GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    HICON SetIcon(HICON icon, BOOL big);
    HICON GetIcon(BOOL big) const;
    void DragAcceptFiles(BOOL accept = TRUE);

    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC callback = nullptr);
    BOOL KillTimer(UINT_PTR id);

    // ---- Modal loop ----------------------------------------------------------------
    // Pumps messages (through the application's PreTranslateMessage) until
    // EndModalLoop; returns the result. Ends at once when the window goes.
    int RunModalLoop(DWORD flags = 0);
    virtual BOOL ContinueModal();
    virtual void EndModalLoop(int result);
    int m_nModalResult = -1;
    int m_nFlags = 0;

    // Insert-after values of SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

protected:
    // ---- Hooks ---------------------------------------------------------------------
    virtual BOOL PreCreateWindow(CREATESTRUCT& create);
    virtual void PreSubclassWindow();
    virtual void PostNcDestroy();
    // The default processing of the message being handled.
    LRESULT Default();
    const MSG* GetCurrentMessage() const;

    // ---- Handlers (each base version does the default processing) ---------------
    virtual int OnCreate(LPCREATESTRUCT create);
    virtual void OnDestroy();
    virtual void OnNcDestroy();
    virtual void OnClose();
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd(HDC dc);
    virtual void OnNcPaint();
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnMove(int x, int y);
    virtual void OnShowWindow(BOOL show, UINT status);
    virtual void OnWindowPosChanging(WINDOWPOS* pos);
    virtual void OnWindowPosChanged(WINDOWPOS* pos);
    virtual void OnGetMinMaxInfo(MINMAXINFO* info);
    virtual void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
    virtual LRESULT OnNcHitTest(CPoint point);
    virtual BOOL OnNcActivate(BOOL active);
    virtual void OnActivate(UINT state, CWnd* other, BOOL minimized);
    virtual int OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message);
    virtual void OnSetFocus(CWnd* oldWindow);
    virtual void OnKillFocus(CWnd* newWindow);
    virtual void OnEnable(BOOL enable);
    virtual void OnCaptureChanged(CWnd* window);
    virtual BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    virtual void OnRButtonDblClk(UINT flags, CPoint point);
    virtual void OnMButtonDown(UINT flags, CPoint point);
    virtual void OnMButtonUp(UINT flags, CPoint point);
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    virtual void OnMouseLeave();
    virtual void OnMouseHover(UINT flags, CPoint point);
    virtual void OnNcMouseMove(UINT hitTest, CPoint point);
    virtual void OnNcLButtonDown(UINT hitTest, CPoint point);
    virtual void OnNcLButtonUp(UINT hitTest, CPoint point);
    virtual void OnNcLButtonDblClk(UINT hitTest, CPoint point);
    virtual void OnNcRButtonDown(UINT hitTest, CPoint point);
    virtual void OnNcRButtonUp(UINT hitTest, CPoint point);
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
    virtual void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnSysKeyUp(UINT key, UINT repeat, UINT flags);
    virtual void OnChar(UINT character, UINT repeat, UINT flags);
    virtual void OnSysChar(UINT character, UINT repeat, UINT flags);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnSysCommand(UINT id, LPARAM lParam);
    virtual void OnContextMenu(CWnd* window, CPoint point);
    virtual void OnDropFiles(HDROP drop);
    virtual void OnEnterSizeMove();
    virtual void OnExitSizeMove();
    virtual void OnDisplayChange(UINT depth, int cx, int cy);
    virtual HCURSOR OnQueryDragIcon();
    virtual void OnStyleChanged(int type, LPSTYLESTRUCT style);

    WNDPROC m_pfnSuper = nullptr;  // the procedure the window had before this object

private:
    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend void AfxHookCreate(HWND, const CREATESTRUCTW&);
    explicit CWnd(HWND special);
};

// The window procedure of every attached window.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Registers (once) and names a window class with DefWindowProc, for CreateEx.
LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                            HICON icon = nullptr);

// One step of an MFC message loop: GetMessage, the application's
// PreTranslateMessage, TranslateMessage, DispatchMessage. FALSE on WM_QUIT.
BOOL AfxPumpMessage();
// The message AfxPumpMessage took last on this thread (WM_QUIT's exit code).
const MSG& AfxLastPumpedMessage();
// The message filter every loop uses: the application's PreTranslateMessage,
// or, without an application object, the walk from the message's window up
// its parents.
BOOL AfxPreTranslateMessage(MSG* msg);
void AfxPostQuitMessage(int exitCode);
