// Loading long item lists: each shape is loaded at n and at 4n items and the
// two times are compared; a load that is linear in its items takes about
// four times as long at 4n (the ratio_4n_n counter), one that is quadratic
// about sixteen times. The shapes, each through the calls a layout or an
// owner uses:
//   menu_items       a menu layout of n <item> rows (CDuiMenu::LoadXmlContent)
//   menu_menuitems   a menu layout of n <menuitem> children
//   tree_layout_root   a tree layout of n <node> elements at the root
//   tree_layout_under  a tree layout of one <node> holding n <node> elements
//   tree_insert_root   n CDuiTreeCtrl::InsertNode calls at the root
//   tree_insert_under  n CDuiTreeCtrl::InsertNode calls under one node
//   tree_insert_chain_children  n InsertNode calls each under the node
//                      before (a chain n deep), then one child under each
//                      chain node from the top down
//   tree_insert_read_each  two nodes at the root, then n InsertNode calls
//                      under the first, each followed by a read of a node
//                      (GetNodeAt), which places the node just inserted
//   tabs_layout      a tab control layout of n <tab> elements
//   grid_layout_paged  a grid layout with "page-row-size" of n <row> elements
//   grid_insert_paged  n CDuiGridCtrl::InsertRow calls (three cells each) on a
//                      grid with "page-row-size"
//   grid_insert_columns  n CDuiGridCtrl::InsertColumn calls
//   tree_layout_columns  a tree layout of n <column> elements and one node
//   tree_insert_columns  n CDuiTreeCtrl::InsertColumn calls on a tree of one
//                        node
//   tree_layout_hosted   a tree layout of n <node> elements, each with an
//                        <item> that hosts a button
//   zodiac_layout    a dialog layout of n <ai-zodiac> elements, each with its
//                    own 5 ms timer (the load: n controls and n timers made)
//   zodiac_close     closing that dialog (n controls and their timers gone)
//   zodiac_tick      one round of their timers: the clock moved on by one
//                    period, n timers firing, each control asking to repaint
//   zodiac_round     the same round and the paint that serves its requests
//   dialog_resize    resizing a shown dialog of n <button> elements with the
//                    pointer over it (WM_SIZE: every control placed again)
//   state_dialog     a dialog's saved layout state read back
//                    (CDlgBase::LoadLayoutState) with n <div> panels in its body
//   state_layout     the same with one split <layout> of n <layout-div> divs
//   state_panel      the same with one <div> panel holding n named <div>
//                    panels (CDuiPanel::LoadState: each child finds its own
//                    member in the panel's state)
//   panel_virtual_height  a panel with "virtual-height" of n <rect> children
//   panel_split_page   a split page of n <rect> children loaded into a panel
//                      that holds such a page already (CDuiPanel::LoadSplitPage)
//   panel_destroy      a panel of n children deleted
//   grid_layout_cell_controls  a grid layout of n <row> elements, each with a
//                      cell holding a control (<item><rect/></item>)
//   grid_include_fanout  a dialog whose panels include one grid file (500
//                      rows of ten cells, 5,500 elements) n times: past the
//                      load's element bound the rest is left out, so 4n
//                      costs what n does once n passes it
//   combo_open_list  opening the drop-down of a combo box of n items
//                    (CDuiComboBox, list-height 300) and painting it
//   list_insert_rows   n CDuiListCtrl::InsertItem calls at the end
//   grid_delete_cell_controls  CDuiGridCtrl::DeleteAllRows on a grid of n
//                      rows, each with a cell control
//   tabs_tabxml      a tab control layout of n <tab> elements, each with a
//                    control in its panel, then n <tab tabxml="..."> elements
//                    naming one file of one tab (the load's file bound
//                    refuses all but the first ones)
//   tabs_tabxml_content  a tab control layout of one <tab> whose panel holds
//                    n controls, then n <tab tabxml="..."> elements
//   tabs_repeated_names  a tab control layout of n named <tab> elements, then
//                    n more that repeat those names (each left out)
//   images_one_picture  a dialog layout of n <img> controls naming one
//                      1,024 x 1,024 PNG; also the heap the open dialog
//                      holds (heap_n_mb, heap_4n_mb)
//   controls_at_bound  a tab control layout of n <tab> elements (a panel with
//                      two scroll bars each), 4n of them about the load's
//                      control bound, with that bound in force; also the
//                      heap (heap_n_mb, heap_4n_mb). --load_tag=TAG loads n
//                      <TAG> elements in the body instead, e.g. with
//                      --load_n=controls_at_bound:1024 to see a load of the
//                      heaviest controls cut at the bound
//   tabs_lazy_windowed  a tab control with "optimization" of 4 tabs, each
//                      with n <mediaplayer> elements (--load_tag=TAG other
//                      than tab names the element), then a click on each of
//                      the other three tabs, each building its content in a
//                      load of its own; the load bound in force. The time is
//                      the load and the clicks; also the clicks alone
//                      (clicks_n_ms, clicks_4n_ms) and the wall-clock time
//                      of both (wall_n_ms, wall_4n_ms)
//   zodiac_at_bound  a dialog layout of n <ai-zodiac> wheels with the window's
//                      bound in force: the load; also one round of their
//                      timers and paints on the shown dialog (round_n_ms,
//                      round_4n_ms), the controls made and the heap held
//   tabs_fanout_selected  a tab control with "optimization" of n tabs, each
//                      a panel including fe_0.xml (which includes 255 more
//                      files, 200 <text> each), every tab selected in turn:
//                      the load and the selections, the controls and heap
// Every other shape runs with the control bound lifted, so that it measures
// its lists whatever controls they make.
// Tree, tab and grid layouts are whole dialog layouts made into a dialog
// (DuiSystem::CreateDuiDialog) on the headless display; the time counts the
// load only: building the layout text before and closing the dialog after
// are not timed. The time is the loading thread's CPU time (user and
// system), so that a busy machine taking the processor away now and then
// does not show as a cost of the load; the fastest of the repeats counts.
//
// Sizes and repeats are options of the program, read before Google
// Benchmark's own (its --benchmark_filter picks shapes):
//   --load_scale=F            every shape's n times F (default 1)
//   --load_n=SHAPE:N,...      the n of named shapes
//   --load_reps=R             loads per size, taken in turn with the other
//                             size; the fastest counts (default 3)
//   --load_tag=TAG            the elements of controls_at_bound
//   --load_costs=N            measure instead: for every tag the control
//                             factory makes, a dialog of N of them loaded
//                             with the bounds lifted (the fastest of the
//                             repeats), printed per element: thread CPU and
//                             wall-clock microseconds of the load, CPU
//                             microseconds to show it (the first paint),
//                             paint it again, resize it and run one 10 ms
//                             round of its timers, heap kilobytes and
//                             controls made. The control weights come from
//                             this table. With --load_tag, that tag only.
// e.g. LoadBench --benchmark_filter=grid --load_scale=0.25

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <malloc.h>
#include <rapidjson/document.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchToolkit.h"
#include "core/system/AppFolder.h"
#include "platform/base/Clock.h"
#include "platform/display/Display.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/string/Encoding.h"
#include "platform/window/Window.h"
#include "ui/containers/DuiComboBox.h"
#include "ui/containers/DuiGridCtrl.h"
#include "ui/containers/DuiListCtrl.h"
#include "ui/containers/DuiMenu.h"
#include "ui/containers/DuiTabCtrl.h"
#include "ui/containers/DuiTreeCtrl.h"
#include "ui/containers/PopupList.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlLoadBound.h"

namespace {

using benchtoolkit::CloseDialog;
using benchtoolkit::HeapBytes;
using benchtoolkit::Names;
using benchtoolkit::Number;
using benchtoolkit::OpenDialog;
using benchtoolkit::RunAtNAnd4N;
using benchtoolkit::Seconds;
using benchtoolkit::ThreadSeconds;
using benchtoolkit::Ui;

// ---- Options ------------------------------------------------------------------------------------

struct Options {
    double scale = 1.0;
    int reps = 3;
    std::map<std::string, int> sizes;  // per shape
    std::string tag = "tab";           // controls_at_bound's elements
    int costs = 0;                     // --load_costs: elements per tag
};

Options& Settings() {
    static Options options;
    return options;
}

bool TakeOption(const char* arg, const char* prefix, std::string& value) {
    const std::size_t length = std::strlen(prefix);
    if (std::strncmp(arg, prefix, length) != 0) {
        return false;
    }
    value = arg + length;
    return true;
}

// Takes this program's options out of argv, leaving Google Benchmark's.
bool ReadOptions(int& argc, char** argv) {
    Options& options = Settings();
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string value;
        if (TakeOption(argv[i], "--load_scale=", value)) {
            options.scale = std::atof(value.c_str());
            if (!(options.scale > 0.0)) {
                std::fprintf(stderr, "LoadBench: --load_scale wants a number above 0\n");
                return false;
            }
        } else if (TakeOption(argv[i], "--load_tag=", value)) {
            options.tag = value;
        } else if (TakeOption(argv[i], "--load_costs=", value)) {
            options.costs = std::max(1, std::atoi(value.c_str()));
        } else if (TakeOption(argv[i], "--load_reps=", value)) {
            options.reps = std::max(1, std::atoi(value.c_str()));
        } else if (TakeOption(argv[i], "--load_n=", value)) {
            std::size_t start = 0;
            while (start < value.size()) {
                std::size_t end = value.find(',', start);
                if (end == std::string::npos) {
                    end = value.size();
                }
                const std::string pair = value.substr(start, end - start);
                const std::size_t colon = pair.find(':');
                const int count = colon == std::string::npos ? 0 : std::atoi(pair.c_str() + colon + 1);
                if (count < 1) {
                    std::fprintf(stderr, "LoadBench: --load_n wants SHAPE:N pairs, got \"%s\"\n",
                                 pair.c_str());
                    return false;
                }
                options.sizes[pair.substr(0, colon)] = count;
                start = end + 1;
            }
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return true;
}

int SizeOf(const std::string& shape, int standard) {
    const Options& options = Settings();
    const auto given = options.sizes.find(shape);
    if (given != options.sizes.end()) {
        return given->second;
    }
    return std::max(1, static_cast<int>(std::lround(standard * options.scale)));
}

// ---- Shapes: each loads n items and answers the seconds the load took ----------------------------

double LoadMenu(const std::wstring& rows) {
    CDlgBase* owner = OpenDialog(std::wstring());
    const CString content(
        (L"<?xml version=\"1.0\" encoding=\"utf-8\"?><menu width=\"200\" max-height=\"600\">" + rows +
         L"</menu>")
            .c_str());
    auto* menu = new CDuiMenu(L"", 14, 0);
    menu->SetAutoClose(FALSE);
    const double start = ThreadSeconds();
    const BOOL loaded = menu->LoadXmlContent(content, owner, 100, 100, 1044);
    const double seconds = Seconds(start);
    delete menu;
    CloseDialog(owner);
    return loaded ? seconds : -1.0;
}

double MenuItems(int n) {
    std::wstring rows;
    for (int i = 0; i < n; ++i) {
        rows += L"<item title=\"Row " + Number(i) + L"\"/>";
    }
    return LoadMenu(rows);
}

double MenuMenuItems(int n) {
    std::wstring rows;
    for (int i = 0; i < n; ++i) {
        rows += L"<menuitem name=\"m" + Number(i) + L"\" title=\"Row " + Number(i) + L"\"/>";
    }
    return LoadMenu(rows);
}

const wchar_t kTreeStart[] =
    L"<treectrl name=\"t\" pos=\"0,0,-0,-0\" row-height=\"20\" header-height=\"24\">"
    L"<column title=\"Name\" width=\"200\"/>";

double LoadDialog(const std::wstring& body) {
    const double start = ThreadSeconds();
    CDlgBase* dialog = OpenDialog(body);
    const double seconds = Seconds(start);
    if (dialog == nullptr) {
        return -1.0;
    }
    CloseDialog(dialog);
    return seconds;
}

std::wstring TreeNodes(int n) {
    std::wstring nodes;
    for (int i = 0; i < n; ++i) {
        nodes += L"<node id=\"n" + Number(i) + L"\"><item title=\"Node " + Number(i) + L"\"/></node>";
    }
    return nodes;
}

// Opens a dialog of the tree "t" whose children are `children`; null when
// the dialog or its tree did not load.
CDuiTreeCtrl* OpenTree(const std::wstring& children, CDlgBase*& dialog) {
    dialog = OpenDialog(kTreeStart + children);
    return dialog != nullptr ? dynamic_cast<CDuiTreeCtrl*>(DuiSystem::FindControlByName(dialog, L"t"))
                             : nullptr;
}

double TreeLayoutRoot(int n) {
    return LoadDialog(kTreeStart + TreeNodes(n) + L"</treectrl>");
}

double TreeLayoutUnder(int n) {
    return LoadDialog(kTreeStart + (L"<node id=\"p\"><item title=\"Parent\"/>" + TreeNodes(n)) +
                      L"</node></treectrl>");
}

double TreeInsert(int n, bool underOneNode) {
    CDlgBase* dialog = nullptr;
    CDuiTreeCtrl* tree = OpenTree(L"</treectrl>", dialog);
    if (tree == nullptr) {
        return -1.0;
    }
    const std::vector<CString> ids = Names(L"n", n);
    const double start = ThreadSeconds();
    const int parent = underOneNode ? tree->InsertNode(0, CString(L"p")) : 0;
    for (const CString& id : ids) {
        tree->InsertNode(parent, id);
    }
    const double seconds = Seconds(start);
    CloseDialog(dialog);
    return seconds;
}

// A chain n deep, then a child under each chain node from the top down:
// each child goes before the children given to the nodes above it.
double TreeInsertChainChildren(int n) {
    CDlgBase* dialog = nullptr;
    CDuiTreeCtrl* tree = OpenTree(L"</treectrl>", dialog);
    if (tree == nullptr) {
        return -1.0;
    }
    const std::vector<CString> ids = Names(L"n", n);
    const std::vector<CString> children = Names(L"c", n);
    std::vector<int> chain;
    chain.reserve(ids.size());
    const double start = ThreadSeconds();
    int parent = 0;
    for (const CString& id : ids) {
        parent = tree->InsertNode(parent, id);
        chain.push_back(parent);
    }
    for (std::size_t i = 0; i < chain.size(); ++i) {
        tree->InsertNode(chain[i], children[i]);
    }
    const double seconds = tree->GetNodeAt(0) != nullptr ? Seconds(start) : -1.0;
    CloseDialog(dialog);
    return seconds;
}

// Two nodes at the root, then n nodes under the first, each read back at
// once, as an owner that looks at the node it just added.
double TreeInsertReadEach(int n) {
    CDlgBase* dialog = nullptr;
    CDuiTreeCtrl* tree = OpenTree(L"</treectrl>", dialog);
    if (tree == nullptr) {
        return -1.0;
    }
    const std::vector<CString> ids = Names(L"n", n);
    const double start = ThreadSeconds();
    const int first = tree->InsertNode(0, CString(L"first"));
    tree->InsertNode(0, CString(L"second"));
    bool read = true;
    for (const CString& id : ids) {
        const int node = tree->InsertNode(first, id);
        const TreeNodeInfo* info = tree->GetNodeAt(tree->GetNodeCount() - 2);
        read = read && info != nullptr && info->nId == node;
    }
    const double seconds = read ? Seconds(start) : -1.0;
    CloseDialog(dialog);
    return seconds;
}

double TabsLayout(int n) {
    std::wstring body = L"<tabctrl name=\"tabs\" pos=\"0,0,-0,-0\" tab-height=\"24\" item-width=\"80\">";
    for (int i = 0; i < n; ++i) {
        body += L"<tab name=\"t" + Number(i) + L"\" title=\"Tab " + Number(i) + L"\"/>";
    }
    return LoadDialog(body + L"</tabctrl>");
}

// The file that the "tabxml" shapes include, in the program folder.
void WriteIncludedTabs() {
    const std::string folder = platform::ToUtf8(std::wstring(GetAppFolder().GetString()));
    std::ofstream(std::filesystem::path(folder) / "xml" / "bench_tabs.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?><tabctrl><tab title=\"More\"/></tabctrl>";
}

const wchar_t kTabsStart[] = L"<tabctrl name=\"tabs\" pos=\"0,0,-0,-0\" tab-height=\"24\" item-width=\"80\">";
const wchar_t kIncludedTabs[] = L"<tab tabxml=\"bench_tabs.xml\"/>";

double TabsTabXml(int n) {
    WriteIncludedTabs();
    std::wstring body = kTabsStart;
    for (int i = 0; i < n; ++i) {
        body += L"<tab name=\"t" + Number(i) + L"\" title=\"Tab " + Number(i) +
                L"\"><rect pos=\"0,30,10,40\" color=\"FF3070C0\"/></tab>";
    }
    for (int i = 0; i < n; ++i) {
        body += kIncludedTabs;
    }
    return LoadDialog(body + L"</tabctrl>");
}

double TabsTabXmlContent(int n) {
    WriteIncludedTabs();
    std::wstring body = kTabsStart + std::wstring(L"<tab name=\"big\" title=\"Big\">");
    for (int i = 0; i < n; ++i) {
        body += L"<rect pos=\"0,30,10,40\" color=\"FF3070C0\"/>";
    }
    body += L"</tab>";
    for (int i = 0; i < n; ++i) {
        body += kIncludedTabs;
    }
    return LoadDialog(body + L"</tabctrl>");
}

double TabsRepeatedNames(int n) {
    std::wstring body = kTabsStart;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < n; ++i) {
            body += L"<tab name=\"t" + Number(i) + L"\" title=\"Tab " + Number(i) + L"\"/>";
        }
    }
    return LoadDialog(body + L"</tabctrl>");
}

const wchar_t kGridStart[] =
    L"<gridctrl name=\"g\" pos=\"0,0,-0,-0\" row-height=\"20\" header-height=\"24\" page-row-size=\"50\">"
    L"<column title=\"Code\" width=\"80\"/><column title=\"Name\" width=\"160\"/>"
    L"<column title=\"Price\" width=\"80\"/>";

double GridLayoutPaged(int n) {
    std::wstring body = kGridStart;
    for (int i = 0; i < n; ++i) {
        const std::wstring number = Number(i);
        body += L"<row id=\"r" + number + L"\"><item title=\"" + number + L"\"/><item title=\"Name " +
                number + L"\"/><item title=\"" + Number(i % 1000) + L".5\"/></row>";
    }
    return LoadDialog(body + L"</gridctrl>");
}

CDuiGridCtrl* OpenGrid(const std::wstring& body, CDlgBase*& dialog) {
    dialog = OpenDialog(body);
    return dialog != nullptr ? dynamic_cast<CDuiGridCtrl*>(DuiSystem::FindControlByName(dialog, L"g"))
                             : nullptr;
}

double GridInsertPaged(int n) {
    CDlgBase* dialog = nullptr;
    CDuiGridCtrl* grid = OpenGrid(kGridStart + std::wstring(L"</gridctrl>"), dialog);
    if (grid == nullptr) {
        return -1.0;
    }
    std::vector<CString> texts;
    texts.reserve(static_cast<std::size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
        texts.emplace_back(Number(i).c_str());
        texts.emplace_back((L"Name " + Number(i)).c_str());
    }
    const CString price(L"12.5");
    const double start = ThreadSeconds();
    for (int i = 0; i < n; ++i) {
        const CString& code = texts[static_cast<std::size_t>(i) * 2];
        const int row = grid->InsertRow(-1, code);
        grid->SetSubItem(row, 0, code);
        grid->SetSubItem(row, 1, texts[static_cast<std::size_t>(i) * 2 + 1]);
        grid->SetSubItem(row, 2, price);
    }
    const double seconds = Seconds(start);
    CloseDialog(dialog);
    return seconds;
}

double GridInsertColumns(int n) {
    CDlgBase* dialog = nullptr;
    CDuiGridCtrl* grid =
        OpenGrid(L"<gridctrl name=\"g\" pos=\"0,0,-0,-0\" row-height=\"20\" header-height=\"24\"/>", dialog);
    if (grid == nullptr) {
        return -1.0;
    }
    const std::vector<CString> titles = Names(L"C", n);
    const double start = ThreadSeconds();
    for (const CString& title : titles) {
        grid->InsertColumn(-1, title, 60);
    }
    const double seconds = Seconds(start);
    CloseDialog(dialog);
    return seconds;
}

double TreeLayoutColumns(int n) {
    std::wstring body = L"<treectrl name=\"t\" pos=\"0,0,-0,-0\" row-height=\"20\" header-height=\"24\">";
    for (int i = 0; i < n; ++i) {
        body += L"<column title=\"C" + Number(i) + L"\" width=\"60\"/>";
    }
    return LoadDialog(body + L"<node id=\"n\"><item title=\"Node\"/></node></treectrl>");
}

double TreeInsertColumns(int n) {
    CDlgBase* dialog = nullptr;
    CDuiTreeCtrl* tree = OpenTree(L"<node id=\"n\"><item title=\"Node\"/></node></treectrl>", dialog);
    if (tree == nullptr) {
        return -1.0;
    }
    const std::vector<CString> titles = Names(L"C", n);
    const double start = ThreadSeconds();
    for (const CString& title : titles) {
        tree->InsertColumn(-1, title, 60);
    }
    const double seconds = Seconds(start);
    CloseDialog(dialog);
    return seconds;
}

// ---- Grid cells with controls, grid files included many times, combo box drop-downs ----------

double GridLayoutCellControls(int n) {
    std::wstring body = kGridStart;
    for (int i = 0; i < n; ++i) {
        const std::wstring number = Number(i);
        body += L"<row id=\"r" + number + L"\"><item title=\"" + number +
                L"\"><rect pos=\"0,0,10,10\"/></item><item title=\"Name " + number + L"\"/></row>";
    }
    return LoadDialog(body + L"</gridctrl>");
}

// The grid file of grid_include_fanout, written once under xml/ and named
// by its path.
void WriteFanoutGrid() {
    static bool written = false;
    if (written) {
        return;
    }
    written = true;
    const CString folder = GetAppFolder();
    const std::filesystem::path file =
        std::filesystem::path(platform::ToUtf8(
            std::wstring_view(folder.GetString(), static_cast<std::size_t>(folder.GetLength())))) /
        "xml" / "fanout_grid.xml";
    std::ofstream grid(file);
    grid << "<?xml version=\"1.0\" encoding=\"utf-8\"?><div><gridctrl pos=\"0,0,-0,-0\" row-height=\"20\">";
    for (int c = 0; c < 10; ++c) {
        grid << "<column title=\"C" << c << "\" width=\"60\"/>";
    }
    for (int r = 0; r < 500; ++r) {
        grid << "<row id=\"r" << r << "\">";
        for (int c = 0; c < 10; ++c) {
            grid << "<item title=\"" << r * 10 + c << "\"/>";
        }
        grid << "</row>";
    }
    grid << "</gridctrl></div>";
}

double GridIncludeFanout(int n) {
    WriteFanoutGrid();
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += L"<div pos=\"0,0,-0,-0\" xml=\"xml\\fanout_grid.xml\"/>";
    }
    return LoadDialog(body);
}

double ComboOpenList(int n) {
    std::wstring body = L"<combobox name=\"c\" pos=\"10,10,210,36\" list-height=\"300\" value=\"v0\">";
    for (int i = 0; i < n; ++i) {
        const std::wstring number = Number(i);
        body += L"<item name=\"Item " + number + L"\" value=\"v" + number + L"\"/>";
    }
    CDlgBase* dialog = OpenDialog(body + L"</combobox>");
    auto* combo =
        dialog != nullptr ? dynamic_cast<CDuiComboBox*>(DuiSystem::FindControlByName(dialog, L"c")) : nullptr;
    if (combo == nullptr) {
        return -1.0;
    }
    Ui().Display().RunUntilIdle();
    const double start = ThreadSeconds();
    combo->OnControlEvent(combo->GetID(), MSG_EDIT_MOUSE, 1, 1);
    Ui().Display().RunUntilIdle();
    const double seconds = Seconds(start);
    const bool opened = combo->GetPopupList() != nullptr && combo->GetPopupList()->GetItemCount() == n;
    // The first row chosen closes the drop-down, as a click on it does.
    combo->OnControlEvent(combo->GetID(), MSG_COMBO_SELECT, 0, 0);
    Ui().Display().RunUntilIdle();
    CloseDialog(dialog);
    return opened ? seconds : -1.0;
}

double ListInsertRows(int n) {
    CDlgBase* dialog = OpenDialog(L"<listctrl name=\"l\" pos=\"0,0,-0,-0\" row-height=\"20\"/>");
    auto* list =
        dialog != nullptr ? dynamic_cast<CDuiListCtrl*>(DuiSystem::FindControlByName(dialog, L"l")) : nullptr;
    if (list == nullptr) {
        return -1.0;
    }
    const std::vector<CString> titles = Names(L"Row ", n);
    const double start = ThreadSeconds();
    for (const CString& title : titles) {
        list->InsertItem(-1, title, title);
    }
    const double seconds = Seconds(start);
    CloseDialog(dialog);
    return seconds;
}

// n <rect> children stacked 20 pixels apart.
std::wstring StackedRects(int n) {
    std::wstring rects;
    for (int i = 0; i < n; ++i) {
        rects +=
            L"<rect pos=\"0," + Number(i * 20) + L",200," + Number(i * 20 + 20) + L"\" color=\"808080\"/>";
    }
    return rects;
}

double PanelVirtualHeight(int n) {
    return LoadDialog(L"<div name=\"p\" pos=\"0,0,-0,-0\" scroll=\"1\" virtual-height=\"" + Number(n * 20) +
                      L"\">" + StackedRects(n) + L"</div>");
}

double PanelSplitPage(int n) {
    const std::string file = "split_page_" + std::to_string(n) + ".xml";
    Ui().WriteLayout(file, L"<?xml version=\"1.0\" encoding=\"utf-8\"?><div>" + StackedRects(n) + L"</div>");
    CDlgBase* dialog = OpenDialog(L"<div name=\"p\" pos=\"0,0,-0,-0\"/>");
    auto* panel =
        dialog != nullptr ? dynamic_cast<CDuiPanel*>(DuiSystem::FindControlByName(dialog, L"p")) : nullptr;
    const CString name(platform::FromUtf8(file).c_str());
    if (panel == nullptr || !panel->LoadSplitPage(name, CString())) {
        return -1.0;
    }
    const double start = ThreadSeconds();
    const BOOL loaded = panel->LoadSplitPage(name, CString());
    const double seconds = Seconds(start);
    CloseDialog(dialog);
    return loaded ? seconds : -1.0;
}

double PanelDestroy(int n) {
    CDlgBase* dialog = OpenDialog(std::wstring());
    if (dialog == nullptr) {
        return -1.0;
    }
    CControlBase* panel = DuiSystem::CreateControlByName(L"div", dialog->GetSafeHwnd(), dialog);
    for (int i = 0; i < n; ++i) {
        panel->AddControl(panel->CreateChildControl(L"rect"));
    }
    const double start = ThreadSeconds();
    delete panel;
    const double seconds = Seconds(start);
    CloseDialog(dialog);
    return seconds;
}

double GridDeleteCellControls(int n) {
    std::wstring body = kGridStart;
    for (int i = 0; i < n; ++i) {
        body += L"<row><item title=\"" + Number(i) + L"\"><rect pos=\"0,0,10,10\"/></item></row>";
    }
    CDlgBase* dialog = nullptr;
    CDuiGridCtrl* grid = OpenGrid(body + L"</gridctrl>", dialog);
    if (grid == nullptr) {
        return -1.0;
    }
    const double start = ThreadSeconds();
    grid->DeleteAllRows();
    const double seconds = Seconds(start);
    CloseDialog(dialog);
    return seconds;
}

// ---- Controls with timers of their own --------------------------------------------------------

std::wstring Zodiacs(int n) {
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        // Side by side: controls over one another repaint each other.
        const int x = (i % 133) * 6;
        const int y = (i / 133) % 100 * 6;
        body += L"<ai-zodiac name=\"z" + Number(i) + L"\" pos=\"" + Number(x) + L"," + Number(y) + L"," +
                Number(x + 5) + L"," + Number(y + 5) + L"\"/>";
    }
    return body;
}

enum class ZodiacPart { Load, Close, Tick, Round };

double ZodiacTimers(int n, ZodiacPart part) {
    Ui().RegisterApplicationControls();
    const std::wstring body = Zodiacs(n);
    double start = ThreadSeconds();
    CDlgBase* dialog = OpenDialog(body);
    const double load = Seconds(start);
    if (dialog == nullptr) {
        return -1.0;
    }
    double tick = 0.0;
    if (part == ZodiacPart::Round) {
        // Shown and painted once: the round's paint serves only its requests.
        dialog->ShowWindow(SW_SHOW);
        Ui().Display().RunUntilIdle();
    }
    if (part == ZodiacPart::Tick || part == ZodiacPart::Round) {
        start = ThreadSeconds();
        Ui().Display().AdvanceTime(10);
        if (part == ZodiacPart::Round) {
            Ui().Display().RunUntilIdle();
        }
        tick = Seconds(start);
    }
    start = ThreadSeconds();
    CloseDialog(dialog);
    const double close = Seconds(start);
    return part == ZodiacPart::Load ? load : part == ZodiacPart::Close ? close : tick;
}

double DialogResize(int n) {
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        const int x = (i % 70) * 11;
        const int y = (i / 70) % 50 * 11;
        body += L"<button name=\"b" + Number(i) + L"\" pos=\"" + Number(x) + L"," + Number(y) + L"," +
                Number(x + 10) + L"," + Number(y + 10) + L"\"/>";
    }
    CDlgBase* dialog = OpenDialog(body);
    if (dialog == nullptr) {
        return -1.0;
    }
    dialog->SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Ui().Display().RunUntilIdle();
    Ui().Display().MoveMouse(POINT{400, 300});
    const double start = ThreadSeconds();
    dialog->SetWindowPos(nullptr, 0, 0, 820, 620, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Ui().Display().RunUntilIdle();
    const double seconds = Seconds(start);
    CloseDialog(dialog);
    return seconds;
}

double TreeLayoutHosted(int n) {
    std::wstring nodes;
    for (int i = 0; i < n; ++i) {
        nodes += L"<node id=\"n" + Number(i) + L"\"><item title=\"Node " + Number(i) +
                 L"\"><button pos=\"120,2,180,20\" title=\"Buy\"/></item></node>";
    }
    return LoadDialog(kTreeStart + nodes + L"</treectrl>");
}

// Saves the dialog's layout state, then times reading it back.
double StateRoundTrip(const std::wstring& body) {
    CDlgBase* dialog = OpenDialog(body);
    if (dialog == nullptr) {
        return -1.0;
    }
    rapidjson::Document state;
    state.SetObject();
    dialog->SaveLayoutState(state, state.GetAllocator());
    const double start = ThreadSeconds();
    dialog->LoadLayoutState(state);
    const double seconds = Seconds(start);
    CloseDialog(dialog);
    return seconds;
}

double StateDialog(int n) {
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += L"<div name=\"p" + Number(i) + L"\" pos=\"0,0,10,10\"/>";
    }
    return StateRoundTrip(body);
}

double StateLayout(int n) {
    std::wstring body = L"<layout name=\"split\" pos=\"0,0,-0,-0\" layout-type=\"horizontal\">";
    for (int i = 0; i < n; ++i) {
        body += L"<layout-div name=\"d" + Number(i) + L"\" div-pos=\"1\"/>";
    }
    return StateRoundTrip(body + L"</layout>");
}

// ---- Shared pictures ------------------------------------------------------------------------------

// Counters a shape adds to its row besides the times, from its last loads.
std::map<std::string, double>& ExtraCounters() {
    static std::map<std::string, double> counters;
    return counters;
}

// picture.png in the program folder: 1,024 x 1,024 of a pattern that does
// not compress to nothing.
bool WriteSharedPicture() {
    constexpr int kSide = 1024;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const std::uint32_t mixed = static_cast<std::uint32_t>(x * 2654435761u ^ y * 40503u);
            pixels[y * stride + x] = 0xFF000000u | (mixed & 0x00FFFFFFu);
        }
    }
    cairo_surface_mark_dirty(surface);
    const std::string path = (Ui().Folder() / "picture.png").string();
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

// The seconds a dialog of the body takes to load, and the heap the open
// dialog holds as the shape's heap_n_mb or heap_4n_mb counter.
double LoadWeighed(const std::wstring& body, bool atN) {
    const double heapBefore = HeapBytes();
    const double start = ThreadSeconds();
    CDlgBase* dialog = OpenDialog(body);
    const double seconds = Seconds(start);
    if (dialog == nullptr) {
        return -1.0;
    }
    const double heapMb = (HeapBytes() - heapBefore) / (1024.0 * 1024.0);
    CloseDialog(dialog);
    ExtraCounters()[atN ? "heap_n_mb" : "heap_4n_mb"] = heapMb;
    return seconds;
}

double ImagesOnePicture(int n) {
    static const bool written = WriteSharedPicture();
    if (!written) {
        return -1.0;
    }
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += L"<img name=\"p" + Number(i) + L"\" pos=\"0,0,100,100\" image=\"picture.png\"/>";
    }
    return LoadWeighed(body, n == SizeOf("images_one_picture", 16));
}

double StatePanel(int n) {
    std::wstring body = L"<div name=\"outer\" pos=\"0,0,-0,-0\">";
    for (int i = 0; i < n; ++i) {
        body += L"<div name=\"c" + Number(i) + L"\" pos=\"0,0,10,10\"/>";
    }
    return StateRoundTrip(body + L"</div>");
}

// 4n tabs (a panel and two scroll bars with their arrows: seven controls
// each) make about the control bound.
constexpr int kControlsAtBoundN = 146;

// The load of n elements at the control bound; for tabs (the default) in a
// tab control.
double ControlsAtBound(int n) {
    const std::string& tag = Settings().tag;
    Ui().RegisterApplicationControls();
    std::wstring body;
    const std::wstring element = platform::FromUtf8(tag);
    for (int i = 0; i < n; ++i) {
        body += L"<" + element + L" name=\"c" + Number(i) + L"\" pos=\"0,0,20,20\" title=\"C" + Number(i) +
                L"\"/>";
    }
    if (tag == "tab") {
        body = L"<tabctrl name=\"tabs\" pos=\"0,0,-0,-0\" tab-height=\"24\" item-width=\"80\">" + body +
               L"</tabctrl>";
    }
    const CDuiXmlElementBoundForTesting bounds{CDuiXmlLoad::kMaxElements, CDuiXmlLoad::kMaxControlUnits};
    return LoadWeighed(body, n == SizeOf("controls_at_bound", kControlsAtBoundN));
}

// The wall-clock time, in seconds.
double WallSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A dialog of one tab control of `tabs` built lazily, and that control;
// null (and no dialog left open) when either is missing.
CDuiTabCtrl* OpenLazyTabs(const std::wstring& tabs, CDlgBase*& dialog) {
    dialog = OpenDialog(
        L"<tabctrl name=\"tabs\" pos=\"0,0,-0,-0\" tab-height=\"24\" item-width=\"80\" optimization=\"1\">" +
        tabs + L"</tabctrl>");
    if (dialog == nullptr) {
        return nullptr;
    }
    auto* tabControl = dynamic_cast<CDuiTabCtrl*>(dialog->GetControl(CString(L"tabs")));
    if (tabControl == nullptr) {
        CloseDialog(dialog);
        dialog = nullptr;
    }
    return tabControl;
}

// A tab control with lazily built tabs: 4 tabs of n elements each. The
// first tab's content is built with the dialog, the others each at their
// click, in loads of their own, into the same window.
double TabsLazyWindowed(int n) {
    Ui().RegisterApplicationControls();
    const std::wstring element =
        Settings().tag == "tab" ? L"mediaplayer" : platform::FromUtf8(Settings().tag);
    std::wstring tabs;
    for (int t = 0; t < 4; ++t) {
        tabs += L"<tab name=\"t" + Number(t) + L"\" title=\"T" + Number(t) + L"\">";
        for (int i = 0; i < n; ++i) {
            tabs += L"<" + element + L" name=\"c" + Number(i) + L"\" pos=\"0,0,20,20\"/>";
        }
        tabs += L"</tab>";
    }
    const CDuiXmlElementBoundForTesting bounds{CDuiXmlLoad::kMaxElements, CDuiXmlLoad::kMaxControlUnits};
    const double wallStart = WallSeconds();
    const double start = ThreadSeconds();
    CDlgBase* dialog = nullptr;
    CDuiTabCtrl* tabControl = OpenLazyTabs(tabs, dialog);
    if (tabControl == nullptr) {
        return -1.0;
    }
    const double clicksStart = ThreadSeconds();
    for (int t = 1; t < 4; ++t) {
        tabControl->SelectItem(t);
    }
    const double end = ThreadSeconds();
    const double wall = WallSeconds() - wallStart;
    CloseDialog(dialog);
    const bool atN = n == SizeOf("tabs_lazy_windowed", 1024);
    ExtraCounters()[atN ? "clicks_n_ms" : "clicks_4n_ms"] = (end - clicksStart) * 1e3;
    ExtraCounters()[atN ? "wall_n_ms" : "wall_4n_ms"] = wall * 1e3;
    return end - start;
}

// n <ai-zodiac> wheels side by side, the window's bound in force: the time
// is the load; also one round of their timers with its paints on the shown
// dialog (round_n_ms, round_4n_ms), the wheels made (controls_n,
// controls_4n) and the heap the dialog holds (heap_n_mb, heap_4n_mb).
double ZodiacAtBound(int n) {
    Ui().RegisterApplicationControls();
    const std::wstring body = Zodiacs(n);
    const CDuiXmlElementBoundForTesting bounds{CDuiXmlLoad::kMaxElements, CDuiXmlLoad::kMaxControlUnits};
    const double heapBefore = HeapBytes();
    double start = ThreadSeconds();
    CDlgBase* dialog = OpenDialog(body);
    const double load = Seconds(start);
    if (dialog == nullptr) {
        return -1.0;
    }
    const bool atN = n == SizeOf("zodiac_at_bound", 32768);
    ExtraCounters()[atN ? "heap_n_mb" : "heap_4n_mb"] = (HeapBytes() - heapBefore) / (1024.0 * 1024.0);
    ExtraCounters()[atN ? "controls_n" : "controls_4n"] =
        benchtoolkit::ControlsBelow(dialog->GetBodyControls());
    dialog->ShowWindow(SW_SHOW);
    Ui().Display().RunUntilIdle();
    start = ThreadSeconds();
    Ui().Display().AdvanceTime(10);
    Ui().Display().RunUntilIdle();
    ExtraCounters()[atN ? "round_n_ms" : "round_4n_ms"] = Seconds(start) * 1e3;
    CloseDialog(dialog);
    return load;
}

// The files of tabs_fanout_selected: fe_0.xml, a panel of 200 texts that
// includes fe_1.xml to fe_255.xml, each a panel of 200 texts.
void WriteFanoutFiles() {
    const std::filesystem::path folder =
        std::filesystem::path(platform::ToUtf8(std::wstring(GetAppFolder().GetString()))) / "xml";
    std::string texts;
    for (int i = 0; i < 200; ++i) {
        texts += "<text name=\"x" + std::to_string(i) + "\" pos=\"0,0,100,20\" title=\"T\"/>";
    }
    std::string first = "<?xml version=\"1.0\" encoding=\"utf-8\"?><div>" + texts;
    for (int f = 1; f < 256; ++f) {
        first += "<div pos=\"0,0,-0,-0\" xml=\"fe_" + std::to_string(f) + ".xml\"/>";
        std::ofstream(folder / ("fe_" + std::to_string(f) + ".xml"))
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?><div>" << texts << "</div>";
    }
    std::ofstream(folder / "fe_0.xml") << first << "</div>";
}

// A tab control with "optimization" of n tabs, each holding a panel that
// includes fe_0.xml (a fan-out of 256 files of 200 texts), then every
// other tab selected, each building its content in a load of its own into
// the same window; the bounds in force. The time is the load and the
// selections; also the heap the dialog holds then (heap_n_mb, heap_4n_mb)
// and the controls it holds (controls_n, controls_4n).
double TabsFanoutSelected(int n) {
    static const bool written = (WriteFanoutFiles(), true);
    (void)written;
    std::wstring tabs;
    for (int t = 0; t < n; ++t) {
        tabs += L"<tab name=\"t" + Number(t) + L"\" title=\"T" + Number(t) +
                L"\"><div pos=\"0,0,-0,-0\" xml=\"fe_0.xml\"/></tab>";
    }
    const CDuiXmlElementBoundForTesting bounds{CDuiXmlLoad::kMaxElements, CDuiXmlLoad::kMaxControlUnits};
    const double heapBefore = HeapBytes();
    const double start = ThreadSeconds();
    CDlgBase* dialog = nullptr;
    CDuiTabCtrl* tabControl = OpenLazyTabs(tabs, dialog);
    if (tabControl == nullptr) {
        return -1.0;
    }
    for (int t = 1; t < n; ++t) {
        tabControl->SelectItem(t);
    }
    const double seconds = Seconds(start);
    const bool atN = n == SizeOf("tabs_fanout_selected", 4);
    ExtraCounters()[atN ? "heap_n_mb" : "heap_4n_mb"] = (HeapBytes() - heapBefore) / (1024.0 * 1024.0);
    ExtraCounters()[atN ? "controls_n" : "controls_4n"] =
        benchtoolkit::ControlsBelow(dialog->GetBodyControls());
    CloseDialog(dialog);
    return seconds;
}

BOOL CALLBACK CountCostWindow(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// What the dialog of one tag's elements took, per element, the least of the
// repeats.
struct ElementCosts {
    double load = 1e300;
    double wall = 1e300;
    double show = 1e300;    // shown: the first paint
    double paint = 1e300;   // the whole window painted again
    double resize = 1e300;  // resized with the pointer over it, and painted
    double round = 1e300;   // one round of the timers (10 ms) and its paints
    double heap = 0.0;
    int controls = 0;
    int windows = 0;
};

double TimedStep(const std::function<void()>& step) {
    const double start = ThreadSeconds();
    step();
    Ui().Display().RunUntilIdle();
    return Seconds(start);
}

// --load_costs: the cost of one element of each tag the factory makes.
void PrintControlCosts(int n) {
    Ui().RegisterApplicationControls();
    std::vector<const wchar_t*> tags = DuiControlTags(DuiControlTable::Builtin);
    const std::vector<const wchar_t*>& application = DuiControlTags(DuiControlTable::Application);
    tags.insert(tags.end(), application.begin(), application.end());
    const std::wstring only = platform::FromUtf8(Settings().tag);
    if (Settings().tag != "tab") {
        tags.erase(
            std::remove_if(tags.begin(), tags.end(), [&only](const wchar_t* tag) { return only != tag; }),
            tags.end());
    }
    std::printf("%-40s %9s %9s %9s %9s %9s %9s %9s %8s %7s\n", "tag", "cpu_us", "wall_us", "show_us",
                "paint_us", "resize_us", "round_us", "heap_kb", "controls", "windows");
    const CDuiXmlElementBoundForTesting lifted{CDuiXmlLoad::kMaxElements, 1 << 30, 1 << 30};
    for (const wchar_t* tag : tags) {
        std::wstring body;
        for (int i = 0; i < n; ++i) {
            // Side by side over the window, as controls that repaint on
            // their own would stand.
            const int x = (i % 40) * 20;
            const int y = (i / 40) % 30 * 20;
            body += L"<" + std::wstring(tag) + L" name=\"c" + Number(i) + L"\" pos=\"" + Number(x) + L"," +
                    Number(y) + L"," + Number(x + 20) + L"," + Number(y + 20) + L"\" title=\"C" + Number(i) +
                    L"\"/>";
        }
        ElementCosts costs;
        for (int rep = 0; rep < Settings().reps; ++rep) {
            const double heapBefore = HeapBytes();
            const double wallStart = WallSeconds();
            const double start = ThreadSeconds();
            CDlgBase* dialog = OpenDialog(body);
            costs.load = std::min(costs.load, Seconds(start));
            costs.wall = std::min(costs.wall, WallSeconds() - wallStart);
            if (dialog == nullptr) {
                break;
            }
            costs.heap = HeapBytes() - heapBefore;
            costs.controls = benchtoolkit::ControlsBelow(dialog->GetBodyControls());
            costs.windows = 0;
            ::EnumChildWindows(dialog->GetSafeHwnd(), CountCostWindow,
                               reinterpret_cast<LPARAM>(&costs.windows));
            const HWND window = dialog->GetSafeHwnd();
            costs.show = std::min(costs.show, TimedStep([dialog] { dialog->ShowWindow(SW_SHOW); }));
            costs.paint =
                std::min(costs.paint, TimedStep([window] { ::InvalidateRect(window, nullptr, FALSE); }));
            Ui().Display().MoveMouse(POINT{400, 300});
            costs.resize = std::min(costs.resize, TimedStep([dialog] {
                                        dialog->SetWindowPos(nullptr, 0, 0, 820, 620,
                                                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                                    }));
            costs.round = std::min(costs.round, TimedStep([] { Ui().Display().AdvanceTime(10); }));
            CloseDialog(dialog);
        }
        const auto us = [n](double seconds) { return seconds / n * 1e6; };
        std::printf("%-40s %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %9.2f %8.2f %7.2f\n",
                    platform::ToUtf8(tag).c_str(), us(costs.load), us(costs.wall), us(costs.show),
                    us(costs.paint), us(costs.resize), us(costs.round), costs.heap / n / 1024.0,
                    static_cast<double>(costs.controls) / n, static_cast<double>(costs.windows) / n);
        std::fflush(stdout);
    }
}

struct Shape {
    const char* name;
    int n;  // standard size
    std::function<double(int)> load;
};

const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes = {
        {"menu_items", 1000, MenuItems},
        {"menu_menuitems", 1000, MenuMenuItems},
        {"tree_layout_root", 10000, TreeLayoutRoot},
        {"tree_layout_under", 10000, TreeLayoutUnder},
        {"tree_insert_root", 10000, [](int n) { return TreeInsert(n, false); }},
        {"tree_insert_under", 10000, [](int n) { return TreeInsert(n, true); }},
        {"tree_insert_chain_children", 5000, TreeInsertChainChildren},
        {"tree_insert_read_each", 5000, TreeInsertReadEach},
        {"tabs_layout", 5000, TabsLayout},
        {"grid_layout_paged", 10000, GridLayoutPaged},
        {"grid_insert_paged", 10000, GridInsertPaged},
        {"grid_insert_columns", 10000, GridInsertColumns},
        {"tree_layout_columns", 10000, TreeLayoutColumns},
        {"tree_insert_columns", 10000, TreeInsertColumns},
        {"tree_layout_hosted", 5000, TreeLayoutHosted},
        {"zodiac_layout", 4000, [](int n) { return ZodiacTimers(n, ZodiacPart::Load); }},
        {"zodiac_close", 4000, [](int n) { return ZodiacTimers(n, ZodiacPart::Close); }},
        {"zodiac_tick", 4000, [](int n) { return ZodiacTimers(n, ZodiacPart::Tick); }},
        {"zodiac_round", 4000, [](int n) { return ZodiacTimers(n, ZodiacPart::Round); }},
        {"dialog_resize", 4000, DialogResize},
        {"state_dialog", 10000, StateDialog},
        {"state_layout", 10000, StateLayout},
        {"state_panel", 10000, StatePanel},
        {"panel_virtual_height", 5000, PanelVirtualHeight},
        {"panel_split_page", 10000, PanelSplitPage},
        {"panel_destroy", 65536, PanelDestroy},
        {"grid_layout_cell_controls", 10000, GridLayoutCellControls},
        {"grid_include_fanout", 64, GridIncludeFanout},
        {"combo_open_list", 20000, ComboOpenList},
        {"list_insert_rows", 10000, ListInsertRows},
        {"grid_delete_cell_controls", 20000, GridDeleteCellControls},
        {"tabs_tabxml", 2500, TabsTabXml},
        {"tabs_tabxml_content", 2500, TabsTabXmlContent},
        {"tabs_repeated_names", 20000, TabsRepeatedNames},
        {"images_one_picture", 16, ImagesOnePicture},
        {"controls_at_bound", kControlsAtBoundN, ControlsAtBound},
        {"tabs_lazy_windowed", 1024, TabsLazyWindowed},
        {"zodiac_at_bound", 32768, ZodiacAtBound},
        {"tabs_fanout_selected", 4, TabsFanoutSelected},
    };
    return shapes;
}

void RunShape(benchmark::State& state, const Shape& shape) {
    Ui();
    if (RunAtNAnd4N(state, SizeOf(shape.name, shape.n), Settings().reps, shape.load)) {
        for (const auto& [name, value] : ExtraCounters()) {
            state.counters[name] = value;
        }
    }
    ExtraCounters().clear();
}

}  // namespace

int main(int argc, char** argv) {
    if (!ReadOptions(argc, argv)) {
        return 2;
    }
    if (Settings().costs > 0) {
        PrintControlCosts(Settings().costs);
        return 0;
    }
    for (const Shape& shape : Shapes()) {
        benchtoolkit::RegisterOnce(std::string("BM_Load/") + shape.name,
                                   [&shape](benchmark::State& state) { RunShape(state, shape); });
    }
    return bench::RunRegisteredBenchmarks(argc, argv);
}
