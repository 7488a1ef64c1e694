// A panel layout file ("div" root) loaded by a panel of a dialog, which is
// then laid out and painted on the headless display. A form feed, which no
// XML text holds, ends the panel's file: each part after one is a further
// layout file, xml\1.xml, xml\2.xml and so on, for the files to name.

#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "LayoutHost.h"

namespace {

constexpr int kMaxFurtherFiles = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t end = input.find('\f');
    fuzzsupport::WriteProgramFile("xml/panel_fuzz.xml", std::string(input.substr(0, end)));
    for (int file = 1; file <= kMaxFurtherFiles; ++file) {
        const std::string name = "xml/" + std::to_string(file) + ".xml";
        if (end == std::string_view::npos) {
            fuzzsupport::RemoveProgramFile(name);  // none of an earlier input stays
            continue;
        }
        const std::size_t start = end + 1;
        end = input.find('\f', start);
        fuzzsupport::WriteProgramFile(name, std::string(input.substr(start, end - start)));
    }
    fuzzsupport::OpenAndPaintLayout(
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        L"<dlg name=\"dlg_fuzz\" width=\"400\" height=\"300\"><body>"
        L"<div name=\"panel\" pos=\"0,0,-0,-0\" xml=\"xml\\panel_fuzz.xml\"/>"
        L"</body></dlg>");
    return 0;
}
