/*
 * Builds a SYS/UPDATE and SYS/SET tree below a root folder, makes that root the program folder,
 * and undoes both on destruction. The table writers all end in one raw write below SYS/UPDATE; the
 * two encrypting overloads only prepare the bytes for it.
 */
#include "support/SettingsTableFolder.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "core/system/AppFolder.h"
#include "core/tables/SettingsTableReader.h"
#include "platform/string/Encoding.h"

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // A failed open leaves the stream in a failed state that the write keeps, so the one check
    // afterwards also catches a missing folder.
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace

SettingsTableFolder::SettingsTableFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumora-tables-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer; afterwards pattern holds the real folder name.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_root = pattern;
    Layout();
}

SettingsTableFolder::SettingsTableFolder(std::filesystem::path root) : m_root(std::move(root)) {
    Layout();
}

void SettingsTableFolder::Layout() {
    std::filesystem::create_directories(m_root / "SYS" / "UPDATE");
    std::filesystem::create_directories(m_root / "SYS" / "SET");
    SetAppFolderForTesting(CString(platform::FromUtf8(m_root.string())));
}

// Removes the whole root, also one the caller passed in, so nothing that must outlive the object
// belongs there. The error_code overload keeps file system errors from being thrown out of the
// destructor.
SettingsTableFolder::~SettingsTableFolder() {
    SetAppFolderForTesting(CString());
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

void SettingsTableFolder::WriteTable(const std::string& fileName, const std::string& plainText) const {
    WriteTable(fileName, plainText, DefaultSettingsTableKey());
}

void SettingsTableFolder::WriteTable(const std::string& fileName, const std::string& plainText,
                                     const SettingsTableKey& key) const {
    WriteRawTable(fileName, dbquery::AesCbcEncrypt(plainText, key.key, key.iv));
}

void SettingsTableFolder::WriteRawTable(const std::string& fileName, const std::string& bytes) const {
    WriteFile(m_root / "SYS" / "UPDATE" / fileName, bytes);
}

void SettingsTableFolder::RemoveTable(const std::string& fileName) const {
    std::filesystem::remove(m_root / "SYS" / "UPDATE" / fileName);
}

void SettingsTableFolder::WriteSystemSetting(const std::string& iniText) const {
    WriteFile(m_root / "SYS" / "SET" / "SystemSetting.ini", iniText);
}
