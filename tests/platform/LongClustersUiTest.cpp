// A cluster of one mark repeated thousands of times shows in labels, edits
// and rich edits the pixels Pango's layout of the whole cluster shows, while
// Pango shapes a bounded number of its marks.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display/Surface.h"
#include "platform/gdi/LongClusters.h"
#include "platform/gdi/TextLayout.h"
#include "platform/window/TextInputEngine.h"
#include "platform/window/TextInputView.h"
#include "support/PaintAgreement.h"
#include "support/PixelCanvas.h"
#include "ui/toolkit/DlgBase.h"

namespace {

struct ClusterCase {
    std::string name;
    std::wstring body;  // the control "c", its title set after
    std::wstring title;
    // The most marks of one cluster Pango may shape; for a rich edit, the
    // count it does shape (it hands its text to Pango as it stands, where a
    // label or an edit may lay out a window of it).
    int shaped;
    bool exactly;
};

std::wstring Cluster(wchar_t base, int marks) {
    return std::wstring(1, base) + std::wstring(static_cast<std::size_t>(marks), L'\u0301');
}

// Lines before and after the cluster's, so that it stands in the middle.
std::wstring AmidLines(const std::wstring& cluster) {
    return L"2330 gy\n台積電 pq\n" + cluster + L" Tape\n委託 12.5";
}

class LongClustersUiTest : public testsupport::PaintAgreementTest {
protected:
    platform::Surface Shown(const ClusterCase& row) {
        std::wstring title;
        for (const wchar_t c : row.title) {
            title += c == L'\n' ? std::wstring(L"&#10;") : std::wstring(1, c);
        }
        std::wstring body = row.body;
        body.insert(body.size() - 2, L" title=\"" + title + L"\"");
        CDlgBase* dialog = OpenBody(body, 320, 240);
        Display().RunUntilIdle();
        platform::Surface shown = Display().Capture(dialog->GetSafeHwnd());
        CloseDialog(dialog);
        return shown;
    }
};

TEST_F(LongClustersUiTest, ALongClusterShowsAsItsWholeLayoutAndShapesABoundedPart) {
    const std::wstring kLabel = LR"(<text name="c" pos="4,4,300,60"/>)";
    const std::wstring kMiddleLabel = LR"(<text name="c" pos="4,4,300,220" valign="middle"/>)";
    const std::wstring kEdit = LR"(<edit name="c" pos="4,4,300,220" multiline="1" maxchar="100000"/>)";
    const std::wstring kRichEdit = LR"(<richedit name="c" pos="4,4,300,220" maxchar="100000"/>)";
    std::vector<ClusterCase> rows;
    const struct {
        const char* name;
        wchar_t base;
        int marks;
    } clusters[] = {{"latin, 600 marks", L'a', 600},
                    {"latin, 3,000 marks", L'a', 3000},
                    {"thai, 1,500 marks", L'\u0E01', 1500},
                    {"devanagari, 1,500 marks", L'\u0915', 1500}};
    constexpr int kMost = platform::gdi::kShownMarks;
    for (const auto& c : clusters) {
        const std::wstring top = Cluster(c.base, c.marks) + L" 2330";
        const std::wstring amid = AmidLines(Cluster(c.base, c.marks));
        const std::string name = c.name;
        rows.push_back({name + ", a label, top line", kLabel, top, kMost, false});
        rows.push_back({name + ", a label, middle line", kMiddleLabel, amid, kMost, false});
        rows.push_back({name + ", an edit, middle line", kEdit, amid, kMost, false});
        rows.push_back({name + ", a rich edit, top line", kRichEdit, top, kMost, true});
        rows.push_back({name + ", a rich edit, middle line", kRichEdit, amid, kMost, true});
    }
    // DejaVu Sans lays each acute above the one before: the marks past any
    // count reach rows that may show, so its clusters are shaped whole; a
    // letter it has no glyph for takes its marks at one place.
    const std::wstring kDejaVuRichEdit =
        LR"(<richedit name="c" pos="4,4,300,220" maxchar="100000" fontname="DejaVu Sans"/>)";
    rows.push_back({"latin in DejaVu Sans, a rich edit, middle line", kDejaVuRichEdit,
                    AmidLines(Cluster(L'a', 700)), 700, true});
    rows.push_back({"thai in DejaVu Sans, a rich edit, middle line", kDejaVuRichEdit,
                    AmidLines(Cluster(L'\u0E01', 1500)), kMost, true});
    for (const ClusterCase& row : rows) {
        SCOPED_TRACE(row.name);
        platform::gdi::ResetLongestClusterShaped();
        const platform::Surface shown = Shown(row);
        const int shaped = platform::gdi::LongestClusterShaped();
        platform::Surface whole;
        {
            const platform::gdi::WholeClusters clustersWhole;
            const platform::gdi::WholeParagraphLayouts paragraphsWhole;
            const platform::WholeTextInputLayouts textsWhole;
            whole = Shown(row);
        }
        const testsupport::PixelDifference difference = testsupport::CompareSurfaces(shown, whole);
        EXPECT_EQ(difference.count, 0)
            << "in (" << difference.bounds.left << "," << difference.bounds.top << ")-("
            << difference.bounds.right << "," << difference.bounds.bottom << ")";
        if (row.exactly) {
            EXPECT_EQ(shaped, row.shaped);
        } else {
            EXPECT_LE(shaped, row.shaped);
        }
    }
}

// A text layout drawn alone (as a label's or a list's text is), plain,
// with a line along it or ellipsized, shapes 512 marks of its cluster and
// draws the whole cluster's pixels; letters that touch after the cluster on
// its line may differ by one level in a pixel where they touch (cairo draws
// a run whose glyphs overlap through one coverage mask, and the cluster's
// marks no longer share their run).
std::vector<unsigned char> DrawnLayout(const platform::gdi::TextFont& font, const std::wstring& text,
                                       platform::gdi::TextEllipsis ellipsis) {
    constexpr int kWidth = 200;
    constexpr int kHeight = 40;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.3);
    {
        platform::gdi::TextLayout layout(font, text);
        layout.SetWrap(false);
        if (ellipsis != platform::gdi::TextEllipsis::None) {
            layout.SetWidth(60.5);
            layout.SetEllipsis(ellipsis);
        }
        layout.Show(cr, 3.25, 6.5);
    }
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<unsigned char> bytes(data, data + cairo_image_surface_get_stride(surface) * kHeight);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return bytes;
}

TEST(LongClusterLayoutsUiTest, ALayoutShapesPartOfItsClusterAndDrawsItsWholePixels) {
    using platform::gdi::TextEllipsis;
    constexpr int kMarks = 1500;
    const std::wstring cluster = Cluster(L'a', kMarks);
    const struct {
        const char* name;
        std::wstring text;
        bool underline;
        bool strikeout;
        TextEllipsis ellipsis;
        int levels;  // the most a byte may differ
    } rows[] = {
        {"plain", L"xy " + cluster + L" 2330 gy", false, false, TextEllipsis::None, 0},
        {"underlined", L"xy " + cluster + L" 2330 gy", true, false, TextEllipsis::None, 0},
        {"struck out", L"xy " + cluster + L" 2330 gy", false, true, TextEllipsis::None, 0},
        {"ellipsized at its end", L"xy " + cluster + L" 2330 gy", false, false, TextEllipsis::End, 0},
        {"ellipsized in its middle", L"xy " + cluster + L" 2330 gy", false, false, TextEllipsis::Middle, 0},
        {"touching letters after it", L"xy " + cluster + L" tail of the line", false, false,
         TextEllipsis::None, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        platform::gdi::FontSpec face;
        face.families = "Noto Sans CJK TC";
        face.pixelSize = 12.5;
        face.underline = row.underline;
        face.strikeout = row.strikeout;
        const platform::gdi::TextFont font(face);
        platform::gdi::ResetLongestClusterShaped();
        const std::vector<unsigned char> drawn = DrawnLayout(font, row.text, row.ellipsis);
        EXPECT_EQ(platform::gdi::LongestClusterShaped(), platform::gdi::kShownMarks);
        std::vector<unsigned char> whole;
        {
            const platform::gdi::WholeClusters clustersWhole;
            whole = DrawnLayout(font, row.text, row.ellipsis);
        }
        int most = 0;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            most = std::max(most, std::abs(static_cast<int>(drawn[i]) - static_cast<int>(whole[i])));
        }
        EXPECT_LE(most, row.levels);
    }
}

// Where a text view of a long cluster places the caret and paints a
// selection: an index inside the cluster, among the marks Pango shapes or
// those that take no room, stands where it stands in the whole cluster.
struct CaretAnswers {
    std::vector<int> positions;
    std::vector<std::vector<std::uint32_t>> selections;
};

CaretAnswers AskAViewOfACluster(const std::wstring& text, const std::vector<int>& indices,
                                const std::vector<std::pair<int, int>>& selections) {
    constexpr int kWidth = 220;
    constexpr int kHeight = 60;
    platform::TextInputEngine engine(true);
    engine.SetText(text);
    platform::TextInputView view(engine);
    view.SetMultiline(true, true);
    view.SetClient(RECT{0, 0, kWidth, kHeight});
    CaretAnswers answers;
    for (const int index : indices) {
        const POINT at = view.PositionOf(index);
        answers.positions.push_back(at.x);
        answers.positions.push_back(at.y);
    }
    for (const auto& [from, to] : selections) {
        engine.SetSelection(from, to);
        test::PixelCanvas canvas(kWidth, kHeight);
        view.Paint(canvas.Dc(), platform::TextInputView::Colors{}, true, true);
        answers.selections.emplace_back(canvas.Bits(), canvas.Bits() + kWidth * kHeight);
    }
    return answers;
}

TEST(LongClusterLayoutsUiTest, ACaretOrASelectionInsideALongClusterStandsWhereTheWholeClusterPutsIt) {
    constexpr int kMarks = 1500;
    // "xy ", the letter at 3, its marks from 4, those past 512 from 516.
    const std::wstring text = L"xy " + Cluster(L'a', kMarks) + L" 2330 gy";
    const int after = 4 + kMarks;
    const std::vector<int> indices = {3, 4, 200, 515, 516, 517, 900, after - 1, after, after + 1};
    const std::vector<std::pair<int, int>> selections = {
        {1, 700}, {600, 1000}, {700, after + 2}, {515, 517}, {516, after}, {3, after}, {0, 4}};
    platform::gdi::ResetLongestClusterShaped();
    const CaretAnswers shortened = AskAViewOfACluster(text, indices, selections);
    EXPECT_EQ(platform::gdi::LongestClusterShaped(), platform::gdi::kShownMarks);
    CaretAnswers whole;
    {
        const platform::gdi::WholeClusters clustersWhole;
        whole = AskAViewOfACluster(text, indices, selections);
    }
    EXPECT_EQ(shortened.positions, whole.positions);
    ASSERT_EQ(shortened.selections.size(), whole.selections.size());
    for (std::size_t i = 0; i < whole.selections.size(); ++i) {
        EXPECT_TRUE(shortened.selections[i] == whole.selections[i])
            << "selection " << selections[i].first << " to " << selections[i].second;
    }
}

}  // namespace
