#pragma once
// The one table that maps the font faces the layouts and the code name
// ("微軟正黑體", "Segoe UI", "細明體", ...) to the font families installed
// here. Every face resolves to a Pango family list that ends in the CJK
// family, so Chinese text always finds its glyphs.

#include <string>
#include <string_view>

namespace platform::gdi {

// The Pango family list for a face (for example "Noto Sans CJK TC,DejaVu Sans").
std::string ResolveFontFamily(std::wstring_view face);

// The family every unknown face falls back to.
inline constexpr const char* kDefaultFontFamily = "Noto Sans CJK TC";

}  // namespace platform::gdi
