/*
 * Runs a frameless popup window with controls of its own, from loading its XML to deleting itself.
 * Loading sorts the controls into two lists, areas and the rest, and OnCreate gives them the
 * window handle. Mouse and key messages go to the current control, m_pControl, or are offered to
 * the list, and mouse handling ends by asking for a repaint. A paint composes the background, the
 * hooks' drawing and the controls in a bitmap and hands it to a layered window. Closing is posted,
 * the owner is told, and PostNcDestroy deletes the object unless the destructor or Create is still
 * running.
 */
#include "ui/toolkit/DlgPopup.h"

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/Dpi.h"
#include "ui/toolkit/DrawingBudget.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiBoundLog.h"
#include "ui/toolkit/DuiFrameUtil.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiImageLoad.h"
#include "ui/toolkit/DuiOcclusion.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlDocument.h"
#include "ui/toolkit/DuiXmlInclude.h"

namespace {

// Used when there is no picture: a one-pixel border in this colour around the box, left out with
// noframe.
constexpr COLORREF kFrameColour = RGB(0x00, 0x93, 0xD1);
constexpr COLORREF kBoxColour = RGB(0xFF, 0xFF, 0xFF);

// Gives what match returns, not the list entry it was called with, so a control nested inside an
// entry can be the result. The controls are searched before the areas.
CControlBase* FindInLists(const std::vector<CControlBase*>& controls, const std::vector<CControlBase*>& areas,
                          const std::function<CControlBase*(CControlBase*)>& match) {
    for (const auto* list : {&controls, &areas}) {
        for (CControlBase* control : *list) {
            if (CControlBase* found = match(control)) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace

CDlgPopup::CDlgPopup() = default;

CDlgPopup::~CDlgPopup() {
    KillAllTimers();
    if (m_hWnd != nullptr) {
        // Deleted by its opener while the window still exists: the window
        // goes first, and its last message must not delete this object again.
        m_bDeleting = true;
        DestroyWindow();
    }
    // After the window, since messages sent while it is being destroyed can still reach handlers
    // that use the lists.
    DeleteControls();
    delete m_pImage;
    m_pImage = nullptr;
}

// The damage record and both pointers refer to controls, so they are cleared before the first
// control is deleted.
void CDlgPopup::DeleteControls() {
    m_damage.Clear();
    m_pControl = nullptr;
    m_pFocusControl = nullptr;
    for (auto* list : {&m_vecControl, &m_vecArea}) {
        std::vector<CControlBase*> controls;
        // The member list is empty before the deletions begin: a control's destructor that looks
        // into the popup finds no half-deleted neighbours.
        controls.swap(*list);
        for (CControlBase* control : controls) {
            delete control;
        }
    }
}

// ---- Object part ---------------------------------------------------------------------------

BOOL CDlgPopup::IsClassName(LPCTSTR className) {
    return className != nullptr && CString(className) == L"popup";
}

// The base is asked first, and the names below count only when it answers E_FAIL. E_FAIL from here
// means that the name, or a background value, was not accepted.
HRESULT CDlgPopup::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    if (CDuiObject::SetAttribute(name, value, loading) != E_FAIL) {
        return 1;
    }
    // Text that does not start with a number gives 0, which turns the flags below off.
    const int number = StrToIntW(value);
    if (name == L"bkmode") {
        return SetBackMode(value, loading);
    }
    if (name == L"bkimg") {
        const HRESULT result = SetBackImage(value);
        return result == E_FAIL ? E_FAIL : (loading ? 1 : 0);
    }
    if (name == L"bkalpha") {
        m_bBackAlpha = number;
        return 0;
    }
    if (name == L"translucent") {
        m_nBackTranslucent = number;
        return 0;
    }
    // SetBackImage reads this flag while it loads a picture from the resources, so it must be set
    // before bkimg to affect that picture.
    if (name == L"img-ecm") {
        m_bImageUseECM = number;
        return 0;
    }
    // The sizes go through ParseLayoutNumber, unlike the flags further down. framesize is the
    // single border of the "frame" mode; the -lt and -rb pairs are the borders of the "mid" mode.
    int* size = nullptr;
    if (name == L"width") {
        size = &m_nWidth;
    } else if (name == L"height") {
        size = &m_nHeight;
    } else if (name == L"framesize") {
        size = &m_nFrameSize;
    } else if (name == L"width-lt") {
        size = &m_nWLT;
    } else if (name == L"height-lt") {
        size = &m_nHLT;
    } else if (name == L"width-rb") {
        size = &m_nWRB;
    } else if (name == L"height-rb") {
        size = &m_nHRB;
    }
    if (size != nullptr) {
        *size = ParseLayoutNumber(value);
        return 1;
    }
    int* field = nullptr;
    if (name == L"autoclose") {
        field = &m_bAutoClose;
    } else if (name == L"topmost") {
        field = &m_bTopMost;
    } else if (name == L"noframe") {
        field = &m_bNoFrame;
    } else {
        return E_FAIL;
    }
    *field = number;
    return 1;
}

// An unknown word leaves the mode as it was.
HRESULT CDlgPopup::SetBackMode(const CString& value, BOOL loading) {
    if (value == L"image") {
        m_nBackMode = POPUP_BACK_IMAGE;
    } else if (value == L"frame") {
        m_nBackMode = POPUP_BACK_FRAME;
    } else if (value == L"mid") {
        m_nBackMode = POPUP_BACK_MID;
    } else {
        return E_FAIL;
    }
    return loading ? 1 : 0;
}

// An empty or unresolved value keeps the present picture. From the delete on the old one is gone:
// if loading then fails, the popup has no picture and is drawn as a plain box.
HRESULT CDlgPopup::SetBackImage(const CString& value) {
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    CString reference;
    if (!DuiSystem::ResolveImageReference(value, reference)) {
        return E_FAIL;
    }
    delete m_pImage;
    m_pImage = nullptr;
    Gdiplus::Image* image = nullptr;
    // A reference without a dot is taken as the number of a PNG resource, one with a dot as a
    // file: "120" loads resource 120, "back.png" a file.
    const BOOL loaded = reference.Find(L'.') < 0
                            ? LoadImageFromResource(static_cast<UINT>(StrToIntW(reference)), L"PNG",
                                                    m_bImageUseECM, image)
                            : DuiSystem::Instance()->LoadImageFile(reference, FALSE, image);
    if (loaded && image != nullptr) {
        m_pImage = image;
        m_sizeBKImage = CSize(static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()));
    }
    // Shown or gone, the window no longer shows the picture it had.
    if (m_hWnd != nullptr) {
        InvalidateRect(nullptr, TRUE);
    }
    return 1;
}

void CDlgPopup::SetFrameSize(int size) {
    m_nFrameSize = size;
    if (m_hWnd != nullptr) {
        InvalidateRect(nullptr, TRUE);
    }
}

// The attributes come first because the layout rectangle is made from the width and height they
// set. The handler's OnInit comes last, when it can find the controls.
int CDlgPopup::Load(DuiXmlNode element, BOOL loadChildren) {
    const CDuiXmlLoad load;  // the popup's attributes and its controls
    const CDuiPopupUnits::CLoading charged(m_loadUnits);
    if (!CDuiObject::Load(element)) {
        return 0;
    }
    if (loadChildren) {
        CDuiObject::SetRect(0, 0, m_nWidth, m_nHeight);
        LoadControls(CRect(0, 0, m_nWidth, m_nHeight), element);
        if (m_pDuiHandler != nullptr) {
            m_pDuiHandler->OnInit();
        }
    }
    return 1;
}

BOOL CDlgPopup::LoadControls(CRect, DuiXmlNode node) {
    DuiSystem::ForEachXmlChild(node, [this](DuiXmlNode child) { LoadControl(child); });
    // From here OnControlUpdate records the places to redraw; before, it only invalidates an
    // existing window.
    m_bInit = TRUE;
    return TRUE;
}

// A node without a tag, a tag that makes no control and a control that fails to load are left out
// without stopping the rest. The failed control is deleted here, as no list holds it yet.
void CDlgPopup::LoadControl(DuiXmlNode child) {
    const LPCWSTR tag = child.Name();
    if (tag == nullptr || *tag == L'\0') {
        return;
    }
    CControlBase* control = CreateControl(tag);
    if (control == nullptr) {
        return;
    }
    if (!control->Load(child)) {
        delete control;
        return;
    }
    (control->IsClassName(L"area") ? m_vecArea : m_vecControl).push_back(control);
}

// The name is kept only when the document could be read, and a document without a popup root adds
// nothing. The result is TRUE in each case.
BOOL CDlgPopup::LoadXmlFile(const CString& name) {
    DuiXmlDocument document;
    if (!DuiSystem::Instance()->LoadXmlFile(document, name)) {
        return TRUE;
    }
    m_strXmlFile = name;
    const DuiXmlNode root = document.Child(L"popup");
    if (root.IsValid()) {
        Load(root, TRUE);
    }
    return TRUE;
}

// When the XML is loaded before the window is made, m_hWnd is still null here; InitUI passes the
// handle on later.
CControlBase* CDlgPopup::CreateControl(LPCTSTR className) {
    return DuiSystem::CreateControlByName(className, m_hWnd, this);
}

LRESULT CDlgPopup::OnMessage(UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
    CControlBase* control = GetControlById(id);
    if (control == nullptr) {
        return 0;
    }
    // The close button ends here and its event is not passed on. WM_CLOSE is posted, so this call
    // returns before the popup is deleted.
    if (control->IsThisObject(902, L"button.close")) {
        PostMessage(WM_CLOSE, 0, 0);
        m_bInit = FALSE;
        return 0;
    }
    OnControlEventById(id, message, wParam, lParam);
    return 0;
}

LRESULT CDlgPopup::OnControlEventById(UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
    // A copy: an action may change the list.
    const std::vector<CControlBase*> controls = m_vecControl;
    // Controls that share an id each get the event. Only the entries of m_vecControl are compared,
    // not the areas or nested controls that GetControlById also finds.
    for (CControlBase* control : controls) {
        if (static_cast<UINT>(control->GetID()) == id) {
            control->OnControlEvent(id, message, wParam, lParam);
        }
    }
    return 0;
}

// A control's request for a repaint. It is only noted and the area invalidated; the drawing
// follows with the next paint, where ServeRepaintRequests works through the notes.
int CDlgPopup::OnControlUpdate(int left, int top, int right, int bottom, BOOL update, CControlBase* control) {
    if (control == nullptr) {
        return 0;
    }
    if (update) {
        control->SetUpdate(FALSE);
    }
    const CRect area(left, top, right, bottom);
    if (m_bInit) {
        // The controls after this one over the same place are found once,
        // when the popup draws (it draws its whole client each time).
        m_damage.Add(control, area);
    }
    // During a quiet request the damage is still recorded, but no paint is asked for.
    if (m_hWnd != nullptr && !CDuiQuietRequest::Active()) {
        InvalidateRect(&area, TRUE);
    }
    return 0;
}

// Called by DrawPopup before it draws, so that controls lying over a changed place are reset in
// time for the same paint.
void CDlgPopup::ServeRepaintRequests() {
    if (m_damage.IsEmpty()) {
        return;
    }
    // In drawing order: the area controls, then the controls.
    m_damage.Walk(
        [&](const auto& visit) {
            for (auto* list : {&m_vecArea, &m_vecControl}) {
                for (CControlBase* control : *list) {
                    visit(control);
                }
            }
        },
        [](CControlBase* control) { control->SetUpdate(FALSE); });
}

// ---- Controls -------------------------------------------------------------------------------

CControlBase* CDlgPopup::GetControlById(UINT id) {
    // Each entry is compared before its own children, and its children before the next entry, so
    // with duplicate ids the first in that order wins. GetControl does the same by name.
    return FindInLists(m_vecControl, m_vecArea, [id](CControlBase* control) -> CControlBase* {
        return static_cast<UINT>(control->GetID()) == id ? control : control->GetControlById(id);
    });
}

CControlBase* CDlgPopup::GetControl(const CString& name) {
    return FindInLists(m_vecControl, m_vecArea, [&name](CControlBase* control) -> CControlBase* {
        return control->GetName() == name ? control : control->GetControl(name);
    });
}

// Controls loaded before the window existed learn its handle here.
void CDlgPopup::InitUI(CRect) {
    for (auto* list : {&m_vecControl, &m_vecArea}) {
        for (CControlBase* control : *list) {
            control->SetHWND(m_hWnd);
        }
    }
}

// The pointer may now be over another control although the mouse has not moved, hence the hover
// check after the change.
CControlBase* CDlgPopup::SetControlRect(CControlBase* control, CRect rect) {
    if (control == nullptr) {
        return nullptr;
    }
    control->SetRect(rect.left, rect.top, rect.right, rect.bottom);
    RecheckHover();
    return control;
}

CControlBase* CDlgPopup::SetControlRect(UINT controlId, CRect rect) {
    return SetControlRect(GetControlById(controlId), rect);
}

// Moves many controls with one repaint and one hover check at the end: 50 placements cost one of
// each, where SetControlRect would do both 50 times. Null entries are skipped.
void CDlgPopup::SetControlRects(const std::vector<std::pair<CControlBase*, CRect>>& placements) {
    if (placements.empty()) {
        return;
    }
    for (const auto& [control, rect] : placements) {
        if (control != nullptr) {
            control->SetControlRect(rect.left, rect.top, rect.right, rect.bottom);
        }
    }
    // Every control repaints, the placed ones among them, as each placed
    // control's own repaint request would have asked.
    ResetControlsUpdate();
    RecheckHover();
}

// Hiding the control under the pointer, or showing one there, changes which control should be
// current, so the hover is worked out again. SetControlDisable does so for the same reason.
CControlBase* CDlgPopup::SetControlVisible(CControlBase* control, BOOL visible) {
    if (control == nullptr) {
        return nullptr;
    }
    control->SetControlVisible(visible);
    RecheckHover();
    return control;
}

CControlBase* CDlgPopup::SetControlVisible(UINT controlId, BOOL visible) {
    return SetControlVisible(GetControlById(controlId), visible);
}

CControlBase* CDlgPopup::SetControlDisable(CControlBase* control, BOOL disable) {
    if (control == nullptr) {
        return nullptr;
    }
    control->SetControlDisable(disable);
    RecheckHover();
    return control;
}

CControlBase* CDlgPopup::SetControlDisable(UINT controlId, BOOL disable) {
    return SetControlDisable(GetControlById(controlId), disable);
}

// Resets the update flag of the controls in both lists and invalidates the whole client. The mouse
// handlers finish with this, so they need not track which control changed.
void CDlgPopup::ResetControlsUpdate() {
    for (auto* list : {&m_vecArea, &m_vecControl}) {
        for (CControlBase* control : *list) {
            control->SetUpdate(FALSE);
        }
    }
    if (m_hWnd != nullptr) {
        InvalidateRect(nullptr, TRUE);
    }
}

// Replays a mouse move at the real cursor position with no buttons in the flags, so m_pControl is
// chosen by the same rules as for a real move. Without a window there is nothing to check.
void CDlgPopup::RecheckHover() {
    if (m_hWnd == nullptr) {
        return;
    }
    CPoint cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    OnMouseMove(0, cursor);
}

// ---- Window -----------------------------------------------------------------------------------

namespace {

// One flag per thread: a test that refuses windows does not affect popups made on other threads.
thread_local bool t_refusePopupWindows = false;

}  // namespace

void CDlgPopup::RefuseWindowsForTesting(bool refuse) {
    t_refusePopupWindows = refuse;
}

BOOL CDlgPopup::PreCreateWindow(CREATESTRUCT& create) {
    // A FALSE here makes CreateEx fail, which takes the callers down their path for a popup that
    // got no window.
    return !t_refusePopupWindows && CWnd::PreCreateWindow(create);
}

BOOL CDlgPopup::Create(CWnd* owner, CRect rect, UINT messageId) {
    // Without CS_DBLCLKS the window would get no double-click messages, and both DblClk handlers
    // would stay silent.
    const LPCTSTR className = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
    m_point = rect.TopLeft();
    m_uMessageID = messageId;
    // The size set by attributes wins over the rectangle, but only when both parts are set: width
    // 200 with height 0 and a 300 by 150 rectangle gives 300 by 150.
    if (m_nWidth == 0 || m_nHeight == 0) {
        m_nWidth = rect.Width();
        m_nHeight = rect.Height();
    }
    DpiScaleXY(m_nWidth, m_nHeight);
    const DWORD exStyle = WS_EX_TOOLWINDOW | (m_bTopMost ? WS_EX_TOPMOST : 0);
    // A window that cannot be made (an owner that is no longer a window) or
    // that ends while it is being made leaves the popup to the caller, who
    // still holds it: the popup must outlive that end.
    m_bCreating = true;
    const BOOL created = CreateEx(exStyle, className, L"", WS_POPUP, m_point.x, m_point.y, m_nWidth,
                                  m_nHeight, owner != nullptr ? owner->GetSafeHwnd() : nullptr, nullptr);
    m_bCreating = false;
    return created;
}

int CDlgPopup::OnCreate(LPCREATESTRUCT create) {
    m_loadUnits.SetWindow(m_hWnd);
    // The sizing frame that WS_THICKFRAME brings takes no room, because OnNcCalcSize works out the
    // client area anew.
    ModifyStyle(WS_CAPTION, WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME);
    // The extended style becomes the tool-window style alone; a topmost popup
    // keeps its place above the others from its creation.
    SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(WS_EX_TOOLWINDOW));
    // In the "image" mode the picture's size in pixels replaces the size chosen in Create.
    // SWP_SHOWWINDOW also makes the popup visible at this point.
    if (m_nBackMode == POPUP_BACK_IMAGE && m_pImage != nullptr) {
        m_nWidth = m_sizeBKImage.cx;
        m_nHeight = m_sizeBKImage.cy;
        SetWindowPos(nullptr, m_point.x, m_point.y, m_nWidth, m_nHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    InvalidateRect(nullptr, TRUE);
    // DrawPopup returns without drawing until this is set.
    m_bCreated = TRUE;
    CRect client;
    GetClientRect(&client);
    InitUI(client);
    // OnTimer compares incoming timers with the id kept here.
    m_uTimerAnimation = CTimer::SetTimer(30, CString(), FALSE);
    m_bInit = TRUE;
    return CWnd::OnCreate(create);
}

void CDlgPopup::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
    CWnd::OnNcCalcSize(calcValidRects, params);
    DuiFramelessClientArea(m_hWnd, calcValidRects, params);
}

// BeginPaint and EndPaint mark the area as painted, without which WM_PAINT would keep coming. The
// whole popup is drawn, whatever part was invalid.
void CDlgPopup::OnPaint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_hWnd, &paint);
    if (dc != nullptr) {
        DrawPopup(*CDC::FromHandle(dc));
    }
    EndPaint(m_hWnd, &paint);
}

// Draws at once instead of waiting for WM_PAINT; used when one of the OnPopup hooks reports a
// change. An area already invalid stays so, and its paint still follows.
void CDlgPopup::RepaintNow() {
    HDC dc = GetDC();
    if (dc != nullptr) {
        DrawPopup(*CDC::FromHandle(dc));
        ReleaseDC(dc);
    }
}

// Everything is drawn into a bitmap in memory and reaches the screen in one step, so no half-drawn
// state is seen. The background comes first, then the two DrawWindow hooks, then the controls over
// them.
void CDlgPopup::DrawPopup(CDC& dc) {
    const CDuiBoundLog pass;  // a bound the controls' draws meet logs once per paint
    if (!m_bCreated) {
        return;
    }
    ServeRepaintRequests();
    CRect client;
    GetClientRect(&client);
    // A client without a size has no bitmap to draw into.
    if (client.IsRectEmpty()) {
        return;
    }
    const CDrawingBudget::PaintPass wholePass(m_hWnd, true);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    bitmap.Attach(CreateDib32(client));
    CBitmap* previous = memory.SelectObject(&bitmap);
    memory.SetBkMode(TRANSPARENT);

    if (m_pImage != nullptr) {
        Gdiplus::Graphics graphics(memory.GetSafeHdc());
        const int width = m_sizeBKImage.cx;
        const int height = m_sizeBKImage.cy;
        // "frame" draws the picture as a nine-part grid with one border width, and "mid" with
        // separate left-top and right-bottom borders. Otherwise it is drawn in its own size from
        // the top left corner, not stretched.
        if (m_nBackMode == POPUP_BACK_FRAME) {
            DrawImageNineGrid(graphics, m_pImage, client, 0, 0, width, height, m_nFrameSize);
        } else if (m_nBackMode == POPUP_BACK_MID) {
            DrawImageNineGridEx(graphics, m_pImage, client, 0, 0, width, height, m_nWLT, m_nHLT, m_nWRB, m_nHRB);
        } else {
            graphics.DrawImage(m_pImage, Gdiplus::Rect(0, 0, width, height), 0, 0, width, height,
                               Gdiplus::UnitPixel);
        }
    } else if (!m_bNoFrame) {
        // The whole client gets the border colour, then all but its outer pixel the box colour: in
        // a 100 by 40 popup the box covers 1 to 99 across and 1 to 39 down.
        memory.FillSolidRect(&client, kFrameColour);
        CRect inner = client;
        inner.DeflateRect(1, 1);
        memory.FillSolidRect(&inner, kBoxColour);
    } else {
        memory.FillSolidRect(&client, kBoxColour);
    }
    DrawWindow(memory, client);
    DrawWindowTop(memory, client);
    // The areas are listed first and so lie beneath the controls.
    CDuiOcclusion::DrawUncovered({&m_vecArea, &m_vecControl}, memory, client);

    // UpdateLayeredWindow works only on a layered window, and OnCreate reduced the extended style
    // to the tool-window style, so the bit is added here. Adding it again on later paints changes
    // nothing.
    ModifyStyleEx(0, WS_EX_LAYERED);
    CPoint destination = client.TopLeft();
    ClientToScreen(&destination);
    SIZE size{client.Width(), client.Height()};
    POINT source{0, 0};
    BLENDFUNCTION blend;
    blend.BlendOp = AC_SRC_OVER;
    // Applies with ULW_ALPHA on top of the picture's own alpha: 255 leaves it as it is, 128 shows
    // it at about half strength.
    blend.SourceConstantAlpha = static_cast<BYTE>(m_nBackTranslucent);
    blend.AlphaFormat = AC_SRC_ALPHA;
    DWORD flags = 0;
    // With bkalpha on, a picture is blended by its own alpha, while a plain box uses the colour
    // key 0, which makes pure black pixels see-through.
    if (m_bBackAlpha) {
        flags = m_pImage != nullptr ? ULW_ALPHA : ULW_COLORKEY;
    }
    UpdateLayeredWindow(m_hWnd, dc.GetSafeHdc(), &destination, &size, memory.GetSafeHdc(), &source, 0, &blend,
                        flags);
    // A bitmap can't be deleted while a device context holds it, so it is taken out before both
    // objects end.
    memory.SelectObject(previous);
}

// ---- Input ------------------------------------------------------------------------------------

void CDlgPopup::OnMouseMove(UINT flags, CPoint point) {
    // Windows reports leaving once per request, so OnMouseLeave clears m_bTracking and the next
    // move asks again.
    if (!m_bTracking) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE | TME_HOVER;
        track.hwndTrack = m_hWnd;
        track.dwHoverTime = 1;
        m_bTracking = TrackMouseEvent(&track);
    }
    if (m_pControl != nullptr) {
        const bool over = m_pControl->PtInRect(point) && m_pControl->OnCheckMouseResponse(flags, point);
        // While the pointer stays on the current control, or the left button holds it, the other
        // controls hear nothing of the move. This lets a drag that began on a control continue
        // outside it.
        if (over || m_bIsLButtonDown) {
            if (m_bTracking) {
                m_pControl->OnMouseMove(flags, point);
                ResetControlsUpdate();
                return;
            }
            if (m_bIsLButtonDown) {
                return;
            }
        }
    } else if (m_bIsLButtonDown) {
        // A held button without a current control must not pick up a new one on the way.
        return;
    }
    CControlBase* hover = nullptr;
    if (m_bTracking) {
        // The whole list hears the move, so the control just left can drop its hover look. Of
        // several under the pointer the last that responds wins: with entries 2 and 5 overlapping,
        // 5 becomes current, which is also the one drawn later.
        const std::vector<CControlBase*> controls = m_vecControl;
        for (CControlBase* control : controls) {
            control->OnMouseMove(flags, point);
            if (control->PtInRect(point) && control->IsResponse()) {
                hover = control;
            }
        }
    }
    m_pControl = hover;
    if (OnPopupMouseMove(point)) {
        RepaintNow();
    }
    ResetControlsUpdate();
}

void CDlgPopup::OnMouseLeave() {
    m_bTracking = FALSE;
    // With the left button held, the current control stays current until the release. Otherwise
    // (-1, -1), a point outside the client, tells it that the pointer has gone.
    if (!m_bIsLButtonDown) {
        if (m_pControl != nullptr) {
            m_pControl->OnMouseMove(0, CPoint(-1, -1));
        }
        ResetControlsUpdate();
        m_pControl = nullptr;
    }
}

void CDlgPopup::OnLButtonDown(UINT flags, CPoint point) {
    // The capture brings the release here even when the button is let go outside the popup.
    SetCapture();
    // The old focus control is told before the press reaches the new one, so two controls do not
    // hold the focus at once.
    if (m_pFocusControl != nullptr && m_pFocusControl != m_pControl) {
        m_pFocusControl->SetFocus(FALSE);
        m_pFocusControl = nullptr;
    }
    m_bIsLButtonDblClk = FALSE;
    if (m_pControl != nullptr) {
        if (!m_pControl->IsControlVisible()) {
            m_pControl = nullptr;
        } else if (m_pControl->PtInRect(point) && m_pControl->OnCheckMouseResponse(flags, point)) {
            // Set only when a control takes the press, and before its handler runs: a hover check
            // made from that handler then can't replace the current control.
            m_bIsLButtonDown = TRUE;
            m_pFocusControl = m_pControl;
            m_pControl->OnLButtonDown(flags, point);
        }
    }
    // A hook that handled the press has its result painted at once, and the base handler is
    // skipped.
    if (OnPopupLButtonDown(point)) {
        RepaintNow();
        return;
    }
    ResetControlsUpdate();
    CWnd::OnLButtonDown(flags, point);
}

void CDlgPopup::OnLButtonUp(UINT flags, CPoint point) {
    if (GetCapture() == this) {
        ReleaseCapture();
    }
    // Cleared before the control acts, so that a hover check made by its action may choose a new
    // current control.
    m_bIsLButtonDown = FALSE;
    if (m_pControl != nullptr) {
        if (m_pControl->IsControlVisible()) {
            // Taken before the call, because the action may move the control; the release is
            // judged by where the control stood when the button came up.
            const CRect before(m_pControl->GetRect());
            m_pControl->OnLButtonUp(flags, point);
            if (!before.PtInRect(point)) {
                m_pControl = nullptr;
            }
        } else {
            m_pControl = nullptr;
        }
    }
    m_bIsLButtonDblClk = FALSE;
    if (OnPopupLButtonUp(point)) {
        RepaintNow();
    }
    ResetControlsUpdate();
    CWnd::OnLButtonUp(flags, point);
}

void CDlgPopup::OnLButtonDblClk(UINT flags, CPoint point) {
    // The second press of a double click arrives as this message in place of OnLButtonDown, so it
    // neither takes the capture nor marks the button as down.
    m_bIsLButtonDblClk = TRUE;
    if (m_pControl != nullptr) {
        if (m_pControl->IsControlVisible() && m_pControl->IsResponse()) {
            m_pControl->OnLButtonDblClk(flags, point);
            if (!m_pControl->PtInRect(point)) {
                m_pControl = nullptr;
            }
        } else {
            m_pControl = nullptr;
        }
    }
    if (OnPopupLButtonDblClk(point)) {
        RepaintNow();
    }
    ResetControlsUpdate();
    CWnd::OnLButtonDblClk(flags, point);
}

void CDlgPopup::OnRButtonDown(UINT flags, CPoint point) {
    // Follows the left press, with two differences: the mouse is not captured, and
    // m_bIsRButtonDown does not tie moves to the current control in OnMouseMove.
    if (m_pFocusControl != nullptr && m_pFocusControl != m_pControl) {
        m_pFocusControl->SetFocus(FALSE);
        m_pFocusControl = nullptr;
    }
    m_bIsRButtonDblClk = FALSE;
    if (m_pControl != nullptr) {
        if (!m_pControl->IsControlVisible()) {
            m_pControl = nullptr;
        } else if (m_pControl->PtInRect(point) && m_pControl->OnCheckMouseResponse(flags, point)) {
            m_bIsRButtonDown = TRUE;
            m_pFocusControl = m_pControl;
            m_pControl->OnRButtonDown(flags, point);
        }
    }
    if (OnPopupRButtonDown(point)) {
        RepaintNow();
        return;
    }
    ResetControlsUpdate();
}

void CDlgPopup::OnRButtonUp(UINT flags, CPoint point) {
    m_bIsRButtonDown = FALSE;
    if (m_pControl != nullptr) {
        if (m_pControl->IsControlVisible()) {
            // As with the left button, the rectangle from before the action decides whether the
            // control stays current.
            const CRect before(m_pControl->GetRect());
            m_pControl->OnRButtonUp(flags, point);
            if (!before.PtInRect(point)) {
                m_pControl = nullptr;
            }
        } else {
            m_pControl = nullptr;
        }
    }
    m_bIsRButtonDblClk = FALSE;
    if (OnPopupRButtonUp(point)) {
        RepaintNow();
    }
    ResetControlsUpdate();
    CWnd::OnRButtonUp(flags, point);
}

void CDlgPopup::OnRButtonDblClk(UINT flags, CPoint point) {
    // Only a visible control that responds gets the double click; one that does not is no longer
    // current afterwards.
    m_bIsRButtonDblClk = TRUE;
    if (m_pControl != nullptr) {
        if (m_pControl->IsControlVisible() && m_pControl->IsResponse()) {
            m_pControl->OnRButtonDblClk(flags, point);
            if (!m_pControl->PtInRect(point)) {
                m_pControl = nullptr;
            }
        } else {
            m_pControl = nullptr;
        }
    }
    if (OnPopupRButtonDblClk(point)) {
        RepaintNow();
    }
    ResetControlsUpdate();
    CWnd::OnRButtonDblClk(flags, point);
}

BOOL CDlgPopup::OnMouseWheel(UINT, short delta, CPoint point) {
    // Wheel messages carry screen coordinates, while the controls expect client ones.
    ScreenToClient(&point);
    // One notch is 120: a delta of 240 becomes count 2 with down 0, and -120 becomes count 1 with
    // down 1.
    const int steps = delta / 120;
    const UINT down = steps <= 0 ? 1 : 0;
    const UINT count = static_cast<UINT>(steps < 0 ? -steps : steps);
    // The current control has first refusal; after it the list is asked in order until one
    // scrolls.
    if (m_pControl != nullptr && m_pControl->OnScroll(TRUE, down, point, count)) {
        return TRUE;
    }
    const std::vector<CControlBase*> controls = m_vecControl;
    for (CControlBase* control : controls) {
        if (control->OnScroll(TRUE, down, point, count)) {
            return TRUE;
        }
    }
    return FALSE;
}

void CDlgPopup::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    // The current control is asked first, then the list until one takes the key. OnPopupKeyDown
    // runs whether or not a control took it, and the base handler only when that hook declines.
    bool handled = m_pControl != nullptr && m_pControl->OnKeyDown(key, repeat, flags);
    if (!handled) {
        const std::vector<CControlBase*> controls = m_vecControl;
        for (CControlBase* control : controls) {
            if (control->OnKeyDown(key, repeat, flags)) {
                handled = true;
                break;
            }
        }
    }
    (void)handled;
    if (!OnPopupKeyDown(key, repeat, flags)) {
        CWnd::OnKeyDown(key, repeat, flags);
    }
}

void CDlgPopup::OnKeyUp(UINT key, UINT repeat, UINT flags) {
    // The same order as in OnKeyDown, with OnPopupKeyUp deciding whether the base handler runs.
    bool handled = m_pControl != nullptr && m_pControl->OnKeyUp(key, repeat, flags);
    if (!handled) {
        const std::vector<CControlBase*> controls = m_vecControl;
        for (CControlBase* control : controls) {
            if (control->OnKeyUp(key, repeat, flags)) {
                break;
            }
        }
    }
    if (!OnPopupKeyUp(key, repeat, flags)) {
        CWnd::OnKeyUp(key, repeat, flags);
    }
}

BOOL CDlgPopup::OnNcActivate(BOOL active) {
    // An auto-closing popup goes as soon as it loses activation, for example when the user clicks
    // elsewhere.
    if (!active && m_bAutoClose) {
        OnCloseWindow();
        return TRUE;
    }
    if (!active) {
        m_bTracking = FALSE;
        m_bIsLButtonDblClk = FALSE;
        m_bIsRButtonDblClk = FALSE;
        if (m_pControl != nullptr) {
            // The real release may go to another window, so a pressed control gets one here at
            // (-1, -1), and a merely hovered one gets a move away. Neither stays pressed or lit.
            if (m_bIsLButtonDown) {
                m_bIsLButtonDown = FALSE;
                m_pControl->OnLButtonUp(0, CPoint(-1, -1));
            } else {
                m_pControl->OnMouseMove(0, CPoint(-1, -1));
            }
            m_pControl = nullptr;
        }
    }
    InvalidateRect(nullptr, TRUE);
    // The base is not called, since the default handling would draw a title bar and frame over the
    // popup; TRUE lets the change of activation proceed.
    return TRUE;
}

// ---- Closing ----------------------------------------------------------------------------------

BOOL CDlgPopup::OnCloseWindow() {
    // Posted, not sent: the popup deletes itself when its window ends, and callers further up the
    // stack may still be using it. Clearing m_bInit stops controls from recording damage
    // meanwhile.
    PostMessage(WM_CLOSE, 0, 0);
    m_bInit = FALSE;
    return TRUE;
}

BOOL CDlgPopup::CloseWindow() {
    // Unlike OnCloseWindow this reports whether the message could be posted.
    const BOOL posted = PostMessage(WM_CLOSE, 0, 0);
    m_bInit = FALSE;
    return posted;
}

void CDlgPopup::OnClose() {
    // For a WS_POPUP window GetParent gives the owner. It gets the message id passed to Create,
    // sent before the base ends the window, so the popup still exists while the owner handles it.
    if (HWND owner = ::GetParent(m_hWnd)) {
        ::SendMessage(owner, m_uMessageID, 1, 0);
    }
    CWnd::OnClose();
}

void CDlgPopup::OnDestroy() {
    CWnd::OnDestroy();
    KillAllTimers();
    // The object can outlive its window, when the destructor or Create is at work, and must not
    // keep a dead handle.
    m_loadUnits.SetWindow(nullptr);
}

// The last message of a window, and where an ordinary popup ends. The destructor and Create set
// their flags to prevent this delete, as the object is still in use there. Nothing may touch a
// member after it.
void CDlgPopup::PostNcDestroy() {
    CWnd::PostNcDestroy();
    if (!m_bDeleting && !m_bCreating) {
        delete this;
    }
}

void CDlgPopup::OnTimer(UINT timerId) {
    if (timerId != m_uTimerAnimation) {
        return;
    }
    // Only m_vecControl gets the ticks, not the areas. The copy allows a control to change the
    // list during its tick.
    const std::vector<CControlBase*> controls = m_vecControl;
    for (CControlBase* control : controls) {
        control->OnTimer();
    }
}

// ---- Messages to the owners ---------------------------------------------------------------------

BOOL CDlgPopup::PostMessageToParent(UINT message, WPARAM wParam, LPARAM lParam) {
    // The target is the owner window, found through the handle. TRUE means that there was one, not
    // that it has handled the message, which happens later.
    HWND owner = m_hWnd != nullptr ? ::GetParent(m_hWnd) : nullptr;
    if (owner == nullptr) {
        return FALSE;
    }
    ::PostMessage(owner, message, wParam, lParam);
    return TRUE;
}

BOOL CDlgPopup::SendMessageToParent(UINT message, WPARAM wParam, LPARAM lParam) {
    // As PostMessageToParent, but returns only after the owner has handled the message, so the
    // owner's handler runs inside this call.
    HWND owner = m_hWnd != nullptr ? ::GetParent(m_hWnd) : nullptr;
    if (owner == nullptr) {
        return FALSE;
    }
    ::SendMessage(owner, message, wParam, lParam);
    return TRUE;
}

void CDlgPopup::SendMessageToOwner(UINT message, WPARAM wParam, LPARAM lParam) {
    // Goes to the parent object, not the owner window, as a direct call without the message queue.
    // The id passed on is the popup's own.
    CDuiObject* owner = m_pParent;
    if (owner == nullptr) {
        return;
    }
    const UINT id = static_cast<UINT>(GetID());
    // The class name picks the branch and the cast confirms the type. A parent that names itself
    // "dlg" or "popup" but fails its cast gets nothing.
    if (owner->IsClassName(L"dlg")) {
        if (auto* dialog = dynamic_cast<CDlgBase*>(owner)) {
            dialog->OnControlEventById(id, message, wParam, lParam);
        }
    } else if (owner->IsClassName(L"popup")) {
        if (auto* popup = dynamic_cast<CDlgPopup*>(owner)) {
            popup->OnControlEventById(id, message, wParam, lParam);
        }
    } else if (auto* control = dynamic_cast<CControlBase*>(owner)) {
        // A dialog or popup looks up the control by the id, whereas a parent that is itself a
        // control receives the event directly.
        control->OnControlEvent(id, message, wParam, lParam);
    }
}
