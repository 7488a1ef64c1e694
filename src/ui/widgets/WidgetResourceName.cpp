/*
 * Tells whether a layout name stays relative: after one leading "xml:" is dropped, it refuses
 * empty text, a leading slash, any colon and any ".." part.
 */
#include "ui/widgets/WidgetResourceName.h"

#include <string>

bool IsWidgetResourceName(const CString& name) {
    std::wstring text(name.GetString());
    // The toolkit's "xml:" prefix marks a layout file by name.
    if (text.rfind(L"xml:", 0) == 0) {
        text.erase(0, 4);
    }
    if (text.empty() || text[0] == L'\\' || text[0] == L'/' || text.find(L':') != std::wstring::npos) {
        return false;
    }
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of(L"\\/", start);
        const std::wstring part =
            text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        // Whole parts are compared: "a/../b" is refused, "a..b" passes.
        if (part == L"..") {
            return false;
        }
        if (end == std::wstring::npos) {
            break;
        }
        start = end + 1;
    }
    return true;
}
