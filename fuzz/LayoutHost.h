#pragma once
// Opens a layout as a modeless dialog on the headless display, paints it
// and captures what it shows, then closes every window again.

#include "platform/string/String.h"

namespace fuzzsupport {

// The layout text (inline XML) as a dialog: created, laid out, painted.
void OpenAndPaintLayout(const CString& layout);

}  // namespace fuzzsupport
