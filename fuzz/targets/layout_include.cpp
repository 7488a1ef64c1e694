// A layout file that the layouts of a dialog name: a panel's "xml", a tab
// control's "tabxml" and a tab's "div", and a stack panel's "xml" all load
// it, so a file naming itself (by any spelling) reaches every loader.

#include "FuzzSupport.h"
#include "LayoutHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::WriteProgramFile("xml/include_fuzz.xml", data, size);
    fuzzsupport::OpenAndPaintLayout(
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        L"<dlg name=\"dlg_fuzz\" width=\"400\" height=\"300\"><body>"
        L"<div name=\"panel\" pos=\"0,0,-0,100\" xml=\"xml\\include_fuzz.xml\"/>"
        L"<tabctrl name=\"tabs\" pos=\"0,100,-0,200\" tab-height=\"20\">"
        L"<tab tabxml=\"xml\\include_fuzz.xml\"/>"
        L"<tab name=\"content\" title=\"C\" pos=\"0,20,-0,-0\" div=\"xml\\include_fuzz.xml\"/>"
        L"</tabctrl>"
        L"<stack_panel name=\"stack\" pos=\"0,200,-0,-0\" xml=\"xml\\include_fuzz.xml\"/>"
        L"</body></dlg>");
    return 0;
}
