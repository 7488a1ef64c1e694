#pragma once
// What a window shows after public calls on its controls, painted the way
// the program paints (only what the calls asked for), against what a full
// repaint of the same state shows. A dialog is made from a layout body
// through the toolkit's XML path, the calls run one by one, and after each
// the window is compared with itself after ResetControlsUpdate and a whole
// paint. Used by the random differential test and by the table of fixed
// cases.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/Surface.h"
#include "platform/gdi/Rect.h"
#include "support/ControlTestDoubles.h"
#include "support/HeadlessTest.h"
#include "support/ToolkitProgramFolder.h"

class CControlBase;
class CDlgBase;

namespace testsupport {

// One public call. `target` names a control of the layout; a call whose
// target is gone does nothing (so that a shortened list still runs).
struct PaintCall {
    enum class Kind {
        SetRect,     // a, b, c, d: the new edges in window coordinates
        SetPos,      // text: the "pos" attribute
        Show,        // a: SetControlVisible(a)
        Title,       // text: SetTitle
        Font,        // a: size, b: style (SetFont; a grid's or a list's own SetFont)
        Check,       // a: SetCheck(a) of a check or radio button
        ScrollTo,    // a: the vertical scroll bar's position of a panel (grid, tree), then UpdateControl
        Wheel,       // a, b: client point; c: delta
        SelectTab,   // a: SelectItem(a)
        AddRow,      // a list, grid or tree: a row (a tree: under the a-th node, 0 the root); text: title
        DeleteRow,   // a grid: DeleteRow(a modulo the rows)
        Delete,      // hidden, taken out of its parent's list and deleted
        Reparent,    // hidden, taken out of its parent's list, into the panel `text`, at a, b, c, d from
                     // the panel's top left corner, shown
        Resize,      // a, b: the dialog's new client size
        Tick,        // a: milliseconds the clock moves
        MouseMove,   // a, b: client point
        Click,       // a, b: client point
        Invalidate,  // UpdateControl(TRUE)
        Disable,     // a: SetControlDisable(a)
        DisableOwn,  // a: the control's own SetDisable(a), which shows the change itself (check and radio
                     // buttons, edits, combo boxes, rich edits)
        Focus,       // a != 0: the dialog's focus given to the control; a == 0: taken from whichever holds it
        Type,        // text: typed as a person types, to whatever window has the keyboard focus
        Key,         // a: a virtual key pressed and released the same way (VK_BACK, VK_TAB)
        Drag,  // a, b: press point; c, d: release point; moved in three equal steps with the button down
        SetVisible,      // a: the control's own SetVisible(a), which asks for no repaint
        Expose,          // the whole window and every open popup (or, where c > a and d > b, the
                         // window's rectangle a, b, c, d) invalidated by the window system, then painted
        Attribute,       // text: "name=value", the control's SetAttribute(name, value, FALSE)
        DragBy,          // a, b: how far; pressed at the middle of the control's rectangle (window
                         // coordinates for a top-level control), moved and released as Drag
        PaintAttribute,  // text: "name=value", set as Attribute from inside the next paint, before the
                         // controls draw; a, b, c, d: the window's rectangle invalidated for that paint
                         // (as the window system asks: no control told)
        Setter,          // text: "Name" or "Name|argument", a public setter of the control's kind
                         // (PaintSetters), called with a, b, c, d and the argument
        ClickOn,         // a person's click at the middle of the control (window coordinates)
        OpenMenu,        // text: a popup menu's XML (its controls among them), opened at client a, b;
                         // its controls are targets of the calls after it, and every popup with a
                         // window is compared as the dialog is
    };
    // A call after which the window need not show the change until
    // something paints the place (SetVisible, the "show" attribute): neither
    // it nor the calls after it are compared, and no full repaint follows
    // them, until an Expose paints the whole window, or the very next call
    // gives the control back the visibility it had (nothing painted between).
    // An Expose of the whole window.
    bool ExposesWhole() const { return kind == Kind::Expose && (c <= a || d <= b); }
    bool AsksNoRepaint() const {
        return kind == Kind::SetVisible ||
               ((kind == Kind::Attribute || kind == Kind::PaintAttribute) && text.rfind(L"show=", 0) == 0);
    }
    PaintCall() = default;
    PaintCall(Kind kind, std::wstring target, int a = 0, int b = 0, int c = 0, int d = 0,
              std::wstring text = std::wstring())
        : kind(kind), target(std::move(target)), a(a), b(b), c(c), d(d), text(std::move(text)) {}

    Kind kind = Kind::Invalidate;
    std::wstring target;
    int a = 0;
    int b = 0;
    int c = 0;
    int d = 0;
    std::wstring text;
};

// The call as a line of C++-like text for a repro.
std::string DescribeCall(const PaintCall& call);

// Pixels where two pictures differ, and their bounding box.
struct PixelDifference {
    int count = 0;
    RECT bounds{};
    bool sizes = false;  // the pictures differ in size
    bool popup = false;  // the pictures are of a popup of the dialog
};
PixelDifference CompareSurfaces(const platform::Surface& shown, const platform::Surface& whole);

// The first step whose window differs from a full repaint (-1: none).
struct PaintOutcome {
    int step = -1;
    PixelDifference difference;
    bool busy = false;  // the step never let the message loop go idle
};

// Which steps are compared with a full repaint: a comparison repaints the
// whole window, so a fault that a series of partial paints builds up shows
// only when they run one after the other.
enum class Compared { kEachStep, kLastStep };

// A named layout and the calls after each of which (or after the last, as
// `compared` says) the window must show what a full repaint shows.
struct PaintCase {
    const char* name;
    std::wstring body;
    std::vector<PaintCall> calls;
    int width = 420;
    int height = 320;
    Compared compared = Compared::kEachStep;
};

class PaintAgreementTest : public HeadlessTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A dialog of the body (controls' XML), `width` x `height`, shown.
    CDlgBase* OpenBody(const std::wstring& body, int width = 420, int height = 320);
    void CloseDialog(CDlgBase* dialog);
    void Apply(CDlgBase* dialog, const PaintCall& call);
    // A person's drag between two screen points.
    void DragMouse(POINT from, POINT to);
    // Applies the call and runs the message loop until idle.
    void ApplyAndPaint(CDlgBase* dialog, const PaintCall& call);
    // Opens the body (a dialog `width` x `height`), runs the calls, painting
    // after each and comparing as `compared` says; closes the dialog.
    PaintOutcome Run(const std::wstring& body, const std::vector<PaintCall>& calls, int width = 420,
                     int height = 320, Compared compared = Compared::kEachStep);
    // What the window shows after each call, painted only where the calls
    // asked; empty where a call asked no repaint (see AsksNoRepaint).
    std::vector<std::optional<platform::Surface>> Shown(const std::wstring& body,
                                                        const std::vector<PaintCall>& calls, int width = 420,
                                                        int height = 320);
    // Runs every case, failing (with its repro) each whose window differs.
    void ExpectEveryCaseAgrees(const std::vector<PaintCase>& cases);
    // Drops calls while the window still differs somewhere (compared in a
    // 420 x 320 dialog as `compared` says).
    std::vector<PaintCall> Shrink(const std::wstring& body, std::vector<PaintCall> calls,
                                  Compared compared = Compared::kEachStep);
    // Drops top-level controls of the layout (`pieces`, joined the body)
    // while the window still differs somewhere after the calls.
    std::vector<std::wstring> ShrinkLayout(std::vector<std::wstring> pieces,
                                           const std::vector<PaintCall>& calls,
                                           Compared compared = Compared::kEachStep);
    static std::wstring Join(const std::vector<std::wstring>& pieces);
    // The layout, the calls and where the pictures differ.
    static std::string Repro(const std::wstring& body, const std::vector<PaintCall>& calls,
                             const PaintOutcome& outcome);

    ToolkitProgramFolder m_folder;

private:
    std::unique_ptr<ToolkitButtonSlot> m_buttonSlot;
    int m_runawayLimit = 0;  // the display's own, put back at the end
};

}  // namespace testsupport
