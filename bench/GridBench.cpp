// A 10,000-row, 20-column grid scrolled one wheel step at a time: each step
// repaints the grid (rows in view rendered into its image, copied to the
// window DC, scroll bars drawn). The baseline draws the same visible cells
// with bare Cairo and Pango in the same run. BM_GridScrollRatio reports both
// per step and the ratio; BM_GridMemoryPerRow the heap bytes a row takes.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <malloc.h>
#include <pango/pangocairo.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/DC.h"
#include "platform/gdi/FontFaces.h"
#include "platform/gdi/TextLayout.h"
#include "platform/gdi/WinGdi.h"
#include "platform/string/Encoding.h"
#include "ui/containers/DuiGridCtrl.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiImageDraw.h"

namespace {

// Both painters take their sizes from these constants and their text from CellText, so they draw
// matching content. After setup, each benchmark step scrolls and repaints the grid, then asks it
// which rows are in view and how far the first one is cut off, and hands those numbers to the bare
// painter. That order matters: the baseline must see the view the grid has just drawn. A separate
// benchmark builds the same grid only to measure its heap use.
constexpr int kRows = 10000;
constexpr int kColumns = 20;
constexpr int kColumnWidth = 64;
constexpr int kWidth = kColumns * kColumnWidth + 8;
constexpr int kHeight = 800;
constexpr int kRowHeight = 24;
constexpr int kFontSize = 14;

// The text depends only on row and column, so the baseline can recreate any cell without reading
// the grid. Row 3, column 2 gives 111 + 202 = 313 and 5, hence "313.05".
CString CellText(int row, int column) {
    CString text;
    text.Format(L"%d.%02d", (row * 37 + column * 101) % 100000, (row + column) % 100);
    return text;
}

std::unique_ptr<CDuiGridCtrl> MakeGrid() {
    auto grid = std::make_unique<CDuiGridCtrl>(nullptr, nullptr);
    // Must equal kRowHeight: the bare painter steps by that constant, while the grid gets its
    // height from this literal.
    grid->SetAttribute(L"row-height", L"24", TRUE);
    grid->SetAttribute(L"bk-transparent", L"0", TRUE);
    grid->SetAttribute(L"crsep", L"FFC0C0C0", TRUE);
    grid->SetFont(L"微軟正黑體", kFontSize, 0);
    grid->SetControlRect(0, 0, kWidth, kHeight);
    for (int c = 0; c < kColumns; ++c) {
        grid->InsertColumn(-1, CString(), kColumnWidth);
    }
    for (int r = 0; r < kRows; ++r) {
        const int row = grid->InsertRow(-1, CString());
        for (int c = 0; c < kColumns; ++c) {
            grid->SetSubItem(row, c, CellText(r, c));
        }
    }
    return grid;
}

// Owns the grid and an off-screen 32-bit bitmap that stands in for the window.
class GridPainter {
public:
    GridPainter() : m_grid(MakeGrid()) {
        m_bitmap = CreateDib32(RECT{0, 0, kWidth, kHeight});
        m_dc.CreateCompatibleDC(nullptr);
        m_previous = m_dc.SelectObject(CBitmap::FromHandle(m_bitmap));
    }
    ~GridPainter() {
        // The bitmap has to leave the DC before it is deleted, since GDI does not delete a bitmap
        // that is still selected.
        m_dc.SelectObject(m_previous);
        m_dc.DeleteDC();
        ::DeleteObject(m_bitmap);
    }
    // One wheel step down (back to the top at the end), then a repaint.
    void Step() {
        // A false result is taken as the end of the scroll range, and the view then restarts at
        // the top.
        if (!m_grid->GetVScrollBar()->ScrollRows(1)) {
            m_grid->GetVScrollBar()->SetScrollCurrentPos(0);
        }
        m_grid->UpdateControl(TRUE);
        m_grid->Draw(m_dc, CRect(0, 0, kWidth, kHeight));
    }
    int FirstRow() const { return m_grid->GetFirstViewRow(); }
    int LastRow() const { return m_grid->GetLastViewRow(); }
    // Pixels of the first visible row that lie above the view. With a virtual top of 250 and a row
    // top of 240 it is 10, and Paint starts at y = -10.
    int PartialOffset() const { return m_grid->GetVirtualTop() - m_grid->GetRowInfo(FirstRow())->rc.top; }

private:
    std::unique_ptr<CDuiGridCtrl> m_grid;
    HBITMAP m_bitmap = nullptr;
    CDC m_dc;
    CGdiObject* m_previous = nullptr;
};

// The same visible cells: background, one ellipsized text run per cell and
// a row separator, with bare Cairo and Pango.
class BareGridPainter {
public:
    BareGridPainter() {
        m_target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        // Not released in the destructor, unlike the font description and the surface.
        m_context = platform::gdi::ThreadTextContext();
        m_font = pango_font_description_new();
        pango_font_description_set_family(m_font, platform::gdi::ResolveFontFamily(L"微軟正黑體").c_str());
        // An absolute size is in device units times PANGO_SCALE, so no resolution scaling applies.
        pango_font_description_set_absolute_size(m_font, kFontSize * PANGO_SCALE);
    }
    ~BareGridPainter() {
        pango_font_description_free(m_font);
        cairo_surface_destroy(m_target);
    }
    // lastRow is inclusive.
    void Paint(int firstRow, int lastRow, int partial) {
        cairo_t* cr = cairo_create(m_target);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        int y = -partial;
        for (int r = firstRow; r <= lastRow; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                // Formatting and UTF-8 conversion happen here, so they count towards the
                // baseline's time.
                const std::string text = platform::ToUtf8(CellText(r, c).View());
                PangoLayout* layout = pango_layout_new(m_context);
                pango_layout_set_font_description(layout, m_font);
                pango_layout_set_text(layout, text.c_str(), -1);
                // Ellipsizing takes effect only once the layout has a width.
                pango_layout_set_width(layout, kColumnWidth * PANGO_SCALE);
                pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
                // Clips only ever intersect, so without this save and the restore below the next
                // cell would have nothing left to draw in.
                cairo_save(cr);
                cairo_rectangle(cr, c * kColumnWidth, y + 1, kColumnWidth, kRowHeight - 2);
                cairo_clip(cr);
                cairo_set_source_rgb(cr, 0x40 / 255.0, 0x40 / 255.0, 0x40 / 255.0);
                cairo_move_to(cr, c * kColumnWidth, y + 1);
                pango_cairo_show_layout(cr, layout);
                cairo_restore(cr);
                g_object_unref(layout);
            }
            cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
            // For a row at y = 0 the text box covers 1 to 22 and this line fills pixel row 23.
            cairo_rectangle(cr, 0, y + kRowHeight - 1, kWidth - 2, 1);
            cairo_fill(cr);
            y += kRowHeight;
        }
        cairo_destroy(cr);
        // Completes any pending drawing inside the timed call.
        cairo_surface_flush(m_target);
    }

private:
    cairo_surface_t* m_target = nullptr;
    PangoContext* m_context = nullptr;
    PangoFontDescription* m_font = nullptr;
};

void BM_GridScrollRatio(benchmark::State& state) {
    GridPainter grid;
    BareGridPainter bare;
    double gridSeconds = 0;
    double bareSeconds = 0;
    long steps = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        grid.Step();
        const auto middle = std::chrono::steady_clock::now();
        // Reads the view after Step, so both sides cover the same rows.
        bare.Paint(grid.FirstRow(), grid.LastRow(), grid.PartialOffset());
        const auto end = std::chrono::steady_clock::now();
        gridSeconds += std::chrono::duration<double>(middle - start).count();
        bareSeconds += std::chrono::duration<double>(end - middle).count();
        ++steps;
    }
    state.counters["grid_ms"] = gridSeconds / steps * 1000;
    state.counters["bare_ms"] = bareSeconds / steps * 1000;
    state.counters["ratio"] = bareSeconds > 0 ? gridSeconds / bareSeconds : 0;
    state.counters["rows_in_view"] = grid.LastRow() - grid.FirstRow() + 1;
}
BENCHMARK(BM_GridScrollRatio)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_GridMemoryPerRow(benchmark::State& state) {
    for (auto _ : state) {
        // The difference in allocated bytes also includes the grid object and its columns, spread
        // over kRows.
        const std::size_t before = mallinfo2().uordblks;
        std::unique_ptr<CDuiGridCtrl> grid = MakeGrid();
        const std::size_t after = mallinfo2().uordblks;
        state.counters["bytes_per_row"] = static_cast<double>(after - before) / kRows;
        benchmark::DoNotOptimize(grid.get());
    }
}
BENCHMARK(BM_GridMemoryPerRow)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// Defines main, so it stays outside the unnamed namespace.
BENCHMARK_MAIN();
