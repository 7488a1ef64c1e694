// Paints every button kind in each of its states on one labelled sheet and
// keeps it as Buttons.png in the build folder, for a person to look at. The
// test itself checks that every cell received ink and that the states of a
// row do not all look the same.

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

// Number of columns on the sheet; each ButtonRow lists one Drive per column.
constexpr int kButtonStates = 5;

// A 4-frame strip of 24 x 24 skins: border and face per state.
test::Bytes SkinStrip() {
    // The column picks the frame and the remainder the place inside it: x = 50 gives frame 2 and
    // fx = 2, which at y = 10 is the face colour 0xFF9CC2F0.
    return test::MakePng(96, 24, [](int x, int y) -> std::uint32_t {
        const int frame = x / 24;
        const int fx = x % 24;
        const std::uint32_t faces[4] = {0xFFE8EEF6u, 0xFFCFE2FAu, 0xFF9CC2F0u, 0xFFE6E6E6u};
        const std::uint32_t borders[4] = {0xFF2060A0u, 0xFF1E78D2u, 0xFF104A86u, 0xFFB4B4B4u};
        const bool border = fx < 1 || y < 1 || fx > 22 || y > 22;
        const bool corner = (fx < 2 || fx > 21) && (y < 2 || y > 21);
        // Corners are tested before the border because the 2 x 2 corner blocks include border
        // pixels; they must come out transparent to give the skin its rounded look.
        if (corner) {
            return 0x00000000u;
        }
        return border ? borders[frame] : faces[frame];
    });
}

// A small up-arrow icon.
test::Bytes ArrowIcon() {
    return test::MakePng(16, 16, [](int x, int y) -> std::uint32_t {
        // The head widens by one pixel on each side per row: y = 2 is still empty, y = 3 covers x
        // 7 to 8, and y = 8 covers x 2 to 13. The shaft then continues from y = 9, four pixels
        // wide.
        const bool head = y >= 2 && y < 9 && x >= 8 - (y - 2) && x <= 7 + (y - 2);
        const bool shaft = y >= 9 && y < 15 && x >= 6 && x <= 9;
        return (head || shaft) ? 0xFFD03030u : 0x00000000u;
    });
}

// What Apply does to a control before its second paint. Normal and HintOnly both leave it
// untouched; HintOnly, Reveal, HoverTitle and PressTitle are used by the hidebtn row, whose title
// is a target of its own inside the control.
enum class Drive {
    Normal,
    Hover,
    HoverSettled,
    Press,
    Disable,
    HalfFade,
    HintOnly,
    Reveal,
    HoverTitle,
    PressTitle
};

// One line of the sheet: the tag and attributes go into the layout text unchanged, and columns[c]
// is the Drive applied in column c.
struct ButtonRow {
    const wchar_t* label;
    const wchar_t* tag;
    const wchar_t* attributes;
    Drive columns[kButtonStates];
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Rows without a fade repeat Normal in the last column, which therefore adds nothing
// to the count of differing looks. The image names must match the files SetUp writes.
const std::vector<ButtonRow>& ButtonRows() {
    static const std::vector<ButtonRow> rows = {
        {L"button",
         L"button",
         LR"(title="確定" image="skin.png" img_frame_side="3" crtext="FF203040")",
         {Drive::Normal, Drive::Hover, Drive::Press, Drive::Disable, Drive::Normal}},
        {L"imgbtn (fade)",
         L"imgbtn",
         LR"(title="買進" image="skin.png" img_frame_side="3")",
         {Drive::Normal, Drive::HoverSettled, Drive::Press, Drive::Disable, Drive::HalfFade}},
        {L"button + icon",
         L"button",
         LR"(title="上漲" img-btn="arrow.png" hover-background="FFE0F0FF" focus-background="FFB8D8F8")",
         {Drive::Normal, Drive::Hover, Drive::Press, Drive::Disable, Drive::Normal}},
        {L"textbtn",
         L"textbtn",
         LR"(title="自選股清單" align="center" valign="middle")",
         {Drive::Normal, Drive::Hover, Drive::Press, Drive::Disable, Drive::Normal}},
        {L"textbtn marker",
         L"textbtn",
         LR"(title="成交明細" text_type="1" text_crline="FFFFE7A0" mode="hover-bold" valign="middle")",
         {Drive::Normal, Drive::Hover, Drive::Press, Drive::Disable, Drive::Normal}},
        {L"txtbkbtn",
         L"txtbkbtn",
         LR"(title="下單" arc="3" crborder="FF3A3A3A" crfill="FF202020" crhoverborder="FFFFB600" crhoverfill="FFFFD060" crbtndnborder="FFC08000" crbtndnfill="FFFFB600")",
         {Drive::Normal, Drive::Hover, Drive::Press, Drive::Disable, Drive::Normal}},
        {L"tagbtn",
         L"tagbtn",
         LR"(title="#半導體" fontwidth="13")",
         {Drive::Normal, Drive::Hover, Drive::Press, Drive::Disable, Drive::Normal}},
        {L"linkbtn",
         L"linkbtn",
         LR"(title="公開資訊觀測站" href="https://example.com" valign="middle")",
         {Drive::Normal, Drive::Hover, Drive::Press, Drive::Disable, Drive::Normal}},
        {L"hidebtn",
         L"hidebtn",
         LR"(text="密碼:" title="顯示")",
         {Drive::HintOnly, Drive::Reveal, Drive::HoverTitle, Drive::PressTitle, Drive::HintOnly}},
    };
    return rows;
}

// Column headings for the whole sheet. What a cell really shows is decided by the row's columns
// array: the last heading describes the imgbtn row, and the hidebtn row has its own set of states.
const wchar_t* const kButtonStateNames[kButtonStates] = {L"normal", L"hover", L"pressed", L"disabled",
                                                         L"fade half way"};

// Swaps the real button into the "button" slot for the length of a test and provides the two
// images the rows refer to.
class ButtonSheetUiTest : public testsupport::ControlWindowTest {
protected:
    // The base class sets up first. The slot must be claimed before a layout is loaded, or the
    // "button" rows would be built as the test double; the images are likewise written before any
    // layout names them.
    void SetUp() override {
        ControlWindowTest::SetUp();
        ASSERT_TRUE(DuiClaimControlSlot(DuiControlTable::Builtin, &CDuiButton::GetClassNameStatic,
                                        &DuiCreateByName<CDuiButton>));
        DuiSystem::Release();
        m_folder.Write("skin.png", test::AsString(SkinStrip()));
        m_folder.Write("arrow.png", test::AsString(ArrowIcon()));
    }
    // The base class tears down first, and the slot goes back to the test double after that, so
    // later tests see the table as they expect it.
    void TearDown() override {
        ControlWindowTest::TearDown();
        DuiClaimControlSlot(DuiControlTable::Builtin, &testsupport::TestButton::GetClassNameStatic,
                            &DuiCreateByName<testsupport::TestButton>);
        DuiSystem::Release();
    }

    // Puts the control into the state of the column.
    static void Apply(CControlBase* control, Drive drive, const RECT& cell) {
        CPoint centre((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        // The text of a link may cover just part of its cell, so the pointer aims at the middle of
        // the text and not of the cell. The rectangle comes from the control's last paint, so
        // Apply must run after one.
        if (auto* link = dynamic_cast<CLinkButton*>(control)) {
            centre = link->GetTextRect().CenterPoint();
        }
        CPoint title = centre;
        // A point near the top-left corner of the cell, used by Reveal to enter the hide button
        // away from the title's centre.
        CPoint hint(cell.left + 3, cell.top + 5);
        if (auto* hide = dynamic_cast<CHideButton*>(control)) {
            title = hide->GetTitleRect().CenterPoint();
        }
        switch (drive) {
            case Drive::Normal:
            case Drive::HintOnly:
                break;
            case Drive::Hover:
                control->OnControlMouseMove(0, centre);
                break;
            case Drive::Press:
                // The pointer moves in before the button goes down, as it would with a real mouse.
                // No button-up follows, so the control is painted while still held.
                control->OnControlMouseMove(0, centre);
                control->OnControlLButtonDown(0, centre);
                break;
            case Drive::Disable:
                control->SetControlDisable(TRUE);
                break;
            case Drive::HoverSettled:
                control->OnControlMouseMove(0, centre);
                // Runs the fade by hand until the timer reports that it has finished. The limit of
                // 20 ticks keeps a fade that never ends from hanging the test.
                for (int tick = 0; tick < 20 && control->OnControlTimer(); ++tick) {
                }
                break;
            case Drive::HalfFade:
                // The same move as HoverSettled but without any timer ticks, so the fade is caught
                // at its first step.
                control->OnControlMouseMove(0, centre);
                break;  // starts half way
            case Drive::Reveal:
                control->OnControlMouseMove(0, hint);
                break;
            case Drive::HoverTitle:
                control->OnControlMouseMove(0, title);
                break;
            case Drive::PressTitle:
                control->OnControlMouseMove(0, title);
                control->OnControlLButtonDown(0, title);
                break;
        }
    }
};

TEST_F(ButtonSheetUiTest, EveryButtonInItsStates) {
    // The test runs in four passes: build one layout with all cells, draw headings and grid, paint
    // each control in its state, then save and compare the pixels.
    const std::vector<ButtonRow>& rows = ButtonRows();
    std::wstring layout = L"<layout>";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < kButtonStates; ++c) {
            RECT cell = SheetCellRect(static_cast<int>(r), c);
            if (std::wstring(rows[r].tag) == L"tagbtn") {
                cell.bottom = cell.top + 24;  // the pill is 20 high
            }
            // Each control is named after its place, such as r0c2 for the third column of the
            // first row; the paint loop below finds it by that name.
            layout += L"<" + std::wstring(rows[r].tag) + L" name=\"r" + std::to_wstring(r) + L"c" +
                      std::to_wstring(c) + L"\" " + rows[r].attributes + L" pos=\"" +
                      std::to_wstring(cell.left) + L"," + std::to_wstring(cell.top) + L"," +
                      std::to_wstring(cell.right) + L"," + std::to_wstring(cell.bottom) + L"\"/>";
        }
    }
    layout += L"</layout>";
    // The dialog gets its size before the layout is loaded. The 9 is the number of rows in
    // ButtonRows and has to follow that table.
    m_dialog->SetRect(0, 0, kSheetLabelWidth + kButtonStates * kSheetCellWidth,
                      kSheetHeaderHeight + 9 * kSheetCellHeight);
    m_dialog->LoadLayout(layout.c_str());

    const int width = kSheetLabelWidth + kButtonStates * kSheetCellWidth;
    const int height = kSheetHeaderHeight + static_cast<int>(rows.size()) * kSheetCellHeight;
    PixelCanvas sheet(width, height, kPaper);
    {
        // The inner block destroys the Graphics object before the controls start to paint on the
        // same canvas.
        Gdiplus::Graphics graphics(sheet.Dc());
        const Gdiplus::Font font(L"微軟正黑體", 12, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        const Gdiplus::SolidBrush ink(Gdiplus::Color(0xFF505050u));
        const Gdiplus::Pen grid(Gdiplus::Color(0xFFC8C8C8u), 1.0f);
        for (int c = 0; c < kButtonStates; ++c) {
            graphics.DrawString(
                kButtonStateNames[c], -1, &font,
                Gdiplus::PointF(static_cast<float>(kSheetLabelWidth + c * kSheetCellWidth + 10), 4.0f), &ink);
        }
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const int top = kSheetHeaderHeight + static_cast<int>(r) * kSheetCellHeight;
            graphics.DrawString(rows[r].label, -1, &font, Gdiplus::PointF(6.0f, top + 20.0f), &ink);
            graphics.DrawLine(&grid, 0, top, width, top);
        }
    }

    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < kButtonStates; ++c) {
            const RECT cell = SheetCellRect(static_cast<int>(r), c);
            // The name is put together exactly as in the layout text above. A missing control ends
            // the test here, before it would be used.
            CControlBase* control = m_dialog->Find(CString(L"r") + std::to_wstring(r).c_str() + L"c" +
                                                   std::to_wstring(c).c_str());
            ASSERT_NE(control, nullptr) << r << "," << c;
            Paint(control, sheet);  // first paint: the hit areas of the link and hide buttons
            // The state is applied between two paints: the first supplies the rectangles Apply
            // aims at, the second shows the result.
            Apply(control, rows[r].columns[c], cell);
            Paint(control, sheet);
        }
    }

    const std::string path =
        (std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path() / "Buttons.png").string();
    // The picture is saved before the pixel checks, so a failing look can still be inspected on
    // the sheet.
    ASSERT_TRUE(sheet.SavePng(path)) << path;

    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Counts the columns that differ from column 0, not the number of different looks among
        // all five. Column 0 is compared with itself and never counts.
        int distinct = 0;
        for (int c = 0; c < kButtonStates; ++c) {
            const RECT cell = SheetCellRect(static_cast<int>(r), c);
            EXPECT_GT(sheet.CountNot(cell, kPaper), 20) << platform::ToUtf8(rows[r].label) << " column " << c;
            const RECT first = SheetCellRect(static_cast<int>(r), 0);
            int differences = 0;
            for (int y = 0; y < cell.bottom - cell.top; ++y) {
                for (int x = 0; x < cell.right - cell.left; ++x) {
                    // The comparison adds 0 or 1 per pixel. Both cells are walked with the same
                    // offsets, so equal drawings match wherever they lie on the sheet.
                    differences +=
                        sheet.At(cell.left + x, cell.top + y) != sheet.At(first.left + x, first.top + y);
                }
            }
            // Up to 10 differing pixels are treated as the same look.
            distinct += differences > 10 ? 1 : 0;
        }
        // For the plain button row, hover, pressed and disabled can count while the last column
        // repeats normal; two of those three must stand out.
        EXPECT_GE(distinct, 2) << platform::ToUtf8(rows[r].label);
    }
}

}  // namespace
