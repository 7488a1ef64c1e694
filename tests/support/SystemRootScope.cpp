/*
 * Points the system root at a scratch folder for the life of a scope, so that code reading through
 * that root finds what the test wrote there. Writing, copying and folder making all append an
 * absolute path to the scratch folder's own path.
 */
#include "support/SystemRootScope.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/system/SystemRoot.h"

SystemRootScope::SystemRootScope() {
    platform::SetSystemRootForTesting(m_folder.Path());
}

SystemRootScope::~SystemRootScope() {
    platform::SetSystemRootForTesting(std::string());
}

void SystemRootScope::Write(const std::string& absolutePath, const std::string& bytes) const {
    const std::filesystem::path path(m_folder.Path() + absolutePath);
    std::filesystem::create_directories(path.parent_path());
    // The scratch folder takes a path relative to itself, so the leading slash goes:
    // "/etc/machine-id" becomes "etc/machine-id".
    m_folder.WriteFile(absolutePath.substr(1), bytes);
}

void SystemRootScope::CopyFixture(const std::string& fixture, const std::string& absolutePath) const {
    const std::string source = std::string(LUMORA_TEST_FIXTURES) + "/system/" + fixture;
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        throw std::runtime_error("missing fixture " + source);
    }
    Write(absolutePath, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

void SystemRootScope::MakeFolder(const std::string& absolutePath) const {
    std::filesystem::create_directories(m_folder.Path() + absolutePath);
}
