#pragma once
// The small value grammars that layout attributes share: colours, corner
// sets, keyboard shortcuts, booleans and layout numbers. Keywords compare
// exactly, with case; malformed numbers read as 0. UI thread only.

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

class CColor;
class CColorRef;

// What a colour text names: a fixed value, or an entry of the colour table by
// id or by name (design token, for example "key:按鈕 Button/Blue/Default").
struct DuiColorSpec {
    enum class Kind { Fixed, Id, Key };
    Kind kind = Kind::Fixed;
    DWORD value = 0;  // Fixed: ARGB for ParseColorSpec, COLORREF for ParseColorRefSpec
    int id = 0;       // Id
    CString key;      // Key
};

// Colour for GDI+ drawing: empty text gives the default; "id:" anywhere binds
// the id after the first three characters; else "key:" anywhere binds the
// name after the first four; else without "," eight hex digits AARRGGBB or
// six RRGGBB (alpha 255); else decimal "red,green,blue[,alpha]".
CColor ParseColor(const CString& text, DWORD defaultArgb);
DuiColorSpec ParseColorSpec(const CString& text, DWORD defaultArgb);
// Colour for GDI drawing: "id:" anywhere binds the id; else without "key:"
// the first six hex digits RRGGBB as a COLORREF; else the name.
CColorRef ParseColorRef(const CString& text);
DuiColorSpec ParseColorRefSpec(const CString& text);
// The fixed ARGB value of the hexadecimal colour form.
DWORD ParseHexColor(const CString& text);
// Up to `digits` hexadecimal digits of either case; the end of the text stops
// early; any other character makes the result 0.
int HexToInt(LPCWSTR text, int digits);

// "topleft|topright|bottomleft|bottomright" pieces to the corner bits 1, 2,
// 4 and 8; unknown pieces (also ones with blanks) add nothing.
int ParseCornerFlags(const CString& text);

// "CTRL+S", "F5", "ESC": the virtual-key code of the key and of one modifier
// (0x11 CTRL, 0x12 ALT, 0x10 SHIFT); both 0 when there is no key.
void ParseShortcutKey(const CString& text, int& keyCode, int& modifierCode);

// A boolean attribute: a positive number or exactly "true".
bool ParseBoolValue(const CString& value);

// A size or count that a layout gives ("item-height", "space", "max-height"):
// the leading decimal number ([blanks][sign]digits, 0 when there is none),
// held within 2^24 either way as positions are, so that the sums a layout
// pass makes of a few of them still fit an int.
int ParseLayoutNumber(const CString& value);
inline constexpr int kLayoutNumberBound = 1 << 24;

// A count that a draw or a build loops over ("maxindex", "maxchar"): the
// layout number held within [least, most] (`most` at most 2^24, `least`
// at least -2^24). A number past `most` is cut to
// it with one logged line that names the attribute; one below `least`
// reads as `least` (a missing or negative count means none).
int ParseLayoutCount(const CString& name, const CString& value, int least, int most);
