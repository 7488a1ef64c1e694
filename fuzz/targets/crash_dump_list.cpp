// The crash dump list: the bytes as the enciphered list on disk, and as the
// list text enciphered under the installation's key, each loaded as the
// pending-dump check loads it; the same bytes as a crash note. (Marking an
// entry rewrites the list with fsync, which would make the target crawl.)

#include <filesystem>
#include <vector>

#include "FuzzSupport.h"
#include "app/CrashReport.h"

namespace cr = crashreport;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string folder = cr::DumpFolder(fuzzsupport::ProgramFolder());
    std::filesystem::create_directories(folder);
    const cr::DumpListKey key = cr::ReadDumpListKey(fuzzsupport::ProgramFolder());
    fuzzsupport::WriteProgramFile(
        std::filesystem::relative(folder + "/dmp.list", fuzzsupport::ProgramFolder()).string(), data, size);
    cr::LoadDumpList(folder, key);

    const std::string text = fuzzsupport::Bytes(data, size);
    const std::vector<uint8_t> cipher = cr::EncryptDumpList(text, key);
    fuzzsupport::WriteProgramFile(
        std::filesystem::relative(folder + "/dmp.list", fuzzsupport::ProgramFolder()).string(),
        std::string(cipher.begin(), cipher.end()));
    cr::LoadDumpList(folder, key);
    cr::IsDumpFileName(text);
    cr::DecodeCrashNote(text);
    std::filesystem::remove(folder + "/dmp.list");
    return 0;
}
