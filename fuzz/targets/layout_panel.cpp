// A panel layout file ("div" root) loaded by a panel of a dialog, which is
// then laid out and painted on the headless display.

#include "FuzzSupport.h"
#include "LayoutHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::WriteProgramFile("xml/panel_fuzz.xml", data, size);
    fuzzsupport::OpenAndPaintLayout(
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        L"<dlg name=\"dlg_fuzz\" width=\"400\" height=\"300\"><body>"
        L"<div name=\"panel\" pos=\"0,0,-0,-0\" xml=\"xml\\panel_fuzz.xml\"/>"
        L"</body></dlg>");
    return 0;
}
