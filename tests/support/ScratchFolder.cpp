/*
 * Makes a uniquely named folder and does plain file work below it, with relative paths resolved by
 * Native. Failures to create the folder or write a file throw, while cleanup ignores errors.
 */
#include "support/ScratchFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

ScratchFolder::ScratchFolder() {
    // mkdtemp replaces the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/lumora-test-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

CString ScratchFolder::Win(const wchar_t* relative) const {
    CString path(platform::FromUtf8(m_path).c_str());
    path += L"\\";
    path += relative;
    return path;
}

void ScratchFolder::WriteFile(const std::string& relative, const std::string& bytes) const {
    std::ofstream out(Native(relative), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + relative);
}

std::string ScratchFolder::ReadFile(const std::string& relative) const {
    std::ifstream in(Native(relative), std::ios::binary);
    // A file that can't be opened reads as an empty string, just like an empty file; Exists tells
    // them apart.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ScratchFolder::Exists(const std::string& relative) const {
    std::error_code ignored;
    // The link itself is examined, not its target, so a dangling symlink counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(Native(relative), ignored));
}

void ScratchFolder::MakeFolder(const std::string& relative) const {
    std::filesystem::create_directories(Native(relative));
}
