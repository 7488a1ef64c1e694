#pragma once
// Text from outside the program (a server's refusal message, an
// announcement, the agreement) is measured and painted whole wherever it is
// shown, so its length and its lines decide what laying it out costs the UI
// thread. Every such text passes through BoundShownText on its way into a
// control: it is shown up to these bounds, with "…" where it was cut.

#include <algorithm>

#include "platform/string/String.h"

inline constexpr int kMaxShownTextLength = 16384;
inline constexpr int kMaxShownTextLines = 400;

inline CString BoundShownText(const CString& text) {
    const int length = text.GetLength();
    int end = std::min(length, kMaxShownTextLength);
    int lines = 1;
    for (int i = 0; i < end; ++i) {
        if (text[i] == L'\n' && ++lines > kMaxShownTextLines) {
            end = i;
            break;
        }
    }
    if (end == length) {
        return text;
    }
    return text.Left(end) + L"\u2026";
}
