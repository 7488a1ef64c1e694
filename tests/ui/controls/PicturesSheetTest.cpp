// Paints every picture and shape control on one labelled sheet and keeps it
// as Pictures.png in the build folder, for a person to look at. The test
// itself checks that every cell received ink.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Encoding.h"
#include "support/MadeUpImages.h"
#include "support/PaintedControlFixture.h"
#include "support/SheetLayout.h"

using test::PixelCanvas;
using testsupport::kPaper;

namespace {

// Under the 18-pixel label a cell leaves 102 rows. The layouts below stay within x + 195 and y +
// 95 of the drawing area.
constexpr int kCellWidth = 210;
constexpr int kCellHeight = 120;
constexpr int kColumns = 4;
constexpr int kLabelHeight = 18;

// One cell: its label and a layout whose positions are relative to the
// cell's drawing area ("{x}" and "{y}" are replaced by offsets).
struct Cell {
    // Points at a string literal, so the cell does not own it.
    const wchar_t* label;
    std::wstring layout;
};

// A 24 x 24 button skin: dark border, light face, orange corner notches.
std::uint32_t SkinPixel(int x, int y) {
    // The border takes two pixels on each side: 0 and 1, 22 and 23.
    const bool border = x < 2 || y < 2 || x > 21 || y > 21;
    // The corners are 6 x 6 squares, the same size that the frame and mid cells cut off. The
    // border wins over them, which leaves 4 x 4 orange pixels in each, so a wrongly cut corner
    // shows.
    const bool corner = (x < 6 || x > 17) && (y < 6 || y > 17);
    return border ? 0xFF2060A0u : (corner ? 0xFFE08020u : 0xFFD8E8F8u);
}

// A 48 x 32 landscape: sky, a sun and green ground.
std::uint32_t LandscapePixel(int x, int y) {
    const int dx = x - 34;
    const int dy = y - 9;
    // A disc around (34, 9) with a radius just under 6: an offset of (5, 3) gives 34 and is
    // inside, (6, 0) gives 36 and is not.
    if (dx * dx + dy * dy < 36) {
        return 0xFFFFD020u;
    }
    // Integer division makes the ground rise in steps of 8 pixels. It starts at row 23 on the left
    // and at row 18 for x = 40 and beyond, below the sun's last row, 14.
    if (y > 22 - x / 8) {
        return 0xFF3C9A3Cu;
    }
    // The sky reaches row 22 at most, where green is 120 + 66 = 186 and red 60 + 44 = 104. Both
    // stay below 256, so neither spills into the next channel.
    return 0xFF000000u | static_cast<std::uint32_t>(120 + y * 3) << 8 | 0xF0u | (60u + y * 2) << 16;
}

// Seven-segment glyphs 10 x 16 for "0123456789.-".
std::uint32_t DigitPixel(int x, int y) {
    // One set of segment bits per glyph, in the order of the mask attribute in the imgstr cells.
    // The two orders must change together. x has to stay below 120, or the index runs past the 12
    // entries.
    static const int kSegments[12] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F, 0x80, 0x40};
    const int glyph = x / 10;
    const int gx = x % 10;
    const int segments = kSegments[glyph];
    const bool on = ((segments & 0x01) && y < 2 && gx >= 2 && gx < 8) ||            // a
                    ((segments & 0x02) && gx >= 8 && y >= 2 && y < 8) ||            // b
                    ((segments & 0x04) && gx >= 8 && y >= 8 && y < 14) ||           // c
                    ((segments & 0x08) && y >= 14 && gx >= 2 && gx < 8) ||          // d
                    ((segments & 0x10) && gx < 2 && y >= 8 && y < 14) ||            // e
                    ((segments & 0x20) && gx < 2 && y >= 2 && y < 8) ||             // f
                    ((segments & 0x40) && y >= 7 && y < 9 && gx >= 2 && gx < 8) ||  // g
                    ((segments & 0x80) && y >= 13 && gx >= 4 && gx < 6);            // point
    // Unlit pixels are fully transparent, so the checker stays visible around the digits.
    return on ? 0xFFD02020u : 0x00000000u;
}

std::vector<Cell> Cells() {
    // Both strings are tags left open: each cell adds its remaining attributes and the closing
    // "/>".
    const std::wstring picture = L"<img image=\"landscape.png\" pos=\"{x}+10,{y}+10,{x}+190,{y}+90\" ";
    const std::wstring skin = L"<img image=\"skin.png\" pos=\"{x}+10,{y}+10,{x}+190,{y}+90\" ";
    // The image names must match the files that the test writes. Each coordinate has to be written
    // as "{x}+n" or "{y}+n", even for a small offset, because Place recognises no other form.
    return {
        {L"img normal (centre, middle)", picture + L"align=\"center\" valign=\"middle\"/>"},
        {L"img tile", picture + L"mode=\"tile\"/>"},
        {L"img extrude", picture + L"mode=\"extrude\"/>"},
        {L"img ratioextrude", picture + L"mode=\"ratioextrude\"/>"},
        {L"img frame (framesize 6)", skin + L"mode=\"frame\" framesize=\"6\"/>"},
        {L"img mid (6, 6, 6, 6)",
         skin + L"mode=\"mid\" width-lt=\"6\" height-lt=\"6\" width-rb=\"6\" height-rb=\"6\"/>"},
        {L"area horizontal 100 -> 0",
         L"<area color=\"D02020\" transparent-type=\"horizontal\" begin-transparent=\"100\" "
         L"end-transparent=\"0\" "
         L"pos=\"{x}+10,{y}+10,{x}+190,{y}+90\"/>"},
        {L"area vertical 0 -> 100",
         L"<area color=\"2050D0\" begin-transparent=\"0\" end-transparent=\"100\" "
         L"pos=\"{x}+10,{y}+10,{x}+190,{y}+90\"/>"},
        {L"rect normal, frame, fade",
         L"<rect color=\"FF3070C0\" crframe=\"FF102040\" frame-width=\"2\" transparent-type=\"horizontal\" "
         L"begin-transparent=\"100\" end-transparent=\"20\" pos=\"{x}+10,{y}+10,{x}+190,{y}+90\"/>"},
        {L"rect round, dashed frame",
         L"<rect color=\"FFF0C040\" crframe=\"FF805000\" draw-type=\"round\" round-radius=\"14\" "
         L"dashstyle=\"dash\" frame-width=\"2\" pos=\"{x}+10,{y}+10,{x}+190,{y}+90\"/>"},
        {L"rect tag (capsule) + one corner",
         L"<rect color=\"FF40A060\" crframe=\"FF205030\" draw-type=\"tag\" "
         L"pos=\"{x}+10,{y}+10,{x}+190,{y}+40\"/>"
         L"<rect color=\"FFA040A0\" draw-type=\"round\" round-radius=\"16\" "
         L"round-corner=\"topleft|bottomright\" "
         L"pos=\"{x}+10,{y}+50,{x}+190,{y}+90\"/>"},
        {L"imgstr \"-12.75\" and \"3.1x4\"",
         L"<imgstr image=\"digits.png\" mask=\"0123456789.-\" title=\"-12.75\" align=\"center\" "
         L"valign=\"middle\" "
         L"pos=\"{x}+10,{y}+10,{x}+190,{y}+45\"/>"
         L"<imgstr image=\"digits.png\" mask=\"0123456789.-\" title=\"3.1x4\" "
         L"pos=\"{x}+10,{y}+55,{x}+190,{y}+90\"/>"},
        {L"animateimg frames 0, 1, 2",
         L"<animateimg img-gif=\"walk.gif\" index=\"0\" gif-extrude=\"1\" "
         L"pos=\"{x}+5,{y}+20,{x}+65,{y}+80\"/>"
         L"<animateimg img-gif=\"walk.gif\" index=\"1\" gif-extrude=\"1\" "
         L"pos=\"{x}+70,{y}+20,{x}+130,{y}+80\"/>"
         L"<animateimg img-gif=\"walk.gif\" index=\"2\" gif-extrude=\"1\" "
         L"pos=\"{x}+135,{y}+20,{x}+195,{y}+80\"/>"},
        {L"animateimg strip, centred",
         L"<animateimg image=\"skin.png\" maxindex=\"1\" align=\"center\" valign=\"middle\" "
         L"pos=\"{x}+10,{y}+10,{x}+190,{y}+90\"/>"},
        {L"circle fill + frame, frame only",
         L"<circle color=\"FFE05050\" crframe=\"FF600000\" pos=\"{x}+10,{y}+10,{x}+100,{y}+90\"/>"
         L"<circle crframe=\"FF2040A0\" pos=\"{x}+110,{y}+20,{x}+190,{y}+80\"/>"},
        {L"line solid, dash, dot, vertical",
         L"<line direction=\"horizontal\" color=\"FF202020\" line-width=\"2\" "
         L"pos=\"{x}+10,{y}+15,{x}+150,{y}+17\"/>"
         L"<line direction=\"horizontal\" color=\"FF202020\" style=\"dash\" "
         L"pos=\"{x}+10,{y}+40,{x}+150,{y}+41\"/>"
         L"<line direction=\"horizontal\" color=\"FF202020\" style=\"dot\" "
         L"pos=\"{x}+10,{y}+65,{x}+150,{y}+66\"/>"
         L"<line color=\"FFC02020\" line-width=\"2\" pos=\"{x}+175,{y}+5,{x}+177,{y}+90\"/>"},
        {L"star",
         L"<star color=\"FFF0B000\" pos=\"{x}+10,{y}+5,{x}+100,{y}+95\"/>"
         L"<star color=\"FF3060C0\" radius=\"99\" pos=\"{x}+110,{y}+30,{x}+190,{y}+70\"/>"},
    };
}

// Replaces "{x}+n" and "{y}+n" by absolute coordinates.
std::wstring Place(const std::wstring& layout, int x, int y) {
    // Walks through the layout once. For x = 210 the text "{x}+10," becomes "220,": the marker and
    // its digits are replaced by the sum, and the comma is copied as it stands.
    std::wstring out;
    for (std::size_t i = 0; i < layout.size();) {
        // compare takes fewer than four characters near the end of the text, so it needs no length
        // check of its own.
        if (layout.compare(i, 4, L"{x}+") == 0 || layout.compare(i, 4, L"{y}+") == 0) {
            const int base = layout[i + 1] == L'x' ? x : y;
            std::size_t end = i + 4;
            // Stops at the first character that is not a digit. At least one digit must follow the
            // plus, as stoi throws on an empty string.
            while (end < layout.size() && std::iswdigit(layout[end])) {
                ++end;
            }
            out += std::to_wstring(base + std::stoi(layout.substr(i + 4, end - i - 4)));
            i = end;
        } else {
            out += layout[i++];
        }
    }
    return out;
}

class PicturesSheetTest : public testsupport::PaintedControlTest {};

TEST_F(PicturesSheetTest, EveryControlOnOneSheet) {
    // The pictures are written before a layout that names them is loaded.
    WriteFile("skin.png", test::AsString(test::MakePng(24, 24, SkinPixel)));
    WriteFile("landscape.png", test::AsString(test::MakePng(48, 32, LandscapePixel)));
    WriteFile("digits.png", test::AsString(test::MakePng(120, 16, DigitPixel)));
    // Three frames, one for each index that the animateimg cell asks for.
    WriteFile("walk.gif", test::AsString(test::MakeGif(
                              12, 12, {{2, 10, 0, 4, 4, 4}, {0, 10, 4, 4, 4, 4}, {1, 10, 8, 4, 4, 4}})));

    const std::vector<Cell> cells = Cells();
    // Rounds up, so a last row that is not full still gets its space: 17 cells in 4 columns give
    // (17 + 3) / 4 = 5 rows.
    const int rows = static_cast<int>((cells.size() + kColumns - 1) / kColumns);
    PixelCanvas sheet(kColumns * kCellWidth, rows * kCellHeight, kPaper);
    const Gdiplus::Font labelFont(L"微軟正黑體", 12, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    const Gdiplus::SolidBrush labelInk(Gdiplus::Color(0xFF505050u));
    const Gdiplus::SolidBrush checker(Gdiplus::Color(0xFFDCDCDCu));
    const Gdiplus::Pen grid(Gdiplus::Color(0xFFC8C8C8u), 1.0f);

    // Kept from the drawing loop so that the ink is counted in the same rectangles after the sheet
    // is finished.
    std::vector<RECT> areas;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Cells fill the sheet row by row: cell 5 is in column 1 of row 1, at (210, 120).
        const int x = static_cast<int>(i % kColumns) * kCellWidth;
        const int y = static_cast<int>(i / kColumns) * kCellHeight;
        {
            // Lives in its own block, so this Graphics has let go of the sheet's device context
            // before the controls paint on the same canvas.
            Gdiplus::Graphics graphics(sheet.Dc());
            // GDI+ draws the right and bottom edges at x + width and y + height, hence the 1 taken
            // off to stay inside the cell.
            graphics.DrawRectangle(&grid, x, y, kCellWidth - 1, kCellHeight - 1);
            graphics.DrawString(cells[i].label, -1, &labelFont, Gdiplus::PointF(x + 4.0f, y + 2.0f),
                                &labelInk);
            // A checker behind the controls shows what they let through.
            for (int cy = y + kLabelHeight; cy < y + kCellHeight - 8; cy += 8) {
                for (int cx = x + 1; cx < x + kCellWidth - 8; cx += 8) {
                    // Square column plus square row, filled when the sum is even, gives the
                    // alternating pattern.
                    if (((cx - x) / 8 + (cy - y) / 8) % 2 == 0) {
                        graphics.FillRectangle(&checker, cx, cy, 8, 8);
                    }
                }
            }
        }
        // Leaves out the label strip and the grid lines, so neither counts as ink. The right and
        // bottom sides of a RECT are exclusive.
        const RECT area{x + 1, y + kLabelHeight, x + kCellWidth - 1, y + kCellHeight - 1};
        areas.push_back(area);
        // The offsets are placed below the label, so "{y}+10" in the first row becomes 28.
        const std::wstring layout = L"<layout>" + Place(cells[i].layout, x, y + kLabelHeight) + L"</layout>";
        Load(layout.c_str(), L"");
        // A cell may hold several controls, so the whole list is painted instead of one found by
        // name.
        for (CControlBase* control : Dialog().Controls()) {
            Paint(control, sheet);
        }
    }

    const std::string path =
        (std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path() / "Pictures.png").string();
    // Saved before the ink is counted, so the picture is there to look at even when a cell turns
    // out blank.
    ASSERT_TRUE(sheet.SavePng(path)) << path;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const RECT& area = areas[i];
        // 0xFFDCDCDC is the colour of the checker brush above. The two must change together, or
        // the checker itself would count as ink.
        const int ink = sheet.Count(area, [](std::uint32_t p) { return p != kPaper && p != 0xFFDCDCDCu; });
        // A cell area has 208 x 101 pixels, so 100 catches a blank cell but says nothing about
        // whether the picture is right.
        EXPECT_GT(ink, 100) << platform::ToUtf8(cells[i].label);
    }
}

}  // namespace
