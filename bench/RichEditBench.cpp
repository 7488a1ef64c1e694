// Typing into a long rich edit: one character typed in the middle of a
// 20,000-character text and the window's picture taken, with the text cut
// into runs of character formats, against the same text without any. The
// window is not shown: it has no focus, so the formats are set without a
// layout each (a focused one places its caret after each).
//
// Rich edits of a file without a break ("unbroken"): one
// <richedit pos="0,0,100,100" file="xml/a.txt"/> in a 400 x 300 dialog
// painted at 800 x 600, a.txt UTF-16 with a byte-order mark and n "A"
// (n = 8,192, 4n = 32,768): the load, the first paint and a repaint of the
// unchanged window, in the thread's CPU time, and the text layouts each
// made. "unbroken_controls": 4 / 16 such rich edits naming one file of
// 17 MB on one line, of which each keeps its 32,767 characters.
// "unbroken_many": 16 / 64 such rich edits each naming one file of 32,768
// "A" (64 KB); the windows of the run laid out to find its lines are
// counted too (run_windows_n, run_windows_4n).
//
// "thai_any_syllables": n = 64 (4n = 256) rich edits naming one a.txt of
// 32,768 Thai letters, syllables drawn at random from a list holding one
// that is no word of its own, without spaces: the load, first paint and
// repaint (n_ms, 4n_ms) and how far the peak resident memory rose
// (peak_n_mb, peak_4n_mb).
// "long_cluster": one rich edit of a file of "a" then n - 1 (4n - 1)
// combining acute accents, one grapheme cluster, n = 8,192 (4n = 32,768):
// its load and first paint (n_ms, 4n_ms); then, its limit raised, 20 such
// accents typed in the cluster's middle, each followed by a paint: the
// mean of a character (type_n_ms, type_4n_ms).
// "long_cluster_label" (beside it): a <text name="t" pos="0,0,200,20"> of
// the same n (4n) characters in its title, and "long_cluster_middle_label"
// the same with valign="middle" and pos="0,0,200,200": the load and first
// paint; the thread's CPU time (n_ms, 4n_ms).
// BM_RichEditTyping/<script>: one rich edit, its limit raised, of a file of
// n = 32,768 (4n = 131,072) letters: 20 characters typed in its middle,
// each followed by a paint; the mean of a character (n_ms, 4n_ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include "../tests/support/ScriptSamples.h"
#include "BenchToolkit.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/RichEditControl.h"
#include "platform/window/TextInputView.h"
#include "platform/window/Window.h"
#include "ui/controls/DuiRichEdit.h"

namespace {

constexpr int kLength = 20000;

// The toolkit's headless display serves the plain window too.
void UseHeadlessDisplay() {
    benchtoolkit::Ui();
}

// range(0): runs of formats over the text (0: none set).
void BM_TypeIntoRichEdit(benchmark::State& state) {
    UseHeadlessDisplay();
    HWND edit = CreateWindowExW(0, MSFTEDIT_CLASS, L"", WS_POPUP | ES_MULTILINE, 0, 0, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
    if (edit == nullptr) {
        state.SkipWithError("no rich edit window");
        return;
    }
    std::wstring text;
    while (static_cast<int>(text.size()) < kLength) {
        text += L"2330 1101 ";
    }
    text.resize(kLength);
    SetWindowTextW(edit, text.c_str());
    const int runs = static_cast<int>(state.range(0));
    for (int i = 0; i < runs; ++i) {
        CHARFORMAT2W format;
        format.dwMask = CFM_COLOR | CFM_BOLD;
        format.dwEffects = i % 2 ? CFE_BOLD : 0;
        format.crTextColor = RGB(i % 256, 0, 0);
        const int start = static_cast<int>(static_cast<long long>(kLength) * i / runs);
        SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(start),
                     static_cast<LPARAM>(start + kLength / runs / 2));
        SendMessageW(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    }
    SendMessageW(edit, EM_SETSEL, kLength / 2, kLength / 2);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 300);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    bool typeNext = true;
    for (auto _ : state) {
        // Type and take it back in turn, so that the text keeps its length.
        if (typeNext) {
            SendMessageW(edit, WM_CHAR, L'x', 0);
        } else {
            SendMessageW(edit, WM_CHAR, L'\b', 0);
        }
        typeNext = !typeNext;
        SendMessageW(edit, WM_PRINT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    state.counters["length"] = static_cast<double>(GetWindowTextLengthW(edit));
    DestroyWindow(edit);
}
BENCHMARK(BM_TypeIntoRichEdit)->Arg(0)->Arg(100)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// xml/<name> in the program folder: UTF-16LE with a byte-order mark, `letters` "A".
std::wstring WriteUnbrokenText(const std::string& name, std::size_t letters) {
    std::string bytes("\xFF\xFE", 2);
    bytes.reserve(2 + 2 * letters);
    for (std::size_t i = 0; i < letters; ++i) {
        bytes += std::string("A\0", 2);
    }
    std::ofstream(benchtoolkit::Ui().Folder() / "xml" / name, std::ios::binary) << bytes;
    return L"xml/" + platform::FromUtf8(name);
}

struct Stages {
    double load = -1.0;
    double show = 0.0;
    double repaint = 0.0;
    double layoutsLoad = 0.0;
    double layoutsShow = 0.0;
    double layoutsRepaint = 0.0;
};

// Loads the body in a 400 x 300 dialog, paints it at 800 x 600, then paints
// the unchanged window again.
Stages LoadShowRepaint(const std::wstring& body) {
    using benchtoolkit::ThreadSeconds;
    Stages stages;
    std::uint64_t layouts = platform::TextInputLayoutsMade();
    auto layoutsSince = [&layouts] {
        const std::uint64_t now = platform::TextInputLayoutsMade();
        const double made = static_cast<double>(now - layouts);
        layouts = now;
        return made;
    };
    double start = ThreadSeconds();
    CDlgBase* dialog = benchtoolkit::OpenDialog(body, 400, 300);
    if (dialog == nullptr) {
        return stages;
    }
    stages.load = ThreadSeconds() - start;
    stages.layoutsLoad = layoutsSince();
    {
        benchtoolkit::Canvas canvas(800, 600);
        stages.show = canvas.Paint(dialog);
        stages.layoutsShow = layoutsSince();
        stages.repaint = canvas.Paint(dialog);
        stages.layoutsRepaint = layoutsSince();
    }
    benchtoolkit::CloseDialog(dialog);
    return stages;
}

// Runs the stages at n and 4n in turn, `reps` times; the fastest of each
// stage counts.
void ReportStages(benchmark::State& state, int n, int reps, const std::function<Stages(int)>& run) {
    Stages best[2];
    for (auto _ : state) {
        for (int rep = 0; rep < reps; ++rep) {
            for (int which = 0; which < 2; ++which) {
                const Stages stages = run(which == 0 ? n : 4 * n);
                if (stages.load < 0.0) {
                    state.SkipWithError("the shape failed");
                    return;
                }
                Stages& kept = best[which];
                if (kept.load < 0.0) {
                    kept = stages;
                } else {
                    kept.load = std::min(kept.load, stages.load);
                    kept.show = std::min(kept.show, stages.show);
                    kept.repaint = std::min(kept.repaint, stages.repaint);
                }
            }
        }
        state.SetIterationTime(best[0].load + best[0].show + best[0].repaint + best[1].load + best[1].show +
                               best[1].repaint);
    }
    state.counters["n"] = n;
    const char* sizes[2] = {"n", "4n"};
    for (int which = 0; which < 2; ++which) {
        const std::string size = sizes[which];
        state.counters["load_" + size + "_ms"] = best[which].load * 1000.0;
        state.counters["show_" + size + "_ms"] = best[which].show * 1000.0;
        state.counters["repaint_" + size + "_ms"] = best[which].repaint * 1000.0;
        state.counters["layouts_load_" + size] = best[which].layoutsLoad;
        state.counters["layouts_show_" + size] = best[which].layoutsShow;
        state.counters["layouts_repaint_" + size] = best[which].layoutsRepaint;
    }
    state.counters["ratio_load_4n_n"] = best[0].load > 0.0 ? best[1].load / best[0].load : 0.0;
}

int g_reps = 2;

void BM_Unbroken(benchmark::State& state) {
    ReportStages(state, 8192, g_reps, [](int letters) {
        const std::wstring file =
            WriteUnbrokenText("a" + std::to_string(letters) + ".txt", static_cast<std::size_t>(letters));
        return LoadShowRepaint(L"<richedit pos=\"0,0,100,100\" file=\"" + file + L"\"/>");
    });
}
BENCHMARK(BM_Unbroken)
    ->Name("BM_RichEditFile/unbroken")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_UnbrokenControls(benchmark::State& state) {
    static const std::wstring file = WriteUnbrokenText("one_line.txt", std::size_t{17} << 19);
    ReportStages(state, 4, 1, [](int controls) {
        std::wstring body;
        for (int i = 0; i < controls; ++i) {
            body += L"<richedit name=\"r" + std::to_wstring(i) + L"\" pos=\"0,0,100,100\" file=\"" + file +
                    L"\"/>";
        }
        return LoadShowRepaint(body);
    });
}
BENCHMARK(BM_UnbrokenControls)
    ->Name("BM_RichEditFile/unbroken_controls")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_UnbrokenMany(benchmark::State& state) {
    static const std::wstring file = WriteUnbrokenText("a.txt", 32768);
    double windows[2] = {0.0, 0.0};
    ReportStages(state, 16, 1, [&windows](int controls) {
        std::wstring body;
        for (int i = 0; i < controls; ++i) {
            body += L"<richedit name=\"r" + std::to_wstring(i) + L"\" pos=\"0,0,100,100\" file=\"" + file +
                    L"\"/>";
        }
        const std::uint64_t before = platform::TextInputRunWindowsLaidOut();
        const Stages stages = LoadShowRepaint(body);
        windows[controls == 16 ? 0 : 1] =
            static_cast<double>(platform::TextInputRunWindowsLaidOut() - before);
        return stages;
    });
    state.counters["run_windows_n"] = windows[0];
    state.counters["run_windows_4n"] = windows[1];
}
BENCHMARK(BM_UnbrokenMany)
    ->Name("BM_RichEditFile/unbroken_many")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// xml/<name>: UTF-16LE with a byte-order mark.
std::wstring WriteUtf16Text(const std::string& name, const std::wstring& text) {
    std::string bytes("\xFF\xFE", 2);
    bytes.reserve(2 + 2 * text.size());
    for (const wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    std::ofstream(benchtoolkit::Ui().Folder() / "xml" / name, std::ios::binary) << bytes;
    return L"xml/" + platform::FromUtf8(name);
}

// Loads `controls` rich edits of the file, paints the dialog twice: the
// thread's CPU time, and the rise of the peak resident memory in MB.
benchtoolkit::RunCost ManyRichEdits(const std::wstring& file, int controls) {
    std::wstring body;
    for (int i = 0; i < controls; ++i) {
        body += L"<richedit pos=\"0,0,100,100\" file=\"" + file + L"\"/>";
    }
    std::ofstream("/proc/self/clear_refs") << "5";
    const double residentBefore = benchtoolkit::ResidentKb("VmRSS:");
    const double start = benchtoolkit::ThreadSeconds();
    CDlgBase* dialog = benchtoolkit::OpenDialog(body, 400, 300);
    if (dialog == nullptr) {
        return {};
    }
    benchtoolkit::RunCost cost;
    {
        benchtoolkit::Canvas canvas(800, 600);
        canvas.Paint(dialog);
        canvas.Paint(dialog);
    }
    cost.seconds = benchtoolkit::ThreadSeconds() - start;
    cost.measured = (benchtoolkit::ResidentKb("VmHWM:") - residentBefore) / 1024.0;
    benchtoolkit::CloseDialog(dialog);
    return cost;
}

void BM_ThaiAnySyllables(benchmark::State& state) {
    static const std::wstring file = WriteUtf16Text("thai_a.txt", test::ThaiSyllablesWithAStray(32768));
    benchtoolkit::RunAtNAnd4NMeasuring(
        state, 64, 1, [](int controls) { return ManyRichEdits(file, controls); }, "peak_n_mb", "peak_4n_mb");
}
BENCHMARK(BM_ThaiAnySyllables)
    ->Name("BM_RichEditFile/thai_any_syllables")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One rich edit `<richedit pos="0,0,100,100" {attributes} file="{file}"/>`
// with the caret at `caret`: 20 characters typed, each followed by a paint
// of the dialog; the mean thread CPU time of a character.
double TypeIntoRichEdit(const std::wstring& file, int caret, wchar_t typed) {
    CDlgBase* dialog = benchtoolkit::OpenDialog(
        L"<richedit name=\"r\" pos=\"0,0,100,100\" maxchar=\"1000000\" file=\"" + file + L"\"/>", 400, 300);
    if (dialog == nullptr) {
        return -1.0;
    }
    auto* edit = dynamic_cast<CDuiRichEdit*>(dialog->GetControl(L"r"));
    if (edit == nullptr) {
        benchtoolkit::CloseDialog(dialog);
        return -1.0;
    }
    constexpr int kTyped = 20;
    double seconds = 0.0;
    {
        benchtoolkit::Canvas canvas(800, 600);
        LRESULT result = 0;
        CHARRANGE at{caret, caret};
        edit->SendTextMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&at), &result);
        canvas.Paint(dialog);
        const double start = benchtoolkit::ThreadSeconds();
        for (int i = 0; i < kTyped; ++i) {
            edit->SendTextMessage(WM_CHAR, typed, 0, &result);
            canvas.Paint(dialog);
        }
        seconds = (benchtoolkit::ThreadSeconds() - start) / kTyped;
    }
    benchtoolkit::CloseDialog(dialog);
    return seconds;
}

void BM_LongCluster(benchmark::State& state) {
    benchtoolkit::RunAtNAnd4NMeasuring(
        state, 8192, 1,
        [](int letters) {
            const std::wstring file = WriteUtf16Text("cluster" + std::to_string(letters) + ".txt",
                                                     L"a" + std::wstring(letters - 1, L'\u0301'));
            const Stages stages = LoadShowRepaint(L"<richedit pos=\"0,0,100,100\" file=\"" + file + L"\"/>");
            benchtoolkit::RunCost cost;
            if (stages.load < 0.0) {
                return cost;
            }
            cost.seconds = stages.load + stages.show;
            cost.measured = TypeIntoRichEdit(file, letters / 2, L'\u0301') * 1000.0;
            return cost;
        },
        "type_n_ms", "type_4n_ms");
}
BENCHMARK(BM_LongCluster)
    ->Name("BM_RichEditFile/long_cluster")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_LongClusterLabel(benchmark::State& state, const wchar_t* attributes) {
    benchtoolkit::RunAtNAnd4N(state, 8192, 1, [attributes](int letters) {
        const std::wstring title = L"a" + std::wstring(static_cast<std::size_t>(letters - 1), L'\u0301');
        const Stages stages =
            LoadShowRepaint(L"<text name=\"t\" " + std::wstring(attributes) + L" title=\"" + title + L"\"/>");
        return stages.load < 0.0 ? -1.0 : stages.load + stages.show;
    });
}
BENCHMARK_CAPTURE(BM_LongClusterLabel, top, L"pos=\"0,0,200,20\"")
    ->Name("BM_RichEditFile/long_cluster_label")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LongClusterLabel, middle, L"pos=\"0,0,200,200\" valign=\"middle\"")
    ->Name("BM_RichEditFile/long_cluster_middle_label")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Myanmar syllables: a consonant, then a vowel sign or an asat.
std::wstring MyanmarSyllables(std::size_t letters) {
    test::ScriptSampleSeed seed(11);
    std::wstring text;
    while (text.size() < letters) {
        text += static_cast<wchar_t>(0x1000 + seed.Next(0x21));
        const std::uint32_t sign = seed.Next(9);
        text += static_cast<wchar_t>(sign == 8 ? 0x103A : 0x102B + sign);
    }
    text.resize(letters);
    return text;
}

// Latin letters among opening brackets that no bracket closes.
std::wstring UnpairedBrackets(std::size_t letters) {
    static const std::wstring kPieces = L"([{abcxyz";
    test::ScriptSampleSeed seed(13);
    std::wstring text;
    while (text.size() < letters) {
        text += kPieces[seed.Next(static_cast<std::uint32_t>(kPieces.size()))];
    }
    return text;
}

std::wstring Percents(std::size_t letters) {
    return std::wstring(letters, L'%');
}

struct TypedScript {
    const char* name;
    std::wstring (*text)(std::size_t);
    wchar_t typed;
};

const TypedScript kTypedScripts[] = {
    {"thai", test::ThaiSyllablesWithAStray, L'\u0e01'},
    {"myanmar", MyanmarSyllables, L'\u1000'},
    {"unpaired_brackets", UnpairedBrackets, L'('},
    {"percents", Percents, L'%'},
    {"arabic", test::ArabicRun, L'\u0628'},
    {"latin_words", test::LatinWords, L'x'},
};

void BM_RichEditTyping(benchmark::State& state, const TypedScript& script) {
    benchtoolkit::RunAtNAnd4N(state, 32768, 1, [&script](int letters) {
        const std::wstring file = WriteUtf16Text(std::string("typed_") + script.name + ".txt",
                                                 script.text(static_cast<std::size_t>(letters)));
        return TypeIntoRichEdit(file, letters / 2, script.typed);
    });
}

}  // namespace

int main(int argc, char** argv) {
    for (const TypedScript& script : kTypedScripts) {
        benchtoolkit::RegisterOnce(std::string("BM_RichEditTyping/") + script.name,
                                   [&script](benchmark::State& state) { BM_RichEditTyping(state, script); });
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
