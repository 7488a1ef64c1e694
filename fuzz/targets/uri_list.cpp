// The uri list that another program offers with a drag: any bytes give local
// paths that are absolute and hold no NUL.

#include <string>

#include "FuzzSupport.h"
#include "platform/display/x11/X11FileDrops.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = fuzzsupport::Bytes(data, size);
    for (const std::wstring& path : platform::PathsFromUriList(bytes, "desk7")) {
        if (path.empty() || path.front() != L'/' || path.find(L'\0') != std::wstring::npos) {
            __builtin_trap();
        }
    }
    return 0;
}
