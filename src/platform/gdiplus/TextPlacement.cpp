/*
 * Turns a string, a rectangle and a StringFormat into laid-out lines and the point they are drawn
 * from. The work has two halves. SettingsOf reduces the rectangle and format to the LineSettings
 * that shape the lines, and LayOut builds the lines from those alone. Position then works out
 * origin, box and clipping, which can change while the lines stay the same. PlaceText runs all
 * three steps; PlaceAgain skips LayOut and shares the earlier layout when the settings compare
 * equal.
 */
#include "platform/gdiplus/TextPlacement.h"

#include "platform/gdiplus/StringFormat.h"

namespace Gdiplus {
namespace {

// 0x3000 is the ideographic space of East Asian text. Line breaks are left out, so trimming does
// not join lines.
bool IsTrailingBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == 0x3000;
}

// Without MeasureTrailingSpaces the blanks at the end of each line do not
// count (for measuring and for alignment).
std::wstring DropTrailingBlanks(std::wstring_view text) {
    std::wstring result;
    result.reserve(text.size());
    std::size_t lineStart = 0;
    // Runs one step past the last character so that the last line, which has no break after it, is
    // trimmed too: "ab  \ncd " becomes "ab\ncd".
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == L'\n' || text[i] == L'\r') {
            std::size_t end = i;
            // Stopping at lineStart keeps a line of blanks from eating into the line before it;
            // such a line becomes empty but keeps its break.
            while (end > lineStart && IsTrailingBlank(text[end - 1]))
                --end;
            result.append(text.substr(lineStart, end - lineStart));
            if (i < text.size())
                result.push_back(text[i]);
            lineStart = i + 1;
        }
    }
    return result;
}

// Removes the & marks and reports where the marked character lands in the result, not in the
// input. "&File" gives "File" with 0, and "A&&B" gives "A&B" with npos. With several marks the
// last one wins, and a single & at the very end stays as text.
std::wstring StripHotkeys(std::wstring_view text, std::size_t* mnemonic) {
    std::wstring result;
    *mnemonic = std::wstring::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != L'&')
                *mnemonic = result.size();
        }
        result.push_back(text[i]);
    }
    return result;
}

// The share of the free space that goes before the text: 60 spare pixels put a centred text 30
// further on.
double AlignFactor(StringAlignment align) {
    return align == StringAlignmentCenter ? 0.5 : align == StringAlignmentFar ? 1.0 : 0.0;
}

// Whatever changes the lines must be recorded here, because PlaceAgain reuses a layout on the
// strength of these settings alone. A width or height that does not matter is left unset, so that
// a change in it does not force a new layout.
LineSettings SettingsOf(const RectF& layoutRect, const StringFormat& fmt) {
    const INT flags = fmt.GetFormatFlags();
    LineSettings settings;
    settings.stripHotkeys = fmt.GetHotkeyPrefix() != HotkeyPrefixNone;
    settings.showHotkey = fmt.GetHotkeyPrefix() == HotkeyPrefixShow;
    settings.keepTrailingBlanks = (flags & StringFormatFlagsMeasureTrailingSpaces) != 0;
    const StringAlignment align = fmt.GetAlignment();
    settings.align = align == StringAlignmentCenter ? platform::gdi::TextAlign::Center
                     : align == StringAlignmentFar  ? platform::gdi::TextAlign::Far
                                                    : platform::gdi::TextAlign::Near;

    const bool limitedWidth = layoutRect.Width > 0;
    const bool limitedHeight = layoutRect.Height > 0;
    const bool wrap = limitedWidth && !(flags & StringFormatFlagsNoWrap);
    const StringTrimming trimming = fmt.GetTrimming();
    const bool ellipsis =
        limitedWidth && (trimming == StringTrimmingEllipsisCharacter ||
                         trimming == StringTrimmingEllipsisWord || trimming == StringTrimmingEllipsisPath);
    const auto ellipsisMode = trimming == StringTrimmingEllipsisPath ? platform::gdi::TextEllipsis::Middle
                                                                     : platform::gdi::TextEllipsis::End;
    if (wrap) {
        settings.widthSet = true;
        settings.width = layoutRect.Width;
        settings.wrap = true;
        // A wrapped text is cut short only when it runs out of height, so without a height there
        // is no ellipsis. The height is recorded only in this case; otherwise rectangles of
        // different heights share their lines.
        if (ellipsis && limitedHeight) {
            settings.ellipsis = ellipsisMode;
            settings.heightSet = true;
            settings.height = layoutRect.Height;
        }
    } else if (ellipsis) {
        // An unwrapped line needs the width only to know where to cut. Without an ellipsis the
        // width stays unset and Position does the horizontal alignment.
        settings.widthSet = true;
        settings.width = layoutRect.Width;
        settings.ellipsis = ellipsisMode;
    }
    return settings;
}

std::unique_ptr<platform::gdi::TextLayout> LayOut(const platform::gdi::TextFont& font, std::wstring_view text,
                                                  const LineSettings& settings) {
    std::wstring content(text);
    std::size_t mnemonic = std::wstring::npos;
    if (settings.stripHotkeys)
        content = StripHotkeys(content, &mnemonic);
    if (!settings.keepTrailingBlanks)
        content = DropTrailingBlanks(content);

    auto layout = std::make_unique<platform::gdi::TextLayout>(font, content);
    // HotkeyPrefixHide also removes the marks, but only HotkeyPrefixShow underlines the character.
    if (mnemonic != std::wstring::npos && settings.showHotkey) {
        layout->UnderlineCharacter(mnemonic);
    }
    layout->SetAlign(settings.align);
    if (settings.widthSet) {
        layout->SetWidth(settings.width);
    }
    if (settings.wrap) {
        layout->SetWrap(true);
    }
    if (settings.ellipsis != platform::gdi::TextEllipsis::None) {
        layout->SetEllipsis(settings.ellipsis);
    }
    if (settings.heightSet) {
        layout->SetHeight(settings.height);
    }
    return layout;
}

// Where the laid-out lines go in the rectangle.
void Position(PlacedText& placed, const RectF& layoutRect, const StringFormat& fmt) {
    const INT flags = fmt.GetFormatFlags();
    const bool limitedWidth = layoutRect.Width > 0;
    const bool limitedHeight = layoutRect.Height > 0;
    const platform::gdi::TextRect logical = placed.layout->LogicalRect();
    placed.x = layoutRect.X;
    // With a width set, the layout aligns its lines within that width itself, and shifting here as
    // well would align them twice. Without a rectangle width the available space is 0, so a
    // centred text 40 wide starts 20 left of X and a far one 40 left.
    if (!placed.settings.widthSet) {
        double available = limitedWidth ? layoutRect.Width : 0;
        placed.x += (available - logical.width) * AlignFactor(fmt.GetAlignment());
    }
    double availableHeight = limitedHeight ? layoutRect.Height : 0;
    // A text 30 high in a rectangle 100 high starts at Y + 35 when centred. A text taller than the
    // rectangle makes the difference negative and starts above Y, unless it is aligned near.
    placed.y = layoutRect.Y + (availableHeight - logical.height) * AlignFactor(fmt.GetLineAlignment());
    placed.box = RectF(static_cast<REAL>(placed.x + logical.x), static_cast<REAL>(placed.y + logical.y),
                       static_cast<REAL>(logical.width), static_cast<REAL>(logical.height));
    // A rectangle with a side of 0 or less stands for a point or an open strip, so there is
    // nothing to clip to.
    placed.clip = limitedWidth && limitedHeight && !(flags & StringFormatFlagsNoClip);
    placed.lines = placed.layout->LineCount();
}

}  // namespace

PlacedText PlaceText(const platform::gdi::TextFont& font, std::wstring_view text, const RectF& layoutRect,
                     const StringFormat* format) {
    const StringFormat& fmt = format ? *format : *StringFormat::GenericDefault();
    PlacedText placed;
    placed.settings = SettingsOf(layoutRect, fmt);
    placed.layout = LayOut(font, text, placed.settings);
    // Counts the text as passed in, with its & marks and trailing blanks, not what was laid out.
    placed.characters = static_cast<INT>(text.size());
    Position(placed, layoutRect, fmt);
    return placed;
}

PlacedText PlaceAgain(const PlacedText& placed, const RectF& layoutRect, const StringFormat* format) {
    const StringFormat& fmt = format ? *format : *StringFormat::GenericDefault();
    PlacedText again;
    again.settings = SettingsOf(layoutRect, fmt);
    // The caller must test for a null layout: in that case only the settings are filled in, and
    // the text has to go through PlaceText.
    if (!placed.layout || !(again.settings == placed.settings))
        return again;
    again.layout = placed.layout;
    again.characters = placed.characters;
    Position(again, layoutRect, fmt);
    return again;
}

}  // namespace Gdiplus
