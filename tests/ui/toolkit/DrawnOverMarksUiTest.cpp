// A change inside a container marks the controls drawn over it, whatever
// the container: a grid's area controls and the cells and children drawn
// after them, the bars and rows a grid draws past its own edges, and a
// scrolled panel's children between scrolls. After each call the window,
// painted only where the calls asked, shows what a full repaint shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/MadeUpImages.h"
#include "support/PaintAgreement.h"

namespace {

using testsupport::PaintCall;
using Kind = PaintCall::Kind;

std::wstring Repeated(const std::wstring& piece, int count) {
    std::wstring joined;
    for (int i = 0; i < count; ++i) {
        joined += piece;
    }
    return joined;
}

// A grid holding a translucent area, and `over` drawn after it.
std::wstring GridAreaUnder(const std::wstring& over) {
    return LR"(<gridctrl name="g" pos="40,30,300,250">)" + over +
           LR"(<area name="a" pos="10,10,120,100" color="3060C0" begin-transparent="40" end-transparent="60"/>)"
           LR"(</gridctrl>)";
}

const std::wstring kCircle = LR"(<circle name="u" pos="21,31,121,131" color="FFC03030"/>)";

// A two-column grid whose first cell holds `control`.
std::wstring GridCellHolding(const std::wstring& control) {
    return LR"(<gridctrl name="g" pos="359,174,499,235" row-height="18"><column width="60"/><column width="70"/>)"
           LR"(<row><item title="x">)" +
           control + LR"(</item><item title="328"></item></row></gridctrl>)";
}

// A tree whose first row holds `control`, a second row under it.
std::wstring TreeRowHolding(const std::wstring& control) {
    return LR"(<treectrl name="t" pos="307,77,352,174" row-height="22"><column width="100"/>)"
           LR"(<node id="n1"><item title="A long label">)" +
           control + LR"(</item><node id="m1"><item title="x"/></node></node></treectrl>)";
}

const std::wstring kCellCircle =
    LR"(<circle name="c" pos="12,0,29,10" color="FF30A050" crframe="FFC03030"/>)";
const std::wstring kRowButton = LR"(<round_button name="c" pos="35,11,58,23" btn-type="solid-blue"/>)";
// Controls a person may drag.
const std::wstring kCellRect =
    LR"(<rect name="c" pos="12,0,29,10" color="C0A040E0" crframe="FF3060C0" drag="1"/>)";

class DrawnOverMarksUiTest : public testsupport::PaintAgreementTest {
protected:
    void SetUp() override {
        PaintAgreementTest::SetUp();
        // Pictures as large as the grids they lie in: an opaque one and
        // one whose pixels let what lies beneath show through.
        m_folder.Write("opaque256.png", test::AsString(test::MakeSolidPng(256, 256, 0xFF3060C0u)));
        m_folder.Write("soft256.png",
                       test::AsString(test::MakePng(256, 256, [](int x, int y) -> std::uint32_t {
                           const std::uint32_t alpha = static_cast<std::uint32_t>(40 + (x * 200) / 256);
                           return (alpha << 24) | (static_cast<std::uint32_t>(y) << 16) | 0x40C0u;
                       })));
    }
};

TEST_F(DrawnOverMarksUiTest, AChangeMarksWhatIsDrawnOverIt) {
    const std::vector<testsupport::PaintCase> cases = {
        {"a grid's area recoloured under a circle",
         GridAreaUnder(kCircle),
         {{Kind::Attribute, L"a", 0, 0, 0, 0, L"color=30C060"}},
         400,
         300},
        {"a grid's area hidden under a circle", GridAreaUnder(kCircle), {{Kind::Show, L"a", 0}}, 400, 300},
        {"a grid's area moved under a circle",
         GridAreaUnder(kCircle),
         {{Kind::SetPos, L"a", 0, 0, 0, 0, L"30,40,140,130"}},
         400,
         300},
        {"a grid's area recoloured under a label",
         GridAreaUnder(LR"(<text name="u" pos="21,31,121,131" title="over" crtext="FFC03030"/>)"),
         {{Kind::Attribute, L"a", 0, 0, 0, 0, L"color=30C060"}},
         400,
         300},
        {"an area moved in a grid whose rows overflow it",
         LR"(<gridctrl name="c17" pos="20,95,230,209" row-height="16">)" + Repeated(L"<row/>", 8) +
             LR"(<area name="c20" pos="178,105,261,143"/></gridctrl>)",
         {{Kind::SetRect, L"c20", 182, 121, 265, 159}},
         400,
         300},
        {"a picture made see-through in a grid whose rows overflow it",
         LR"(<gridctrl name="c22" pos="146,80,462,256" row-height="22">)" + Repeated(L"<row/>", 9) +
             LR"(<img name="c24" pos="142,54,398,310" image="opaque256.png"/></gridctrl>)",
         {{Kind::Attribute, L"c24", 0, 0, 0, 0, L"image=soft256.png"}},
         493,
         290},
        {"a soft picture moved in a two-column grid",
         LR"(<gridctrl name="c17" pos="7,187,113,333" row-height="18"><column width="60"/><column width="70"/>)"
         LR"(<img name="c19" pos="20,-79,276,177" image="soft256.png"/></gridctrl>)",
         {{Kind::SetRect, L"c19", 56, -118, 312, 138}},
         493,
         355},
        {"an area moved in a scrolled panel after a scroll",
         LR"(<div name="c22" pos="7,43,136,317" virtual-height="822" scroll="1">)"
         LR"(<text name="c25" pos="79,309,121,676"/><area name="c30" pos="39,-141,96,246"/></div>)",
         {{Kind::ScrollTo, L"c22", 405}, {Kind::SetRect, L"c30", 39, -141, 102, 226}},
         364,
         346},
        {"an area moved under a circle's frame in a scrolled panel, then a scroll",
         LR"(<div name="c15" pos="11,168,242,420" virtual-height="756" scroll="1">)"
         LR"(<area name="c20" pos="118,179,162,332"/><circle name="c21" pos="57,149,161,444" crframe="FF600000"/></div>)",
         {{Kind::SetRect, L"c20", 117, 156, 161, 309}, {Kind::ScrollTo, L"c15", 426}},
         439,
         303},
    };
    ExpectEveryCaseAgrees(cases);
}

// A grid or a tree places the controls its cells and rows hold at each
// paint of its own picture: moved, shown or dragged by anyone else, a
// control goes back to its place at the next paint, as a full repaint
// places it.
TEST_F(DrawnOverMarksUiTest, AHeldControlGoesBackToItsPlace) {
    const std::vector<testsupport::PaintCase> cases = {
        {"a circle a grid cell holds, moved",
         GridCellHolding(kCellCircle),
         {{Kind::SetRect, L"c", 21, 0, 77, 21}},
         420,
         320},
        {"a circle a grid cell holds, hidden",
         GridCellHolding(kCellCircle),
         {{Kind::Show, L"c", 0}},
         420,
         320},
        {"a rectangle a grid cell holds, dragged",
         GridCellHolding(kCellRect),
         {{Kind::DragBy, L"c", 25, -20}},
         420,
         320},
        {"a button a tree row holds, moved",
         TreeRowHolding(kRowButton),
         {{Kind::SetRect, L"c", 34, 73, 79, 98}},
         420,
         320},
        {"a button a tree row holds, hidden", TreeRowHolding(kRowButton), {{Kind::Show, L"c", 0}}, 420, 320},
        {"a button a tree row holds, dragged",
         LR"(<treectrl name="t" pos="89,259,217,346" row-height="23"><column width="100"/>)"
         LR"(<node id="n1"><item title="x"><button name="c" pos="-30,-20,-10,-10" title="x" drag="1"/>)"
         LR"(</item></node></treectrl>)",
         {{Kind::DragBy, L"c", -9, 70}},
         420,
         320},
    };
    ExpectEveryCaseAgrees(cases);
}

}  // namespace
