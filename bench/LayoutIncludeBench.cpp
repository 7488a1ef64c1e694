// Layout files that each include the next one several times over: one
// dialog whose body names the first file, opened on the headless display
// and closed again. The arguments: the files, the includes of the next file
// in each, the kind of include, a panel's "xml" (0), a tab control's
// "tabxml" (1) or a stack panel's "xml" (2), and the controls each file
// holds besides. The counter gives the controls the dialog held. Peak
// memory is read from outside, one shape per process (--benchmark_filter),
// e.g. with /usr/bin/time -v.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchToolkit.h"
#include "core/system/AppFolder.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/string/Encoding.h"
#include "platform/window/Window.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

namespace fs = std::filesystem;

// A scratch program folder with the files of one shape.
class IncludeFolder {
public:
    IncludeFolder() {
        std::string pattern = (fs::temp_directory_path() / "lumora-include-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        m_path = pattern;
        fs::create_directories(fs::path(m_path) / "xml");
        fs::create_directories(fs::path(m_path) / "Log");
        SetAppFolderForTesting(CString(platform::FromUtf8(m_path).c_str()));
    }
    ~IncludeFolder() {
        SetAppFolderForTesting(CString());
        std::error_code error;
        fs::remove_all(m_path, error);
    }
    IncludeFolder(const IncludeFolder&) = delete;
    IncludeFolder& operator=(const IncludeFolder&) = delete;

    void Write(const std::string& relative, const std::string& text) const {
        std::ofstream(fs::path(m_path) / relative, std::ios::binary | std::ios::trunc) << text;
    }

private:
    std::string m_path;
};

std::string FileName(int level) {
    return "f" + std::to_string(level);
}

// The controls a file holds besides its includes.
std::string Controls(int count, const std::string& control) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += control;
    }
    return text;
}

// File `level` of `files`, holding `controls` controls and naming the next
// file `includes` times; the last names none.
std::string FileText(int kind, int level, int files, int includes, int controls) {
    const std::string next = level + 1 < files ? FileName(level + 1) : std::string();
    std::string text = "<?xml version=\"1.0\"?>";
    const int count = next.empty() ? 0 : includes;
    switch (kind) {
        case 1:
            text += "<tabctrl><tab title=\"T\">" + Controls(controls, "<rect pos=\"0,0,1,1\"/>") + "</tab>";
            for (int i = 0; i < count; ++i) {
                text += "<tab tabxml=\"" + next + "\"/>";
            }
            return text + "</tabctrl>";
        case 2:
            text += "<stack_panel>" + Controls(controls, "<rect width=\"10\"/>");
            for (int i = 0; i < count; ++i) {
                text += "<stack_panel width=\"50\" xml=\"" + next + "\"/>";
            }
            return text + "</stack_panel>";
        default:
            text += "<div>" + Controls(controls, "<rect pos=\"0,0,1,1\"/>");
            for (int i = 0; i < count; ++i) {
                text += "<div pos=\"0,0,-0,-0\" xml=\"" + next + "\"/>";
            }
            return text + "</div>";
    }
}

std::wstring DialogBody(int kind) {
    switch (kind) {
        case 1:
            return LR"(<tabctrl pos="0,0,-0,-0" tab-height="20"><tab tabxml="f0"/></tabctrl>)";
        case 2:
            return LR"(<stack_panel pos="0,0,-0,-0" xml="f0"/>)";
        default:
            return LR"(<div pos="0,0,-0,-0" xml="f0"/>)";
    }
}

platform::HeadlessDisplay& Display() {
    static platform::HeadlessDisplay* display = [] {
        ::setenv("LUMORA_DISPLAY", "headless", 1);
        platform::HeadlessDisplay* current = platform::HeadlessDisplay::Current();
        if (current == nullptr) {
            std::abort();
        }
        current->SetScreen(1920, 1080, 96);
        return current;
    }();
    return *display;
}

void BM_IncludeFanOut(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    const int includes = static_cast<int>(state.range(1));
    const int kind = static_cast<int>(state.range(2));
    const int controlsPerFile = static_cast<int>(state.range(3));
    platform::HeadlessDisplay& display = Display();
    const IncludeFolder folder;
    std::string index;
    for (int level = 0; level < files; ++level) {
        folder.Write("xml/" + FileName(level) + ".xml",
                     FileText(kind, level, files, includes, controlsPerFile));
        index += "<res type=\"xml\" name=\"" + FileName(level) + "\" file=\"xml\\" + FileName(level) +
                 ".xml\"/>\n";
    }
    folder.Write("xml/resource.xml",
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n" + index + "</root>\n");
    DuiSystem::Release();
    new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
    DuiRegisterApplicationControls();
    const std::wstring layout =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"400\" height=\"300\"><body>" +
        DialogBody(kind) + L"</body></dlg>";
    int controls = 0;
    for (auto _ : state) {
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(CString(layout.c_str()), nullptr, L"", FALSE);
        if (dialog == nullptr) {
            state.SkipWithError("the dialog was not made");
            break;
        }
        controls = benchtoolkit::ControlsBelow(dialog->GetBodyControls());
        dialog->DestroyWindow();
        DuiSystem::ClearDialogsAndHandlers();
        display.RunUntilIdle();
    }
    state.counters["controls"] = controls;
    DuiSystem::Release();
}

// 16 files each naming the next twice, and 10 files each naming the next
// four times; one file naming 250 times a file of 100 controls, the most
// elements a load reads, through each kind of include; 255 tabs of 31
// controls each, where every tab file included hides the tabs before it;
// and a small shape that any layout may have.
BENCHMARK(BM_IncludeFanOut)
    ->ArgNames({"files", "includes", "kind", "controls"})
    ->Args({16, 2, 0, 1})
    ->Args({16, 2, 1, 1})
    ->Args({16, 2, 2, 1})
    ->Args({10, 4, 0, 1})
    ->Args({2, 250, 0, 100})
    ->Args({2, 250, 1, 100})
    ->Args({2, 250, 2, 100})
    ->Args({2, 255, 1, 31})
    ->Args({4, 2, 0, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
