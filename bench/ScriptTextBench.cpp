// Text of every script, in a 400 x 300 dialog painted at 800 x 600.
// BM_ScriptLabelFirstPaint/<script>: a 200 x 20 <text name="t"
// fontname="DejaVu Sans" fontwidth="12"> of n = 80,000 letters (4n =
// 320,000), at the top unless named otherwise: its load and first paint
// in the thread's CPU time (n_ms, 4n_ms) and how far the resident memory
// rose above where it stood before the load (peak_n_mb, peak_4n_mb).
// BM_BarePangoLayout/<script>: the same text laid out whole by Pango alone
// (the same font, 200 pixels wide, wrapping at words and characters) and
// its line count asked: the baseline.
// BM_ScriptRichEdits/<script>: n = 16 (4n = 64) <richedit
// pos="0,0,100,100" file="xml/a.txt"/>, a.txt UTF-16 with a byte-order mark
// and 32,768 letters: the load, the first paint and a repaint.
//   thai          Thai syllables without a space
//   arabic        one unbroken run of Arabic letters (labels: at the top)
//   arabic_middle the same, valign="middle"
//   arabic_words  Arabic words
//   mixed         Arabic among Latin words, both kinds of digits and brackets
//   latin_words   Latin words
//   cjk           Chinese characters
//   khmer         Khmer syllables without a space (a consonant, then 7
//                 times in 10 a vowel sign), where Pango finds no break
//   khmer_middle  the same, valign="middle"
//   khmer_bottom  the same, valign="bottom"
//   lao           Lao syllables without a space (a consonant and a vowel)
//   myanmar       Myanmar syllables without a space (a consonant, then a
//                 vowel sign or an asat)
//   myanmar_scroll the same, normal_scroll_skin="1"
// BM_ScriptTyping/<script>: a character typed in the middle of a wrapped
// 100 x 100 edit view of n = 8,000 (4n = 32,000) letters, and the view
// painted again: the fastest of three, in the thread's CPU time.
// LUMORA_SCRIPT_BENCH_N_ONLY=1 runs n only (4n reports 0): for a build
// whose 4n takes minutes.

#include <benchmark/benchmark.h>

#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/support/ScriptSamples.h"
#include "BenchToolkit.h"
#include "platform/gdi/TextLayout.h"
#include "platform/gdi/WinGdi.h"
#include "platform/string/Encoding.h"
#include "platform/window/TextInputEngine.h"
#include "platform/window/TextInputView.h"

namespace {

using benchtoolkit::RunCost;
using benchtoolkit::ThreadSeconds;

struct Script {
    const char* name;
    std::wstring (*text)(std::size_t);
    const wchar_t* attributes;
};

const Script kScripts[] = {
    {"thai", test::ThaiSyllables, L""},
    {"arabic", test::ArabicRun, L""},
    {"arabic_middle", test::ArabicRun, L" valign=\"middle\""},
    {"arabic_words", test::ArabicWords, L""},
    {"mixed", test::MixedDirections, L""},
    {"latin_words", test::LatinWords, L""},
    {"cjk", test::CjkCharacters, L""},
    {"khmer", test::KhmerSyllables, L""},
    {"khmer_middle", test::KhmerSyllables, L" valign=\"middle\""},
    {"khmer_bottom", test::KhmerSyllables, L" valign=\"bottom\""},
    {"lao", test::LaoSyllables, L""},
    {"myanmar", test::MyanmarSyllables, L""},
    {"myanmar_scroll", test::MyanmarSyllables, L" normal_scroll_skin=\"1\""},
};

bool OnlyN(int size, int n) {
    const char* only = std::getenv("LUMORA_SCRIPT_BENCH_N_ONLY");
    return size != n && only != nullptr && *only == '1';
}

std::wstring Escaped(const std::wstring& text) {
    std::wstring escaped;
    escaped.reserve(text.size());
    for (const wchar_t c : text) {
        escaped += c == L'<' ? L"&lt;" : c == L'&' ? L"&amp;" : c == L'"' ? L"&quot;" : std::wstring(1, c);
    }
    return escaped;
}

// The skins normal_scroll_skin="1" names, in the program's resource index.
void RegisterScrollSkins() {
    static const bool registered = [] {
        benchtoolkit::BandsPng("scroll_v_normal.png", 10, 36, {{0.6, 0.65, 0.75}});
        benchtoolkit::BandsPng("scroll_arrow.png", 10, 40, {{0.5, 0.5, 0.5}});
        const std::filesystem::path index = benchtoolkit::Ui().Folder() / "xml" / "skins.xml";
        std::ofstream(index)
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
               "<res type=\"img\" name=\"IDB_SCROLL_V_NORMAL\" file=\"scroll_v_normal.png\"/>"
               "<res type=\"img\" name=\"IDB_SCROLL_ARROW_UP\" file=\"scroll_arrow.png\"/>"
               "<res type=\"img\" name=\"IDB_SCROLL_ARROW_DOWN\" file=\"scroll_arrow.png\"/>"
               "</root>";
        return DuiSystem::Instance()->LoadResourceXml(CString(platform::FromUtf8(index.string()).c_str()),
                                                      L"") != FALSE;
    }();
    (void)registered;
}

RunCost LabelFirstPaint(const Script& script, int letters) {
    if (std::wstring(script.attributes).find(L"normal_scroll_skin") != std::wstring::npos) {
        RegisterScrollSkins();
    }
    const std::wstring title = Escaped(script.text(static_cast<std::size_t>(letters)));
    std::ofstream("/proc/self/clear_refs") << "5";
    const double residentBefore = benchtoolkit::ResidentKb("VmRSS:");
    const double start = ThreadSeconds();
    CDlgBase* dialog = benchtoolkit::OpenDialog(
        L"<text name=\"t\" fontname=\"DejaVu Sans\" fontwidth=\"12\"" + std::wstring(script.attributes) +
            L" title=\"" + title + L"\" pos=\"0,0,200,20\"/>",
        400, 300);
    if (dialog == nullptr || dialog->GetControl(L"t") == nullptr) {
        return {};
    }
    RunCost cost;
    {
        benchtoolkit::Canvas canvas(800, 600);
        canvas.Paint(dialog);
    }
    cost.seconds = ThreadSeconds() - start;
    cost.measured = (benchtoolkit::ResidentKb("VmHWM:") - residentBefore) / 1024.0;
    benchtoolkit::CloseDialog(dialog);
    return cost;
}

void BM_ScriptLabelFirstPaint(benchmark::State& state, const Script& script) {
    benchtoolkit::Ui();
    benchtoolkit::RunAtNAnd4NMeasuring(
        state, 80000, 1,
        [&](int size) {
            return OnlyN(size, 80000) ? RunCost{0.0, 0.0} : LabelFirstPaint(script, size);
        },
        "peak_n_mb", "peak_4n_mb");
}

RunCost BarePangoLayout(const Script& script, int letters) {
    const std::string utf8 = platform::ToUtf8(script.text(static_cast<std::size_t>(letters)));
    std::ofstream("/proc/self/clear_refs") << "5";
    const double residentBefore = benchtoolkit::ResidentKb("VmRSS:");
    const double start = ThreadSeconds();
    PangoLayout* layout = pango_layout_new(platform::gdi::ThreadTextContext());
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 12px");
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_width(layout, 200 * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    benchmark::DoNotOptimize(pango_layout_get_line_count(layout));
    RunCost cost;
    cost.seconds = ThreadSeconds() - start;
    cost.measured = (benchtoolkit::ResidentKb("VmHWM:") - residentBefore) / 1024.0;
    g_object_unref(layout);
    return cost;
}

void BM_BarePangoLayout(benchmark::State& state, const Script& script) {
    benchtoolkit::RunAtNAnd4NMeasuring(
        state, 80000, 1,
        [&](int size) {
            return OnlyN(size, 80000) ? RunCost{0.0, 0.0} : BarePangoLayout(script, size);
        },
        "peak_n_mb", "peak_4n_mb");
}

std::wstring WriteFile(const Script& script) {
    const std::wstring text = script.text(32768);
    std::string bytes("\xFF\xFE", 2);
    for (const wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    const std::string name = std::string("script_") + script.name + ".txt";
    std::ofstream(benchtoolkit::Ui().Folder() / "xml" / name, std::ios::binary) << bytes;
    return L"xml/" + platform::FromUtf8(name);
}

RunCost RichEdits(const std::wstring& file, int controls) {
    std::wstring body;
    for (int i = 0; i < controls; ++i) {
        body +=
            L"<richedit name=\"r" + std::to_wstring(i) + L"\" pos=\"0,0,100,100\" file=\"" + file + L"\"/>";
    }
    const double start = ThreadSeconds();
    CDlgBase* dialog = benchtoolkit::OpenDialog(body, 400, 300);
    if (dialog == nullptr) {
        return {};
    }
    RunCost cost;
    cost.measured = ThreadSeconds() - start;
    {
        benchtoolkit::Canvas canvas(800, 600);
        canvas.Paint(dialog);
        canvas.Paint(dialog);
    }
    cost.seconds = ThreadSeconds() - start;
    benchtoolkit::CloseDialog(dialog);
    return cost;
}

void BM_ScriptRichEdits(benchmark::State& state, const Script& script) {
    const std::wstring file = WriteFile(script);
    benchtoolkit::RunAtNAnd4NMeasuring(
        state, 16, 1,
        [&](int controls) {
            return OnlyN(controls, 16) ? RunCost{0.0, 0.0} : RichEdits(file, controls);
        },
        "load_n_s", "load_4n_s");
}

// A character typed in the middle of a wrapped 100 x 100 view of n letters
// and the view painted: the thread's CPU time of the fastest of three.
RunCost TypeACharacter(const Script& script, int letters) {
    platform::TextInputEngine engine(true);
    engine.SetText(script.text(static_cast<std::size_t>(letters)));
    platform::TextInputView view(engine);
    view.SetMultiline(true, true);
    view.SetClient(RECT{0, 0, 100, 100});
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP picture = CreateCompatibleBitmap(dc, 100, 100);
    HGDIOBJ previous = SelectObject(dc, picture);
    engine.SetSelection(letters / 2, letters / 2);
    view.ScrollToCaret();
    view.Paint(dc, platform::TextInputView::Colors{}, true, true);
    RunCost cost;
    for (int typed = 0; typed < 3; ++typed) {
        const double start = ThreadSeconds();
        engine.ReplaceSelection(typed % 2 == 0 ? L"\u0e01" : L"\u0628");
        view.Invalidate();
        view.ScrollToCaret();
        view.Paint(dc, platform::TextInputView::Colors{}, true, true);
        const double seconds = ThreadSeconds() - start;
        cost.seconds = cost.seconds < 0.0 ? seconds : std::min(cost.seconds, seconds);
    }
    SelectObject(dc, previous);
    DeleteObject(picture);
    DeleteDC(dc);
    return cost;
}

void BM_ScriptTyping(benchmark::State& state, const Script& script) {
    benchtoolkit::Ui();
    benchtoolkit::RunAtNAnd4N(state, 8000, 1,
                              [&](int letters) { return TypeACharacter(script, letters).seconds; });
}

}  // namespace

int main(int argc, char** argv) {
    for (const Script& script : kScripts) {
        const std::string name = script.name;
        benchtoolkit::RegisterOnce("BM_ScriptLabelFirstPaint/" + name, [&script](benchmark::State& state) {
            BM_ScriptLabelFirstPaint(state, script);
        });
        benchtoolkit::RegisterOnce("BM_BarePangoLayout/" + name,
                                   [&script](benchmark::State& state) { BM_BarePangoLayout(state, script); });
        if (std::wstring(script.attributes).empty()) {
            benchtoolkit::RegisterOnce("BM_ScriptRichEdits/" + name, [&script](benchmark::State& state) {
                BM_ScriptRichEdits(state, script);
            });
            benchtoolkit::RegisterOnce("BM_ScriptTyping/" + name, [&script](benchmark::State& state) {
                BM_ScriptTyping(state, script);
            });
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
