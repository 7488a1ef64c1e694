// Jump points: a reply (telegram 208, REST "v2/getJumpPoint") parsed for
// each kind, and the same bytes as the saved file of a kind, read back as
// the stage does when the server says "unchanged".

#include <filesystem>

#include "FuzzSupport.h"
#include "startup/JumpPoint.h"

namespace {

void ClearJumpPoints() {
    g_vSecuritiesJumpPoints.clear();
    g_vMarket03JumpPoints.clear();
    g_vMarket04JumpPoints.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = fuzzsupport::Bytes(data, size);
    ClearJumpPoints();
    for (const wchar_t* kind : {L"S", L"F", L"O"}) {
        CString version;
        CString code;
        ParseJumpPoint(kind, version, bytes, code);
    }
    fuzzsupport::WriteProgramFile("DAT/JumpPoint/S_JumpPoint.json", bytes);
    const std::string saved = LoadJumpPointFile(L"S");
    CString version;
    CString code;
    ParseJumpPoint(L"S", version, saved, code);
    for (const JumpPointTable& table : g_vSecuritiesJumpPoints) {
        (void)table;
    }
    ClearJumpPoints();
    std::filesystem::remove(fuzzsupport::ProgramFolder() + "/USER/UPDATE/UpdateNote.ini");
    return 0;
}
