// The tree control at n and 4n: each shape runs at both sizes, taken in
// turn, and the fastest of three runs counts; the ratio_4n_n counter is
// about 4 for a cost linear in n and 16 for one quadratic. The shapes:
//   tree_columns_hosted  n CDuiTreeCtrl::InsertColumn calls on a tree laid
//                        out from n <node> elements, each with an <item>
//                        that hosts a <text>
//   tree_fill_parents_first  n CDuiTreeCtrl::InsertNode calls at the root,
//                        then one child under each of them in turn (each
//                        child goes in before every later parent)
//   tree_repaint_hosted  100 repaints of the same 800 x 600 view of a tree of
//                        n nodes, each hosting a <text> (the control marked
//                        for redraw, then drawn)
// Only the calls named are timed, in the calling thread's CPU time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "BenchMain.h"
#include "BenchToolkit.h"
#include "ui/containers/DuiTreeCtrl.h"

namespace {

using benchtoolkit::CloseDialog;
using benchtoolkit::Names;
using benchtoolkit::Number;
using benchtoolkit::OpenDialog;
using benchtoolkit::RunAtNAnd4N;
using benchtoolkit::Seconds;
using benchtoolkit::ThreadSeconds;
using benchtoolkit::Ui;

const wchar_t kTree[] =
    L"<treectrl name=\"t\" pos=\"0,0,-0,-0\" row-height=\"20\" header-height=\"24\">"
    L"<column title=\"Name\" width=\"200\"/>";

// A tree layout of n nodes, each hosting a <text> in its item.
std::wstring HostingNodes(int n) {
    std::wstring body = kTree;
    for (int i = 0; i < n; ++i) {
        body += L"<node id=\"n" + Number(i) + L"\"><item title=\"Node " + Number(i) +
                L"\"><text pos=\"100,2,180,18\" title=\"" + Number(i) + L"\"/></item></node>";
    }
    return body + L"</treectrl>";
}

CDuiTreeCtrl* TreeOf(CDlgBase* dialog) {
    return dialog != nullptr ? dynamic_cast<CDuiTreeCtrl*>(DuiSystem::FindControlByName(dialog, L"t"))
                             : nullptr;
}

double TreeColumnsHosted(int n) {
    CDlgBase* dialog = OpenDialog(HostingNodes(n));
    CDuiTreeCtrl* tree = TreeOf(dialog);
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

double TreeFillParentsFirst(int n) {
    CDlgBase* dialog = OpenDialog(kTree + std::wstring(L"</treectrl>"));
    CDuiTreeCtrl* tree = TreeOf(dialog);
    if (tree == nullptr) {
        return -1.0;
    }
    const std::vector<CString> parents = Names(L"p", n);
    const std::vector<CString> children = Names(L"c", n);
    std::vector<int> ids;
    ids.reserve(static_cast<std::size_t>(n));
    const double start = ThreadSeconds();
    for (const CString& parent : parents) {
        ids.push_back(tree->InsertNode(0, parent));
    }
    for (int i = 0; i < n; ++i) {
        tree->InsertNode(ids[static_cast<std::size_t>(i)], children[static_cast<std::size_t>(i)]);
    }
    const double seconds = Seconds(start);
    CloseDialog(dialog);
    return seconds;
}

// A 32-bit picture the tree is drawn into, as the window's would be.
class Picture {
public:
    Picture(int width, int height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_previous = SelectObject(m_dc, m_bitmap);
    }
    ~Picture() {
        SelectObject(m_dc, m_previous);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    HDC Dc() const { return m_dc; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
};

double TreeRepaintHosted(int n) {
    CDlgBase* dialog = OpenDialog(HostingNodes(n));
    CDuiTreeCtrl* tree = TreeOf(dialog);
    if (tree == nullptr) {
        return -1.0;
    }
    Picture picture(800, 600);
    CDC dc;
    dc.Attach(picture.Dc());
    const CRect all(0, 0, 800, 600);
    tree->Draw(dc, all);  // the first paint places the controls in view
    const double start = ThreadSeconds();
    for (int i = 0; i < 100; ++i) {
        tree->UpdateControl(TRUE);
        tree->Draw(dc, all);
    }
    const double seconds = Seconds(start);
    dc.Detach();
    CloseDialog(dialog);
    return seconds;
}

struct Shape {
    const char* name;
    int n;
    std::function<double(int)> run;
};

void RunShape(benchmark::State& state, const Shape& shape) {
    Ui();
    RunAtNAnd4N(state, shape.n, 3, shape.run);
}

const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes = {
        {"tree_columns_hosted", 2000, TreeColumnsHosted},
        {"tree_fill_parents_first", 2000, TreeFillParentsFirst},
        {"tree_repaint_hosted", 5000, TreeRepaintHosted},
    };
    return shapes;
}

}  // namespace

int main(int argc, char** argv) {
    for (const Shape& shape : Shapes()) {
        benchtoolkit::RegisterOnce(std::string("BM_Tree/") + shape.name,
                                   [&shape](benchmark::State& state) { RunShape(state, shape); });
    }
    return bench::RunRegisteredBenchmarks(argc, argv);
}
