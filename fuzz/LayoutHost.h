#pragma once
// Opens a layout as a modeless dialog on the headless display, paints it
// and captures what it shows, then closes every window again. The toolkit
// knows the application's controls as well as its own; no web engine
// starts and no link leaves the process.

#include <cstddef>
#include <cstdint>

#include "platform/string/String.h"

namespace fuzzsupport {

// The layout text (inline XML) as a dialog: created, laid out, painted.
void OpenAndPaintLayout(const CString& layout);

// The same, then driven as a user would: the mouse moved, clicked and
// double-clicked over the dialog, the wheel turned, the list keys pressed,
// the window made larger and smaller, painted after each step.
void OpenAndDriveLayout(const CString& layout);

// A dialog of 400 x 300 holding one control of the tag: the input's first
// line is put into its start tag as attributes, the rest are its children.
// Then driven as above.
void OpenAndDriveControl(const wchar_t* tag, const std::uint8_t* data, std::size_t size);

}  // namespace fuzzsupport
