// Renders every drawing helper on one labelled sheet and keeps it as
// DuiDrawSheet.png in the build folder, for a person to look at. The test
// itself checks that every cell received ink.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/color/Color.h"
#include "core/system/AppFolder.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Encoding.h"
#include "support/MadeUpImages.h"
#include "support/PixelCanvas.h"
#include "support/SheetLayout.h"
#include "ui/toolkit/DuiDrawShape.h"
#include "ui/toolkit/DuiDrawString.h"
#include "ui/toolkit/DuiDrawUtil.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiImageLoad.h"
#include "ui/toolkit/DuiTextMeasure.h"

using Gdiplus::Color;
using Gdiplus::PointF;
using Gdiplus::RectF;
using test::PixelCanvas;
using testsupport::kPaper;

namespace {

constexpr int kCellWidth = 220;
constexpr int kCellHeight = 130;
constexpr int kColumns = 5;
// Of a cell's 130 rows, 18 go to the label and 1 to the frame line at the bottom, which leaves 111
// for the drawing.
constexpr int kLabelHeight = 18;

// One cell: its label and what it draws into the area below the label
// (origin at the area's top-left corner).
struct Cell {
    // Only the pointer is kept, so the text must outlive the cell. The string literals used in
    // Cells() do.
    const wchar_t* label;
    // Both arguments draw on the same sheet: dc is for the helpers that work with GDI, graphics
    // for those that work with GDI+.
    std::function<void(HDC dc, Gdiplus::Graphics& graphics, int x, int y)> draw;
};

std::unique_ptr<Gdiplus::Image> ImageOf(const test::Bytes& bytes) {
    // Starts as null, so if the loader sets nothing the caller gets an empty pointer. Otherwise
    // the unique_ptr takes over the image and deletes it.
    Gdiplus::Image* image = nullptr;
    LoadImageFromMemory(bytes.data(), static_cast<UINT>(bytes.size()), FALSE, image);
    return std::unique_ptr<Gdiplus::Image>(image);
}

// A 24 x 24 button skin: dark border, light face, a notch in each corner.
std::unique_ptr<Gdiplus::Image> SkinImage() {
    return ImageOf(test::MakePng(24, 24, [](int x, int y) -> std::uint32_t {
        const bool border = x < 2 || y < 2 || x > 21 || y > 21;
        // The corner squares are 6 x 6, the same as the corner size the nine-grid cell passes. The
        // border is tested first, so orange shows only in the inner 4 x 4 pixels: (3, 3) is
        // orange, (1, 1) is border and (10, 3) is face.
        const bool corner = (x < 6 || x > 17) && (y < 6 || y > 17);
        if (border) {
            return 0xFF2060A0u;
        }
        return corner ? 0xFFE08020u : 0xFFD8E8F8u;
    }));
}

// A vertical stripe pattern under a fade, so the blend shows.
void Stripes(HDC dc, int x, int y, int width, int height) {
    // Stripes are 5 wide at a pitch of 10, so a width of 200 gives 20 of them. The last one is not
    // cut to the width, so pass a multiple of 10 to stay inside.
    for (int i = 0; i < width; i += 10) {
        RECT stripe{x + i, y, x + i + 5, y + height};
        HBRUSH brush = CreateSolidBrush(RGB(40, 40, 40));
        FillRect(dc, &stripe, brush);
        // FillRect does not take over the brush, so each one is deleted here; otherwise every
        // stripe would leak a GDI handle.
        DeleteObject(brush);
    }
}

// A source DC of one colour for the fades.
struct SolidSource {
    SolidSource(int width, int height, std::uint32_t pixel) : canvas(width, height, pixel) {}
    PixelCanvas canvas;
};

void Outline(Gdiplus::Graphics& graphics, float x, float y, float width, float height) {
    const Gdiplus::Pen pen(Color(0xFFE03030u), 1.0f);
    // The outline marks a measured size, so its lines must fall on whole pixels and not be
    // smoothed. The mode stays set on the Graphics for whatever the cell draws next.
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    graphics.DrawRectangle(&pen, x, y, width, height);
}

std::vector<Cell> Cells() {
    // The cells run after this function has returned, so the lambdas that use this brush capture
    // it by copy. A reference would be left dangling.
    const Gdiplus::SolidBrush blue(Color(0xFF2F6FD0u));
    std::vector<Cell> cells;
    cells.push_back(
        {L"DrawImageNineGrid c=6", [](HDC, Gdiplus::Graphics& g, int x, int y) {
             auto skin = SkinImage();
             DrawImageNineGrid(g, skin.get(), RECT{x + 10, y + 10, x + 200, y + 100}, 0, 0, 24, 24, 6);
             // This target is only 14 x 4. Two 6-pixel corners fit side by side but not one above
             // the other, so it shows how the helper copes when the corners are higher than the
             // target.
             DrawImageNineGrid(g, skin.get(), RECT{x + 10, y + 104, x + 24, y + 108}, 0, 0, 24, 24, 6);
         }});
    cells.push_back({L"DrawImageNineGridEx 2,6,6,2", [](HDC, Gdiplus::Graphics& g, int x, int y) {
                         auto skin = SkinImage();
                         // The four margins are unequal, and the second call below swaps the 2s
                         // and 6s. A margin of 2 covers just the skin's border and puts the orange
                         // squares into the stretched part, so a mixed-up side is easy to see.
                         DrawImageNineGridEx(g, skin.get(), RECT{x + 10, y + 10, x + 200, y + 60}, 0, 0, 24,
                                             24, 2, 6, 6, 2);
                         DrawImageNineGridEx(g, skin.get(), RECT{x + 10, y + 66, x + 60, y + 106}, 0, 0, 24,
                                             24, 6, 2, 2, 6);
                     }});
    cells.push_back({L"AlphaGradientH 0..100 / 60..0", [](HDC dc, Gdiplus::Graphics&, int x, int y) {
                         Stripes(dc, x + 10, y + 5, 200, 100);
                         // At 200 x 45 the source matches both targets, y + 5 to y + 50 and y + 60
                         // to y + 105. Both calls read it from (0, 0).
                         SolidSource source(200, 45, 0xFF2F6FD0u);
                         AlphaGradientH(dc, source.canvas.Dc(), RECT{x + 10, y + 5, x + 210, y + 50},
                                        POINT{0, 0}, 0, 100);
                         AlphaGradientH(dc, source.canvas.Dc(), RECT{x + 10, y + 60, x + 210, y + 105},
                                        POINT{0, 0}, 60, 0);
                     }});
    cells.push_back({L"AlphaGradientV 0..100 / 30..30", [](HDC dc, Gdiplus::Graphics&, int x, int y) {
                         Stripes(dc, x + 10, y + 5, 200, 100);
                         SolidSource source(95, 100, 0xFFD04030u);
                         AlphaGradientV(dc, source.canvas.Dc(), RECT{x + 10, y + 5, x + 105, y + 105},
                                        POINT{0, 0}, 0, 100);
                         // Equal start and end values must give an even blend over the whole
                         // height, the case where the fade has no difference to spread.
                         AlphaGradientV(dc, source.canvas.Dc(), RECT{x + 115, y + 5, x + 210, y + 105},
                                        POINT{0, 0}, 30, 30);
                     }});
    cells.push_back({L"AlphaCornerFade n=60", [](HDC dc, Gdiplus::Graphics&, int x, int y) {
                         // The point passed below, (x + 150, y + 95), is in sheet coordinates and
                         // not relative to the cell. The source is therefore as wide as the sheet,
                         // 5 x 220 = 1100, and 2000 high, so that the same point also lies within
                         // it.
                         PixelCanvas source(kCellWidth * kColumns, 2000, 0xFF208040u);
                         Stripes(dc, x + 10, y + 5, 200, 100);
                         AlphaCornerFade(dc, source.Dc(), 0, 0, x + 150, y + 95, 60);
                     }});
    cells.push_back({L"GetAverageColor", [](HDC dc, Gdiplus::Graphics& g, int x, int y) {
                         PixelCanvas picture(40, 40, 0xFFFF0000u);
                         for (int i = 0; i < 40; ++i) {
                             // The lower 20 rows turn blue and the upper 20 stay red, 800 pixels
                             // each. A plain mean is then about 127 in red and in blue, a purple
                             // swatch.
                             for (int j = 20; j < 40; ++j) {
                                 picture.Set(i, j, 0xFF0000FFu);
                             }
                         }
                         BitBlt(dc, x + 20, y + 20, 40, 40, picture.Dc(), 0, 0, SRCCOPY);
                         COLORREF average = 0;
                         // FromHandle only wraps the handle for the duration of the call; the
                         // bitmap still belongs to picture.
                         GetAverageColor(dc, *CBitmap::FromHandle(picture.Bitmap()), SIZE{40, 40}, average);
                         // A COLORREF keeps red in its lowest byte and has no alpha, so the parts
                         // are taken out one by one. Passed on as it is, the value would swap red
                         // and blue and be fully transparent.
                         const Gdiplus::SolidBrush swatch(
                             Color(255, GetRValue(average), GetGValue(average), GetBValue(average)));
                         g.FillRectangle(&swatch, x + 80, y + 20, 40, 40);
                     }});
    cells.push_back(
        {L"GetAlignOffset 3 x 3", [](HDC, Gdiplus::Graphics& g, int x, int y) {
             Outline(g, static_cast<float>(x + 10), static_cast<float>(y + 5), 120, 100);
             const Gdiplus::SolidBrush dot(Color(0xFF2F6FD0u));
             // Left and top have the value 0 in the DT_ flags, hence the plain zeros. For a
             // 16-pixel square in 120 x 100 the centred offset is (52, 42) and the one at the
             // right and bottom is (104, 84).
             for (UINT h : {0u, static_cast<UINT>(DT_CENTER), static_cast<UINT>(DT_RIGHT)}) {
                 for (UINT v : {0u, static_cast<UINT>(DT_VCENTER), static_cast<UINT>(DT_BOTTOM)}) {
                     POINT offset{};
                     GetAlignOffset(offset, 120, 100, 16, 16, h, v);
                     g.FillRectangle(&dot, x + 10 + offset.x, y + 5 + offset.y, 16, 16);
                 }
             }
         }});
    cells.push_back(
        {L"MeasureString NoWrap/Path/InWidth", [](HDC, Gdiplus::Graphics& g, int x, int y) {
             const Gdiplus::Font font(L"微軟正黑體", 16, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
             const Gdiplus::SolidBrush ink(Color(0xFF202020u));
             const Gdiplus::StringFormat format(0x1800);
             SIZE size{};
             // The text ends in two spaces, so the outline drawn from this size also shows whether
             // they were counted. The same size variable is refilled by the two measurements that
             // follow, so each outline must be drawn before the next call.
             MeasureStringNoWrap(size, font, L"成交 Quote  ");
             g.DrawString(L"成交 Quote  ", -1, &font, PointF(static_cast<float>(x + 10), y + 2.0f), &format,
                          &ink);
             Outline(g, x + 10.0f, y + 2.0f, static_cast<float>(size.cx), static_cast<float>(size.cy));
             MeasureStringPath(size, font, &format, L"漲跌 +1.25");
             g.DrawString(L"漲跌 +1.25", -1, &font, PointF(x + 10.0f, y + 32.0f), &format, &ink);
             Outline(g, x + 10.0f, y + 32.0f, static_cast<float>(size.cx), static_cast<float>(size.cy));
             const Gdiplus::StringFormat wrapping(0);
             MeasureStringInWidth(size, font, &wrapping, 120, L"委買 委賣 成交量 總量");
             // A layout height of 0 sets no lower limit in GDI+, so the wrapped lines are all
             // drawn. The outline after it then shows whether the measured height covers them.
             g.DrawString(L"委買 委賣 成交量 總量", -1, &font, RectF(x + 10.0f, y + 62.0f, 120, 0), &wrapping,
                          &ink);
             Outline(g, x + 10.0f, y + 62.0f, static_cast<float>(size.cx), static_cast<float>(size.cy));
         }});
    cells.push_back(
        {L"DrawRoundRect masks 15, 5, 10, 0", [blue](HDC, Gdiplus::Graphics& g, int x, int y) {
             const Gdiplus::Pen pen(Color(0xFF103060u), 1.0f);
             // 15 rounds every corner, 5 the left pair, 10 = 2 + 8 the right pair and 0 none.
             const int masks[] = {15, 5, 10, 0};
             for (int i = 0; i < 4; ++i) {
                 // A pitch of 52 leaves 8 pixels between the shapes, and the fourth ends at 8 + 3
                 // x 52 + 44 = 208, inside the 220 of the cell.
                 DrawRoundRect(g, RectF(x + 8.0f + i * 52, y + 10.0f, 44, 40), 10, &blue, &pen, masks[i]);
                 DrawRoundRect(g, RectF(x + 8.0f + i * 52, y + 60.0f, 44, 40), 6, nullptr, &pen, masks[i]);
             }
         }});
    cells.push_back({L"DrawCapsule", [blue](HDC, Gdiplus::Graphics& g, int x, int y) {
                         const Gdiplus::Pen pen(Color(0xFF103060u), 1.0f);
                         DrawCapsule(g, RectF(x + 10.0f, y + 10.0f, 190, 30), &blue, nullptr);
                         DrawCapsule(g, RectF(x + 10.0f, y + 55.0f, 120, 22), nullptr, &pen);
                         DrawCapsule(g, RectF(x + 140.0f, y + 55.0f, 60, 40), &blue, &pen);
                     }});
    cells.push_back({L"DrawTriangle 1-4", [blue](HDC, Gdiplus::Graphics& g, int x, int y) {
                         const Gdiplus::Pen pen(Color(0xFF103060u), 1.0f);
                         for (int d = 1; d <= 4; ++d) {
                             DrawTriangle(g, RectF(x + 8.0f + (d - 1) * 52, y + 20.0f, 40, 40), &blue, &pen,
                                          d);
                         }
                     }});
    cells.push_back(
        {L"DrawArrowGlyph 1-4 filled / chevron", [blue](HDC, Gdiplus::Graphics& g, int x, int y) {
             Gdiplus::Pen pen(Color(0xFF103060u), 2.0f);
             for (int d = 1; d <= 4; ++d) {
                 DrawArrowGlyph(g, RectF(x + 8.0f + (d - 1) * 52, y + 5.0f, 25, 25), &blue, nullptr, d);
                 DrawArrowGlyph(g, RectF(x + 8.0f + (d - 1) * 52, y + 45.0f, 25, 25), nullptr, &pen, d);
                 // At 35 pixels the unit is 35 / 25 = 1.4 and the inset 6u² about 11.8. For the
                 // left and right arrows that leaves an opening of about 11.5 pixels, less than
                 // the 13 of the smaller glyph above.
                 DrawArrowGlyph(g, RectF(x + 8.0f + (d - 1) * 52, y + 75.0f, 35, 35), nullptr, &pen, d);
             }
         }});
    cells.push_back({L"DrawSplitGlyph 1-10", [](HDC, Gdiplus::Graphics& g, int x, int y) {
                         const Gdiplus::Pen pen(Color(0xFF303030u), 1.0f);
                         for (int layout = 1; layout <= 10; ++layout) {
                             // Layouts count from 1 but the placing from 0, in rows of five:
                             // layout 7 has i = 6, so it goes to column 1 of row 1, at (x + 50, y
                             // + 60).
                             const int i = layout - 1;
                             DrawSplitGlyph(g,
                                            RectF(x + 8.0f + (i % 5) * 42, y + 10.0f + (i / 5) * 50, 34, 26),
                                            nullptr, &pen, layout);
                         }
                     }});
    cells.push_back({L"DrawMathGlyph 1-3 / DrawCheckMark", [](HDC, Gdiplus::Graphics& g, int x, int y) {
                         for (int sign = 1; sign <= 3; ++sign) {
                             // A new pen for each sign, since DrawMathGlyph changes the width and
                             // caps of the pen it is given. For the same reason the pens here are
                             // not const.
                             Gdiplus::Pen pen(Color(0xFF303030u), 1.0f);
                             DrawMathGlyph(g, RectF(x + 10.0f + (sign - 1) * 40, y + 15.0f, 20, 20), &pen,
                                           sign);
                         }
                         const Gdiplus::SolidBrush box(Color(0xFF2F6FD0u));
                         DrawRoundRect(g, RectF(x + 10.0f, y + 60.0f, 17, 17), 1, &box, nullptr);
                         Gdiplus::Pen white(Color(0xFFFFFFFFu), 1.0f);
                         // The 13 x 9 mark sits in the middle of the 17 x 17 box, with 2 pixels
                         // free at the sides and 4 above and below.
                         DrawCheckMark(g, RectF(x + 12.0f, y + 64.0f, 13, 9), &white);
                         Gdiplus::Pen dark(Color(0xFF303030u), 1.0f);
                         // 39 x 27 is three times the 13 x 9 box, so the two marks can be compared
                         // for how the shape scales.
                         DrawCheckMark(g, RectF(x + 50.0f, y + 55.0f, 39, 27), &dark);
                     }});
    cells.push_back({L"DrawGridMark 0, 1, 2 / FillCircle", [](HDC, Gdiplus::Graphics& g, int x, int y) {
                         // Passing both colours keeps the mark off the theme's tokens, so this
                         // cell does not depend on a loaded colour table.
                         CColor rise(static_cast<DWORD>(0xFFE03030u));
                         CColor grey(static_cast<DWORD>(0xFFB0B0B0u));
                         for (int state = 0; state <= 2; ++state) {
                             DrawGridMark(g, x + 10.0f + state * 45, y + 5.0f, 32, state, &rise, &grey);
                             DrawGridMark(g, x + 10.0f + state * 45, y + 45.0f, 14, state, &rise, &grey);
                         }
                         const Gdiplus::SolidBrush amber(Color(0xFFFFB600u));
                         FillCircle(g, PointF(x + 170.0f, y + 30.0f), 20, &amber);
                         FillCircle(g, PointF(x + 170.0f, y + 80.0f), 4, &amber);
                     }});
    cells.push_back(
        {L"DrawStringCentered / DrawTextLayout", [](HDC, Gdiplus::Graphics& g, int x, int y) {
             const Gdiplus::Font font(L"微軟正黑體", 16, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
             const Gdiplus::SolidBrush ink(Color(0xFF202020u));
             const Gdiplus::Pen cross(Color(0xFFE03030u), 1.0f);
             // The two lines cross at (x + 70, y + 18), the very point passed to
             // DrawStringCentered, so any offset of the text shows against them.
             g.DrawLine(&cross, x + 60.0f, y + 18.0f, x + 80.0f, y + 18.0f);
             g.DrawLine(&cross, x + 70.0f, y + 8.0f, x + 70.0f, y + 28.0f);
             DrawStringCentered(g, L"50%", PointF(x + 70.0f, y + 18.0f), &font, &ink);
             const Gdiplus::Font big(L"微軟正黑體", 28, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
             for (int i = 0; i < 3; ++i) {
                 // The boxes are 80, 130 and 180 wide but only 23 high, less than the 28-pixel
                 // font. The outline shows how the same text is fitted into each.
                 const RectF box(x + 10.0f, y + 36.0f + i * 25, 80.0f + i * 50, 23);
                 Outline(g, box.X, box.Y, box.Width, box.Height);
                 DrawTextLayout(g, box, L"成交量 12345", &big, nullptr, &ink, 8);
             }
         }});
    cells.push_back({L"ScaleColor 0.5 .. 1.5 (wraps)", [](HDC, Gdiplus::Graphics& g, int x, int y) {
                         // The red part of the colour is 0xC8 = 200. At 1.25 it is 250 and still
                         // fits a byte; at 1.5 it is 300, which wraps to 44, so the last swatch
                         // loses most of its red instead of getting brighter.
                         const double factors[] = {0.5, 0.75, 1.0, 1.25, 1.5};
                         for (int i = 0; i < 5; ++i) {
                             const Gdiplus::SolidBrush swatch(Color(ScaleColor(0xFFC86432u, factors[i])));
                             g.FillRectangle(&swatch, x + 10 + i * 40, y + 20, 36, 60);
                         }
                     }});
    cells.push_back(
        {L"GIF frames (LoadImageFromMemory)", [](HDC, Gdiplus::Graphics& g, int x, int y) {
             auto gif = ImageOf(test::MakeGif(30, 30, {{0, 10}, {1, 10}, {2, 10, 5, 5, 20, 20}, {3, 10}}));
             const UINT frames = gif->GetFrameCount(&Gdiplus::FrameDimensionTime);
             for (UINT i = 0; i < frames; ++i) {
                 // The image holds one active frame at a time and DrawImage paints that one, so
                 // the frame must be chosen before each draw.
                 gif->SelectActiveFrame(&Gdiplus::FrameDimensionTime, i);
                 g.DrawImage(gif.get(), x + 10 + static_cast<int>(i) * 45, y + 20);
             }
         }});
    cells.push_back({L"LoadIconResource 128", [](HDC dc, Gdiplus::Graphics&, int x, int y) {
                         // The folder is a global setting that the icon loading relies on, so it
                         // is set before LoadIconResource and replaced straight after it, before
                         // anything is drawn.
                         SetAppFolderForTesting(CString(platform::FromUtf8(LUMORA_PROGRAM_DIR).c_str()));
                         HICON icon = nullptr;
                         LoadIconResource(128, icon);
                         SetAppFolderForTesting(CString());
                         // The same icon is drawn at 32 and at 64 pixels. It belongs to this cell,
                         // so it is destroyed only after the second draw.
                         DrawIconEx(dc, x + 20, y + 20, icon, 32, 32, 0, nullptr, DI_NORMAL);
                         DrawIconEx(dc, x + 70, y + 20, icon, 64, 64, 0, nullptr, DI_NORMAL);
                         DestroyIcon(icon);
                     }});
    return cells;
}

TEST(DuiDrawSheetTest, EveryHelperOnOneSheet) {
    const std::vector<Cell> cells = Cells();
    // Rounds up so that a partly filled last row still gets its space: 19 cells give (19 + 4) / 5
    // = 4 rows, where a plain division would give 3.
    const int rows = static_cast<int>((cells.size() + kColumns - 1) / kColumns);
    PixelCanvas sheet(kColumns * kCellWidth, rows * kCellHeight, kPaper);
    const Gdiplus::Font labelFont(L"微軟正黑體", 12, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    const Gdiplus::SolidBrush labelInk(Color(0xFF505050u));
    const Gdiplus::Pen grid(Color(0xFFC8C8C8u), 1.0f);

    std::vector<RECT> areas;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Cells fill the sheet row by row: cell 7 is in column 2 of row 1, at (440, 130).
        const int x = static_cast<int>(i % kColumns) * kCellWidth;
        const int y = static_cast<int>(i / kColumns) * kCellHeight;
        Gdiplus::Graphics graphics(sheet.Dc());
        // DrawRectangle also paints the line at x + width, so 1 is taken off to keep the frame out
        // of the neighbouring cell.
        graphics.DrawRectangle(&grid, x, y, kCellWidth - 1, kCellHeight - 1);
        graphics.DrawString(cells[i].label, -1, &labelFont, PointF(x + 4.0f, y + 2.0f), &labelInk);
        // Leaves out the label and the frame lines, so their pixels do not count as ink in the
        // check at the end. For the first cell this is x 1 to 219 and y 18 to 129, the end values
        // excluded.
        const RECT area{x + 1, y + kLabelHeight, x + kCellWidth - 1, y + kCellHeight - 1};
        areas.push_back(area);
        // A second Graphics, new for every cell, because helpers such as DrawRoundRect leave their
        // modes set and these would otherwise carry over into the next cell and its label.
        Gdiplus::Graphics cellGraphics(sheet.Dc());
        // The clip holds only for drawing through this Graphics. What a cell draws straight on the
        // DC is not clipped and must keep within the area by its own coordinates.
        cellGraphics.SetClip(
            Gdiplus::Rect(area.left, area.top, area.right - area.left, area.bottom - area.top));
        cells[i].draw(sheet.Dc(), cellGraphics, x, y + kLabelHeight);
    }

    const std::string path =
        (std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path() / "DuiDrawSheet.png").string();
    // Saved before the cells are checked, so the picture is there to look at even when one of them
    // fails.
    ASSERT_TRUE(sheet.SavePng(path)) << path;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // The areas were collected in the order of the cells, so index i belongs to the same cell
        // in both. The check catches a cell that stayed empty; whether the drawing is right is
        // left to the eye.
        EXPECT_GT(sheet.CountNot(areas[i], kPaper), 50) << platform::ToUtf8(cells[i].label);
    }
}

}  // namespace
