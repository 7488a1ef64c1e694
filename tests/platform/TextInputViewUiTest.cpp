// Wrapped text of an edit face: a run without a place to wrap, longer than
// the view finds by itself in one go, breaks at the lines Pango's own wrap
// of the whole text gives it (without hyphens in such a run); ordinary text
// breaks exactly where Pango breaks it.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "platform/gdi/GdiFont.h"
#include "platform/gdi/TextLayout.h"
#include "platform/gdi/WinGdi.h"
#include "platform/string/Encoding.h"
#include "platform/window/TextInputEngine.h"
#include "platform/window/TextInputView.h"

namespace {

struct WrapCase {
    const char* name;
    std::wstring text;  // ASCII only: a byte of it is a character
    int width;          // the width lines wrap at
    // The characters Pango is told to break without hyphens.
    int plainFrom = 0;
    int plainTo = 0;
    // The characters in a larger, bold font of their own.
    int boldFrom = 0;
    int boldTo = 0;
};

// Format 1 is a larger bold font; every other format the view's own.
class BoldRuns final : public platform::TextRunStyles {
public:
    BoldRuns() : m_font(CreateFontW(-17, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, L"DejaVu Sans")) {}
    ~BoldRuns() { DeleteObject(m_font); }
    BoldRuns(const BoldRuns&) = delete;
    BoldRuns& operator=(const BoldRuns&) = delete;
    Style StyleOf(int format) override {
        Style style;
        style.font = format == 1 ? m_font : nullptr;
        return style;
    }
    HFONT Font() const { return m_font; }

private:
    HFONT m_font;
};

std::wstring Repeat(const std::wstring& piece, int times) {
    std::wstring text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// The first character of each line of bare Pango's wrap of the whole text.
std::vector<int> PangoLineStarts(const WrapCase& row, HFONT bold) {
    const auto* font = platform::gdi::Lookup<platform::gdi::GdiFont>(GetStockObject(DEFAULT_GUI_FONT),
                                                                     platform::gdi::ObjectKind::Font);
    PangoLayout* layout = pango_layout_new(platform::gdi::ThreadTextContext());
    pango_layout_set_font_description(layout, font->Font().Description());
    const std::string utf8 = platform::ToUtf8(row.text);
    pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    pango_layout_set_width(layout, row.width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    PangoAttrList* attributes = pango_attr_list_new();
    if (row.plainTo > row.plainFrom) {
        PangoAttribute* hyphens = pango_attr_insert_hyphens_new(FALSE);
        hyphens->start_index = static_cast<guint>(row.plainFrom);
        hyphens->end_index = static_cast<guint>(row.plainTo);
        pango_attr_list_insert(attributes, hyphens);
    }
    if (row.boldTo > row.boldFrom) {
        const auto* boldFont =
            platform::gdi::Lookup<platform::gdi::GdiFont>(bold, platform::gdi::ObjectKind::Font);
        PangoAttribute* larger = pango_attr_font_desc_new(boldFont->Font().Description());
        larger->start_index = static_cast<guint>(row.boldFrom);
        larger->end_index = static_cast<guint>(row.boldTo);
        pango_attr_list_insert(attributes, larger);
    }
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    std::vector<int> starts;
    for (int line = 0; line < pango_layout_get_line_count(layout); ++line) {
        starts.push_back(pango_layout_get_line_readonly(layout, line)->start_index);
    }
    g_object_unref(layout);
    return starts;
}

std::vector<int> ViewLineStarts(const WrapCase& row, BoldRuns& styles) {
    platform::TextInputEngine engine(true);
    engine.SetText(row.text);
    platform::TextInputView view(engine);
    if (row.boldTo > row.boldFrom) {
        engine.Formats().Change(row.boldFrom, row.boldTo, [](int) { return 1; });
        view.SetRunStyles(&styles);
    }
    view.SetMultiline(true, true);
    // The view keeps a pixel of margin on each side.
    view.SetClient(RECT{0, 0, row.width + 2, 400});
    std::vector<int> starts;
    for (int line = 0; line < view.LineCount(); ++line) {
        starts.push_back(view.LineIndex(line));
    }
    return starts;
}

TEST(TextInputViewUiTest, LongRunsWrapWherePangoWrapsTheWholeText) {
    const std::wstring letters(500, L'A');
    const std::wstring words = Repeat(L"hi there ", 5);
    const std::wstring run(400, L'W');
    const std::wstring prose = Repeat(L"Lorem ipsum dolor sit amet, AVAW ffi. ", 20);
    const std::vector<WrapCase> cases = {
        // A letter fits where a letter and a hyphen do not.
        {"a run, narrow", letters, 28, 0, 500},
        {"a run", letters, 96, 0, 500},
        {"a run of letters of many widths", Repeat(L"AVAWiliWMm", 50), 55, 0, 500},
        // Runs of many windows, repeating themselves line after line or not.
        {"a long run", std::wstring(3000, L'A'), 96, 0, 3000},
        {"a long run of letters of many widths", Repeat(L"AVAWiliWMm", 300), 55, 0, 3000},
        // The run is its letters and the space after them.
        {"words around a run", words + run + Repeat(L" and so on", 5), 96, 45, 446},
        {"runs in two paragraphs", std::wstring(300, L'A') + L"\r\n" + std::wstring(300, L'B'), 70, 0, 602},
        {"a run with a larger bold stretch", letters, 96, 0, 500, 150, 370},
        {"ordinary text", prose, 96},
        {"ordinary text, narrow", prose, 20},
    };
    BoldRuns styles;
    for (const WrapCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ViewLineStarts(row, styles), PangoLineStarts(row, styles.Font()));
    }
}

}  // namespace
