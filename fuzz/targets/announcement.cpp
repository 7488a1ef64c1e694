// Announcement replies (telegrams 214, 228, 229) and the TV channel list
// (235), each parsed into the server record; the list filters against the
// read-id list of User_Instructions.ini, which the same bytes also stand for.

#include <filesystem>

#include "FuzzSupport.h"
#include "core/centres/SingletonManager.h"
#include "startup/Announcement.h"
#include "startup/RZB.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = fuzzsupport::Bytes(data, size);
    const CStringA reply(bytes.c_str());
    auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    *record = RZB::_RZB{};
    CString code;
    ParseAnnouncement(reply, code);
    ParseAnnouncementDetail(reply);
    ParseTvChannels(reply, code);
    fuzzsupport::WriteProgramFile("USER/UPDATE/User_Instructions.ini", bytes);
    ParseAnnouncementList(reply);
    for (const AnnouncementListItem& item : record->announcement_list) {
        AppendAnnouncementReadId(item.id, L"ReadIDList");
    }
    CString list;
    ReadAnnouncementSetting(list, L"ReadIDList");
    IsAnnouncementIdInList(list, fuzzsupport::Text(data, size));
    *record = RZB::_RZB{};
    std::filesystem::remove(fuzzsupport::ProgramFolder() + "/USER/UPDATE/User_Instructions.ini");
    return 0;
}
