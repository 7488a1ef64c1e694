#pragma once
// Dates for the tests of the calendar and date-time controls: a day made
// from its parts and its "yyyy-MM-dd" text.

#include <cstdio>
#include <string>

#include "platform/base/WinDef.h"

namespace testsupport {

inline SYSTEMTIME Date(int year, int month, int day) {
    SYSTEMTIME date{};
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = static_cast<WORD>(day);
    return date;
}

inline std::wstring DateText(const SYSTEMTIME& date) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%04d-%02d-%02d", date.wYear, date.wMonth, date.wDay);
    return text;
}

}  // namespace testsupport
