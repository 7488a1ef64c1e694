#pragma once
// CDlgBase: the toolkit's top-level window. A dialog made from the host
// dialog template whose whole client area the toolkit draws: every control
// comes from an XML layout ("dlg" root with a "base" and a "body" element).
// The class is split over several sources:
//   DlgBase.cpp           fields, attributes, control lists and lookups
//   DlgBaseCreate.cpp     creation from the layout and queued values
//   DlgBasePaint.cpp      painting, background and skins
//   DlgBaseFrame.cpp      non-client area, resize zones, region, layering
//   DlgBaseInput.cpp      mouse, keys, focus, tooltips and popups
//   DlgBaseEnd.cpp        system buttons, timers, ending, message box
//   DlgBasePlacement.cpp  gravity placement, "func" flags, window limits
// UI thread only; the one way in from another thread is a task posted with
// message 1027 (DuiTaskMessage).

#include <functional>

#include <rapidjson/document.h>
#include <memory>
#include <vector>

#include "core/color/ColorRef.h"
#include "platform/gdi/GdiObject.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/ToolTipCtrl.h"
#include "platform/window/WinUser.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DuiDamage.h"
#include "ui/toolkit/DuiObject.h"
#include "ui/toolkit/DuiPaintIndex.h"
#include "ui/toolkit/DuiSlides.h"
#include "ui/toolkit/DuiTimer.h"
#include "ui/toolkit/WndShadow.h"

class CDlgPopup;
class CDuiHandler;
namespace Gdiplus {
class Image;
}

// The ends of a dialog: wParam of message 1029, and the modal result.
enum DuiDialogCommand : UINT {
    DUI_DIALOG_OK = 1,
    DUI_DIALOG_CANCEL = 2,
    DUI_DIALOG_YES = 6,
    DUI_DIALOG_NO = 7,
};

// Window messages of the toolkit's dialogs.
enum DuiDialogMessage : UINT {
    MSG_DLG_SKIN_CHANGE = WM_USER + 1,   // 1025: skin chooser and skin file
    MSG_DLG_RUN_TASK = WM_USER + 3,      // 1027: DuiTaskMessage
    MSG_DLG_TRAY_NOTIFY = WM_USER + 4,   // 1028: tray icon callback
    MSG_DLG_END_DIALOG = WM_USER + 5,    // 1029: wParam a DuiDialogCommand
    MSG_DLG_REFRESH_SKIN = WM_USER + 9,  // 1033: NotifyAllDialogs
};

// Controls of the dialog frame with reserved ids.
enum DuiDialogReservedId : UINT {
    ID_BUTTON_MIN = 900,
    ID_BUTTON_MAX = 901,
    ID_BUTTON_CLOSE = 902,
    ID_FRAME_PICTURE = 903,
    ID_BUTTON_SKIN = 904,
    ID_SKIN_WND = 905,
    ID_WIN_CAPTION = 906,
};

// "gravity": where the dialog is put when it is shown.
enum DialogGravity : int {
    GRAVITY_CENTER = 0,
    GRAVITY_BOTTOM_OF_OWNER = 1,
    GRAVITY_TOP_OF_OWNER = 2,
    GRAVITY_BESIDE_PARENT = 3,
    GRAVITY_ABOVE_PARENT = 4,
    GRAVITY_ABOVE_PARENT_RIGHT = 5,
    GRAVITY_BELOW_PARENT = 6,
    GRAVITY_OFFSET = 7,
    GRAVITY_CUSTOM = 8,
};

// "func" bits.
enum DuiDialogFunc : int {
    DLG_FUNC_AUTO_OFFSET = 1,
    DLG_FUNC_ONLY_ONE = 2,
    DLG_FUNC_CUSTOM_SAVE = 4,
    DLG_FUNC_AMOUNT_LIMIT = 8,
    DLG_FUNC_EACH_AMOUNT_LIMIT = 16,
    DLG_FUNC_FUNCTION_DLG = 13,
};

// The most dialogs of a limited kind shown at once.
constexpr int kDialogAmountLimit = 8;

struct PendingControlValue {
    CString strControlName;  // empty: the dialog itself
    CString strAttribute;
    CString strValue;
};

struct PendingStackChildren {
    CString strStackName;
    std::vector<CControlBase*> controls;
};

class CDlgBase : public CDialog, public CTimer, public CDuiObject, public IDuiDialog {
public:
    CDlgBase(UINT templateId, CWnd* parent = nullptr, int activate = 1);
    ~CDlgBase() override;

    using CDuiObject::GetParent;
    using CTimer::KillTimer;
    using CTimer::SetTimer;

    // ---- Object part ---------------------------------------------------------
    static LPCTSTR GetClassNameStatic() { return L"dlg"; }
    BOOL IsClassName(LPCTSTR className) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    LRESULT OnMessage(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnControlUpdate(int left, int top, int right, int bottom, BOOL update,
                        CControlBase* control) override;

    // ---- What controls ask of their dialog -----------------------------------
    HWND GetDialogHWND() override { return m_hWnd; }
    CControlBase* GetFocusControl() override { return m_pFocusControl; }
    void SetFocusControl(CControlBase* control) override;
    void ShowTooltip(CControlBase* control, const CString& text, const CRect& rect, BOOL useControlWidth,
                     int width) override;
    void ClearTooltip() override;
    void SetTooltipOwnerId(int id) override { m_nTooltipCtrlID = id; }
    int GetTooltipOwnerId() override { return m_nTooltipCtrlID; }
    void DoOK() override;
    void DoCancel() override;
    void DoYes() override;
    void DoNo() override;
    // Logs a call from a thread other than the one that made the dialog.
    void TestMainThread() override;
    void ForgetControl(CControlBase* control) override;

    // ---- Virtual operations added by the dialog --------------------------------
    virtual void OnEndDragControl();
    virtual void CreatePanelHandler(CControlBase* /*panel*/, const CString& /*handlerName*/) {}
    virtual void DoClose();
    virtual CControlBase* SetControlRect(CControlBase* control, CRect rect);
    virtual CControlBase* SetControlRect(UINT controlId, CRect rect);
    virtual CControlBase* SetControlVisible(CControlBase* control, BOOL visible);
    virtual CControlBase* SetControlVisible(UINT controlId, BOOL visible);
    virtual CControlBase* SetControlDisable(CControlBase* control, BOOL disable);
    virtual CControlBase* SetControlDisable(UINT controlId, BOOL disable);
    virtual void SetupRegion(const int* rowWidths, int rowCount);
    virtual void DrawControl(CDC& dc, const CRect& rcUpdate);
    virtual void ResetControlsUpdate();
    // Before a paint: the controls drawn after a control that asked for a
    // repaint, over its rectangle, are marked for redraw and their
    // rectangles invalidated too (one walk for every request made since the
    // last paint). WM_PAINT runs it; a dialog that draws itself outside
    // WM_PAINT calls it first.
    void ServeRepaintRequests();
    // A top-level control changed its rectangle (from the control's own
    // placement): the paint index lists it again.
    void NoteControlPlaced(CControlBase* control) { m_paintIndex.MarkMoved(control); }
    // The controls of the window that move a part of their picture now.
    const std::shared_ptr<CDuiSlides>& GetSlides() const { return m_slides; }
    // A paint's area `update`, grown by the whole of each of those it meets.
    CRect PaintAreaFor(const CRect& update);
    virtual void InitBodyControls(const CRect& rcClient, DuiXmlNode body);
    virtual void OnClientSize(const CRect& /*rcClient*/) {}
    virtual LRESULT OnControlEventById(UINT id, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void PlaceWithOffset();
    virtual LRESULT OnMinimize();
    virtual LRESULT OnMaximize();
    virtual LRESULT OnMaximizeLite();
    virtual BOOL OnSkinButton();
    virtual void UpdateMaxButton();
    virtual void SaveLayoutState(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator);
    virtual void LoadLayoutState(const rapidjson::Value& value);

    // ---- Creation ------------------------------------------------------------
    // Values queued before the window exists, applied by OnInitDialog.
    void SetControlValue(const CString& controlName, const CString& attribute, const CString& value);
    void AddStackChildren(const CString& stackName, std::vector<CControlBase*> controls);
    void SetXmlFile(const CString& reference) { m_strXmlFile = reference; }
    void SetXmlContent(const CString& content) { m_strXmlContent = content; }
    const CString& GetXmlFile() const { return m_strXmlFile; }
    const CString& GetXmlContent() const { return m_strXmlContent; }
    // The name of the layout's root element: "dlg", "rgn_dlg" or "aibot_dlg".
    const CString& GetRootName() const { return m_strRootName; }
    void SetRootName(const CString& name) { m_strRootName = name; }
    // The region dialog whose body a companion window runs; null for any
    // other dialog. Dialogs opened from a companion are owned by it.
    virtual CDlgBase* GetCompanionOwner() { return nullptr; }
    UINT GetTemplateId() const { return m_nIDTemplate; }
    void SetUserValue(int value) { m_nUserValue = value; }
    int GetUserValue() const { return m_nUserValue; }
    // Shown modeless: the dialog removes and deletes itself when it ends.
    void SetModeless(BOOL modeless) { m_bModeless = modeless; }
    BOOL IsModeless() const { return m_bModeless; }
    BOOL IsInit() const { return m_bInit; }
    // The one-shot timer started when the window was first shown; a derived
    // dialog that waits for it compares ids in OnTimer (0 once it fired).
    UINT GetShownTimerId() const { return m_uTimerShown; }

    // ---- Controls ------------------------------------------------------------
    CControlBase* GetBaseControl(const CString& name);
    CControlBase* GetBaseControlById(UINT id);
    CControlBase* GetControl(const CString& name);
    CControlBase* GetControlById(UINT id);
    CControlBase* GetHotControl() const { return m_pControl; }
    CControlBase* GetCapturedControl() const { return m_pCapturedControl; }
    void SetCapturedControl(CControlBase* control) override { m_pCapturedControl = control; }
    CControlBase* GetNextTabControl();
    // The lists themselves: a caller may change them, so the paint index is
    // built again at its next use.
    std::vector<CControlBase*>& GetBodyControls() { return ListForChange(m_vecControl); }
    std::vector<CControlBase*>& GetBodyAreaControls() { return ListForChange(m_vecArea); }
    std::vector<CControlBase*>& GetBaseControls() { return ListForChange(m_vecBaseControl); }
    std::vector<CControlBase*>& GetBaseAreaControls() { return ListForChange(m_vecBaseArea); }

    // ---- Lite layout ------------------------------------------------------------
    void CollapseLite();
    BOOL IsFullWorkHeight();
    BOOL IsLiteHidden();
    BOOL IsActive() const { return m_bNCActive; }

    // ---- Function-button drag ---------------------------------------------------
    void BeginDragControl(CControlBase* control, const CString& windowXml, const CString& page,
                          const CString& mode, const CString& extra);
    LRESULT DropOnControl(int x, int y, const CString& page, const CString& mode);
    BOOL IsItemDragging() const { return m_bItemDragging; }
    BOOL IsItemDragPending() const { return m_bDragPending; }
    CPoint GetDragPoint() const { return m_ptDrag; }

    // ---- Popups ---------------------------------------------------------------
    // One popup at a time: opening another closes the first. The rectangle is
    // in client coordinates; the popup tells this window `messageId` when it
    // closes and deletes itself.
    void OpenDlgPopup(CDlgPopup* popup, CRect rect, UINT messageId, BOOL show = TRUE);
    void CloseDlgPopup();
    // The open popup while its window lives, else null.
    CDlgPopup* GetOpenPopup() const;

    // ---- Placement and functions ----------------------------------------------
    void ApplyGravity();
    void SetGravity(int gravity) { m_nGravity = gravity; }
    int GetGravity() const { return m_nGravity; }
    void SetPlacementCallback(std::function<void()> callback) { m_placementCallback = std::move(callback); }
    void SetCascadeOffset(int offset) { m_nCascadeOffset = offset; }
    int GetCascadeOffset() const { return m_nCascadeOffset; }
    void PlaceAboveParent();
    int ParseFuncFlags(const CString& value, BOOL loading);
    BOOL HasFunc(int bit) const { return (m_nFuncFlags & bit) != 0; }
    int GetFuncFlags() const { return m_nFuncFlags; }
    BOOL ShowSingleMessage();
    // The dialog's message box on the layout "dlg_msgbox"; the modal result,
    // or 0 when the box cannot be made.
    static int DuiMessageBox(CDuiObject* parent, const CString& text, const CString& caption = CString(),
                             UINT type = MB_OK | MB_ICONINFORMATION, int width = 0, int height = 0);
    // The same with the text's "pos", "valign" and "align" (each when not
    // empty).
    static int DuiMessageBoxAt(CDuiObject* parent, const CString& text, const CString& caption, UINT type,
                               int width, int height, const CString& textPos, const CString& textVAlign,
                               const CString& textAlign);

    // ---- Settings read by other parts -------------------------------------------
    CSize GetMaxSize() const { return CSize(m_nMaxWidth, m_nMaxHeight); }
    CSize GetMinSize() const { return CSize(m_MinSize.cx, m_MinSize.cy); }
    CSize GetDesignSize() const { return CSize(m_nWidth, m_nHeight); }
    const CString& GetTitle() const { return m_strTitle; }
    BOOL IsTopMost() const { return m_bTopMost; }
    BOOL IsResizable() const { return m_bChangeSize; }
    BOOL IsAppWin() const { return m_bAppWin; }
    BOOL IsActivate() const { return m_bActivate; }
    COLORREF GetFillColor() const { return m_crlBack; }
    BOOL IsBackgroundReady() const { return m_bDrawImage; }
    SIZE GetBackgroundSize() const { return m_sizeBKImage; }
    SIZE GetFadeSize() const { return SIZE{m_nOverRegioX, m_nOverRegioY}; }
    int GetTranslucent() const { return m_nBackTranslucent; }
    int GetBorderWidth() const { return m_nBorderWidth; }
    int GetBorderHeight() const { return m_nBorderHeight; }
    const CString& GetSingleMessage() const { return m_strSingleMessage; }
    BOOL IsCombineDialog() const { return m_bCombineDialog; }
    HICON GetDialogIcon() const { return m_hIcon; }
    Gdiplus::Image* GetShadowImage() const { return m_pShadowImage; }
    const CWndShadow& GetShadow() const { return m_Shadow; }
    void SetTrayMenu(CDuiHandler* handler, const CString& menuName) {
        m_pTrayHandler = handler;
        m_strTrayMenuXml = menuName;
    }
    CDuiHandler* GetTrayHandler() const { return m_pTrayHandler; }
    const CString& GetTrayMenuName() const { return m_strTrayMenuXml; }
    const std::vector<PendingControlValue>& GetPendingValues() const { return m_vecPendingValues; }
    // Where width or height is still zero, takes the layout's own "width"
    // and "height" values that wait to be applied.
    void TakePendingDialogSize(int& width, int& height) const;

    // ---- Background ------------------------------------------------------------
    void InitBackground();
    BOOL LoadBackgroundFile(const CString& path);
    void ComposeBackground(CBitmap& bitmap);

protected:
    // The part of a background picture `size` large that a client of
    // `client` shows (the layout's own size counts as shown too).
    SIZE ShownBackgroundPart(SIZE size, SIZE client) const;
    // Lays the first `part` of the background picture (over opaque black)
    // into m_MemBK, the edges faded where the picture is smaller than the
    // window; `average` becomes the fill colour when given. `changed`: the
    // background changed, every control draws again.
    void ComposeBackgroundPart(CBitmap& bitmap, SIZE part, const COLORREF* average, bool changed);
    // The file background composed again when the client grew past the
    // part composed.
    void ComposeShownBackground(SIZE client);

    // The end of an item drag, dropped or not: the dragged control and every
    // control are told and repainted, and the drag state is cleared.
    void FinishItemDrag();

    // ---- Window messages ---------------------------------------------------------
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    int OnCreate(LPCREATESTRUCT create) override;
    void OnDestroy() override;
    void OnClose() override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(HDC dc) override;
    void OnNcPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnGetMinMaxInfo(MINMAXINFO* info) override;
    void OnWindowPosChanging(WINDOWPOS* pos) override;
    void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) override;
    LRESULT OnNcHitTest(CPoint point) override;
    int OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message) override;
    void OnSetFocus(CWnd*) override {}
    void OnCaptureChanged(CWnd* window) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnMouseLeave() override;
    void OnMouseHover(UINT, CPoint) override {}
    void OnNcLButtonDblClk(UINT hitTest, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    void OnDisplayChange(UINT depth, int cx, int cy) override;
    HCURSOR OnQueryDragIcon() override { return m_hIcon; }
    // Shown or hidden: the window limits and the shown-window sets. The
    // application's dialog class routes WM_SHOWWINDOW here.
    void OnShowWindow(BOOL show, UINT status) override;
    BOOL OnNcActivate(BOOL active) override;
    void PreSubclassWindow() override;
    void OnDropFiles(HDROP drop) override;
    void OnOK() override;
    void OnCancel() override;

    LRESULT OnSkinChange(WPARAM wParam, LPARAM lParam);
    LRESULT OnRunTask(WPARAM wParam, LPARAM lParam);
    // The tray icon's callback (lParam the mouse message): a click and, with
    // "trayDbClickMsg" "1", a double click go to the handlers as events of
    // "tray.icon"; otherwise a double click restores the window; a right
    // click opens the tray menu at the cursor.
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnEndDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnRefreshSkin(WPARAM wParam, LPARAM lParam);
    // A second instance's hand-off: only the main dialog takes it.
    LRESULT OnIpcMessage(WPARAM wParam, LPARAM lParam);

    // ---- Timer part ----------------------------------------------------------------
    using CDialog::OnTimer;
    void OnTimer(UINT timerId) override;
    void OnNamedTimer(UINT timerId, CString name) override;

    // ---- Creation steps ----------------------------------------------------------------
    void ApplyDialogValues();
    void ApplyControlValues();
    void CreateChildControls(DuiXmlNode parent, std::vector<CControlBase*>& controls,
                             std::vector<CControlBase*>& areas);
    void SetDialogFont();
    // The frame picture (id 903) over the client area, from "frame".
    CControlBase* CreateFramePicture(const CRect& rcClient);
    void FitToWorkArea();
    BOOL LoadShadowImageResource(UINT resourceId, const CString& type);
    // The drop shadow from "img-shadow" or "shadow-size", when either is set.
    void CreateShadow();
    // Re-runs the pointer logic at the cursor (after a control moved, hid or
    // was disabled).
    void RefreshHotControl();
    void RestoreFromTray();
    void ShowTrayMenu();
    // The drag step of a pointer move: starts, follows or forgets an item drag.
    void TrackItemDrag(UINT flags, CPoint point);
    // The end of the mouse capture: ends an item drag.
    void EndItemDragOnCaptureLoss();
    void RefreshMonitorInfo();
    void NudgeForAutoHideTaskbar();
    CRect GetWorkArea(DWORD monitorFlag) const;
    void DeleteControls();

    // Walks the four lists in drawing order: body areas, base areas, body,
    // base.
    template <typename Visit>
    void ForEachControlInDrawOrder(Visit visit) {
        for (auto* list : {&m_vecArea, &m_vecBaseArea, &m_vecControl, &m_vecBaseControl}) {
            for (CControlBase* control : *list) {
                visit(control);
            }
        }
    }

    // ---- Fields ------------------------------------------------------------------------
    UINT m_nIDTemplate;
    BOOL m_bInit = FALSE;
    CDuiDamage m_damage;  // repaint requests since the last paint
    std::shared_ptr<CDuiSlides> m_slides = std::make_shared<CDuiSlides>();
    // The four lists by rectangle: what a paint draws and serves.
    CDuiPaintIndex m_paintIndex{{&m_vecArea, &m_vecBaseArea, &m_vecControl, &m_vecBaseControl},
                                [](CControlBase* control) { return control->IsClassName(L"line"); }};
    // The controls the index gives for `area`, in drawing order.
    std::vector<CControlBase*> ControlsMeeting(const RECT& area);
    // The paint's memory bitmap, kept while the client size stays.
    CBitmap m_paintBitmap;
    CSize m_paintBitmapSize{0, 0};
    std::vector<CControlBase*>& ListForChange(std::vector<CControlBase*>& list) {
        m_paintIndex.MarkStale();
        return list;
    }
    CString m_strXmlFile;
    CString m_strXmlContent;
    CString m_strRootName = L"dlg";
    DWORD m_dwCreateThreadId;
    UINT m_uTimerAnimation = 0;
    UINT m_uTimerShown = 0;  // one-shot, started when the window is first shown
    BOOL m_bChangeSize = FALSE;
    int m_nWidth = 0;
    int m_nHeight = 0;
    SIZE m_MinSize{0, 0};
    int m_nMaxWidth = 0;
    int m_nMaxHeight = 0;
    CRgn m_Rgn;
    BOOL m_bTopMost = FALSE;
    CString m_strTitle;
    CFont m_TitleFont;
    HICON m_hIcon = nullptr;
    BOOL m_bAppWin = FALSE;
    COLORREF m_crlBack = RGB(0x20, 0x20, 0x20);
    SIZE m_sizeBKImage{100, 100};
    CString m_strFramePicture;
    CDC m_MemBKDC;
    CGdiObject* m_pOldMemBK = nullptr;
    CBitmap m_MemBK;
    // A background read from a file: the picture every user of the file
    // shares (decoded once, charged to the decoded budget); m_MemBK holds
    // only the part of it the window can show, m_sizeBKComposed large.
    std::unique_ptr<Gdiplus::Image> m_pBackgroundPicture;
    SIZE m_sizeBKComposed{0, 0};
    BOOL m_bDrawImage = FALSE;
    int m_nFrameSize = 3;
    int m_nFrameWLT = 0;
    int m_nFrameHLT = 0;
    int m_nFrameWRB = 0;
    int m_nFrameHRB = 0;
    int m_nRoundRadius = 0;
    CString m_strBkImg;
    CColorRef m_crlBackTransParent;
    CColorRef m_crlTransparent;
    int m_nBackTranslucent = 255;
    int m_nBorderHeight = 3;
    int m_nBorderWidth = 3;
    int m_nOverRegioX = 100;
    int m_nOverRegioY = 100;
    BOOL m_bNCActive = FALSE;
    BOOL m_bTracking = FALSE;
    BOOL m_bIsLButtonDown = FALSE;
    BOOL m_bIsLButtonDblClk = FALSE;
    BOOL m_bIsRButtonDown = FALSE;
    BOOL m_bIsRButtonDblClk = FALSE;
    BOOL m_bIsSetCapture = FALSE;
    BOOL m_bMoveWindow = TRUE;
    BOOL m_bAutoClose = FALSE;
    int m_nImageEcm = 0;
    CDlgPopup* m_pWndPopup = nullptr;  // not owned: it deletes itself
    HWND m_hWndPopup = nullptr;        // its window, to know whether it still lives
    CToolTipCtrl m_wndToolTip;
    int m_nTooltipCtrlID = 0;
    CDuiHandler* m_pTrayHandler = nullptr;
    CString m_strTrayMenuXml;
    std::vector<CControlBase*> m_vecControl;
    std::vector<CControlBase*> m_vecArea;
    CControlBase* m_pControl = nullptr;       // hot control
    CControlBase* m_pFocusControl = nullptr;  // control focus
    std::vector<PendingControlValue> m_vecPendingValues;
    std::vector<PendingStackChildren> m_vecPendingStacks;
    CWndShadow m_Shadow;
    int m_nShadowWLT = 0;
    int m_nShadowHLT = 0;
    int m_nShadowWRB = 0;
    int m_nShadowHRB = 0;
    int m_nShadowSize = 0;
    BOOL m_bItemDragging = FALSE;
    BYTE m_bVisibleRectPending = 0;
    BOOL m_bDragPending = FALSE;

public:
    CPoint m_ptPress{0, 0};  // written by the function button that is pressed

protected:
    CPoint m_ptDrag{0, 0};
    CControlBase* m_pDragControl = nullptr;
    CString m_strDragWindowXml;
    CString m_strDragPage;
    CString m_strDragMode;
    BOOL m_bModeless = FALSE;
    CString m_strDragExtra;
    int m_nGravity = GRAVITY_CENTER;
    std::function<void()> m_placementCallback;
    int m_nCascadeOffset = 0;
    CString m_strSettingsFile;
    MONITORINFO m_monitorInfo{};
    BOOL m_bActivate;
    CString m_strSingleMessage;
    int m_nFuncFlags = 0;
    CString m_strClassName = L"dlg";
    BYTE m_bCombineDialog = 0;
    std::vector<CControlBase*> m_vecBaseControl;
    std::vector<CControlBase*> m_vecBaseArea;
    int m_nNcPainted = 0;
    BOOL m_bMoving = FALSE;
    CPoint m_ptMoveStart{-1, -1};
    CPoint m_ptMoveWindowStart{-1, -1};
    CControlBase* m_pCapturedControl = nullptr;
    int m_nUserValue = 0;
    Gdiplus::Image* m_pShadowImage = nullptr;
    int m_nShadowImageWidth = 0;
    int m_nShadowImageHeight = 0;

    // ---- Input helpers -------------------------------------------------------------------
    // WM_SYSKEYDOWN and WM_SYSKEYUP take the way of the plain keys.
    void OnSysKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnSysKeyUp(UINT key, UINT repeat, UINT flags) override;
    // Moves the window with the pointer once it has left the start by more
    // than a few pixels (a drag without activation).
    void FollowWindowDrag(CPoint point);
    // A focus control that is not the hot control loses the control focus.
    void LoseFocusUnlessHot();
};
