// Split layouts in a headless dialog: nested splitters laid out, dragged
// with the mouse within their limits, put back to their reset positions,
// saved as layout state and restored into a fresh dialog, with the
// splitter image painted between the divs.

#include <gtest/gtest.h>

#include <string>

#include "support/CompactJson.h"
#include "support/ContainerDialogTest.h"
#include "support/MadeUpImages.h"
#include "ui/containers/DuiLayout.h"
#include "ui/toolkit/DuiPanel.h"

namespace {

using testsupport::Compact;

constexpr std::uint32_t kSplitColour = 0xFFC03030u;

// A 400 x 300 dialog: a row of two divs (30 % and the rest) whose right div
// holds a column of two divs (100 px and the rest).
const std::wstring kNested =
    LR"(<dlg width="400" height="300" crbk="FFFFFF"><body>
  <layout name="outer" pos="0,0,-0,-0" layout-type="vertical" img-split="skin:IDB_SPLIT" split-width="6">
    <layout-div name="left" div-pos="%30" reset_pos="%30" min-pos="50" max-pos="-100">
      <rect name="left.fill" pos="0,0,-0,-0" color="FF3070C0"/>
    </layout-div>
    <layout-div name="right" div-pos="0">
      <layout name="inner" pos="0,0,-0,-0" layout-type="horizontal" img-split="skin:IDB_SPLIT" split-width="4">
        <layout-div name="top" div-pos="100" reset_pos="100">
          <rect name="top.fill" pos="0,0,-0,-0" color="FF40A040"/>
        </layout-div>
        <layout-div name="bottom">
          <rect name="bottom.fill" pos="0,0,-0,-0" color="FFE0B040"/>
        </layout-div>
      </layout>
    </layout-div>
  </layout>
</body></dlg>)";

CRect PanelRect(CDuiLayout* layout, size_t index) {
    return CRect(layout->GetDivs().at(index).panel->GetRect());
}

class DuiLayoutUiTest : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        WriteFile("split.png", test::AsString(test::MakeSolidPng(6, 6, kSplitColour)));
        WriteIndex("<res type=\"img\" name=\"IDB_SPLIT\" file=\"split.png\"/>\n");
    }
    void OpenNested() {
        ASSERT_NE(OpenDialog(kNested), nullptr);
        outer = FindAs<CDuiLayout>(L"outer");
        inner = FindAs<CDuiLayout>(L"inner");
        ASSERT_NE(outer, nullptr);
        ASSERT_NE(inner, nullptr);
    }
    CDuiLayout* outer = nullptr;
    CDuiLayout* inner = nullptr;
};

TEST_F(DuiLayoutUiTest, NestedDivsAreLaidOutAlongTheirSpans) {
    OpenNested();
    // 30 % of 400 is 120: the left div ends at 119, the splitter takes 120..125.
    EXPECT_EQ(PanelRect(outer, 0), CRect(0, 0, 400 * 30 / 100 - 1, 300));
    EXPECT_EQ(CRect(outer->GetDivs()[0].splitRect), CRect(120, 0, 126, 300));
    EXPECT_EQ(PanelRect(outer, 1), CRect(126, 0, 400, 300));
    // The inner layout fills the right div and stacks its own divs.
    EXPECT_EQ(CRect(inner->GetRect()), CRect(126, 0, 400, 300));
    EXPECT_EQ(PanelRect(inner, 0), CRect(126, 0, 400, 99));
    EXPECT_EQ(CRect(inner->GetDivs()[0].splitRect), CRect(126, 100, 400, 104));
    EXPECT_EQ(PanelRect(inner, 1), CRect(126, 104, 400, 300));

    const platform::Surface picture = Picture();
    EXPECT_EQ(picture.Pixel(122, 150) | 0xFF000000u, kSplitColour);  // the outer splitter
    EXPECT_EQ(picture.Pixel(250, 102) | 0xFF000000u, kSplitColour);  // the inner one
    EXPECT_NE(picture.Pixel(60, 150) | 0xFF000000u, kSplitColour);
    EXPECT_TRUE(WritePicture("DuiLayoutNested"));
}

TEST_F(DuiLayoutUiTest, DraggingMovesNestedSplittersWithinTheirLimits) {
    OpenNested();
    Drag(122, 150, 200, 150);
    // A percentage div keeps its share: 200 of 400 is 50 %.
    EXPECT_EQ(PanelRect(outer, 0).right, 199);
    EXPECT_FLOAT_EQ(outer->GetDivs()[0].divPos.value, 50.0f);
    EXPECT_EQ(outer->GetDivs()[0].explicitExtent, -1);
    EXPECT_EQ(CRect(inner->GetRect()).left, 206);

    Drag(300, 102, 300, 180);
    EXPECT_EQ(PanelRect(inner, 0).bottom, 179);
    EXPECT_EQ(inner->GetDivs()[0].explicitExtent, 180);
    EXPECT_EQ(PanelRect(inner, 1).top, 184);

    struct Case {
        int releaseX;
        int width;  // the left div's extent
    };
    const Case cases[] = {
        {10, 50},    // below "min-pos"
        {-30, 50},   // a negative offset: the minimum still holds
        {390, 300},  // past "max-pos" = the dialog's 400 less 100
        {250, 250},
    };
    for (const Case& c : cases) {
        const int splitter = outer->GetDivs()[0].splitRect.left + 2;
        Drag(splitter, 150, c.releaseX, 150);
        EXPECT_EQ(outer->GetDivExtent(0), c.width) << c.releaseX;
        EXPECT_EQ(PanelRect(outer, 0).right, c.width - 1) << c.releaseX;
    }
    EXPECT_TRUE(WritePicture("DuiLayoutDragged"));
}

TEST_F(DuiLayoutUiTest, ResizingKeepsAPercentageShare) {
    OpenNested();
    Drag(122, 150, 200, 150);
    outer->SetRect(0, 0, 320, 300);
    EXPECT_EQ(outer->GetDivExtent(0), 160);
}

TEST_F(DuiLayoutUiTest, LaterSplittersFollowThePointerWithoutJumping) {
    ASSERT_NE(OpenDialog(LR"(<dlg width="400" height="300"><body>
  <layout name="three" pos="0,0,-0,-0" layout-type="vertical" split-width="6">
    <layout-div name="a" div-pos="100"/>
    <layout-div name="b" div-pos="100"/>
    <layout-div name="c"/>
  </layout>
</body></dlg>)"),
              nullptr);
    auto* layout = FindAs<CDuiLayout>(L"three");
    ASSERT_NE(layout, nullptr);
    // The second splitter starts at 106 + 100 = 206.
    EXPECT_EQ(layout->GetDivs()[1].splitRect.left, 206);
    // The press puts the splitter's edge under the pointer, measured from
    // the second div's own start, not from the layout's.
    Move(208, 150);
    Press(208, 150);
    EXPECT_EQ(layout->GetDivs()[1].splitRect.left, 208);
    EXPECT_EQ(layout->GetDivExtent(1), 102);
    Move(218, 150);
    EXPECT_EQ(layout->GetDivs()[1].splitRect.left, 218);
    Move(228, 150);
    Release(228, 150);
    EXPECT_EQ(layout->GetDivs()[1].splitRect.left, 228);
    EXPECT_EQ(layout->GetDivs()[0].splitRect.left, 100);  // the first one stays
}

TEST_F(DuiLayoutUiTest, ADelayedSplitterJumpsOnReleaseAndAFixedOneNeverMoves) {
    for (const wchar_t* flags : {L"split-imm=\"false\"", L"split-adjustable=\"false\""}) {
        ASSERT_NE(OpenDialog(std::wstring(LR"(<dlg width="400" height="300"><body>
  <layout name="row" pos="0,0,-0,-0" layout-type="vertical" split-width="6" )") +
                             flags + LR"(>
    <layout-div name="a" div-pos="100"/>
    <layout-div name="b"/>
  </layout>
</body></dlg>)"),
                  nullptr);
        auto* layout = FindAs<CDuiLayout>(L"row");
        ASSERT_NE(layout, nullptr);
        const bool adjustable = std::wstring(flags).find(L"adjustable") == std::wstring::npos;
        Move(102, 50);
        Press(102, 50);
        Move(150, 50);
        Move(180, 50);
        EXPECT_EQ(layout->GetDivExtent(0), adjustable ? 102 : 100) << flags;  // only the press applied
        Release(180, 50);
        EXPECT_EQ(layout->GetDivExtent(0), adjustable ? 180 : 100) << flags;
        m_dialog->DestroyWindow();
        Display().RunUntilIdle();
        m_dialog = nullptr;
    }
}

TEST_F(DuiLayoutUiTest, ResetPutsNestedDivsBack) {
    OpenNested();
    Drag(122, 150, 250, 150);
    Drag(300, 102, 300, 200);
    outer->ResetDivPos();
    EXPECT_EQ(PanelRect(outer, 0).right, 119);
    EXPECT_EQ(PanelRect(inner, 0).bottom, 99);
    EXPECT_EQ(inner->GetDivs()[0].explicitExtent, -1);
}

TEST_F(DuiLayoutUiTest, ResetWithoutAResetPositionLeavesAnEmptyDiv) {
    OpenNested();
    // The right div has no "reset_pos": its extent becomes 0 pixels.
    outer->ResetDivPos();
    EXPECT_EQ(outer->GetDivExtent(1), 0);
}

TEST_F(DuiLayoutUiTest, SavedStateRestoresIntoAFreshDialog) {
    OpenNested();
    Drag(122, 150, 240, 150);
    Drag(300, 102, 300, 150);
    rapidjson::Document document(rapidjson::kObjectType);
    outer->SaveState(document, document.GetAllocator());
    const std::string saved = Compact(document);
    EXPECT_NE(saved.find("\"outer\":{\"layout-div\":[{\"name\":\"left\",\"pos\":\"60.000000%\""),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("\"inner\":{\"layout-div\":[{\"name\":\"top\",\"pos\":\"150\""), std::string::npos)
        << saved;
    m_dialog->DestroyWindow();
    Display().RunUntilIdle();

    OpenNested();
    EXPECT_EQ(PanelRect(outer, 0).right, 119);
    outer->LoadState(document);
    EXPECT_EQ(PanelRect(outer, 0).right, 239);
    EXPECT_EQ(PanelRect(inner, 0).bottom, 149);
    EXPECT_EQ(CRect(inner->GetRect()).left, 246);
    EXPECT_TRUE(WritePicture("DuiLayoutRestored"));
}

TEST_F(DuiLayoutUiTest, RestoredPositionsTable) {
    struct Case {
        const char* pos;
        int extent;  // of the top div (a 100 px div) in the 300 px inner column
        bool percent;
    };
    const Case cases[] = {
        {"-1", 100, false},  // never dragged: its own position
        {"160", 160, false},
        {"40.000000%", 120, true},  // a pixel div becomes a percentage div
    };
    OpenNested();
    for (const Case& c : cases) {
        rapidjson::Document document;
        document.Parse((std::string(R"({"inner":{"layout-div":[{"name":"top","pos":")") + c.pos +
                        R"("},{"name":"nobody","pos":"10"}]}})")
                           .c_str());
        inner->LoadState(document);
        EXPECT_EQ(inner->GetDivExtent(0), c.extent) << c.pos;
        EXPECT_EQ(inner->GetDivs()[0].divPos.kind == DuiPosItem::Percent, c.percent) << c.pos;
    }
    // Missing or malformed state changes nothing.
    for (const char* text : {R"({})", R"({"inner":[]})", R"({"inner":{"layout-div":{}}})"}) {
        rapidjson::Document document;
        document.Parse(text);
        inner->LoadState(document);
        EXPECT_EQ(inner->GetDivExtent(0), 120) << text;
    }
}

// The layout's own numbers are held within the bounds of a position, so the
// layout pass's sums of them fit; a layout without a span keeps a
// percentage div's share. Each case then lays the layout out 400 wide.
TEST_F(DuiLayoutUiTest, LayoutNumbersTable) {
    constexpr int kBound = 1 << 24;
    enum Action { None, DragTo10, DragTo100, Restore };
    struct Case {
        const wchar_t* what;
        const wchar_t* layout;  // the layout's own attributes besides its type
        const wchar_t* div;     // the first div's
        Action action;
        int extent;      // of the first div
        int splitWidth;  // of the layout
        int next;        // where the second div starts
    };
    const Case cases[] = {
        {L"split-width past the bound", L"pos=\"0,0,-0,-0\" split-width=\"2147483647\"", L"div-pos=\"100\"",
         None, 100, kBound, kBound},  // the sum held at the bound too
        {L"min-pos past the bound", L"pos=\"0,0,-0,-0\" split-width=\"6\"",
         L"div-pos=\"100\" min-pos=\"2147483647\"", DragTo10, kBound, 6, kBound},
        {L"max-pos past the bound", L"pos=\"0,0,-0,-0\" split-width=\"6\"",
         L"div-pos=\"100\" max-pos=\"-3000000000\"", DragTo10, 400 - kBound, 6,
         406 - kBound},  // the dialog's 400 less the limit
        {L"restored pos past the bound", L"pos=\"0,0,-0,-0\" split-width=\"6\"", L"div-pos=\"100\"", Restore,
         kBound, 6, kBound},
        {L"a zero-width layout keeps the share", L"pos=\"0,0,0,300\" split-width=\"6\"", L"div-pos=\"%30\"",
         DragTo100, 120, 6, 126},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.what)));
        ASSERT_NE(OpenDialog(std::wstring(LR"(<dlg width="400" height="300"><body><layout name="l" )") +
                             LR"(layout-type="vertical" )" + c.layout + LR"(><layout-div name="a" )" + c.div +
                             LR"(/><layout-div name="b"/></layout></body></dlg>)"),
                  nullptr);
        auto* layout = FindAs<CDuiLayout>(L"l");
        ASSERT_NE(layout, nullptr);
        if (c.action == DragTo10 || c.action == DragTo100) {
            layout->SetDivPos(0, c.action == DragTo10 ? 10 : 100);
        } else if (c.action == Restore) {
            rapidjson::Document document;
            document.Parse(R"({"l":{"layout-div":[{"name":"a","pos":"2147483647"}]}})");
            layout->LoadState(document);
        }
        layout->SetRect(0, 0, 400, 300);
        EXPECT_EQ(layout->GetDivExtent(0), c.extent);
        EXPECT_EQ(layout->GetSplitWidth(), c.splitWidth);
        EXPECT_EQ(PanelRect(layout, 1).left, c.next);
        Picture();
        m_dialog->DestroyWindow();
        Display().RunUntilIdle();
        m_dialog = nullptr;
    }
}

TEST_F(DuiLayoutUiTest, StateNamesAreInTheAnsiCodePage) {
    ASSERT_NE(OpenDialog(LR"(<dlg width="400" height="300" crbk="FFFFFF"><body>
  <layout name="走勢" pos="0,0,-0,-0" layout-type="vertical" img-split="skin:IDB_SPLIT" split-width="6">
    <layout-div name="左" div-pos="100"><rect name="l.fill" pos="0,0,-0,-0" color="FF3070C0"/></layout-div>
    <layout-div name="右"><rect name="r.fill" pos="0,0,-0,-0" color="FF40A040"/></layout-div>
  </layout>
</body></dlg>)"),
              nullptr);
    auto* layout = FindAs<CDuiLayout>(L"走勢");
    ASSERT_NE(layout, nullptr);
    // CP950: "走勢" is A8 AB B6 D5, "左" A5 AA, "右" A5 6B.
    rapidjson::Document document;
    document.Parse("{\"\xA8\xAB\xB6\xD5\":{\"layout-div\":[{\"name\":\"\xA5\xAA\",\"pos\":\"160\"}]}}");
    ASSERT_FALSE(document.HasParseError());
    layout->LoadState(document);
    EXPECT_EQ(layout->GetDivExtent(0), 160);

    rapidjson::Document saved(rapidjson::kObjectType);
    layout->SaveState(saved, saved.GetAllocator());
    EXPECT_EQ(Compact(saved),
              "{\"\xA8\xAB\xB6\xD5\":{\"layout-div\":["
              "{\"name\":\"\xA5\xAA\",\"pos\":\"160\",\"\xA5\xAA\":{\"xml\":\"\"}},"
              "{\"name\":\"\xA5\x6B\",\"pos\":\"-1\",\"\xA5\x6B\":{\"xml\":\"\"}}]}}");
}

TEST_F(DuiLayoutUiTest, AHiddenLayoutSavesNothing) {
    OpenNested();
    outer->SetVisible(FALSE);
    rapidjson::Document document(rapidjson::kObjectType);
    outer->SaveState(document, document.GetAllocator());
    EXPECT_EQ(Compact(document), "{}");
}

TEST_F(DuiLayoutUiTest, ALayoutWithoutDivsLoads) {
    ASSERT_NE(OpenDialog(LR"(<dlg width="200" height="100"><body>
  <layout name="empty" pos="0,0,-0,-0" layout-type="sideways"/>
</body></dlg>)"),
              nullptr);
    auto* layout = FindAs<CDuiLayout>(L"empty");
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->GetDivs().empty());
    EXPECT_EQ(layout->GetLayoutType(), 0);  // an unknown type is not taken
    EXPECT_EQ(layout->SetDivPos(0, 40), 40);
    Picture();
}

}  // namespace
