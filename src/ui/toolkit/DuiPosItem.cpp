/*
 * Turns comma-separated position text into items and resolves each item to a coordinate between
 * two edges. Parsing walks the text one item at a time, each call handing back where the next
 * begins. Resolving is a separate step, so parsed items can be resolved against other edges
 * without reading the text again.
 */
#include "ui/toolkit/DuiPosItem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cwchar>

#include "platform/string/Numeric.h"
#include "ui/toolkit/Dpi.h"

namespace {

// Reads an item's number when it is a whole number of at most nine digits
// ending the item, as almost every item of a layout is: the value is the
// one the C library reads, without its general path. Gives the length read,
// or 0 when the item holds anything else.
std::size_t ReadWholeNumber(LPCWSTR text, float& value) {
    constexpr std::size_t kMaxDigits = 9;
    int number = 0;
    std::size_t digits = 0;
    for (; text[digits] >= L'0' && text[digits] <= L'9'; ++digits) {
        // Nine digits reach at most 999999999, which fits an int; a tenth could overflow it.
        if (digits == kMaxDigits) {
            return 0;
        }
        number = number * 10 + (text[digits] - L'0');
    }
    if (digits == 0 || (text[digits] != L',' && text[digits] != L'\0')) {
        return 0;
    }
    value = static_cast<float>(static_cast<double>(number));
    return digits;
}

}  // namespace

// Prefixes are read in a fixed order: spaces, then "|" or "%", then "-". So "|-10,5" gives a
// Centre item with fromFarEdge set and value 10, and returns a pointer to "5". Null means no comma
// followed.
LPCWSTR ParsePosItem(LPCWSTR text, DuiPosItem& item) {
    item = DuiPosItem();
    if (!text) {
        return nullptr;
    }
    while (*text == L' ') {
        ++text;
    }
    if (*text == L'|') {
        item.kind = DuiPosItem::Centre;
        ++text;
    } else if (*text == L'%') {
        item.kind = DuiPosItem::Percent;
        ++text;
    }
    if (*text == L'-') {
        item.fromFarEdge = TRUE;
        ++text;
    }
    if (const std::size_t digits = ReadWholeNumber(text, item.value); digits > 0) {
        return text[digits] == L',' ? text + digits + 1 : nullptr;
    }
    item.value = static_cast<float>(_wtof(text));
    const wchar_t* comma = std::wcschr(text, L',');
    return comma ? comma + 1 : nullptr;
}

// Empty text still counts as one item of value 0, and so does the end after a trailing comma.
int ParsePosText(const CString& text, DuiPosItem* items, int maxItems) {
    int count = 0;
    LPCWSTR rest = text.GetString();
    while (rest && count < maxItems) {
        rest = ParsePosItem(rest, items[count]);
        ++count;
    }
    return count;
}

namespace {

constexpr std::int64_t kMaxPosCoordinate = std::int64_t{1} << 24;

}  // namespace

int ClampPosCoordinate(std::int64_t value) {
    return static_cast<int>(std::clamp(value, -kMaxPosCoordinate, kMaxPosCoordinate));
}

int ClampPosCoordinate(double value) {
    // std::clamp would pass NaN through, and casting that to int is undefined.
    if (std::isnan(value)) {
        return 0;
    }
    const double bound = static_cast<double>(kMaxPosCoordinate);
    return static_cast<int>(std::clamp(value, -bound, bound));
}

int ResolvePosItem(const DuiPosItem& item, int start, int end) {
    if (item.kind == DuiPosItem::Percent) {
        const float span = static_cast<float>(std::int64_t{end} - start);
        const int offset = ClampPosCoordinate(static_cast<double>(span * item.value / 100.0f));
        // From 100 to 300, 25 percent gives 150; 150 percent would give 400 and stops at 300.
        return ClampPosCoordinate(std::min<std::int64_t>(std::int64_t{start} + offset, end));
    }
    int value = ClampPosCoordinate(static_cast<double>(item.value));
    if (item.kind == DuiPosItem::Centre) {
        const std::int64_t middle = start + (std::int64_t{end} - start) / 2;
        return ClampPosCoordinate(item.fromFarEdge ? middle - value : middle + value);
    }
    // Only edge offsets are scaled; percent and centre items have already returned.
    DpiScale(value);
    return ClampPosCoordinate(item.fromFarEdge ? std::int64_t{end} - value : std::int64_t{start} + value);
}
