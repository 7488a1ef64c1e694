// Typing into a long rich edit: one character typed in the middle of a
// 20,000-character text and the window's picture taken, with the text cut
// into runs of character formats, against the same text without any. The
// window is not shown: it has no focus, so the formats are set without a
// layout each (a focused one places its caret after each).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/RichEditControl.h"
#include "platform/window/Window.h"

namespace {

constexpr int kLength = 20000;

void UseHeadlessDisplay() {
    static const bool installed = [] {
        platform::InstallDisplay(std::make_unique<platform::HeadlessDisplay>());
        return true;
    }();
    (void)installed;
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

}  // namespace

BENCHMARK_MAIN();
