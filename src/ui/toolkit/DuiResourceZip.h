#pragma once
// The package zip, read from one block of memory with minizip: open, find a
// member by path ignoring case ("\" and "/" alike), unzip a member into a
// buffer, close. The member names are indexed once when the zip opens. UI
// thread only.

#include <cstdint>
#include <map>
#include <vector>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

class DuiResourceZip {
public:
    struct Member {
        std::uint64_t directoryOffset = 0;  // where minizip finds it again
        std::uint64_t fileNumber = 0;
        std::uint64_t size = 0;  // uncompressed bytes
    };

    DuiResourceZip() = default;
    ~DuiResourceZip();
    DuiResourceZip(const DuiResourceZip&) = delete;
    DuiResourceZip& operator=(const DuiResourceZip&) = delete;

    // Takes the bytes of a zip file (an open zip is closed first); false when
    // they hold no zip.
    bool Open(std::vector<BYTE> bytes);
    // False when the zip library reports a failure while closing.
    bool Close();
    bool IsOpen() const { return m_zip != nullptr; }
    // Tells one opening of a package from every other in this process (0
    // while none is open): a member's bytes do not change within one.
    std::uint64_t Generation() const { return m_generation; }

    bool Find(const CString& path, Member& member) const;
    bool Contains(const CString& path) const;
    // Unzips the member into exactly `size` bytes: 0 (UNZ_OK) or the zip
    // library's error, also for a member shorter than its directory says or
    // one whose checksum does not match.
    int Unzip(const Member& member, BYTE* buffer, std::size_t size);

    // The key under which a member path is compared: "/" separators, case
    // folded.
    static CString MemberKey(const CString& path);

    // The read position of minizip in the package bytes.
    struct MemoryStream {
        const BYTE* data = nullptr;
        std::size_t size = 0;
        std::size_t position = 0;
    };

private:
    void IndexMembers();

    std::vector<BYTE> m_bytes;  // backs the zip while it is open
    MemoryStream m_stream;
    void* m_zip = nullptr;  // unzFile
    std::map<CString, Member> m_members;
    std::uint64_t m_generation = 0;
};
