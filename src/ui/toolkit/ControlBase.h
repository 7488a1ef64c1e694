#pragma once
// CControlBase: the base of every control. A control is a rectangle inside a
// window owned by a dialog, a popup or a panel host. It keeps its child
// controls, its layout ("pos" with percent sizes), its flags, a tooltip, a
// cursor and a shortcut, routes mouse and keyboard input down to the child
// under the mouse and reports events up to its parent, which calls back
// OnControlEvent; that runs the reserved dialog buttons or hands the event to
// the nearest event handler. UI thread only.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <rapidjson/document.h>

#include "platform/base/Guid.h"
#include "platform/base/WinDef.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Rect.h"
#include "platform/string/String.h"
#include "platform/window/WinUser.h"
#include "ui/toolkit/DrawingBudget.h"
#include "ui/toolkit/DuiObject.h"
#include "ui/toolkit/DuiPosItem.h"
#include "ui/toolkit/DuiSharedText.h"
#include "ui/toolkit/DuiXmlInclude.h"
#include "ui/toolkit/ScratchPicture.h"

namespace platform::gdi {
class GdiBitmap;
}

class CControlBase;
class CDlgPopup;
class CDuiMenu;

// Event ids that the control base reports.
enum DuiControlMessage : UINT {
    MSG_BUTTON_DOWN = 1,
    MSG_BUTTON_UP = 2,  // a click
    MSG_BUTTON_DBLCLK = 3,
    MSG_SCROLL_CHANGE = 5,  // a scroll bar's new position (wParam)
    MSG_MOUSE_MOVE = 7,
    MSG_MOUSE_LEAVE = 8,
    MSG_MOUSE_LDOWN = 9,
    MSG_MOUSE_LUP = 10,
    MSG_MOUSE_RDOWN = 11,
    MSG_MOUSE_RUP = 12,
    MSG_KEY_DOWN = 13,
    MSG_MOUSE_RDBLCLK = 15,
    MSG_DROP_FILE = 18,
    MSG_FOCUS_CHANGE = 19,
    MSG_KEY_UP = 20,
    MSG_CONTROL_SIZE = 21,
    MSG_CONTROL_DRAG = 23,
    MSG_SCROLL_END = 33,  // a scroll bar reached an end (lParam 1 top or left, 2 bottom or right)
};

enum DuiReservedControlId : UINT {
    BT_OK = 910,
    BT_CANCEL = 911,
    BT_YES = 912,
    BT_NO = 913,
};

// The modifier word of a key event: the virtual-key codes of the modifiers
// held (0x11 Ctrl, 0x12 Alt, 0x10 Shift) ORed together, as the plug-ins read
// it. Ctrl+Shift gives 0x11, the word of Ctrl alone; Ctrl+Alt gives 0x13.
int DuiModifierWord(bool ctrl, bool alt, bool shift);
// The modifier word of the keys held now (GetKeyState).
int DuiModifierWordFromKeyState();

// What a control needs of the dialog that owns it (the object part of the
// dialog answers "dlg" to IsClassName and implements this interface).
class IDuiDialog {
public:
    virtual ~IDuiDialog() = default;
    virtual HWND GetDialogHWND() = 0;
    virtual CControlBase* GetFocusControl() = 0;
    virtual void SetFocusControl(CControlBase* control) = 0;
    virtual void ShowTooltip(CControlBase* control, const CString& text, const CRect& rect,
                             BOOL useControlWidth, int width) = 0;
    virtual void ClearTooltip() = 0;
    virtual void SetTooltipOwnerId(int id) = 0;
    virtual int GetTooltipOwnerId() = 0;
    virtual void DoOK() = 0;
    virtual void DoCancel() = 0;
    virtual void DoYes() = 0;
    virtual void DoNo() = 0;
    virtual void TestMainThread() = 0;
    // While set, the dialog hands every mouse move and the next left-button
    // release to this control, also outside it (a scroll bar whose thumb is
    // held); null clears it.
    virtual void SetCapturedControl(CControlBase*) {}
    // A control is being deleted: the dialog drops every pointer it keeps to
    // it (hot, focus, captured, dragged).
    virtual void ForgetControl(CControlBase*) {}
};

// The host interface of a panel: what code hosted inside a panel (plug-in
// views among it) asks of the window around it without knowing the dialog
// that holds the panel. COM-style, so that separately built components can
// hold it: the three lifetime operations come first and the slot order is
// fixed. Every panel implements it; the control base falls back on the
// nearest panel's interface when a control has no dialog. UI thread only.
class IDuiHostWnd {
public:
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual CString GetAppName() = 0;
    virtual CString GetExePath() = 0;
    virtual CString GetAppVersion() = 0;
    virtual int GetLanguage() = 0;
    virtual CString GetAppRegistry() = 0;
    virtual CString GetAppCopyright() = 0;
    virtual CString GetAppUrlHome() = 0;
    virtual CString GetAppUrlDownload() = 0;
    // Slots kept for hosted components built against them; they answer 0.
    virtual int Reserved1(WPARAM first, LPARAM second) = 0;
    virtual int Reserved2(WPARAM first, LPARAM second) = 0;
    virtual int Reserved3(WPARAM first, LPARAM second, WPARAM third, LPARAM fourth) = 0;
    virtual int Reserved4(WPARAM first, LPARAM second, WPARAM third) = 0;
    virtual int GetTemplateId() = 0;
    virtual int GetSkinSetting(int& kind, int& picture, COLORREF& colour, CString& file) = 0;
    virtual int SetSkinSetting(int kind, int picture, COLORREF colour, LPCTSTR file) = 0;
    virtual void ClientToScreen(POINT* point) = 0;
    virtual HWND GetHWND() = 0;
    virtual void SetTooltip(int controlId, LPCTSTR text, const RECT& rect, int width) = 0;
    virtual void ClearTooltip() = 0;
    virtual void SetTooltipOwnerId(int id) = 0;
    virtual int GetTooltipOwnerId() = 0;

protected:
    // Holders end their use with Release, never with delete.
    ~IDuiHostWnd() = default;
};

// A panel ("div") that may carry a host interface.
class IDuiHostCarrier {
public:
    virtual ~IDuiHostCarrier() = default;
    virtual IDuiHostWnd* GetHostInterface() = 0;
};

// An owner that shows a control at a moved place (the cycling slider panel).
class IDuiPositionOwner {
public:
    virtual ~IDuiPositionOwner() = default;
    virtual void OffsetItemRect(int itemIndex, RECT* rect) = 0;
};

class CControlBase : public CDuiObject {
public:
    CControlBase(HWND hWnd, CDuiObject* parent);
    CControlBase(HWND hWnd, CDuiObject* parent, UINT id, int left, int top, int right, int bottom,
                 BOOL visible = TRUE, BOOL disabled = FALSE, BOOL response = TRUE);
    ~CControlBase() override;

    static LPCTSTR GetClassNameStatic() { return L"control"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"control"; }
    LPCTSTR GetBaseClassName() override { return nullptr; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void SetRect(int left, int top, int right, int bottom) override;

    virtual void SetHWND(HWND hWnd);
    virtual void Draw(CDC& dc, CRect rcUpdate);
    virtual void DrawControl(CDC&, CRect) {}
    // DrawControl, with the control's kept picture held while it draws and
    // then weighed against its window's budget.
    void DrawOwnPicture(CDC& dc, CRect rcUpdate);
    virtual BOOL DrawSubControls(CDC& dc, CRect rcUpdate);
    // Calls visit(child) for every child in the order DrawSubControls draws
    // them: the scroll bars (a "scroll" of ID 1, any child of ID 2) last,
    // over the others, whatever their place in the list.
    template <typename Visit>
    void ForEachChildInDrawingOrder(Visit visit) const {
        for (const bool last : {false, true}) {
            for (CControlBase* child : m_vecControl) {
                if (IsDrawnLast(child) == last) {
                    visit(child);
                }
            }
        }
    }
    // True when the control, drawn, lays opaque pixels over every pixel of
    // its rectangle (as far as the target shows) whatever lies beneath: a
    // paint may then leave undrawn what it covers (CDuiOcclusion).
    virtual bool CoversItsRectangle() const { return false; }
    // True when a paint may leave the control undrawn where a later control
    // covers it: it draws nothing beyond its rectangle, and drawing it does
    // nothing a later paint relies on (frames moved on, windows placed).
    virtual bool MayGoUndrawnUnderCover() const { return false; }
    // True while the control draws the hidden child all the same (a tab
    // control's page sliding out): the child's repaint requests go on.
    virtual bool DrawsHiddenChild(const CControlBase* /*child*/) const { return false; }
    // True when the control's own paint places the child and shows or hides
    // it by where it lands (a tree's rows): a hidden child moved is reported
    // all the same, or it stays hidden where it would now show.
    virtual bool ShowsChildByPlacing(const CControlBase* /*child*/) const { return false; }
    // True while the control, or a control it holds, shows what lies beneath
    // it moved away from where it lies (a tab control's pages sliding, a
    // dragged item following the pointer): a change beneath any part of it
    // may change its look over the whole of it, and the controls drawn over
    // it there are as stale as it is.
    bool MovesWhatLiesBeneath();
    // The same for the control's own drawing alone.
    virtual bool ShowsBeneathMoved() const { return false; }
    virtual BOOL HitTestRightImage(CPoint) { return FALSE; }
    // Stores the memory-image flag on the control, all children and all area
    // controls: TRUE marks the memory image current, FALSE makes each redraw
    // it at its next paint (an area's picture holds what lies beneath it).
    virtual void SetUpdate(BOOL update, COLORREF unused = 0);
    virtual void SetControlRect(int left, int top, int right, int bottom);
    virtual void OnPositionChange();
    virtual void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    virtual HRESULT SetPosStr(const CString& text, BOOL loading);
    // Asks for no repaint; the kept pictures the change makes stale are
    // marked, so that the next paint of the place draws it right.
    virtual void SetVisible(BOOL visible);
    virtual BOOL IsControlVisible();
    virtual void SetWindowVisible(BOOL) {}
    virtual void SetDisable(BOOL disabled) { m_bIsDisable = disabled; }
    virtual BOOL PtInRect(CPoint point);
    virtual BOOL SetWindowFocus(BOOL focus = TRUE);
    virtual BOOL SetControlFocus(BOOL focus);
    virtual BOOL ClearChildFocus(BOOL flag);

    virtual BOOL OnMouseMove(UINT flags, CPoint point);
    virtual BOOL OnLButtonDown(UINT flags, CPoint point);
    virtual BOOL OnLButtonUp(UINT flags, CPoint point);
    virtual BOOL OnLButtonDblClk(UINT flags, CPoint point);
    virtual BOOL OnScroll(BOOL vertical, UINT direction, CPoint point, UINT steps);
    virtual BOOL OnScrollStep(UINT code, UINT flags, CPoint point);
    virtual BOOL OnKeyDown(UINT key, UINT repeat, UINT modifier);
    virtual BOOL OnKeyUp(UINT key, UINT repeat, UINT modifier);
    virtual BOOL OnRButtonDown(UINT flags, CPoint point);
    virtual BOOL OnRButtonUp(UINT flags, CPoint point);
    virtual BOOL OnRButtonDblClk(UINT flags, CPoint point);
    virtual BOOL OnTimer();

    virtual void TransformPoint(CPoint&) {}
    virtual BOOL OnCheckMouseResponse(UINT, CPoint) { return TRUE; }
    virtual BOOL OnControlMouseMove(UINT, CPoint) { return FALSE; }
    virtual BOOL OnControlSetCursor(UINT flags, CPoint point);
    virtual BOOL OnControlLButtonDown(UINT, CPoint) { return FALSE; }
    virtual BOOL OnControlLButtonUp(UINT, CPoint) { return FALSE; }
    virtual BOOL OnControlLButtonDblClk(UINT, CPoint) { return FALSE; }
    virtual BOOL OnControlScroll(BOOL, UINT, CPoint, UINT) { return FALSE; }
    virtual BOOL OnControlScrollStep(UINT, UINT, CPoint) { return FALSE; }
    virtual BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier);
    virtual BOOL OnControlKeyUp(UINT, UINT, UINT) { return FALSE; }
    // Text the dialog's window received for its focus control: WM_CHAR and
    // the input method's WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION and
    // WM_IME_ENDCOMPOSITION. Only a control that edits text without a window
    // of its own takes them (TRUE); the rest leave them to the window.
    virtual BOOL OnControlTextInput(UINT, WPARAM, LPARAM) { return FALSE; }
    // Switches on one optional event by its "duimsg" name; false for an
    // unknown name.
    virtual BOOL EnableEvent(const CString& name);
    virtual BOOL OnControlRButtonDown(UINT, CPoint) { return FALSE; }
    virtual BOOL OnControlRButtonUp(UINT, CPoint) { return FALSE; }
    virtual BOOL OnControlRButtonDblClk(UINT, CPoint) { return FALSE; }
    virtual BOOL OnDropFile(CPoint point, const CString& path);
    virtual BOOL OnControlTimer() { return FALSE; }
    virtual BOOL OnMouseHover(UINT flags, CPoint point);
    virtual void SyncScrollOffset(int) {}
    // A control's look follows the bars it owns: it draws again.
    void OnScrollBarMoved(CControlBase*) override { UpdateControl(TRUE); }
    virtual BOOL IsDropTarget() { return FALSE; }
    virtual BOOL LoadSplitPage(const CString&, const CString&) { return FALSE; }
    virtual void OnDragStart();
    virtual void OnDragEnd();
    virtual LRESULT OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void SaveState(rapidjson::Value&, rapidjson::Document::AllocatorType&) {}
    virtual void LoadState(const rapidjson::Value&) {}
    virtual void SetOffset(CPoint offset);
    virtual void RefreshSkin();

    // Repaint requests, upwards.
    int UpdateControl(BOOL update = FALSE, BOOL force = FALSE);
    // A child's request: what of it this control shows is asked of this
    // control's parent as this control's own, its picture kept (see
    // ReportChildArea).
    int OnControlUpdate(int left, int top, int right, int bottom, BOOL update, CControlBase* child) override;
    void SetControlVisible(BOOL visible);
    void SetControlDisable(BOOL disabled);
    void SetPosText(const CString& text) { m_strPos = text; }
    const CString& GetPosText() const { return m_strPos; }
    int GetPosRectIn(int left, int top, int right, int bottom);
    int GetPercentWidth();
    int GetPercentHeight();
    // How much of a picture `size` large, put at the control's top left
    // corner and copied from row `offsetY` down, the target DC can show (at
    // least 1 by 1): a control far larger than what it is drawn on (a hostile
    // size) needs no picture larger than that.
    CSize PictureShownOn(CDC& dc, CSize size, int offsetY = 0) const;
    // The part of the control that `dc` can show (its rectangle cut to what
    // the target holds), in the control's own coordinates; empty when none.
    // Pictures drawn for the control need be no larger than this.
    CRect GetShownPart(CDC& dc) const;
    // The same for a picture `size` large put at the control's top left
    // corner (a strip may reach past the control).
    CRect GetShownPart(CDC& dc, CSize size) const;
    // The same for a picture of `part` of the control (its coordinates).
    CRect GetShownPart(CDC& dc, const CRect& part) const;
    // True when a picture of `pixels` more fits beside what the control's
    // window keeps now, letting go of nothing.
    bool HasRoomToKeep(CDC& dc, std::int64_t pixels) const;
    // The same once the pictures the window may let go of have made room.
    bool AdmitsToKeep(CDC& dc, std::int64_t pixels) const;
    // The control's memory picture, charged to its window's budget. When the
    // window lets go of it, the control draws it again at its next paint
    // (GetUpdate() is false then, as after a change). One drawn while the
    // window has no room for it lives only until the draw ends, drawn over
    // the thread's scratch memory (CScratchPicture), not a bitmap of its own.
    void PrepareMemDC(CDC& dc, int width, int height);
    // Gives up the memory picture now.
    void ReleaseMemDC();
    // A memory picture of the control bounded by what `dc` can show:
    // `frames` frames side by side, each the part of the control (or of a
    // picture `size` large at its top left corner) that shows; a picture no
    // larger than the target, whose strip fits one bitmap, is kept whole
    // (drawn exactly as ever). The picture is drawn in its own coordinates,
    // frame i at x = i * size.cx (a single picture at 0, 0), after
    // SelectShownFrame(i). True when the frames must be drawn (first use,
    // an update asked for, or the part, size or count changed); false when
    // the kept frames can be shown, or nothing shows.
    bool PrepareShownFrames(CDC& dc, int frames = 1);
    bool PrepareShownFrames(CDC& dc, int frames, CSize size);
    // The same for a picture of `part` of the control only (in the
    // control's coordinates; frame i at x = i * part's width), for a
    // control that draws nothing beyond it. The picture is drawn at whole
    // pixel offsets, so it holds what a picture of the whole would.
    bool PrepareShownFrames(CDC& dc, int frames, const CRect& part);
    // True when PrepareShownFrames(dc, frames) has a picture to show: the
    // kept one is current, it can be made again at its size, or the window
    // has room for it; false: the control draws straight into `dc` and
    // keeps nothing.
    bool KeepsShownFrames(CDC& dc, int frames);
    bool KeepsShownFrames(CDC& dc, int frames, const CRect& part);
    // The part of the picture the prepared frames hold, in its coordinates.
    const CRect& GetShownFramePart() const { return m_rcShownFrame; }
    // Called before PrepareShownFrames with the frame the control will show
    // (DrawShownFrame): past the window's budget, where the paint shows the
    // whole picture (ChoosePicturePlace), the memory DC then draws that
    // frame straight into the paint instead of into a picture made for one
    // draw, and only that frame is drawn (DrawsFrame). The frames must start
    // with CopyShownBackground: the target holds the background already,
    // and a new picture's black is not drawn.
    void DrawFrameStraightPastBudget(int frame) { m_nStraightFrame = frame; }
    // The memory DC draws into the paint, not into a picture.
    bool DrawsStraight() const { return m_bStraight; }
    // False for the frames a straight draw leaves out.
    bool DrawsFrame(int frame) const { return !m_bStraight || frame == m_nStraightFrame; }
    // The memory DC drawn straight into the paint, its plain coordinates on
    // the control's shown part `shown` (its coordinates) and clipped to it.
    // False when the target draws into no bitmap. Given up with the memory
    // DC, at the latest when the draw ends.
    bool BeginStraightDraw(CDC& dc, const CRect& shown);
    // Copies what `dc` holds under the shown part into frame i (and leaves
    // the memory DC in its plain coordinates).
    void CopyShownBackground(CDC& dc, int frame);
    // Aims the memory DC at frame i: its viewport origin puts the frame's
    // shown part on the frame's place and a clip keeps the drawing inside
    // it (a title wider than its frame would show again in the next). A
    // Gdiplus::Graphics made on the memory DC after this call draws the
    // same way.
    void SelectShownFrame(int frame);
    // Puts the memory DC back to its plain coordinates, without a clip.
    void ResetShownFrame();
    // Copies frame i out onto the control's shown part of `dc`.
    void DrawShownFrame(CDC& dc, int frame);

    // Child controls (owned). Removal is virtual so that a container that
    // keeps more about its children forgets a child however it is removed.
    void AddControl(CControlBase* control);
    virtual int RemoveControl(CControlBase* control);
    // Takes a child out of the lists without deleting it (it deletes
    // itself); false when it is not a child.
    virtual bool DetachControl(CControlBase* control);
    void AddAreaControl(CControlBase* control);
    CControlBase* GetControlById(UINT id);
    CControlBase* GetControl(const CString& name);
    const std::vector<CControlBase*>& GetControls() const { return m_vecControl; }
    const std::vector<CControlBase*>& GetAreaControls() const { return m_vecArea; }
    // Detaches the handlers of this control and of its descendants.
    void UnregisterHandlers();
    // Creates a control for the tag with this control as parent, in the
    // window of this control's dialog, popup or own window; null when there
    // is none or no factory knows the tag. Not loaded, not appended.
    CControlBase* CreateChildControl(const CString& tag);
    // The window the children of this control are created in: its own, else
    // that of the nearest dialog, region dialog or popup above it; false
    // when there is none.
    bool FindOwningWindow(HWND& window);

    // Events, upwards.
    LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT CallDuiHandler(UINT message, WPARAM wParam, LPARAM lParam);
    CDuiHandler* FindParentHandler();
    BOOL SetFocus(BOOL focus) { return SetControlFocus(focus); }

    // Hit testing and window services.
    CRect GetDisplayRect();
    BOOL HasPositionOwner() const { return m_pPositionOwnerObj != nullptr; }
    void SetPositionOwner(IDuiPositionOwner* owner, int itemIndex);
    // The dialog above the control; a popup ends the walk unless passed.
    IDuiDialog* GetParentDialog(BOOL passPopups = TRUE);
    IDuiHostWnd* GetHostWnd();
    HWND GetHWND();
    HWND GetControlHWND() const { return m_hWnd; }
    void ClientToScreen(POINT& point);
    void ShowTooltip(CControlBase* control, const CString& text, const CRect& rect, BOOL useControlWidth,
                     int width);
    void ClearTooltip();
    void SetTooltipOwnerId(int id);
    int GetTooltipOwnerId();
    BOOL IsFocusControl();
    CControlBase* GetNextTabControl(CControlBase* current);
    CControlBase* GetPrevTabControl(CControlBase* current);
    BOOL DropOnSplitTarget(CPoint point, const CString& name, const CString& mode);
    void TestMainThread();
    // The popup of a control that has no dialog: the rectangle is in the
    // coordinates of the control's window, which owns the popup. Opening
    // another closes the first.
    void OpenDlgPopup(CDlgPopup* popup, CRect rect, UINT messageId, BOOL show);
    void CloseDlgPopup();
    // A control going away closes the popups that report to it (its own and
    // its dialog's open one) and cuts them loose, so none reaches it later.
    void DetachPopups();

    // Settings.
    BOOL GetVisible() const { return m_bIsVisible; }
    // For a container drawing a child that its own state hides (the page a
    // tab control slides out): the flag alone, for the drawing, without what
    // showing or hiding runs (marks, native windows, layouts placing the
    // content again), which from inside a paint would ask for the next.
    void SetVisibleForDrawing(BOOL visible) { m_bIsVisible = visible; }
    BOOL GetDisable() const { return m_bIsDisable; }
    BOOL IsResponse() const { return m_bRresponse; }
    BOOL IsTabStop() const { return m_bTabStop; }
    void SetTabStop(BOOL tabStop) { m_bTabStop = tabStop; }
    BOOL IsDblClk() const { return m_bDblClk; }
    BOOL GetUpdate() const { return m_bUpdate; }
    const CString& GetAction() const { return m_strAction; }
    const CString& GetTooltip() const { return m_strTooltip; }
    int GetTooltipWidth() const { return m_nTipWidth; }
    int GetShortcutKey() const { return m_nShortcutKey; }
    int GetShortcutFlag() const { return m_nShortcutFlag; }
    HCURSOR GetCursor() const { return m_hCursor; }
    int GetMenuPosCount() const { return m_nMenuPosCount; }
    const DuiPosItem& GetMenuPosItem(int index) const { return m_posMenu[index]; }
    CControlBase* GetHotChild() const { return m_pControl; }
    CPoint GetOffset() const { return m_ptOffset; }
    int GetImageEcm() const { return m_nImageEcm; }
    // "img-change": 1 while a maximise button shows its maximise look.
    int GetImageChange() const { return m_nImageChange; }
    const CString& GetSkin1() const { return m_strSkin1; }
    const CString& GetSkin2() const { return m_strSkin2; }
    int GetTaskMsg() const { return m_nTaskMsg; }
    BOOL IsDragEnabled() const { return m_bDrag; }
    // The animation flag: an animated control's running state on its
    // dialog's animation tick; false until someone switches it on.
    BOOL GetAnimation() const { return m_bAnimation; }
    void SetAnimation(BOOL animation) { m_bAnimation = animation; }
    BOOL IsDropFileEnabled() const { return m_bDropFile; }

    // The control counter (process wide; reset only by tests).
    static void ResetControlCounter(int value = 1000);

protected:
    // The answer of a setter that changes what the control draws, after it
    // marked the control for the next paint outside loading, whether the value
    // took or not: the request the attribute path makes for the same name.
    HRESULT MarkAfterLoad(HRESULT result, BOOL loading);
    // The same for a load an owner asks at run time (an image from the
    // executable's resources), which answers whether it took.
    bool MarkAfterLoad(bool loaded);
    // Where a picture of the control is drawn: the one decision behind
    // PrepareMemDC, PrepareShownFrames and the controls that keep pictures
    // of their own. Kept while the window's budget admits `pixels`; past it,
    // straight into the paint when `straight` (the picture's part of the
    // control, in its coordinates) is given, the control's own picture is
    // being drawn and the paint shows all of that part; else a picture for
    // this draw only, over scratch memory. Straight or not, the picture is
    // drawn from its own corner, where the rasteriser samples from in the
    // kept picture, so every place gives the same bytes.
    enum class PicturePlace { Kept, Straight, OneDraw };
    PicturePlace ChoosePicturePlace(CDC& dc, std::int64_t pixels, const CRect* straight = nullptr);
    // Asks this control's parent to repaint `area` (the parent's
    // coordinates) as this control's own request, cut to this control's
    // rectangle, without rendering this control's picture again: a
    // change inside a container reaches the window's damage, and the
    // controls drawn after the container over it render again. Nothing
    // when the control is hidden.
    int ReportChildArea(const RECT& area);
    static bool IsDrawnLast(CControlBase* child);
    // Stores the visible flag; a change marks the place (MarkPlace).
    void StoreVisible(BOOL visible);
    // Marks the pictures a change of the control's look at its place makes
    // stale (its own, and those of the controls drawn over it), asking for
    // no paint.
    void MarkPlace();
    bool PlacedWhereItWas(int left, int top, int right, int bottom) const;
    // Whether an attribute of the name, set at run time, may change what
    // the control draws.
    static bool ChangesLook(const CString& name);

    // Tells the window's paint index of every move, by whatever path.
    void OnRectStored(const RECT& previous) override;

    // Reports an event when its flag is on.
    enum EventFlag {
        EventMouseMove,
        EventLButtonDown,
        EventLButtonUp,
        EventLButtonDblClk,
        EventRButtonDown,
        EventRButtonUp,
        EventRButtonDblClk,
        EventKeyDown,
        EventKeyUp,
        EventFocusChange,
        EventCount
    };
    BOOL IsPointInside(CPoint point);
    bool RunControlAction(UINT message);
    void PlaceMenuFromFarEdges(CDuiMenu* menu) const;
    void ClearDialogFocusIf(CControlBase* control);
    CControlBase* FindTabControl(CControlBase* current, bool forward);

    HWND m_hWnd = nullptr;
    HWND m_hwndHost = nullptr;
    CString m_strPos;
    BOOL m_bIsVisible = TRUE;
    BOOL m_bIsDisable = FALSE;
    BOOL m_bRresponse = TRUE;
    BOOL m_bTabStop = FALSE;
    BOOL m_bDblClk = FALSE;
    BOOL m_bMouseDown = FALSE;
    BOOL m_bDrag = FALSE;
    BOOL m_bDropFile = FALSE;
    BOOL m_bAnimation = FALSE;
    int m_nShortcutKey = 0;
    int m_nShortcutFlag = 0;
    BOOL m_bUpdate = FALSE;
    int m_nImageEcm = 0;
    int m_nImageChange = 0;
    CString m_strSkin2;
    CString m_strSkin1;
    std::vector<CControlBase*> m_vecControl;
    std::vector<CControlBase*> m_vecArea;
    CControlBase* m_pControl = nullptr;  // hot child
    int m_nDCWidth = 0;
    int m_nDCHeight = 0;
    CBitmap m_bitmap;
    CDC m_memDC;
    CGdiObject* m_pOldBitmap = nullptr;
    bool m_hasMemDC = false;
    // The memory picture's charge; pinned while the control draws.
    CDrawingBudget::Kept m_keptMemDC;
    bool m_bDrawingOwnPicture = false;
    // Made while drawing the control's own picture (PrepareMemDC).
    bool m_bPictureMade = false;
    // Let go of when the draw ends: the window had no room for it.
    bool m_bTransientPicture = false;
    // The memory such a picture is drawn over, reused across draws.
    CScratchPicture m_scratchPicture;
    // The memory DC draws into the paint's own bitmap (past the budget).
    bool m_bStraight = false;
    int m_nStraightFrame = -1;
    POINT m_ptPaintOrigin{0, 0};  // the paint DC's viewport origin
    CRgn m_paintClip;             // and its clip, when it has one
    bool m_hasPaintClip = false;
    // A straight draw draws into the paint's pixels through a bitmap that
    // starts at the picture's own corner (m_ptStraightCorner, in the paint
    // bitmap's pixels) and is as large as the picture, so the rasteriser
    // samples from where it samples in the picture the draw stands for and
    // the bitmap's edges cut what reaches past the picture as the picture's
    // own edges do.
    CBitmap m_straightBitmap;
    std::shared_ptr<platform::gdi::GdiBitmap> m_straightTarget;
    POINT m_ptStraightCorner{0, 0};
    // The part of the control (its own coordinates) the paint that made
    // the memory picture drew under it; beyond, the picture read black.
    CRect m_rcPictureDrawn{0, 0, 0, 0};
    // What the frames of PrepareShownFrames hold.
    CRect m_rcShownFrame{0, 0, 0, 0};
    // The part of the control the picture is of, in its coordinates.
    CRect m_rcShownPicture{0, 0, 0, 0};
    int m_nShownFrames = 0;
    CString m_strWidth;
    CString m_strHeight;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nMenuPosCount = 0;
    DuiPosItem m_posMenu[4];
    CDuiSharedText m_strTooltip;  // shared with the layout's other controls given it
    int m_nTipWidth = 0;
    CString m_strAction;
    int m_nTaskMsg = 0;
    HCURSOR m_hCursor = nullptr;
    CPoint m_ptLast{0, 0};
    BOOL m_events[EventCount] = {};
    BOOL m_bMouseLeave = TRUE;
    BOOL m_bControlDrag = FALSE;
    CControlBase* m_pHoverControl = nullptr;
    CPoint m_ptOffset{0, 0};
    IDuiPositionOwner* m_pPositionOwnerObj = nullptr;
    int m_nPositionIndex = 0;
    CDlgPopup* m_pWndPopup = nullptr;  // not owned: it deletes itself
    HWND m_hWndPopup = nullptr;        // its window, to know whether it still lives

private:
    // While a control deletes its children, the dialogs above it: a child
    // going away finds them here instead of walking up every level again,
    // which made deleting controls nested n deep cost n * n.
    struct RemovingParent {
        const CDuiObject* control = nullptr;
        IDuiDialog* dialog = nullptr;               // the walk ends at a popup
        IDuiDialog* dialogPassingPopups = nullptr;  // the walk passes popups
    };
    static thread_local RemovingParent t_removingParent;

    // The part of a picture of `frames` frames (each of `part`)
    // PrepareShownFrames keeps; empty when nothing is kept.
    CRect ShownFramesPart(CDC& dc, int frames, const CRect& part) const;
    std::int64_t ShownPixels(CDC& dc) const;
    // Aims the straight memory DC: its logical (0, 0) on `origin` of the
    // paint's logical coordinates, drawing only inside `clip` (its own
    // coordinates) and the paint's clip.
    void AimStraight(POINT origin, const CRect& clip);
    // True when `dc` shows all of `part` (the control's coordinates): it
    // lies on the paint's bitmap and within its clip.
    bool ShowsWhole(CDC& dc, const CRect& part) const;
    void EndStraightDraw();
    // A kept memory picture drawn again starts as a new one: opaque black.
    void ClearKeptPicture();
    // What the control holds of its window's load bound, given back last.
    CDuiLoadCharge m_loadCharge;
};

// Tests a point against a control's rectangle, at the place its position
// owner shows it when it has one; right and bottom edges are outside.
BOOL DuiPtInRect(CControlBase* control, CPoint point);
