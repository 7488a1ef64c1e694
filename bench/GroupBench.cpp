// Radio groups, menu groups and string references at n and 4n: each shape
// runs at both sizes and the two times are compared; work that is linear in
// n takes about four times as long at 4n (the ratio_4n_n counter), work
// that is quadratic about sixteen times. The shapes:
//   radios_body_load   a dialog whose body holds n checked radio buttons of
//                      one group (each check unchecks the one before)
//   radios_body_click  one click on a radio button of that dialog
//   radios_div_load    the same n radio buttons inside one <div>
//   radios_div_click   one click on a radio button of that <div>
//   menuitems_load     a menu of n checked, checkable items of one group
//   menuitems_check    CMenuItem::SetCheck on an item of that menu
//   brackets_parse     DuiSystem::ParseDuiString of n "[" before one "]"
// The time is the thread's CPU time of what the shape names only (building
// the text, closing the dialog are not timed); the fastest of three repeats
// counts. --group_n=N sets n for every shape (default 1000).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "BenchMain.h"
#include "BenchToolkit.h"
#include "ui/containers/DuiMenu.h"
#include "ui/containers/MenuItem.h"
#include "ui/controls/DuiRadioButton.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

int g_groupN = 1000;

using benchtoolkit::CloseDialog;
using benchtoolkit::OpenDialog;
using benchtoolkit::RunAtNAnd4N;
using benchtoolkit::ThreadSeconds;
using benchtoolkit::Ui;

std::wstring CheckedRadios(int n) {
    std::wstring radios;
    for (int i = 0; i < n; ++i) {
        radios += L"<radiobtn name=\"r" + std::to_wstring(i) +
                  L"\" group=\"g\" check=\"true\" pos=\"10,10,110,30\" title=\"R\"/>";
    }
    return radios;
}

std::wstring InDiv(const std::wstring& content, bool div) {
    return div ? L"<div name=\"d\" pos=\"0,0,-0,-0\">" + content + L"</div>" : content;
}

double RadiosLoad(int n, bool div) {
    const std::wstring body = InDiv(CheckedRadios(n), div);
    const double start = ThreadSeconds();
    CDlgBase* dialog = OpenDialog(body);
    const double seconds = ThreadSeconds() - start;
    if (dialog == nullptr) {
        return -1.0;
    }
    CloseDialog(dialog);
    return seconds;
}

double RadiosClick(int n, bool div) {
    CDlgBase* dialog = OpenDialog(InDiv(CheckedRadios(n), div));
    auto* radio = dialog != nullptr
                      ? dynamic_cast<CDuiRadioButton*>(DuiSystem::FindControlByName(dialog, L"r0"))
                      : nullptr;
    if (radio == nullptr || radio->GetCheck()) {
        return -1.0;
    }
    const CPoint inside(radio->GetRect().left + 5, radio->GetRect().top + 5);
    const double start = ThreadSeconds();
    radio->OnControlLButtonDown(0, inside);
    radio->OnControlLButtonUp(0, inside);
    const double seconds = ThreadSeconds() - start;
    const bool checked = radio->GetCheck();
    CloseDialog(dialog);
    return checked ? seconds : -1.0;
}

// Loads a menu of n checked items of one group into `menu`; the load's
// seconds.
double LoadCheckedMenu(CDuiMenu& menu, CDlgBase* owner, int n) {
    std::wstring rows;
    for (int i = 0; i < n; ++i) {
        rows += L"<menuitem name=\"m" + std::to_wstring(i) +
                L"\" select=\"1\" group=\"g\" check=\"true\" title=\"Row\"/>";
    }
    const CString content(
        (L"<?xml version=\"1.0\" encoding=\"utf-8\"?><menu width=\"200\" max-height=\"600\">" + rows +
         L"</menu>")
            .c_str());
    menu.SetAutoClose(FALSE);
    const double start = ThreadSeconds();
    const BOOL loaded = menu.LoadXmlContent(content, owner, 100, 100, 1044);
    const double seconds = ThreadSeconds() - start;
    return loaded ? seconds : -1.0;
}

double MenuItemsLoad(int n) {
    CDlgBase* owner = OpenDialog(std::wstring());
    auto* menu = new CDuiMenu(L"", 14, 0);
    const double seconds = LoadCheckedMenu(*menu, owner, n);
    delete menu;
    CloseDialog(owner);
    return seconds;
}

double MenuItemsCheck(int n) {
    CDlgBase* owner = OpenDialog(std::wstring());
    auto* menu = new CDuiMenu(L"", 14, 0);
    double seconds = LoadCheckedMenu(*menu, owner, n);
    CMenuItem* first = nullptr;
    for (CControlBase* control : menu->GetControls()) {
        if (control->IsClassName(L"menuitem")) {
            first = static_cast<CMenuItem*>(control);
            break;
        }
    }
    if (seconds >= 0.0 && first != nullptr && !first->GetCheck()) {
        const double start = ThreadSeconds();
        first->SetCheck(TRUE);
        seconds = ThreadSeconds() - start;
    } else {
        seconds = -1.0;
    }
    delete menu;
    CloseDialog(owner);
    return seconds;
}

double BracketsParse(int n) {
    CString text((std::wstring(static_cast<std::size_t>(n), L'[') + L"x]").c_str());
    const double start = ThreadSeconds();
    DuiSystem::Instance()->ParseDuiString(text);
    return ThreadSeconds() - start;
}

struct GroupShape {
    const char* name;
    std::function<double(int)> run;
};

const GroupShape kShapes[] = {
    {"radios_body_load", [](int n) { return RadiosLoad(n, false); }},
    {"radios_body_click", [](int n) { return RadiosClick(n, false); }},
    {"radios_div_load", [](int n) { return RadiosLoad(n, true); }},
    {"radios_div_click", [](int n) { return RadiosClick(n, true); }},
    {"menuitems_load", MenuItemsLoad},
    {"menuitems_check", MenuItemsCheck},
    {"brackets_parse", [](int n) { return BracketsParse(n * 25); }},
};

void RunGroupShape(benchmark::State& state, const GroupShape& shape) {
    Ui();
    RunAtNAnd4N(state, g_groupN, 3, shape.run);
}

}  // namespace

int main(int argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--group_n=", 10) == 0) {
            g_groupN = std::max(1, std::atoi(argv[i] + 10));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    for (const GroupShape& shape : kShapes) {
        benchtoolkit::RegisterOnce(std::string("BM_Group/") + shape.name,
                                   [&shape](benchmark::State& state) { RunGroupShape(state, shape); });
    }
    return bench::RunRegisteredBenchmarks(argc, argv);
}
