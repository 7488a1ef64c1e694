#include "ui/toolkit/ControlBase.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/string/Numeric.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "platform/window/WinUser.h"
#include "platform/window/Window.h"
#include "ui/toolkit/Dpi.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiClipScope.h"
#include "ui/toolkit/DuiDamage.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiOcclusion.h"
#include "ui/toolkit/DuiPaintIndex.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlInclude.h"

namespace {

// Ids of controls made with the short constructor; UI thread only.
int g_controlCounter = 1000;

int NextControlId() {
    const int id = g_controlCounter;
    g_controlCounter = (g_controlCounter + 1 > 20000) ? 10000 : g_controlCounter + 1;
    return id;
}

CString Substituted(const CString& value) {
    CString text = value;
    ParseDuiString(text);
    return text;
}

bool IsEmptyRect(const RECT& rc) {
    return rc.right <= rc.left || rc.bottom <= rc.top;
}

RECT ParentRect(CDuiObject* parent) {
    return parent != nullptr ? parent->GetRect() : RECT{};
}

// The reference of four-item positions and percent sizes: the parent's layout
// rectangle when it is not empty, else its rectangle.
RECT ParentLayoutRect(CDuiObject* parent) {
    if (parent == nullptr) {
        return RECT{};
    }
    RECT layout = parent->GetLayoutRect();
    return IsEmptyRect(layout) ? parent->GetRect() : layout;
}

}  // namespace

int DuiModifierWord(bool ctrl, bool alt, bool shift) {
    return (ctrl ? VK_CONTROL : 0) | (alt ? VK_MENU : 0) | (shift ? VK_SHIFT : 0);
}

int DuiModifierWordFromKeyState() {
    return DuiModifierWord(GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0, GetKeyState(VK_SHIFT) < 0);
}

void CControlBase::ResetControlCounter(int value) {
    g_controlCounter = value;
}

thread_local CControlBase::RemovingParent CControlBase::t_removingParent;

CControlBase::CControlBase(HWND hWnd, CDuiObject* parent) : m_hWnd(hWnd), m_loadCharge(hWnd) {
    m_uID = NextControlId();
    m_pParent = parent;
    m_pPositionOwner = this;
}

CControlBase::CControlBase(HWND hWnd, CDuiObject* parent, UINT id, int left, int top, int right, int bottom,
                           BOOL visible, BOOL disabled, BOOL response)
    : m_hWnd(hWnd),
      m_bIsVisible(visible),
      m_bIsDisable(disabled),
      m_bRresponse(response),
      m_loadCharge(hWnd) {
    m_uID = static_cast<int>(id);
    m_pParent = parent;
    m_pPositionOwner = this;
    StoreRect(RECT{left, top, right, bottom});
}

CControlBase::~CControlBase() {
    DetachPopups();
    // No pointer of the dialog may outlive the control (a panel rebuilt
    // under the mouse, a panel deleted through its host interface). A popup
    // keeps its own.
    IDuiDialog* dialog = GetParentDialog(FALSE);
    if (dialog != nullptr) {
        if (dialog->GetFocusControl() == this) {
            dialog->SetFocusControl(nullptr);
        }
        dialog->ForgetControl(this);
    }
    const RemovingParent outer = t_removingParent;
    t_removingParent = RemovingParent{this, dialog, GetParentDialog(TRUE)};
    while (!m_vecControl.empty()) {
        RemoveControl(m_vecControl.back());
    }
    for (CControlBase* area : m_vecArea) {
        delete area;
    }
    t_removingParent = outer;
    m_vecArea.clear();
    ReleaseMemDC();
}

BOOL CControlBase::IsClassName(LPCTSTR className) {
    return className != nullptr && CString(className) == L"control";
}

HRESULT CControlBase::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    HRESULT hr = CDuiObject::SetAttribute(name, value, loading);
    if (hr != E_FAIL) {
        return hr;
    }
    if (!loading && ChangesLook(name)) {
        // Asked now, drawn at the next paint: by then the control below has
        // stored the value, whichever class takes the name.
        UpdateControl(TRUE);
    }
    const HRESULT done = loading ? 1 : 0;
    if (name == L"show") {
        const BOOL visible = ParseBoolValue(value);
        if (!loading) {
            StoreVisible(visible);
        } else {
            m_bIsVisible = visible;
        }
        return 0;
    }
    if (name == L"disable") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        SetDisable(StrToIntW(value.GetString()) > 0);
        return done;
    }
    if (name == L"response") {
        m_bRresponse = ParseBoolValue(value);
        return 0;
    }
    if (name == L"tabstop") {
        m_bTabStop = ParseBoolValue(value);
        return 0;
    }
    if (name == L"drag") {
        m_bDrag = ParseBoolValue(value);
        return 0;
    }
    if (name == L"dropfile") {
        m_bDropFile = ParseBoolValue(value);
        return 0;
    }
    if (name == L"pos") {
        return SetPosStr(value, loading);
    }
    if (name == L"width" || name == L"height") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        const bool isWidth = name == L"width";
        CString& text = isWidth ? m_strWidth : m_strHeight;
        int& size = isWidth ? m_nWidth : m_nHeight;
        if (value.Left(1) == L"%") {
            text = value;
            size = isWidth ? GetPercentWidth() : GetPercentHeight();
        } else {
            text.Empty();
            size = ParseLayoutNumber(value);
            DpiScale(size);
        }
        RECT rc = m_rc;
        if (isWidth) {
            rc.right = ClampPosCoordinate(std::int64_t{rc.left} + size);
        } else {
            rc.bottom = ClampPosCoordinate(std::int64_t{rc.top} + size);
        }
        SetRect(rc.left, rc.top, rc.right, rc.bottom);
        return done;
    }
    if (name == L"menupos") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        m_nMenuPosCount = ParsePosText(value, m_posMenu, 4);
        return done;
    }
    if (name == L"action") {
        m_strAction = Substituted(value);
        return 1;
    }
    if (name == L"taskmsg") {
        m_nTaskMsg = StrToIntW(value.GetString());
        return 0;
    }
    if (name == L"img-ecm") {
        m_nImageEcm = StrToIntW(value.GetString());
        return 0;
    }
    if (name == L"tip") {
        if (DuiSystem::MayReferToStrings(value)) {
            m_strTooltip.Keep(Substituted(value));
        } else {
            m_strTooltip.Keep(value);
        }
        return 1;
    }
    if (name == L"tip-width") {
        m_nTipWidth = ParseLayoutNumber(value);
        return 0;
    }
    if (name == L"shortcut") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        ParseShortcutKey(value, m_nShortcutKey, m_nShortcutFlag);
        return done;
    }
    if (name == L"cursor") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        struct Named {
            const wchar_t* name;
            LPCWSTR id;
        };
        const Named cursors[] = {{L"arrow", IDC_ARROW},   {L"wait", IDC_WAIT},     {L"cross", IDC_CROSS},
                                 {L"sizewe", IDC_SIZEWE}, {L"sizens", IDC_SIZENS}, {L"hand", IDC_HAND},
                                 {L"help", IDC_HELP}};
        for (const Named& cursor : cursors) {
            if (value == cursor.name) {
                m_hCursor = LoadCursorW(nullptr, cursor.id);
            }
        }
        return done;
    }
    if (name == L"duimsg") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        CString rest = value;
        int bar = rest.Find(L'|');
        while (bar >= 0) {
            EnableEvent(rest.Left(bar));
            rest = rest.Mid(bar + 1);
            bar = rest.Find(L'|');
        }
        if (!rest.IsEmpty()) {
            EnableEvent(rest);
        }
        return done;
    }
    if (name == L"img-change") {
        m_nImageChange = StrToIntW(value.GetString());
        return 1;
    }
    if (name == L"skin2") {
        m_strSkin2 = Substituted(value);
        return 1;
    }
    if (name == L"skin1") {
        m_strSkin1 = Substituted(value);
        return 1;
    }
    return E_FAIL;
}

bool CControlBase::ChangesLook(const CString& name) {
    // The names of the base that only steer input, layout or the window's
    // services; a move asks for its own repaint, and "show" marks.
    static const wchar_t* const kUnseen[] = {L"show",    L"response", L"tabstop", L"drag",      L"dropfile",
                                             L"pos",     L"width",    L"height",  L"menupos",   L"action",
                                             L"taskmsg", L"img-ecm",  L"tip",     L"tip-width", L"shortcut",
                                             L"cursor",  L"duimsg"};
    return std::none_of(std::begin(kUnseen), std::end(kUnseen),
                        [&name](const wchar_t* unseen) { return name == unseen; });
}

void CControlBase::SetVisible(BOOL visible) {
    StoreVisible(visible);
}

void CControlBase::StoreVisible(BOOL visible) {
    const bool changed = (visible != FALSE) != (m_bIsVisible != FALSE);
    m_bIsVisible = visible;
    if (changed) {
        MarkPlace();
    }
}

void CControlBase::MarkPlace() {
    if (m_pParent == nullptr) {
        return;
    }
    // Shown or hidden by its parent's drawing (a grid's or a tree's hosted
    // controls, placed at each paint): that paint covers the place.
    if (const auto* parent = dynamic_cast<CControlBase*>(m_pParent);
        parent != nullptr && parent->m_bDrawingOwnPicture) {
        return;
    }
    // The controls drawn over the place keep pictures of what lay beneath;
    // shown again, the control's own picture is of what lay beneath then.
    // Marked without a paint of their own: the next paint over them draws
    // them again.
    const CDuiQuietRequest quiet;
    m_pParent->OnControlUpdate(m_rc.left, m_rc.top, m_rc.right, m_rc.bottom, m_bIsVisible, this);
}

bool CControlBase::PlacedWhereItWas(int left, int top, int right, int bottom) const {
    // Placed by its parent's drawing (a grid's or a tree's hosted controls,
    // placed at each paint) at the place it has: asking for a repaint there
    // would have every paint ask for the next, and nothing changed.
    const auto* parent = dynamic_cast<const CControlBase*>(m_pParent);
    return parent != nullptr && parent->m_bDrawingOwnPicture && m_rc.left == left && m_rc.top == top &&
           m_rc.right == right && m_rc.bottom == bottom;
}

void CControlBase::SetRect(int left, int top, int right, int bottom) {
    if (PlacedWhereItWas(left, top, right, bottom)) {
        return;
    }
    CRect area(m_rc.left, m_rc.top, m_rc.right, m_rc.bottom);
    CRect newRect(left, top, right, bottom);
    area.left = std::min(area.left, newRect.left);
    area.top = std::min(area.top, newRect.top);
    area.right = std::max(area.right, newRect.right);
    area.bottom = std::max(area.bottom, newRect.bottom);
    SetControlRect(left, top, right, bottom);
    const auto* placer = dynamic_cast<const CControlBase*>(m_pParent);
    if ((m_bIsVisible || (placer != nullptr && placer->ShowsChildByPlacing(this))) && m_pParent != nullptr) {
        m_pParent->OnControlUpdate(area.left, area.top, area.right, area.bottom, TRUE, this);
    }
}

void CControlBase::SetControlRect(int left, int top, int right, int bottom) {
    StoreRect(RECT{left, top, right, bottom});
}

void CControlBase::OnRectStored(const RECT&) {
    DuiNoteControlPlaced(this);  // shown or not, by whatever path: the window's paint index
}

void CControlBase::SetHWND(HWND hWnd) {
    m_hWnd = hWnd;
    for (CControlBase* child : m_vecControl) {
        child->SetHWND(hWnd);
    }
}

void CControlBase::SetUpdate(BOOL update, COLORREF unused) {
    m_bUpdate = update;
    for (CControlBase* child : m_vecControl) {
        child->SetUpdate(update, unused);
    }
    // An area control's picture holds the control's look beneath it: it is
    // as stale as the control's own.
    for (CControlBase* area : m_vecArea) {
        area->SetUpdate(update, unused);
    }
}

void CControlBase::SetOffset(CPoint offset) {
    m_ptOffset = offset;
    for (CControlBase* child : m_vecControl) {
        child->SetOffset(offset);
    }
}

void CControlBase::RefreshSkin() {
    for (CControlBase* child : m_vecControl) {
        child->RefreshSkin();
    }
}

void CControlBase::OnDragStart() {
    for (CControlBase* child : m_vecControl) {
        child->OnDragStart();
    }
}

void CControlBase::OnDragEnd() {
    for (CControlBase* child : m_vecControl) {
        child->OnDragEnd();
    }
}

void CControlBase::SetPositionOwner(IDuiPositionOwner* owner, int itemIndex) {
    m_pPositionOwnerObj = owner;
    m_nPositionIndex = itemIndex;
    for (CControlBase* child : m_vecControl) {
        child->SetPositionOwner(owner, itemIndex);
    }
}

void CControlBase::OnPositionChange() {
    SetPosStr(m_strPos, FALSE);
    for (CControlBase* child : m_vecControl) {
        child->OnPositionChange();
    }
    CallDuiHandler(MSG_CONTROL_SIZE, static_cast<WPARAM>(m_rc.right - m_rc.left),
                   static_cast<LPARAM>(m_rc.bottom - m_rc.top));
}

HRESULT CControlBase::SetPosStr(const CString& text, BOOL loading) {
    if (text.IsEmpty()) {
        return E_FAIL;
    }
    m_strPos = text;
    DuiPosItem items[4];
    const int count = ParsePosText(text, items, 4);
    if (count == 2) {
        const RECT ref = ParentRect(m_pParent);
        const int left = ResolvePosItem(items[0], ref.left, ref.right);
        const int top = ResolvePosItem(items[1], ref.top, ref.bottom);
        const int width = GetPercentWidth();
        const int height = GetPercentHeight();
        SetRect(left, top, ClampPosCoordinate(std::int64_t{left} + width),
                ClampPosCoordinate(std::int64_t{top} + height));
    } else if (count == 4) {
        const RECT ref = ParentLayoutRect(m_pParent);
        const int left = ResolvePosItem(items[0], ref.left, ref.right);
        const int top = ResolvePosItem(items[1], ref.top, ref.bottom);
        int right = ResolvePosItem(items[2], ref.left, ref.right);
        int bottom = ResolvePosItem(items[3], ref.top, ref.bottom);
        if (const int width = GetPercentWidth(); width != 0) {
            right = ClampPosCoordinate(std::int64_t{left} + width);
        }
        if (const int height = GetPercentHeight(); height != 0) {
            bottom = ClampPosCoordinate(std::int64_t{top} + height);
        }
        if (right - left < 0 || bottom - top < 0) {
            SetRect(0, 0, 0, 0);
        } else {
            SetRect(left, top, right, bottom);
        }
    }
    return loading ? 1 : 0;
}

int CControlBase::GetPosRectIn(int left, int top, int right, int bottom) {
    if (m_strPos.IsEmpty()) {
        return 0;
    }
    // Through the control's own SetRect: placed elsewhere than it was (its
    // position set against another reference), it reports the move, and
    // the place it now has is painted whole.
    DuiPosItem items[4];
    const int count = ParsePosText(m_strPos, items, 4);
    if (count == 2) {
        const int l = ResolvePosItem(items[0], left, right);
        const int t = ResolvePosItem(items[1], top, bottom);
        const int width = GetPercentWidth();
        const int height = GetPercentHeight();
        SetRect(l, t, width != 0 ? l + width : l, height != 0 ? t + height : t);
        return 1;
    }
    if (count == 4) {
        SetRect(ResolvePosItem(items[0], left, right), ResolvePosItem(items[1], top, bottom),
                ResolvePosItem(items[2], left, right), ResolvePosItem(items[3], top, bottom));
        return 1;
    }
    return 0;
}

int CControlBase::GetPercentWidth() {
    if (m_strWidth.Left(1) != L"%" || m_pParent == nullptr) {
        return m_nWidth;
    }
    const double p = _wtof(m_strWidth.Mid(1).GetString()) / 100.0;
    const RECT ref = ParentLayoutRect(m_pParent);
    return ClampPosCoordinate(static_cast<double>(std::int64_t{ref.right} - ref.left) * p);
}

int CControlBase::GetPercentHeight() {
    if (m_strHeight.Left(1) != L"%" || m_pParent == nullptr) {
        return m_nHeight;
    }
    const double p = _wtof(m_strHeight.Mid(1).GetString()) / 100.0;
    const RECT ref = ParentLayoutRect(m_pParent);
    return ClampPosCoordinate(static_cast<double>(std::int64_t{ref.bottom} - ref.top) * p);
}

BOOL CControlBase::IsControlVisible() {
    if (!m_bIsVisible) {
        return FALSE;
    }
    if (m_pParent == nullptr || m_pParent->IsClassName(L"dlg") || m_pParent->IsClassName(L"popup") ||
        m_pParent->IsClassName(L"rgn_dlg")) {
        return TRUE;
    }
    auto* parent = dynamic_cast<CControlBase*>(m_pParent);
    return parent != nullptr ? parent->IsControlVisible() : TRUE;
}

HRESULT CControlBase::MarkAfterLoad(HRESULT result, BOOL loading) {
    if (!loading) {
        UpdateControl(TRUE);
    }
    return result;
}

bool CControlBase::MarkAfterLoad(bool loaded) {
    UpdateControl(TRUE);
    return loaded;
}

int CControlBase::UpdateControl(BOOL update, BOOL force) {
    if (update) {
        SetUpdate(FALSE);  // re-render at the next paint
    }
    if ((!m_bIsVisible && !force) || m_pParent == nullptr) {
        return 0;
    }
    return m_pParent->OnControlUpdate(m_rc.left, m_rc.top, m_rc.right, m_rc.bottom, update, this);
}

int CControlBase::OnControlUpdate(int left, int top, int right, int bottom, BOOL update,
                                  CControlBase* child) {
    if (child == nullptr) {
        return 0;
    }
    if (update) {
        child->SetUpdate(FALSE);
    }
    return ReportChildArea(RECT{left, top, right, bottom});
}

int CControlBase::ReportChildArea(const RECT& area) {
    RECT shown{};
    if (m_pParent == nullptr || !::IntersectRect(&shown, &area, &m_rc)) {
        return 0;
    }
    if (!m_bIsVisible) {
        const auto* parent = dynamic_cast<const CControlBase*>(m_pParent);
        if (parent == nullptr || !parent->DrawsHiddenChild(this)) {
            return 0;
        }
    }
    return m_pParent->OnControlUpdate(shown.left, shown.top, shown.right, shown.bottom, FALSE, this);
}

void CControlBase::SetControlVisible(BOOL visible) {
    SetVisible(visible);
    if (m_pParent != nullptr) {
        m_pParent->OnControlUpdate(m_rc.left, m_rc.top, m_rc.right, m_rc.bottom, TRUE, this);
    }
}

void CControlBase::SetControlDisable(BOOL disabled) {
    if (disabled == m_bIsDisable) {
        return;
    }
    SetDisable(disabled);
    if (m_bIsVisible && m_pParent != nullptr) {
        m_pParent->OnControlUpdate(m_rc.left, m_rc.top, m_rc.right, m_rc.bottom, TRUE, this);
    }
}

void CControlBase::Draw(CDC& dc, CRect rcUpdate) {
    if (!m_bIsVisible) {
        return;
    }
    const RECT& rc = m_rc;
    // An empty rectangle shows nothing: a paint of a part never finds the
    // control, so a paint of the whole that happens to span its place must
    // not draw it either (a framed control drew its frame's corners there).
    if (rc.right <= rc.left || rc.bottom <= rc.top || rc.left >= rcUpdate.right ||
        rcUpdate.left >= rc.right || rc.top >= rcUpdate.bottom || rcUpdate.top >= rc.bottom) {
        return;
    }
    DrawOwnPicture(dc, rcUpdate);
    if (m_vecArea.empty() && m_vecControl.empty()) {
        return;
    }
    // Children show only within their container: a paint of a part of the
    // window finds a child by its container, and draws nothing of it
    // beyond, so neither does a paint of the whole.
    const CDuiClipScope within(dc, rc);
    for (CControlBase* area : m_vecArea) {
        area->Draw(dc, rcUpdate);
    }
    DrawSubControls(dc, rcUpdate);
}

void CControlBase::DrawOwnPicture(CDC& dc, CRect rcUpdate) {
    // A paint of a part of the window draws only that part under the
    // control: a picture it made holds black beyond, so a paint that shows
    // more makes the picture again.
    CRect drawn;
    if (!drawn.IntersectRect(&rcUpdate, &m_rc)) {
        drawn.SetRectEmpty();
    }
    drawn.OffsetRect(-m_rc.left, -m_rc.top);
    CRect within;
    within.UnionRect(&m_rcPictureDrawn, &drawn);
    if (m_bUpdate && within != m_rcPictureDrawn) {
        m_bUpdate = FALSE;
    }
    const BOOL upToDate = m_bUpdate;
    // The memory picture stays while it is drawn and shown.
    m_bDrawingOwnPicture = true;
    m_bPictureMade = false;
    m_keptMemDC.SetPinned(true);
    m_keptMemDC.Touch();
    DrawControl(dc, rcUpdate);
    m_bDrawingOwnPicture = false;
    m_keptMemDC.SetPinned(false);
    if (m_bPictureMade || (!upToDate && m_bUpdate)) {
        m_rcPictureDrawn = drawn;
    }
    if (m_bTransientPicture || m_bStraight) {
        ReleaseMemDC();
    }
    m_nStraightFrame = -1;
}

BOOL CControlBase::DrawSubControls(CDC& dc, CRect rcUpdate) {
    if (CDuiOcclusion::AnyCovers(m_vecControl)) {
        // Children covered by later ones within the update rectangle are
        // left undrawn: both are cut by this control alike.
        std::vector<CControlBase*> shown;
        shown.reserve(m_vecControl.size());
        ForEachChildInDrawingOrder([&](CControlBase* child) {
            if (child->IsControlVisible()) {
                shown.push_back(child);
            }
        });
        CDuiOcclusion::DrawUncovered(shown, dc, rcUpdate);
        return TRUE;
    }
    ForEachChildInDrawingOrder([&](CControlBase* child) {
        if (child->IsControlVisible()) {
            child->Draw(dc, rcUpdate);
        }
    });
    return TRUE;
}

bool CControlBase::IsDrawnLast(CControlBase* child) {
    return (child->IsClassName(L"scroll") && child->GetID() == 1) || child->GetID() == 2;
}

CSize CControlBase::PictureShownOn(CDC& dc, CSize size, int offsetY) const {
    BITMAP target{};
    const HGDIOBJ bitmap = GetCurrentObject(dc.GetSafeHdc(), OBJ_BITMAP);
    if (size.cx < 1 || size.cy < 1 || bitmap == nullptr ||
        GetObjectW(bitmap, sizeof(target), &target) != sizeof(target)) {
        return size;
    }
    const auto cut = [](std::int64_t reach, int whole) {
        return static_cast<int>(std::clamp<std::int64_t>(reach, 1, whole));
    };
    // The target's right and bottom in its logical coordinates: a viewport
    // origin moves them.
    POINT origin{0, 0};
    GetViewportOrgEx(dc.GetSafeHdc(), &origin);
    return CSize(cut(std::int64_t{target.bmWidth} - origin.x - m_rc.left, size.cx),
                 cut(std::int64_t{offsetY} + target.bmHeight - origin.y - m_rc.top, size.cy));
}

namespace {

// The widest bitmap the platform makes.
constexpr std::int64_t kWidestPicture = 32767;

// The target's pixels in its own logical coordinates; false when it draws
// into no bitmap.
bool TargetBounds(CDC& dc, CRect& bounds) {
    BITMAP target{};
    const HGDIOBJ bitmap = GetCurrentObject(dc.GetSafeHdc(), OBJ_BITMAP);
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof(target), &target) != sizeof(target)) {
        return false;
    }
    POINT origin{0, 0};
    GetViewportOrgEx(dc.GetSafeHdc(), &origin);
    bounds = CRect(-origin.x, -origin.y, target.bmWidth - origin.x, target.bmHeight - origin.y);
    return true;
}

}  // namespace

CRect CControlBase::GetShownPart(CDC& dc) const {
    return GetShownPart(dc, CSize(m_rc.right - m_rc.left, m_rc.bottom - m_rc.top));
}

CRect CControlBase::GetShownPart(CDC& dc, CSize size) const {
    return GetShownPart(dc, CRect(0, 0, std::max<LONG>(0, size.cx), std::max<LONG>(0, size.cy)));
}

CRect CControlBase::GetShownPart(CDC& dc, const CRect& part) const {
    const CRect whole = part.IsRectEmpty() ? CRect(0, 0, 0, 0) : part;
    CRect bounds;
    if (!TargetBounds(dc, bounds)) {
        return whole;
    }
    bounds.OffsetRect(-m_rc.left, -m_rc.top);
    CRect shown;
    if (!shown.IntersectRect(&whole, &bounds)) {
        return CRect(0, 0, 0, 0);
    }
    return shown;
}

std::int64_t CControlBase::ShownPixels(CDC& dc) const {
    CRect bounds;
    return TargetBounds(dc, bounds) ? std::int64_t{bounds.Width()} * bounds.Height() : 0;
}

bool CControlBase::HasRoomToKeep(CDC& dc, std::int64_t pixels) const {
    return CDrawingBudget::HasRoom(CDrawingBudget::ForWindow(m_hWnd), pixels, ShownPixels(dc));
}

bool CControlBase::AdmitsToKeep(CDC& dc, std::int64_t pixels) const {
    return CDrawingBudget::Admits(CDrawingBudget::ForWindow(m_hWnd), pixels, ShownPixels(dc));
}

void CControlBase::PrepareMemDC(CDC& dc, int width, int height) {
    m_bUpdate = TRUE;
    m_bPictureMade = true;
    if (m_hasMemDC && width == m_nDCWidth && height == m_nDCHeight) {
        m_keptMemDC.Touch();
        ClearKeptPicture();
        return;
    }
    ReleaseMemDC();
    m_bUpdate = TRUE;
    // Charged before it is made, so that the pictures it displaces go first.
    const std::int64_t pixels = std::int64_t{std::max(width, 0)} * std::max(height, 0);
    const std::shared_ptr<CDrawingBudget> budget = CDrawingBudget::ForWindow(m_hWnd);
    if (m_bDrawingOwnPicture && ChoosePicturePlace(dc, pixels) == PicturePlace::OneDraw) {
        m_bTransientPicture = true;
    } else {
        m_keptMemDC = CDrawingBudget::Keep(budget, pixels, ShownPixels(dc), m_bDrawingOwnPicture,
                                           [this] { ReleaseMemDC(); });
    }
    m_nDCWidth = width;
    m_nDCHeight = height;
    m_memDC.CreateCompatibleDC(&dc);
    if (!m_bTransientPicture) {
        m_bitmap.CreateCompatibleBitmap(&dc, width, height);
    } else if (!m_scratchPicture.MakeBitmap(m_bitmap, dc, width, height)) {
        // Drawn over memory reused from draw to draw unless too large.
        CDrawingBudget::NoteUnkept(budget);
    }
    m_pOldBitmap = m_memDC.SelectObject(static_cast<CGdiObject*>(&m_bitmap));
    m_hasMemDC = true;
}

void CControlBase::ClearKeptPicture() {
    // A straight draw's memory DC is the paint itself.
    if (m_bStraight) {
        return;
    }
    // Drawn again over what a new picture holds, in plain coordinates as a
    // new memory DC starts: a translucent drawing over what the control
    // left uncovered (a line's pen) would add up at every draw.
    m_memDC.SetViewportOrg(0, 0);
    m_memDC.SelectClipRgn(nullptr);
    platform::gdi::SetWholePictureBounds(m_memDC.GetSafeHdc(), nullptr);
    m_memDC.PatBlt(0, 0, m_nDCWidth, m_nDCHeight, BLACKNESS);
}

void CControlBase::ReleaseMemDC() {
    m_keptMemDC.Release();
    m_bTransientPicture = false;
    if (m_bStraight) {
        EndStraightDraw();
        return;
    }
    if (!m_hasMemDC) {
        return;
    }
    m_memDC.SelectObject(m_pOldBitmap);
    m_memDC.DeleteDC();
    m_bitmap.DeleteObject();
    // Only once nothing draws into it.
    m_scratchPicture.Release();
    m_pOldBitmap = nullptr;
    m_hasMemDC = false;
    m_nDCWidth = 0;
    m_nDCHeight = 0;
    // Drawn again when it next shows.
    m_bUpdate = FALSE;
}

bool CControlBase::BeginStraightDraw(CDC& dc, const CRect& shown) {
    // Only a draw of the control's own picture ends it.
    if (!m_bDrawingOwnPicture) {
        return false;
    }
    ReleaseMemDC();
    // The paint's own pixels, seen from the corner of the picture the draw
    // stands for and no further than its size: the drawing lands where the
    // picture would have been copied, samples images and edges from the
    // same origin as the picture does, and ends where the picture ends, so
    // both hold the same bytes (ChoosePicturePlace). A clip at the
    // picture's edge would not do: glyphs that reach past it leave a faint
    // row beyond (a title's lowest fringe under a control lower than its
    // font).
    std::shared_ptr<platform::gdi::GdiBitmap> target = platform::gdi::DcBitmap(dc.GetSafeHdc());
    POINT paintOrigin{0, 0};
    GetViewportOrgEx(dc.GetSafeHdc(), &paintOrigin);
    const POINT corner{paintOrigin.x + m_rc.left + shown.left, paintOrigin.y + m_rc.top + shown.top};
    if (target == nullptr || !ShowsWhole(dc, shown)) {
        return false;
    }
    target->Flush();
    const HBITMAP straight =
        platform::gdi::CreateSurfaceBitmap(reinterpret_cast<BYTE*>(target->Row(corner.y) + corner.x),
                                           shown.Width(), shown.Height(), target->RowBytes());
    if (straight == nullptr || !m_memDC.CreateCompatibleDC(&dc)) {
        if (straight != nullptr) {
            DeleteObject(straight);
        }
        return false;
    }
    m_straightBitmap.Attach(straight);
    m_straightTarget = std::move(target);
    m_ptStraightCorner = corner;
    m_pOldBitmap = m_memDC.SelectObject(static_cast<CGdiObject*>(&m_straightBitmap));
    m_ptPaintOrigin = paintOrigin;
    if (m_paintClip.GetSafeHandle() == nullptr) {
        m_paintClip.CreateRectRgn(0, 0, 0, 0);
    }
    m_hasPaintClip = GetClipRgn(dc.GetSafeHdc(), static_cast<HRGN>(m_paintClip.GetSafeHandle())) == 1;
    if (m_hasPaintClip) {
        m_paintClip.OffsetRgn(-corner.x, -corner.y);
    }
    m_bStraight = true;
    m_hasMemDC = true;
    m_bUpdate = TRUE;
    m_bPictureMade = true;
    m_nDCWidth = shown.Width();
    m_nDCHeight = shown.Height();
    m_rcShownFrame = shown;
    m_rcShownPicture = shown;
    m_nShownFrames = 1;
    if (m_nStraightFrame < 0) {
        m_nStraightFrame = 0;
    }
    AimStraight(POINT{m_rc.left + shown.left, m_rc.top + shown.top},
                CRect(0, 0, shown.Width(), shown.Height()));
    return true;
}

bool CControlBase::ShowsWhole(CDC& dc, const CRect& part) const {
    const std::shared_ptr<platform::gdi::GdiBitmap> target = platform::gdi::DcBitmap(dc.GetSafeHdc());
    if (target == nullptr || target->IsBottomUp() || part.IsRectEmpty()) {
        return false;
    }
    POINT paintOrigin{0, 0};
    GetViewportOrgEx(dc.GetSafeHdc(), &paintOrigin);
    CRect picture(part);
    picture.OffsetRect(paintOrigin.x + m_rc.left, paintOrigin.y + m_rc.top);
    if (picture.left < 0 || picture.top < 0 || picture.right > target->Width() ||
        picture.bottom > target->Height()) {
        return false;
    }
    CRgn clip;
    clip.CreateRectRgn(0, 0, 0, 0);
    if (GetClipRgn(dc.GetSafeHdc(), static_cast<HRGN>(clip.GetSafeHandle())) != 1) {
        return true;  // no clip
    }
    CRgn inside;
    inside.CreateRectRgn(picture.left, picture.top, picture.right, picture.bottom);
    CRgn outside;
    outside.CreateRectRgn(0, 0, 0, 0);
    return outside.CombineRgn(&inside, &clip, RGN_DIFF) == NULLREGION;
}

CControlBase::PicturePlace CControlBase::ChoosePicturePlace(CDC& dc, std::int64_t pixels,
                                                            const CRect* straight) {
    if (CDrawingBudget::Admits(CDrawingBudget::ForWindow(m_hWnd), std::max<std::int64_t>(pixels, 0),
                               ShownPixels(dc))) {
        return PicturePlace::Kept;
    }
    // Past the budget: straight into the paint only where the paint shows
    // the whole picture (a run of glyphs or an edge that the paint's bitmap
    // or its clip cuts is composited a little otherwise than in the
    // picture: a faint row of a title lost), from the picture's own corner;
    // else a picture for this draw only, over scratch memory.
    if (straight != nullptr && m_bDrawingOwnPicture && ShowsWhole(dc, *straight)) {
        return PicturePlace::Straight;
    }
    return PicturePlace::OneDraw;
}

void CControlBase::AimStraight(POINT origin, const CRect& clip) {
    // `origin` is in the paint's logical coordinates; the memory DC's
    // pixels start at the picture's corner.
    m_memDC.SetViewportOrg(m_ptPaintOrigin.x + origin.x - m_ptStraightCorner.x,
                           m_ptPaintOrigin.y + origin.y - m_ptStraightCorner.y);
    m_memDC.SelectClipRgn(m_hasPaintClip ? &m_paintClip : nullptr);
    m_memDC.IntersectClipRect(clip.left, clip.top, clip.right, clip.bottom);
}

void CControlBase::EndStraightDraw() {
    m_memDC.SelectObject(m_pOldBitmap);
    m_memDC.DeleteDC();
    m_straightBitmap.DeleteObject();
    if (m_straightTarget != nullptr) {
        // Drawn into through another surface.
        m_straightTarget->MarkDirty();
        m_straightTarget.reset();
    }
    m_pOldBitmap = nullptr;
    m_bStraight = false;
    m_hasMemDC = false;
    m_nDCWidth = 0;
    m_nDCHeight = 0;
    // Drawn again when it next shows.
    m_bUpdate = FALSE;
}

bool CControlBase::PrepareShownFrames(CDC& dc, int frames) {
    return PrepareShownFrames(dc, frames, CSize(m_rc.right - m_rc.left, m_rc.bottom - m_rc.top));
}

CRect CControlBase::ShownFramesPart(CDC& dc, int frames, const CRect& part) const {
    const CSize size(part.Width(), part.Height());
    CRect shown = GetShownPart(dc, part);
    // A picture no larger than the target is kept whole, so it need not be
    // drawn again as it moves within the window. Only a larger one (whose
    // memory would follow its layout's numbers) is cut to what shows; cut,
    // it holds the whole picture's bytes there (SelectShownFrame tells the
    // memory DC the whole frame's bounds).
    // Frames side by side must also fit one bitmap, as wide a strip as the
    // platform makes.
    CRect bounds;
    const std::int64_t stripWidth = std::int64_t{std::max(frames, 1)} * size.cx;
    if (!shown.IsRectEmpty() && TargetBounds(dc, bounds) &&
        std::int64_t{size.cx} * size.cy <= std::int64_t{bounds.Width()} * bounds.Height() &&
        stripWidth <= kWidestPicture && stripWidth * size.cy <= platform::gdi::GdiBitmap::kMaxPixels) {
        shown = part;
    }
    if (frames < 1 || shown.IsRectEmpty() ||
        std::int64_t{frames} * shown.Width() > std::numeric_limits<int>::max()) {
        return CRect(0, 0, 0, 0);
    }
    return shown;
}

bool CControlBase::KeepsShownFrames(CDC& dc, int frames) {
    return KeepsShownFrames(dc, frames, CRect(0, 0, m_rc.right - m_rc.left, m_rc.bottom - m_rc.top));
}

bool CControlBase::KeepsShownFrames(CDC& dc, int frames, const CRect& part) {
    const CRect shown = ShownFramesPart(dc, frames, part);
    if (shown.IsRectEmpty()) {
        return true;
    }
    if (m_hasMemDC && frames * shown.Width() == m_nDCWidth && shown.Height() == m_nDCHeight) {
        return true;
    }
    // The picture kept is of another size: it goes either way.
    ReleaseMemDC();
    return ChoosePicturePlace(dc, std::int64_t{frames} * shown.Width() * shown.Height()) ==
           PicturePlace::Kept;
}

bool CControlBase::PrepareShownFrames(CDC& dc, int frames, CSize size) {
    return PrepareShownFrames(dc, frames,
                              CRect(0, 0, std::max<LONG>(0, size.cx), std::max<LONG>(0, size.cy)));
}

bool CControlBase::PrepareShownFrames(CDC& dc, int frames, const CRect& part) {
    const CRect shown = ShownFramesPart(dc, frames, part);
    if (shown.IsRectEmpty()) {
        // Nothing to keep; the next paint that shows something draws it.
        m_rcShownFrame = CRect(0, 0, 0, 0);
        return false;
    }
    const int memoryWidth = frames * shown.Width();
    if (m_bUpdate && m_hasMemDC && shown == m_rcShownFrame && part == m_rcShownPicture &&
        frames == m_nShownFrames && memoryWidth == m_nDCWidth && shown.Height() == m_nDCHeight) {
        return false;
    }
    if (m_nStraightFrame >= 0 && m_bDrawingOwnPicture && m_nStraightFrame < frames) {
        if (m_hasMemDC && (memoryWidth != m_nDCWidth || shown.Height() != m_nDCHeight)) {
            ReleaseMemDC();
        }
        if (!m_hasMemDC &&
            ChoosePicturePlace(dc, std::int64_t{memoryWidth} * shown.Height(), &shown) ==
                PicturePlace::Straight &&
            BeginStraightDraw(dc, shown)) {
            m_rcShownPicture = part;
            m_nShownFrames = frames;
            ResetShownFrame();
            return true;
        }
    }
    ResetShownFrame();
    PrepareMemDC(dc, memoryWidth, shown.Height());
    m_rcShownFrame = shown;
    m_rcShownPicture = part;
    m_nShownFrames = frames;
    return true;
}

void CControlBase::CopyShownBackground(CDC& dc, int frame) {
    if (m_bStraight) {
        // The paint holds the background where the frame draws.
        ResetShownFrame();
        return;
    }
    if (!m_hasMemDC || m_rcShownFrame.IsRectEmpty()) {
        return;
    }
    ResetShownFrame();
    const CRect& shown = m_rcShownFrame;
    m_memDC.BitBlt(frame * shown.Width(), 0, shown.Width(), shown.Height(), &dc, m_rc.left + shown.left,
                   m_rc.top + shown.top, SRCCOPY);
}

void CControlBase::SelectShownFrame(int frame) {
    if (!m_hasMemDC) {
        return;
    }
    const CRect& shown = m_rcShownFrame;
    const int pictureLeft = frame * m_rcShownPicture.Width();
    const CRect frameClip(pictureLeft + shown.left, shown.top, pictureLeft + shown.right, shown.bottom);
    // A frame cut to what shows: the whole frame's bounds (the memory DC's
    // pixels start at the shown part's corner, kept or straight), so that
    // an edge cut at the side is rasterised as in a picture of the whole
    // frame.
    const CRect& part = m_rcShownPicture;
    const RECT whole{part.left - shown.left, part.top - shown.top, part.right - shown.left,
                     part.bottom - shown.top};
    if (m_bStraight) {
        // The frames left out draw nowhere.
        AimStraight(POINT{m_rc.left - pictureLeft, m_rc.top},
                    frame == m_nStraightFrame ? frameClip : CRect(0, 0, 0, 0));
        platform::gdi::SetWholePictureBounds(m_memDC.GetSafeHdc(), shown != part ? &whole : nullptr);
        return;
    }
    ResetShownFrame();
    m_memDC.SetViewportOrg(frame * shown.Width() - pictureLeft - shown.left, -shown.top);
    // No frame's drawing reaches into its neighbours' places.
    if (m_nShownFrames > 1) {
        m_memDC.IntersectClipRect(frameClip.left, frameClip.top, frameClip.right, frameClip.bottom);
    }
    if (shown != part) {
        const RECT kept{frame * shown.Width() + whole.left, whole.top, frame * shown.Width() + whole.right,
                        whole.bottom};
        platform::gdi::SetWholePictureBounds(m_memDC.GetSafeHdc(), &kept);
    }
}

void CControlBase::ResetShownFrame() {
    if (m_bStraight) {
        // Plain coordinates: frame k at x = k x the shown width.
        const CRect& shown = m_rcShownFrame;
        const int k = m_nStraightFrame;
        AimStraight(POINT{m_rc.left + shown.left - k * shown.Width(), m_rc.top + shown.top},
                    CRect(k * shown.Width(), 0, (k + 1) * shown.Width(), shown.Height()));
        platform::gdi::SetWholePictureBounds(m_memDC.GetSafeHdc(), nullptr);
        return;
    }
    if (!m_hasMemDC) {
        return;
    }
    m_memDC.SetViewportOrg(0, 0);
    m_memDC.SelectClipRgn(nullptr);
    platform::gdi::SetWholePictureBounds(m_memDC.GetSafeHdc(), nullptr);
}

void CControlBase::DrawShownFrame(CDC& dc, int frame) {
    if (m_bStraight || !m_hasMemDC || m_rcShownFrame.IsRectEmpty()) {
        return;
    }
    ResetShownFrame();
    const CRect& shown = m_rcShownFrame;
    dc.BitBlt(m_rc.left + shown.left, m_rc.top + shown.top, shown.Width(), shown.Height(), &m_memDC,
              frame * shown.Width(), 0, SRCCOPY);
}

void CControlBase::AddControl(CControlBase* control) {
    if (control != nullptr) {
        m_vecControl.push_back(control);
    }
}

void CControlBase::AddAreaControl(CControlBase* control) {
    if (control != nullptr) {
        m_vecArea.push_back(control);
    }
}

void CControlBase::ClearDialogFocusIf(CControlBase* control) {
    if (control->GetParent() != nullptr && control->GetParent() == t_removingParent.control) {
        IDuiDialog* dialog = t_removingParent.dialog;
        if (dialog != nullptr && dialog->GetFocusControl() == control) {
            dialog->SetFocusControl(nullptr);
        }
        return;
    }
    for (CDuiObject* object = control->GetParent(); object != nullptr; object = object->GetParent()) {
        if (object->IsClassName(L"dlg") || object->IsClassName(L"popup")) {
            auto* dialog = dynamic_cast<IDuiDialog*>(object);
            if (object->IsClassName(L"dlg") && dialog != nullptr && dialog->GetFocusControl() == control) {
                dialog->SetFocusControl(nullptr);
            }
            return;
        }
    }
}

int CControlBase::RemoveControl(CControlBase* control) {
    // Looked for from the end: the destructor and the containers that clear
    // themselves remove their last child first, which a search from the
    // front found only after passing all the others (n * n for n children).
    const auto found = std::find(m_vecControl.rbegin(), m_vecControl.rend(), control);
    if (found == m_vecControl.rend()) {
        return 0;
    }
    ClearDialogFocusIf(control);
    m_vecControl.erase(std::next(found).base());
    if (m_pControl == control) {
        m_pControl = nullptr;
    }
    if (m_pHoverControl == control) {
        m_pHoverControl = nullptr;
    }
    delete control;
    return 1;
}

bool CControlBase::DetachControl(CControlBase* control) {
    bool found = false;
    for (auto* list : {&m_vecControl, &m_vecArea}) {
        auto it = std::find(list->begin(), list->end(), control);
        if (it != list->end()) {
            list->erase(it);
            found = true;
        }
    }
    if (m_pControl == control) {
        m_pControl = nullptr;
    }
    if (m_pHoverControl == control) {
        m_pHoverControl = nullptr;
    }
    return found;
}

CControlBase* CControlBase::GetControlById(UINT id) {
    for (auto* list : {&m_vecControl, &m_vecArea}) {
        for (CControlBase* child : *list) {
            if (static_cast<UINT>(child->GetID()) == id) {
                return child;
            }
            if (CControlBase* found = child->GetControlById(id)) {
                return found;
            }
        }
    }
    return nullptr;
}

CControlBase* CControlBase::GetControl(const CString& name) {
    for (auto* list : {&m_vecControl, &m_vecArea}) {
        for (CControlBase* child : *list) {
            if (child->GetName() == name) {
                return child;
            }
            if (CControlBase* found = child->GetControl(name)) {
                return found;
            }
        }
    }
    return nullptr;
}

void CControlBase::UnregisterHandlers() {
    // A handler registered with the toolkit is taken out of its list and
    // deleted; one that was never registered stays with its owner. Either
    // way the control forgets it, so no event reaches a released handler.
    if (m_pDuiHandler != nullptr) {
        DuiSystem::RemoveDuiHandler(m_pDuiHandler);
        m_pDuiHandler = nullptr;
    }
    for (CControlBase* child : m_vecControl) {
        child->UnregisterHandlers();
    }
}
