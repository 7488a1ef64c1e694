#pragma once
// String helpers shared by every part of the shell: splitting, conversions,
// backslash escapes, masked server addresses for display and logs, and
// formatting into a CString.

#include <string>
#include <string_view>
#include <vector>

#include "platform/string/String.h"

// Splits like repeated reading of lines ended by the delimiter: a delimiter at
// the very end gives no empty last piece, an empty text gives no pieces, and a
// delimiter at the start gives an empty first piece.
std::vector<std::string> SplitString(const std::string& text, char delimiter);

// Splits at every occurrence of the delimiter; when maxCount is above 0 at most
// maxCount pieces are made and the last one holds the rest of the text. A text
// without the delimiter gives one piece (possibly empty); a delimiter at the
// end gives an empty last piece. An empty delimiter gives the whole text.
std::vector<CString> SplitCString(const CString& text, const CString& delimiter, int maxCount);

// Converts zero-terminated UTF-8 text; invalid sequences become U+FFFD.
// Always returns 1.
int Utf8ToCString(const char* text, CString& out);

// Converts to the ANSI code page; characters without a mapping become "?".
// The result ends at the first NUL. Returns false only when the conversion
// fails, leaving the output unchanged.
bool WideToAnsi(const std::wstring& text, std::string& out);

// Replaces the escapes \" \' \\ \n \r \t; any other backslash is copied.
std::string UnescapeText(const std::string& text);
// The same into out, reusing its storage.
void UnescapeTextInto(std::string_view text, std::string& out);

// Hides part of a server address. A host name keeps its scheme, first label,
// dots and port; every other character becomes "*". A numeric address has the
// digits before its second "." starred.
CString MaskAddress(const CString& address);

template <typename... Args>
CString FormatCString(const wchar_t* format, const Args&... args) {
    CString text;
    text.Format(format, args...);
    return text;
}
