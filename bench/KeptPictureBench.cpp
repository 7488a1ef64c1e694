// What a window keeps between paints against the number of controls that
// cover it: n and 4n controls, each as large as the 800 x 600 dialog,
// painted once into its client area. Reports the first paint's CPU time
// (n_ms, 4n_ms), the heap the painted dialog holds (heap_n_mb, heap_4n_mb)
// and the pixels its controls keep between paints, in MB of 32-bit pixels
// (kept_n_mb, kept_4n_mb).
//   check_boxes  <chkbtn pos="0,0,-0,-0" title="x"/>, one over the other
//   rects        <rect pos="0,0,-0,-0"/> with a gradient, one over the other
//   buttons      <button pos="0,0,-0,-0"/> with a four-frame strip
// And n and 4n check boxes as large as a 1920 x 1080 dialog, shown through
// the window's own paint: the first show's CPU time, a repaint of the
// unchanged window, and the first show with the window's budget taken
// beforehand so that no picture is kept (the baseline); with the pictures
// the controls made in the first show and in the repaint
// (made_first_n/4n, made_repaint_n/4n).
// Many small controls past the budget of a 400 x 300 dialog shown at
// 800 x 600, each asking for room that the pictures the paint shows may not
// give: the first show's CPU time, and that of a repaint of the unchanged
// window (repaint_n_ms, repaint_4n_ms), with the pictures the searches for
// room looked at (steps_n, steps_4n).
//   small_buttons         n = 16,384 <button pos="0,0,10,10" title="x"/>
//   at_bound/<control>    a quarter of the control bound and the bound,
//                         <control pos="0,0,10,10" title="x"/>: 131,072
//                         button, textbtn and hidebtn, 43,688 lock_button,
//                         32,768 setting_button at 4n
// And grid_resize: an 800 x 600 dialog of n = 8,000 <button> on an 11 px
// grid, shown, then resized to 820 x 620: the resize's CPU time.
// And 64 and 256 window-sized controls of each kind that keeps a picture
// (hide, text, link, function buttons, buttons, sliders, split layouts,
// areas) in the same dialog: a repaint; the areas' resize; 20 pointer moves
// over 16 and 64 sliders; a repaint of 2,048 and 8,192 text buttons of
// 100 x 30 (wide_<kind>/<step>, made_n/made_4n pictures). And the same
// repaint for kinds that draw a picture for one draw past the budget
// (labels, lists, stretched pictures, progress bars of images, circles cut
// by the window's edge), with the pictures drawn over scratch memory
// (scratch_n, scratch_4n) and the scratch memory held after the repaint
// (scratch_mb_n, scratch_mb_4n).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchToolkit.h"
#include "ui/toolkit/DrawingBudget.h"
#include "ui/toolkit/DuiXmlLoadBound.h"
#include "ui/toolkit/ScratchPicture.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct KeptShape {
    const char* name;
    int n;
    const wchar_t* control;
};

std::wstring Body(const KeptShape& shape, int n) {
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += shape.control;
    }
    return body;
}

struct KeptCost {
    benchtoolkit::RunCost cost;
    double keptMb = 0.0;
};

KeptCost PaintOnce(const std::wstring& body) {
    KeptCost result;
    const double heapBefore = benchtoolkit::HeapBytes();
    CDlgBase* dialog = benchtoolkit::OpenDialog(body, kWidth, kHeight);
    if (dialog == nullptr) {
        return result;
    }
    {
        benchtoolkit::Canvas canvas(kWidth, kHeight);
        result.cost.seconds = canvas.Paint(dialog);
    }
    result.cost.measured = benchtoolkit::MegaBytes(benchtoolkit::HeapBytes() - heapBefore);
    result.keptMb = benchtoolkit::MegaBytes(
        4.0 * static_cast<double>(CDrawingBudget::GetKeptPixels(dialog->GetDialogHWND())));
    benchtoolkit::CloseDialog(dialog);
    return result;
}

constexpr int kWideWidth = 1920;
constexpr int kWideHeight = 1080;

struct WideShow {
    double firstSeconds = -1.0;
    double repaintSeconds = -1.0;
    double madeFirst = 0.0;
    double madeRepaint = 0.0;
    double keptMb = 0.0;
};

WideShow ShowAndRepaint(int n, bool budgetTaken) {
    WideShow result;
    CDlgBase* dialog = benchtoolkit::OpenDialog(Body({"", n, L"<chkbtn pos=\"0,0,-0,-0\" title=\"x\"/>"}, n),
                                                kWideWidth, kWideHeight);
    if (dialog == nullptr) {
        return result;
    }
    const HWND hwnd = dialog->GetDialogHWND();
    CDrawingBudget::Grant taken;
    if (budgetTaken) {
        const std::int64_t shown = std::int64_t{kWideWidth} * kWideHeight;
        taken = CDrawingBudget::Take(CDrawingBudget::ForWindow(hwnd), CDrawingBudget::GetLimit(shown), shown);
    }
    dialog->ShowWindow(SW_SHOW);
    double start = benchtoolkit::ThreadSeconds();
    benchtoolkit::Ui().Display().RunUntilIdle();
    result.firstSeconds = benchtoolkit::Seconds(start);
    const std::uint64_t made = CDrawingBudget::GetPicturesMade(hwnd);
    ::InvalidateRect(hwnd, nullptr, FALSE);
    start = benchtoolkit::ThreadSeconds();
    benchtoolkit::Ui().Display().RunUntilIdle();
    result.repaintSeconds = benchtoolkit::Seconds(start);
    result.madeFirst = static_cast<double>(made);
    result.madeRepaint = static_cast<double>(CDrawingBudget::GetPicturesMade(hwnd) - made);
    result.keptMb = benchtoolkit::MegaBytes(
        4.0 * static_cast<double>(CDrawingBudget::GetKeptPixels(hwnd) - taken.GetPixels()));
    taken.Release();
    benchtoolkit::CloseDialog(dialog);
    return result;
}

void RegisterWide(const char* name, bool repaint, bool budgetTaken) {
    benchtoolkit::RegisterOnce(std::string("BM_KeptPicture/wide_check_boxes/") + name,
                               [repaint, budgetTaken](benchmark::State& state) {
                                   benchtoolkit::Ui();
                                   constexpr int kN = 16;
                                   WideShow atN;
                                   WideShow at4N;
                                   const bool ran = benchtoolkit::RunAtNAnd4N(state, kN, 1, [&](int size) {
                                       WideShow& show = size == kN ? atN : at4N;
                                       show = ShowAndRepaint(size, budgetTaken);
                                       return repaint ? show.repaintSeconds : show.firstSeconds;
                                   });
                                   if (ran) {
                                       state.counters["made_first_n"] = atN.madeFirst;
                                       state.counters["made_first_4n"] = at4N.madeFirst;
                                       state.counters["made_repaint_n"] = atN.madeRepaint;
                                       state.counters["made_repaint_4n"] = at4N.madeRepaint;
                                       state.counters["kept_n_mb"] = atN.keptMb;
                                       state.counters["kept_4n_mb"] = at4N.keptMb;
                                   }
                               });
}

struct SmallShow {
    double firstSeconds = -1.0;
    double repaintSeconds = -1.0;
    double steps = 0.0;
};

// A 400 x 300 dialog of the body, shown at 800 x 600 and repainted whole.
SmallShow ShowSmallDialog(const std::wstring& body) {
    SmallShow result;
    CDlgBase* dialog = benchtoolkit::OpenDialog(body, benchtoolkit::kPaintWidth, benchtoolkit::kPaintHeight);
    if (dialog == nullptr) {
        return result;
    }
    const HWND hwnd = dialog->GetDialogHWND();
    double start = benchtoolkit::ThreadSeconds();
    dialog->SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    benchtoolkit::Ui().Display().RunUntilIdle();
    result.firstSeconds = benchtoolkit::Seconds(start);
    ::InvalidateRect(hwnd, nullptr, FALSE);
    start = benchtoolkit::ThreadSeconds();
    benchtoolkit::Ui().Display().RunUntilIdle();
    result.repaintSeconds = benchtoolkit::Seconds(start);
    result.steps = static_cast<double>(CDrawingBudget::GetRoomStepsForTesting(hwnd));
    benchtoolkit::CloseDialog(dialog);
    return result;
}

void RegisterSmallShow(const std::string& name, const wchar_t* control, int n, bool atBound) {
    benchtoolkit::RegisterOnce("BM_KeptPicture/" + name, [control, n, atBound](benchmark::State& state) {
        benchtoolkit::Ui().RegisterApplicationControls();
        SmallShow atN;
        SmallShow at4N;
        const bool ran = benchtoolkit::RunAtNAnd4N(state, n, 1, [&](int size) {
            std::wstring body;
            for (int i = 0; i < size; ++i) {
                body += L"<";
                body += control;
                body += L" pos=\"0,0,10,10\" title=\"x\"/>";
            }
            std::optional<CDuiXmlElementBoundForTesting> bounds;
            if (atBound) {
                bounds.emplace(CDuiXmlLoad::kMaxElements, CDuiXmlLoad::kMaxControlUnits);
            }
            SmallShow& show = size == n ? atN : at4N;
            show = ShowSmallDialog(body);
            return show.firstSeconds;
        });
        if (ran) {
            state.counters["repaint_n_ms"] = atN.repaintSeconds * 1000.0;
            state.counters["repaint_4n_ms"] = at4N.repaintSeconds * 1000.0;
            state.counters["steps_n"] = atN.steps;
            state.counters["steps_4n"] = at4N.steps;
        }
    });
}

// Buttons on an 11 px grid, several deep, in an 800 x 600 dialog shown and
// then grown to 820 x 620: the time is the resize and its paint.
double GridResize(int n) {
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        const int x = (i % 70) * 11;
        const int y = (i / 70) % 50 * 11;
        body += L"<button name=\"b" + std::to_wstring(i) + L"\" pos=\"" + std::to_wstring(x) + L"," +
                std::to_wstring(y) + L"," + std::to_wstring(x + 10) + L"," + std::to_wstring(y + 10) +
                L"\"/>";
    }
    CDlgBase* dialog = benchtoolkit::OpenDialog(body);
    if (dialog == nullptr) {
        return -1.0;
    }
    dialog->SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    benchtoolkit::Ui().Display().RunUntilIdle();
    const double start = benchtoolkit::ThreadSeconds();
    dialog->SetWindowPos(nullptr, 0, 0, kWidth + 20, kHeight + 20,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    benchtoolkit::Ui().Display().RunUntilIdle();
    const double seconds = benchtoolkit::Seconds(start);
    benchtoolkit::CloseDialog(dialog);
    return seconds;
}

// n and 4n window-sized controls of one kind in a 1920 x 1080 dialog, far
// past its budget: a repaint of the unchanged window, a resize, and 20
// pointer moves over them; with the pictures made in the measured step
// (made_n, made_4n).
struct WideKind {
    const char* name;
    const wchar_t* control;
};

enum class WideStep { kRepaint, kResize, kMoves };

struct WideRun {
    double seconds = -1.0;
    double made = 0.0;
    double scratch = 0.0;
    double scratchMb = 0.0;
};

WideRun RunWideStep(const WideKind& kind, int n, WideStep step) {
    WideRun result;
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += kind.control;
    }
    CDlgBase* dialog = benchtoolkit::OpenDialog(body, kWideWidth, kWideHeight);
    if (dialog == nullptr) {
        return result;
    }
    const HWND hwnd = dialog->GetDialogHWND();
    dialog->ShowWindow(SW_SHOW);
    auto& display = benchtoolkit::Ui().Display();
    display.RunUntilIdle();
    const std::uint64_t made = CDrawingBudget::GetPicturesMade(hwnd);
    const std::uint64_t scratch = CScratchPicture::GetTakenForTesting();
    const double start = benchtoolkit::ThreadSeconds();
    switch (step) {
        case WideStep::kRepaint:
            ::InvalidateRect(hwnd, nullptr, FALSE);
            display.RunUntilIdle();
            break;
        case WideStep::kResize:
            dialog->SetWindowPos(nullptr, 0, 0, kWideWidth - 40, kWideHeight - 30,
                                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            display.RunUntilIdle();
            break;
        case WideStep::kMoves:
            for (int move = 0; move < 20; ++move) {
                POINT point{40 + move * 90, 10 + (move % 2) * 500};
                ::ClientToScreen(hwnd, &point);
                display.MoveMouse(point);
                display.RunUntilIdle();
            }
            break;
    }
    result.seconds = benchtoolkit::Seconds(start);
    result.made = static_cast<double>(CDrawingBudget::GetPicturesMade(hwnd) - made);
    result.scratch = static_cast<double>(CScratchPicture::GetTakenForTesting() - scratch);
    result.scratchMb =
        benchtoolkit::MegaBytes(4.0 * static_cast<double>(CScratchPicture::GetHeldPixelsForTesting()));
    benchtoolkit::CloseDialog(dialog);
    return result;
}

void RegisterWideKind(const WideKind& kind, const char* stepName, WideStep step, int n) {
    benchtoolkit::RegisterOnce(std::string("BM_KeptPicture/wide_") + kind.name + "/" + stepName,
                               [kind, step, n](benchmark::State& state) {
                                   benchtoolkit::Ui().RegisterApplicationControls();  // "funcbtn"
                                   benchtoolkit::BandsPng("xml/s64.png", 64, 64, {{0.3, 0.5, 0.7}});
                                   WideRun atN;
                                   WideRun at4N;
                                   const bool ran = benchtoolkit::RunAtNAnd4N(state, n, 1, [&](int size) {
                                       WideRun& run = size == n ? atN : at4N;
                                       run = RunWideStep(kind, size, step);
                                       return run.seconds;
                                   });
                                   if (ran) {
                                       state.counters["made_n"] = atN.made;
                                       state.counters["made_4n"] = at4N.made;
                                       state.counters["scratch_n"] = atN.scratch;
                                       state.counters["scratch_4n"] = at4N.scratch;
                                       state.counters["scratch_mb_n"] = atN.scratchMb;
                                       state.counters["scratch_mb_4n"] = at4N.scratchMb;
                                   }
                               });
}

}  // namespace

int main(int argc, char** argv) {
    static const std::vector<KeptShape> shapes = {
        {"check_boxes", 16, L"<chkbtn pos=\"0,0,-0,-0\" title=\"x\"/>"},
        {"rects", 64,
         L"<rect pos=\"0,0,-0,-0\" color=\"3060C0\" begin-transparent=\"20\" end-transparent=\"80\"/>"},
        {"buttons", 16, L"<button pos=\"0,0,-0,-0\" title=\"x\"/>"},
    };
    for (const KeptShape& shape : shapes) {
        benchtoolkit::RegisterOnce("BM_KeptPicture/" + std::string(shape.name),
                                   [&shape](benchmark::State& state) {
                                       benchtoolkit::Ui();
                                       double keptN = 0.0;
                                       double kept4N = 0.0;
                                       const bool ran = benchtoolkit::RunPaintAtNAnd4N(
                                           state, shape.n, 1,
                                           [&](int size) {
                                               const KeptCost run = PaintOnce(Body(shape, size));
                                               (size == shape.n ? keptN : kept4N) = run.keptMb;
                                               return run.cost;
                                           },
                                           benchtoolkit::Ratio::kReport);
                                       if (ran) {
                                           state.counters["kept_n_mb"] = keptN;
                                           state.counters["kept_4n_mb"] = kept4N;
                                       }
                                   });
    }
    RegisterWide("first_show", false, false);
    RegisterWide("repaint", true, false);
    RegisterWide("no_picture_kept", false, true);
    RegisterSmallShow("small_buttons", L"button", 16384, false);
    benchtoolkit::RegisterOnce("BM_KeptPicture/grid_resize", [](benchmark::State& state) {
        benchtoolkit::Ui();
        benchtoolkit::RunAtNAnd4N(state, 8000, 1, GridResize);
    });
    RegisterSmallShow("at_bound/button", L"button", 32768, true);
    RegisterSmallShow("at_bound/textbtn", L"textbtn", 32768, true);
    RegisterSmallShow("at_bound/hidebtn", L"hidebtn", 32768, true);
    RegisterSmallShow("at_bound/lock_button", L"lock_button", 10922, true);
    RegisterSmallShow("at_bound/setting_button", L"setting_button", 8192, true);
    static const std::vector<WideKind> kinds = {
        {"hide_buttons", L"<hidebtn pos=\"0,0,-0,-0\" title=\"x\"/>"},
        {"sliders", L"<slider pos=\"0,0,-0,-0\"/>"},
        {"split_layouts",
         L"<layout pos=\"0,0,-0,-0\" img-split=\"xml/s64.png\" split-width=\"4\"><div/><div/></layout>"},
        {"function_buttons", L"<funcbtn pos=\"0,0,-0,-0\" title=\"f\"/>"},
        {"text_buttons", L"<textbtn pos=\"0,0,-0,-0\" title=\"t\"/>"},
        {"link_buttons", L"<linkbtn pos=\"0,0,-0,-0\" title=\"l\"/>"},
        {"buttons", L"<button pos=\"0,0,-0,-0\" title=\"b\"/>"},
        {"areas", L"<area pos=\"0,0,-0,-0\" color=\"FF0000\"/>"},
        // Past the budget these draw a picture for one draw, over scratch
        // memory reused from draw to draw.
        {"labels", L"<text pos=\"0,0,-0,-0\" title=\"a label\" crtext=\"FF2050C0\"/>"},
        {"grids", L"<gridctrl pos=\"0,0,-0,-0\" row-height=\"18\"><column width=\"60\"/><row><item title=\"g\"/></row></gridctrl>"},
        {"stretched_pictures", L"<img pos=\"0,0,-0,-0\" image=\"xml/s64.png\" mode=\"extrude\"/>"},
        {"image_progress_bars",
         L"<progress pos=\"0,0,-0,-0\" value=\"40\" img-back=\"xml/s64.png\" img-fore=\"xml/s64.png\"/>"},
        {"cut_circles", L"<circle pos=\"0,0,2000,1200\" color=\"FF30A050\" crframe=\"FF3060C0\"/>"},
    };
    for (const WideKind& kind : kinds) {
        RegisterWideKind(kind, "repaint", WideStep::kRepaint, 64);
    }
    // Many small pictures: 2,048 / 8,192 text buttons of 100 x 30, which
    // fill the budget (eight client areas) from about 1,400 on.
    static const WideKind smallTextButtons{"small_text_buttons",
                                           L"<textbtn pos=\"0,0,100,30\" title=\"t\"/>"};
    RegisterWideKind(smallTextButtons, "repaint", WideStep::kRepaint, 2048);
    RegisterWideKind(kinds[7], "resize", WideStep::kResize, 64);
    RegisterWideKind(kinds[1], "moves", WideStep::kMoves, 16);
    return bench::RunRegisteredBenchmarks(argc, argv);
}
