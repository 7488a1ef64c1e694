// A dialog layout: the XML text becomes a dialog with its controls, which
// is laid out and painted on the headless display.

#include "FuzzSupport.h"
#include "LayoutHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::OpenAndPaintLayout(fuzzsupport::Text(data, size));
    return 0;
}
