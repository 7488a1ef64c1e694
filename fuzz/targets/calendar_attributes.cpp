// The calendars' attributes: the input's first three lines are the
// attribute texts of a year grid ("years"), a month panel ("dates") and a
// day cell ("a_date") in one dialog, which is laid out, painted, clicked,
// scrolled, keyed and resized.

#include "FuzzSupport.h"
#include "LayoutHost.h"

namespace {

// The next line of the text from `start` (to its end when no line follows).
CString NextLine(const CString& text, int& start) {
    if (start >= text.GetLength()) {
        return CString();
    }
    int end = text.Find(L'\n', start);
    if (end < 0) {
        end = text.GetLength();
    }
    const CString line = text.Mid(start, end - start);
    start = end + 1;
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CString text = fuzzsupport::Text(data, size);
    int start = 0;
    const CString years = NextLine(text, start);
    const CString dates = NextLine(text, start);
    const CString day = NextLine(text, start);
    fuzzsupport::OpenAndDriveLayout(CString(L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                            L"<dlg name=\"dlg_fuzz\" width=\"400\" height=\"300\"><body>"
                                            L"<years name=\"years\" pos=\"0,0,200,-0\" ") +
                                    years + L"/><dates name=\"dates\" pos=\"200,0,-0,240\" " + dates +
                                    L"/><a_date name=\"day\" pos=\"200,240,260,-0\" " + day +
                                    L"/></body></dlg>");
    return 0;
}
