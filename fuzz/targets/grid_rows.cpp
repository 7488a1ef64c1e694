// A "gridctrl" in a dialog: the input's first line is the control's attribute
// text, the rest its children (columns, rows and their items). The dialog
// is laid out, painted, clicked, scrolled, keyed and resized.

#include "FuzzSupport.h"
#include "LayoutHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::OpenAndDriveControl(L"gridctrl", data, size);
    return 0;
}
