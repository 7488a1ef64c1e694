/*
 * Copies a text and puts a mask in place of the values of secret keys, with one set of templates
 * serving narrow and wide characters. Redact moves from one double quote to the next and hands
 * both the text between strings and the content of each string to AppendFormRedacted, which masks
 * key=value pairs. When a string turns out to be a secret key followed by a colon, Redact masks
 * the member's value itself. It scans without parsing, so cut-off or malformed JSON still passes
 * through to its end.
 */
#include "core/log/LogRedact.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 7> kSecretKeyEndings = {"pw",  "pwd",   "password", "passwd",
                                                               "otp", "token", "secret"};
constexpr std::string_view kSecretKeyExact = "ak";
constexpr std::string_view kMask = "***";

// Anything outside ASCII becomes NUL, which no key word contains. A plain narrowing cast would let
// U+0170 pass for 'p' (0x70).
template <typename Ch>
char LowerAscii(Ch c) {
    if (c >= 'A' && c <= 'Z') {
        return static_cast<char>(c - 'A' + 'a');
    }
    return (c > 0 && c < 0x80) ? static_cast<char>(c) : '\0';
}

// Only text is folded, so lower must already be in lower case.
template <typename Ch>
bool EqualsIgnoringCase(std::basic_string_view<Ch> text, std::string_view lower) {
    if (text.size() != lower.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (LowerAscii(text[i]) != lower[i]) {
            return false;
        }
    }
    return true;
}

// "ak" has to match the whole key, since as an ending it would also catch "break".
template <typename Ch>
bool IsSecretKey(std::basic_string_view<Ch> key) {
    if (EqualsIgnoringCase(key, kSecretKeyExact)) {
        return true;
    }
    for (std::string_view ending : kSecretKeyEndings) {
        if (key.size() >= ending.size() &&
            EqualsIgnoringCase(key.substr(key.size() - ending.size()), ending)) {
            return true;
        }
    }
    return false;
}

template <typename Ch>
bool IsKeyChar(Ch c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

template <typename Ch>
bool IsSpace(Ch c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The backslash is in the set because a form pair may sit inside a JSON string, where the quote
// after the value is written as \" and the escape has to survive.
template <typename Ch>
bool EndsFormValue(Ch c) {
    return c == '&' || IsSpace(c) || c == '"' || c == '\'' || c == ',' || c == ';' || c == '}' || c == ']' ||
           c == ')' || c == '\\' || c == '<' || c == '>';
}

template <typename Ch>
bool EndsJsonWord(Ch c) {
    return c == ',' || c == '}' || c == ']' || IsSpace(c);
}

template <typename Ch>
void AppendAscii(std::basic_string<Ch>& out, std::string_view text) {
    for (char c : text) {
        out.push_back(static_cast<Ch>(c));
    }
}

template <typename Ch>
std::size_t SkipSpace(std::basic_string_view<Ch> text, std::size_t i) {
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    return i;
}

// Index of the quote that closes the JSON string opening at start, or the
// text's size when it is not closed.
template <typename Ch>
std::size_t EndOfString(std::basic_string_view<Ch> text, std::size_t start) {
    for (std::size_t i = start + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            // Steps over the escaped character, so \" does not close the string. A backslash at
            // the very end moves i past the size, and the string counts as unclosed.
            ++i;
        } else if (text[i] == '"') {
            return i;
        }
    }
    return text.size();
}

// Masks key=value pairs in text that is not JSON structure.
template <typename Ch>
void AppendFormRedacted(std::basic_string<Ch>& out, std::basic_string_view<Ch> text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (!IsKeyChar(text[i])) {
            out.push_back(text[i++]);
            continue;
        }
        // Takes the whole run of key characters at once, so that a key is judged in full and not
        // from its middle. "id=7&pw=abc&x=1" becomes "id=7&pw=***&x=1".
        std::size_t keyEnd = i;
        while (keyEnd < text.size() && IsKeyChar(text[keyEnd])) {
            ++keyEnd;
        }
        out.append(text.substr(i, keyEnd - i));
        if (keyEnd < text.size() && text[keyEnd] == '=' && IsSecretKey(text.substr(i, keyEnd - i))) {
            out.push_back(text[keyEnd]);
            std::size_t valueEnd = keyEnd + 1;
            while (valueEnd < text.size() && !EndsFormValue(text[valueEnd])) {
                ++valueEnd;
            }
            AppendAscii(out, kMask);
            keyEnd = valueEnd;
        }
        // The run held at least one character, so every round advances. After a key that is not
        // secret, the '=' is copied by the next round.
        i = keyEnd;
    }
}

template <typename Ch>
std::basic_string<Ch> Redact(std::basic_string_view<Ch> text) {
    std::basic_string<Ch> out;
    out.reserve(text.size());
    // Everything before plainStart is already in out; the text from there to i still has to be
    // copied.
    std::size_t plainStart = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '"') {
            ++i;
            continue;
        }
        AppendFormRedacted(out, text.substr(plainStart, i - plainStart));
        const std::size_t end = EndOfString(text, i);
        const std::basic_string_view<Ch> content = text.substr(i + 1, end - i - 1);
        out.push_back('"');
        AppendFormRedacted(out, content);
        if (end < text.size()) {
            out.push_back('"');
        }
        i = end < text.size() ? end + 1 : end;
        plainStart = i;

        const std::size_t colon = SkipSpace(text, i);
        // The blanks skipped here are not consumed: i still stands right behind the string, so
        // they are copied with the next plain stretch.
        if (colon >= text.size() || text[colon] != ':' || !IsSecretKey(content)) {
            continue;
        }
        const std::size_t value = SkipSpace(text, colon + 1);
        out.append(text.substr(i, value - i));
        if (value >= text.size() || text[value] == '{' || text[value] == '[') {
            i = plainStart = value;
            continue;
        }
        std::size_t valueEnd = value;
        if (text[value] == '"') {
            valueEnd = EndOfString(text, value);
            // Moves past the closing quote; a string that never closes is masked up to the end of
            // the text.
            valueEnd = valueEnd < text.size() ? valueEnd + 1 : valueEnd;
        } else {
            while (valueEnd < text.size() && !EndsJsonWord(text[valueEnd])) {
                ++valueEnd;
            }
        }
        // The quotes are written for bare values too, so "otp": 1234} becomes "otp": "***"} and
        // stays well-formed.
        out.push_back('"');
        AppendAscii(out, kMask);
        out.push_back('"');
        i = plainStart = valueEnd;
    }
    // Copies what follows the last string or masked value; a text without any quote goes through
    // here whole.
    AppendFormRedacted(out, text.substr(plainStart));
    return out;
}

}  // namespace

std::string RedactSecrets(std::string_view text) {
    return Redact(text);
}

CString RedactSecrets(const CString& text) {
    return CString(Redact(text.View()));
}
