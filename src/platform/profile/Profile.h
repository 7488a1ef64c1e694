#pragma once
// The Windows profile calls over ini files.
//
// Section and key names compare ignoring case; values are trimmed of
// surrounding blanks and one pair of surrounding double quotes is removed on
// read. A file that starts with FF FE is UTF-16LE and stays so; any other file
// is in the ANSI code page, as is a file these calls create. Comments and
// lines a write does not touch are kept byte for byte, line ends included; a
// line it writes ends as the file's first line does (LF or CRLF; CRLF in a
// new file). A write costs what it reads and writes: one scan of the file
// finds the lines it changes.
//
// Every write is a read-modify-write under an exclusive lock on the file's
// folder (shared with other processes through flock) and replaces the file
// by rename of a complete copy, so a reader, here or in another process,
// always sees a whole file. A write that would leave the file larger than
// its reads accept is refused (ERROR_FILE_TOO_LARGE) and the file kept as it
// was, with a line to the refusal log. The file's path goes through
// ResolvePath.
//
// A file is read and parsed once per version: a read finds the version it
// parsed last while the file keeps its identity (inode, size and times),
// once that version is settled (platform::IsSettledVersion: stamped more
// than twice its file system's stamp step before a read, so that no later
// change can keep its times); before then, a read finding the same identity
// reads the file and compares it with a digest of the version's bytes, and
// parses it afresh only when they differ. A write leaves its own next read
// current: it edits the parsed text of the version it replaced as it edits
// the file (parsing the text it read when none was kept), and keeps that
// for the version it wrote, vouched for by the digest of what it wrote. A write, here or outside, is seen by the next
// read, as long as the file's stamps come from this machine's clock.

#include <cstddef>

#include "platform/base/WinDef.h"
#include "platform/file/BoundedFile.h"

// An ini file larger than this is not one of ours: it is neither read nor
// written (reads give the defaults, writes fail).
inline constexpr std::size_t kMaxProfileFileBytes = platform::kMaxReadFileBytes;

// The value of the key, copied with at most size - 1 characters and a
// terminator; the count copied is returned (size - 1 when cut). A missing
// key gives the default with its trailing blanks removed (NULL = "").
// A NULL section lists the section names, a NULL key the section's key
// names: each string with its terminator and one more terminator at the
// end; when they do not fit, the list is cut, ends in two terminators and
// size - 2 is returned.
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName);
// The value read as an unsigned integer: leading blanks, a sign, digits (or
// 0x hexadecimal), stopping at the first other character; a negative number
// wraps ("-1" gives 4294967295). A missing key or an empty value gives the
// default; a value without digits gives 0.
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
// The section's "key=value" strings, listed and cut as the name lists above.
DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName);
// Sets the key (creating the section and the file as needed); a NULL value
// deletes the key, a NULL key deletes the section. A NULL section or file
// name fails.
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);

// Where a write refused to keep its file readable says why (the program's
// log sets it at its start); nothing is said while none is set.
void SetProfileRefusalLog(void (*log)(LPCWSTR text));

// While one lives, every read reads and parses its file anew, as it would
// with nothing kept: tests compare the two.
class ProfileCacheBypassForTesting {
public:
    ProfileCacheBypassForTesting();
    ~ProfileCacheBypassForTesting();
    ProfileCacheBypassForTesting(const ProfileCacheBypassForTesting&) = delete;
    ProfileCacheBypassForTesting& operator=(const ProfileCacheBypassForTesting&) = delete;
};

// While one lives, reads and writes take `maxBytes` for the bound of an ini
// file: tests show the bound with small files.
class ProfileBoundForTesting {
public:
    explicit ProfileBoundForTesting(std::size_t maxBytes);
    ~ProfileBoundForTesting();
    ProfileBoundForTesting(const ProfileBoundForTesting&) = delete;
    ProfileBoundForTesting& operator=(const ProfileBoundForTesting&) = delete;

private:
    std::size_t m_previous = 0;
};

inline DWORD GetPrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                                     DWORD size, LPCWSTR fileName) {
    return GetPrivateProfileStringW(section, key, defaultValue, buffer, size, fileName);
}
inline UINT GetPrivateProfileInt(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
    return GetPrivateProfileIntW(section, key, defaultValue, fileName);
}
inline DWORD GetPrivateProfileSection(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName) {
    return GetPrivateProfileSectionW(section, buffer, size, fileName);
}
inline BOOL WritePrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
    return WritePrivateProfileStringW(section, key, value, fileName);
}
