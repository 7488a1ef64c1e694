/*
 * Keeps an ordered list of div records and turns it into panel, splitter and thumb rectangles in
 * one pass, SetControlRect. Loading, dragging, resetting and restoring a saved state change the
 * records first and then ask for a new pass through ApplyCurrentRect. The mouse handlers test the
 * pointer against the rectangles the last pass stored, and painting draws from the same ones, so
 * neither works out positions of its own. An extent comes from explicitExtent unless that is -1,
 * in which case divPos is resolved over the current span.
 */
#include "ui/containers/DuiLayout.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Encoding.h"
#include "platform/string/Numeric.h"
#include "platform/window/Input.h"
#include "ui/containers/DuiImageValue.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiPosItem.h"
#include "ui/toolkit/DuiStateValue.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

DuiControlRegistration<CDuiLayout> g_layoutSlot(DuiControlTable::Builtin);

DuiPosItem ParseOneItem(LPCWSTR text) {
    DuiPosItem item;
    if (text != nullptr && *text != 0) {
        ParsePosItem(text, item);
    }
    return item;
}

// Layout state texts are in the ANSI code page, as the whole state document is.
CString MemberText(const rapidjson::Value& object, const char* name) {
    const auto found = object.FindMember(name);
    if (found == object.MemberEnd() || !found->value.IsString()) {
        return CString();
    }
    return StateString(found->value);
}

// The far edges are outside: a splitter from 100 to 104 holds 100 to 103, so rectangles that touch
// never both hold a point.
bool RectHolds(const RECT& rect, CPoint point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

}  // namespace

CDuiLayout::CDuiLayout(HWND hWnd, CDuiObject* parent) : CControlBaseFont(hWnd, parent) {}

CDuiLayout::~CDuiLayout() = default;

BOOL CDuiLayout::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"layout") {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

// ---- Attributes ------------------------------------------------------------------------------

HRESULT CDuiLayout::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // The base class has the first say; E_FAIL from it means the name is still open and is tried
    // against the layout's own attributes.
    const HRESULT hr = CControlBaseFont::SetAttribute(name, value, loading);
    if (hr != E_FAIL) {
        return hr;
    }
    if (name == L"layout-type") {
        if (value == L"horizontal") {
            m_nLayoutType = 0;
        } else if (value == L"vertical") {
            m_nLayoutType = 1;
        } else {
            return E_FAIL;
        }
        return LoadingResult(loading);
    }
    if (name == L"img-split") {
        return SetSplitImage(value, loading);
    }
    if (name == L"img-thumb") {
        return SetThumbImage(value, loading);
    }
    if (name == L"split-width") {
        m_nSplitWidth = ParseLayoutNumber(value);
        return LoadingResult(loading);
    }
    if (name == L"split-imm") {
        m_bImmediate = ParseBoolValue(value) ? TRUE : FALSE;
        return LoadingResult(loading);
    }
    if (name == L"split-adjustable") {
        m_bAdjustable = ParseBoolValue(value) ? TRUE : FALSE;
        return LoadingResult(loading);
    }
    return E_FAIL;
}

HRESULT CDuiLayout::SetSplitImage(const CString& value, BOOL loading) {
    return LoadLayoutImage(value, loading, m_pSplitImage, m_sizeSplit);
}

HRESULT CDuiLayout::SetThumbImage(const CString& value, BOOL loading) {
    return LoadLayoutImage(value, loading, m_pThumbImage, m_sizeThumb);
}

HRESULT CDuiLayout::LoadLayoutImage(const CString& value, BOOL loading,
                                    std::unique_ptr<Gdiplus::Image>& image, SIZE& size) {
    // Tested before the loader is called, since LoadDuiImageValue deletes the old image even for
    // an empty value; here an empty value leaves the image and its size as they were.
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    return LoadDuiImageValue(value, m_nImageEcm, image, size) ? LoadingResult(loading) : E_FAIL;
}

// ---- Loading ---------------------------------------------------------------------------------

int CDuiLayout::Load(DuiXmlNode element) {
    if (!element.IsValid()) {
        return FALSE;
    }
    CDuiObject::Load(element);
    DuiSystem::ForEachXmlChild(element, [this](DuiXmlNode child) {
        if (CString(child.Name()) == L"layout-div") {
            LoadDiv(child);
        }
    });
    // One pass for all divs, after the last is in the list, because the last div is the one
    // stretched to the layout's far edge.
    ApplyCurrentRect();
    m_bLoaded = TRUE;
    return TRUE;
}

void CDuiLayout::LoadDiv(DuiXmlNode node) {
    LayoutDivInfo div;
    div.divPos = ParseOneItem(node.Attribute(L"div-pos").Value());
    div.resetPos = ParseOneItem(node.Attribute(L"reset_pos").Value());
    div.minPos = ParseLayoutNumber(node.Attribute(L"min-pos").Value());
    div.maxPos = ParseOneItem(node.Attribute(L"max-pos").Value());
    HWND window = m_hWnd;
    if (window == nullptr) {
        FindOwningWindow(window);
    }
    CControlBase* control = DuiSystem::CreateControlByName(L"div", window, this);
    // A null control and one of another class both end here as a null panel; deleting null does
    // nothing, and no record is added.
    auto* panel = dynamic_cast<CDuiPanel*>(control);
    if (panel == nullptr) {
        delete control;
        return;
    }
    // From here the child list owns the panel and the record only points to it. The panel joins
    // the list before it loads its own content.
    AddControl(panel);
    panel->Load(node);
    div.panel = panel;
    m_vecDivInfo.push_back(div);
}

void CDuiLayout::ApplyCurrentRect() {
    SetRect(m_rc.left, m_rc.top, m_rc.right, m_rc.bottom);
}

// ---- Layout pass -----------------------------------------------------------------------------

int CDuiLayout::Span() const {
    return IsHorizontal() ? m_rc.bottom - m_rc.top : m_rc.right - m_rc.left;
}

int CDuiLayout::GetDivExtent(int index) {
    if (index < 0 || index >= static_cast<int>(m_vecDivInfo.size())) {
        return 0;
    }
    const LayoutDivInfo& div = m_vecDivInfo[static_cast<size_t>(index)];
    // -1 is the unset mark, so a div dragged down to 0 keeps an extent of 0 instead of falling
    // back to divPos.
    if (div.explicitExtent != -1) {
        return div.explicitExtent;
    }
    return ResolvePosItem(div.divPos, 0, Span());
}

void CDuiLayout::SetControlRect(int left, int top, int right, int bottom) {
    CControlBase::SetControlRect(left, top, right, bottom);
    // Without a "split-width" the image's thickness is taken, the height for stacked divs and the
    // width for a row. Once taken it is no longer 0, so later passes keep it.
    if (m_nSplitWidth == 0) {
        m_nSplitWidth = IsHorizontal() ? m_sizeSplit.cy : m_sizeSplit.cx;
    }
    // The cursor walks from the near edge. With left 10, an extent of 100 and a splitter of 4, the
    // first panel spans 10 to 109, its splitter 110 to 114, and the second div starts at 114.
    int cursor = IsHorizontal() ? top : left;
    const int count = static_cast<int>(m_vecDivInfo.size());
    for (int i = 0; i < count; ++i) {
        LayoutDivInfo& div = m_vecDivInfo[static_cast<size_t>(i)];
        const int extent = GetDivExtent(i);
        const bool last = i == count - 1;
        div.start = cursor;
        // The last div ignores its extent and runs to the layout's edge, taking up what the others
        // leave. Sums are made in 64 bits and then clamped, so a huge extent cannot overflow an
        // int.
        const int farEdge =
            last ? (IsHorizontal() ? bottom : right) : ClampPosCoordinate(std::int64_t{cursor} + extent - 1);
        if (div.panel != nullptr) {
            if (IsHorizontal()) {
                div.panel->SetRect(left, cursor, right, farEdge);
            } else {
                div.panel->SetRect(cursor, top, farEdge, bottom);
            }
            div.panel->OnPositionChange();
        }
        const int splitStart = ClampPosCoordinate(std::int64_t{cursor} + extent);
        if (IsHorizontal()) {
            div.splitRect = RECT{left, splitStart, right, splitStart + m_nSplitWidth};
            const int x = left + (right - left - m_sizeThumb.cx) / 2;
            // Centring gives a negative offset when the thumb is thicker than the splitter: with 4
            // and 10 it starts 3 pixels before the splitter and ends 3 pixels after it.
            const int y = splitStart + (m_nSplitWidth - m_sizeThumb.cy) / 2;
            div.thumbRect = RECT{x, y, x + m_sizeThumb.cx, y + m_sizeThumb.cy};
        } else {
            div.splitRect = RECT{splitStart, top, splitStart + m_nSplitWidth, bottom};
            const int x = splitStart + (m_nSplitWidth - m_sizeThumb.cx) / 2;
            const int y = top + (bottom - top - m_sizeThumb.cy) / 2;
            div.thumbRect = RECT{x, y, x + m_sizeThumb.cx, y + m_sizeThumb.cy};
        }
        cursor = ClampPosCoordinate(std::int64_t{splitStart} + m_nSplitWidth);
    }
    SetUpdate(FALSE);
}

void CDuiLayout::OnPositionChange() {
    SetPosStr(m_strPos, FALSE);
    CallDuiHandler(MSG_CONTROL_SIZE, static_cast<WPARAM>(m_rc.right - m_rc.left),
                   static_cast<LPARAM>(m_rc.bottom - m_rc.top));
}

void CDuiLayout::SetVisible(BOOL visible) {
    StoreVisible(visible);
    SetWindowVisible(visible);
}

// The argument is not used: each child is given its own visibility, so a child hidden by itself
// stays hidden when the layout is shown.
void CDuiLayout::SetWindowVisible(BOOL) {
    for (CControlBase* child : m_vecControl) {
        child->SetWindowVisible(child->IsControlVisible());
    }
}

// ---- Div positions ---------------------------------------------------------------------------

int CDuiLayout::MaxLimit(const DuiPosItem& item) {
    // The maximum is measured over the parent's rectangle, not the layout's own. Without a parent
    // the span is 0 and a percentage gives 0, which SetDivPos reads as no maximum.
    RECT parent{};
    if (m_pParent != nullptr) {
        parent = m_pParent->GetRect();
    }
    const int span = IsHorizontal() ? parent.bottom - parent.top : parent.right - parent.left;
    switch (item.kind) {
        case DuiPosItem::Percent:
            return ClampPosCoordinate(static_cast<double>(static_cast<float>(span) * item.value / 100.0f));
        case DuiPosItem::Centre:
            return 0;
        default: {
            // Held as positions are, as the pass adds the limit to the cursor.
            const int value = ClampPosCoordinate(static_cast<double>(item.value));
            return item.fromFarEdge ? ClampPosCoordinate(std::int64_t{span} - value) : value;
        }
    }
}

int CDuiLayout::SetDivPos(int index, int position) {
    if (m_bIsDisable || index < 0 || index >= static_cast<int>(m_vecDivInfo.size())) {
        return position;
    }
    LayoutDivInfo& div = m_vecDivInfo[static_cast<size_t>(index)];
    const int span = Span();
    const int limit = MaxLimit(div.maxPos);
    // Each test reads the requested position and the last that matches decides. With a span of
    // 400, a minimum of 50 and a maximum of 300, a request of 20 gives 50, 350 gives 300, and 500
    // is first cut to 400 and then to 300.
    int extent = position;
    if (position > span) {
        extent = span;
    }
    if (position < 0) {
        extent = 0;
    }
    if (div.minPos != 0 && position < div.minPos) {
        extent = div.minPos;
    }
    if (limit != 0 && position > limit) {
        extent = limit;
    }
    const bool percent = div.divPos.kind == DuiPosItem::Percent;
    // A layout without a span has no share to take: a percentage div keeps
    // the one it had.
    div.explicitExtent = percent && span <= 0 ? -1 : extent;
    // The pass runs while the pixel extent is still set, so the div is placed exactly where asked;
    // only then is a percentage div turned back into a share. An extent of 100 in 400 becomes 25.
    ApplyCurrentRect();
    // A percentage div keeps its share when the layout is resized later.
    if (percent && span > 0) {
        div.divPos.value = static_cast<float>(extent) * 100.0f / static_cast<float>(span);
        div.explicitExtent = -1;
    }
    // The clamped extent for a pixel div; -1 for a percentage div, whose extent now lives in
    // divPos.
    return div.explicitExtent;
}

int CDuiLayout::PointAlongSpan(int index, CPoint point) const {
    // Measured from the div's own start edge, so that the splitter stays
    // under the pointer for every div, not only the first.
    const int start = index >= 0 && index < static_cast<int>(m_vecDivInfo.size())
                          ? m_vecDivInfo[static_cast<size_t>(index)].start
                          : (IsHorizontal() ? m_rc.top : m_rc.left);
    // For a div that starts at 114, a pointer at 180 gives an extent of 66.
    return (IsHorizontal() ? point.y : point.x) - start;
}

int CDuiLayout::SetDivPosFromPoint(int index, int x, int y) {
    if (m_nLayoutType != 0 && m_nLayoutType != 1) {
        return 0;
    }
    return SetDivPos(index, PointAlongSpan(index, CPoint(x, y)));
}

void CDuiLayout::ResetDivPos() {
    for (LayoutDivInfo& div : m_vecDivInfo) {
        div.divPos = div.resetPos;
        div.explicitExtent = -1;
        if (div.panel == nullptr) {
            continue;
        }
        for (CControlBase* child : div.panel->GetControls()) {
            LPCTSTR name = child->GetClassName();
            // The exact class name is tested before the cast. Only direct children of the panel
            // are looked at; deeper layouts are reached by the recursion.
            if (name != nullptr && CString(name) == L"layout") {
                static_cast<CDuiLayout*>(child)->ResetDivPos();
            }
        }
    }
    ApplyCurrentRect();
}

// ---- Mouse -----------------------------------------------------------------------------------

int CDuiLayout::HitSplitter(CPoint point, bool thumbToo) const {
    // The first div in order wins where areas overlap. thumbToo widens the target to a thumb that
    // sticks out of its splitter.
    for (size_t i = 0; i < m_vecDivInfo.size(); ++i) {
        const LayoutDivInfo& div = m_vecDivInfo[i];
        if ((thumbToo && RectHolds(div.thumbRect, point)) || RectHolds(div.splitRect, point)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CDuiLayout::SetResizeCursor() {
    m_hCursor = LoadCursor(nullptr, IsHorizontal() ? IDC_SIZENS : IDC_SIZEWE);
    SetCursor(m_hCursor);
}

BOOL CDuiLayout::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bIsDisable || !m_bAdjustable) {
        return FALSE;
    }
    const int index = HitSplitter(point, true);
    if (index < 0) {
        return FALSE;
    }
    m_nDragIndex = index;
    m_nMouseState = 2;
    SetResizeCursor();
    // The div follows the pointer from the press on, even when split-imm is off; that setting only
    // affects the moves between press and release.
    SetDivPos(index, PointAlongSpan(index, point));
    UpdateControl(TRUE);
    return TRUE;
}

BOOL CDuiLayout::OnControlMouseMove(UINT, CPoint point) {
    if (m_bIsDisable || !m_bAdjustable) {
        return FALSE;
    }
    if (m_nMouseState == 2) {
        // With split-imm off the moves are swallowed without effect, and OnControlLButtonUp
        // applies the last point.
        if (m_bImmediate && m_nDragIndex >= 0) {
            SetDivPosFromPoint(m_nDragIndex, point.x, point.y);
        }
        return TRUE;
    }
    if (m_bMouseDown) {
        return FALSE;
    }
    const int oldState = m_nMouseState;
    const BOOL oldHover = m_bHover;
    const int index = HitSplitter(point, false);
    if (index >= 0) {
        m_bHover = TRUE;
        m_nMouseState = RectHolds(m_vecDivInfo[static_cast<size_t>(index)].thumbRect, point) ? 1 : 0;
        SetResizeCursor();
    } else {
        m_bHover = FALSE;
        m_nMouseState = 0;
        m_hCursor = nullptr;
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
    }
    if (oldState == m_nMouseState && oldHover == m_bHover && m_bUpdate) {
        return FALSE;
    }
    SetUpdate(FALSE);
    UpdateControl(FALSE);
    return TRUE;
}

BOOL CDuiLayout::OnControlLButtonUp(UINT, CPoint point) {
    if (m_bIsDisable || !m_bAdjustable) {
        m_nDragIndex = -1;
        return FALSE;
    }
    const int oldState = m_nMouseState;
    m_nMouseState = HitSplitter(point, true) >= 0 ? 1 : 0;
    if (!m_bImmediate && m_nDragIndex >= 0) {
        SetDivPos(m_nDragIndex, PointAlongSpan(m_nDragIndex, point));
    }
    m_nDragIndex = -1;
    // After a drag the old state is 2 and the new one 0 or 1, so a drag ends in a repaint.
    if (oldState != m_nMouseState) {
        UpdateControl(TRUE);
        return TRUE;
    }
    return FALSE;
}

// ---- Painting --------------------------------------------------------------------------------

void CDuiLayout::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    if (width <= 0 || height <= 0) {
        return;
    }
    // One frame per mouse state; the splitters look alike in all four.
    // The frames hold only what the target shows of the control.
    const int shownFrame = m_nMouseState >= 0 && m_nMouseState < 4 ? m_nMouseState : 0;
    DrawFrameStraightPastBudget(shownFrame);
    if (PrepareShownFrames(dc, 4)) {
        for (int frame = 0; frame < 4; ++frame) {
            if (!DrawsFrame(frame)) {
                continue;
            }
            // The frames lie side by side in one strip: at a width of 200, frame 2 starts at 400.
            // Control coordinates become strip coordinates by taking off the control's corner and
            // adding this.
            const int frameLeft = frame * width;
            CopyShownBackground(dc, frame);
            SelectShownFrame(frame);
            Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
            // The last div has no splitter to draw. Written as i + 1, the test also holds for an
            // empty list, where size() - 1 would wrap around.
            for (size_t i = 0; i + 1 < m_vecDivInfo.size(); ++i) {
                const LayoutDivInfo& div = m_vecDivInfo[i];
                if (m_pSplitImage != nullptr) {
                    const RECT& r = div.splitRect;
                    graphics.DrawImage(m_pSplitImage.get(),
                                       Gdiplus::Rect(r.left - m_rc.left + frameLeft, r.top - m_rc.top,
                                                     r.right - r.left, r.bottom - r.top),
                                       0, 0, m_sizeSplit.cx, m_sizeSplit.cy, Gdiplus::UnitPixel, nullptr);
                }
                if (m_pThumbImage != nullptr) {
                    // Every splitter shows the whole thumb image.
                    const RECT& r = div.thumbRect;
                    graphics.DrawImage(m_pThumbImage.get(),
                                       Gdiplus::Rect(r.left - m_rc.left + frameLeft, r.top - m_rc.top,
                                                     r.right - r.left, r.bottom - r.top),
                                       0, 0, m_sizeThumb.cx, m_sizeThumb.cy, Gdiplus::UnitPixel, nullptr);
                }
            }
        }
    }
    DrawShownFrame(dc, shownFrame);
}

// ---- Layout state ----------------------------------------------------------------------------

void CDuiLayout::SaveState(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator) {
    if (!IsControlVisible()) {
        return;
    }
    if (!value.IsObject()) {
        value.SetObject();
    }
    rapidjson::Value divs(rapidjson::kArrayType);
    for (const LayoutDivInfo& div : m_vecDivInfo) {
        rapidjson::Value element(rapidjson::kObjectType);
        element.AddMember(
            "name", StateText(div.panel != nullptr ? div.panel->GetName() : CString(), allocator), allocator);
        CString pos;
        // A trailing "%" is what tells LoadState the two forms apart: a share is written as
        // "25.000000%", a pixel extent as "120". A pixel div that was never moved is written as
        // "-1", which keeps its divPos in use.
        if (div.divPos.kind == DuiPosItem::Percent) {
            pos.Format(L"%f%%", static_cast<double>(div.divPos.value));
        } else {
            pos.Format(L"%d", div.explicitExtent);
        }
        element.AddMember("pos", StateText(pos, allocator), allocator);
        // The panel writes into the same object as the name and position, and must do so before
        // PushBack, which moves the element's content into the array.
        if (div.panel != nullptr) {
            div.panel->SaveState(element, allocator);
        }
        divs.PushBack(element, allocator);
    }
    rapidjson::Value state(rapidjson::kObjectType);
    state.AddMember("layout-div", divs, allocator);
    value.AddMember(StateText(m_strName, allocator), state, allocator);
}

void CDuiLayout::LoadState(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return;
    }
    const auto found = FindStateMember(value, m_strName);
    if (found == value.MemberEnd() || !found->value.IsObject()) {
        return;
    }
    const auto divs = found->value.FindMember("layout-div");
    if (divs == found->value.MemberEnd() || !divs->value.IsArray()) {
        return;
    }
    // The divs of each name, in their order: each saved entry goes to its
    // own divs without a walk over all of them.
    std::unordered_map<std::wstring, std::vector<LayoutDivInfo*>> divsByName;
    for (LayoutDivInfo& div : m_vecDivInfo) {
        // The map holds pointers into m_vecDivInfo, which must not grow or shrink until the
        // function ends. Divs that share a name share one list and all take each entry saved under
        // it.
        if (div.panel != nullptr) {
            divsByName[std::wstring(div.panel->GetName().GetString())].push_back(&div);
        }
    }
    const auto divsNamed =
        [&divsByName](const rapidjson::Value& element) -> const std::vector<LayoutDivInfo*>* {
        const auto named = divsByName.find(std::wstring(MemberText(element, "name").GetString()));
        return named != divsByName.end() ? &named->second : nullptr;
    };
    for (const rapidjson::Value& element : divs->value.GetArray()) {
        if (!element.IsObject()) {
            continue;
        }
        const std::vector<LayoutDivInfo*>* named = divsNamed(element);
        if (named == nullptr) {
            continue;
        }
        const CString pos = MemberText(element, "pos");
        for (LayoutDivInfo* div : *named) {
            if (!pos.IsEmpty() && pos.Right(1) == L"%") {
                // Kind and edge are set along with the value, so a div that had a pixel or
                // far-edge position becomes a plain share.
                div->divPos.kind = DuiPosItem::Percent;
                div->divPos.fromFarEdge = FALSE;
                div->divPos.value = static_cast<float>(_wtof(pos.Left(pos.GetLength() - 1).GetString()));
                div->explicitExtent = -1;
            } else {
                div->explicitExtent = ParseLayoutNumber(pos);
            }
        }
    }
    // All extents are in place before the pass, and the pass runs before the panels restore their
    // own content, so nested layouts start from their new rectangles.
    ApplyCurrentRect();
    for (const rapidjson::Value& element : divs->value.GetArray()) {
        if (!element.IsObject()) {
            continue;
        }
        if (const std::vector<LayoutDivInfo*>* named = divsNamed(element)) {
            for (LayoutDivInfo* div : *named) {
                div->panel->LoadState(element);
            }
        }
    }
}
