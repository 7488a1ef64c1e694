/*
 * Writes a minidump of another process from its proc files and ptrace, and reads the exception
 * record back out of such a file. WriteMinidump first copies what it needs from the process,
 * keeping threads stopped only for that time, then builds the dump in a Blob and writes it to
 * disk. Offsets within the Blob are the file offsets the format stores, so data is appended before
 * the record that points at it. Field positions are literal numbers and must match the format's
 * packed layout.
 */
#include "platform/system/MiniDump.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

namespace platform {
namespace {

// Stream types and constants of the format.
constexpr uint32_t kSignature = 0x504d444d;  // "MDMP"
constexpr uint32_t kVersion = 0xa793;
constexpr uint32_t kThreadListStream = 3;
constexpr uint32_t kModuleListStream = 4;
constexpr uint32_t kMemoryListStream = 5;
constexpr uint32_t kExceptionStream = 6;
constexpr uint32_t kSystemInfoStream = 7;
constexpr uint32_t kLinuxProcStatus = 0x47670004;
constexpr uint32_t kLinuxCmdLine = 0x47670006;
constexpr uint32_t kLinuxAuxv = 0x47670008;
constexpr uint32_t kLinuxMaps = 0x47670009;
constexpr uint16_t kArchAmd64 = 9;
constexpr uint32_t kPlatformLinux = 0x8201;
constexpr uint32_t kCvSignatureElf = 0x4c457042;  // "BpEL"
constexpr uint32_t kContextAmd64 = 0x00100000;
// Floating-point state is not flagged, because AppendContext leaves that part of the record zero.
constexpr uint32_t kContextFlags = kContextAmd64 | 0x1 | 0x2 | 0x4;  // control, integer, segments
constexpr size_t kContextSize = 1232;
constexpr uint64_t kStackBelowSp = 128;  // the red zone
// Counted upwards from just below the stack pointer, so a deeper stack loses its oldest frames.
constexpr uint64_t kStackLimit = 256 * 1024;

struct Registers {
    uint64_t rax = 0, rcx = 0, rdx = 0, rbx = 0, rsp = 0, rbp = 0, rsi = 0, rdi = 0;
    uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
    uint64_t rip = 0, eflags = 0;
    uint16_t cs = 0, ds = 0, es = 0, fs = 0, gs = 0, ss = 0;
};

// One line of the maps file: the addresses from start up to but not including end, and the file
// offset that is mapped at start.
struct Mapping {
    uint64_t start = 0, end = 0, offset = 0, inode = 0;
    std::string perms, path;
};

// A thread's state, copied so that it outlives the stop. The registers stay zero when they cannot
// be read and the stack stays empty when no memory could be; the thread is listed in the dump all
// the same.
struct ThreadInfo {
    pid_t tid = 0;
    Registers regs;
    uint64_t stackStart = 0;
    std::vector<uint8_t> stack;
};

// Consecutive mappings of one file, merged into a single address range. An empty buildId means
// that none was found in the file.
struct Module {
    uint64_t base = 0, end = 0;
    std::string path;
    std::vector<uint8_t> buildId;
};

// The dump under construction: little-endian, packed as the format lays out.
class Blob {
public:
    // The size is also the offset of whatever is appended next. The format stores offsets in 32
    // bits, so a dump has to stay below 4 GiB.
    uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
    // Pads with zeros up to a multiple of the argument, which must not be 0: from 13 bytes,
    // Align(8) goes to 16.
    void Align(size_t to) {
        while (bytes_.size() % to != 0)
            bytes_.push_back(0);
    }
    // Returns an offset and not a pointer, since later growth may move the buffer. The new bytes
    // are zero, so record fields that are not filled in read as 0.
    uint32_t Reserve(size_t count) {
        const uint32_t at = Size();
        bytes_.resize(bytes_.size() + count, 0);
        return at;
    }
    uint32_t Append(const void* data, size_t count) {
        const uint32_t at = Reserve(count);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (count != 0)
            std::memcpy(bytes_.data() + at, data, count);
        return at;
    }
    // Overwrites bytes that must already be reserved; it never grows the buffer. T sets the width
    // of the field, so callers name it explicitly. Copying with memcpy permits unaligned fields,
    // such as the 64-bit stack address in a thread entry.
    template <typename T>
    void Put(uint32_t at, T value) {
        std::memcpy(bytes_.data() + at, &value, sizeof(T));
    }
    // MINIDUMP_STRING: byte length, UTF-16 units, a terminating zero unit.
    uint32_t AppendString(const std::string& utf8) {
        std::u16string units;
        for (size_t i = 0; i < utf8.size();) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            uint32_t cp = c;
            size_t len = 1;
            if (c >= 0xf0 && i + 3 < utf8.size() + 0) {
                cp = ((c & 0x07u) << 18) | ((utf8[i + 1] & 0x3fu) << 12) | ((utf8[i + 2] & 0x3fu) << 6) |
                     (utf8[i + 3] & 0x3fu);
                len = 4;
            } else if (c >= 0xe0 && i + 2 < utf8.size()) {
                cp = ((c & 0x0fu) << 12) | ((utf8[i + 1] & 0x3fu) << 6) | (utf8[i + 2] & 0x3fu);
                len = 3;
            } else if (c >= 0xc0 && i + 1 < utf8.size()) {
                // The bytes 0xC3 0xA9 give (0x03 << 6) | 0x29 = 0xE9.
                cp = ((c & 0x1fu) << 6) | (utf8[i + 1] & 0x3fu);
                len = 2;
            }
            i += len;
            if (cp >= 0x10000) {
                // Code points above 0xFFFF need a surrogate pair: 0x1F600 leaves 0xF600, which
                // splits into 0xD83D and 0xDE00.
                cp -= 0x10000;
                units.push_back(static_cast<char16_t>(0xd800 + (cp >> 10)));
                units.push_back(static_cast<char16_t>(0xdc00 + (cp & 0x3ff)));
            } else {
                units.push_back(static_cast<char16_t>(cp));
            }
        }
        Align(4);
        // The stored length leaves out the terminator, which Reserve has already zeroed: "ab"
        // records 4 and takes 4 + 4 + 2 = 10 bytes.
        const uint32_t at = Reserve(4 + units.size() * 2 + 2);
        Put<uint32_t>(at, static_cast<uint32_t>(units.size() * 2));
        for (size_t i = 0; i < units.size(); ++i)
            Put<uint16_t>(at + 4 + static_cast<uint32_t>(i * 2), units[i]);
        return at;
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Reads to the end instead of asking for the size first, because proc files report a size of 0. A
// file that cannot be opened gives an empty string, just like an empty file.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<Mapping> ParseMaps(const std::string& text) {
    std::vector<Mapping> maps;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        Mapping m;
        char perms[8] = {};
        unsigned long long start = 0, end = 0, offset = 0, inode = 0;
        int pathAt = 0;
        // A usable line converts five fields; the device is skipped by %*s, and %n does not count.
        // The blank before %n eats the padding, so pathAt is the position of the path's first
        // character, or the end of the line for a mapping without a name.
        if (std::sscanf(line.c_str(), "%llx-%llx %7s %llx %*s %llu %n", &start, &end, perms, &offset, &inode,
                        &pathAt) < 5) {
            continue;
        }
        m.start = start;
        m.end = end;
        m.offset = offset;
        m.inode = inode;
        m.perms = perms;
        if (pathAt > 0 && static_cast<size_t>(pathAt) <= line.size())
            m.path = line.substr(pathAt);
        maps.push_back(m);
    }
    return maps;
}

// The GNU build id of an ELF file on disk, from its note segments.
std::vector<uint8_t> ElfBuildId(const std::string& path) {
    std::vector<uint8_t> id;
    const std::string file = ReadWholeFile(path);
    if (file.size() < sizeof(Elf64_Ehdr) || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0)
        return id;
    Elf64_Ehdr eh;
    std::memcpy(&eh, file.data(), sizeof eh);
    if (eh.e_ident[EI_CLASS] != ELFCLASS64)
        return id;
    for (unsigned i = 0; i < eh.e_phnum; ++i) {
        // Computed in 64 bits and checked against the file size before the copy. The headers are
        // copied out with memcpy because bytes in a string have no guaranteed alignment.
        const uint64_t at = eh.e_phoff + uint64_t{i} * eh.e_phentsize;
        if (at + sizeof(Elf64_Phdr) > file.size())
            break;
        Elf64_Phdr ph;
        std::memcpy(&ph, file.data() + at, sizeof ph);
        if (ph.p_type != PT_NOTE || ph.p_offset + ph.p_filesz > file.size())
            continue;
        uint64_t pos = ph.p_offset;
        const uint64_t end = ph.p_offset + ph.p_filesz;
        while (pos + sizeof(Elf64_Nhdr) <= end) {
            Elf64_Nhdr nh;
            std::memcpy(&nh, file.data() + pos, sizeof nh);
            const uint64_t nameAt = pos + sizeof nh;
            // Name and descriptor are each padded to 4 bytes: a 4-byte name and a 20-byte id put
            // the next note at pos + 12 + 4 + 20 = pos + 36.
            const uint64_t descAt = nameAt + ((nh.n_namesz + 3) & ~3u);
            const uint64_t next = descAt + ((nh.n_descsz + 3) & ~3u);
            if (next > end)
                break;
            // Note types are only unique per owner, so the name has to match too. Its size of 4
            // includes the terminating zero, which the comparison covers.
            if (nh.n_type == NT_GNU_BUILD_ID && nh.n_namesz == 4 &&
                std::memcmp(file.data() + nameAt, "GNU", 4) == 0) {
                id.assign(file.begin() + static_cast<std::ptrdiff_t>(descAt),
                          file.begin() + static_cast<std::ptrdiff_t>(descAt + nh.n_descsz));
                return id;
            }
            pos = next;
        }
    }
    return id;
}

std::vector<Module> ModulesOf(const std::vector<Mapping>& maps) {
    std::vector<Module> modules;
    for (const Mapping& m : maps) {
        // Anonymous memory has inode 0, and special regions such as [stack] have names without a
        // leading slash. Skipping them here also keeps them from interrupting the run of mappings
        // that is merged below.
        if (m.inode == 0 || m.path.empty() || m.path[0] != '/')
            continue;
        if (!modules.empty() && modules.back().path == m.path) {
            modules.back().end = std::max(modules.back().end, m.end);
            continue;
        }
        // A module has to start at file offset 0, where the ELF header lies, so that base is the
        // load address. The later segments of a file were merged above and do not reach this test.
        if (m.offset != 0)
            continue;
        Module mod;
        mod.base = m.start;
        mod.end = m.end;
        mod.path = m.path;
        modules.push_back(mod);
    }
    // Only ELF files are modules (a mapped font or data file is not).
    std::vector<Module> elf;
    for (Module& mod : modules) {
        char magic[SELFMAG] = {};
        std::ifstream in(mod.path, std::ios::binary);
        // Reading four bytes first spares ElfBuildId from loading a large mapped data file whole.
        if (!in.read(magic, SELFMAG) || std::memcmp(magic, ELFMAG, SELFMAG) != 0)
            continue;
        mod.buildId = ElfBuildId(mod.path);
        elf.push_back(std::move(mod));
    }
    return elf;
}

Registers FromUserRegs(const user_regs_struct& r) {
    Registers g;
    g.rax = r.rax, g.rcx = r.rcx, g.rdx = r.rdx, g.rbx = r.rbx, g.rsp = r.rsp, g.rbp = r.rbp;
    g.rsi = r.rsi, g.rdi = r.rdi, g.r8 = r.r8, g.r9 = r.r9, g.r10 = r.r10, g.r11 = r.r11;
    g.r12 = r.r12, g.r13 = r.r13, g.r14 = r.r14, g.r15 = r.r15, g.rip = r.rip, g.eflags = r.eflags;
    g.cs = static_cast<uint16_t>(r.cs), g.ds = static_cast<uint16_t>(r.ds),
    g.es = static_cast<uint16_t>(r.es);
    g.fs = static_cast<uint16_t>(r.fs), g.gs = static_cast<uint16_t>(r.gs),
    g.ss = static_cast<uint16_t>(r.ss);
    return g;
}

// The frame holds the registers at the moment of the signal, while ptrace finds the thread inside
// the handler. The selectors other than cs are kept from the fallback; cs is the low 16 bits of
// the packed REG_CSGSFS slot.
Registers FromSignalFrame(const int64_t* gr, const Registers& fallback) {
    Registers g = fallback;
    auto u = [gr](int index) { return static_cast<uint64_t>(gr[index]); };
    g.r8 = u(REG_R8), g.r9 = u(REG_R9), g.r10 = u(REG_R10), g.r11 = u(REG_R11);
    g.r12 = u(REG_R12), g.r13 = u(REG_R13), g.r14 = u(REG_R14), g.r15 = u(REG_R15);
    g.rdi = u(REG_RDI), g.rsi = u(REG_RSI), g.rbp = u(REG_RBP), g.rbx = u(REG_RBX);
    g.rdx = u(REG_RDX), g.rax = u(REG_RAX), g.rcx = u(REG_RCX), g.rsp = u(REG_RSP);
    g.rip = u(REG_RIP), g.eflags = u(REG_EFL);
    g.cs = static_cast<uint16_t>(u(REG_CSGSFS) & 0xffff);
    return g;
}

uint32_t AppendContext(Blob& blob, const Registers& g) {
    blob.Align(16);
    const uint32_t at = blob.Reserve(kContextSize);
    blob.Put<uint32_t>(at + 48, kContextFlags);
    blob.Put<uint16_t>(at + 56, g.cs);
    blob.Put<uint16_t>(at + 58, g.ds);
    blob.Put<uint16_t>(at + 60, g.es);
    blob.Put<uint16_t>(at + 62, g.fs);
    blob.Put<uint16_t>(at + 64, g.gs);
    blob.Put<uint16_t>(at + 66, g.ss);
    blob.Put<uint32_t>(at + 68, static_cast<uint32_t>(g.eflags));
    // The order is the format's, with rcx and rdx before rbx. Register i lies at 120 + 8 * i: rsp
    // (4) at 152 and r15 (15) at 240, directly before rip at 248.
    const uint64_t gp[16] = {g.rax, g.rcx, g.rdx, g.rbx, g.rsp, g.rbp, g.rsi, g.rdi,
                             g.r8,  g.r9,  g.r10, g.r11, g.r12, g.r13, g.r14, g.r15};
    for (int i = 0; i < 16; ++i)
        blob.Put<uint64_t>(at + 120 + static_cast<uint32_t>(i * 8), gp[i]);
    blob.Put<uint64_t>(at + 248, g.rip);
    return at;
}

// On entry the size of out is the number of bytes wanted; on return it is the number read. Reading
// may stop early at an unreadable page, and the part before it is kept. False means that nothing
// was read.
bool ReadMemory(int memFd, uint64_t address, std::vector<uint8_t>& out) {
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t got =
            pread(memFd, out.data() + done, out.size() - done, static_cast<off_t>(address + done));
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    out.resize(done);
    return done != 0;
}

std::vector<pid_t> ThreadIds(pid_t pid) {
    std::vector<pid_t> tids;
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            // Each thread is a folder named by its id; the digit test drops the "." and ".."
            // entries.
            if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9')
                tids.push_back(std::atoi(entry->d_name));
        }
        closedir(dir);
    }
    std::sort(tids.begin(), tids.end());
    return tids;
}

// Stops a thread of another process for reading; false when it cannot.
bool StopThread(pid_t tid) {
    // PTRACE_SEIZE attaches without stopping the thread, PTRACE_INTERRUPT asks for the stop, and
    // waitpid returns once it has happened. The order matters, as registers can only be read from
    // a stopped thread. Each failure after the attach detaches again, so the caller has to release
    // only the threads reported as stopped.
    if (ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0)
        return false;
    if (ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0) {
        ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
        return false;
    }
    int status = 0;
    // __WALL makes the wait cover threads as well as ordinary child processes.
    while (waitpid(tid, &status, __WALL) < 0) {
        if (errno != EINTR) {
            ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
            return false;
        }
    }
    return true;
}

}  // namespace

bool WriteMinidump(pid_t pid, const CrashRequest& request, const std::string& path, std::string& error) {
    const std::string proc = "/proc/" + std::to_string(pid);
    const std::string mapsText = ReadWholeFile(proc + "/maps");
    // Without the maps neither the stacks nor the modules could be located, so this ends the dump.
    if (mapsText.empty()) {
        error = "cannot read the process maps";
        return false;
    }
    const std::vector<Mapping> maps = ParseMaps(mapsText);

    // Stop every thread and take its registers.
    std::vector<ThreadInfo> threads;
    std::vector<pid_t> stopped;
    // The ids are listed once, so a thread started after that is not in the dump.
    for (pid_t tid : ThreadIds(pid)) {
        ThreadInfo t;
        t.tid = tid;
        if (StopThread(tid)) {
            stopped.push_back(tid);
            user_regs_struct regs{};
            if (ptrace(PTRACE_GETREGS, tid, nullptr, &regs) == 0)
                t.regs = FromUserRegs(regs);
        }
        // This applies even when the thread could not be stopped: its general registers then come
        // from the signal frame alone.
        if (tid == request.tid && request.haveContext)
            t.regs = FromSignalFrame(request.gregs, t.regs);
        threads.push_back(std::move(t));
    }
    // One stopped thread is enough to go on. Nothing has to be detached on this return.
    if (stopped.empty()) {
        error = "cannot stop the process's threads: " + std::string(std::strerror(errno));
        return false;
    }
    const int memFd = open((proc + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    for (ThreadInfo& t : threads) {
        const uint64_t sp = t.regs.rsp;
        auto it = std::find_if(maps.begin(), maps.end(),
                               [sp](const Mapping& m) { return sp >= m.start && sp < m.end; });
        // Threads whose registers are unknown have a stack pointer of 0 and are passed over here.
        if (memFd < 0 || sp == 0 || it == maps.end())
            continue;
        // Leaf functions may keep data below the stack pointer without moving it, hence the red
        // zone. With a mapping from 0x7000 to 0x9000 and sp 0x8010, the copy runs from 0x7F90 to
        // 0x9000, which is 4208 bytes.
        t.stackStart = std::max(it->start, sp - kStackBelowSp);
        const uint64_t end = std::min(it->end, t.stackStart + kStackLimit);
        t.stack.resize(end - t.stackStart);
        if (!ReadMemory(memFd, t.stackStart, t.stack))
            t.stack.clear();
    }
    // Read while the threads are still held, so that the texts belong to the same moment as the
    // stacks.
    const std::string statusText = ReadWholeFile(proc + "/status");
    const std::string cmdline = ReadWholeFile(proc + "/cmdline");
    const std::string auxv = ReadWholeFile(proc + "/auxv");
    if (memFd >= 0)
        close(memFd);
    // From here on only copies are used, so the threads can run again before the slower reading of
    // module files.
    for (pid_t tid : stopped)
        ptrace(PTRACE_DETACH, tid, nullptr, nullptr);

    const std::vector<Module> modules = ModulesOf(maps);

    // Header and directory first; the streams follow.
    constexpr uint32_t kStreams = 9;
    Blob blob;
    blob.Reserve(32);
    blob.Put<uint32_t>(0, kSignature);
    blob.Put<uint32_t>(4, kVersion);
    blob.Put<uint32_t>(8, kStreams);
    // The directory starts right behind the 32-byte header, which is where the next Reserve places
    // it.
    blob.Put<uint32_t>(12, 32);
    blob.Put<uint32_t>(20, static_cast<uint32_t>(std::time(nullptr)));
    const uint32_t dir = blob.Reserve(kStreams * 12);
    uint32_t streamIndex = 0;
    // Fills the next of the entries reserved above. kStreams must equal the number of calls: five
    // binary streams and four texts make nine. One call more would overwrite the data that follows
    // the directory.
    auto directory = [&](uint32_t type, uint32_t size, uint32_t rva) {
        const uint32_t at = dir + streamIndex++ * 12;
        blob.Put<uint32_t>(at, type);
        blob.Put<uint32_t>(at + 4, size);
        blob.Put<uint32_t>(at + 8, rva);
    };

    // System information.
    {
        utsname uts{};
        uname(&uts);
        const std::string csd = std::string(uts.release) + " " + uts.version;
        const uint32_t csdRva = blob.AppendString(csd);
        blob.Align(8);
        const uint32_t at = blob.Reserve(56);
        blob.Put<uint16_t>(at, kArchAmd64);
        const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
        // sysconf gives -1 on failure, which becomes 1; the upper bound fits the one-byte field.
        blob.Put<uint8_t>(at + 6, static_cast<uint8_t>(std::clamp<long>(cpus, 1, 255)));
        unsigned major = 0, minor = 0, build = 0;
        // A release of "1.2.3-generic" gives 1, 2 and 3; parts that do not parse stay 0.
        std::sscanf(uts.release, "%u.%u.%u", &major, &minor, &build);
        blob.Put<uint32_t>(at + 8, major);
        blob.Put<uint32_t>(at + 12, minor);
        blob.Put<uint32_t>(at + 16, build);
        blob.Put<uint32_t>(at + 20, kPlatformLinux);
        blob.Put<uint32_t>(at + 24, csdRva);
        directory(kSystemInfoStream, 56, at);
    }

    // Stack memory and contexts, then the thread list that points at them.
    std::vector<uint32_t> stackRva(threads.size()), contextRva(threads.size());
    for (size_t i = 0; i < threads.size(); ++i) {
        blob.Align(16);
        // The offsets are noted here because the thread list, the memory list and the exception
        // record refer to them later.
        stackRva[i] = blob.Append(threads[i].stack.data(), threads[i].stack.size());
        contextRva[i] = AppendContext(blob, threads[i].regs);
    }
    uint32_t crashContextRva = 0;
    {
        blob.Align(8);
        const uint32_t at = blob.Reserve(4 + threads.size() * 48);
        blob.Put<uint32_t>(at, static_cast<uint32_t>(threads.size()));
        for (size_t i = 0; i < threads.size(); ++i) {
            const uint32_t t = at + 4 + static_cast<uint32_t>(i * 48);
            blob.Put<uint32_t>(t, static_cast<uint32_t>(threads[i].tid));
            blob.Put<uint64_t>(t + 24, threads[i].stackStart);
            blob.Put<uint32_t>(t + 32, static_cast<uint32_t>(threads[i].stack.size()));
            blob.Put<uint32_t>(t + 36, stackRva[i]);
            blob.Put<uint32_t>(t + 40, static_cast<uint32_t>(kContextSize));
            blob.Put<uint32_t>(t + 44, contextRva[i]);
            // Offset 0 is the file header and never a context, so 0 can mean that the crashed
            // thread was not found.
            if (threads[i].tid == request.tid)
                crashContextRva = contextRva[i];
        }
        // The size is taken as everything since the start of the stream, so nothing may be
        // appended between its Reserve and this call.
        directory(kThreadListStream, blob.Size() - at, at);
    }

    // Modules: name and build id records first.
    {
        std::vector<uint32_t> nameRva, cvRva, cvSize;
        for (const Module& m : modules) {
            nameRva.push_back(blob.AppendString(m.path));
            blob.Align(4);
            // Size and offset 0 mark a module without a build id.
            if (m.buildId.empty()) {
                cvRva.push_back(0);
                cvSize.push_back(0);
            } else {
                // The id follows its four signature bytes directly, so a 20-byte id makes a record
                // of 24 bytes.
                const uint32_t cv = blob.Append(&kCvSignatureElf, 4);
                blob.Append(m.buildId.data(), m.buildId.size());
                cvRva.push_back(cv);
                cvSize.push_back(static_cast<uint32_t>(4 + m.buildId.size()));
            }
        }
        blob.Align(8);
        const uint32_t at = blob.Reserve(4 + modules.size() * 108);
        blob.Put<uint32_t>(at, static_cast<uint32_t>(modules.size()));
        for (size_t i = 0; i < modules.size(); ++i) {
            const uint32_t m = at + 4 + static_cast<uint32_t>(i * 108);
            blob.Put<uint64_t>(m, modules[i].base);
            blob.Put<uint32_t>(m + 8, static_cast<uint32_t>(modules[i].end - modules[i].base));
            blob.Put<uint32_t>(m + 20, nameRva[i]);
            blob.Put<uint32_t>(m + 24, 0xfeef04bd);  // the fixed version record's signature
            blob.Put<uint32_t>(m + 76, cvSize[i]);
            blob.Put<uint32_t>(m + 80, cvRva[i]);
        }
        directory(kModuleListStream, blob.Size() - at, at);
    }

    // Memory list: the stacks.
    {
        blob.Align(8);
        size_t count = 0;
        // Only threads with a copied stack get an entry, so they are counted before the space is
        // reserved. The entries point at the bytes stored for the thread list, and no memory is
        // stored twice.
        for (const ThreadInfo& t : threads)
            count += t.stack.empty() ? 0 : 1;
        const uint32_t at = blob.Reserve(4 + count * 16);
        blob.Put<uint32_t>(at, static_cast<uint32_t>(count));
        uint32_t d = at + 4;
        for (size_t i = 0; i < threads.size(); ++i) {
            if (threads[i].stack.empty())
                continue;
            blob.Put<uint64_t>(d, threads[i].stackStart);
            blob.Put<uint32_t>(d + 8, static_cast<uint32_t>(threads[i].stack.size()));
            blob.Put<uint32_t>(d + 12, stackRva[i]);
            d += 16;
        }
        directory(kMemoryListStream, blob.Size() - at, at);
    }

    // Exception: the signal as the code, its si_code as the flags.
    {
        blob.Align(8);
        const uint32_t at = blob.Reserve(168);
        blob.Put<uint32_t>(at, static_cast<uint32_t>(request.tid));
        blob.Put<uint32_t>(at + 8, static_cast<uint32_t>(request.signo));
        blob.Put<uint32_t>(at + 12, static_cast<uint32_t>(request.code));
        blob.Put<uint64_t>(at + 24, request.faultAddress);
        // When the crashed thread is not in the list, both size and offset are 0.
        blob.Put<uint32_t>(at + 160, crashContextRva != 0 ? static_cast<uint32_t>(kContextSize) : 0);
        blob.Put<uint32_t>(at + 164, crashContextRva);
        directory(kExceptionStream, 168, at);
    }

    // The bytes go in exactly as read, including the zero bytes within the command line and the
    // auxiliary vector. A file that could not be read still gets its directory entry, with size 0.
    auto text = [&](uint32_t type, const std::string& bytes) {
        blob.Align(4);
        const uint32_t at = blob.Append(bytes.data(), bytes.size());
        directory(type, static_cast<uint32_t>(bytes.size()), at);
    };
    text(kLinuxMaps, mapsText);
    text(kLinuxProcStatus, statusText);
    text(kLinuxCmdLine, cmdline);
    text(kLinuxAuxv, auxv);

    // The file is created for its owner alone, since stacks can hold whatever the process was
    // working on.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    const auto& bytes = blob.Bytes();
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the loop goes on from done. An interrupted
        // call is repeated; any other failure removes the file, so that no truncated dump is left.
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) {
            if (wrote < 0 && errno == EINTR)
                continue;
            error = "cannot write " + path + ": " + std::strerror(errno);
            close(fd);
            unlink(path.c_str());
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    // Some file systems report a write error only on close, so a failure here also discards the
    // dump.
    if (close(fd) != 0) {
        error = "cannot write " + path;
        unlink(path.c_str());
        return false;
    }
    return true;
}

// Walks the directory to the first exception stream and takes the fields from offsets 8 and 24,
// where WriteMinidump puts them. The outputs are changed only when the result is true.
bool ReadMinidumpException(const std::string& path, uint32_t& code, uint64_t& address) {
    const std::string file = ReadWholeFile(path);
    auto get32 = [&file](uint64_t at, uint32_t& v) {
        // Offsets come from the file itself; in 64 bits their sums cannot wrap round and pass the
        // test.
        if (at + 4 > file.size())
            return false;
        std::memcpy(&v, file.data() + at, 4);
        return true;
    };
    uint32_t signature = 0, count = 0, dirRva = 0;
    if (!get32(0, signature) || signature != kSignature || !get32(8, count) || !get32(12, dirRva))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t type = 0, size = 0, rva = 0;
        const uint64_t at = uint64_t{dirRva} + uint64_t{i} * 12;
        // An entry beyond the end of the file ends the search, so a damaged count cannot keep the
        // loop running.
        if (!get32(at, type) || !get32(at + 4, size) || !get32(at + 8, rva))
            return false;
        if (type != kExceptionStream)
            continue;
        if (size < 168 || uint64_t{rva} + 168 > file.size())
            return false;
        std::memcpy(&code, file.data() + rva + 8, 4);
        std::memcpy(&address, file.data() + rva + 24, 8);
        return true;
    }
    return false;
}

}  // namespace platform
