#pragma once
// A temporary program folder with SYS\UPDATE and SYS\SET, made the program
// folder for the life of the object. Tables are written encrypted the way
// the update server delivers them.

#include <filesystem>
#include <string>

#include "core/crypto/SettingsTableKey.h"

class SettingsTableFolder {
public:
    SettingsTableFolder();
    // Lays the folders out under an existing folder instead of a new one.
    explicit SettingsTableFolder(std::filesystem::path root);
    ~SettingsTableFolder();
    SettingsTableFolder(const SettingsTableFolder&) = delete;
    SettingsTableFolder& operator=(const SettingsTableFolder&) = delete;

    // Encrypts the plain text with the given (by default the shipped) key.
    void WriteTable(const std::string& fileName, const std::string& plainText) const;
    void WriteTable(const std::string& fileName, const std::string& plainText,
                    const SettingsTableKey& key) const;
    // Writes the bytes as they are.
    void WriteRawTable(const std::string& fileName, const std::string& bytes) const;
    void RemoveTable(const std::string& fileName) const;
    void WriteSystemSetting(const std::string& iniText) const;

    const std::filesystem::path& Root() const { return m_root; }

private:
    void Layout();

    std::filesystem::path m_root;
};
