/*
 * Splits text, converts encodings, undoes backslash escapes and masks addresses. The functions
 * keep no state between calls. UnescapeText wraps UnescapeTextInto, which lets a caller reuse its
 * output string, and MaskAddress chooses between the two masking helpers by the characters it
 * finds.
 */
#include "core/text/StringUtil.h"

#include <algorithm>
#include <cstring>

#include "platform/string/Encoding.h"

// A delimiter at the very end adds no empty piece, but one in the middle does: "a||b|" split at |
// gives "a", "" and "b". Empty text gives no pieces.
std::vector<std::string> SplitString(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(delimiter, start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// Unlike SplitString, this keeps an empty last piece, and empty text gives one empty piece. A
// positive maxCount limits the pieces and leaves the remainder unsplit in the last: "a,b,c" with 2
// gives "a" and "b,c". Zero or less means no limit.
std::vector<CString> SplitCString(const CString& text, const CString& delimiter, int maxCount) {
    std::vector<CString> pieces;
    if (delimiter.IsEmpty()) {
        pieces.push_back(text);
        return pieces;
    }
    // Counted beforehand so that the vector is allocated once.
    std::size_t count = 1;
    for (std::size_t at = text.Std().find(delimiter.Std()); at != std::wstring::npos;
         at = text.Std().find(delimiter.Std(), at + delimiter.Std().size())) {
        ++count;
    }
    pieces.reserve(maxCount > 0 ? std::min<std::size_t>(count, static_cast<std::size_t>(maxCount)) : count);
    int start = 0;
    int found = text.Find(delimiter, start);
    while (found >= 0 && (maxCount <= 0 || static_cast<int>(pieces.size()) < maxCount - 1)) {
        pieces.push_back(text.Mid(start, found - start));
        start = found + delimiter.GetLength();
        found = text.Find(delimiter, start);
    }
    pieces.push_back(text.Mid(start));
    return pieces;
}

// The result is 1 for every input; a null text gives an empty string.
int Utf8ToCString(const char* text, CString& out) {
    out = CString(platform::FromUtf8(text ? std::string_view(text) : std::string_view()));
    return 1;
}

bool WideToAnsi(const std::wstring& text, std::string& out) {
    if (text.empty()) {
        out.clear();
        return true;
    }
    const std::string converted = platform::ToAnsi(text);
    out.assign(converted.c_str());  // up to the terminator, as a C string would end
    return true;
}

std::string UnescapeText(const std::string& text) {
    std::string out;
    UnescapeTextInto(text, out);
    return out;
}

// text must not be a view of out, which is cleared before text is read.
void UnescapeTextInto(std::string_view text, std::string& out) {
    out.clear();
    // An escape shrinks two characters to one, so the result is never longer than text.
    out.reserve(text.size());
    std::size_t start = 0;  // the first character not yet copied
    for (;;) {
        const std::size_t slash = text.find('\\', start);
        // A backslash in last place has nothing to escape and is copied as it is.
        if (slash == std::string_view::npos || slash + 1 == text.size()) {
            out.append(text.substr(start));  // most fields hold no escape
            return;
        }
        out.append(text.substr(start, slash - start));
        char replacement = 0;
        switch (text[slash + 1]) {
            case '"':
                replacement = '"';
                break;
            case '\'':
                replacement = '\'';
                break;
            case '\\':
                replacement = '\\';
                break;
            case 'n':
                replacement = '\n';
                break;
            case 'r':
                replacement = '\r';
                break;
            case 't':
                replacement = '\t';
                break;
            default:
                // Not an escape: keep the backslash; the next character is read
                // as an ordinary one and may start an escape itself.
                out += '\\';
                start = slash + 1;
                continue;
        }
        out += replacement;
        // Steps over both characters, so an escaped backslash cannot start another escape: two
        // backslashes and an n give one backslash and an n.
        start = slash + 2;
    }
}

namespace {

// Host names are ASCII letters in practice; any non-ASCII character can only
// come from a name too.
bool IsAlphabetic(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c >= 0x80;
}

bool HasAlphabetic(const CString& text) {
    for (wchar_t c : text.View()) {
        if (IsAlphabetic(c)) {
            return true;
        }
    }
    return false;
}

// Keeps the scheme, the first label, the dots and anything from a colon after the first dot:
// "a.bc.de:80" becomes "a.**.**:80". Without such a colon the mask runs to the end of the text,
// over a path as well.
CString MaskHostName(const CString& address) {
    CString prefix;
    CString rest = address;
    const int scheme = address.Find(L"://");
    if (scheme >= 0) {
        prefix = address.Left(scheme + 3);
        rest = address.Mid(scheme + 3);
    }
    const int firstDot = rest.Find(L'.');
    if (firstDot < 0) {
        return address;  // a single label: nothing after the first label to hide
    }
    const int lastColon = rest.ReverseFind(L':');
    const int end = lastColon > firstDot ? lastColon : rest.GetLength();
    for (int i = firstDot; i < end; ++i) {
        if (rest[i] != L'.') {
            rest.SetAt(i, L'*');
        }
    }
    return prefix + rest;
}

CString MaskNumericAddress(const CString& address) {
    CString masked = address;
    int dots = 0;
    for (int i = 0; i < masked.GetLength() && dots < 2; ++i) {
        const wchar_t c = masked[i];
        if (c == L'.') {
            ++dots;
        } else if (c >= L'0' && c <= L'9') {
            masked.SetAt(i, L'*');
        }
    }
    return masked;
}

}  // namespace

CString MaskAddress(const CString& address) {
    return HasAlphabetic(address) ? MaskHostName(address) : MaskNumericAddress(address);
}
