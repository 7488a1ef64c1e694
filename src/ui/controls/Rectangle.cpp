/*
 * Renders a rectangle, rounded rectangle or capsule into a cached picture and shows it as a single
 * frame. SetAttribute only fills the members; DrawControl first settles the default colour, then
 * has DrawShape or DrawPlain render when the picture has to be made anew. The m_bFill and m_bFrame
 * flags count only for the shapes, while the plain kind uses its colours directly.
 */
#include "ui/controls/Rectangle.h"

#include <cwchar>
#include <memory>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "ui/controls/ShownPicture.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiDrawShape.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

DuiControlRegistration<CRectangle> g_rectangleSlot(DuiControlTable::Builtin);

// The index of the value in the list, -1 when absent.
template <std::size_t N>
int IndexOf(const CString& value, const wchar_t* const (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (value == names[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The index is cast to Gdiplus::DashStyle when drawing, so the order must match that enumeration:
// "dotdot" is 4, which is DashStyleDashDotDot.
constexpr const wchar_t* kDashStyles[] = {L"solid", L"dash", L"dot", L"dashdot", L"dotdot", L"custom"};
// The positions are the values that DrawPlain compares with: 0 for horizontal, 2 for no gradient,
// and the remaining one for vertical.
constexpr const wchar_t* kTransparentTypes[] = {L"horizontal", L"vertical", L"none"};
// DrawControl and DrawShape test for 1 and 2, so a new kind belongs at the end.
constexpr const wchar_t* kDrawTypes[] = {L"normal", L"round", L"tag"};

}  // namespace

CRectangle::CRectangle(HWND hWnd, CDuiObject* parent) : CControlBase(hWnd, parent) {}

// m_bFill stays 0 here; the default plain kind fills from m_clr without looking at it.
CRectangle::CRectangle(HWND hWnd, CDuiObject* parent, UINT id, CRect rc, Gdiplus::ARGB fillColor,
                       BOOL visible)
    : CControlBase(hWnd, parent, id, rc.left, rc.top, rc.right, rc.bottom, visible, FALSE, FALSE),
      m_clr(DWORD(fillColor)) {}

BOOL CRectangle::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"rect") {
        return TRUE;
    }
    return CControlBase::IsClassName(className);
}

HRESULT CRectangle::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBase::SetAttribute(name, value, loading);
    // Only E_FAIL means the base class did not take the name; any other result, even a different
    // error, goes back to the caller.
    if (hr != E_FAIL) {
        return hr;
    }
    const HRESULT done = loading ? 1 : 0;
    if (name == L"color") {
        m_clr = ParseColor(value, 0xFEFFFFFF);
        // Lets DrawShape fill the shape; without it a "round" or "tag" control shows no fill.
        m_bFill = 1;
        return done;
    }
    if (name == L"crframe") {
        return SetFrameColor(value, loading);
    }
    if (name == L"round") {
        // The name alone selects the rounded kind, as the value is not read. A later "draw-type"
        // can still replace it.
        m_nDrawType = 1;
        return done;
    }
    if (name == L"round-radius") {
        m_nRoundRadius = ParseLayoutNumber(value);
        return 1;
    }
    if (name == L"round-corner") {
        m_nRoundCorner = ParseCornerFlags(value);
        return done;
    }
    if (name == L"defclr") {
        CString key = value;
        ParseDuiString(key);
        // Only the key is kept here; ApplyDefaultColor looks up the colour at the first paint.
        m_strDefClr = key;
        return 1;
    }
    if (name == L"frame-width") {
        m_nFrameWidth = ParseLayoutNumber(value);
        return 1;
    }
    if (name == L"begin-transparent") {
        m_nBeginTransparent = StrToIntW(value.GetString());
        return 1;
    }
    if (name == L"end-transparent") {
        m_nEndTransparent = StrToIntW(value.GetString());
        return 1;
    }
    // These three attributes share one path: a name picks a member here and its word list below. A
    // further attribute of this sort needs an entry in both chains, or its value would be looked
    // up in kDrawTypes.
    int* field = name == L"dashstyle"          ? &m_nDashStyle
                 : name == L"transparent-type" ? &m_nTransparentType
                 : name == L"draw-type"        ? &m_nDrawType
                                               : nullptr;
    if (field != nullptr) {
        const int index = name == L"dashstyle"          ? IndexOf(value, kDashStyles)
                          : name == L"transparent-type" ? IndexOf(value, kTransparentTypes)
                                                        : IndexOf(value, kDrawTypes);
        // An unknown word is refused before the member is written, so the earlier setting stays.
        if (index < 0) {
            return E_FAIL;
        }
        *field = index;
        return 0;
    }
    return E_FAIL;
}

HRESULT CRectangle::SetFrameColor(const CString& color, BOOL loading) {
    // The second argument is a fully transparent colour, the same as the frame's initial value.
    m_clrFrame = ParseColor(color, 0);
    m_bFrame = 1;
    return MarkAfterLoad(loading ? 1 : 0, loading);
}

// The first paint takes the fill from the string resource named by "defclr"
// (RRGGBB, opaque); later changes of the string table do not reach it.
void CRectangle::ApplyDefaultColor() {
    if (m_strDefClr.IsEmpty()) {
        return;
    }
    const CString text = DuiSystem::Instance()->GetString(m_strDefClr);
    // Text that does not start with a hex digit gives 0 and so opaque black. "1E90FF" becomes
    // 0xFF1E90FF; the mask drops anything above six digits, so "801E90FF" gives the same colour.
    const unsigned long value = std::wcstoul(text.GetString(), nullptr, 16);
    m_clr = CColor(DWORD(0xFF000000u | (value & 0xFFFFFFu)));
    // The empty key makes later paints return at the top. Until then "defclr" outranks "color",
    // because it overwrites m_clr at the first paint.
    m_strDefClr.Empty();
}

void CRectangle::DrawControl(CDC& dc, CRect) {
    // Has to run before the picture is rendered, since both drawing methods read m_clr.
    ApplyDefaultColor();
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    // A shape starts from the whole background; the plain kinds draw over
    // what a new picture holds.
    if (m_nDrawType == 1 || m_nDrawType == 2) {
        DrawFrameStraightPastBudget(0);
    }
    if (PrepareShownFrames(dc)) {
        SelectShownFrame(0);
        m_memDC.SetBkMode(TRANSPARENT);
        // Lives only inside this block, so GDI+ has finished with m_memDC before DrawShownFrame
        // uses the picture.
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        if (m_nDrawType == 1 || m_nDrawType == 2) {
            DrawShape(dc, graphics, width, height);
        } else {
            DrawPlain(dc, graphics, width, height);
        }
    }
    DrawShownFrame(dc, 0);
}

void CRectangle::CopyBackground(CDC& dc, const RECT& area) {
    // With both percentages at 0 nothing of the picture's earlier content shows through, which
    // makes the gradient a plain copy of the background.
    AlphaGradientVShown(m_memDC, dc, area, POINT{m_rc.left, m_rc.top}, 0, 0, GetShownFramePart());
}

// "round" and "tag": the shape over the background, filled and framed only
// when the colour attributes asked for it.
void CRectangle::DrawShape(CDC& dc, Gdiplus::Graphics& graphics, int width, int height) {
    CopyBackground(dc, RECT{0, 0, width, height});
    Gdiplus::SolidBrush brush(Gdiplus::Color(m_clr.GetColor()));
    Gdiplus::Pen pen(Gdiplus::Color(m_clrFrame.GetColor()), static_cast<Gdiplus::REAL>(m_nFrameWidth));
    pen.SetDashStyle(static_cast<Gdiplus::DashStyle>(m_nDashStyle));
    // One less than the size keeps the right and bottom outline inside the picture: a control of
    // 100 by 40 gets a shape from 0 to 99 and 0 to 39.
    const Gdiplus::RectF shape(0, 0, static_cast<Gdiplus::REAL>(width - 1),
                               static_cast<Gdiplus::REAL>(height - 1));
    const Gdiplus::Brush* fill = m_bFill ? &brush : nullptr;
    const Gdiplus::Pen* frame = m_bFrame ? &pen : nullptr;
    if (m_nDrawType == 2) {
        DrawCapsule(graphics, shape, fill, frame);
    } else {
        DrawRoundRect(graphics, shape, static_cast<Gdiplus::REAL>(m_nRoundRadius), fill, frame,
                      m_nRoundCorner);
    }
}

// "normal": the fill with the background laid over it by the transparency
// gradient, so the fill shows with begin% visibility at the start and end%
// at the end; "none" copies the background and fills inside the frame width.
void CRectangle::DrawPlain(CDC& dc, Gdiplus::Graphics& graphics, int width, int height) {
    const int fw = m_nFrameWidth;
    const RECT inner{fw, fw, width, height};
    if (m_nTransparentType == 2) {
        CopyBackground(dc, inner);
        Gdiplus::SolidBrush brush(Gdiplus::Color(m_clr.GetColor()));
        // The last two arguments are sizes, not edges, hence twice the frame width: at 100 by 40
        // with fw 2, an area of 96 by 36 is filled at (2, 2). No frame line is drawn for this
        // type.
        graphics.FillRectangle(&brush, fw, fw, width - 2 * fw, height - 2 * fw);
        return;
    }
    // The order matters: fill, then frame, then the background on top, so the gradient fades the
    // frame together with the fill.
    graphics.Clear(Gdiplus::Color(m_clr.GetColor()));
    Gdiplus::Pen pen(Gdiplus::Color(m_clrFrame.GetColor()), static_cast<Gdiplus::REAL>(fw));
    pen.SetDashStyle(static_cast<Gdiplus::DashStyle>(m_nDashStyle));
    // The pen is centred on the line. With fw 2 in a control 100 wide, the left line covers x 1 to
    // 3 and the right one 97 to 99.
    graphics.DrawRectangle(&pen, fw, fw, width - 2 * fw, height - 2 * fw);
    const POINT origin{m_rc.left, m_rc.top};
    // With begin 100 and end 0 the fill is solid at the left and gone at the right; the vertical
    // branch does the same from top to bottom. The initial 100 and 100 leave the fill fully
    // visible.
    if (m_nTransparentType == 0) {
        AlphaGradientHShown(m_memDC, dc, inner, origin, m_nBeginTransparent, m_nEndTransparent,
                            GetShownFramePart());
    } else {
        AlphaGradientVShown(m_memDC, dc, inner, origin, m_nBeginTransparent, m_nEndTransparent,
                            GetShownFramePart());
    }
}
