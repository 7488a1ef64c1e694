/*
 * Checks that what a window shows after each change equals what a full repaint would show. Run
 * opens a dialog from a layout, and for each PaintCall Apply makes the change, the message loop
 * runs until idle, the window is captured, everything is repainted and the two pictures are
 * compared. UnaskedChanges puts the comparison off while a change has not been asked to show. A
 * failing sequence can be cut down by Shrink and ShrinkLayout, and Repro prints it as source text.
 * The wrapped window procedure and the tree node ids are globals that belong to one dialog at a
 * time.
 */
#include "support/PaintAgreement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <utility>

#include "platform/display/Surface.h"
#include "platform/string/Encoding.h"
#include "platform/window/Window.h"
#include "support/InlineLayout.h"
#include "support/MadeUpImages.h"
#include "support/PaintSetters.h"
#include "support/PopupWindows.h"
#include "support/ShownDialog.h"
#include "ui/containers/DuiGridCtrl.h"
#include "ui/containers/DuiListCtrl.h"
#include "ui/containers/DuiMenu.h"
#include "ui/containers/DuiTabCtrl.h"
#include "ui/containers/DuiTreeCtrl.h"
#include "ui/controls/DuiCheckButton.h"
#include "ui/controls/DuiRadioButton.h"
#include "ui/controls/DuiScroll.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSystem.h"

namespace testsupport {

namespace {

// Messages one call of a test may take before its loop counts as busy forever.
constexpr int kBusyLoop = 2000;

std::string PaintCallText(const std::wstring& text) {
    return platform::ToUtf8(text);
}

// The names are spelled exactly like the enumerators, because DescribeCall prints a call as a C++
// initialiser that can be pasted into a test.
const char* PaintCallKindName(PaintCall::Kind kind) {
    using Kind = PaintCall::Kind;
    switch (kind) {
        case Kind::SetRect:
            return "SetRect";
        case Kind::SetPos:
            return "SetPos";
        case Kind::Show:
            return "Show";
        case Kind::Title:
            return "Title";
        case Kind::Font:
            return "Font";
        case Kind::Check:
            return "Check";
        case Kind::ScrollTo:
            return "ScrollTo";
        case Kind::Wheel:
            return "Wheel";
        case Kind::SelectTab:
            return "SelectTab";
        case Kind::AddRow:
            return "AddRow";
        case Kind::DeleteRow:
            return "DeleteRow";
        case Kind::Delete:
            return "Delete";
        case Kind::Reparent:
            return "Reparent";
        case Kind::Resize:
            return "Resize";
        case Kind::Tick:
            return "Tick";
        case Kind::MouseMove:
            return "MouseMove";
        case Kind::Click:
            return "Click";
        case Kind::Invalidate:
            return "Invalidate";
        case Kind::Disable:
            return "Disable";
        case Kind::DisableOwn:
            return "DisableOwn";
        case Kind::Focus:
            return "Focus";
        case Kind::Type:
            return "Type";
        case Kind::Key:
            return "Key";
        case Kind::Drag:
            return "Drag";
        case Kind::SetVisible:
            return "SetVisible";
        case Kind::Expose:
            return "Expose";
        case Kind::Attribute:
            return "Attribute";
        case Kind::DragBy:
            return "DragBy";
        case Kind::PaintAttribute:
            return "PaintAttribute";
        case Kind::Setter:
            return "Setter";
        case Kind::ClickOn:
            return "ClickOn";
        case Kind::OpenMenu:
            return "OpenMenu";
    }
    return "?";
}

// Where the rows a test added to each tree went (node ids, in order).
std::map<std::wstring, std::vector<int>> g_paintAgreementTreeNodes;

// An attribute set from inside the next paint of a dialog's window: its
// window procedure is wrapped while the dialog lives.
struct PaintTimeAttribute {
    HWND hwnd = nullptr;
    WNDPROC previous = nullptr;
    std::function<void()> pending;
};
// There is one slot, so one window at a time can be wrapped; CloseDialog puts its procedure back
// and clears the slot.
PaintTimeAttribute g_paintTimeAttribute;

LRESULT PaintTimeAttributeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // BeginPaint asks for the background once it has taken the update
    // region, before the controls draw.
    if (message == WM_ERASEBKGND && g_paintTimeAttribute.pending) {
        // The slot is emptied before the function runs: if setting the attribute leads to another
        // background message, the same change is not made a second time.
        const std::function<void()> set = std::exchange(g_paintTimeAttribute.pending, nullptr);
        set();
    }
    return ::CallWindowProc(g_paintTimeAttribute.previous, hwnd, message, wParam, lParam);
}

void SetControlAttribute(CControlBase* control, const std::wstring& text) {
    // Splits at the first equals sign, so "text=a=b" sets text to "a=b". A text without one
    // changes nothing.
    if (const std::size_t equals = text.find(L'='); equals != std::wstring::npos) {
        control->SetAttribute(CString(text.substr(0, equals).c_str()),
                              CString(text.substr(equals + 1).c_str()), FALSE);
    }
}

// Takes a control out of whatever list holds it without deleting it.
bool TakeOutOfDialogLists(CDlgBase* dialog, CControlBase* control) {
    // True means that the control is out of its list and now the caller's to delete or to place
    // elsewhere. The dialog's own two lists are searched first, then the control's parent is asked
    // to give it up.
    for (auto* list : {&dialog->GetBodyControls(), &dialog->GetBodyAreaControls()}) {
        auto found = std::find(list->begin(), list->end(), control);
        if (found != list->end()) {
            list->erase(found);
            return true;
        }
    }
    auto* parent = dynamic_cast<CControlBase*>(control->GetParent());
    return parent != nullptr && parent->DetachControl(control);
}

// The named control of the dialog or of one of its open popups, and the
// window it draws in.
struct FoundControl {
    CControlBase* control = nullptr;
    HWND hwnd = nullptr;
};
// The dialog is searched before the popups, so a name found in both means the dialog's control.
// The window comes along because the control's rectangle has to be turned into screen coordinates
// from the window it lies in.
FoundControl FindControl(CDlgBase* dialog, const std::wstring& name) {
    if (CControlBase* control = dialog->GetControl(name.c_str())) {
        return FoundControl{control, dialog->GetSafeHwnd()};
    }
    for (CDlgPopup* popup : PopupsWithWindows()) {
        if (CControlBase* control = popup->GetControl(CString(name.c_str()))) {
            return FoundControl{control, popup->GetSafeHwnd()};
        }
    }
    return FoundControl{};
}

// Calls a setter of PaintSetters: "Name" or "Name|argument".
void CallSetter(CControlBase* control, const PaintCall& call) {
    // "SetGap|12" gives the name "SetGap" and the text "12". Without a bar, substr(0, npos) takes
    // the whole text as the name.
    const std::size_t bar = call.text.find(L'|');
    const PaintSetter* setter = FindPaintSetter(call.text.substr(0, bar));
    if (setter == nullptr) {
        return;
    }
    // The setter gets a copy whose text is the argument alone; the target and the four numbers
    // pass through unchanged.
    PaintCall args = call;
    args.text = bar == std::wstring::npos ? std::wstring() : call.text.substr(bar + 1);
    setter->call(*control, args);
}

}  // namespace

// A Show call on "a" with a = 1 prints as {Kind::Show, L"a", 1, 0, 0, 0}, and with a = 0 as
// {Kind::Show, L"a"}, leaving the rest to the defaults. A new kind that uses its numbers or its
// text has to be added to the lists below, or the printed call may lose them.
std::string DescribeCall(const PaintCall& call) {
    using Kind = PaintCall::Kind;
    std::ostringstream line;
    line << "{Kind::" << PaintCallKindName(call.kind) << ", L\"" << PaintCallText(call.target) << "\"";
    const bool four = call.kind == Kind::SetRect || call.kind == Kind::Reparent || call.kind == Kind::Drag ||
                      call.kind == Kind::PaintAttribute || call.kind == Kind::Setter ||
                      (call.kind == Kind::Expose && !call.ExposesWhole());
    const bool three = call.kind == Kind::Wheel;
    const bool two = call.kind == Kind::Font || call.kind == Kind::Resize || call.kind == Kind::MouseMove ||
                     call.kind == Kind::Click || call.kind == Kind::DragBy || call.kind == Kind::OpenMenu;
    const bool text = call.kind == Kind::SetPos || call.kind == Kind::Title || call.kind == Kind::AddRow ||
                      call.kind == Kind::Reparent || call.kind == Kind::Type ||
                      call.kind == Kind::Attribute || call.kind == Kind::PaintAttribute ||
                      call.kind == Kind::Setter || call.kind == Kind::OpenMenu ||
                      (call.kind == Kind::Font && !call.text.empty());
    // The initialiser is positional, so a text forces all four numbers out before it, even when
    // they are zero.
    if (four || three || two || call.a != 0 || call.b != 0 || text) {
        line << ", " << call.a << ", " << call.b << ", " << call.c << ", " << call.d;
    }
    if (text) {
        line << ", L\"" << PaintCallText(call.text) << "\"";
    }
    line << "},";
    return line.str();
}

PixelDifference CompareSurfaces(const platform::Surface& shown, const platform::Surface& whole) {
    PixelDifference difference;
    if (shown.Width() != whole.Width() || shown.Height() != whole.Height()) {
        difference.sizes = true;
        // Callers look at the count to see whether anything differs, so a difference in size has
        // to count as at least one.
        difference.count = 1;
        return difference;
    }
    RECT& bounds = difference.bounds;
    for (int y = 0; y < shown.Height(); ++y) {
        for (int x = 0; x < shown.Width(); ++x) {
            if (shown.Pixel(x, y) == whole.Pixel(x, y)) {
                continue;
            }
            // The bounds grow around the differing pixels, with right and bottom exclusive: a
            // first difference at (5, 7) gives (5, 7)-(6, 8), and a second at (3, 9) widens it to
            // (3, 7)-(6, 10).
            if (difference.count++ == 0) {
                bounds = RECT{x, y, x + 1, y + 1};
            } else {
                bounds.left = std::min<LONG>(bounds.left, x);
                bounds.top = std::min<LONG>(bounds.top, y);
                bounds.right = std::max<LONG>(bounds.right, x + 1);
                bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
            }
        }
    }
    return difference;
}

void PaintAgreementTest::SetUp() {
    HeadlessTest::SetUp();
    // No call of these tests needs more: a loop still busy after them is
    // repainting forever, and fails its step in seconds instead of hours.
    m_runawayLimit = Display().SetRunawayLimit(kBusyLoop);
    Display().SetScreen(1920, 1080);
    Display().SetWorkArea(RECT{0, 0, 1920, 1040});
    m_buttonSlot = std::make_unique<ToolkitButtonSlot>();
    DuiSystem::Release();
    m_folder.Write("xml/resource.xml", "<?xml version=\"1.0\"?><root></root>");
    // A button strip of four looks, a check strip of six, a picture with a
    // soft edge (drawn over what lies beneath) and a plain one.
    m_folder.Write("btn.png", test::AsString(test::MakePng(96, 24, [](int x, int y) -> std::uint32_t {
                       // Each look is 24 pixels wide: x / 24 picks the face and x % 24 the place
                       // in it, so pixel (30, 5) lies in the second look at column 6. The
                       // one-pixel frame makes a shifted or stretched cell visible.
                       const std::uint32_t faces[4] = {0xFFE8EEF6u, 0xFFCFE2FAu, 0xFF9CC2F0u, 0xFFE6E6E6u};
                       const int fx = x % 24;
                       return (fx < 1 || y < 1 || fx > 22 || y > 22) ? 0xFF2060A0u : faces[x / 24];
                   })));
    m_folder.Write("check.png", test::AsString(test::MakePng(96, 16, [](int x, int y) -> std::uint32_t {
                       const std::uint32_t looks[6] = {0xFFFFFFFFu, 0xFFCFE2FAu, 0xFF2F7FD0u,
                                                       0xFFD0D0D0u, 0xFF5FA0E8u, 0xFF9AB0C8u};
                       const int fx = x % 16;
                       return (fx < 1 || y < 1 || fx > 14 || y > 14) ? 0xFF404040u : looks[x / 16];
                   })));
    m_folder.Write("soft.png", test::AsString(test::MakePng(48, 36, [](int x, int y) -> std::uint32_t {
                       // Alpha rises from 40 at the left edge to 235 at x = 47, so no pixel is
                       // opaque or fully clear. Red is y * 7, at most 245, and stays within its
                       // byte.
                       const std::uint32_t alpha = static_cast<std::uint32_t>(40 + (x * 200) / 48);
                       return (alpha << 24) | (static_cast<std::uint32_t>(y * 7) << 16) | 0x40C0u;
                   })));
    m_folder.Write("skins/flag.png", test::AsString(test::MakeSolidPng(16, 16, 0xFF3060C0u)));
    // A scroll bar's cells: 4 columns (track, thumb, hover, dragged) by 3
    // rows (top cap, middle, bottom cap).
    m_folder.Write("skins/scroll_v.png",
                   test::AsString(test::MakePng(32, 24, [](int x, int) -> std::uint32_t {
                       // Only the column decides the colour; the caps and the middle of one column
                       // look alike.
                       const std::uint32_t cells[4] = {0xFFD8D8D8u, 0xFF606060u, 0xFF808080u, 0xFF404040u};
                       return cells[x / 8];
                   })));
    // The pointer is not kept: the tests reach the system through its static functions, and
    // TearDown ends it with DuiSystem::Release.
    new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
    DuiRegisterApplicationControls();  // the shell's own tags too: styled buttons, calendars, search boxes
    g_paintAgreementTreeNodes.clear();
}

void PaintAgreementTest::TearDown() {
    // Dialogs and handlers go before the system is released, and the button slot made in SetUp
    // goes after it.
    DuiSystem::ClearDialogsAndHandlers();
    DuiSystem::Release();
    m_buttonSlot.reset();
    Display().SetRunawayLimit(m_runawayLimit);  // the display outlives the test
    HeadlessTest::TearDown();
}

CDlgBase* PaintAgreementTest::OpenBody(const std::wstring& body, int width, int height) {
    // The ids are kept by control name, and the next layout may use the same names for new trees.
    g_paintAgreementTreeNodes.clear();
    if (std::getenv("LUMORA_DIFF_PAINT_TRACE") != nullptr) {
        std::fprintf(stderr, "layout: %s\n", platform::ToUtf8(body).c_str());
    }
    // The pointer where the last dialog's calls left it would hover over a
    // control of this one as it opens or changes size: every dialog starts
    // alike, so that runs of one sequence compare.
    ResetInput();
    return ShowDialogOfLayout(
        Inline(L"<dlg width=\"" + std::to_wstring(width) + L"\" height=\"" + std::to_wstring(height) +
               L"\" crbk=\"203040\"><body>" + body + L"</body></dlg>"),
        Display());
}

void PaintAgreementTest::CloseDialog(CDlgBase* dialog) {
    // Popups go before the dialog, and the loop runs in between so that their closing messages are
    // handled while the dialog still exists.
    for (CDlgPopup* popup : PopupsWithWindows()) {
        popup->CloseWindow();
    }
    Display().RunUntilIdle();
    // The window gets its own procedure back before the dialog is removed. The handle is compared
    // so that closing one dialog does not touch another that is wrapped.
    if (g_paintTimeAttribute.hwnd != nullptr && g_paintTimeAttribute.hwnd == dialog->GetSafeHwnd()) {
        ::SetWindowLongPtr(g_paintTimeAttribute.hwnd, GWLP_WNDPROC,
                           reinterpret_cast<LONG_PTR>(g_paintTimeAttribute.previous));
    }
    // A later window may get the same handle value; with the slot cleared it is wrapped anew
    // instead of being taken for the old one.
    g_paintTimeAttribute = PaintTimeAttribute{};
    DuiSystem::RemoveDuiDialog(dialog);
    Display().RunUntilIdle();
}

void PaintAgreementTest::DragMouse(POINT from, POINT to) {
    // Pressed, moved in three equal steps with the button held, released.
    Display().MoveMouse(from);
    Display().PressButton(from);
    for (int step = 1; step <= 3; ++step) {
        // Multiplying before dividing makes the last step land exactly on the end point: from 10
        // to 20 the pointer goes to 13, 16 and 20.
        Display().MoveMouse(POINT{from.x + (to.x - from.x) * step / 3, from.y + (to.y - from.y) * step / 3});
    }
    Display().ReleaseButton(to);
}

// Works in two stages. The first switch handles calls on the window, the mouse, the keyboard or
// the clock, and those that look up their control in a way of their own, and returns. What is left
// needs a named control and goes to the second switch. A name that is not found makes the call do
// nothing, so ShrinkLayout can drop controls from a layout and keep the calls as they are. The
// change is not painted here; ApplyAndPaint runs the loop.
void PaintAgreementTest::Apply(CDlgBase* dialog, const PaintCall& call) {
    using Kind = PaintCall::Kind;
    const HWND hwnd = dialog->GetSafeHwnd();
    // Calls give points relative to the dialog's client area, while the display takes screen
    // points.
    const auto screen = [&](int x, int y) {
        POINT point{x, y};
        ::ClientToScreen(hwnd, &point);
        return point;
    };
    switch (call.kind) {
        case Kind::Wheel:
            Display().Wheel(screen(call.a, call.b), call.c);
            return;
        case Kind::Resize:
            dialog->SetWindowPos(nullptr, 0, 0, call.a, call.b, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        case Kind::Tick:
            Display().AdvanceTime(static_cast<std::uint64_t>(call.a));
            return;
        case Kind::MouseMove:
            Display().MoveMouse(screen(call.a, call.b));
            return;
        case Kind::Click:
            Display().Click(screen(call.a, call.b));
            return;
        case Kind::Type:
            Display().TypeText(call.text);
            return;
        case Kind::Key:
            Display().PressKey(static_cast<UINT>(call.a));
            return;
        case Kind::Drag:
            DragMouse(screen(call.a, call.b), screen(call.c, call.d));
            return;
        case Kind::DragBy:
        case Kind::ClickOn: {
            const FoundControl found = FindControl(dialog, call.target);
            if (found.control == nullptr) {
                return;
            }
            const RECT rect = found.control->GetRect();
            // Summed in 64 bits, because a call may have given the control huge coordinates:
            // 2000000000 + 2100000000 does not fit in 32 bits, though the middle, 2050000000,
            // does.
            POINT middle{static_cast<int>((std::int64_t{rect.left} + rect.right) / 2),
                         static_cast<int>((std::int64_t{rect.top} + rect.bottom) / 2)};
            ::ClientToScreen(found.hwnd, &middle);
            if (call.kind == Kind::ClickOn) {
                Display().Click(middle);
            } else {
                DragMouse(middle, POINT{middle.x + call.a, middle.y + call.b});
            }
            return;
        }
        case Kind::OpenMenu: {
            // The menu is loaded by file name, so its layout is written out first; each OpenMenu
            // overwrites the one before.
            m_folder.Write("xml/mix_menu.xml", "<?xml version=\"1.0\"?>" + platform::ToUtf8(call.text));
            auto* menu = new CDuiMenu(L"", 14, 0);
            menu->SetAutoClose(FALSE);
            const POINT at = screen(call.a, call.b);
            // A menu that did not load is deleted here. One that did is left open for the
            // following calls, and CloseDialog closes it with the other popups.
            if (!menu->LoadXmlFile(L"mix_menu.xml", CWnd::FromHandle(hwnd), at.x, at.y, MSG_POPUP_MENU)) {
                delete menu;
                return;
            }
            menu->ShowWindow(SW_SHOW);
            menu->SetAutoClose(TRUE);
            return;
        }
        case Kind::Expose:
            // As the window system asks after uncovering the window, or a
            // part of it: no control is told.
            if (call.ExposesWhole()) {
                // Every window compared after it: the open popups too, or a
                // popup's control shown or hidden without a repaint would
                // count against the popup.
                ::InvalidateRect(hwnd, nullptr, TRUE);
                for (CDlgPopup* popup : PopupsWithWindows()) {
                    ::InvalidateRect(popup->GetSafeHwnd(), nullptr, TRUE);
                }
            } else {
                // A partial area is in the dialog's client coordinates, so the popups are left out
                // of it.
                const RECT area{call.a, call.b, call.c, call.d};
                ::InvalidateRect(hwnd, &area, TRUE);
            }
            return;
        case Kind::PaintAttribute: {
            // Wrapped once per window: a second time, previous would become PaintTimeAttributeProc
            // itself, and the procedure would call itself without end.
            if (g_paintTimeAttribute.hwnd != hwnd) {
                g_paintTimeAttribute.hwnd = hwnd;
                g_paintTimeAttribute.previous = reinterpret_cast<WNDPROC>(::SetWindowLongPtr(
                    hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaintTimeAttributeProc)));
            }
            // Runs later, from inside the paint, so the name and the text are copied and the
            // control is looked up only then; it may be gone by that time. A second call before a
            // paint replaces the first.
            g_paintTimeAttribute.pending = [dialog, target = call.target, text = call.text] {
                if (CControlBase* control = dialog->GetControl(target.c_str())) {
                    SetControlAttribute(control, text);
                }
            };
            // Without an invalid area there would be no paint to set the attribute in.
            const RECT area{call.a, call.b, call.c, call.d};
            ::InvalidateRect(hwnd, &area, TRUE);
            return;
        }
        default:
            break;
    }
    CControlBase* control = FindControl(dialog, call.target).control;
    if (control == nullptr) {
        return;
    }
    // Null for a control that has no title font; Title and Font then do nothing.
    auto* font = dynamic_cast<CControlBaseFont*>(control);
    switch (call.kind) {
        case Kind::SetRect:
            control->SetRect(call.a, call.b, call.c, call.d);
            break;
        case Kind::SetPos:
            control->SetAttribute(L"pos", call.text.c_str(), FALSE);
            break;
        case Kind::Show:
            control->SetControlVisible(call.a != 0);
            break;
        case Kind::Title:
            if (font != nullptr) {
                font->SetTitle(call.text.c_str());
            }
            break;
        case Kind::Font:
            if (font != nullptr) {
                font->SetFont(call.text.empty() ? CString(L"DejaVu Sans") : CString(call.text.c_str()),
                              call.a, call.b);
            }
            break;
        case Kind::SetVisible:
            control->SetVisible(call.a != 0);
            break;
        case Kind::Attribute:
            SetControlAttribute(control, call.text);
            break;
        case Kind::Check:
            if (auto* check = dynamic_cast<CDuiCheckButton*>(control)) {
                check->SetCheck(call.a != 0);
            } else if (auto* radio = dynamic_cast<CDuiRadioButton*>(control)) {
                radio->SetCheck(call.a != 0);
            }
            break;
        case Kind::ScrollTo:
            // As an owner scrolls a panel: the bar's place, then a repaint.
            if (auto* panel = dynamic_cast<CDuiPanel*>(control); panel != nullptr && panel->GetVScrollBar()) {
                CDuiScroll* bar = panel->GetVScrollBar();
                // The place is kept within the bar's range: with a range of 120, 500 becomes 120
                // and -5 becomes 0. The inner max keeps the upper bound from falling below the
                // lower one, which std::clamp does not allow.
                bar->SetScrollCurrentPos(std::clamp(call.a, 0, std::max(0, bar->GetScrollMaxRange())));
                panel->UpdateControl(TRUE);
            }
            break;
        case Kind::SelectTab:
            if (auto* tabs = dynamic_cast<CDuiTabCtrl*>(control)) {
                tabs->SelectItem(call.a);
            }
            break;
        case Kind::AddRow:
            if (auto* list = dynamic_cast<CDuiListCtrl*>(control)) {
                list->InsertItem(-1, L"r", call.text.c_str());
            } else if (auto* grid = dynamic_cast<CDuiGridCtrl*>(control)) {
                const int row = grid->InsertRow(-1, L"r");
                grid->SetSubItem(row, 0, call.text.c_str());
            } else if (auto* tree = dynamic_cast<CDuiTreeCtrl*>(control)) {
                std::vector<int>& nodes = g_paintAgreementTreeNodes[call.target];
                // Zero or less, or a tree without added nodes, adds under node 0. Otherwise the
                // number is counted round the nodes added so far: with 3 nodes, a = 5 gives index
                // 4 % 3 = 1, the second one. So a made-up number still names an existing node.
                const int parent = call.a <= 0 || nodes.empty()
                                       ? 0
                                       : nodes[static_cast<std::size_t>(call.a - 1) % nodes.size()];
                const int node = tree->InsertNode(parent, L"n");
                tree->SetSubItem(node, 0, call.text.c_str());
                nodes.push_back(node);
            }
            break;
        case Kind::DeleteRow:
            if (auto* grid = dynamic_cast<CDuiGridCtrl*>(control);
                grid != nullptr && grid->GetRowCount() > 0) {
                // The number wraps round the rows, so with 3 rows 7 deletes row 1. The test for a
                // row count above zero also keeps the remainder from dividing by zero.
                grid->DeleteRow(call.a % grid->GetRowCount());
            }
            break;
        case Kind::Delete:
            // Hidden while it still has its place in the dialog. It is deleted only if it could be
            // taken out of its list, as a list would otherwise keep a pointer to a deleted
            // control.
            control->SetControlVisible(FALSE);
            if (TakeOutOfDialogLists(dialog, control)) {
                delete control;
            }
            break;
        case Kind::Reparent: {
            auto* panel = dynamic_cast<CDuiPanel*>(dialog->GetControl(call.text.c_str()));
            // Nothing is moved if the named target is no panel, is the control itself, already
            // contains the control, or lies inside it; the last would make the two each other's
            // parent.
            if (panel == nullptr || panel == control || panel->GetControl(call.target.c_str()) != nullptr ||
                control->GetControl(call.text.c_str()) != nullptr) {
                break;
            }
            control->SetControlVisible(FALSE);
            if (!TakeOutOfDialogLists(dialog, control)) {
                break;
            }
            control->SetParent(panel);
            panel->AddControl(control);
            // The numbers are offsets from the panel's corner: with the panel's left at 50, a = 10
            // and c = 40 place the control from 60 to 90.
            const RECT place = panel->GetRect();
            control->SetRect(place.left + call.a, place.top + call.b, place.left + call.c,
                             place.top + call.d);
            control->SetControlVisible(TRUE);
            break;
        }
        case Kind::Invalidate:
            control->UpdateControl(TRUE);
            break;
        case Kind::Disable:
            control->SetControlDisable(call.a != 0);
            break;
        case Kind::DisableOwn:
            control->SetDisable(call.a != 0);
            break;
        case Kind::Focus:
            // The focus of the window the control is in (a popup's control
            // is not the dialog's to hold).
            if (IDuiDialog* owner = control->GetParentDialog(FALSE)) {
                // With a = 0 the owner is left without a focus control, whichever control had it.
                owner->SetFocusControl(call.a != 0 ? control : nullptr);
            }
            break;
        case Kind::Setter:
            CallSetter(control, call);
            break;
        default:
            break;
    }
}

// The call is traced before it runs, so the last line printed names the one that hangs. Running
// the loop until idle gives the window the chance to paint what the call asked for, and nothing
// more.
void PaintAgreementTest::ApplyAndPaint(CDlgBase* dialog, const PaintCall& call) {
    if (std::getenv("LUMORA_DIFF_PAINT_TRACE") != nullptr) {
        // For a person looking into a call that never comes back.
        std::fprintf(stderr, "%s\n", DescribeCall(call).c_str());
    }
    Apply(dialog, call);
    Display().RunUntilIdle();
    // An attribute no paint took is not set by a later one.
    g_paintTimeAttribute.pending = nullptr;
}

namespace {

// Whether a change not asked to show yet is left after each call.
class UnaskedChanges {
public:
    explicit UnaskedChanges(CDlgBase* dialog) : m_dialog(dialog) {}

    // Before the call runs: a change that starts a run of unasked ones
    // notes what the control showed.
    void Before(const PaintCall& call) {
        m_starting.reset();
        // Visibility is noted only when no unasked change is outstanding; within a longer run,
        // restoring one control would not undo the others. Must be called before the call is
        // applied, since the old state is gone afterwards.
        if (!m_unasked && call.AsksNoRepaint()) {
            if (const std::optional<bool> visible = Visible(call.target)) {
                m_starting = Shown{call.target, *visible};
            }
        }
    }
    // After it ran: true while a change is not asked to show.
    bool After(const PaintCall& call) {
        // Taking the note out makes it good for one call only: the undoing call has to follow
        // directly on the change. If a visible control was hidden without a repaint, true was
        // noted, and a next call that makes it visible again finds the window correct as it
        // stands, so the comparison can go on.
        const std::optional<Shown> undoable = std::exchange(m_undoable, std::nullopt);
        // A control that no longer exists has no visibility, and an empty optional equals neither
        // true nor false, so it does not pass for undone.
        if (undoable.has_value() && call.AsksNoRepaint() && call.target == undoable->target &&
            Visible(call.target) == undoable->visible) {
            m_unasked = false;
            return false;
        }
        // Once set, the state lasts until a call exposes the whole window; a call that repaints
        // just its own control does not clear it.
        m_unasked = call.AsksNoRepaint() || (m_unasked && !call.ExposesWhole());
        m_undoable = std::exchange(m_starting, std::nullopt);
        return m_unasked;
    }

private:
    struct Shown {
        std::wstring target;
        bool visible;
    };
    // Looks in the dialog alone. For a control in a popup the result is empty, so no undo is noted
    // for it.
    std::optional<bool> Visible(const std::wstring& target) const {
        CControlBase* control = m_dialog->GetControl(target.c_str());
        if (control == nullptr) {
            return std::nullopt;
        }
        return control->GetVisible() != FALSE;
    }

    CDlgBase* m_dialog;
    bool m_unasked = false;
    std::optional<Shown> m_starting;  // the call under way starts a run
    std::optional<Shown> m_undoable;  // the next call may undo the run's first change
};

}  // namespace

// The result's step stays negative when every compared step agreed; otherwise it is the index of
// the first call that differed or left the loop busy. The calls share one dialog, so each step
// builds on the state the earlier ones left.
PaintOutcome PaintAgreementTest::Run(const std::wstring& body, const std::vector<PaintCall>& calls, int width,
                                     int height, Compared compared) {
    PaintOutcome outcome;
    CDlgBase* dialog = OpenBody(body, width, height);
    const HWND hwnd = dialog->GetSafeHwnd();
    UnaskedChanges changes(dialog);
    for (std::size_t i = 0; i < calls.size() && outcome.step < 0; ++i) {
        changes.Before(calls[i]);
        // The display counts the loops that hit the limit set in SetUp; a changed count after the
        // call means that this step did not come to rest.
        const int runaways = Display().Runaways();
        ApplyAndPaint(dialog, calls[i]);
        if (Display().Runaways() != runaways) {
            outcome.step = static_cast<int>(i);
            outcome.busy = true;
            break;
        }
        // Asked for every call, even one whose comparison is skipped below, because the tracker
        // has to see the whole sequence.
        const bool unasked = changes.After(calls[i]);
        if (unasked || (compared == Compared::kLastStep && i + 1 < calls.size())) {
            continue;
        }
        PixelDifference difference;
        // The picture is taken before ResetControlsUpdate, which has everything drawn again and so
        // would cover up what the call failed to repaint.
        platform::Surface shown = Display().Capture(hwnd);
        dialog->ResetControlsUpdate();
        Display().RunUntilIdle();
        if (Display().Runaways() != runaways) {
            // The full repaint itself never ends.
            outcome.step = static_cast<int>(i);
            outcome.busy = true;
            break;
        }
        platform::Surface whole = Display().Capture(hwnd);
        difference = CompareSurfaces(shown, whole);
        // Every open popup shows what a full repaint of it shows too.
        for (CDlgPopup* popup : PopupsWithWindows()) {
            // The first difference ends the search, so shown and whole still hold the pair that
            // differs when the pictures are written below.
            if (difference.count > 0 || !::IsWindowVisible(popup->GetSafeHwnd())) {
                break;
            }
            shown = Display().Capture(popup->GetSafeHwnd());
            popup->ResetControlsUpdate();
            Display().RunUntilIdle();
            whole = Display().Capture(popup->GetSafeHwnd());
            difference = CompareSurfaces(shown, whole);
            difference.popup = difference.count > 0;
        }
        if (difference.count > 0) {
            if (const char* folder = std::getenv("LUMORA_DIFF_PAINT_PNG"); folder != nullptr) {
                // For a person looking into a failure: both pictures.
                shown.WritePng(std::string(folder) + "/shown.png");
                whole.WritePng(std::string(folder) + "/whole.png");
            }
            // A step of zero or more also ends the outer loop, so later calls do not run after a
            // difference.
            outcome.step = static_cast<int>(i);
            outcome.difference = difference;
        }
    }
    // The breaks above lead here too, so the dialog and its popups are closed whatever the
    // outcome.
    CloseDialog(dialog);
    return outcome;
}

// Gives one entry per call, so that the index of a picture is the index of its call; an entry is
// empty where a change was not yet asked to show. Unlike Run it forces no full repaint in between,
// so what one step leaves wrong stays visible in the next pictures. Only the dialog's window is
// captured.
std::vector<std::optional<platform::Surface>> PaintAgreementTest::Shown(const std::wstring& body,
                                                                        const std::vector<PaintCall>& calls,
                                                                        int width, int height) {
    std::vector<std::optional<platform::Surface>> shown;
    CDlgBase* dialog = OpenBody(body, width, height);
    const HWND hwnd = dialog->GetSafeHwnd();
    UnaskedChanges changes(dialog);
    for (const PaintCall& call : calls) {
        changes.Before(call);
        ApplyAndPaint(dialog, call);
        if (changes.After(call)) {
            shown.emplace_back();
        } else {
            shown.emplace_back(Display().Capture(hwnd));
        }
    }
    CloseDialog(dialog);
    return shown;
}

void PaintAgreementTest::ExpectEveryCaseAgrees(const std::vector<PaintCase>& cases) {
    for (const PaintCase& row : cases) {
        SCOPED_TRACE(row.name);
        const PaintOutcome outcome = Run(row.body, row.calls, row.width, row.height, row.compared);
        // The text after the expectation is built only when it fails, so passing cases do not pay
        // for Repro.
        EXPECT_EQ(outcome.step, -1) << Repro(row.body, row.calls, outcome);
    }
}

// Leaves out stretches of calls, runs the rest in a new dialog, and keeps the shorter sequence
// whenever it still fails, at whatever step. The result therefore still fails, but need not be the
// shortest possible. A sequence that does not fail comes back unchanged. Each try is a full Run,
// so the cost grows with the number of calls.
std::vector<PaintCall> PaintAgreementTest::Shrink(const std::wstring& body, std::vector<PaintCall> calls,
                                                  Compared compared) {
    // Nothing after the first differing step matters.
    PaintOutcome outcome = Run(body, calls, 420, 320, compared);
    if (outcome.step < 0) {
        return calls;
    }
    calls.resize(static_cast<std::size_t>(outcome.step) + 1);
    // Chunks first, then single calls, from the end.
    for (std::size_t chunk = std::max<std::size_t>(calls.size() / 2, 1); chunk >= 1; chunk /= 2) {
        for (std::size_t start = calls.size(); start > 0;) {
            // With 8 calls and a chunk of 4, the first try drops calls 4 to 7 and the next one
            // calls 0 to 3; then chunks of 2 and of 1 follow. The first chunk of a round may be
            // shorter when the count does not divide evenly.
            const std::size_t from = start >= chunk ? start - chunk : 0;
            std::vector<PaintCall> fewer(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(from));
            fewer.insert(fewer.end(), calls.begin() + static_cast<std::ptrdiff_t>(start), calls.end());
            // No calls means nothing to compare, so an empty sequence counts as agreeing without
            // opening a dialog.
            const PaintOutcome tried = fewer.empty() ? PaintOutcome{} : Run(body, fewer, 420, 320, compared);
            if (tried.step >= 0) {
                // The shorter sequence may fail at an earlier step than before, and whatever
                // follows that step can go as well.
                fewer.resize(static_cast<std::size_t>(tried.step) + 1);
                calls = std::move(fewer);
                // The cut may have left fewer calls than from, so the position is brought back
                // inside the new sequence.
                start = std::min(from, calls.size());
            } else {
                // These calls are needed for the failure; they stay, and the search moves on to
                // the ones before them.
                start = from;
            }
        }
        if (chunk == 1) {
            break;
        }
    }
    return calls;
}

std::wstring PaintAgreementTest::Join(const std::vector<std::wstring>& pieces) {
    std::wstring body;
    for (const std::wstring& piece : pieces) {
        body += piece;
    }
    return body;
}

std::vector<std::wstring> PaintAgreementTest::ShrinkLayout(std::vector<std::wstring> pieces,
                                                           const std::vector<PaintCall>& calls,
                                                           Compared compared) {
    // Going from the end keeps the indexes of the untried pieces valid after an erase. Each piece
    // is tried once, and must be a layout fragment that can be left out without breaking the XML
    // around it.
    for (std::size_t i = pieces.size(); i > 0; --i) {
        std::vector<std::wstring> fewer = pieces;
        fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i - 1));
        if (Run(Join(fewer), calls, 420, 320, compared).step >= 0) {
            pieces = std::move(fewer);
        }
    }
    return pieces;
}

// Prints the layout, the calls in the form DescribeCall gives them, and what went wrong, so that
// the text can be turned into a test case. The size in the heading is fixed text and matches the
// 420 by 320 that Shrink and ShrinkLayout use.
std::string PaintAgreementTest::Repro(const std::wstring& body, const std::vector<PaintCall>& calls,
                                      const PaintOutcome& outcome) {
    std::ostringstream text;
    text << "layout body (420 x 320 dialog):\n" << PaintCallText(body) << "\ncalls:\n";
    for (std::size_t i = 0; i < calls.size(); ++i) {
        text << "  " << DescribeCall(calls[i])
             << (static_cast<int>(i) == outcome.step ? "  // differs here" : "") << "\n";
    }
    const RECT& box = outcome.difference.bounds;
    // Checked first, because a busy step ended before its comparison was finished and so has no
    // pixel count or bounds to print.
    if (outcome.busy) {
        text << "the message loop was still busy after " << kBusyLoop
             << " messages (a paint asking for another?)\n";
        return text.str();
    }
    if (outcome.difference.popup) {
        text << "in an open popup: ";
    }
    // With different sizes no pixels were compared: the count is a bare 1 and the bounds were not
    // filled in.
    if (outcome.difference.sizes) {
        text << "the window and the full repaint differ in size\n";
    } else {
        text << outcome.difference.count << " pixels differ from a full repaint, within (" << box.left << ", "
             << box.top << ")-(" << box.right << ", " << box.bottom << ")\n";
    }
    return text.str();
}

}  // namespace testsupport
