// Format strings: the input is a format, wide and narrow, applied to a
// fixed set of arguments of every kind (too few for a long format, so
// missing arguments are exercised as well).

#include <string>

#include "FuzzSupport.h"
#include "platform/string/String.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string narrow = fuzzsupport::Bytes(data, size);
    const CString wide = fuzzsupport::Text(data, size);
    const wchar_t* noWide = nullptr;
    const char* noNarrow = nullptr;
    CString w;
    w.Format(wide.GetString(), 1, -7LL, 4000000000u, 2.5, L"wide", "narrow", noWide, noNarrow, L'x', 'y',
             1e300, -1e-300, static_cast<void*>(&w));
    w.AppendFormat(wide.GetString(), 18446744073709551615ULL, L"", -2147483647 - 1);
    CStringA a;
    a.Format(narrow.c_str(), 1, -7LL, 4000000000u, 2.5, "narrow", L"wide", noNarrow, noWide, 'y', L'x', 1e300,
             -1e-300, static_cast<void*>(&a));
    return 0;
}
