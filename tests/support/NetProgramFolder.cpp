/*
 * Writes the settings as an INI file into a scratch folder and then names that folder as the
 * program folder, so the file is already there when the program first looks. The destructor clears
 * the program folder set for the test.
 */
#include "support/NetProgramFolder.h"

#include "core/system/AppFolder.h"
#include "platform/string/Encoding.h"

NetProgramFolder::NetProgramFolder(const std::map<std::string, std::string>& settings) {
    m_folder.MakeFolder("SYS/SET");
    WriteSettings(settings);
    SetAppFolderForTesting(CString(platform::FromUtf8(m_folder.Path()).c_str()));
}

NetProgramFolder::~NetProgramFolder() {
    SetAppFolderForTesting(CString());
}

void NetProgramFolder::WriteSettings(const std::map<std::string, std::string>& settings) {
    // Keys are gathered by section first, so each section header is written once: NET/A and NET/B
    // both end up under one [NET]. Names are split at their first slash.
    std::map<std::string, std::string> sections;
    for (const auto& [name, value] : settings) {
        const std::size_t slash = name.find('/');
        sections[name.substr(0, slash)] += name.substr(slash + 1) + "=" + value + "\r\n";
    }
    std::string text;
    for (const auto& [section, lines] : sections)
        text += "[" + section + "]\r\n" + lines;
    m_folder.WriteFile("SYS/SET/SystemSetting.ini", text);
}

std::string NetProgramFolder::SettingsPath() const {
    return m_folder.Native("SYS/SET/SystemSetting.ini");
}
