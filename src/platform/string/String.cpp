/*
 * Implements the longer members of CStringT and instantiates the class for its two character
 * types. Each member works directly on m_str and guards null pointers and out-of-range indexes
 * before calling the standard string, which would throw or misbehave on them. Case mapping follows
 * the C locale functions for wide text and touches only ASCII letters in narrow text.
 */
#include "platform/string/String.h"

#include <algorithm>
#include <cwctype>

namespace {

template <typename Ch>
Ch ToLowerChar(Ch c) {
    if constexpr (std::is_same_v<Ch, wchar_t>) {
        return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    } else {
        // Only ASCII letters: other bytes may be halves of double-byte characters.
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
}

template <typename Ch>
Ch ToUpperChar(Ch c) {
    if constexpr (std::is_same_v<Ch, wchar_t>) {
        return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    } else {
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
}

template <typename Ch>
bool IsSpace(Ch c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

template <typename Ch>
int CStringT<Ch>::CompareNoCase(const Ch* text) const {
    if (!text) text = EmptyText();
    const Ch* a = m_str.c_str();
    const Ch* b = text;
    // The order is that of the lowercased characters. The walk ends at the first NUL on both
    // sides, so text after an embedded NUL is ignored.
    for (;; ++a, ++b) {
        const Ch ca = ToLowerChar(*a);
        const Ch cb = ToLowerChar(*b);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

// Call repeatedly with the same start variable until it turns -1. For "a,b" split at a comma,
// start goes 0, 2, 4 while "a" and "b" are returned; the third call returns an empty string and
// sets -1. An empty result is therefore the end, as runs of delimiters are skipped.
template <typename Ch>
CStringT<Ch> CStringT<Ch>::Tokenize(const Ch* delimiters, int& start) const {
    if (start < 0 || start >= GetLength()) {
        start = -1;
        return CStringT();
    }
    // Without delimiters the rest is one token, and the next call ends the walk.
    if (!delimiters || !*delimiters) {
        CStringT rest = Mid(start);
        start = GetLength();
        return rest;
    }
    const std::size_t from = m_str.find_first_not_of(delimiters, static_cast<std::size_t>(start));
    if (from == StdString::npos) {
        start = -1;
        return CStringT();
    }
    std::size_t to = m_str.find_first_of(delimiters, from);
    if (to == StdString::npos) to = m_str.size();
    // Steps over the delimiter. After a token that reaches the end, start is length + 1, which the
    // range check at the top catches on the next call.
    start = static_cast<int>(to) + 1;
    return CStringT(m_str.substr(from, to - from));
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::MakeUpper() {
    std::transform(m_str.begin(), m_str.end(), m_str.begin(), [](Ch c) { return ToUpperChar(c); });
    return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::MakeLower() {
    std::transform(m_str.begin(), m_str.end(), m_str.begin(), [](Ch c) { return ToLowerChar(c); });
    return *this;
}

template <typename Ch>
int CStringT<Ch>::Replace(Ch from, Ch to) {
    int count = 0;
    for (Ch& c : m_str) {
        if (c == from) {
            c = to;
            ++count;
        }
    }
    return count;
}

template <typename Ch>
int CStringT<Ch>::Replace(const Ch* from, const Ch* to) {
    // An empty search text would match at the same position for ever.
    if (!from || !*from) return 0;
    const StdString needle(from);
    const StdString replacement(to ? to : EmptyText());
    StdString result;
    int count = 0;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = m_str.find(needle, pos);
        if (hit == StdString::npos) break;
        result.append(m_str, pos, hit - pos);
        result += replacement;
        // The search resumes behind the match in the unchanged source, so inserted text is never
        // searched again: "aaa" with "aa" replaced by "b" becomes "ba", count 1.
        pos = hit + needle.size();
        ++count;
    }
    if (count) {
        result.append(m_str, pos, StdString::npos);
        m_str.swap(result);
    }
    return count;
}

template <typename Ch>
int CStringT<Ch>::Remove(Ch c) {
    const auto before = m_str.size();
    // std::remove only moves the kept characters forward; erase then cuts the leftover tail.
    m_str.erase(std::remove(m_str.begin(), m_str.end(), c), m_str.end());
    return static_cast<int>(before - m_str.size());
}

template <typename Ch>
int CStringT<Ch>::Insert(int index, const Ch* text) {
    if (index < 0) index = 0;
    if (index > GetLength()) index = GetLength();
    if (text) m_str.insert(static_cast<std::size_t>(index), text);
    return GetLength();
}

template <typename Ch>
int CStringT<Ch>::Delete(int index, int count) {
    if (index < 0) index = 0;
    // erase throws for an index beyond the end, hence the test; a count that runs past the end is
    // cut by erase itself.
    if (count > 0 && index < GetLength()) {
        m_str.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    }
    return GetLength();
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::TrimLeft() {
    std::size_t i = 0;
    while (i < m_str.size() && IsSpace(m_str[i])) ++i;
    m_str.erase(0, i);
    return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::TrimLeft(const Ch* chars) {
    // When every character is in the set, Prefix yields the full length and the string becomes
    // empty.
    if (chars && *chars) m_str.erase(0, Prefix(m_str.find_first_not_of(chars)));
    return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::TrimRight() {
    std::size_t n = m_str.size();
    while (n > 0 && IsSpace(m_str[n - 1])) --n;
    m_str.resize(n);
    return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::TrimRight(const Ch* chars) {
    if (chars && *chars) {
        const std::size_t last = m_str.find_last_not_of(chars);
        m_str.resize(last == StdString::npos ? 0 : last + 1);
    }
    return *this;
}

template <typename Ch>
void CStringT<Ch>::AssignOther(const YCHAR* text) {
    if (!text) {
        m_str.clear();
    } else if constexpr (std::is_same_v<Ch, wchar_t>) {
        m_str = platform::FromAnsi(text);
    } else {
        m_str = platform::ToAnsi(text);
    }
}

// The member bodies above are visible only here, so these two lines supply them to every user of
// the header. Another character type would fail to link.
template class CStringT<wchar_t>;
template class CStringT<char>;
