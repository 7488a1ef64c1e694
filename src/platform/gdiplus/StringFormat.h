/*
 * Plain values with no owned resources, so the default copy operations are enough. Only the
 * setters that take an enum can fail; flags are stored as given.
 */
#pragma once
// Gdiplus::StringFormat: how DrawString, MeasureString and path strings lay
// text out in their layout rectangle (alignment, line alignment, wrapping,
// clipping, trimming, trailing spaces, hot-key prefixes).

#include "platform/gdiplus/GdiplusTypes.h"

namespace Gdiplus {

class StringFormat {
public:
    explicit StringFormat(INT formatFlags = 0, LANGID language = LANG_NEUTRAL);
    // Accepts null, which gives the default settings.
    explicit StringFormat(const StringFormat* format);
    StringFormat(const StringFormat& other) = default;
    // Copies the last status along with the settings.
    StringFormat& operator=(const StringFormat& other) = default;

    static const StringFormat* GenericDefault();
    static const StringFormat* GenericTypographic();
    // The copy comes from new and belongs to the caller.
    StringFormat* Clone() const { return new StringFormat(*this); }

    Status SetFormatFlags(INT flags);
    INT GetFormatFlags() const { return m_flags; }
    Status SetAlignment(StringAlignment align);
    StringAlignment GetAlignment() const { return m_alignment; }
    Status SetLineAlignment(StringAlignment align);
    StringAlignment GetLineAlignment() const { return m_lineAlignment; }
    Status SetTrimming(StringTrimming trimming);
    StringTrimming GetTrimming() const { return m_trimming; }
    Status SetHotkeyPrefix(HotkeyPrefix prefix);
    HotkeyPrefix GetHotkeyPrefix() const { return m_hotkeyPrefix; }
    LANGID GetLanguage() const { return m_language; }
    Status GetLastStatus() const;

private:
    // The flags and the language have no initialiser here, so every constructor must set them,
    // directly or by delegating.
    INT m_flags;
    LANGID m_language;
    StringAlignment m_alignment = StringAlignmentNear;
    StringAlignment m_lineAlignment = StringAlignmentNear;
    StringTrimming m_trimming = StringTrimmingCharacter;
    HotkeyPrefix m_hotkeyPrefix = HotkeyPrefixNone;
    // Mutable so that the const GetLastStatus can reset it.
    mutable Status m_lastStatus = Ok;
};

}  // namespace Gdiplus
