// A cluster of one mark repeated thousands of times shows in labels, edits
// and rich edits the pixels Pango's layout of the whole cluster shows, while
// Pango shapes a bounded number of its marks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/Surface.h"
#include "platform/gdi/LongClusters.h"
#include "platform/gdi/TextLayout.h"
#include "platform/window/TextInputView.h"
#include "support/PaintAgreement.h"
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

}  // namespace
