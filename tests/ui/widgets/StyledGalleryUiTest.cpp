// Paints every styled button in its normal, hover, pressed and disabled looks,
// once in the standard (dark) and once in the light theme, and keeps the
// sheets as StyledDark.png and StyledLight.png in the build folder for a
// person to look at. Every cell must receive ink, every row must change with
// the state and with the theme, and the rows with a solid shape are probed
// for the token colour each state must show.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/centres/ColorCenter.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Encoding.h"
#include "support/StyledWidgetsKit.h"

using test::PixelCanvas;
using testsupport::NearColor;
using testsupport::TokenColor;

namespace {

// The buttons start right of this strip and below the header, so the row labels and column names
// are drawn outside the rectangles that Check samples.
constexpr int kLabelWidth = 170;
constexpr int kHeaderHeight = 24;
// A cell must stay larger than the biggest button in it: the widest is 100 plus the 10 pixel
// inset, the tallest 30. Otherwise neighbouring buttons would overlap and count as each other's
// ink.
constexpr int kCellWidth = 150;
constexpr int kCellHeight = 48;
constexpr int kColumns = 4;
// The order is fixed: PaintSheet drives a control by its column index (1 hover, 2 pressed, 3
// disabled), and Row::looks is indexed the same way.
const wchar_t* const kColumnNames[kColumns] = {L"normal", L"hover", L"pressed", L"disabled"};

// Where a row is probed and what each state must show there: a token drawn
// opaque, a token at a quarter of its alpha over the paper, or the paper.
struct Look {
    const wchar_t* token = nullptr;  // null: the paper
    // Read only when a token is set; a null token means plain paper whatever this says.
    bool quarter = false;
};

// The three strings are borrowed, not owned, so they must be literals or live in static storage
// for as long as Rows() is in use. Rows listed without a probe keep the negative default and are
// not tested for colour.
struct Row {
    const wchar_t* label;
    const wchar_t* tag;
    const wchar_t* attributes;
    int width;
    int height;
    POINT probe{-1, -1};  // from the button's top-left; none when negative
    // One entry per column, in the order of kColumnNames. Entries left out stay at paper.
    Look looks[kColumns] = {};
};

Look Solid(const wchar_t* token) {
    return Look{token, false};
}
Look Quarter(const wchar_t* token) {
    return Look{token, true};
}

// Built once, on the first call, and shared by both themes. A row's index gives its place on the
// sheet and the names of its controls, so PaintSheet, Check and the theme comparison must all read
// the same list in the same order.
const std::vector<Row>& Rows() {
    // Static, so the lambda below can use it without a capture.
    static const Look paper{};
    static const std::vector<Row> rows = [] {
        // A row with paper in all four looks, such as the border types, is probed where no fill
        // may appear in any state; its state changes must then show elsewhere in the button. The
        // probe y is half the height: 15 of 30, 14 of 28.
        std::vector<Row> list = {
            {L"round solid-blue",
             L"round_button",
             LR"(btn-type="solid-blue" title="確定")",
             100,
             30,
             {6, 15},
             {Solid(L"按鈕 Button/Blue/Default"), Solid(L"按鈕 Button/Blue/Hover"),
              Solid(L"按鈕 Button/Blue/Actived"), Solid(L"按鈕 Button/Blue/Disabled")}},
            {L"round border-blue",
             L"round_button",
             LR"(btn-type="border-blue" title="取消")",
             100,
             30,
             {6, 15},
             {paper, paper, paper, paper}},
            {L"round solid-gray",
             L"round_button",
             LR"(btn-type="solid-gray" title="確定")",
             100,
             30,
             {6, 15},
             {Solid(L"按鈕 Button/Gray/Default"), Solid(L"按鈕 Button/Gray/Hover"),
              Solid(L"按鈕 Button/Gray/Actived"), Solid(L"按鈕 Button/Gray/Disabled")}},
            {L"round border-gray",
             L"round_button",
             LR"(btn-type="border-gray" title="取消")",
             100,
             30,
             {6, 15},
             {paper, paper, paper, paper}},
            {L"round solid-red",
             L"round_button",
             LR"(btn-type="solid-red" title="刪除")",
             100,
             30,
             {6, 15},
             {Solid(L"按鈕 Button/Delete/Default"), Solid(L"按鈕 Button/Delete/Hover"),
              Solid(L"按鈕 Button/Delete/Actived"), Solid(L"按鈕 Button/Delete/Disabled")}},
            {L"tag blue",
             L"tag_button",
             LR"(btn-type="blue" title="更多")",
             100,
             28,
             {8, 14},
             {paper, Solid(L"按鈕 Button/TextButton/Hover_Background"),
              Solid(L"按鈕 Button/TextButton/Actived_Background"), paper}},
            {L"tag yellow",
             L"tag_button",
             LR"(btn-type="yellow" title="熱門")",
             100,
             28,
             {8, 14},
             {paper, Solid(L"按鈕 Button/Tag/Hover"), Solid(L"按鈕 Button/Tag/Actived"), paper}},
            {L"tag calendar",
             L"tag_button",
             LR"(btn-type="calendar" title="2026")",
             100,
             28,
             {8, 14},
             {paper, Solid(L"按鈕 Button/TextButton/Hover_Background"),
              Solid(L"按鈕 Button/TextButton/Default"), paper}},
            {L"page_switch border",
             L"page_switch",
             LR"(btn-type="border-right")",
             28,
             28,
             {4, 14},
             {Solid(L"標誌 Icon/Default"), Solid(L"標誌 Icon/Hover"), Solid(L"標誌 Icon/Focused"),
              Solid(L"標誌 Icon/Disabled")}},
            {L"page_switch solid",
             L"page_switch",
             LR"(btn-type="solid-left")",
             28,
             28,
             {4, 14},
             {paper, paper, paper, paper}},
            {L"navigation_bar",
             L"navigation_bar",
             LR"(btn-type="left")",
             28,
             28,
             {2, 2},
             {Solid(L"外框 Outline/Outline_1"), Solid(L"標誌 Icon/Hover"), Solid(L"標誌 Icon/Focused"),
              Solid(L"標誌 Icon/Disabled_reverse")}},
            {L"arrow_button", L"arrow_button", LR"(btn-type="DownArrow")", 28, 28},
            {L"split_button 3", L"split_button", LR"(btn-type="3")", 28, 24},
            {L"split_button setting", L"split_button", LR"(btn-type="setting")", 28, 24},
        };
        const wchar_t* const discs[] = {L"exit", L"minimize", L"origin-size", L"maximize",
                                        L"more", L"less",     L"setting",     L"skin"};
        // Rows keep only c_str() pointers into these strings, so the vector is static to outlive
        // this lambda.
        static std::vector<std::wstring> attributes;
        // Growing past the reserved capacity would move the strings and could leave earlier rows
        // with dangling pointers. The loops below add 8 + 4 + 11 = 23 entries; raise the 40 before
        // adding more than it holds.
        attributes.reserve(40);
        for (const wchar_t* type : discs) {
            attributes.push_back(std::wstring(L"btn-type=\"") + type + L"\"");
            list.push_back({type,
                            L"window_button",
                            attributes.back().c_str(),
                            25,
                            25,
                            {2, 12},
                            {paper, Quarter(L"標誌 Icon/Default"), Quarter(L"標誌 Icon/Default"), paper}});
        }
        // These types expect the On_Primary token at a quarter on hover and press, where the plain
        // ones expect Icon/Default.
        for (const wchar_t* type :
             {L"exit-primary", L"minimize-primary", L"origin-size-primary", L"maximize-primary"}) {
            attributes.push_back(std::wstring(L"btn-type=\"") + type + L"\"");
            list.push_back(
                {type,
                 L"window_button",
                 attributes.back().c_str(),
                 25,
                 25,
                 {2, 12},
                 {paper, Quarter(L"標誌 Icon/On_Primary"), Quarter(L"標誌 Icon/On_Primary"), paper}});
        }
        // Counts 1 to 10 give split01 to split10, and 11 stands for mode-setting, which shares the
        // same size and looks.
        for (int split = 1; split <= 11; ++split) {
            // This buffer is gone after each pass, so the row cannot point at it; the label is
            // copied into a static vector first.
            wchar_t type[16];
            if (split == 11) {
                swprintf(type, 16, L"mode-setting");
            } else {
                swprintf(type, 16, L"split%02d", split);
            }
            attributes.push_back(std::wstring(L"btn-type=\"") + type + L"\"");
            static std::vector<std::wstring> labels;
            // Runs on every pass but only allocates on the first. The 11 labels fit in 16, so
            // pointers handed out earlier stay valid.
            labels.reserve(16);
            labels.push_back(type);
            list.push_back({labels.back().c_str(),
                            L"window_button",
                            attributes.back().c_str(),
                            32,
                            25,
                            {2, 12},
                            {paper, Quarter(L"標誌 Icon/Default"), Quarter(L"標誌 Icon/Default"), paper}});
        }
        // The rows here with only five values have no probe: they are still checked for ink, for
        // change with the state and for change with the theme, but not for a token colour.
        const std::vector<Row> icons = {
            {L"addbtn_button", L"addbtn_button", L"", 25, 25},
            {L"add_button", L"add_button", L"", 20, 20},
            {L"delete_button", L"delete_button", L"", 25, 25},
            {L"setting_button", L"setting_button", L"", 25, 25},
            {L"openwindow_button", L"openwindow_button", L"", 25, 25},
            {L"lock_button",
             L"lock_button",
             L"",
             25,
             25,
             {12, 16},
             {Solid(L"標誌 Icon/Default"), Solid(L"標誌 Icon/Hover"), Solid(L"文字 Text/Yellow"),
              Solid(L"標誌 Icon/Disabled")}},
            {L"clean_button",
             L"clean_button",
             L"",
             25,
             25,
             {7, 12},
             {Solid(L"標誌 Icon/Default"), Solid(L"標誌 Icon/Hover"), Solid(L"標誌 Icon/Focused"),
              Solid(L"標誌 Icon/Disabled")}},
        };
        list.insert(list.end(), icons.begin(), icons.end());
        return list;
    }();
    return rows;
}

// Gives a button's place on the sheet, used both to lay it out and to sample it, so the two cannot
// drift apart. The button sits 10 pixels into its cell and is centred vertically. Row 0, column 1,
// size 100 by 30: left 170 + 150 + 10 = 330, top 24 + (48 - 30) / 2 = 33, so the rectangle is
// 330,33 to 430,63.
RECT ButtonRect(std::size_t row, int column, const Row& r) {
    const int left = kLabelWidth + column * kCellWidth + 10;
    const int top = kHeaderHeight + static_cast<int>(row) * kCellHeight + (kCellHeight - r.height) / 2;
    return RECT{left, top, left + r.width, top + r.height};
}

// Mixes channel by channel with integer division that rounds down. The alpha byte of both inputs
// is ignored and the result is opaque. A channel of 200 over paper 28 at alpha 63 gives (200 * 63
// + 28 * 192) / 255 = 70.
std::uint32_t Blend(std::uint32_t colour, std::uint32_t paper, int alpha) {
    std::uint32_t out = 0xFF000000u;
    for (int shift : {0, 8, 16}) {
        const int c = static_cast<int>((colour >> shift) & 0xFF);
        const int p = static_cast<int>((paper >> shift) & 0xFF);
        out |= static_cast<std::uint32_t>((c * alpha + p * (255 - alpha)) / 255) << shift;
    }
    return out;
}

// For each theme the test calls PaintSheet, then Save, then Check. The sheets are plain pixels
// owned by the caller, so the dark one can still be compared after its controls have been replaced
// by the light ones.
class StyledGalleryUiTest : public testsupport::StyledWidgetTest {
protected:
    // Builds, drives and paints the whole sheet in a theme.
    std::unique_ptr<PixelCanvas> PaintSheet(int theme, std::uint32_t paper, std::uint32_t ink) {
        // The theme is set before the controls are loaded and painted. The old layout is cleared
        // because the second sheet uses the same control names again.
        SetTheme(theme);
        ClearLayout();
        const std::vector<Row>& rows = Rows();
        std::wstring layout = L"<layout>";
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const RECT rc = ButtonRect(r, c, rows[r]);
                // Controls are named by row and column, such as r12c3, which is how the paint loop
                // finds them again.
                layout += L"<" + std::wstring(rows[r].tag) + L" name=\"r" + std::to_wstring(r) + L"c" +
                          std::to_wstring(c) + L"\" " + rows[r].attributes + L" pos=\"" +
                          std::to_wstring(rc.left) + L"," + std::to_wstring(rc.top) + L"," +
                          std::to_wstring(rc.right) + L"," + std::to_wstring(rc.bottom) + L"\"/>";
            }
        }
        layout += L"</layout>";
        const int width = kLabelWidth + kColumns * kCellWidth;
        const int height = kHeaderHeight + static_cast<int>(rows.size()) * kCellHeight;
        // The dialog gets the size of the canvas, so a control's rectangle and its pixels on the
        // sheet share the same coordinates.
        m_dialog->SetRect(0, 0, width, height);
        m_dialog->LoadLayout(layout.c_str());

        auto sheet = std::make_unique<PixelCanvas>(width, height, paper);
        {
            // The inner block destroys the Graphics object before the controls paint on the same
            // device context, so the text is finished by then.
            Gdiplus::Graphics graphics(sheet->Dc());
            const Gdiplus::Font font(L"微軟正黑體", 12, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
            const Gdiplus::SolidBrush brush{Gdiplus::Color(ink)};
            for (int c = 0; c < kColumns; ++c) {
                graphics.DrawString(
                    kColumnNames[c], -1, &font,
                    Gdiplus::PointF(static_cast<float>(kLabelWidth + c * kCellWidth + 10), 4.0f), &brush);
            }
            for (std::size_t r = 0; r < rows.size(); ++r) {
                const float top = static_cast<float>(kHeaderHeight + static_cast<int>(r) * kCellHeight);
                graphics.DrawString(rows[r].label, -1, &font, Gdiplus::PointF(6.0f, top + 16.0f), &brush);
            }
        }
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < kColumns; ++c) {
                CControlBase* control = m_dialog->Find(CString(L"r") + std::to_wstring(r).c_str() + L"c" +
                                                       std::to_wstring(c).c_str());
                EXPECT_NE(control, nullptr) << platform::ToUtf8(rows[r].label);
                // A missing control fails the test but does not stop it, so the rest of the sheet
                // is still painted and saved.
                if (control == nullptr) {
                    continue;
                }
                const RECT rc = control->GetRect();
                const CPoint centre((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
                // The pressed column also gets the mouse move first, so the press arrives on a
                // button the mouse is already over.
                if (c == 1 || c == 2) {
                    control->OnMouseMove(0, centre);
                }
                if (c == 2) {
                    // No button-up follows, so the control is painted while it is still held down.
                    control->OnLButtonDown(MK_LBUTTON, centre);
                }
                if (c == 3) {
                    control->SetControlDisable(TRUE);
                }
                Paint(control, *sheet);
            }
        }
        return sheet;
    }

    static void Save(const PixelCanvas& sheet, const char* name) {
        // The picture goes into the parent of the program directory.
        const std::string path = (std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path() / name).string();
        EXPECT_TRUE(sheet.SavePng(path)) << path;
    }

    static void Check(const PixelCanvas& sheet, int theme, std::uint32_t paper) {
        const std::vector<Row>& rows = Rows();
        // Failures are reported with EXPECT and the loop goes on, so one run lists every bad row
        // and state; the traces name the row and the column.
        for (std::size_t r = 0; r < rows.size(); ++r) {
            SCOPED_TRACE(platform::ToUtf8(rows[r].label));
            // The normal cell is the reference that the other states are compared with.
            const RECT first = ButtonRect(r, 0, rows[r]);
            int distinct = 0;
            for (int c = 0; c < kColumns; ++c) {
                SCOPED_TRACE(platform::ToUtf8(kColumnNames[c]));
                const RECT cell = ButtonRect(r, c, rows[r]);
                EXPECT_GT(sheet.CountNot(cell, paper), 10);
                int differences = 0;
                for (int y = 0; y < rows[r].height; ++y) {
                    for (int x = 0; x < rows[r].width; ++x) {
                        // Compares pixels at the same offset within the two cells, adding one for
                        // each that differs.
                        differences +=
                            sheet.At(cell.left + x, cell.top + y) != sheet.At(first.left + x, first.top + y);
                    }
                }
                // More than 5 differing pixels make a state distinct. Column 0 is compared with
                // itself and never counts. This must come before the probe test below, whose
                // continue would skip it.
                distinct += differences > 5 ? 1 : 0;
                if (rows[r].probe.x < 0) {
                    continue;
                }
                const Look& look = rows[r].looks[c];
                // The probe is relative to the button: 6,15 in row 0, column 1 reads sheet pixel
                // 336,48.
                const std::uint32_t pixel = sheet.At(cell.left + rows[r].probe.x, cell.top + rows[r].probe.y);
                std::uint32_t expected = paper;
                if (look.token != nullptr) {
                    const std::uint32_t colour = TokenColor(look.token, theme);
                    // 63 of 255 is about a quarter.
                    expected = look.quarter ? Blend(colour, paper, 63) : colour;
                }
                EXPECT_TRUE(NearColor(pixel, expected, 4)) << std::hex << pixel << " expected " << expected;
            }
            // Two of the three driven states must differ from normal. They are not compared with
            // each other, since hover and pressed may share a look, as in the window_button rows.
            EXPECT_GE(distinct, 2);
        }
    }
};

TEST_F(StyledGalleryUiTest, EveryStyledButtonInBothThemes) {
    const std::uint32_t darkPaper = 0xFF1C1F24u;
    const std::uint32_t lightPaper = 0xFFF6F6F6u;
    const auto dark = PaintSheet(CColorCenter::kStandardTheme, darkPaper, 0xFFD0D0D0u);
    // Saved before Check runs, so the picture is there to look at whatever the checks find.
    Save(*dark, "StyledDark.png");
    Check(*dark, CColorCenter::kStandardTheme, darkPaper);
    const auto light = PaintSheet(CColorCenter::kLightTheme, lightPaper, 0xFF404040u);
    Save(*light, "StyledLight.png");
    Check(*light, CColorCenter::kLightTheme, lightPaper);

    // The themes differ in every row's normal look, beyond the paper.
    const std::vector<Row>& rows = Rows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const RECT cell = ButtonRect(r, 0, rows[r]);
        int differentInk = 0;
        for (int y = cell.top; y < cell.bottom; ++y) {
            for (int x = cell.left; x < cell.right; ++x) {
                const bool darkInk = dark->At(x, y) != darkPaper;
                const bool lightInk = light->At(x, y) != lightPaper;
                // Only pixels inked in both sheets count. Without that, the different papers
                // alone, or a shape that is present in just one theme, would pass as a colour
                // change.
                differentInk += darkInk && lightInk && dark->At(x, y) != light->At(x, y);
            }
        }
        EXPECT_GT(differentInk, 3) << platform::ToUtf8(rows[r].label);
    }
}

}  // namespace
