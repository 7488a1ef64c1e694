// Edits painting and taking typed text, on the headless toolkit.
//
//   BM_EditsPaint/<n>   one whole paint of a dialog of n edits with a title
//       each (each edit draws within its own rectangle).
//   BM_EditTyping/<n>   n characters typed into the edit that has the focus,
//       each served as a person's key (the edit asks for its repaint) and
//       the window painted after each, as the message loop does.

#include <benchmark/benchmark.h>

#include <string>

#include "BenchToolkit.h"
#include "platform/window/Window.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DlgBase.h"

namespace {

using benchtoolkit::Ui;

std::wstring EditsBody(int n) {
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        const int x = (i % 10) * 110;
        const int y = (i / 10) * 28;
        body += L"<edit name=\"e" + benchtoolkit::Number(i) + L"\" pos=\"" + benchtoolkit::Number(x) + L"," +
                benchtoolkit::Number(y) + L"," + benchtoolkit::Number(x + 100) + L"," +
                benchtoolkit::Number(y + 24) + L"\" fontname=\"DejaVu Sans\" fontwidth=\"14\" title=\"2330 台積電 " + benchtoolkit::Number(i) + L"\"/>";
    }
    return body;
}

void BM_EditsPaint(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    benchtoolkit::RunAtNAnd4N(state, n, 7, [](int size) {
        const int height = (size / 10 + 1) * 28;
        CDlgBase* dialog = benchtoolkit::OpenDialog(EditsBody(size), 1100, height);
        if (dialog == nullptr) {
            return -1.0;
        }
        benchtoolkit::Canvas canvas(1100, height);
        canvas.Paint(dialog);  // the first paint loads what the edits keep
        const double seconds = canvas.Paint(dialog);
        benchtoolkit::CloseDialog(dialog);
        return seconds;
    });
}
BENCHMARK(BM_EditsPaint)->Arg(200)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EditTyping(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    benchtoolkit::RunAtNAnd4N(state, n, 7, [](int size) {
        CDlgBase* dialog = benchtoolkit::OpenDialog(
            L"<edit name=\"e\" pos=\"10,10,790,40\" title=\"\"/><chkbtn name=\"k\" pos=\"10,60,200,90\" "
            L"title=\"k\"/>",
            800, 120);
        if (dialog == nullptr) {
            return -1.0;
        }
        dialog->ShowWindow(SW_SHOW);
        Ui().Display().RunUntilIdle();
        dialog->SetFocusControl(dialog->GetControl(L"e"));
        Ui().Display().RunUntilIdle();
        const std::wstring text(static_cast<std::size_t>(size), L'7');
        const double start = benchtoolkit::ThreadSeconds();
        for (wchar_t character : text) {
            Ui().Display().TypeText(std::wstring(1, character));
        }
        const double seconds = benchtoolkit::Seconds(start);
        benchtoolkit::CloseDialog(dialog);
        return seconds;
    });
}
BENCHMARK(BM_EditTyping)->Arg(100)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
