// The styled components on their own: which keys and words each class takes
// (case-sensitive, refused values leave the component as it was), and what
// each draws per state into a frame of a strip, with fixed colours.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdiplus/Gdiplus.h"
#include "support/ColourProbes.h"
#include "support/PixelCanvas.h"
#include "ui/widgets/StyledComponent.h"
#include "ui/widgets/StyledComponentArrow.h"
#include "ui/widgets/StyledComponentCommon.h"
#include "ui/widgets/StyledComponentEllipse.h"
#include "ui/widgets/StyledComponentMathSymbol.h"
#include "ui/widgets/StyledComponentOther.h"
#include "ui/widgets/StyledComponentRectangle.h"
#include "ui/widgets/StyledComponentRoundRectangle.h"
#include "ui/widgets/StyledComponentSplit.h"
#include "ui/widgets/StyledComponentTagRectangle.h"

namespace {

using test::PixelCanvas;
using testsupport::kRed;
using testsupport::kWhite;

// Draws one state of a component into a 40 x 30 frame at the canvas origin.
struct Sheet {
    // The canvas is cleared to white, so whatever differs from white later was drawn by a
    // component. The graphics object is made from the canvas's device context, so the canvas has
    // to exist first.
    explicit Sheet(int width = 40, int height = 30) : canvas(width, height, kWhite), graphics(canvas.Dc()) {}
    // The state comes in as a plain int so that tests can loop over 0 to 3. The colour and format
    // keys below give the order: 0 is default, 1 hover, 2 focus (also the pressed look) and 3
    // disable. The frame starts at the origin; a test that needs another origin calls the
    // component's own Draw.
    void Draw(CStyledComponent& component, int state, float w = 40, float h = 30) {
        component.Draw(graphics, Gdiplus::RectF(0, 0, w, h), static_cast<enumButtonState>(state));
    }
    // The count includes partly blended edge pixels, since a pale shade is not white either. A
    // filled 40 x 30 frame therefore gives 1200.
    int Ink() const { return canvas.CountNot(RECT{0, 0, canvas.Width(), canvas.Height()}, kWhite); }
    // Exact match only: a pixel that smoothing has mixed with the white ground is not red. Use it
    // for points inside a shape, and compare with kWhite on outlines and edges.
    bool Red(int x, int y) const { return canvas.At(x, y) == kRed; }
    // Keep this above graphics: members are built in the order of declaration, and graphics takes
    // its device context from the canvas. On destruction the order turns round, so graphics goes
    // before the context it draws on.
    PixelCanvas canvas;
    Gdiplus::Graphics graphics;
};

// Gives a component that is red in all four states but has no format, symbol or glyph yet. Such a
// component draws nothing, so a test sets the one attribute it is about and any ink then comes
// from that.
template <typename T>
std::unique_ptr<T> Make(StyledLayoutFunction layout = StyledLayout::Whole()) {
    // The layout is taken by value and moved on, so a caller can pass the same named layout to
    // several components.
    auto component = std::make_unique<T>(L"c", std::move(layout));
    component->SetAttribute(L"all-clr", L"FF0000", TRUE);
    return component;
}

// One rectangle goes through the whole table, so a row's expected colours include what the rows
// before it left behind. Moving or inserting a row changes the expectations of those after it.
TEST(StyledComponentTest, ColourKeysAndTheirRefusals) {
    CStyledComponentRectangle rect(L"r", StyledLayout::Whole());
    // The four colours stand in state order: default, hover, focus, disable. An empty value is
    // refused for all-clr, yet for hover-clr it is taken and stores 0. Eight hex digits carry
    // alpha first, so 80102030 is read back as 0x80102030, while six digits give an opaque colour:
    // 00FF00 becomes 0xFF00FF00.
    const struct {
        const wchar_t* key;
        const wchar_t* value;
        bool taken;
        std::uint32_t colours[4];  // after the call
    } cases[] = {
        {L"all-clr", L"FF0000", true, {kRed, kRed, kRed, kRed}},
        {L"all-clr", L"", false, {kRed, kRed, kRed, kRed}},
        {L"hover-clr", L"", true, {kRed, 0, kRed, kRed}},
        {L"focus-clr", L"00FF00", true, {kRed, 0, 0xFF00FF00u, kRed}},
        {L"disable-clr", L"80102030", true, {kRed, 0, 0xFF00FF00u, 0x80102030u}},
        {L"default-clr", L"255,0,0", true, {kRed, 0, 0xFF00FF00u, 0x80102030u}},
        // Four decimals are red, green, blue and alpha, as the colour grammar reads them.
        {L"all-clr", L"255,0,0,128", true, {0x80FF0000u, 0x80FF0000u, 0x80FF0000u, 0x80FF0000u}},
        {L"Hover-clr", L"00FF00", false, {0x80FF0000u, 0x80FF0000u, 0x80FF0000u, 0x80FF0000u}},
        {L"radius", L"4", false, {0x80FF0000u, 0x80FF0000u, 0x80FF0000u, 0x80FF0000u}},
    };
    for (const auto& c : cases) {
        // Success is judged by the sign of the HRESULT, not by one particular code.
        const HRESULT hr = rect.SetAttribute(c.key, c.value, TRUE);
        EXPECT_EQ(hr >= 0, c.taken) << static_cast<const char*>(CStringA(c.key)) << "="
                                    << CStringA(c.value).GetString();
        // All four states are read after a refused call too, which shows that a refusal changes
        // none of them.
        for (int state = 0; state < 4; ++state) {
            EXPECT_EQ(rect.GetStateColor(state).GetColor(), c.colours[state]) << "state " << state;
        }
    }
    // An index outside 0 to 3 has to be answered with white instead of a read past the four stored
    // colours.
    EXPECT_EQ(rect.GetStateColor(7).GetColor(), kWhite);  // no such state: a default colour
}

// Unlike the colour table, each row here builds its own component. Rows are independent, and a
// refused row shows the initial zeros.
TEST(StyledComponentTest, ShapeWordsPerClass) {
    struct Case {
        const char* what;
        // A factory instead of a finished object: the row can be copied into the vector, and the
        // component is made only when the row runs.
        std::function<std::unique_ptr<CStyledComponent>()> make;
        const wchar_t* key;
        const wchar_t* value;
        bool taken;
        std::function<std::vector<int>(CStyledComponent&)> read;
        std::vector<int> values;  // per state, after the call
    };
    // The cast is to a reference, so a row that pairs a factory with the wrong reader throws
    // std::bad_cast instead of reading garbage. Round rectangles pass here as well, because they
    // derive from the rectangle.
    auto rectFormat = [](CStyledComponent& c) {
        auto& r = dynamic_cast<CStyledComponentRectangle&>(c);
        return std::vector<int>{r.GetFormat(0), r.GetFormat(1), r.GetFormat(2), r.GetFormat(3)};
    };
    // The ellipse numbers its formats the other way round from the rectangle: filled is 2 and
    // border is 1, where the rectangle has 1 and 2. The two readers must not share expectations.
    auto ellipseFormat = [](CStyledComponent& c) {
        auto& e = dynamic_cast<CStyledComponentEllipse&>(c);
        return std::vector<int>{e.GetFormat(0), e.GetFormat(1), e.GetFormat(2), e.GetFormat(3)};
    };
    auto direction = [](CStyledComponent& c) {
        auto& a = dynamic_cast<CStyledComponentArrow&>(c);
        return std::vector<int>{a.GetDirection(0), a.GetDirection(1), a.GetDirection(2), a.GetDirection(3)};
    };
    // Fill is 1 for filled and 0 for border, and 0 is also the starting value. An accepted border
    // and a refused word thus read alike, and only the row's taken flag tells them apart.
    auto fill = [](CStyledComponent& c) {
        auto& a = dynamic_cast<CStyledComponentArrow&>(c);
        return std::vector<int>{a.GetFill(0), a.GetFill(1), a.GetFill(2), a.GetFill(3)};
    };
    // The value is the number of the layout itself, except that the word setting is stored as 11.
    auto split = [](CStyledComponent& c) {
        auto& s = dynamic_cast<CStyledComponentSplit&>(c);
        return std::vector<int>{s.GetSplit(0), s.GetSplit(1), s.GetSplit(2), s.GetSplit(3)};
    };
    auto symbol = [](CStyledComponent& c) {
        auto& m = dynamic_cast<CStyledComponentMathSymbol&>(c);
        return std::vector<int>{m.GetSymbol(0), m.GetSymbol(1), m.GetSymbol(2), m.GetSymbol(3)};
    };
    auto other = [](CStyledComponent& c) {
        auto& o = dynamic_cast<CStyledComponentOther&>(c);
        return std::vector<int>{o.GetGlyph(0), o.GetGlyph(1), o.GetGlyph(2), o.GetGlyph(3)};
    };
    auto common = [](CStyledComponent& c) {
        auto& o = dynamic_cast<CStyledComponentCommon&>(c);
        return std::vector<int>{o.GetGlyph(0), o.GetGlyph(1), o.GetGlyph(2), o.GetGlyph(3)};
    };
    auto rect = [] { return std::make_unique<CStyledComponentRectangle>(L"r", StyledLayout::Whole()); };
    auto round = [] { return std::make_unique<CStyledComponentRoundRectangle>(L"r", StyledLayout::Whole()); };
    auto ellipse = [] { return std::make_unique<CStyledComponentEllipse>(L"e", StyledLayout::Whole()); };
    auto arrow = [] { return std::make_unique<CStyledComponentArrow>(L"a", StyledLayout::Whole()); };
    auto splitMake = [] { return std::make_unique<CStyledComponentSplit>(L"s", StyledLayout::Whole()); };
    auto math = [] { return std::make_unique<CStyledComponentMathSymbol>(L"m", StyledLayout::Whole()); };
    auto otherMake = [] { return std::make_unique<CStyledComponentOther>(L"o", StyledLayout::Whole()); };
    auto commonMake = [] { return std::make_unique<CStyledComponentCommon>(L"o", StyledLayout::Whole()); };
    // Keys for all states and keys for one state treat unknown words differently. format="Filled"
    // is taken and writes 0 to all four, whereas hover-format="solid" is refused and writes
    // nothing. Numbers are read from their leading digits, so 7x gives 7. A per-state split
    // accepts 10 but refuses 11, although split="setting" stores 11 for all states.
    const std::vector<Case> cases = {
        {"rect format filled", rect, L"format", L"filled", true, rectFormat, {1, 1, 1, 1}},
        {"rect format border", rect, L"format", L"border", true, rectFormat, {2, 2, 2, 2}},
        {"rect format Filled is no shape", rect, L"format", L"Filled", true, rectFormat, {0, 0, 0, 0}},
        {"rect format empty refused", rect, L"format", L"", false, rectFormat, {0, 0, 0, 0}},
        {"rect hover-format border", rect, L"hover-format", L"border", true, rectFormat, {0, 2, 0, 0}},
        {"rect hover-format other refused", rect, L"hover-format", L"solid", false, rectFormat, {0, 0, 0, 0}},
        {"round rect inherits formats", round, L"focus-format", L"filled", true, rectFormat, {0, 0, 1, 0}},
        {"ellipse filled codes 2", ellipse, L"format", L"filled", true, ellipseFormat, {2, 2, 2, 2}},
        {"ellipse border codes 1", ellipse, L"disable-format", L"border", true, ellipseFormat, {0, 0, 0, 1}},
        {"arrow all", arrow, L"arrow", L"down", true, direction, {4, 4, 4, 4}},
        {"arrow other word no arrow", arrow, L"arrow", L"Down", true, direction, {0, 0, 0, 0}},
        {"arrow per state", arrow, L"hover-arrow", L"left", true, direction, {0, 1, 0, 0}},
        {"arrow per state refused", arrow, L"hover-arrow", L"back", false, direction, {0, 0, 0, 0}},
        {"arrow format filled", arrow, L"format", L"filled", true, fill, {1, 1, 1, 1}},
        {"arrow focus-format border", arrow, L"focus-format", L"border", true, fill, {0, 0, 0, 0}},
        {"arrow focus-format refused", arrow, L"focus-format", L"none", false, fill, {0, 0, 0, 0}},
        {"split setting", splitMake, L"split", L"setting", true, split, {11, 11, 11, 11}},
        {"split number", splitMake, L"split", L"7x", true, split, {7, 7, 7, 7}},
        {"split word is 0", splitMake, L"split", L"none", true, split, {0, 0, 0, 0}},
        {"split per state 10", splitMake, L"default-split", L"10", true, split, {10, 0, 0, 0}},
        {"split per state 11 refused", splitMake, L"default-split", L"11", false, split, {0, 0, 0, 0}},
        {"math all minus", math, L"math-symbol", L"minus", true, symbol, {2, 2, 2, 2}},
        {"math per state divided", math, L"hover-math-symbol", L"divided", true, symbol, {0, 4, 0, 0}},
        {"math per state refused", math, L"hover-math-symbol", L"times", false, symbol, {0, 0, 0, 0}},
        {"ohter skin", otherMake, L"ohter", L"skin", true, other, {1, 1, 1, 1}},
        {"ohter origin_size", otherMake, L"ohter", L"origin_size", true, other, {2, 2, 2, 2}},
        {"ohter origin-size is 0", otherMake, L"ohter", L"origin-size", true, other, {0, 0, 0, 0}},
        {"other spelt right is no key", otherMake, L"other", L"skin", false, other, {0, 0, 0, 0}},
        {"common LockClose", commonMake, L"common", L"LockClose", true, common, {2, 2, 2, 2}},
        {"common lock is 0", commonMake, L"common", L"lock", true, common, {0, 0, 0, 0}},
        {"common empty refused", commonMake, L"common", L"", false, common, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto component = c.make();
        // The result is compared before the values are read, but both are checked even if the
        // first fails, so a wrong row shows both sides.
        EXPECT_EQ(component->SetAttribute(c.key, c.value, TRUE) >= 0, c.taken);
        EXPECT_EQ(c.read(*component), c.values);
    }
}

// Number parsing is lenient: 6px gives 6, and a word without digits is still taken and gives 0,
// replacing the 6 set before.
TEST(StyledComponentTest, RoundRectangleAndMathSymbolNumbers) {
    CStyledComponentRoundRectangle round(L"r", StyledLayout::Whole());
    EXPECT_GE(round.SetAttribute(L"radius", L"6px", TRUE), 0);
    EXPECT_EQ(round.GetRadius(), 6);
    EXPECT_GE(round.SetAttribute(L"radius", L"big", TRUE), 0);
    EXPECT_EQ(round.GetRadius(), 0);
    EXPECT_GE(round.SetAttribute(L"round_corner", L"topleft|bottomright", TRUE), 0);
    // The mask has one bit per corner. The two named corners give 8 + 1 = 9, and the refused empty
    // value after it must leave that 9 in place.
    EXPECT_EQ(round.GetCornerMask(), 9);
    EXPECT_LT(round.SetAttribute(L"round_corner", L"", TRUE), 0);
    EXPECT_EQ(round.GetCornerMask(), 9);

    CStyledComponentMathSymbol math(L"m", StyledLayout::Whole());
    // 2 is the width before any attribute is set. The fraction of 3.5 is cut off, not rounded up,
    // so 3 is stored.
    EXPECT_EQ(math.GetSignPenWidth(), 2);
    EXPECT_GE(math.SetAttribute(L"pen-width", L"3.5", TRUE), 0);
    EXPECT_EQ(math.GetSignPenWidth(), 3);
}

// Make has already given these components a visible red. Zero ink therefore means that the missing
// format or symbol stopped the drawing, not that the colour was invisible.
TEST(StyledComponentTest, NothingIsDrawnWithoutAValue) {
    std::vector<std::unique_ptr<CStyledComponent>> components;
    components.push_back(Make<CStyledComponentRectangle>());
    components.push_back(Make<CStyledComponentRoundRectangle>());
    components.push_back(Make<CStyledComponentTagRectangle>());
    components.push_back(Make<CStyledComponentEllipse>());
    components.push_back(Make<CStyledComponentArrow>());
    components.push_back(Make<CStyledComponentSplit>());
    components.push_back(Make<CStyledComponentMathSymbol>());
    components.push_back(Make<CStyledComponentOther>());
    components.push_back(Make<CStyledComponentCommon>());
    for (auto& component : components) {
        for (int state = 0; state < 4; ++state) {
            // A new sheet per state, so that ink from one state cannot be counted for the next.
            Sheet sheet;
            // typeid on a reference to a polymorphic object names the actual class, which makes
            // the failure message tell which component drew. The plain reference also keeps the
            // smart pointer's operator out of the typeid operand.
            auto& drawn = *component;
            sheet.Draw(drawn, state);
            EXPECT_EQ(sheet.Ink(), 0) << typeid(drawn).name() << " state " << state;
        }
    }
    // The counter-check: once a format is set, state 3 covers the full frame of 40 * 30 = 1200
    // pixels. This shows that the zeros above are not just a sheet that fails to record ink.
    auto rect = Make<CStyledComponentRectangle>();
    rect->SetAttribute(L"format", L"filled", TRUE);
    Sheet inside;
    inside.Draw(*rect, 3);
    EXPECT_EQ(inside.Ink(), 40 * 30);
}

// The shape covers x 5 to 34 and y 5 to 24, which makes (20, 15) its middle and (5, 5) its
// outermost corner pixel. Three probes are enough to tell filled from outlined and square from cut
// or rounded corners.
TEST(StyledComponentTest, RectangleFamilyFillsAndOutlines) {
    // 30 x 20 shapes at (5, 5) of a 40 x 30 sheet.
    const auto layout = StyledLayout::Fixed(5, 5, 30, 20);
    struct Case {
        const char* what;
        std::function<std::unique_ptr<CStyledComponent>()> make;
        const wchar_t* format;
        bool centreRed;  // (20, 15)
        bool edgeInk;    // (5, 15): the left edge
        bool cornerInk;  // (5, 5): the corner itself
    };
    const std::vector<Case> cases = {
        {"rectangle filled", [&] { return Make<CStyledComponentRectangle>(layout); }, L"filled", true, true,
         true},
        {"rectangle border", [&] { return Make<CStyledComponentRectangle>(layout); }, L"border", false, true,
         true},
        {"round filled",
         [&] {
             auto r = Make<CStyledComponentRoundRectangle>(layout);
             // Needed for the expected blank corner: with no radius this class draws square
             // corners and (5, 5) would be inked.
             r->SetRadius(6);
             return std::unique_ptr<CStyledComponent>(std::move(r));
         },
         L"filled", true, true, false},
        {"round border",
         [&] {
             auto r = Make<CStyledComponentRoundRectangle>(layout);
             r->SetRadius(6);
             return std::unique_ptr<CStyledComponent>(std::move(r));
         },
         L"border", false, true, false},
        {"tag filled", [&] { return Make<CStyledComponentTagRectangle>(layout); }, L"filled", true, true,
         false},
        {"tag border", [&] { return Make<CStyledComponentTagRectangle>(layout); }, L"border", false, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto component = c.make();
        component->SetAttribute(L"format", c.format, TRUE);
        Sheet sheet;
        sheet.Draw(*component, 0);
        // The centre must be pure red, while the edge and corner probes below accept any shade,
        // since an outline pixel may be blended with the ground.
        EXPECT_EQ(sheet.Red(20, 15), c.centreRed);
        EXPECT_EQ(sheet.canvas.At(5, 15) != kWhite, c.edgeInk);
        EXPECT_EQ(sheet.canvas.At(5, 5) != kWhite, c.cornerInk);
        EXPECT_EQ(sheet.canvas.At(2, 2), kWhite);  // nothing outside the layout
    }
}

TEST(StyledComponentTest, BorderWidthFollowsTheClass) {
    // A 1-pixel outline on the rectangle whatever the pen width; the round
    // rectangle and the ellipse use the component's pen width.
    auto inkOf = [](CStyledComponent& component, float penWidth) {
        // The width stays in the component after the call. It is set before every draw here, so
        // the result does not depend on which of two inkOf calls inside one EXPECT runs first.
        component.SetPenWidth(penWidth);
        Sheet sheet;
        sheet.Draw(component, 0);
        return sheet.Ink();
    };
    const auto layout = StyledLayout::Fixed(5, 5, 30, 20);
    auto rect = Make<CStyledComponentRectangle>(layout);
    rect->SetAttribute(L"format", L"border", TRUE);
    // Equal ink at widths 1 and 4 shows that the rectangle ignores the setting. The strict
    // comparisons for the other two classes show that they follow it.
    EXPECT_EQ(inkOf(*rect, 1.0f), inkOf(*rect, 4.0f));
    auto round = Make<CStyledComponentRoundRectangle>(layout);
    round->SetAttribute(L"format", L"border", TRUE);
    round->SetRadius(4);
    EXPECT_LT(inkOf(*round, 1.0f), inkOf(*round, 4.0f));
    auto ellipse = Make<CStyledComponentEllipse>(layout);
    ellipse->SetAttribute(L"format", L"border", TRUE);
    EXPECT_LT(inkOf(*ellipse, 1.0f), inkOf(*ellipse, 4.0f));
    // The same object switches from outline to fill, so this also checks that the later format
    // replaces the earlier one.
    ellipse->SetAttribute(L"format", L"filled", TRUE);
    Sheet filled;
    filled.Draw(*ellipse, 0);
    EXPECT_TRUE(filled.Red(20, 15));
    // The ellipse has its centre at (20, 15) and half axes of 15 and 10. The middle of this pixel
    // is 13.5 and 8.5 away, and 0.81 + 0.72 is more than 1, so it lies in the box but outside the
    // curve.
    EXPECT_EQ(filled.canvas.At(6, 6), kWhite);  // the corner of the box stays empty
}

TEST(StyledComponentTest, ArrowStrokedOrFilled) {
    auto arrow = Make<CStyledComponentArrow>(StyledLayout::Fixed(5, 5, 20, 20));
    // The fill is still 0 at this point, which is the stroked form. The first sheet has to be
    // drawn before format is set.
    arrow->SetAttribute(L"arrow", L"right", TRUE);
    Sheet stroked;
    stroked.Draw(*arrow, 1);
    arrow->SetAttribute(L"format", L"filled", TRUE);
    Sheet filled;
    filled.Draw(*arrow, 1);
    EXPECT_GT(stroked.Ink(), 0);
    int differences = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            // The comparison adds 1 for each pixel that differs. A bare inequality of ink counts
            // would miss two shapes with equal ink in different places.
            differences += stroked.canvas.At(x, y) != filled.canvas.At(x, y);
        }
    }
    EXPECT_GT(differences, 10);
    // Only state 1 changes, which is why these sheets are drawn in state 1; state 0 would still
    // show the right arrow. The fill stays on, so the left arrow is compared with the filled
    // sheet, not the stroked one.
    arrow->SetAttribute(L"hover-arrow", L"left", TRUE);
    Sheet left;
    left.Draw(*arrow, 1);
    // A left arrow is the mirror of the right one: its ink leans the other way.
    const RECT rightBox = filled.canvas.BoundsOfNot(kWhite);
    const RECT leftBox = left.canvas.BoundsOfNot(kWhite);
    // left + right is twice the centre of a box. Comparing the sums shows that both arrows share a
    // centre without halving odd numbers.
    EXPECT_EQ(rightBox.left + rightBox.right, leftBox.left + leftBox.right);
    // right - 1 is the last inked column of the right arrow, and row 15 is the middle of the
    // 20-high layout at y 5. Mirrored arrows differ there, while an arrow that ignored the new
    // direction would match.
    EXPECT_NE(filled.canvas.At(rightBox.right - 1, 15), left.canvas.At(rightBox.right - 1, 15));
}

// One component takes the values in turn, each replacing the last. The numbers 0 and 12 draw
// nothing, but -1 does draw, so a value out of the normal range is not the same as no split.
TEST(StyledComponentTest, SplitLayoutsAndTheSettingsGlyph) {
    auto split = Make<CStyledComponentSplit>(StyledLayout::Fixed(2, 2, 30, 20));
    const struct {
        const wchar_t* value;
        bool ink;
    } cases[] = {{L"0", false}, {L"12", false}, {L"3", true}, {L"setting", true}, {L"-1", true}};
    for (const auto& c : cases) {
        split->SetAttribute(L"split", c.value, TRUE);
        Sheet sheet;
        sheet.Draw(*split, 0);
        EXPECT_EQ(sheet.Ink() > 0, c.ink) << CStringA(c.value).GetString();
    }
    // The settings glyph: a title bar at the top and three lines from x + 4 to x + 14.
    split->SetAttribute(L"split", L"setting", TRUE);
    Sheet glyph;
    glyph.Draw(*split, 0);
    // The layout starts at (2, 2), so this point is x + 13, y + 1, within the title bar.
    EXPECT_NE(glyph.canvas.At(15, 3), kWhite);
    // These rows are y + 6, y + 8 and y + 10, one for each line. Column 10 is x + 8, well inside
    // the span from 6 to 16.
    for (int y : {8, 10, 12}) {
        EXPECT_NE(glyph.canvas.At(10, y), kWhite) << y;
    }
    // Same row as the middle line, but x + 20, past its end at x + 14. The lines must not run
    // across the whole layout.
    EXPECT_EQ(glyph.canvas.At(22, 10), kWhite);
}

TEST(StyledComponentTest, MathSignsKeepTheirWidthAndDividedDrawsNothing) {
    auto inkOf = [](const wchar_t* symbol, const wchar_t* penWidth) {
        // A new component per call, so neither the symbol nor the pen width of an earlier call
        // remains. A null penWidth leaves the built-in width in force.
        auto math = Make<CStyledComponentMathSymbol>(StyledLayout::Fixed(5, 5, 20, 20));
        math->SetAttribute(L"math-symbol", symbol, TRUE);
        if (penWidth != nullptr) {
            math->SetAttribute(L"pen-width", penWidth, TRUE);
        }
        Sheet sheet;
        sheet.Draw(*math, 0);
        return sheet.Ink();
    };
    EXPECT_GT(inkOf(L"plus", nullptr), 0);
    // The attribute is accepted and stored, as the numbers test shows, yet the drawn sign does not
    // change with it. Making the signs follow pen-width would break this and the next check.
    EXPECT_EQ(inkOf(L"plus", L"3.5"), inkOf(L"plus", nullptr));
    EXPECT_EQ(inkOf(L"multiply", L"9"), inkOf(L"multiply", nullptr));
    // A minus is a single bar and a plus has two, so it must leave less ink.
    EXPECT_LT(inkOf(L"minus", nullptr), inkOf(L"plus", nullptr));
    // The word is a known symbol with code 4, but it has no drawing. Accepting a word and drawing
    // it are separate things here.
    EXPECT_EQ(inkOf(L"divided", nullptr), 0);
}

TEST(StyledComponentTest, GlyphsSitAtFixedOffsetsAndTheGearScales) {
    // The sheet is 60 x 40 because the largest frame used ends at x = 10 + 40 = 50 and y = 5 + 30
    // = 35. The returned box is in sheet coordinates, so moving the frame shows up directly in its
    // edges.
    auto glyphBox = [](CStyledComponent& component, float x, float y, float w, float h) {
        Sheet sheet(60, 40);
        component.Draw(sheet.graphics, Gdiplus::RectF(x, y, w, h), enBSNormal);
        return sheet.canvas.BoundsOfNot(kWhite);
    };
    for (const wchar_t* word : {L"skin", L"origin_size"}) {
        auto other = Make<CStyledComponentOther>();
        other->SetAttribute(L"ohter", word, TRUE);
        const RECT at0 = glyphBox(*other, 0, 0, 25, 25);
        const RECT at10 = glyphBox(*other, 10, 5, 40, 30);  // a larger frame moves, not scales, it
        // Guards the comparisons below: two empty boxes could agree with each other without any
        // glyph being drawn.
        EXPECT_LT(at0.left, at0.right) << CStringA(word).GetString();
        EXPECT_EQ(at10.left - at0.left, 10);
        EXPECT_EQ(at10.top - at0.top, 5);
        EXPECT_EQ(at10.right - at10.left, at0.right - at0.left);
    }
    for (const wchar_t* word : {L"OpenWindow", L"LockClose"}) {
        auto common = Make<CStyledComponentCommon>();
        common->SetAttribute(L"common", word, TRUE);
        const RECT at0 = glyphBox(*common, 0, 0, 25, 25);
        const RECT at10 = glyphBox(*common, 10, 5, 40, 30);
        EXPECT_EQ(at10.left - at0.left, 10) << CStringA(word).GetString();
        EXPECT_EQ(at10.bottom - at10.top, at0.bottom - at0.top);
    }
    // The gear in 40 x 20 is sized from 20 and centred in the rectangle.
    auto gear = Make<CStyledComponentCommon>();
    gear->SetAttribute(L"common", L"setting", TRUE);
    const RECT wide = glyphBox(*gear, 0, 0, 40, 20);
    // A 20 x 20 frame at x = 10 has its centre at x = 20, like the 40 x 20 frame at 0. If the gear
    // takes its size from the shorter side and is centred, both land on the same columns.
    const RECT square = glyphBox(*gear, 10, 0, 20, 20);
    EXPECT_EQ(wide.left, square.left);
    EXPECT_EQ(wide.right, square.right);
    // One pixel of tolerance, because the box edges are whole pixels and the middle may fall half
    // a pixel to either side.
    EXPECT_NEAR((wide.left + wide.right) / 2.0, 20.0, 1.0);
    EXPECT_NEAR((wide.top + wide.bottom) / 2.0, 10.0, 1.0);
    // With both sides at 40 the shorter side doubles, so the gear must grow. The other glyphs
    // above keep their size in a larger frame.
    const RECT big = glyphBox(*gear, 0, 0, 40, 40);
    EXPECT_GT(big.right - big.left, wide.right - wide.left);
}

// The two legs are probed on row 10, which lies between the end of the short leg at y + 9 and the
// top of the body. One row higher or lower would not separate open from closed as clearly.
TEST(StyledComponentTest, TheOpenLockStandsAboveItsBody) {
    // Normal state: the shackle's right leg stops at y + 9, three pixels above the body.
    auto lock = Make<CStyledComponentCommon>();
    lock->SetAttribute(L"common", L"LockClose", TRUE);
    Sheet sheet;
    sheet.Draw(*lock, 0, 25, 25);
    EXPECT_TRUE(sheet.Red(8, 10));    // the left leg reaches the body
    EXPECT_FALSE(sheet.Red(17, 10));  // the right one stops above it
    EXPECT_TRUE(sheet.Red(12, 16));   // body
    // Pressed: the lock is closed.
    Sheet pressed;
    pressed.Draw(*lock, 2, 25, 25);
    // The legs are compared with each other, not with red: what matters in the pressed state is
    // that both sides look alike at the height where they differed before.
    EXPECT_EQ(pressed.canvas.At(17, 10), pressed.canvas.At(8, 10));
}

// SetRadius is left out on purpose to test the zero radius, which has to give a plain rectangle
// both filled and outlined.
TEST(StyledComponentTest, ARoundRectangleWithoutRadiusHasSquareCorners) {
    auto round = Make<CStyledComponentRoundRectangle>(StyledLayout::Fixed(5, 5, 30, 20));
    round->SetAttribute(L"format", L"filled", TRUE);
    Sheet filled;
    filled.Draw(*round, 0);
    EXPECT_TRUE(filled.Red(20, 15));
    EXPECT_NE(filled.canvas.At(5, 5), kWhite);
    round->SetAttribute(L"format", L"border", TRUE);
    Sheet border;
    border.Draw(*round, 0);
    EXPECT_EQ(border.canvas.At(20, 15), kWhite);
    EXPECT_NE(border.canvas.At(5, 15), kWhite);
}

TEST(StyledComponentTest, AComponentWithoutLayoutTakesItsFrame) {
    // The layout function is empty, not StyledLayout::Whole(). The component has to notice that
    // and use the frame itself instead of calling it.
    CStyledComponentRectangle rect(L"r", StyledLayoutFunction());
    rect.SetAttribute(L"all-clr", L"FF0000", TRUE);
    rect.SetAttribute(L"format", L"filled", TRUE);
    Sheet sheet;
    // The frame is much smaller than the sheet, so ink that spreads past 10 x 10 would be seen.
    sheet.Draw(rect, 0, 10, 10);
    EXPECT_TRUE(sheet.Red(1, 1));
    EXPECT_TRUE(sheet.Red(8, 8));
    const RECT ink = sheet.canvas.BoundsOfNot(kWhite);
    EXPECT_EQ(ink.left, 0);
    // The right edge of a RECT is exclusive, so an exact fill ends at 10. The limit of 11 allows
    // one extra column at the far edge, and the check at (8, 8) makes sure the fill gets near it.
    EXPECT_LE(ink.right, 11);
}

}  // namespace
