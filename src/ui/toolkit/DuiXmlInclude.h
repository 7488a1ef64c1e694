#pragma once
// Layout loads and the layout files they include.
//
// Layouts name other layouts (a panel's "xml", a tab's "div" and "tabxml",
// a stack panel's "xml"), and a file may name the next one several times
// over, so that what one load reads would multiply with every file. A load
// (CDuiXmlLoad) therefore reads at most kMaxElements elements in its walks
// over layout children, across the files it includes, and includes at most
// kMaxFiles files: the element or file that passes a bound is left out with
// everything after it, and one line for each bound is logged for the load.
// Some elements build many controls inside themselves (a calendar, a tab's
// panel and its scroll bars), and a window is filled by many loads (its
// layout, each lazily built tab at its first selection, a panel's "xml", a
// split page), so that the element bound alone would let a window cost
// seconds and gigabytes: the controls loads make count towards a bound of
// the window they land in (the dialog, the popup, the window hosting a
// panel), in units of a plain control (each control one, a control that
// costs more to load, show, paint, resize or tick its measured share
// besides), across every load into it. A window holds at most
// kMaxControlUnits; once it does, the load's elements after that are left
// out and the window logs one line. What a control was charged goes back
// to its window when the control goes, so a window that replaces its
// content can load again. A control hosting a native window of its own
// costs more the more of them its window holds: one window takes at most
// kMaxWindowedControls of them, however many loads make them.
//
// A file that names itself, directly or through others, would load into
// itself without end. Each included file holds a CDuiXmlInclude while it
// loads: a file already loading on this thread (however its name is spelt)
// is refused, and so is a file nested more than kMaxDepth files deep.
// Refusals are logged; the caller leaves the file out as one that cannot be
// loaded. UI thread.

#include <cstddef>
#include <memory>

#include "platform/string/String.h"
#include "platform/window/WinUser.h"
#include "ui/toolkit/DuiBoundLog.h"

// One layout load on this thread, for as long as it lives: a dialog's or a
// popup's layout, a split page, content built later from a kept element.
// Loads nest: the outermost one alive is the load and holds its count, the
// ones inside it (a file it includes, a tab's content built while it loads)
// add to that count. A walk over layout children or an include begun while
// no load is alive is a load of its own, so content built long after its
// layout loaded has the whole bounds again.
class CDuiXmlLoad {
public:
    // Far above what a layout of long lists holds (tens of thousands of grid
    // rows, tree nodes or tabs with their items), so that only includes that
    // multiply reach it.
    static constexpr int kMaxElements = 1 << 18;
    static constexpr int kMaxFiles = 256;
    // What the controls loads make in one window cost at most, in units of
    // a plain control: twice 2^16, so that layouts of 2^16 plain controls
    // and their containers load whole while a window at the bound of the
    // costliest control per unit stays within about 5 s to load, show,
    // paint or resize, and 2 s a round of its timers, on two cores (the
    // units of each control are in DuiXmlInclude.cpp, with how they were
    // measured). Elements that are not controls (grid rows and cells, tree
    // nodes) do not count here, nor do controls made outside a load; a
    // menu's rows are controls and count.
    static constexpr int kMaxControlUnits = 1 << 17;
    // Controls hosting a native window of their own, in one window (a dialog,
    // a popup) at most, counting the native windows it holds already: each
    // one costs more the more the window holds.
    static constexpr int kMaxWindowedControls = 1 << 10;

    CDuiXmlLoad();
    ~CDuiXmlLoad();
    CDuiXmlLoad(const CDuiXmlLoad&) = delete;
    CDuiXmlLoad& operator=(const CDuiXmlLoad&) = delete;

    // Counts one element of the load (its name, for the log); false, and the
    // element left out, past kMaxElements. Needs a load alive.
    // Also false once the window the load fills holds kMaxControlUnits.
    static bool TakeElement(LPCWSTR name);
    // The control of `tag` about to be made in `window` while a load is
    // alive: false, and the control not made, when `window` holds
    // kMaxControlUnits already, or for a control hosting a native window
    // when `window` holds kMaxWindowedControls of them. Always true outside
    // a load. What the control costs beyond its controls is charged to it
    // as it is made (CDuiLoadCharge).
    static bool TakeControl(LPCWSTR tag, HWND window);
    // Counts one file the load includes; false, and the file left out, past
    // kMaxFiles. Needs a load alive.
    static bool TakeFile(const CString& name);
    // Keeps what a file gave (its parsed layout, charged `bytes`: what its
    // tree takes) until the load ends, so that the load finds it again
    // however many of its controls name the file, whatever the shared
    // tables keep. Within kMaxHeldBytes a load, and within what the process
    // holds in all (platform/base/HeldMemory.h), what was asked for least
    // recently let go first; the latest result is kept whatever its size,
    // as its user holds it anyway. Nothing is kept outside a load.
    static void Hold(std::shared_ptr<const void> result, std::size_t bytes);
    // The wide copy of a text (UTF-8, inside `result`) of a result the load
    // holds, made once for every reader of the result and charged to it;
    // null when the load holds no such result.
    static std::shared_ptr<const CString> HeldText(const void* result, const char* utf8);
    // Far above every layout of the program together; dense layouts take
    // about 17 bytes a file byte parsed.
    static constexpr std::size_t kMaxHeldBytes = std::size_t{512} << 20;

private:
    // The bounds that cut during the load log one line each.
    CDuiBoundLog m_boundLog;
};

// What one control made while a load is alive holds of its window's
// units: one, and what its tag costs besides when the toolkit made it
// from a layout element; given back when the control goes. A control made
// outside a load holds none.
class CDuiLoadCharge {
public:
    explicit CDuiLoadCharge(HWND window);
    ~CDuiLoadCharge();
    CDuiLoadCharge(const CDuiLoadCharge&) = delete;
    CDuiLoadCharge& operator=(const CDuiLoadCharge&) = delete;

private:
    const void* m_pWindow = nullptr;  // the window charged, or the popup it stands for
    int m_nUnits = 0;
};

// What a popup's loads are charged to. A popup (a menu among them) loads
// its layout before its window exists, so the controls a load makes for
// no window while the popup loads are the popup's, and its window, once
// made, stands for the popup: each popup holds its own units, as a dialog
// does, however many popups are alive. UI thread.
class CDuiPopupUnits {
public:
    CDuiPopupUnits() = default;
    ~CDuiPopupUnits();
    CDuiPopupUnits(const CDuiPopupUnits&) = delete;
    CDuiPopupUnits& operator=(const CDuiPopupUnits&) = delete;

    // The popup's window once it exists; null once it goes.
    void SetWindow(HWND window);

    // While alive, the popup loads: the controls made for no window are
    // its own, and its first control finds whether it has room.
    class CLoading {
    public:
        explicit CLoading(const CDuiPopupUnits& popup);
        ~CLoading();
        CLoading(const CLoading&) = delete;
        CLoading& operator=(const CLoading&) = delete;

    private:
        const void* m_pPrevious;
        const void* m_pPreviousFilling;
        bool m_bPreviousFills;
    };

private:
    HWND m_hWindow = nullptr;
};

// One layout file loading into a control, for as long as it loads; a load
// of its own when none is alive.
class CDuiXmlInclude {
public:
    static constexpr int kMaxDepth = 16;

    explicit CDuiXmlInclude(const CString& name);
    ~CDuiXmlInclude();
    CDuiXmlInclude(const CDuiXmlInclude&) = delete;
    CDuiXmlInclude& operator=(const CDuiXmlInclude&) = delete;

    // Whether the file may load here.
    bool IsAllowed() const { return m_bAllowed; }

private:
    CDuiXmlLoad m_load;
    bool m_bAllowed = false;
};
