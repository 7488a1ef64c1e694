#include "ui/toolkit/DuiPosItem.h"

#include <algorithm>
#include <cwchar>

#include "platform/string/Numeric.h"
#include "ui/toolkit/Dpi.h"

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
    item.value = static_cast<float>(_wtof(text));
    const wchar_t* comma = std::wcschr(text, L',');
    return comma ? comma + 1 : nullptr;
}

int ParsePosText(const CString& text, DuiPosItem* items, int maxItems) {
    int count = 0;
    LPCWSTR rest = text.GetString();
    while (rest && count < maxItems) {
        rest = ParsePosItem(rest, items[count]);
        ++count;
    }
    return count;
}

int ResolvePosItem(const DuiPosItem& item, int start, int end) {
    if (item.kind == DuiPosItem::Percent) {
        const int offset = static_cast<int>(static_cast<float>(end - start) * item.value / 100.0f);
        return std::min(start + offset, end);
    }
    int value = static_cast<int>(item.value);
    if (item.kind == DuiPosItem::Centre) {
        const int middle = start + (end - start) / 2;
        return item.fromFarEdge ? middle - value : middle + value;
    }
    DpiScale(value);
    return item.fromFarEdge ? end - value : start + value;
}
