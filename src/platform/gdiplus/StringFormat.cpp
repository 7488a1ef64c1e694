/*
 * Checks and stores text layout settings and provides two shared preset formats. A setter given a
 * value outside its enum's range keeps the old setting and records InvalidParameter until
 * GetLastStatus reads it.
 */
#include "platform/gdiplus/StringFormat.h"

namespace Gdiplus {

StringFormat::StringFormat(INT formatFlags, LANGID language) : m_flags(formatFlags), m_language(language) {}

// Starts from the defaults, which is what a null format leaves in place.
StringFormat::StringFormat(const StringFormat* format) : StringFormat() {
    if (format) {
        *this = *format;
        // The assignment copies the source's pending error too; the new object starts without it.
        m_lastStatus = Ok;
    }
}

// One object serves all callers for the life of the program, so it must not be deleted.
const StringFormat* StringFormat::GenericDefault() {
    static const StringFormat format;
    return &format;
}

const StringFormat* StringFormat::GenericTypographic() {
    // Built once, on the first call, by a lambda because trimming has no constructor argument.
    static const StringFormat format = [] {
        StringFormat made(StringFormatFlagsNoFitBlackBox | StringFormatFlagsLineLimit |
                          StringFormatFlagsNoClip);
        made.SetTrimming(StringTrimmingNone);
        return made;
    }();
    return &format;
}

Status StringFormat::SetFormatFlags(INT flags) {
    m_flags = flags;
    return Ok;
}

Status StringFormat::SetAlignment(StringAlignment align) {
    if (align < StringAlignmentNear || align > StringAlignmentFar)
        return m_lastStatus = InvalidParameter;
    m_alignment = align;
    return Ok;
}

Status StringFormat::SetLineAlignment(StringAlignment align) {
    if (align < StringAlignmentNear || align > StringAlignmentFar)
        return m_lastStatus = InvalidParameter;
    m_lineAlignment = align;
    return Ok;
}

Status StringFormat::SetTrimming(StringTrimming trimming) {
    if (trimming < StringTrimmingNone || trimming > StringTrimmingEllipsisPath)
        return m_lastStatus = InvalidParameter;
    m_trimming = trimming;
    return Ok;
}

Status StringFormat::SetHotkeyPrefix(HotkeyPrefix prefix) {
    if (prefix < HotkeyPrefixNone || prefix > HotkeyPrefixHide)
        return m_lastStatus = InvalidParameter;
    m_hotkeyPrefix = prefix;
    return Ok;
}

Status StringFormat::GetLastStatus() const {
    Status status = m_lastStatus;
    m_lastStatus = Ok;
    return status;
}

}  // namespace Gdiplus
