/*
 * Wraps a standard string in an interface with int positions that tolerates null text and
 * out-of-range indexes. Private helpers translate between the two worlds: Found turns npos into
 * -1, Prefix turns it into the full length, and Clamp makes a count fit. Text of the other
 * character width enters through AssignOther, which converts it. Formatting packs its arguments
 * into FormatArg values and passes them to the width's formatter. The conversion classes at the
 * end own their converted text, so their pointers last only as long as the object.
 */
#pragma once
// CString (wide, one code point per wchar_t) and CStringA (bytes: ANSI code
// page or UTF-8, as the caller decides), with the MFC member functions the
// shell uses. Format takes its arguments as a variadic template with the
// Windows conversion meanings; a CString argument passes directly.

#include <algorithm>
#include <compare>
#include <cstring>
#include <cwchar>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/WinDef.h"
#include "platform/string/Encoding.h"
#include "platform/string/FormatArg.h"

// m_str is the only state. It may contain NUL characters, which GetLength counts, but whatever
// passes through a plain character pointer stops at the first one.
template <typename Ch>
class CStringT {
public:
    using XCHAR = Ch;
    using PXSTR = Ch*;
    using PCXSTR = const Ch*;
    using YCHAR = std::conditional_t<std::is_same_v<Ch, wchar_t>, char, wchar_t>;
    using StdString = std::basic_string<Ch>;

    CStringT() = default;
    CStringT(const Ch* text) { Assign(text); }
    // Copies exactly length characters, NULs included, so text needs no terminator. Null text or a
    // length of 0 or less gives an empty string.
    CStringT(const Ch* text, int length) {
        if (text && length > 0) m_str.assign(text, static_cast<std::size_t>(length));
    }
    // Converting construction: narrow text is read in the ANSI code page.
    CStringT(const YCHAR* text) { AssignOther(text); }
    // Goes through a plain pointer, so the copy ends at the other string's first NUL.
    CStringT(const CStringT<YCHAR>& other) { AssignOther(other.GetString()); }
    // Explicit, so a character does not silently turn into a string. A repeat of 0 or less gives
    // an empty string.
    explicit CStringT(Ch c, int repeat = 1) {
        if (repeat > 0) m_str.assign(static_cast<std::size_t>(repeat), c);
    }
    explicit CStringT(const StdString& text) : m_str(text) {}
    explicit CStringT(StdString&& text) : m_str(std::move(text)) {}
    explicit CStringT(std::basic_string_view<Ch> text) : m_str(text) {}

    CStringT& operator=(const Ch* text) {
        Assign(text);
        return *this;
    }
    CStringT& operator=(const YCHAR* text) {
        AssignOther(text);
        return *this;
    }
    CStringT& operator=(const CStringT<YCHAR>& other) {
        AssignOther(other.GetString());
        return *this;
    }
    // Assigning a NUL character gives a string of length 1, not an empty one.
    CStringT& operator=(Ch c) {
        m_str.assign(1, c);
        return *this;
    }

    // Access.
    operator const Ch*() const { return m_str.c_str(); }
    // The pointer belongs to this string and may dangle after any change to it.
    const Ch* GetString() const { return m_str.c_str(); }
    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    // An index outside the text, including one equal to the length, reads as NUL.
    Ch GetAt(int index) const { return InRange(index) ? m_str[static_cast<std::size_t>(index)] : Ch(0); }
    void SetAt(int index, Ch c) {
        if (InRange(index)) m_str[static_cast<std::size_t>(index)] = c;
    }
    Ch operator[](int index) const { return GetAt(index); }
    const StdString& Std() const { return m_str; }
    std::basic_string_view<Ch> View() const { return m_str; }

    // Raw buffer: GetBuffer(n) guarantees room for n characters plus the
    // terminator; ReleaseBuffer(-1) takes the length up to the first NUL.
    Ch* GetBuffer() { return m_str.data(); }
    // Grows the length itself, not just the capacity, because only characters within the length
    // may be written. Until ReleaseBuffer is called, the string reports the larger length: "abc"
    // after GetBuffer(10) has length 10, and ReleaseBuffer() brings it back to 3 if nothing was
    // written. It does not shorten the text.
    Ch* GetBuffer(int minLength) {
        if (minLength > GetLength()) m_str.resize(static_cast<std::size_t>(minLength));
        return m_str.data();
    }
    // Unlike GetBuffer(n), this also cuts longer text down to length.
    Ch* GetBufferSetLength(int length) {
        m_str.resize(static_cast<std::size_t>(length < 0 ? 0 : length));
        return m_str.data();
    }
    void ReleaseBuffer(int newLength = -1) {
        if (newLength < 0) {
            newLength = static_cast<int>(std::char_traits<Ch>::length(m_str.c_str()));
        }
        // Releasing can only shorten: characters beyond the current length were never part of the
        // buffer.
        if (newLength > GetLength()) newLength = GetLength();
        m_str.resize(static_cast<std::size_t>(newLength));
    }
    void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }
    // Reserves capacity only; the length stays as it is.
    void Preallocate(int length) {
        if (length > 0) m_str.reserve(static_cast<std::size_t>(length));
    }

    // Appending.
    CStringT& operator+=(const CStringT& other) {
        m_str += other.m_str;
        return *this;
    }
    CStringT& operator+=(const Ch* text) {
        if (text) m_str += text;
        return *this;
    }
    // Converts into a temporary first; null text appends nothing.
    CStringT& operator+=(const YCHAR* text) { return *this += CStringT(text); }
    CStringT& operator+=(Ch c) {
        m_str.push_back(c);
        return *this;
    }
    void Append(const Ch* text) { *this += text; }
    void Append(const Ch* text, int length) {
        if (text && length > 0) m_str.append(text, static_cast<std::size_t>(length));
    }
    void Append(const CStringT& other) { m_str += other.m_str; }
    void AppendChar(Ch c) { m_str.push_back(c); }

    // Comparison.
    int Compare(const Ch* text) const { return Sign(m_str.compare(text ? text : EmptyText())); }
    int CompareNoCase(const Ch* text) const;
    // An ordinal comparison: no locale rules are applied.
    int Collate(const Ch* text) const { return Compare(text); }

    // Searching; positions are character indexes, -1 when not found.
    int Find(Ch c, int start = 0) const { return Found(start < 0 || start > GetLength() ? npos() : m_str.find(c, static_cast<std::size_t>(start))); }
    // A start equal to the length is allowed, and an empty text is found there.
    int Find(const Ch* text, int start = 0) const {
        if (!text || start < 0 || start > GetLength()) return -1;
        return Found(m_str.find(text, static_cast<std::size_t>(start)));
    }
    int ReverseFind(Ch c) const { return Found(m_str.rfind(c)); }
    int FindOneOf(const Ch* chars) const { return chars ? Found(m_str.find_first_of(chars)) : -1; }

    // Extraction; out-of-range arguments are clamped.
    CStringT Left(int count) const { return CStringT(m_str.substr(0, Clamp(count))); }
    // Clamp keeps n within the length, so the subtraction cannot wrap: Right(9) of "hello" gives n
    // = 5 and returns the whole text.
    CStringT Right(int count) const {
        const std::size_t n = Clamp(count);
        return CStringT(m_str.substr(m_str.size() - n));
    }
    CStringT Mid(int first) const { return Mid(first, GetLength()); }
    // A negative first moves to 0 without reducing count, so Mid(-2, 3) returns the first three
    // characters. Clamp limits count to the full length, and substr cuts it to what remains:
    // Mid(3, 9) of "hello" returns "lo".
    CStringT Mid(int first, int count) const {
        if (first < 0) first = 0;
        if (first >= GetLength()) return CStringT();
        return CStringT(m_str.substr(static_cast<std::size_t>(first), Clamp(count)));
    }
    // The leading run of characters from the set. If no other character occurs, the whole text is
    // returned; a null set matches nothing.
    CStringT SpanIncluding(const Ch* chars) const {
        return chars ? Left(static_cast<int>(Prefix(m_str.find_first_not_of(chars)))) : CStringT();
    }
    // The leading part before any character of the set; a null set excludes nothing, so the whole
    // text is returned.
    CStringT SpanExcluding(const Ch* chars) const {
        return chars ? Left(static_cast<int>(Prefix(m_str.find_first_of(chars)))) : *this;
    }
    // Next token after start, skipping leading delimiters; start becomes -1
    // after the last token.
    CStringT Tokenize(const Ch* delimiters, int& start) const;

    // Changing in place; the counting functions return what they changed.
    CStringT& MakeUpper();
    CStringT& MakeLower();
    CStringT& MakeReverse() {
        std::reverse(m_str.begin(), m_str.end());
        return *this;
    }
    int Replace(Ch from, Ch to);
    int Replace(const Ch* from, const Ch* to);
    int Remove(Ch c);
    // The character travels as terminated text, so inserting a NUL changes nothing.
    int Insert(int index, Ch c) { return Insert(index, CStringT(c).GetString()); }
    int Insert(int index, const Ch* text);
    int Delete(int index, int count = 1);
    // The right end goes first, so erasing at the left has fewer characters to shift.
    CStringT& Trim() { return TrimRight().TrimLeft(); }
    CStringT& Trim(Ch c) { return TrimRight(c).TrimLeft(c); }
    CStringT& Trim(const Ch* chars) { return TrimRight(chars).TrimLeft(chars); }
    CStringT& TrimLeft();
    CStringT& TrimLeft(Ch c) {
        // A set of one character plus terminator. For a NUL character the set is empty and nothing
        // is trimmed.
        const Ch set[2] = {c, 0};
        return TrimLeft(set);
    }
    CStringT& TrimLeft(const Ch* chars);
    CStringT& TrimRight();
    CStringT& TrimRight(Ch c) {
        const Ch set[2] = {c, 0};
        return TrimRight(set);
    }
    CStringT& TrimRight(const Ch* chars);

    // printf-style formatting (see FormatArg.h for the conversions).
    template <typename... Args>
    void Format(const Ch* format, const Args&... args) {
        // The full result is built before the assignment, so the string may appear among its own
        // arguments.
        m_str = FormatText(format, args...);
    }
    template <typename... Args>
    void AppendFormat(const Ch* format, const Args&... args) {
        m_str += FormatText(format, args...);
    }

    // Compares the full contents, including anything after an embedded NUL.
    friend bool operator==(const CStringT& a, const CStringT& b) { return a.m_str == b.m_str; }
    // Walks both texts together and stops at the first difference, so that
    // the usual test of a name against many literals reads no literal to
    // its end.
    friend bool operator==(const CStringT& a, const Ch* b) {
        if (!b) b = EmptyText();
        const Ch* text = a.m_str.data();
        const std::size_t length = a.m_str.size();
        // Stopping at a NUL in b keeps the loop inside b when it is the shorter text. It also
        // means that a string with an embedded NUL equals no plain text.
        for (std::size_t i = 0; i < length; ++i) {
            if (text[i] != b[i] || b[i] == Ch{}) return false;
        }
        // Readable because the loop met no terminator before this position. It rejects a longer b:
        // "ab" against "abc" finds 'c' here.
        return b[length] == Ch{};
    }
    // Orders by character value, so case matters.
    friend std::strong_ordering operator<=>(const CStringT& a, const CStringT& b) { return a.m_str <=> b.m_str; }

    friend CStringT operator+(const CStringT& a, const CStringT& b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(const CStringT& a, const Ch* b) {
        CStringT r(a);
        r += b;
        return r;
    }
    // A null pointer counts as empty text on either side.
    friend CStringT operator+(const Ch* a, const CStringT& b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(const CStringT& a, Ch b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(Ch a, const CStringT& b) {
        CStringT r(a);
        r += b;
        return r;
    }

    // Chosen over the generic template for string arguments. The result only borrows the string's
    // buffer, so the string must outlive it and stay unchanged.
    friend platform::FormatArg MakeFormatArg(const CStringT& s) { return platform::MakeFormatArg(s.GetString()); }

private:
    static const Ch* EmptyText() {
        static const Ch empty[1] = {0};
        return empty;
    }
    // The standard compare promises only the sign of its result, so it is reduced to -1, 0 or 1.
    static int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
    static std::size_t npos() { return StdString::npos; }
    static int Found(std::size_t pos) { return pos == StdString::npos ? -1 : static_cast<int>(pos); }
    std::size_t Prefix(std::size_t pos) const { return pos == StdString::npos ? m_str.size() : pos; }
    bool InRange(int index) const { return index >= 0 && index < GetLength(); }
    // The negative test must precede the cast, which would turn -1 into a huge size.
    std::size_t Clamp(int count) const {
        if (count < 0) return 0;
        return static_cast<std::size_t>(count) > m_str.size() ? m_str.size() : static_cast<std::size_t>(count);
    }
    // The standard assign requires a non-null pointer, so null is handled apart and empties the
    // string.
    void Assign(const Ch* text) {
        if (text) {
            m_str.assign(text);
        } else {
            m_str.clear();
        }
    }
    void AssignOther(const YCHAR* text);

    // The argument list holds pointers into the caller's strings, valid throughout this call
    // because the arguments are held by reference.
    template <typename... Args>
    static StdString FormatText(const Ch* format, const Args&... args) {
        using platform::MakeFormatArg;
        // The extra element keeps the array from having zero length when there are no arguments;
        // the count passed on leaves it out.
        const platform::FormatArg list[sizeof...(Args) + 1] = {MakeFormatArg(args)..., platform::FormatArg()};
        if constexpr (std::is_same_v<Ch, wchar_t>) {
            return platform::FormatWide(format, list, sizeof...(Args));
        } else {
            return platform::FormatNarrow(format, list, sizeof...(Args));
        }
    }

    StdString m_str;
};

using CString = CStringT<wchar_t>;
using CStringW = CStringT<wchar_t>;
using CStringA = CStringT<char>;

// Stops each including file from instantiating the class itself; String.cpp holds the one copy.
extern template class CStringT<wchar_t>;
extern template class CStringT<char>;

// Hashes the same contents that operator== between two strings compares, so equal strings hash
// alike, as unordered containers require.
template <typename Ch>
struct std::hash<CStringT<Ch>> {
    std::size_t operator()(const CStringT<Ch>& s) const noexcept { return std::hash<std::basic_string<Ch>>()(s.Std()); }
};

// ATL-style conversion helpers: construct from a string, use as a pointer.
// A code page may be given (CP_ACP by default; CP_UTF8 for UTF-8).
class CW2A {
public:
    // m_null records a null input so that it comes back as null, not as empty text. A pointer
    // taken from a temporary dies with it at the end of the full expression; name the object to
    // keep the pointer longer.
    explicit CW2A(const wchar_t* text, UINT codePage = CP_ACP)
        : m_text(text ? platform::ToCodePage(text, codePage) : std::string()), m_null(!text) {}
    operator const char*() const { return m_null ? nullptr : m_text.c_str(); }
    operator char*() { return m_null ? nullptr : m_text.data(); }

private:
    std::string m_text;
    bool m_null;
};

class CA2W {
public:
    // Here the code page describes the incoming bytes.
    explicit CA2W(const char* text, UINT codePage = CP_ACP)
        : m_text(text ? platform::FromCodePage(text, codePage) : std::wstring()), m_null(!text) {}
    operator const wchar_t*() const { return m_null ? nullptr : m_text.c_str(); }
    operator wchar_t*() { return m_null ? nullptr : m_text.data(); }

private:
    std::wstring m_text;
    bool m_null;
};

using CT2A = CW2A;
using CT2CA = CW2A;
using CW2CA = CW2A;
using CA2T = CA2W;
using CA2CT = CA2W;
using CA2CW = CA2W;
