#pragma once
// A fake system root for one test: /etc, /proc and /sys files are read from a
// scratch folder for as long as the object lives.

#include <string>

#include "support/ScratchFolder.h"

class SystemRootScope {
public:
    SystemRootScope();
    ~SystemRootScope();
    SystemRootScope(const SystemRootScope&) = delete;
    SystemRootScope& operator=(const SystemRootScope&) = delete;

    // Writes a system file ("/etc/machine-id"), creating its folders.
    void Write(const std::string& absolutePath, const std::string& bytes) const;
    // Copies a fixture (relative to tests/fixtures/system) to a system path.
    void CopyFixture(const std::string& fixture, const std::string& absolutePath) const;
    // A folder under the root ("/sys/class/net/eth0/device").
    void MakeFolder(const std::string& absolutePath) const;

    const ScratchFolder& Folder() const { return m_folder; }

private:
    ScratchFolder m_folder;
};
