#pragma once
// The toolkit's resource index (xml/resource.xml) as tests write it, and
// the language of the resources it names.

#include <string>

#include "platform/gdiplus/GdiplusTypes.h"

namespace testsupport {

inline constexpr LANGID kTraditionalChinese = 1028;

// The index text holding the given <res> entries.
inline std::string Index(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n" + entries + "</root>\n";
}

}  // namespace testsupport
