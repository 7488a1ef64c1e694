// Server information: a reply of telegram 101 and of REST "v3/getInfo"
// parsed into the server record, the backup SBKIP.ini written from it and
// read back, and the same bytes as the backup file and as RZB.ini.

#include "FuzzSupport.h"
#include "core/centres/SingletonManager.h"
#include "startup/RZB.h"
#include "startup/ServerInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = fuzzsupport::Bytes(data, size);
    auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    *record = RZB::_RZB{};
    CString code;
    if (ParseServerInfoTelegram(bytes, code)) {
        SaveServerBackup();
        LoadServerBackup();
    }
    *record = RZB::_RZB{};
    ParseServerInfoJson(bytes, code);
    *record = RZB::_RZB{};
    fuzzsupport::WriteProgramFile("SYS/SET/SBKIP.ini", bytes);
    LoadServerBackup();
    *record = RZB::_RZB{};
    fuzzsupport::WriteProgramFile("SYS/SET/RZB.ini", bytes);
    ApplyServerOverrides();
    ApplyRestServerOverrides();
    *record = RZB::_RZB{};
    return 0;
}
