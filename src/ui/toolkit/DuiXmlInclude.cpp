#include "ui/toolkit/DuiXmlInclude.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/HeldMemory.h"
#include "platform/file/Path.h"
#include "platform/string/Encoding.h"
#include "platform/window/Window.h"
#include "ui/toolkit/DuiLogger.h"
#include "ui/toolkit/DuiResourceZip.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlLoadBound.h"

namespace {

// The controls with native windows of their own that a window holds: the
// native windows it held when the load first made one in it, and those
// the load has made in it since.
struct WindowedCount {
    const void* window = nullptr;  // as charged (ChargedWindow)
    int windowed = 0;
};

// A result the load holds, and the wide copies of its long texts.
struct HeldResult {
    std::shared_ptr<const void> result;
    std::size_t bytes = 0;  // the result's and its texts'
    std::unordered_map<const char*, std::shared_ptr<const CString>> texts;
};

// What the load under way on this thread has read.
struct XmlLoadCount {
    int alive = 0;  // CDuiXmlLoad objects alive; the outermost is the load
    int elements = 0;
    int files = 0;
    bool elementsLeftOut = false;
    bool filesLeftOut = false;
    std::vector<WindowedCount> windows;             // few: the dialog, a popup
    std::vector<HeldResult> held;                   // each result once, the latest asked for last
    std::size_t heldBytes = 0;                      // within kMaxHeldBytes, or the latest alone
    const void* filling = nullptr;                  // where the load last made a control, as charged
    bool fillsWindow = false;
    int pendingUnits = 0;  // what the control about to be made costs beyond itself
};
thread_local XmlLoadCount t_xmlLoad;

// What the loads of every thread hold, charged to what the process holds in
// all.
platform::HeldMemoryShare& HeldLayouts() {
    static platform::HeldMemoryShare* share = new platform::HeldMemoryShare();
    return *share;
}

// The control units each window holds, from every load that made controls
// in it; a window leaves the table when its last charged control goes.
struct WindowUnits {
    int units = 0;
    bool logged = false;  // its cut told since it last had room
};
thread_local bool t_windowUnitsGone = false;  // controls may outlive the table at exit
struct WindowUnitsTable {
    WindowUnitsTable() = default;
    ~WindowUnitsTable() { t_windowUnitsGone = true; }
    WindowUnitsTable(const WindowUnitsTable&) = delete;
    WindowUnitsTable& operator=(const WindowUnitsTable&) = delete;
    std::unordered_map<const void*, WindowUnits> windows;  // by ChargedWindow
    std::unordered_map<HWND, const void*> popupWindows;    // a popup's window: the popup
};
thread_local WindowUnitsTable t_windowUnits;

// A popup loads its layout before its window exists: while it loads, the
// controls made for no window are its own, and once its window exists that
// window stands for it (CDuiPopupUnits).
thread_local const void* t_loadingPopup = nullptr;

// What a control made for `window` is charged to: the window, the popup it
// is the window of, or the popup loading while it has no window yet.
const void* ChargedWindow(HWND window) {
    if (window == nullptr) {
        return t_loadingPopup;
    }
    if (t_windowUnitsGone) {
        return window;
    }
    const auto popup = t_windowUnits.popupWindows.find(window);
    return popup != t_windowUnits.popupWindows.end() ? popup->second : window;
}
thread_local int t_elementBound = CDuiXmlLoad::kMaxElements;
thread_local int t_controlBound = CDuiXmlLoad::kMaxControlUnits;
thread_local int t_windowedBound = CDuiXmlLoad::kMaxWindowedControls;
thread_local std::size_t t_heldBound = CDuiXmlLoad::kMaxHeldBytes;

// What a control costs a load beyond the one unit each control it makes is
// charged, and whether it hosts a native window of its own.
struct ControlCost {
    const wchar_t* tag;
    int extraUnits;
    bool windowed;
};

// A unit is what a plain control costs at most: a window at the bound of
// 2^17 units takes at most about 5 s of CPU and 1 GB of heap to load, and
// about 5 s to show, paint again or resize, so a unit stands for 38 us and
// 8 KB of each; and 2 s a round of its timers, so 15 us of a round.
// Measured with LoadBench --load_costs=1024 (every tag of the factory,
// 1,024 elements side by side in a dialog body, bounds lifted, release
// build pinned to two cores of a loaded machine): a plain control takes
// 4-7 us and 3-4 KB to load and 5-40 us to show or resize, composites less
// per control they make (a calendar 428 us and 295 KB for its 224, a year
// grid 208 us for 21, a rich edit 113 us for 7). An element costs the
// largest of its CPU time for each of these over 38 us, its round over
// 15 us and its heap over 8 KB, at least one unit per control it makes;
// the table holds what that leaves beyond its controls where it is a unit
// or more, and the tags with native windows (each with a class, the
// ActiveX ones make two: 52 us and 8 KB a media player, 38 us a web
// browser; a date picker, an HTML view and the assistant's text box one,
// 22-36 us). Native windows cost more the more their window holds (4,096
// media players took 0.34 ms each), so they are bounded per window besides
// (kMaxWindowedControls). Tags not listed cost no more than their
// controls.
constexpr ControlCost kControlCosts[] = {
    // Grow faster than their count: weighed by what 8,192 of them take
    // (LoadBench controls_at_bound --load_n=controls_at_bound:8192).
    {L"option_search_panel", 15, false},  // 286 us for 7 controls, 0.5-0.8 ms at 8,192
    {L"richedit", 5, false},              // 113 us for 7 controls, 0.35-0.4 ms at 8,192
    // Its own 5 ms timer: a round of its tick and the paint it asks for
    // took 121-152 us a wheel at 1,024-4,096 and 140-480 us at 131,072
    // (18.6-63 s a round), 10-32 units; weighed 32, so that a window at the
    // bound holds 4,096 wheels, whose round took 0.30-0.41 s
    // (zodiac_at_bound) and stays within 2 s at the dearest measured.
    {L"ai-zodiac", 31, false},
    // Shown (their first paint) or resized in more than a unit, per element
    // at 1,024 (at the bound for the first three: 32,768 setting buttons
    // shown in 147 us each, 43,690 add buttons in 126 us).
    {L"setting_button", 3, false},                     // shown 146 us
    {L"tagbtn", 3, false},                             // resized 126 us
    {L"addbtn_button", 3, false},                      // shown 90 us, 126 us at 43,690
    {L"lock_button", 2, false},                        // shown 85 us
    {L"openwindow_button", 2, false},                  // shown 77 us
    {L"clean_button", 1, false},                       // shown 75 us
    {L"delete_button", 1, false},                      // shown 62 us
    {L"add_button", 1, false},                         // shown 54 us
    {L"main_force_invest_prefer_win_rate", 1, false},  // shown 52 us
    {L"page_switch", 1, false},                        // resized 52 us
    {L"round_button", 1, false},                       // shown 48 us
    {L"star", 1, false},                               // shown 45 us
    {L"txtbkbtn", 1, false},                           // resized 44 us
    {L"activex", 1, true},
    {L"mediaplayer", 1, true},
    {L"webbrowser", 1, true},
    {L"datetimectrl", 0, true},
    {L"htmlviewctrl", 0, true},
    {L"richeditctrl", 0, true},
    {L"wkeview", 0, true},  // its view's window, where the web engine runs
};

const ControlCost* FindControlCost(LPCWSTR tag) {
    if (tag == nullptr) {
        return nullptr;
    }
    for (const ControlCost& cost : kControlCosts) {
        if (std::wcscmp(cost.tag, tag) == 0) {
            return &cost;
        }
    }
    return nullptr;
}

// The windowed count of a window begins at the native windows it holds
// directly: a windowed control's own window is a child of its window.
struct DirectChildren {
    HWND window;
    int count;
};

BOOL CALLBACK CountDirectChild(HWND child, LPARAM param) {
    auto* children = reinterpret_cast<DirectChildren*>(param);
    if (::GetParent(child) == children->window) {
        ++children->count;
    }
    return TRUE;
}

WindowedCount& WindowedCountOf(HWND window) {
    const void* charged = ChargedWindow(window);
    for (WindowedCount& count : t_xmlLoad.windows) {
        if (count.window == charged) {
            return count;
        }
    }
    DirectChildren children{window, 0};
    if (window != nullptr && ::IsWindow(window)) {
        ::EnumChildWindows(window, CountDirectChild, reinterpret_cast<LPARAM>(&children));
    }
    t_xmlLoad.windows.push_back(WindowedCount{charged, children.count});
    return t_xmlLoad.windows.back();
}

// One more of what a bound of the load counts, while the bound allows;
// past it false, the first time with the line (the name and the bound).
bool TakeOne(int& taken, bool& leftOut, int bound, const wchar_t* name, const wchar_t* line) {
    if (taken < bound) {
        ++taken;
        return true;
    }
    if (!leftOut) {
        leftOut = true;
        DuiSystem::LogEvent(DuiLogger::LevelError, line, name, bound);
    }
    return false;
}

// Whether `window` holds fewer units than the bound; when it does not, the
// element `name` is left out, and the window's first cut since it last had
// room is logged.
bool WindowHasRoom(const void* window, LPCWSTR name) {
    const auto held = t_windowUnits.windows.find(window);
    if (held == t_windowUnits.windows.end() || held->second.units < t_controlBound) {
        return true;
    }
    if (!held->second.logged) {
        held->second.logged = true;
        DuiSystem::LogEvent(DuiLogger::LevelError,
                            L"Layout element %s and the elements after it are left out: one window holds at "
                            L"most %d units of controls",
                            name, t_controlBound);
    }
    return false;
}

// The files loading on this thread, outermost first.
thread_local std::vector<std::string> t_loadingLayouts;

// One key per file, however the layout spells it: the file the toolkit
// reads for the name, as the file system has it, or the package member it
// reads, separators and case made alike. A name found nowhere keys as it is
// spelt (it loads nothing).
std::string IncludeKey(const CString& name) {
    DuiSystem* ui = DuiSystem::Instance();
    const DuiSystem::XmlFileSource source = ui->LocateXmlFile(name);
    if (!source.diskPath.IsEmpty()) {
        return platform::ResolvePath(source.diskPath);
    }
    const CString member = DuiResourceZip::MemberKey(source.member.IsEmpty() ? source.file : source.member);
    return "package:" +
           platform::ToUtf8(std::wstring_view(member.GetString(), static_cast<size_t>(member.GetLength())));
}

}  // namespace

CDuiXmlLoad::CDuiXmlLoad() {
    if (t_xmlLoad.alive == 0) {
        t_xmlLoad = XmlLoadCount{};
    }
    ++t_xmlLoad.alive;
}

CDuiXmlLoad::~CDuiXmlLoad() {
    if (--t_xmlLoad.alive == 0) {
        HeldLayouts().Give(t_xmlLoad.heldBytes);
        t_xmlLoad.held.clear();
        t_xmlLoad.heldBytes = 0;
    }
}

CDuiLoadCharge::CDuiLoadCharge(HWND window) {
    if (t_xmlLoad.alive == 0 || t_windowUnitsGone) {
        return;
    }
    m_pWindow = ChargedWindow(window);
    m_nUnits = 1 + std::exchange(t_xmlLoad.pendingUnits, 0);
    t_windowUnits.windows[m_pWindow].units += m_nUnits;
    t_xmlLoad.filling = m_pWindow;
    t_xmlLoad.fillsWindow = true;
}

CDuiLoadCharge::~CDuiLoadCharge() {
    if (m_nUnits == 0 || t_windowUnitsGone) {
        return;
    }
    const auto held = t_windowUnits.windows.find(m_pWindow);
    if (held == t_windowUnits.windows.end()) {
        return;
    }
    held->second.units -= m_nUnits;
    if (held->second.units <= 0) {
        t_windowUnits.windows.erase(held);
    } else if (held->second.units < t_controlBound) {
        held->second.logged = false;
    }
}

bool CDuiXmlLoad::TakeElement(LPCWSTR name) {
    if (t_xmlLoad.fillsWindow && !WindowHasRoom(t_xmlLoad.filling, name)) {
        return false;
    }
    return TakeOne(t_xmlLoad.elements, t_xmlLoad.elementsLeftOut, t_elementBound, name,
                   L"Layout element %s and the elements after it are left out: one load reads at most %d "
                   L"elements");
}

bool CDuiXmlLoad::TakeControl(LPCWSTR tag, HWND window) {
    t_xmlLoad.pendingUnits = 0;
    if (t_xmlLoad.alive == 0) {
        return true;
    }
    // Only the load's first control is refused here, for a window already
    // full: later ones may be the inner controls of a composite being made,
    // which it needs whole; TakeElement refuses the elements after them.
    const bool first = !t_xmlLoad.fillsWindow;
    t_xmlLoad.filling = ChargedWindow(window);
    t_xmlLoad.fillsWindow = true;
    if (first && !WindowHasRoom(t_xmlLoad.filling, tag)) {
        return false;
    }
    const ControlCost* cost = FindControlCost(tag);
    if (cost == nullptr) {
        return true;
    }
    if (cost->windowed) {
        WindowedCount& count = WindowedCountOf(window);
        if (count.windowed >= t_windowedBound) {
            CDuiBoundLog::Cut(DuiLogger::LevelError, L"windowed controls per window",
                              L"Layout element %s is left out: one window holds at most %d controls with "
                              L"windows of their own",
                              tag, t_windowedBound);
            return false;
        }
        ++count.windowed;
    }
    t_xmlLoad.pendingUnits = cost->extraUnits;
    return true;
}

bool CDuiXmlLoad::TakeFile(const CString& name) {
    return TakeOne(t_xmlLoad.files, t_xmlLoad.filesLeftOut, kMaxFiles, name.GetString(),
                   L"Layout %s and the files after it are left out: one load includes at most %d files");
}

namespace {

// The held result, moved to the latest place; null when the load does not
// hold it.
HeldResult* AskHeld(const void* result) {
    std::vector<HeldResult>& held = t_xmlLoad.held;
    const auto found = std::find_if(held.rbegin(), held.rend(),
                                    [result](const HeldResult& kept) { return kept.result.get() == result; });
    if (found == held.rend()) {
        return nullptr;
    }
    std::rotate(std::prev(found.base()), found.base(), held.end());
    return &held.back();
}

// Past the bound, or past what the process may hold in all, the results
// asked for least recently go, never the latest.
void LetGoOfOldestHeld() {
    std::vector<HeldResult>& held = t_xmlLoad.held;
    std::size_t going = 0;
    while ((t_xmlLoad.heldBytes > t_heldBound || platform::HeldMemoryOver()) && going + 1 < held.size()) {
        t_xmlLoad.heldBytes -= held[going].bytes;
        HeldLayouts().Give(held[going].bytes);
        ++going;
    }
    held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(going));
}

}  // namespace

void CDuiXmlLoad::Hold(std::shared_ptr<const void> result, std::size_t bytes) {
    if (t_xmlLoad.alive == 0 || !result || AskHeld(result.get()) != nullptr) {
        return;
    }
    t_xmlLoad.held.push_back(HeldResult{std::move(result), bytes, {}});
    t_xmlLoad.heldBytes += bytes;
    HeldLayouts().Charge(bytes);
    LetGoOfOldestHeld();
}

std::shared_ptr<const CString> CDuiXmlLoad::HeldText(const void* result, const char* utf8) {
    if (t_xmlLoad.alive == 0 || result == nullptr || utf8 == nullptr) {
        return nullptr;
    }
    HeldResult* held = AskHeld(result);
    if (held == nullptr) {
        return nullptr;
    }
    const auto found = held->texts.find(utf8);
    if (found != held->texts.end()) {
        return found->second;
    }
    auto text = std::make_shared<const CString>(platform::FromUtf8(utf8));
    const std::size_t bytes =
        sizeof(CString) + (static_cast<std::size_t>(text->GetLength()) + 1) * sizeof(wchar_t);
    held->texts.emplace(utf8, text);
    held->bytes += bytes;
    t_xmlLoad.heldBytes += bytes;
    HeldLayouts().Charge(bytes);
    LetGoOfOldestHeld();
    return text;
}

CDuiXmlElementBoundForTesting::CDuiXmlElementBoundForTesting(int bound, int controlBound, int windowedBound)
    : m_nPrevious(t_elementBound), m_nPreviousControls(t_controlBound), m_nPreviousWindowed(t_windowedBound) {
    t_elementBound = bound;
    t_controlBound = controlBound;
    t_windowedBound = windowedBound;
}

CDuiXmlElementBoundForTesting::~CDuiXmlElementBoundForTesting() {
    t_elementBound = m_nPrevious;
    t_controlBound = m_nPreviousControls;
    t_windowedBound = m_nPreviousWindowed;
}

CDuiXmlHeldBoundForTesting::CDuiXmlHeldBoundForTesting(std::size_t bytes) : m_nPrevious(t_heldBound) {
    t_heldBound = bytes;
}

CDuiXmlHeldBoundForTesting::~CDuiXmlHeldBoundForTesting() {
    t_heldBound = m_nPrevious;
}

CDuiXmlInclude::CDuiXmlInclude(const CString& name) {
    if (!CDuiXmlLoad::TakeFile(name)) {
        return;
    }
    std::vector<std::string>& loading = t_loadingLayouts;
    if (static_cast<int>(loading.size()) >= kMaxDepth) {
        CDuiBoundLog::Cut(DuiLogger::LevelError, L"layout include depth",
                          L"Layout %s is nested more than %d files deep; left out", name, kMaxDepth);
        return;
    }
    std::string key = IncludeKey(name);
    if (std::find(loading.begin(), loading.end(), key) != loading.end()) {
        DuiSystem::LogEvent(DuiLogger::LevelError, L"Layout %s is already loading here; left out", name);
        return;
    }
    loading.push_back(std::move(key));
    m_bAllowed = true;
}

CDuiXmlInclude::~CDuiXmlInclude() {
    if (m_bAllowed) {
        t_loadingLayouts.pop_back();
    }
}

CDuiPopupUnits::~CDuiPopupUnits() {
    SetWindow(nullptr);
}

void CDuiPopupUnits::SetWindow(HWND window) {
    if (m_hWindow != nullptr && !t_windowUnitsGone) {
        const auto named = t_windowUnits.popupWindows.find(m_hWindow);
        if (named != t_windowUnits.popupWindows.end() && named->second == this) {
            t_windowUnits.popupWindows.erase(named);
        }
    }
    m_hWindow = window;
    if (window != nullptr && !t_windowUnitsGone) {
        t_windowUnits.popupWindows[window] = this;
    }
}

CDuiPopupUnits::CLoading::CLoading(const CDuiPopupUnits& popup)
    : m_pPrevious(t_loadingPopup),
      m_pPreviousFilling(t_xmlLoad.filling),
      m_bPreviousFills(t_xmlLoad.fillsWindow) {
    t_loadingPopup = &popup;
    // The popup's first control finds whether the popup has room.
    t_xmlLoad.fillsWindow = false;
}

CDuiPopupUnits::CLoading::~CLoading() {
    t_loadingPopup = m_pPrevious;
    t_xmlLoad.filling = m_pPreviousFilling;
    t_xmlLoad.fillsWindow = m_bPreviousFills;
}
