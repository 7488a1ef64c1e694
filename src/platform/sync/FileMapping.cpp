/*
 * Emulates Windows file mappings on Linux: a mapping is a file descriptor wrapped in a kernel
 * object, and a view is an mmap of that descriptor. Creating or opening ends in a handle from the
 * shared table; mapping a view looks the object up by that handle and records the address, from
 * which unmapping later finds the length. One registry behind one lock refers to named mappings
 * weakly and to viewed ones strongly, so a view keeps a mapping alive and a name does not.
 */
#include "platform/sync/FileMapping.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/base/LastError.h"
#include "platform/sync/KernelObject.h"
#include "platform/sync/NamedObjectFile.h"

namespace platform {
namespace {

constexpr char kKind[] = "shm";

class FileMappingObject : public KernelObject {
public:
    // Takes ownership of `fd` (an unnamed mapping) or of `name`.
    FileMappingObject(int fd, std::unique_ptr<NamedObjectFile> name, std::uint64_t size)
        : m_fd(fd), m_name(std::move(name)), m_size(size) {}
    ~FileMappingObject() override {
        // A named mapping's descriptor belongs to m_name, whose destructor closes it; closing it
        // here as well would close it twice.
        if (!m_name) {
            close(m_fd);
        }
    }

    int Descriptor() const { return m_fd; }
    std::uint64_t Size() const { return m_size; }

private:
    const int m_fd;
    const std::unique_ptr<NamedObjectFile> m_name;
    const std::uint64_t m_size;
};

struct View {
    std::size_t length;
    std::shared_ptr<FileMappingObject> mapping;
};

// Named mappings of this process, one object per name, and the mapped views.
struct MappingRegistry {
    // Guards both maps. OpenNamed holds it from lookup to insertion, so two threads asking for one
    // new name end up with one object.
    std::mutex lock;
    std::map<std::wstring, std::weak_ptr<FileMappingObject>> byName;
    std::map<const void*, View> views;
};

MappingRegistry& Registry() {
    static MappingRegistry* const registry = new MappingRegistry;
    return *registry;
}

// A failed fstat counts as size 0, which makes MapViewOfFile refuse every offset.
std::uint64_t FileSize(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

HANDLE CreateUnnamed(std::uint64_t size) {
    const int fd = memfd_create("lumora-mapping", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
        // errno is read before close, which may overwrite it.
        SetLastError(ErrnoToWinError(errno));
        if (fd >= 0) {
            close(fd);
        }
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return InsertHandle(std::make_shared<FileMappingObject>(fd, nullptr, size));
}

// Creates or opens a named mapping; `size` 0 only opens.
HANDLE OpenNamed(const std::wstring& name, std::uint64_t size) {
    MappingRegistry& registry = Registry();
    std::lock_guard lock(registry.lock);
    // A live object of this process is reused, so its handles share one descriptor.
    if (const std::shared_ptr<FileMappingObject> existing = registry.byName[name].lock()) {
        SetLastError(size ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return InsertHandle(existing);
    }
    const auto disposition =
        size ? NamedObjectFile::Disposition::CreateOrOpen : NamedObjectFile::Disposition::OpenExisting;
    bool created = false;
    DWORD error = ERROR_SUCCESS;
    std::unique_ptr<NamedObjectFile> file = NamedObjectFile::Open(name, kKind, disposition, created, error);
    if (!file) {
        SetLastError(error);
        return nullptr;
    }
    const int fd = file->Descriptor();
    // Only the creator sizes the file, while its exclusive lock keeps other openers waiting.
    // Cutting to 0 and growing again gives zeros, where a single resize would keep old bytes.
    // Share comes last, so others see the final size.
    if (created) {
        // Whatever a crashed process left in the file is not part of the new mapping.
        if (ftruncate(fd, 0) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
            SetLastError(ErrnoToWinError(errno));
            // Returning destroys `file`, which still holds the exclusive lock and so removes the
            // file again.
            return nullptr;
        }
        file->Share();
    }
    auto mapping = std::make_shared<FileMappingObject>(fd, std::move(file), created ? size : FileSize(fd));
    registry.byName[name] = mapping;
    SetLastError(created || !size ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return InsertHandle(std::move(mapping));
}

}  // namespace
}  // namespace platform

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR name) {
    const std::uint64_t size = (static_cast<std::uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
    if (file != INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Size 0 must stop here, since OpenNamed reads 0 as a request to open only.
    if (size == 0 || (protect != PAGE_READWRITE && protect != PAGE_READONLY)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (name && *name) {
        return platform::OpenNamed(name, size);
    }
    return platform::CreateUnnamed(size);
}

HANDLE OpenFileMappingW(DWORD, BOOL, LPCWSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return platform::OpenNamed(name, 0);
}

LPVOID MapViewOfFile(HANDLE handle, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
    const auto mapping = platform::LookupHandleAs<platform::FileMappingObject>(handle);
    if (!mapping) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
    const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    // Testing the offset against the size first keeps the subtraction from wrapping. With
    // 4096-byte pages and size 10000, offset 4096 leaves 5904 bytes: `bytes` 0 maps them all, 6000
    // is refused.
    if (offset % page != 0 || offset >= mapping->Size() || bytes > mapping->Size() - offset) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::size_t length = bytes ? bytes : static_cast<std::size_t>(mapping->Size() - offset);
    // FILE_MAP_ALL_ACCESS contains the FILE_MAP_WRITE bit, so it gives a writable view too.
    const int protection = (desiredAccess & FILE_MAP_WRITE) ? PROT_READ | PROT_WRITE : PROT_READ;
    void* address =
        mmap(nullptr, length, protection, MAP_SHARED, mapping->Descriptor(), static_cast<off_t>(offset));
    if (address == MAP_FAILED) {
        SetLastError(ErrnoToWinError(errno));
        return nullptr;
    }
    platform::MappingRegistry& registry = platform::Registry();
    std::lock_guard lock(registry.lock);
    registry.views[address] = platform::View{length, mapping};
    return address;
}

BOOL UnmapViewOfFile(LPCVOID address) {
    // Declared outside the block so that the mapping reference is dropped after the registry lock;
    // dropping the last one closes the descriptor.
    platform::View view{};
    {
        platform::MappingRegistry& registry = platform::Registry();
        std::lock_guard lock(registry.lock);
        const auto it = registry.views.find(address);
        if (it == registry.views.end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        view = std::move(it->second);
        // The entry goes before munmap: once unmapped, the address may be given to another
        // thread's MapViewOfFile, whose new entry must not be erased.
        registry.views.erase(it);
    }
    munmap(const_cast<void*>(address), view.length);
    return TRUE;
}
