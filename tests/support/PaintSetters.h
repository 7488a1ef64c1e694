#pragma once
// The public setters of each kind of control that change what it shows,
// callable by name on any control: a setter whose class the control is not
// of does nothing. A setter that only stores a value is followed by the
// control's repaint request, as the code calling it does. A public setter
// that changes what a control draws and is named neither here nor by the
// other calls of PaintAgreement fails the check over the sources
// (tools/check_look_setters.py --mix), unless it is listed there with the
// reason it is not called by name.

#include <string>
#include <vector>

class CControlBase;

namespace testsupport {

struct PaintCall;

struct PaintSetter {
    const wchar_t* name;
    // The layout tags whose controls have the setter; empty: every control
    // that draws a title (CControlBaseFont).
    std::vector<const wchar_t*> tags;
    // Calls it with the call's a, b, c, d and text.
    void (*call)(CControlBase& control, const PaintCall& args);
};

// Every setter, in a fixed order.
const std::vector<PaintSetter>& PaintSetters();

// The setter of that name, null when there is none.
const PaintSetter* FindPaintSetter(const std::wstring& name);

}  // namespace testsupport
