// Paints every basic control of the toolkit in its normal, hover, pressed
// and disabled looks on one labelled sheet and keeps it as Controls.png in
// the build folder, for a person to look at. Every cell must receive ink,
// the interactive controls must not look the same in all four states, and
// the check, radio, select, slider and progress rows are probed for the
// colour each state must show.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Encoding.h"
#include "support/ControlWindowTest.h"
#include "support/MadeUpImages.h"
#include "support/SheetLayout.h"
#include "ui/controls/DuiButton.h"
#include "ui/controls/DuiSlider.h"
#include "ui/controls/HideButton.h"
#include "ui/controls/LinkButton.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

using test::PixelCanvas;
using testsupport::kPaper;
using testsupport::kSheetCellHeight;
using testsupport::kSheetCellWidth;
using testsupport::kSheetHeaderHeight;
using testsupport::kSheetLabelWidth;
using testsupport::SheetCellRect;

namespace {

// Columns of the sheet, in the order Apply switches on: 0 normal, 1 hover, 2 pressed, 3 disabled.
// The look tables and probes use the same indices.
constexpr int kControlStates = 4;
const wchar_t* const kControlStateNames[kControlStates] = {L"normal", L"hover", L"pressed", L"disabled"};

// Check and radio looks: 0 unchecked, 1 hover, 2 checked, 3 disabled,
// 4 checked hover, 5 checked disabled.
constexpr std::uint32_t kLooks[6] = {0xFFFFFFFFu, 0xFFCFE2FAu, 0xFF2F7FD0u,
                                     0xFFD0D0D0u, 0xFF5FA0E8u, 0xFF9AB0C8u};
// One colour per 10-pixel frame of thumb.png. The slider probe accepts the first three; the fourth
// is a clearly different green, so a thumb drawn from that frame fails the check.
constexpr std::uint32_t kThumbFrames[4] = {0xFF505050u, 0xFFE0A020u, 0xFFE04020u, 0xFF20E020u};
// Fills fore.png, so finding this colour in a slider or progress cell means the filled part was
// drawn there.
constexpr std::uint32_t kForeImageColour = 0xFF30A050u;
// The same colour as the items of the selectbox row, written there as 3070C0; the two must be
// changed together.
constexpr std::uint32_t kSwatch = 0xFF3070C0u;

// Six 16 x 16 boxes side by side, box n filled with kLooks[n]. The frame is one pixel wide, so the
// middle of a box shows the pure look colour that LookProbe reads.
test::Bytes CheckStrip() {
    return test::MakePng(6 * 16, 16, [](int x, int y) -> std::uint32_t {
        const int fx = x % 16;
        const bool border = fx < 1 || y < 1 || fx > 14 || y > 14;
        return border ? 0xFF404040u : kLooks[x / 16];
    });
}

// Four 24 x 24 skins with a one-pixel border. For example x = 30 falls in frame 1 at fx = 6, which
// is face 0xFFCFE2FA for any y from 1 to 22.
test::Bytes ButtonStrip() {
    return test::MakePng(96, 24, [](int x, int y) -> std::uint32_t {
        const int frame = x / 24;
        const int fx = x % 24;
        const std::uint32_t faces[4] = {0xFFE8EEF6u, 0xFFCFE2FAu, 0xFF9CC2F0u, 0xFFE6E6E6u};
        const std::uint32_t borders[4] = {0xFF2060A0u, 0xFF1E78D2u, 0xFF104A86u, 0xFFB4B4B4u};
        return (fx < 1 || y < 1 || fx > 22 || y > 22) ? borders[frame] : faces[frame];
    });
}

// Compares blue, green and red one by one and ignores alpha. The tolerance is inclusive: with 4, a
// channel of 0x30 still matches 0x34 but not 0x35.
bool Near(std::uint32_t pixel, std::uint32_t expected, int tolerance = 4) {
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) {
            return false;
        }
    }
    return true;
}

// A probe: what a state of the row must show in its cell.
using Probe = std::function<void(const PixelCanvas&, const RECT& cell, int column)>;

// One line of the gallery. The tag and attributes become the layout text, and the optional probe
// checks single pixels of each finished cell. An empty probe means the row is checked for ink, and
// for differing looks if it is interactive.
struct ControlRow {
    const wchar_t* label;
    const wchar_t* tag;
    const wchar_t* attributes;
    bool interactive;  // its four looks may not all be the same
    Probe probe;
    // Where the mouse goes for hover and press, from the cell's top-left;
    // the cell's centre when negative.
    POINT mouse{-1, -1};
};

// Makes a probe that expects look number looks[column] in each column. The lambda captures the
// array by value, so it holds its own copy of the four numbers and does not depend on the caller's
// array.
Probe LookProbe(const int (&looks)[kControlStates]) {
    return [looks](const PixelCanvas& sheet, const RECT& cell, int column) {
        // The 16 x 16 cell is centred vertically at the control's left.
        const std::uint32_t pixel = sheet.At(cell.left + 8, cell.top + 18);
        EXPECT_TRUE(Near(pixel, kLooks[looks[column]])) << std::hex << pixel;
    };
}

const std::vector<ControlRow>& ControlRows() {
    // Pressing sends no button-up, so the box is not yet toggled in the pressed column and keeps
    // its hover look, 1.
    static const int checkLooks[kControlStates] = {0, 1, 1, 3};
    // The radio row starts with check="true", so it uses the checked looks: 2 at rest, 4 under the
    // pointer and while held, 5 when disabled.
    static const int radioLooks[kControlStates] = {2, 4, 4, 5};
    // Built once and kept for the life of the program; the test holds a reference to it. Attribute
    // strings may name only images that SetUp writes.
    static const std::vector<ControlRow> rows = {
        {L"button",
         L"button",
         LR"(title="確定" image="skin.png" img_frame_side="3" crtext="FF203040")",
         true,
         {}},
        {L"imgbtn", L"imgbtn", LR"(title="買進" image="skin.png" img_frame_side="3")", true, {}},
        {L"textbtn", L"textbtn", LR"(title="自選股清單" align="center" valign="middle")", true, {}},
        {L"txtbkbtn",
         L"txtbkbtn",
         LR"(title="下單" arc="3" crborder="FF3A3A3A" crfill="FF202020" crhoverborder="FFFFB600" crhoverfill="FFFFD060" crbtndnborder="FFC08000" crbtndnfill="FFFFB600")",
         true,
         {}},
        {L"tagbtn", L"tagbtn", LR"(title="#半導體" fontwidth="13")", true, {}},
        {L"linkbtn",
         L"linkbtn",
         LR"(title="公開資訊觀測站" href="https://example.com" valign="middle")",
         true,
         {}},
        {L"hidebtn", L"hidebtn", LR"(text="密碼:" title="顯示")", true, {}, POINT{3, 5}},
        {L"funcbtn", L"funcbtn", LR"(title="報價" crline="FFFFB600" valign="middle" isnew="1")", true, {}},
        {L"chkbtn", L"chkbtn", LR"(title="記住帳號" image="check.png")", true, LookProbe(checkLooks)},
        {L"radiobtn", L"radiobtn", LR"(title="現股" image="check.png" check="true")", true,
         LookProbe(radioLooks)},
        {L"chkbtn skin", L"chkbtn", LR"(title="自動登入" custom_skin="1")", false, {}},
        {L"radiobtn skin", L"radiobtn", LR"(title="融資" custom_skin="default_skin")", false, {}},
        {L"selectbox", L"selectbox",
         LR"(row="1" col="3" crselect="FFFF00FF"><item color="3070C0"/><item color="3070C0"/><item color="3070C0"/></selectbox)",
         true,
         [](const PixelCanvas& sheet, const RECT& cell, int column) {
             // The middle cell: tinted under the pointer, outlined once chosen.
             const std::uint32_t centre = sheet.At(cell.left + 64, cell.top + 18);
             // Half of each channel, as a 50% black tint gives: 3070C0 becomes 183860. The mask
             // clears the lowest bit of each channel first, so the shift cannot carry it into the
             // channel below.
             const std::uint32_t tinted = 0xFF000000u | ((kSwatch & 0xFEFEFE) >> 1);
             // Tinted under the pointer in the hover column alone; the pressed column must show
             // the plain swatch again.
             EXPECT_TRUE(Near(centre, column == 1 ? tinted : kSwatch)) << std::hex << centre;
             // Three items share a cell 130 wide, about 43 each, so x 43 to 86 is the middle one.
             // Any pixel in exactly the crselect colour counts as outline.
             const int outline = sheet.Count(RECT{cell.left + 43, cell.top, cell.left + 86, cell.bottom},
                                             [](std::uint32_t p) { return p == 0xFFFF00FFu; });
             // The outline must be there after the press and absent in the other three columns, so
             // both directions are checked.
             EXPECT_EQ(outline > 0, column == 2);
         }},
        {L"slider", L"slider",
         LR"(img-back="back.png" img-fore="fore.png" img-thumb="thumb.png" value="50" thumb-top="14" slider-height="6")",
         true,
         [](const PixelCanvas& sheet, const RECT& cell, int column) {
             // The disabled column expects frame 0 again, the same thumb as at rest.
             const std::uint32_t thumb[kControlStates] = {kThumbFrames[0], kThumbFrames[1], kThumbFrames[2],
                                                          kThumbFrames[0]};
             // At value 50 the thumb sits around the middle of the 130-wide cell, x = 65. The
             // row's mouse point is this same spot, so hover and press land on the thumb.
             EXPECT_EQ(sheet.At(cell.left + 65, cell.top + 5), thumb[column]);
             // x = 20 lies left of the thumb, in the part already filled, and must show the fore
             // image in all four columns.
             EXPECT_EQ(sheet.At(cell.left + 20, cell.top + 16), kForeImageColour);
         },
         POINT{65, 5}},
        {L"progress", L"progress", LR"(img-back="back.png" img-fore="fore.png" value="60" show-text="true")",
         false,
         [](const PixelCanvas& sheet, const RECT& cell, int) {
             EXPECT_EQ(sheet.At(cell.left + 2, cell.top + 2), kForeImageColour);    // 60% of 130 = 78 filled
             EXPECT_NE(sheet.At(cell.left + 120, cell.top + 2), kForeImageColour);  // the rest is back
         }},
        {L"scrollv",
         L"scrollv",
         LR"(maxrange="1000" rowrange="20" image="scrollv.png" upimg="arrow.png" downimg="arrow.png")",
         false,
         {}},
        {L"scrollh",
         L"scrollh",
         LR"(maxrange="1000" image="scrollh.png" leftimg="arrow.png" rightimg="arrow.png")",
         false,
         {}},
        {L"area", L"area", LR"(color="2050D0" begin-transparent="0" end-transparent="100")", false, {}},
        {L"rect",
         L"rect",
         LR"(color="FFF0C040" crframe="FF805000" draw-type="round" round-radius="10")",
         false,
         {}},
        {L"circle", L"circle", LR"(color="FFE05050" crframe="FF600000")", false, {}},
        {L"line", L"line", LR"(direction="horizontal" color="FF202020" line-width="2")", false, {}},
        {L"star", L"star", LR"(color="FFF0B000")", false, {}},
        {L"imgstr",
         L"imgstr",
         LR"(image="digits.png" mask="0123456789.-" title="-12.75" align="center")",
         false,
         {}},
        {L"img", L"img", LR"(image="skin.png")", false, {}},
        {L"animateimg",
         L"animateimg",
         LR"(image="skin.png" maxindex="1" align="center" valign="middle")",
         false,
         {}},
        {L"text", L"text", LR"(title="台積電 2330" crtext="FF202020" fontwidth="14")", false, {}},
    };
    return rows;
}

// Prepares the real button class and a set of plain, made-up images, so that each colour found on
// the sheet can be traced back to one file and frame.
class ControlGalleryUiTest : public testsupport::ControlWindowTest {
protected:
    // The base class sets up first. The real button must hold its slot and the images must exist
    // before the test loads its layout.
    void SetUp() override {
        ControlWindowTest::SetUp();
        ASSERT_TRUE(DuiClaimControlSlot(DuiControlTable::Builtin, &CDuiButton::GetClassNameStatic,
                                        &DuiCreateByName<CDuiButton>));
        DuiSystem::Release();
        m_folder.MakeFolder("USER/UPDATE");
        m_folder.Write("skin.png", test::AsString(ButtonStrip()));
        m_folder.Write("check.png", test::AsString(CheckStrip()));
        m_folder.Write("back.png", test::AsString(test::MakeSolidPng(20, 6, 0xFFC8C8C8u)));
        m_folder.Write("fore.png", test::AsString(test::MakeSolidPng(20, 6, kForeImageColour)));
        m_folder.Write("thumb.png", test::AsString(test::MakePng(
                                        40, 10, [](int x, int) { return kThumbFrames[x / 10]; })));
        m_folder.Write("arrow.png", test::AsString(test::MakeSolidPng(56, 14, 0xFF3060C0u)));
        m_folder.Write("scrollv.png", test::AsString(test::MakeSolidPng(48, 36, 0xFF808080u)));
        // Twelve glyphs of 10 x 16, each a block of its own shade.
        m_folder.Write("digits.png", test::AsString(test::MakePng(120, 16, [](int x, int y) -> std::uint32_t {
                           // The twelve glyphs match the twelve characters of the imgstr row's
                           // mask in order. Each is a 6 x 12 block inside its 10 x 16 place, with
                           // red rising by 20 per glyph: "0" is black and "-", at index 11, has
                           // red 220.
                           const bool ink = x % 10 >= 2 && x % 10 < 8 && y >= 2 && y < 14;
                           return ink ? 0xFF000000u | static_cast<std::uint32_t>(20 * (x / 10)) << 16 : 0u;
                       })));
        m_folder.Write("scrollh.png", test::AsString(test::MakeSolidPng(36, 48, 0xFF808080u)));
        DuiRegisterApplicationControls();
    }
    // Tears down the base class first, then gives the "button" slot back to the test double for
    // the tests that follow.
    void TearDown() override {
        ControlWindowTest::TearDown();
        DuiClaimControlSlot(DuiControlTable::Builtin, &testsupport::TestButton::GetClassNameStatic,
                            &DuiCreateByName<testsupport::TestButton>);
        DuiSystem::Release();
    }

    // Picks the pointer position, the later choice winning: the cell's centre, then the row's own
    // point, then the text or title rectangle that a link or hide button reports. Those rectangles
    // are filled in by painting, so the control must have been painted once.
    static CPoint MousePoint(CControlBase* control, const ControlRow& row, const RECT& cell) {
        CPoint point((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        if (row.mouse.x >= 0) {
            point = CPoint(cell.left + row.mouse.x, cell.top + row.mouse.y);
        }
        if (auto* link = dynamic_cast<CLinkButton*>(control)) {
            point = link->GetTextRect().CenterPoint();
        }
        if (auto* hide = dynamic_cast<CHideButton*>(control)) {
            point = hide->GetTitleRect().CenterPoint();
        }
        return point;
    }

    // Puts the control into the state of the column through its mouse
    // dispatch, as the dialog hands input on.
    static void Apply(CControlBase* control, const ControlRow& row, int column, const RECT& cell) {
        const CPoint point = MousePoint(control, row, cell);
        switch (column) {
            case 1:
                control->OnMouseMove(0, point);
                break;
            case 2:
                // The move comes first so that the control is already under the pointer when the
                // button goes down. It is never released, which keeps the pressed look for the
                // next paint.
                control->OnMouseMove(0, point);
                control->OnLButtonDown(MK_LBUTTON, point);
                break;
            case 3:
                // Disabling involves no mouse input, so this cell shows the disabled look without
                // any trace of hover.
                control->SetControlDisable(TRUE);
                break;
            default:
                break;
        }
    }
};

// Builds one layout with a control per cell, paints each control before and after its state is
// applied, saves the sheet and then judges it by pixels alone.
TEST_F(ControlGalleryUiTest, EveryBasicControlInItsFourLooks) {
    const std::vector<ControlRow>& rows = ControlRows();
    std::wstring layout = L"<layout>";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < kControlStates; ++c) {
            const RECT cell = SheetCellRect(static_cast<int>(r), c);
            std::wstring attributes = rows[r].attributes;
            std::wstring closing = L"/>";
            // Splits at the first '>' so that name and pos can still be added to the opening tag.
            // For the selectbox row, the part up to crselect="FFFF00FF" stays as attributes, and
            // the items with the closing tag move behind pos. The other rows must not contain a
            // '>' in their attributes, or they would be split as well.
            const std::size_t children = attributes.find(L'>');
            if (children != std::wstring::npos) {  // the select box's items follow its attributes
                // The row's text ends in "</selectbox" without its bracket, so the final '>' is
                // added here.
                closing = L">" + attributes.substr(children + 1) + L">";
                attributes = attributes.substr(0, children);
            }
            // The name holds row and column, such as r4c1, and is how the paint loop finds the
            // control again.
            layout += L"<" + std::wstring(rows[r].tag) + L" name=\"r" + std::to_wstring(r) + L"c" +
                      std::to_wstring(c) + L"\" " + attributes + L" pos=\"" + std::to_wstring(cell.left) +
                      L"," + std::to_wstring(cell.top) + L"," + std::to_wstring(cell.right) + L"," +
                      std::to_wstring(cell.bottom) + L"\"" + closing;
        }
    }
    layout += L"</layout>";
    const int width = kSheetLabelWidth + kControlStates * kSheetCellWidth;
    // The height follows the number of rows, so a new row needs no change here.
    const int height = kSheetHeaderHeight + static_cast<int>(rows.size()) * kSheetCellHeight;
    m_dialog->SetRect(0, 0, width, height);
    m_dialog->LoadLayout(layout.c_str());

    PixelCanvas sheet(width, height, kPaper);
    {
        // Headings and grid are drawn first, and the Graphics object is gone by the end of the
        // block, before controls paint on the same canvas.
        Gdiplus::Graphics graphics(sheet.Dc());
        const Gdiplus::Font font(L"微軟正黑體", 12, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        const Gdiplus::SolidBrush ink(Gdiplus::Color(0xFF505050u));
        const Gdiplus::Pen grid(Gdiplus::Color(0xFFC8C8C8u), 1.0f);
        for (int c = 0; c < kControlStates; ++c) {
            graphics.DrawString(
                kControlStateNames[c], -1, &font,
                Gdiplus::PointF(static_cast<float>(kSheetLabelWidth + c * kSheetCellWidth + 10), 4.0f), &ink);
        }
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const int top = kSheetHeaderHeight + static_cast<int>(r) * kSheetCellHeight;
            graphics.DrawString(rows[r].label, -1, &font, Gdiplus::PointF(6.0f, top + 20.0f), &ink);
            graphics.DrawLine(&grid, 0, top, width, top);
        }
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < kControlStates; ++c) {
            const RECT cell = SheetCellRect(static_cast<int>(r), c);
            // Must spell the name just as the layout did. A null result ends the test before the
            // control is painted.
            CControlBase* control = m_dialog->Find(CString(L"r") + std::to_wstring(r).c_str() + L"c" +
                                                   std::to_wstring(c).c_str());
            ASSERT_NE(control, nullptr) << platform::ToUtf8(rows[r].label) << " " << c;
            Paint(control, sheet);  // the first paint places the hit areas of the link and hide buttons
            // Column 0 passes through Apply unchanged, so its second paint repeats the normal look
            // that the other columns are compared with.
            Apply(control, rows[r], c, cell);
            Paint(control, sheet);
        }
    }
    const std::string path =
        (std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path() / "Controls.png").string();
    // Saved ahead of the checks below, so the picture is there to look at when one of them fails.
    ASSERT_TRUE(sheet.SavePng(path)) << path;

    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The probes do not know which row they serve; this trace and the one for the column add
        // both names to any failure they report.
        SCOPED_TRACE(platform::ToUtf8(rows[r].label));
        // Number of columns that differ from the normal one. Column 0 is measured against itself
        // and adds nothing, so the highest possible value is 3.
        int distinct = 0;
        const RECT first = SheetCellRect(static_cast<int>(r), 0);
        for (int c = 0; c < kControlStates; ++c) {
            SCOPED_TRACE(platform::ToUtf8(kControlStateNames[c]));
            const RECT cell = SheetCellRect(static_cast<int>(r), c);
            // More than 20 pixels must differ from the paper colour. This also holds for rows that
            // are not interactive.
            EXPECT_GT(sheet.CountNot(cell, kPaper), 20);
            int differences = 0;
            for (int y = 0; y < cell.bottom - cell.top; ++y) {
                for (int x = 0; x < cell.right - cell.left; ++x) {
                    differences +=
                        sheet.At(cell.left + x, cell.top + y) != sheet.At(first.left + x, first.top + y);
                }
            }
            // A column counts once more than 10 pixels differ, so a few stray pixels do not pass
            // for a new look.
            distinct += differences > 10 ? 1 : 0;
            // Calling an empty std::function would throw, so rows without a probe are skipped.
            if (rows[r].probe) {
                rows[r].probe(sheet, cell, c);
            }
        }
        if (rows[r].interactive) {
            // Two of hover, pressed and disabled must differ from normal. The check box row can
            // reach 3, since its looks 1, 1 and 3 all differ from look 0, although hover and
            // pressed are alike.
            EXPECT_GE(distinct, 2);
        }
    }
}

}  // namespace
