#pragma once
// A program folder for network tests: a scratch folder installed as the
// program folder, with SYS\SET\SystemSetting.ini holding the connection
// settings a test asks for (typically [NET] CA_FILE = the simulator's CA).
// The same file can be handed to the simulator (--settings) so both sides
// agree. The previous program folder is restored when the object goes.

#include <map>
#include <string>

#include "support/ScratchFolder.h"

class NetProgramFolder {
public:
    // settings: "SECTION/KEY" -> value, e.g. {"NET/CA_FILE", "/tmp/.../ca.pem"}.
    explicit NetProgramFolder(const std::map<std::string, std::string>& settings = {});
    ~NetProgramFolder();
    NetProgramFolder(const NetProgramFolder&) = delete;
    NetProgramFolder& operator=(const NetProgramFolder&) = delete;

    // Rewrites SystemSetting.ini with these settings only.
    void WriteSettings(const std::map<std::string, std::string>& settings);
    // The Linux path of SystemSetting.ini.
    std::string SettingsPath() const;
    const ScratchFolder& Folder() const { return m_folder; }

private:
    ScratchFolder m_folder;
};
