/*
 * Lets minizip read a zip held in one memory block: a set of callbacks stands in for file access,
 * and the stream they share is a position in that block. Open installs the callbacks, indexes the
 * member names once and numbers the opening. Find and Contains then answer from the index alone,
 * while Unzip goes back to minizip with the place that Find handed out. Unzip moves the one stream
 * and minizip's current member, so two calls on one object must not overlap.
 */
#include "ui/toolkit/DuiResourceZip.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <string>

#include "platform/file/Path.h"
#include "platform/string/Encoding.h"

namespace {

// More members than any package holds; the rest of a larger zip is not
// indexed.
constexpr std::size_t kMaxMembers = 65536;
// Longest member name read from the zip directory.
constexpr uLong kMaxNameBytes = 1024;
// Zip flag: the member name is UTF-8.
constexpr uLong kUtf8NameFlag = 0x800;

using Stream = DuiResourceZip::MemoryStream;

voidpf ZCALLBACK OpenMemory(voidpf opaque, const void*, int) {
    return opaque;
}

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* memory = static_cast<Stream*>(stream);
    // The min keeps this unsigned subtraction from wrapping should the position lie past the size.
    // With 10 bytes and position 8, a request for 5 copies 2 and returns 2.
    const std::size_t available = memory->size - std::min(memory->position, memory->size);
    const std::size_t count = std::min<std::size_t>(size, available);
    if (count == 0) {
        return 0;  // also for an empty package, whose data pointer is null
    }
    std::memcpy(buffer, memory->data + memory->position, count);
    memory->position += count;
    return static_cast<uLong>(count);
}

uLong ZCALLBACK WriteMemory(voidpf, voidpf, const void*, uLong) {
    return 0;  // the package is read only
}

ZPOS64_T ZCALLBACK TellMemory(voidpf, voidpf stream) {
    return static_cast<Stream*>(stream)->position;
}

long ZCALLBACK SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* memory = static_cast<Stream*>(stream);
    ZPOS64_T base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
        base = memory->position;
    } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
        base = memory->size;
    } else if (origin != ZLIB_FILEFUNC_SEEK_SET) {
        return -1;
    }
    // Two comparisons instead of one sum, so that a huge offset cannot wrap around and pass. With
    // size 100 and the base at the end, only offset 0 is accepted; a negative offset arrives as a
    // huge unsigned one and is refused. The end itself is a valid position.
    if (offset > memory->size || base > memory->size - offset) {
        return -1;
    }
    memory->position = static_cast<std::size_t>(base + offset);
    return 0;
}

int ZCALLBACK CloseMemory(voidpf, voidpf) {
    return 0;
}

int ZCALLBACK ErrorMemory(voidpf, voidpf) {
    return 0;
}

CString MemberName(const std::string& bytes, uLong flags) {
    // Some zips hold UTF-8 names without setting the flag, so valid UTF-8 is taken as such and
    // only the rest is read as ANSI. Plain ASCII names pass the first test.
    if ((flags & kUtf8NameFlag) != 0 || platform::IsValidUtf8(bytes)) {
        return CString(platform::FromUtf8(bytes).c_str());
    }
    return CString(platform::FromAnsi(bytes).c_str());
}

}  // namespace

DuiResourceZip::~DuiResourceZip() {
    Close();
}

bool DuiResourceZip::Open(std::vector<BYTE> bytes) {
    Close();
    if (bytes.empty()) {
        return false;
    }
    m_bytes = std::move(bytes);
    // The stream points into m_bytes, so it is set after the move, and m_bytes must not be resized
    // while the zip is open.
    m_stream = MemoryStream{m_bytes.data(), m_bytes.size(), 0};

    zlib_filefunc64_def functions{};
    functions.zopen64_file = OpenMemory;
    functions.zread_file = ReadMemory;
    functions.zwrite_file = WriteMemory;
    functions.ztell64_file = TellMemory;
    functions.zseek64_file = SeekMemory;
    functions.zclose_file = CloseMemory;
    functions.zerror_file = ErrorMemory;
    // minizip keeps this address and OpenMemory returns it as the stream, so m_stream must stay in
    // place until unzClose.
    functions.opaque = &m_stream;
    m_zip = unzOpen2_64("package", &functions);
    if (!m_zip) {
        m_bytes.clear();
        return false;
    }
    IndexMembers();
    static std::atomic<std::uint64_t> openings{0};
    // The counter is shared by all objects and incremented before use, so the first opening gets 1
    // and 0 stays free to mean that none is open.
    m_generation = ++openings;
    return true;
}

bool DuiResourceZip::Close() {
    int result = UNZ_OK;
    if (m_zip) {
        // Comes before the bytes and the stream are reset, because minizip may still call back
        // into them while closing.
        result = unzClose(static_cast<unzFile>(m_zip));
        m_zip = nullptr;
    }
    m_members.clear();
    m_generation = 0;
    m_bytes.clear();
    m_stream = MemoryStream();
    return result == UNZ_OK;
}

void DuiResourceZip::IndexMembers() {
    unzFile zip = static_cast<unzFile>(m_zip);
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK && m_members.size() < kMaxMembers;
         status = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        // minizip leaves a name that fills the buffer unterminated, hence the bounded strnlen
        // below. A name longer than the limit is indexed under its first 1024 bytes.
        char name[kMaxNameBytes + 1] = {};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) {
            continue;
        }
        unz64_file_pos position{};
        if (unzGetFilePos64(zip, &position) != UNZ_OK) {
            continue;
        }
        const std::string bytes(name, strnlen(name, kMaxNameBytes));
        Member member;
        member.directoryOffset = position.pos_in_zip_directory;
        member.fileNumber = position.num_of_file;
        member.size = info.uncompressed_size;
        m_members.emplace(MemberKey(MemberName(bytes, info.flag)), member);  // the first of a name wins
    }
}

bool DuiResourceZip::Find(const CString& path, Member& member) const {
    const auto found = m_members.find(MemberKey(path));
    if (found == m_members.end()) {
        return false;
    }
    member = found->second;
    return true;
}

bool DuiResourceZip::Contains(const CString& path) const {
    return m_members.count(MemberKey(path)) != 0;
}

int DuiResourceZip::Unzip(const Member& member, BYTE* buffer, std::size_t size) {
    unzFile zip = static_cast<unzFile>(m_zip);
    if (!zip) {
        return UNZ_PARAMERROR;
    }
    unz64_file_pos position{member.directoryOffset, member.fileNumber};
    int status = unzGoToFilePos64(zip, &position);
    if (status != UNZ_OK) {
        return status;
    }
    status = unzOpenCurrentFile(zip);
    if (status != UNZ_OK) {
        return status;
    }
    std::size_t done = 0;
    while (done < size) {
        // The read call returns its count as an int, so each request is held to 1 MiB; a member of
        // 2.5 MiB takes at least three rounds.
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(size - done, 1u << 20));
        const int read = unzReadCurrentFile(zip, buffer + done, chunk);
        if (read <= 0) {
            unzCloseCurrentFile(zip);
            // A read of 0 here means that the data ended before `size` bytes came, which minizip
            // itself does not report as an error.
            return read < 0 ? read : UNZ_BADZIPFILE;
        }
        done += static_cast<std::size_t>(read);
    }
    // minizip compares the checksum at this close, and only once the whole member was read. So
    // `size` should be the member's full size, and the buffer counts only when the result is
    // UNZ_OK.
    return unzCloseCurrentFile(zip);
}

CString DuiResourceZip::MemberKey(const CString& path) {
    CString key = path;
    key.Replace(L'\\', L'/');
    for (int i = 0; i < key.GetLength(); ++i) {
        key.SetAt(i, platform::FoldCase(key[i]));
    }
    return key;
}
