#pragma once
// Text conversions between the shell's wide strings (wchar_t, one code point
// per unit), UTF-8, UTF-16 and the ANSI code page. The ANSI code page is a
// process setting (default CP950) because bytes in it are hashed and sent to
// servers. No conversion throws: invalid input becomes U+FFFD (Unicode
// targets) or '?' (ANSI targets).

#include <string>
#include <string_view>

#include "platform/base/WinDef.h"

namespace platform {

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view bytes);
// The same into out, which has room for bytes.size() characters (never more
// are made); gives how many were written.
std::size_t FromUtf8Into(std::string_view bytes, wchar_t* out);
// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);
// The common case of CJK text: a lead byte E1..EC or EE..EF and two
// continuation bytes is always a valid character (E0 and ED need their own
// range checks and take the general path).
inline bool IsPlainThreeByteSequence(std::string_view bytes, std::size_t i) {
    if (i + 2 >= bytes.size()) {
        return false;
    }
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    return b0 >= 0xE1 && b0 <= 0xEF && b0 != 0xED && (static_cast<unsigned char>(bytes[i + 1]) & 0xC0) == 0x80 &&
           (static_cast<unsigned char>(bytes[i + 2]) & 0xC0) == 0x80;
}
// Moves i past the UTF-8 sequence that starts at bytes[i]. False when that
// sequence is not valid (i then stands past its bad bytes).
bool SkipUtf8Sequence(std::string_view bytes, std::size_t& i);

std::u16string ToUtf16(std::wstring_view text);
std::wstring FromUtf16(std::u16string_view units);
// UTF-16LE byte layouts, as files and binary blocks hold them.
std::string ToUtf16LeBytes(std::wstring_view text);
std::wstring FromUtf16LeBytes(const void* bytes, std::size_t byteCount);

// The ANSI code page, by iconv name ("CP950"); an unknown name is refused.
bool SetAnsiCodePage(const std::string& iconvName);
std::string GetAnsiCodePage();
std::string ToAnsi(std::wstring_view text);
std::wstring FromAnsi(std::string_view bytes);

// Conversion by Windows code-page number (CP_ACP, CP_UTF8, or a number such
// as 950 or 936 that maps to an iconv name).
std::string ToCodePage(std::wstring_view text, UINT codePage);
std::wstring FromCodePage(std::string_view bytes, UINT codePage);

}  // namespace platform

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

// Windows conversion calls. Counts are in bytes and in wchar_t units; a
// length of -1 means "up to and including the terminator"; a zero output size
// asks for the needed size.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes, LPWSTR target, int targetChars);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceChars, LPSTR target, int targetBytes,
                        LPCSTR defaultChar, BOOL* usedDefaultChar);
