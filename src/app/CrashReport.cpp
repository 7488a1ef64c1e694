#include "app/CrashReport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "app/StartupSeams.h"
#include "core/crypto/Aes256.h"
#include "core/crypto/Md5.h"
#include "core/log/Log_File.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "platform/system/CrashHandler.h"
#include "platform/system/MiniDump.h"

namespace crashreport {
namespace {

// The shipped defaults of the list's key and vector (also in SystemSetting.ini).
constexpr const char* kDefaultListKey = "Lm7#qR2vX9@tK4wZ8pN3sB6yF1hJ5cD0";
constexpr const char* kDefaultListIv = "4719306285531974";

std::string ProgramFolderOfExecutable() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

std::vector<uint8_t> ReadBytes(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Holds the folder's list lock (an advisory lock on "dmp.list.lock", shared
// by the crash helper and the pending-dump check).
class ListLock {
public:
    explicit ListLock(const std::string& dumpFolder)
        : fd_(open((dumpFolder + "/dmp.list.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ >= 0)
            flock(fd_, LOCK_EX);
    }
    ~ListLock() {
        if (fd_ >= 0)
            close(fd_);  // closing lets go of the lock
    }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

private:
    int fd_;
};

std::string LoadUnlocked(const std::string& dumpFolder, const DumpListKey& key) {
    bool ok = false;
    const std::vector<uint8_t> cipher = ReadBytes(dumpFolder + "/dmp.list", ok);
    std::string json;
    if (!ok || cipher.empty() || !DecryptDumpList(cipher, key, json))
        return "{}";
    rapidjson::Document doc;
    doc.Parse(json.c_str());
    if (doc.HasParseError() || !doc.IsObject())
        return "{}";
    return json;
}

bool SaveUnlocked(const std::string& dumpFolder, const DumpListKey& key, const std::string& json) {
    const std::vector<uint8_t> cipher = EncryptDumpList(json, key);
    const std::string path = dumpFolder + "/dmp.list";
    const std::string temp = path + ".tmp";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = write(fd, cipher.data(), cipher.size()) == static_cast<ssize_t>(cipher.size());
    const bool synced = fsync(fd) == 0;
    close(fd);
    if (!written || !synced || std::rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string DumpFolder(const std::string& programFolder) {
    return programFolder + "/SYS/DMP";
}

std::string DumpDate(const std::tm& t) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return text;
}

std::string DumpFileName(const std::tm& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%s_%02d%02d%02d.dmp", DumpDate(t).c_str(), t.tm_hour, t.tm_min,
                  t.tm_sec);
    return text;
}

bool IsDumpFileName(const std::string& name) {
    static const std::regex form("[0-9]{8}_[0-9]{6}\\.dmp");
    return std::regex_match(name, form);
}

DumpListKey ReadDumpListKey(const std::string& programFolder) {
    const std::wstring ini = platform::FromUtf8(programFolder + "/SYS/SET/SystemSetting.ini");
    wchar_t buffer[128] = {};
    DumpListKey k;
    GetPrivateProfileStringW(L"CRASHREPORT", L"DUMP_LIST_KEY", platform::FromUtf8(kDefaultListKey).c_str(),
                             buffer, 128, ini.c_str());
    k.key = platform::ToUtf8(buffer);
    GetPrivateProfileStringW(L"CRASHREPORT", L"DUMP_LIST_IV", platform::FromUtf8(kDefaultListIv).c_str(),
                             buffer, 128, ini.c_str());
    k.iv = platform::ToUtf8(buffer);
    // A key or vector of another length cannot serve: the built-in one does.
    if (k.key.size() != 32)
        k.key = kDefaultListKey;
    if (k.iv.size() != 16)
        k.iv = kDefaultListIv;
    return k;
}

std::vector<uint8_t> EncryptDumpList(const std::string& json, const DumpListKey& key) {
    const size_t length = json.size() + 1;
    const size_t padded = (length + 15) / 16 * 16;
    std::vector<uint8_t> buffer(padded, 0);
    std::memcpy(buffer.data(), json.data(), json.size());
    Aes256Context context;
    Aes256Init(context, reinterpret_cast<const BYTE*>(key.key.data()));
    std::vector<uint8_t> out(padded);
    Aes256EncryptCbc(context, buffer.data(), reinterpret_cast<const BYTE*>(key.iv.data()), out.data(),
                     padded / 16);
    return out;
}

bool DecryptDumpList(const std::vector<uint8_t>& cipher, const DumpListKey& key, std::string& json) {
    if (cipher.empty() || cipher.size() % 16 != 0)
        return false;
    std::vector<uint8_t> plain(cipher.size());
    Aes256Context context;
    Aes256Init(context, reinterpret_cast<const BYTE*>(key.key.data()));
    Aes256DecryptCbc(context, cipher.data(), reinterpret_cast<const BYTE*>(key.iv.data()), plain.data(),
                     cipher.size() / 16);
    const auto end = std::find(plain.begin(), plain.end(), uint8_t{0});
    json.assign(plain.begin(), end);
    return true;
}

std::string LoadDumpList(const std::string& dumpFolder, const DumpListKey& key) {
    ListLock lock(dumpFolder);
    return LoadUnlocked(dumpFolder, key);
}

bool AddDumpListEntry(const std::string& dumpFolder, const DumpListKey& key, const std::string& name,
                      const DumpEntry& e) {
    ListLock lock(dumpFolder);
    rapidjson::Document doc;
    doc.Parse(LoadUnlocked(dumpFolder, key).c_str());
    if (doc.HasParseError() || !doc.IsObject())
        doc.SetObject();
    auto& a = doc.GetAllocator();
    if (!doc.HasMember(name.c_str())) {
        rapidjson::Value entry(rapidjson::kObjectType);
        auto str = [&a](const std::string& s) { return rapidjson::Value(s.c_str(), a); };
        entry.AddMember("state", e.state, a);
        entry.AddMember("date", str(e.date), a);
        entry.AddMember("code", str(e.code), a);
        entry.AddMember("loginid", str(e.loginid), a);
        entry.AddMember("os", str(e.os), a);
        entry.AddMember("mac", str(e.mac), a);
        entry.AddMember("qx", str(e.qx), a);
        entry.AddMember("quote", str(e.quote), a);
        entry.AddMember("pqtrade", str(e.pqtrade), a);
        rapidjson::Value array(rapidjson::kArrayType);
        array.PushBack(entry, a);
        doc.AddMember(rapidjson::Value(name.c_str(), a), array, a);
    }
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    doc.Accept(writer);
    return SaveUnlocked(dumpFolder, key, text.GetString());
}

bool Md5OfFile(const std::string& path, std::string& md5) {
    bool ok = false;
    const std::vector<uint8_t> bytes = ReadBytes(path, ok);
    if (!ok)
        return false;
    md5 = Md5Hex(std::string(bytes.begin(), bytes.end()));
    return true;
}

void ReportCrash(int pid, const void* rawRequest, const std::string& programFolder) {
    const auto& request = *static_cast<const platform::CrashRequest*>(rawRequest);
    std::printf("\nCrash callback function...\n");
    const std::string folder = DumpFolder(programFolder);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string date = DumpDate(local);
    const std::string name = DumpFileName(local);
    const std::string path = folder + "/" + name;
    std::string error;
    if (!platform::WriteMinidump(pid, request, path, error)) {
        std::printf("crash dump failed: %s\n", error.c_str());
        std::fflush(stdout);
        return;
    }
    std::printf(".\\SYS\\DMP\\%s\n", name.c_str());
    std::string md5;
    if (!Md5OfFile(path, md5)) {
        std::fflush(stdout);
        return;
    }
    std::printf("MD5: %s\n", md5.c_str());
    DumpEntry entry;
    entry.date = date;
    entry.code = md5;
    if (!AddDumpListEntry(folder, ReadDumpListKey(programFolder), name, entry)) {
        std::printf("crash report: the dump list cannot be written\n");
    }
    std::fflush(stdout);
}

bool RunCrashHelperMode(int argc, char** argv, int& exitCode) {
    if (!platform::IsCrashHelperInvocation(argc, argv))
        return false;
    const std::string programFolder = ProgramFolderOfExecutable();
    exitCode =
        platform::RunCrashHelper(argc, argv, [&programFolder](pid_t pid, const platform::CrashRequest& r) {
            ReportCrash(pid, &r, programFolder);
        });
    return true;
}

}  // namespace crashreport

void FillCrashSeams(StartupSeams& seams) {
    seams.installCrashFilter = [] {
        std::string error;
        if (!platform::InstallCrashHandler(error)) {
            CString line;
            line.Format(L"crash filter: %hs", error.c_str());
            WriteLog(line, LogError);
        }
    };
}
