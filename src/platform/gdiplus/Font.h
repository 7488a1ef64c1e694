#pragma once
// Gdiplus::FontFamily and Gdiplus::Font. Every family name resolves through
// the shell's face table to an installed family, so a family is always
// available. A font's size is in its unit; layout works in pixels (points
// and other physical units are converted at the screen's DPI).

#include <memory>
#include <string>

#include "platform/gdi/WinGdi.h"
#include "platform/gdiplus/GdiplusTypes.h"

namespace platform::gdi {
class TextFont;
}

namespace Gdiplus {

class Graphics;

class FontFamily {
public:
    FontFamily();
    explicit FontFamily(const WCHAR* name, const void* fontCollection = nullptr);
    FontFamily(const FontFamily& other) = default;
    FontFamily& operator=(const FontFamily& other) = default;

    static const FontFamily* GenericSansSerif();
    static const FontFamily* GenericSerif();
    static const FontFamily* GenericMonospace();
    FontFamily* Clone() const { return new FontFamily(*this); }

    Status GetFamilyName(WCHAR name[32], LANGID language = LANG_NEUTRAL) const;
    BOOL IsAvailable() const { return m_name.empty() ? FALSE : TRUE; }
    BOOL IsStyleAvailable(INT) const { return IsAvailable(); }
    // Design metrics on a 2048-unit em.
    UINT16 GetEmHeight(INT style) const;
    UINT16 GetCellAscent(INT style) const;
    UINT16 GetCellDescent(INT style) const;
    UINT16 GetLineSpacing(INT style) const;
    Status GetLastStatus() const;

    const std::wstring& Name() const { return m_name; }
    // The installed families this name stands for.
    std::string Families() const;

private:
    std::wstring m_name;
    mutable Status m_lastStatus = Ok;
};

class Font {
public:
    Font(const FontFamily* family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
    Font(const WCHAR* familyName, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint,
         const void* fontCollection = nullptr);
    Font(HDC hdc, const LOGFONTW* logFont);
    Font(HDC hdc, HFONT font);
    explicit Font(HDC hdc);
    ~Font();
    Font(const Font& other);
    Font& operator=(const Font&) = delete;

    Font* Clone() const { return new Font(*this); }
    Status GetFamily(FontFamily* family) const;
    REAL GetSize() const { return m_size; }
    INT GetStyle() const { return m_style; }
    Unit GetUnit() const { return m_unit; }
    // Line spacing in pixels at the given DPI (pixel and world fonts do not
    // depend on it).
    REAL GetHeight(REAL dpi) const;
    REAL GetHeight(const Graphics* graphics) const;
    Status GetLogFontW(const Graphics* graphics, LOGFONTW* logFont) const;
    BOOL IsAvailable() const { return m_font ? TRUE : FALSE; }
    Status GetLastStatus() const;

    // The em size in pixels and the resolved font for layout.
    REAL PixelSize() const;
    const platform::gdi::TextFont* Text() const { return m_font.get(); }

private:
    friend class StringLayout;  // keeps the font of a kept layout

    void InitFromLogFont(const LOGFONTW* logFont);
    void Resolve();

    FontFamily m_family;
    REAL m_size = 0;
    INT m_style = FontStyleRegular;
    Unit m_unit = UnitPoint;
    std::shared_ptr<const platform::gdi::TextFont> m_font;
    mutable Status m_lastStatus = Ok;
};

}  // namespace Gdiplus
