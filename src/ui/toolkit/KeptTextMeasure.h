#pragma once
// Path measures of titles kept between paints. A control that measures its
// title as a GDI+ path each time it renders (a link button, a check box, a
// menu row each time its menu opens) gets the same numbers back without the
// title being laid out and outlined again, until its font, format or text
// change. UI thread only: the kept measures belong to the calling thread.

#include <cstddef>
#include <cstdint>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

namespace Gdiplus {
class Font;
class StringFormat;
}  // namespace Gdiplus

// What MeasureStringPath gives for the font, format and text, measured the
// first time and kept. At most kMaxKeptMeasures measures of at most
// kMaxKeptCharacters characters in all are kept; the least recently used go
// first, and a longer text is measured each time.
SIZE MeasureStringPathKept(SIZE& size, const Gdiplus::Font& font, const Gdiplus::StringFormat* format,
                           const CString& text);

inline constexpr std::size_t kMaxKeptMeasures = 4096;
inline constexpr std::size_t kMaxKeptCharacters = std::size_t{1} << 18;
