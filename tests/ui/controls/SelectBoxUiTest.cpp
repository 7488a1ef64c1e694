// The select box driven through the headless window: hover and selection
// of colour and picture cells with the record each choice sends, the grid's
// geometry and outlines, a grid without cells; and the skin chooser, built
// from the shipped layout, showing its picture and colour grids and passing
// a colour choice to its dialog.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/mfc/Wnd.h"
#include "platform/window/Window.h"
#include "support/ColourProbes.h"
#include "support/ControlWindowTest.h"
#include "support/MadeUpImages.h"
#include "ui/controls/SelectBox.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DlgSkin.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiSystem.h"

using test::PixelCanvas;
using testsupport::Channel;
using testsupport::kWhite;

namespace {

// Loads small layouts into a headless dialog, moves and clicks the mouse through Display(), then
// paints the control into an in-memory canvas and judges it by single pixels. Choices are read
// from a recorder put on the dialog in place of the fixture's own handler, which must be put back
// before the local recorder goes out of scope. Hover comes before choice throughout, so a click is
// preceded by a move to the same point. The chooser part has its own fixture: it writes a program
// folder, starts the toolkit and answers the skin questions from a store that the test then reads.
constexpr std::uint32_t kOutline = 0xFFFF00FFu;
// The lit channels are all 0xC0, so a tint takes them to 0x60, far outside the tolerance of
// IsTinted. A swatch of black would look the same tinted and plain.
const std::uint32_t kSwatches[5] = {0xFFC00000u, 0xFF00C000u, 0xFF0000C0u, 0xFFC0C000u, 0xFF00C0C0u};

// Half-black over the swatch, as the default hover tint gives.
bool IsTinted(std::uint32_t pixel, std::uint32_t swatch) {
    // Blue, green and red are compared and alpha is left out. For a 0xC0 channel half is 96, so 93
    // to 99 passes, while an untinted 192 is off by 96 and fails.
    for (int shift : {0, 8, 16}) {
        if (std::abs(Channel(pixel, shift) - Channel(swatch, shift) / 2) > 3) {
            return false;
        }
    }
    return true;
}

class SelectBoxUiTest : public testsupport::ControlWindowTest {
protected:
    // Clearing first lets one test load several layouts in turn under the same control name. The
    // cast gives null when the control found is not a select box, so callers assert the pointer
    // before using it.
    CSelectBox* LoadBox(const std::wstring& layout) {
        ClearLayout();
        return dynamic_cast<CSelectBox*>(Load(layout.c_str(), L"box"));
    }
    // The 3 x 3 colour grid of 100 x 100 at (10, 10): cells of 33, no margin,
    // five swatches.
    CSelectBox* LoadColourGrid() {
        // The alpha byte is masked off to get six hex digits, so 0xFFC00000 becomes "C00000". The
        // order of the items fixes the cells: item 3 lands in column 0 of row 1.
        std::wstring items;
        for (std::uint32_t swatch : kSwatches) {
            wchar_t text[16];
            std::swprintf(text, 16, L"%06X", swatch & 0xFFFFFF);
            items += L"<item color=\"" + std::wstring(text) + L"\"/>";
        }
        // The crselect value is the same colour as kOutline, which OutlinePixels looks for.
        return LoadBox(
            L"<layout><selectbox name=\"box\" row=\"3\" col=\"3\" crselect=\"FFFF00FF\" "
            L"pos=\"10,10,110,110\">" +
            items + L"</selectbox></layout>");
    }
    // The canvas is whitened first, since a tint or outline from an earlier step would otherwise
    // stay and be counted again.
    void PaintBox(CControlBase* box) {
        m_canvas.Fill(kWhite);
        Paint(box, m_canvas);
    }
    // The centre of cell (column, row) of a grid at (10, 10) with 33-pixel cells.
    static POINT CellCentre(int column, int row) { return POINT{10 + column * 33 + 16, 10 + row * 33 + 16}; }
    // Right and bottom are the next cell's left and top: cell (1, 0) is 43,10 to 76,43. An outline
    // must therefore stay inside its own cell to be credited to it alone.
    RECT CellRect(int column, int row) const {
        return RECT{10 + column * 33, 10 + row * 33, 10 + column * 33 + 33, 10 + row * 33 + 33};
    }
    // Matches the exact colour. No swatch, and no tinted swatch, equals it, so a count above zero
    // means an outline.
    int OutlinePixels(const RECT& cell) const {
        return m_canvas.Count(cell, [](std::uint32_t p) { return p == kOutline; });
    }
    PixelCanvas m_canvas{400, 300, kWhite};
};

// Copies each choice record during the call that carries it.
class ChoiceRecorder : public testsupport::RecordingHandler {
public:
    // Keeps a reference, so the vector must outlive the recorder.
    explicit ChoiceRecorder(std::vector<SelectBoxChoice>& out) : m_out(out) {}
    // Only message 1 from "box" with a record attached is copied, by value. Every message, copied
    // or not, still goes to the base handler, whose result is returned.
    LRESULT OnDuiMessage(UINT id, const CString& name, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (name == L"box" && message == 1 && lParam != 0) {
            m_out.push_back(*reinterpret_cast<const SelectBoxChoice*>(lParam));
        }
        return RecordingHandler::OnDuiMessage(id, name, message, wParam, lParam);
    }

private:
    std::vector<SelectBoxChoice>& m_out;
};

// Runs a table of mouse actions on one box and, after each, repaints and checks the tints, the
// outlines and the number of choices so far.
TEST_F(SelectBoxUiTest, ColourCellsAreHoveredAndChosenByTheMouse) {
    std::vector<SelectBoxChoice> choices;
    ChoiceRecorder recorder(choices);
    m_dialog->SetDuiHandler(&recorder);
    CSelectBox* box = LoadColourGrid();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetColorCount(), 5);

    // A press with no move over a cell first chooses nothing.
    box->OnControlLButtonDown(0, CPoint(CellCentre(1, 0)));
    EXPECT_TRUE(choices.empty());

    // The choices field is the running total after the step, not the number the step adds.
    struct Step {
        const char* what;
        std::function<void()> drive;
        std::vector<std::pair<int, int>> tinted;    // cells shown tinted (column, row)
        std::vector<std::pair<int, int>> outlined;  // cells shown outlined
        std::size_t choices;
    };
    auto move = [this](int column, int row) {
        const POINT p = CellCentre(column, row);
        Display().MoveMouse(Screen(p.x, p.y));
    };
    // The move is needed before the click, because a press chooses nothing until the pointer has
    // moved over a cell.
    auto click = [this](int column, int row) {
        const POINT p = CellCentre(column, row);
        Display().MoveMouse(Screen(p.x, p.y));
        Display().Click(Screen(p.x, p.y));
    };
    // The steps build on each other, so their order matters. The total stays 1 when the chosen
    // cell is clicked again and when (2, 2) is clicked, which would be index 8 while the swatches
    // end at index 4; it reaches 2 only at (0, 1).
    const std::vector<Step> steps = {
        {"at rest", [] {}, {}, {}, 0},
        {"over (1, 0)", [&] { move(1, 0); }, {{1, 0}}, {}, 0},
        {"over (0, 1)", [&] { move(0, 1); }, {{0, 1}}, {}, 0},
        {"click (1, 0)", [&] { click(1, 0); }, {}, {{1, 0}}, 1},
        {"over the chosen cell: no tint", [&] { move(1, 0); }, {}, {{1, 0}}, 1},
        {"click the chosen cell again", [&] { click(1, 0); }, {}, {{1, 0}}, 1},
        {"click (2, 2), a cell without a colour", [&] { click(2, 2); }, {}, {{1, 0}}, 1},
        {"click (0, 1)", [&] { click(0, 1); }, {}, {{0, 1}}, 2},
        {"over (2, 0), then out",
         [&] {
             // The second point lies right of and below the box, which ends at 110, so the hover
             // has to be dropped while the choice stays.
             move(2, 0);
             Display().MoveMouse(Screen(300, 250));
         },
         {},
         {{0, 1}},
         2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.drive();
        PaintBox(box);
        // Only the five cells with a colour can show a tint; index 4, for example, is column 1,
        // row 1. The outline loop below covers all nine cells.
        for (int index = 0; index < 5; ++index) {
            const int column = index % 3;
            const int row = index / 3;
            const POINT centre = CellCentre(column, row);
            const bool tinted = std::find(step.tinted.begin(), step.tinted.end(),
                                          std::make_pair(column, row)) != step.tinted.end();
            // Compared with the expected flag in both directions, so a tint on the wrong cell
            // fails as well as a missing one.
            EXPECT_EQ(IsTinted(m_canvas.At(centre.x, centre.y), kSwatches[index]), tinted) << index;
        }
        for (int column = 0; column < 3; ++column) {
            for (int row = 0; row < 3; ++row) {
                const bool outlined = std::find(step.outlined.begin(), step.outlined.end(),
                                                std::make_pair(column, row)) != step.outlined.end();
                EXPECT_EQ(OutlinePixels(CellRect(column, row)) > 0, outlined) << column << "," << row;
            }
        }
        EXPECT_EQ(choices.size(), step.choices);
    }
    // Stops here on a wrong count, as the lines below index the vector. The two choices are cell
    // (1, 0), swatch 1, and cell (0, 1), which is 1 * 3 + 0 = swatch 3.
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].kind, 1);
    EXPECT_EQ(static_cast<std::uint32_t>(choices[0].argb) & 0xFFFFFF, kSwatches[1] & 0xFFFFFF);
    EXPECT_EQ(static_cast<std::uint32_t>(choices[1].argb) & 0xFFFFFF, kSwatches[3] & 0xFFFFFF);
    EXPECT_EQ(box->GetSelectedColor().GetColor() & 0xFFFFFF, kSwatches[3] & 0xFFFFFF);
    // The recorder is a local, so the dialog must stop pointing at it before the test returns.
    m_dialog->SetDuiHandler(&m_handler);
}

// Three pictures are offered to a grid of two cells, then one is chosen by mouse and another
// replaced by index.
TEST_F(SelectBoxUiTest, PictureGridReportsTheIndexAndOutlinesTwoPixelsWide) {
    const std::uint32_t pictures[3] = {0xFF804020u, 0xFF208040u, 0xFF402080u};
    // The files are written before the layout that names them is loaded. They are solid, so the
    // centre pixel of a cell has the picture's colour however the picture is scaled.
    for (int i = 0; i < 3; ++i) {
        m_folder.Write("pic" + std::to_string(i) + ".png",
                       test::AsString(test::MakeSolidPng(40, 30, pictures[i])));
    }
    std::vector<SelectBoxChoice> choices;
    ChoiceRecorder recorder(choices);
    m_dialog->SetDuiHandler(&recorder);
    // The box is 66 x 33, which gives two cells of 33 x 33.
    CSelectBox* box = LoadBox(
        LR"(<layout><selectbox name="box" row="1" col="2" crselect="FFFF00FF"
        pos="10,10,76,43"><item image="pic0.png"/><item image="pic1.png"/><item image="pic2.png"/>
        </selectbox></layout>)");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsImageGrid());       // pictures make a picture grid without "image"
    EXPECT_EQ(box->GetPictureCount(), 2);  // the third has no cell
    PaintBox(box);
    EXPECT_EQ(m_canvas.At(10 + 16, 10 + 16), pictures[0]);
    EXPECT_EQ(m_canvas.At(10 + 33 + 16, 10 + 16), pictures[1]);

    Display().MoveMouse(Screen(10 + 33 + 16, 20));
    Display().Click(Screen(10 + 33 + 16, 20));
    ASSERT_EQ(choices.size(), 1u);
    // A picture choice has kind 0, carries opaque black as its colour and tells the picture by its
    // zero-based index.
    EXPECT_EQ(choices[0].kind, 0);
    EXPECT_EQ(static_cast<std::uint32_t>(choices[0].argb), 0xFF000000u);
    EXPECT_EQ(choices[0].pictureIndex, 1);
    EXPECT_EQ(box->GetSelectedPicture(), 1);
    PaintBox(box);
    // The outline of cell 1 (x 33..65 inside the control): 2 pixels wide.
    const int row = 10 + 16;
    int outlineColumns = 0;
    // Walks the middle row of the cell, x from 43 to 75, so it crosses the left and right sides of
    // the outline but not the top or bottom.
    for (int x = 10 + 33; x < 10 + 66; ++x) {
        outlineColumns += m_canvas.At(x, row) == kOutline ? 1 : 0;
    }
    EXPECT_EQ(outlineColumns, 4);  // two on each side
    // Replacing a picture by index, and an index that is not there.
    EXPECT_TRUE(box->SetItemImage(L"pic2.png", 0));
    EXPECT_FALSE(box->SetItemImage(L"pic2.png", 5));
    EXPECT_FALSE(box->SetItemImage(L"pic2.png", -1));  // the grid is full
    // A file that cannot be found is refused and leaves the cell as it was: the paint below still
    // shows pic2 in cell 0.
    EXPECT_FALSE(box->SetItemImage(L"missing.png", 0));
    PaintBox(box);
    EXPECT_EQ(m_canvas.At(10 + 16, 10 + 16), pictures[2]);
    m_dialog->SetDuiHandler(&m_handler);
}

// Checks the layout arithmetic at its edges: 101 - 3 * 33 leaves 2 pixels, one on each side, so
// the cells start at 11, 44 and 77.
TEST_F(SelectBoxUiTest, MarginsCentreTheGridAndAHoverCoversItsCellOnly) {
    // 101 x 101 in 3 x 3: cells of 33 and a margin of 1 on each side.
    CSelectBox* box = LoadBox(
        LR"(<layout><selectbox name="box" row="3" col="3" crframe="FF0000FF"
        pos="10,10,111,111"><item color="00C000"/></selectbox></layout>)");
    ASSERT_NE(box, nullptr);
    Display().MoveMouse(Screen(10 + 1 + 16, 10 + 1 + 16));
    EXPECT_EQ(box->GetHoverCell(), CPoint(0, 0));
    Display().MoveMouse(Screen(10, 10));  // in the margin: no cell
    EXPECT_EQ(box->GetHoverCell(), CPoint(-1, -1));
    // Goes back over the cell, since the move into the margin has cleared the hover and the tint
    // is checked next.
    Display().MoveMouse(Screen(10 + 1 + 16, 10 + 1 + 16));
    PaintBox(box);
    EXPECT_EQ(m_canvas.At(10, 40), kWhite);                   // the margin
    EXPECT_EQ(m_canvas.At(11, 40), 0xFF0000FFu);              // the grid's left line
    EXPECT_TRUE(IsTinted(m_canvas.At(12, 40), 0xFF00C000u));  // the cell's first column, tinted
    EXPECT_TRUE(IsTinted(m_canvas.At(43, 12), 0xFF00C000u));  // its last column
    EXPECT_EQ(m_canvas.At(44, 40), 0xFF0000FFu);              // the next line: not covered
}

// Covers three ways to end up without cells: no rows, a negative column count, and a box of 2 x 2
// pixels whose cells would be 2 / 3 = 0 wide. The item in the first layout is not counted, because
// no cell can hold it.
TEST_F(SelectBoxUiTest, GridWithoutCellsDrawsAndTakesNothing) {
    for (const wchar_t* layout :
         {LR"(<layout><selectbox name="box" row="0" col="3" pos="10,10,110,110">
                                    <item color="00C000"/></selectbox></layout>)",
          LR"(<layout><selectbox name="box" row="2" col="-1" pos="10,10,110,110"/></layout>)",
          LR"(<layout><selectbox name="box" row="3" col="3" pos="10,10,12,12"/></layout>)"}) {
        CSelectBox* box = LoadBox(layout);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetColorCount(), 0);
        Display().MoveMouse(Screen(11, 11));
        Display().Click(Screen(11, 11));
        EXPECT_EQ(box->GetSelectedCell(), CPoint(-1, -1));
        PaintBox(box);
        // The whole canvas is searched, not just the box, so a stray line or tint outside it fails
        // too.
        EXPECT_EQ(m_canvas.CountNot(RECT{0, 0, 400, 300}, kWhite), 0);
    }
    EXPECT_TRUE(MessagesOf(L"box").empty());
}

TEST_F(SelectBoxUiTest, RowsTimesColumnsStayWithinWhatAPersonCanPick) {
    // At most 65,536 cells: the larger count is cut first; a smaller count
    // past 256 cuts both to 256. Each cut is logged once.
    WriteIndex(
        "<res type=\"cfg\" name=\"logfile\" value=\"Log\\dui.log\"/>\n"
        "<res type=\"cfg\" name=\"logFileSize\" value=\"4096\"/>\n");
    // The cuts follow from 65,536: 65536 / 3 is 21845 and 65536 / 200 is 327, both rounded down.
    // With 8000 x 8000 the smaller count is past 256 as well, so both become 256. 256 x 256 is
    // exactly the limit and is neither cut nor logged.
    const struct {
        const wchar_t* rows;
        const wchar_t* columns;
        int cutRows, cutColumns;
        int lines;
    } cases[] = {
        {L"8000", L"8000", 256, 256, 1}, {L"1", L"100000", 1, 65536, 1}, {L"3", L"100000", 3, 21845, 1},
        {L"1000", L"200", 327, 200, 1},  {L"256", L"256", 256, 256, 0},  {L"3", L"3", 3, 3, 0},
    };
    // The log keeps growing over the cases, so the expected lines are added up rather than
    // compared case by case.
    int lines = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.rows) << " x " << std::wstring(c.columns));
        CSelectBox* box =
            LoadBox(LR"(<layout><selectbox name="box" crframe="FF000000" row=")" + std::wstring(c.rows) +
                    L"\" col=\"" + c.columns + LR"(" pos="10,10,290,290"/></layout>)");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetRowCount(), c.cutRows);
        EXPECT_EQ(box->GetColumnCount(), c.cutColumns);
        lines += c.lines;
        const std::string log = m_folder.ReadFile("Log/dui.log");
        int logged = 0;
        for (std::size_t at = log.find("at most 65536 cells"); at != std::string::npos;
             at = log.find("at most 65536 cells", at + 1)) {
            ++logged;
        }
        EXPECT_EQ(logged, lines);
    }
    // 8,000 x 8,000 in 280 x 280 pixels: 256 x 256 cells of one pixel, the
    // pointer's cell among them.
    CSelectBox* box = LoadBox(
        LR"(<layout><selectbox name="box" crframe="FF000000" row="8000" col="8000" pos="10,10,290,290"/></layout>)");
    ASSERT_NE(box, nullptr);
    PaintBox(box);
    // 280 - 256 leaves a margin of 12 on each side, so the grid runs from 22 to 278. More than
    // half of its 65,536 pixels must be drawn.
    EXPECT_GT(m_canvas.CountNot(RECT{22, 22, 278, 278}, kWhite), 256 * 256 / 2);
    Display().MoveMouse(Screen(10 + 12 + 200, 10 + 12 + 100));
    EXPECT_EQ(box->GetHoverCell(), CPoint(200, 100));
}

// ---- The skin chooser ------------------------------------------------------------------------------

// The application's skin store, as its first global handler answers the
// toolkit's "skin.wnd" questions.
class SkinStore : public CDuiHandler {
public:
    // Message 1 asks for the kind and returns 0 while nothing is stored; message 2 fetches the
    // colour, written only for kind 1; message 3 stores a choice. Storing another kind leaves the
    // old colour in place.
    LRESULT OnDuiMessage(UINT, const CString& name, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (name != L"skin.wnd") {
            return 0;
        }
        if (message == 1) {
            if (kind < 0) {
                return 0;
            }
            *reinterpret_cast<int*>(wParam) = kind;
            return 1;
        }
        if (message == 2) {
            if (kind == 1) {
                *reinterpret_cast<COLORREF*>(lParam) = colour;
            }
            return 1;
        }
        if (message == 3) {
            kind = static_cast<int>(wParam);
            if (kind == 1) {
                colour = static_cast<COLORREF>(lParam);
            }
            return 1;
        }
        return 0;
    }
    // Negative means nothing has been chosen yet.
    int kind = -1;
    COLORREF colour = 0;
};

// A file that cannot be opened gives an empty string, which SetUp turns into a failure.
std::string ShippedChooserLayout() {
    std::ifstream file(LUMORA_TEST_FIXTURES "/../../res/ui/QX/xml/dlg_skin.xml", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class SkinChooserGridsUiTest : public testsupport::HeadlessTest {
protected:
    // Writes the pictures, the index and the layout before the toolkit is created, so they are in
    // place whenever it reads them.
    void SetUp() override {
        HeadlessTest::SetUp();
        Display().SetScreen(1280, 800);
        std::string index =
            "<?xml version=\"1.0\"?><root><res type=\"xml\" name=\"dlg_skin\" file=\"xml\\dlg_skin.xml\"/>";
        for (int i = 0; i < 4; ++i) {
            const std::string name = "SKIN_PIC_" + std::to_string(i);
            index += "<res type=\"img\" name=\"" + name + "\" file=\"skins\\" + name + ".png\"/>";
            m_folder.Write("skins/" + name + ".png",
                           test::AsString(test::MakeSolidPng(60, 40, kPictures[i])));
        }
        m_folder.Write("xml/resource.xml", index + "</root>");
        const std::string layout = ShippedChooserLayout();
        ASSERT_FALSE(layout.empty());
        m_folder.Write("xml/dlg_skin.xml", layout);
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        m_store = new SkinStore();
        DuiSystem::AddDuiHandler(m_store);  // the toolkit owns it
    }
    // The dialogs and handlers go before the base fixture is taken down. The store goes with them,
    // so m_store must not be used afterwards.
    void TearDown() override {
        DuiSystem::ClearDialogsAndHandlers();
        HeadlessTest::TearDown();
    }
    POINT ToScreen(HWND hwnd, POINT client) {
        ::ClientToScreen(hwnd, &client);
        return client;
    }

    static constexpr std::uint32_t kPictures[4] = {0xFFA03030u, 0xFF30A030u, 0xFF3030A0u, 0xFFA0A030u};
    ToolkitProgramFolder m_folder;
    SkinStore* m_store = nullptr;
};

// Opens the chooser from a dialog's skin button, samples both pages and follows a colour choice
// into the store.
TEST_F(SkinChooserGridsUiTest, ShowsItsPictureAndColourGridsAndPassesAColourOn) {
    auto* dialog = new CDlgBase(102, nullptr, 1);
    dialog->SetXmlContent(
        LR"(<?xml version="1.0" encoding="utf-8"?>
        <dlg width="400" height="300"><base><button name="button.skin" pos="300,4,324,28"/></base></dlg>)");
    dialog->SetModeless(TRUE);
    DuiSystem::AddDuiDialog(dialog);
    ASSERT_TRUE(dialog->Create(102));
    dialog->ShowWindow(SW_SHOW);
    Display().RunUntilIdle();
    Display().Click(ToScreen(dialog->GetSafeHwnd(), POINT{312, 16}));
    // The chooser is expected with its top left 95 pixels left of the button's left edge, at the
    // button's bottom: client point (205, 28).
    const POINT origin = ToScreen(dialog->GetSafeHwnd(), POINT{300 - 95, 28});
    const HWND hwnd = WindowFromPoint(POINT{origin.x + 1, origin.y + 1});
    // Looks only among windows that already have an object, so a plain window or none at all gives
    // null and the assertion stops the test.
    auto* chooser = dynamic_cast<CDlgSkin*>(CWnd::FromHandlePermanent(hwnd));
    ASSERT_NE(chooser, nullptr);
    // Turns chooser coordinates into screen ones for the mouse. The captured pixels below are read
    // in chooser coordinates directly.
    auto at = [&](int x, int y) { return POINT{origin.x + x, origin.y + y}; };

    // The picture grid: 200 x 84 from (10, 36), 2 x 2 cells of 100 x 42.
    UpdateWindow(hwnd);
    platform::Surface shown = Display().Capture(hwnd);
    // The samples are cell centres: 10 + 50 = 60 and 36 + 21 = 57 for the first, then 100 further
    // right and 42 further down.
    EXPECT_EQ(shown.Pixel(60, 57) & 0xFFFFFF, kPictures[0] & 0xFFFFFF);
    EXPECT_EQ(shown.Pixel(160, 57) & 0xFFFFFF, kPictures[1] & 0xFFFFFF);
    EXPECT_EQ(shown.Pixel(60, 99) & 0xFFFFFF, kPictures[2] & 0xFFFFFF);
    EXPECT_EQ(shown.Pixel(160, 99) & 0xFFFFFF, kPictures[3] & 0xFFFFFF);

    // The colour page: 2 x 4 cells of 50 x 42.
    Display().Click(at(70, 17));
    ASSERT_FALSE(chooser->IsImagePageShown());
    UpdateWindow(hwnd);
    shown = Display().Capture(hwnd);
    // Centres again: 10 + 25 = 35 for the first column, and 10 + 3 * 50 + 25 = 185 for the last,
    // in the second row.
    EXPECT_EQ(shown.Pixel(35, 57) & 0xFFFFFF, 0x202020u);
    EXPECT_EQ(shown.Pixel(85, 57) & 0xFFFFFF, 0x1C3A5Eu);
    EXPECT_EQ(shown.Pixel(185, 99) & 0xFFFFFF, 0x2E1E4Au);

    Display().MoveMouse(at(85, 57));
    Display().Click(at(85, 57));
    EXPECT_EQ(m_store->kind, 1);
    // A COLORREF holds red in its low byte, so the pixel 0x1C3A5E arrives as 0x5E3A1C; RGB()
    // builds that order.
    EXPECT_EQ(m_store->colour, RGB(0x1C, 0x3A, 0x5E));
}

}  // namespace
