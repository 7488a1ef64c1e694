/*
 * Draws one of three icons, chosen per state by a code that the "common" key sets for the four
 * states together. Draw gets the index and colour from BeginShape and hands the frame to one
 * helper. The window and lock helpers add fixed offsets to the frame's corner, so a larger frame
 * does not enlarge them; the gear helper works from the frame's shorter side.
 */
#include "ui/widgets/StyledComponentCommon.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/DuiDrawShape.h"
#include "ui/widgets/StyledComponentPath.h"

CStyledComponentCommon::CStyledComponentCommon(const CString& name, StyledLayoutFunction layout)
    : CStyledComponent(name, std::move(layout)) {}

HRESULT CStyledComponentCommon::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CStyledComponent::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    if (name == L"common") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        // A non-empty word outside these three stores 0, which lands in the default branch of Draw
        // and paints nothing.
        SetAllStates(m_glyph, value == L"OpenWindow"  ? 1
                              : value == L"LockClose" ? 2
                              : value == L"setting"   ? 3
                                                      : 0);
        return kTaken;
    }
    return E_FAIL;
}

void CStyledComponentCommon::Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) {
    Gdiplus::Color argb;
    const int index = BeginShape(graphics, frame, state, m_glyph, argb);
    if (index < 0) {
        return;
    }
    switch (m_glyph[index]) {
        case 1:
            DrawOpenWindow(graphics, frame, argb);
            break;
        case 2:
            // Only the pressed state gets the closed lock, which ignores argb; the other states
            // use the open one.
            DrawLock(graphics, frame, argb, index == enBSDown);
            break;
        case 3:
            DrawGear(graphics, frame, argb);
            break;
        default:
            break;
    }
}

void CStyledComponentCommon::DrawOpenWindow(Gdiplus::Graphics& graphics, const Gdiplus::RectF& r,
                                            const Gdiplus::Color& color) {
    const Gdiplus::REAL x = r.X;
    const Gdiplus::REAL y = r.Y;
    Gdiplus::Pen pen(color, 1.6f);
    // The front window spans x+9.5 to x+19.5 and y+5 to y+15. The strokes below add the parts of
    // the rear window that show to its left and beneath it.
    DrawRoundRect(graphics, Gdiplus::RectF(x + 9.5f, y + 5, 10, 10), 1.0f, nullptr, &pen);
    pen.SetStartCap(Gdiplus::LineCapFlat);
    pen.SetEndCap(Gdiplus::LineCapFlat);
    graphics.DrawLine(&pen, x + 15, y + 17.5f, x + 15, y + 19.5f);
    graphics.DrawLine(&pen, x + 5, y + 9.5f, x + 7, y + 9.5f);
    // AddArc joins each arc to the end of the previous one with a straight line, so the three
    // corners also yield the bottom edge at y+19.5 and the left edge at x+5. Reordering the arcs
    // would change those edges.
    Gdiplus::GraphicsPath corner;
    Arc(corner, x + 13, y + 17.5f, 2, 2, 0, 90);
    Arc(corner, x + 5, y + 17.5f, 2, 2, 90, 90);
    Arc(corner, x + 5, y + 9.5f, 2, 2, 180, 90);
    graphics.DrawPath(&pen, &corner);
}

void CStyledComponentCommon::DrawLock(Gdiplus::Graphics& graphics, const Gdiplus::RectF& r,
                                      const Gdiplus::Color& color, bool pressed) {
    const Gdiplus::REAL x = r.X;
    const Gdiplus::REAL y = r.Y;
    const Gdiplus::RectF body(x + 7, y + 12, 11, 8);
    Gdiplus::GraphicsPath shackle;
    // The left leg rises from the body's top edge at y+12. The arc starts at (x+8, y+7) and ends
    // at (x+17, y+7), and the path joins it to the legs by itself.
    shackle.AddLine(x + 8, y + 12, x + 8, y + 9);
    Arc(shackle, x + 8, y + 5, 9, 4, 180, 180);
    if (pressed) {
        // Closed: the shackle in the icon colour, the body in the yellow text
        // colour, whatever the state colours say.
        CColor shackleColor(L"標誌 Icon/Default");
        CColor bodyColor(L"文字 Text/Yellow");
        Gdiplus::Pen pen(Gdiplus::Color(shackleColor.GetColor()), 1.6f);
        // Brings the right leg down to the body, closing the lock.
        shackle.AddLine(x + 17, y + 9, x + 17, y + 12);
        graphics.DrawPath(&pen, &shackle);
        // The shackle has to be drawn before this, since the same pen is recoloured for the body.
        // The body comes last and covers the feet of the shackle.
        pen.SetColor(Gdiplus::Color(bodyColor.GetColor()));
        const Gdiplus::SolidBrush brush(Gdiplus::Color(bodyColor.GetColor()));
        DrawRoundRect(graphics, body, 1.0f, &brush, &pen);
        return;
    }
    // Open: the right leg stops above the body.
    Gdiplus::Pen pen(color, 1.6f);
    pen.SetStartCap(Gdiplus::LineCapRound);
    pen.SetEndCap(Gdiplus::LineCapRound);
    const Gdiplus::SolidBrush brush(color);
    // This line has no length; what shows is the segment joining the arc's end at y+7 to y+9, a
    // short leg ending 3 units above the body.
    shackle.AddLine(x + 17, y + 9, x + 17, y + 9);
    graphics.DrawPath(&pen, &shackle);
    DrawRoundRect(graphics, body, 1.0f, &brush, &pen);
}

void CStyledComponentCommon::DrawGear(Gdiplus::Graphics& graphics, const Gdiplus::RectF& r,
                                      const Gdiplus::Color& color) {
    const Gdiplus::REAL m = std::min(r.Width, r.Height);
    // The artwork is laid out on a 25-unit square centred in the frame. For a 50 by 30 frame, m is
    // 30, s is 1.2 and the radius is 6; left is X + 10 + 9, so cx is X + 25, the middle of the
    // frame.
    const Gdiplus::REAL s = m / 25.0f;
    const Gdiplus::REAL radius = 5.0f * s;
    Gdiplus::Pen pen(color, 2.0f);
    pen.SetStartCap(Gdiplus::LineCapRound);
    pen.SetEndCap(Gdiplus::LineCapRound);
    const Gdiplus::REAL left = r.X + (r.Width - m) / 2 + 7.5f * s;
    const Gdiplus::REAL top = r.Y + (r.Height - m) / 2 + 7.5f * s;
    graphics.DrawEllipse(&pen, left, top, 10.0f * s, 10.0f * s);
    const Gdiplus::REAL cx = left + radius;
    const Gdiplus::REAL cy = top + radius;
    // Widened only after the ring is drawn, so the teeth are thicker than the ring. Neither pen
    // width scales with the frame.
    pen.SetWidth(3.0f);
    // Eight teeth at 45 degree steps, each starting on the ring and running 3 units outwards; that
    // length is not scaled by s. Sines are subtracted because y grows downwards: i = 2 gives 90
    // degrees, the tooth pointing straight up.
    for (int i = 1; i <= 8; ++i) {
        const double angle = i * 45.0 * std::numbers::pi / 180.0;
        const auto c = static_cast<Gdiplus::REAL>(std::cos(angle));
        const auto sn = static_cast<Gdiplus::REAL>(std::sin(angle));
        const Gdiplus::REAL x1 = cx + radius * c;
        const Gdiplus::REAL y1 = cy - radius * sn;
        graphics.DrawLine(&pen, x1, y1, x1 + 3 * c, y1 - 3 * sn);
    }
}
