#pragma once
// CDlgPopup: the base of the toolkit's popup windows (menus, drop-down
// lists, the page picker, the skin and value popups). An owned, borderless,
// layered tool window that shows a back image or a plain framed box, hosts
// toolkit controls loaded from a "popup" layout, dispatches input to them
// itself, ticks them every 30 ms, closes when it loses activation, tells its
// owner window its message id when it closes, and deletes itself when its
// window is gone. UI thread only.
//
// Two owners: the owner window given to Create (window messages go there)
// and the owner object set with SetParent (control events go there through
// SendMessageToOwner).
//
// A popup is its opener's until its window exists, and from then on its
// window's: a window that could not be made (or went while being made)
// never deletes the popup, so every opener hands its new popup to
// GiveToWindow, which deletes it when no window came of it.

#include <memory>
#include <utility>
#include <vector>

#include "platform/gdi/Rect.h"
#include "platform/mfc/Wnd.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DuiDamage.h"
#include "ui/toolkit/DuiObject.h"
#include "ui/toolkit/DuiTimer.h"

namespace Gdiplus {
class Image;
}

// "bkmode": how the back image fills the window.
enum PopupBackMode : int {
    POPUP_BACK_IMAGE = 0,  // the window takes the image's size
    POPUP_BACK_FRAME = 1,  // nine parts with "framesize" corners
    POPUP_BACK_MID = 2,    // nine parts with the four corner sizes
};

// Message ids that popups send to their owner window when they close.
enum PopupMessageId : UINT {
    MSG_POPUP_SKIN = 1025,
    MSG_POPUP_VALUE_LIST = 1030,
    MSG_POPUP_PAGE_PICKER = 1031,
    MSG_POPUP_LIST_DESTROYED = 1032,
    MSG_POPUP_MENU = 1044,
};

class CDlgPopup : public CWnd, public CTimer, public CDuiObject {
public:
    CDlgPopup();
    ~CDlgPopup() override;

    using CDuiObject::GetParent;
    using CTimer::KillTimer;
    using CTimer::SetTimer;

    // ---- Object part -------------------------------------------------------------
    static LPCTSTR GetClassNameStatic() { return L"popup"; }
    BOOL IsClassName(LPCTSTR className) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int Load(DuiXmlNode element) override { return Load(element, TRUE); }
    // The attributes, then (with loadChildren) the rectangle (0, 0, width,
    // height), the controls and the handler's OnInit.
    virtual int Load(DuiXmlNode element, BOOL loadChildren);
    LRESULT OnMessage(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnControlUpdate(int left, int top, int right, int bottom, BOOL update, CControlBase* control) override;
    // A popup's bar scrolls the whole popup (a menu's rows, a list's
    // entries): everything draws again where it stands.
    void OnScrollBarMoved(CControlBase*) override { ResetControlsUpdate(); }

    // ---- Operations the popups add ---------------------------------------------------
    virtual void InitUI(CRect rcClient);
    virtual BOOL LoadControls(CRect rc, DuiXmlNode node);
    // One child element of the layout made into a control of the popup (an
    // "area" among the areas); an unknown or failed element is left out.
    void LoadControl(DuiXmlNode child);
    virtual void DrawWindow(CDC& /*dc*/, CRect /*rcClient*/) {}
    virtual void DrawWindowTop(CDC& /*dc*/, CRect /*rcClient*/) {}
    virtual BOOL OnPopupMouseMove(CPoint) { return FALSE; }
    virtual BOOL OnPopupLButtonDown(CPoint) { return FALSE; }
    virtual BOOL OnPopupLButtonUp(CPoint) { return FALSE; }
    virtual BOOL OnPopupLButtonDblClk(CPoint) { return FALSE; }
    virtual BOOL OnPopupRButtonDown(CPoint) { return FALSE; }
    virtual BOOL OnPopupRButtonUp(CPoint) { return FALSE; }
    virtual BOOL OnPopupRButtonDblClk(CPoint) { return FALSE; }
    virtual BOOL OnPopupKeyDown(UINT, UINT, UINT) { return FALSE; }
    virtual BOOL OnPopupKeyUp(UINT, UINT, UINT) { return FALSE; }
    virtual LRESULT OnControlEventById(UINT id, UINT message, WPARAM wParam, LPARAM lParam);
    // A close request (auto-close, keys): WM_CLOSE is posted.
    virtual BOOL OnCloseWindow();
    virtual CControlBase* SetControlRect(CControlBase* control, CRect rect);
    virtual CControlBase* SetControlRect(UINT controlId, CRect rect);
    // Places many controls at once (a menu's rows): one repaint of the
    // window and one hover re-check for all of them, so that placing n
    // controls costs O(n), not n re-checks of every control.
    void SetControlRects(const std::vector<std::pair<CControlBase*, CRect>>& placements);
    virtual CControlBase* SetControlVisible(CControlBase* control, BOOL visible);
    virtual CControlBase* SetControlVisible(UINT controlId, BOOL visible);
    virtual CControlBase* SetControlDisable(CControlBase* control, BOOL disable);
    virtual CControlBase* SetControlDisable(UINT controlId, BOOL disable);
    virtual void ResetControlsUpdate();

    // Loads the "popup" root of a layout; 1 also when nothing was found.
    BOOL LoadXmlFile(const CString& name);
    CControlBase* CreateControl(LPCTSTR className);
    using CWnd::Create;
    // Makes the hidden window at the screen rectangle; the opener shows it.
    // On failure the popup is still the caller's.
    BOOL Create(CWnd* owner, CRect rect, UINT messageId);
    // Runs makeWindow(popup) (Create, or a menu's load, which creates the
    // window). When it succeeded with a window, the window owns the popup
    // from now on and the popup is returned; otherwise the popup is deleted
    // here and null returned.
    template <class Popup, class MakeWindow>
    static Popup* GiveToWindow(std::unique_ptr<Popup> popup, MakeWindow&& makeWindow) {
        if (popup == nullptr || !makeWindow(*popup) || popup->GetSafeHwnd() == nullptr) {
            return nullptr;
        }
        return popup.release();  // deleted by the end of its window
    }
    // Tests: popup windows made on this thread are refused while set, as
    // when their owner is no longer a window.
    static void RefuseWindowsForTesting(bool refuse);
    BOOL CloseWindow();
    CControlBase* GetControlById(UINT id);
    CControlBase* GetControl(const CString& name);
    HRESULT SetBackImage(const CString& value);
    HRESULT SetBackMode(const CString& value, BOOL loading);
    void SetFrameSize(int size);
    BOOL PostMessageToParent(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL SendMessageToParent(UINT message, WPARAM wParam, LPARAM lParam);
    void SendMessageToOwner(UINT message, WPARAM wParam, LPARAM lParam);
    void DrawPopup(CDC& dc);

    BOOL IsOpen() const { return m_bInit; }
    BOOL IsAutoClose() const { return m_bAutoClose; }
    void SetAutoClose(BOOL autoClose) { m_bAutoClose = autoClose; }
    UINT GetMessageId() const { return m_uMessageID; }
    CSize GetPopupSize() const { return CSize(m_nWidth, m_nHeight); }
    int GetBackMode() const { return m_nBackMode; }
    Gdiplus::Image* GetBackImage() const { return m_pImage; }
    CControlBase* GetHoverControl() const { return m_pControl; }
    const std::vector<CControlBase*>& GetControls() const { return m_vecControl; }
    const std::vector<CControlBase*>& GetAreaControls() const { return m_vecArea; }
    const CString& GetXmlFileName() const { return m_strXmlFile; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& create) override;
    int OnCreate(LPCREATESTRUCT create) override;
    void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) override;
    LRESULT OnNcHitTest(CPoint) override { return HTCLIENT; }
    BOOL OnEraseBkgnd(HDC) override { return TRUE; }
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnMouseHover(UINT, CPoint) override {}
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    BOOL OnNcActivate(BOOL active) override;
    void OnClose() override;
    void OnDestroy() override;
    void PostNcDestroy() override;
    using CWnd::OnTimer;
    void OnTimer(UINT timerId) override;

    // The mouse-move handling at the cursor, without buttons.
    void RecheckHover();
    // Paints at once through a window DC (a hook asked for it).
    void RepaintNow();
    void DeleteControls();
    // Before the popup draws: the controls after a control that asked for a
    // repaint, over its rectangle, are marked for redraw (one walk for every
    // request made since the last drawing).
    void ServeRepaintRequests();

    BOOL m_bInit = FALSE;
    CDuiDamage m_damage;  // repaint requests since the last drawing
    BOOL m_bTracking = FALSE;
    BOOL m_bIsLButtonDown = FALSE;
    BOOL m_bIsLButtonDblClk = FALSE;
    BOOL m_bIsRButtonDown = FALSE;
    BOOL m_bIsRButtonDblClk = FALSE;
    Gdiplus::Image* m_pImage = nullptr;
    CSize m_sizeBKImage{0, 0};
    CPoint m_point{0, 0};
    int m_nWidth = 0;
    int m_nHeight = 0;
    UINT m_uMessageID = 0;
    int m_nBackMode = POPUP_BACK_FRAME;
    BOOL m_bBackAlpha = TRUE;
    int m_nBackTranslucent = 255;
    int m_nFrameSize = 4;
    int m_nWLT = 0;
    int m_nHLT = 0;
    int m_nWRB = 0;
    int m_nHRB = 0;
    BOOL m_bCreated = FALSE;
    BOOL m_bAutoClose = TRUE;
    BOOL m_bTopMost = TRUE;
    BOOL m_bNoFrame = FALSE;
    BOOL m_bImageUseECM = FALSE;
    std::vector<CControlBase*> m_vecControl;
    std::vector<CControlBase*> m_vecArea;
    CControlBase* m_pControl = nullptr;       // hover control
    CControlBase* m_pFocusControl = nullptr;  // took the last press
    UINT m_uTimerAnimation = 0;
    CString m_strXmlFile;
    bool m_bDeleting = false;  // the destructor is running
    bool m_bCreating = false;  // inside Create: a window ending now was never the popup's owner
    CDuiPopupUnits m_loadUnits;  // what its loads charge: the popup, before and with its window
};
