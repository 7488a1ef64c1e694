#include "platform/gdiplus/TextPlacement.h"

#include "platform/gdiplus/StringFormat.h"

namespace Gdiplus {
namespace {

bool IsTrailingBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == 0x3000;
}

// Without MeasureTrailingSpaces the blanks at the end of each line do not
// count (for measuring and for alignment).
std::wstring DropTrailingBlanks(std::wstring_view text) {
    std::wstring result;
    result.reserve(text.size());
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == L'\n' || text[i] == L'\r') {
            std::size_t end = i;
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

double AlignFactor(StringAlignment align) {
    return align == StringAlignmentCenter ? 0.5 : align == StringAlignmentFar ? 1.0 : 0.0;
}

}  // namespace

PlacedText PlaceText(const platform::gdi::TextFont& font, std::wstring_view text, const RectF& layoutRect,
                     const StringFormat* format) {
    const StringFormat& fmt = format ? *format : *StringFormat::GenericDefault();
    const INT flags = fmt.GetFormatFlags();

    std::wstring content(text);
    std::size_t mnemonic = std::wstring::npos;
    if (fmt.GetHotkeyPrefix() != HotkeyPrefixNone)
        content = StripHotkeys(content, &mnemonic);
    if (!(flags & StringFormatFlagsMeasureTrailingSpaces))
        content = DropTrailingBlanks(content);

    PlacedText placed;
    placed.layout = std::make_unique<platform::gdi::TextLayout>(font, content);
    platform::gdi::TextLayout& layout = *placed.layout;
    if (mnemonic != std::wstring::npos && fmt.GetHotkeyPrefix() == HotkeyPrefixShow) {
        layout.UnderlineCharacter(mnemonic);
    }

    const bool limitedWidth = layoutRect.Width > 0;
    const bool limitedHeight = layoutRect.Height > 0;
    const bool wrap = limitedWidth && !(flags & StringFormatFlagsNoWrap);
    const StringTrimming trimming = fmt.GetTrimming();
    const bool ellipsis =
        limitedWidth && (trimming == StringTrimmingEllipsisCharacter ||
                         trimming == StringTrimmingEllipsisWord || trimming == StringTrimmingEllipsisPath);
    const auto ellipsisMode = trimming == StringTrimmingEllipsisPath ? platform::gdi::TextEllipsis::Middle
                                                                     : platform::gdi::TextEllipsis::End;
    const StringAlignment align = fmt.GetAlignment();
    layout.SetAlign(align == StringAlignmentCenter ? platform::gdi::TextAlign::Center
                    : align == StringAlignmentFar  ? platform::gdi::TextAlign::Far
                                                   : platform::gdi::TextAlign::Near);

    bool widthSet = false;
    if (wrap) {
        layout.SetWidth(layoutRect.Width);
        layout.SetWrap(true);
        widthSet = true;
        if (ellipsis && limitedHeight) {
            layout.SetEllipsis(ellipsisMode);
            layout.SetHeight(layoutRect.Height);
        }
    } else if (ellipsis) {
        layout.SetWidth(layoutRect.Width);
        layout.SetEllipsis(ellipsisMode);
        widthSet = true;
    }

    platform::gdi::TextRect logical = layout.LogicalRect();
    placed.x = layoutRect.X;
    if (!widthSet) {
        double available = limitedWidth ? layoutRect.Width : 0;
        placed.x += (available - logical.width) * AlignFactor(align);
    }
    double availableHeight = limitedHeight ? layoutRect.Height : 0;
    placed.y = layoutRect.Y + (availableHeight - logical.height) * AlignFactor(fmt.GetLineAlignment());
    placed.box = RectF(static_cast<REAL>(placed.x + logical.x), static_cast<REAL>(placed.y + logical.y),
                       static_cast<REAL>(logical.width), static_cast<REAL>(logical.height));
    placed.clip = limitedWidth && limitedHeight && !(flags & StringFormatFlagsNoClip);
    placed.lines = layout.LineCount();
    placed.characters = static_cast<INT>(text.size());
    return placed;
}

}  // namespace Gdiplus
