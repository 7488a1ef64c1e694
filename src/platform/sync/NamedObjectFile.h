#pragma once
// The file that stands for a named kernel object (a named mutex or a named
// file mapping) of this user. Names map to files in the user's runtime folder:
// $XDG_RUNTIME_DIR/lumora, else /tmp/lumora-<uid>; the folder is 0700 and the
// files 0600, so another user can neither see nor take them.
//
// Whether the object exists is told by locks, not by the file: every process
// that has the object open holds a shared lock on the file's first byte, so the
// object vanishes with its last process, also when that process crashed. The
// locks are open-file-description locks, which belong to the open file rather
// than the process and change between shared and exclusive atomically.

#include <memory>
#include <string>

#include "platform/base/WinDef.h"

namespace platform {

class NamedObjectFile {
public:
    enum class Disposition { CreateOrOpen, OpenExisting };

    // Opens the object's file. With `created` true the caller is the first
    // holder and keeps the file exclusively until it calls Share, so it can
    // set the content up before others see it. Null on failure, with the
    // Windows error code in `error`.
    static std::unique_ptr<NamedObjectFile> Open(const std::wstring& name, const char* kind,
                                                 Disposition disposition, bool& created, DWORD& error);

    // The file that stands for `name` of kind `kind` (for tests and diagnostics);
    // empty when the runtime folder is unusable or the name too long.
    static std::string PathFor(const std::wstring& name, const char* kind);

    // Drops the shared lock; the last holder removes the file.
    ~NamedObjectFile();

    NamedObjectFile(const NamedObjectFile&) = delete;
    NamedObjectFile& operator=(const NamedObjectFile&) = delete;

    // Lets other processes open the object after its creator set it up.
    void Share();
    int Descriptor() const { return m_fd; }

private:
    NamedObjectFile(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}

    int m_fd;
    std::string m_path;
};

}  // namespace platform
