/*
 * Turns a crash into a minidump, an entry in an encrypted JSON list and a report to the exception
 * server. Two processes share the work: the crash helper runs ReportCrash for the crashed process,
 * and a later normal start runs CheckDumpList, which sends what is still unsent and prunes old
 * dumps. Both change the list under one file lock, and an entry is marked as sent only after the
 * server acknowledged the upload. The running program tells the helper who and where it is through
 * a JSON note, which RefreshCrashNote has to renew when those facts change.
 */
#include "app/CrashReport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <regex>

#include "app/CrashFeedback.h"
#include "app/QXApp.h"
#include "app/StartupSeams.h"
#include "app/UsageTimeLog.h"
#include "core/centres/SingletonManager.h"
#include "core/crypto/Aes256.h"
#include "core/crypto/Md5.h"
#include "core/log/Log_File.h"
#include "core/system/AppFolder.h"
#include "core/system/ComputerKey.h"
#include "core/text/JsonText.h"
#include "net/MyCurl.h"
#include "platform/display/Display.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/file/Path.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "platform/system/CrashHandler.h"
#include "platform/system/MiniDump.h"
#include "platform/thread/Thread.h"
#include "startup/RZB.h"
#include "ui/toolkit/DuiSystem.h"

namespace crashreport {
namespace {

// The shipped defaults of the list's key and vector (also in SystemSetting.ini).
constexpr const char* kDefaultListKey = "Lm7#qR2vX9@tK4wZ8pN3sB6yF1hJ5cD0";
constexpr const char* kDefaultListIv = "4719306285531974";

// Asks the kernel for the running binary, so the result does not depend on how the program was
// started; if the link cannot be read, the current directory stands in.
std::string ProgramFolderOfExecutable() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

// ok tells only whether the file could be opened: an empty file gives true and no bytes, so
// callers that need content test for emptiness too.
std::vector<uint8_t> ReadBytes(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Holds the folder's list lock (an advisory lock on "dmp.list.lock", shared
// by the crash helper and the pending-dump check).
class ListLock {
public:
    // Each object opens its own descriptor, and flock treats those as separate holders even within
    // one process. Taking a second ListLock on the same folder while one is held would therefore
    // wait forever; code that holds the lock calls the Unlocked functions.
    explicit ListLock(const std::string& dumpFolder)
        : fd_(open((dumpFolder + "/dmp.list.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        // The lock sits on a file of its own because saving replaces dmp.list by a rename: a lock
        // on the old list file would not cover the new one.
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

// Call with the list lock held. A missing, empty, undecryptable or non-object list comes back as
// "{}", so a caller can parse the result without telling these cases apart.
std::string LoadUnlocked(const std::string& dumpFolder, const DumpListKey& key) {
    bool ok = false;
    const std::vector<uint8_t> cipher = ReadBytes(dumpFolder + "/dmp.list", ok);
    std::string json;
    if (!ok || cipher.empty() || !DecryptDumpList(cipher, key, json))
        return "{}";
    rapidjson::Document doc;
    const bool docParsed = ParseJsonText(doc, json.c_str());
    if (!docParsed || !doc.IsObject())
        return "{}";
    return json;
}

// Call with the list lock held, since the temporary name is fixed and two writers would share it.
// The rename swaps the list in one step: a process that dies midway leaves the old list whole.
bool SaveUnlocked(const std::string& dumpFolder, const DumpListKey& key, const std::string& json) {
    const std::vector<uint8_t> cipher = EncryptDumpList(json, key);
    const std::string path = dumpFolder + "/dmp.list";
    const std::string temp = path + ".tmp";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = write(fd, cipher.data(), cipher.size()) == static_cast<ssize_t>(cipher.size());
    // The data has to reach the disk before the rename, or a power loss could leave the new name
    // on a file without its contents.
    const bool synced = fsync(fd) == 0;
    close(fd);
    // A short write counts as failure too; the temporary file goes and the previous list stays in
    // force.
    if (!written || !synced || std::rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

constexpr const char* kDefaultExceptionBase = "https://exception.lumora-operator.example";
constexpr const char* kProductId = "ZEP";
constexpr size_t kDumpsKept = 30;

// The byte is unsigned because isalnum is undefined for negative values other than EOF, which
// UTF-8 bytes above 127 would give as plain char. A line feed, as in the status text, becomes
// "%0A".
std::string UrlEncode(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Deletes dumps older than the cutoff (their date in UTC) and all but the
// newest 30 of the rest, removing their members from the list.
bool CleanupDumps(const std::string& folder, const std::string& cutoff, rapidjson::Document& list) {
    struct Found {
        std::string name;
        std::time_t written = 0;
    };
    std::vector<Found> kept;
    bool deleted = false;
    // Takes the list member and the file away together, so no entry is left for a dump deleted
    // here. The list changes only in memory; the true result tells the caller to save it.
    auto remove = [&](const std::string& name) {
        std::printf("Delete dmp: %s\n", name.c_str());
        list.RemoveMember(name.c_str());
        unlink((folder + "/" + name).c_str());
        deleted = true;
    };
    // With the error code a folder that cannot be opened gives an empty loop instead of an
    // exception.
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = item.path().filename().string();
        // The test on the ending spares dmp.list and its lock file, which live in the same folder.
        if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".dmp") != 0)
            continue;
        struct stat st {};
        if (stat(item.path().c_str(), &st) != 0)
            continue;
        std::tm written{};
        gmtime_r(&st.st_mtime, &written);
        // Dates of the form yyyymmdd compare as text in calendar order. With the cutoff "20240228"
        // a file of "20240227" goes and one of "20240228" stays.
        if (DumpDate(written) < cutoff) {
            remove(name);
        } else {
            kept.push_back({name, st.st_mtime});
        }
    }
    if (kept.size() > kDumpsKept) {
        std::sort(kept.begin(), kept.end(),
                  [](const Found& a, const Found& b) { return a.written < b.written; });
        // The oldest come first after the sort, so with 34 files left the indexes 0 to 3 are
        // removed.
        for (size_t i = 0; i < kept.size() - kDumpsKept; ++i)
            remove(kept[i].name);
    }
    return deleted;
}

}  // namespace

std::string DumpFolder(const std::string& programFolder) {
    return programFolder + "/SYS/DMP";
}

// Year, month and day are padded to fixed widths, which is what lets CheckDumpList and
// CleanupDumps compare dates as strings.
std::string DumpDate(const std::tm& t) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return text;
}

// 7 March 2024 at 09:05:02 gives "20240307_090502.dmp". The form must keep matching
// IsDumpFileName, or CheckDumpList drops unsent entries instead of sending them.
std::string DumpFileName(const std::tm& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%s_%02d%02d%02d.dmp", DumpDate(t).c_str(), t.tm_hour, t.tm_min,
                  t.tm_sec);
    return text;
}

// The whole name has to match, so one read from the list that holds a slash or ".." is refused
// before it is joined to the dump folder.
bool IsDumpFileName(const std::string& name) {
    static const std::regex form("[0-9]{8}_[0-9]{6}\\.dmp");
    return std::regex_match(name, form);
}

// Helper and program must arrive at the same pair. After a change of the setting an existing list
// no longer decrypts to JSON, and LoadUnlocked treats it as empty.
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
    // Sizes are counted in UTF-8 bytes, because the AES calls get bare pointers without a length
    // and a shorter string would be read past its end. Key and vector fall back independently of
    // each other.
    if (k.iv.size() != 16)
        k.iv = kDefaultListIv;
    return k;
}

std::vector<uint8_t> EncryptDumpList(const std::string& json, const DumpListKey& key) {
    // One byte is added for a closing zero, then the size is rounded up to whole 16-byte blocks:
    // 15 characters need 16 bytes, 16 characters need 32. So at least one zero follows the text,
    // and DecryptDumpList finds its end there.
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

// True means only that the size was a whole number of blocks. A wrong key also gives true, with
// garbage as the text, so the caller has to check that it parses.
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

// The lock is let go on return, so the text is a snapshot: anyone who wants to change the list
// must read it again under a lock of their own.
std::string LoadDumpList(const std::string& dumpFolder, const DumpListKey& key) {
    ListLock lock(dumpFolder);
    return LoadUnlocked(dumpFolder, key);
}

bool AddDumpListEntry(const std::string& dumpFolder, const DumpListKey& key, const std::string& name,
                      const DumpEntry& e) {
    // Held from the read to the write; otherwise an entry saved by the other process in between
    // would be overwritten.
    ListLock lock(dumpFolder);
    rapidjson::Document doc;
    const bool docParsed = ParseJsonText(doc, LoadUnlocked(dumpFolder, key).c_str());
    if (!docParsed || !doc.IsObject())
        doc.SetObject();
    auto& a = doc.GetAllocator();
    // A name already in the list keeps its old entry, state included, but the list is still
    // written again.
    if (!doc.HasMember(name.c_str())) {
        rapidjson::Value entry(rapidjson::kObjectType);
        // Copies the text into the document's allocator, so the values do not depend on the
        // caller's strings.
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
        // The entry is wrapped in an array of one, the shape SetDumpListState and CheckDumpList
        // expect when they look at element 0.
        rapidjson::Value array(rapidjson::kArrayType);
        array.PushBack(entry, a);
        doc.AddMember(rapidjson::Value(name.c_str(), a), array, a);
    }
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    doc.Accept(writer);
    return SaveUnlocked(dumpFolder, key, text.GetString());
}

// The hash serves twice: it identifies the dump to the server, and as the entry's "code" it lets
// CheckDumpList see whether the file is still the one recorded.
bool Md5OfFile(const std::string& path, std::string& md5) {
    bool ok = false;
    const std::vector<uint8_t> bytes = ReadBytes(path, ok);
    if (!ok)
        return false;
    md5 = Md5Hex(std::string(bytes.begin(), bytes.end()));
    return true;
}

bool SetDumpListState(const std::string& dumpFolder, const DumpListKey& key, const std::string& name) {
    ListLock lock(dumpFolder);
    rapidjson::Document doc;
    const bool docParsed = ParseJsonText(doc, LoadUnlocked(dumpFolder, key).c_str());
    if (!docParsed || !doc.IsObject())
        return false;
    auto member = doc.FindMember(name.c_str());
    // Nothing to mark is not an error: an entry that was removed or has no state gives true and no
    // write. False means the list was unusable or could not be saved.
    if (member == doc.MemberEnd() || !member->value.IsArray() || member->value.Empty() ||
        !member->value[0].IsObject() || !member->value[0].HasMember("state")) {
        return true;
    }
    member->value[0]["state"] = true;
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    doc.Accept(writer);
    return SaveUnlocked(dumpFolder, key, text.GetString());
}

bool GetDumpExceptionCode(const std::string& path, std::string& text) {
    uint32_t code = 0;
    uint64_t address = 0;
    if (!platform::ReadMinidumpException(path, code, address))
        return false;
    char line[64];
    std::snprintf(line, sizeof line, "ErrorCode: 0x%x", code);
    text = line;
    // The exception code is read as a signal number: 11 gives "ErrorCode: 0xb" and a second line
    // "Segmentation fault". An unknown number has no description, and the first line stands alone.
    if (const char* description = sigdescr_np(static_cast<int>(code))) {
        text += "\n";
        text += description;
    }
    return true;
}

// The key names have to stay in step with DecodeCrashNote, which reads this text in the helper
// process.
std::string EncodeCrashNote(const CrashNote& note) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("base");
    w.String(note.exceptionBase.c_str());
    w.Key("loginid");
    w.String(note.loginId.c_str());
    w.Key("mem");
    w.String(note.memberId.c_str());
    w.Key("mac");
    w.String(note.mac.c_str());
    w.Key("info");
    w.StartArray();
    for (const std::string& item : note.crashInfo)
        w.String(item.c_str());
    w.EndArray();
    w.EndObject();
    return buffer.GetString();
}

// Never reports failure: text that does not parse gives empty fields, and a member that is missing
// or not a string gives an empty one. A crash is thus reported even with an unusable note.
CrashNote DecodeCrashNote(const std::string& text) {
    CrashNote note;
    rapidjson::Document doc;
    const bool docParsed = ParseJsonText(doc, text.c_str());
    if (docParsed && doc.IsObject()) {
        auto str = [&doc](const char* name) {
            auto it = doc.FindMember(name);
            return it != doc.MemberEnd() && it->value.IsString() ? std::string(it->value.GetString())
                                                                 : std::string();
        };
        note.exceptionBase = str("base");
        note.loginId = str("loginid");
        note.memberId = str("mem");
        note.mac = str("mac");
        auto info = doc.FindMember("info");
        if (info != doc.MemberEnd() && info->value.IsArray()) {
            for (const auto& item : info->value.GetArray()) {
                if (item.IsString())
                    note.crashInfo.emplace_back(item.GetString());
            }
        }
    }
    // The report code indexes elements 0 to 6 without a check, so there must be seven: five become
    // seven with two empty ones, and from nine the last two go.
    note.crashInfo.resize(7);
    return note;
}

std::string ReadExceptionBase(const std::string& programFolder) {
    const std::wstring ini = platform::FromUtf8(programFolder + "/SYS/SET/SystemSetting.ini");
    wchar_t buffer[1024] = {};
    GetPrivateProfileStringW(L"CRASHREPORT", L"EXCEPTION_SERVER",
                             platform::FromUtf8(kDefaultExceptionBase).c_str(), buffer, 1024, ini.c_str());
    return platform::ToUtf8(buffer);
}

bool IsUsableExceptionBase(const std::string& base) {
    return base.size() > 8 && strncasecmp(base.c_str(), "https://", 8) == 0;
}

// r.crashInfo must hold at least seven texts. True needs both a completed transfer and an answer
// with the string "0000" as its code; a numeric 0 does not count, and the dump stays unsent.
bool UploadCrashDump(const std::string& base, const CrashRecord& r) {
    CStringA response;
    CString error;
    const auto& info = r.crashInfo;
    const int result =
        CMyCurl::RequestUpload(base + "/upload", r.md5, r.file, r.id, r.mac, r.status, info[0], info[1],
                               info[2], info[3], info[4], info[5], info[6], response, error);
    if (result != 0) {
        std::printf("crash report upload error: %s\n", platform::ToUtf8(error.GetString()).c_str());
        return false;
    }
    const std::string answer(response.GetString(), static_cast<size_t>(response.GetLength()));
    std::printf("crash report upload Ack: %s\n", answer.c_str());
    rapidjson::Document doc;
    const bool docParsed = ParseJsonText(doc, answer.c_str());
    if (!docParsed) {
        std::printf("document.Parse() failed!!!\n");
        return false;
    }
    if (!doc.IsObject())
        return false;
    auto code = doc.FindMember("code");
    return code != doc.MemberEnd() && code->value.IsString() &&
           std::string(code->value.GetString()) == "0000";
}

// Returns the form whether or not the request succeeded, because ReportCrash hands it on to the
// feedback dialog, which appends it to its own. As in UploadCrashDump, r.crashInfo needs its seven
// texts.
std::string PostCrashException(const std::string& base, const CrashRecord& r, const std::string& memberId) {
    const auto& info = r.crashInfo;
    const std::string form =
        "id=" + UrlEncode(r.id) + "&pl=PC&pn=" + UrlEncode(info[4]) + "&vc=" + UrlEncode(info[5]) +
        "&vn=" + UrlEncode(info[6]) + "&pm=" + UrlEncode(r.md5) + "&os=" + UrlEncode(info[0]) +
        "&st=" + UrlEncode(r.status) + "&im=" + UrlEncode(r.mac) + "&mem=" + UrlEncode(memberId) + "&dev=PC";
    std::printf("crash report post exception: %s\n", form.c_str());
    CStringA response;
    CString error;
    CMyCurl::RequestForm(base + "/exception", CString(platform::FromUtf8(form).c_str()), response, error);
    std::printf("\ncrash report exception response: %s\n", response.GetString());
    return form;
}

void ReportCrash(int pid, const void* rawRequest, const std::string& programFolder) {
    const auto& request = *static_cast<const platform::CrashRequest*>(rawRequest);
    std::printf("\nCrash callback function...\n");
    // The length is bounded by the array, so a note that fills it without a closing zero is not
    // read past its end.
    const CrashNote note =
        DecodeCrashNote(std::string(request.note, strnlen(request.note, sizeof request.note)));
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
    // The dump comes first because hash, list entry and upload all depend on the file; without it
    // the report ends here.
    if (!platform::WriteMinidump(pid, request, path, error)) {
        std::printf("crash dump failed: %s\n", error.c_str());
        std::fflush(stdout);
        return;
    }
    std::printf(".\\SYS\\DMP\\%s\n", name.c_str());
    std::string exceptionText;
    GetDumpExceptionCode(path, exceptionText);
    std::string md5;
    if (!Md5OfFile(path, md5)) {
        std::fflush(stdout);
        return;
    }
    std::printf("MD5: %s\n", md5.c_str());
    CrashRecord record;
    record.md5 = md5;
    // path is the form for display, with backslashes; file is the one that is opened for the
    // upload.
    record.path = ".\\SYS\\DMP\\" + name;
    record.file = path;
    record.id = kProductId;
    record.mac = note.mac;
    record.status = "LoginID: " + note.loginId + "\n\n" + exceptionText;
    record.crashInfo = note.crashInfo;
    DumpEntry entry;
    entry.date = date;
    entry.code = md5;
    entry.loginid = note.loginId;
    entry.os = note.crashInfo[0];
    entry.mac = note.mac;
    entry.qx = note.crashInfo[4];
    entry.quote = note.crashInfo[5];
    entry.pqtrade = note.crashInfo[6];
    const DumpListKey key = ReadDumpListKey(programFolder);
    // The entry is saved before anything goes over the network, so a dump whose upload fails is on
    // record for CheckDumpList. If saving fails, the report still goes out.
    if (!AddDumpListEntry(folder, key, name, entry))
        std::printf("crash report: the dump list cannot be written\n");
    // The note's server wins; the setting serves when the note is empty, as for a crash before the
    // first RefreshCrashNote.
    const std::string base =
        note.exceptionBase.empty() ? ReadExceptionBase(programFolder) : note.exceptionBase;
    std::string form;
    if (!IsUsableExceptionBase(base)) {
        std::printf("crash report: the exception server is not an https address; kept for later\n");
    } else {
        form = PostCrashException(base, record, note.memberId);
        // The form and the file are separate requests. The form's outcome does not matter here;
        // only an acknowledged upload sets the state.
        if (UploadCrashDump(base, record))
            SetDumpListState(folder, key, name);
    }
    std::fflush(stdout);
    // The feedback dialog, where someone can see it: on a headless display
    // nobody could answer, and the crashed process waits for us.
    if (dynamic_cast<platform::HeadlessDisplay*>(&platform::CurrentDisplay()) == nullptr) {
        // By now the report has been made, so an exception from the user interface is caught and
        // costs only the dialog. The form is empty when the server was unusable, and SendFeedback
        // then posts nothing, as it applies the same test.
        try {
            new DuiSystem(nullptr, nullptr, 1028, L".\\SYS\\SET\\QX.ui", 1116, 102, L"");
            RunCrashFeedbackDialog(note.crashInfo, CString(platform::FromUtf8(md5).c_str()), form, base);
        } catch (...) {
            std::printf("crash report: the feedback dialog cannot be shown\n");
        }
        std::fflush(stdout);
    }
}

void CheckDumpList(const std::string& programFolder, const std::string& exceptionBase, const std::tm& today) {
    std::printf("Start Check DmpList...\n");
    const std::string folder = DumpFolder(programFolder);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const DumpListKey key = ReadDumpListKey(programFolder);
    // mktime normalises the day: 2 March 2024 minus 3 is day -1, which becomes 28 February. Noon
    // and the unknown daylight flag keep a clock change from moving the date.
    std::tm cutoffTm = today;
    cutoffTm.tm_mday -= 3;
    cutoffTm.tm_hour = 12;
    cutoffTm.tm_isdst = -1;
    std::mktime(&cutoffTm);
    const std::string cutoff = DumpDate(cutoffTm);

    // First pass on a copy, without the lock: uploads take their time.
    rapidjson::Document doc;
    const bool docParsed = ParseJsonText(doc, LoadDumpList(folder, key).c_str());
    // The loop only collects names here and leaves the document alone, as removing members while
    // walking through them would disturb the iteration.
    std::vector<std::string> removed, sent;
    bool stopped = false;
    if (docParsed && doc.IsObject()) {
        for (auto& member : doc.GetObject()) {
            // Asked to stop (the sign-in failed, the program ends): what was
            // learnt so far is kept, the rest waits for the next start.
            if (platform::StopRequested()) {
                stopped = true;
                break;
            }
            const std::string name = member.name.GetString();
            if (!member.value.IsArray())
                continue;
            // An array without an object in front is dropped, while a member that is not an array
            // at all was passed over above and stays in the list.
            if (member.value.Empty() || !member.value[0].IsObject()) {
                removed.push_back(name);
                continue;
            }
            const auto& e = member.value[0];
            auto str = [&e](const char* field, std::string& out) {
                auto it = e.FindMember(field);
                if (it == e.MemberEnd() || !it->value.IsString())
                    return false;
                out = it->value.GetString();
                return true;
            };
            std::string date;
            if (!e.HasMember("state") || !e["state"].IsBool() || !str("date", date)) {
                removed.push_back(name);
                continue;
            }
            if (!e["state"].GetBool()) {
                CrashRecord record;
                std::string loginid, os, qx, quote, pqtrade;
                // An unsent entry needs every one of these fields and a proper dump name; one that
                // lacks any could not be sent at a later start either, so it is dropped.
                if (!str("code", record.md5) || !str("loginid", loginid) || !str("os", os) ||
                    !str("mac", record.mac) || !str("qx", qx) || !str("quote", quote) ||
                    !str("pqtrade", pqtrade) || !IsDumpFileName(name)) {
                    removed.push_back(name);
                    continue;
                }
                const std::string path = folder + "/" + name;
                std::string md5;
                if (!Md5OfFile(path, md5)) {
                    removed.push_back(name);  // the dump is gone
                    continue;
                }
                std::string exceptionText;
                // A file whose hash differs from the recorded one, or that has no readable
                // exception, is not sent. Its entry stays until the date test below removes it.
                if (strcasecmp(md5.c_str(), record.md5.c_str()) == 0 &&
                    GetDumpExceptionCode(path, exceptionText)) {
                    record.path = ".\\SYS\\DMP\\" + name;
                    record.file = path;
                    record.id = kProductId;
                    record.status = "LoginID: " + loginid + "\n\n" + exceptionText;
                    // The list does not store elements 1 to 3, so a late upload sends them empty.
                    record.crashInfo = {os, "", "", "", qx, quote, pqtrade};
                    std::printf("Send: %s \n      %s\n", record.md5.c_str(), record.path.c_str());
                    // A stop request aborts the transfer in flight.
                    if (IsUsableExceptionBase(exceptionBase) && UploadCrashDump(exceptionBase, record)) {
                        sent.push_back(name);
                    }
                    // Asked only after the name went into sent, so an upload acknowledged just
                    // before the stop is still recorded.
                    stopped = platform::StopRequested();
                    if (stopped)
                        break;
                }
            }
            // The age test follows the upload, so an old unsent dump gets one more try. A name can
            // then be in both lists; removal wins because it is applied second.
            if (date < cutoff)
                removed.push_back(name);
        }
    }

    // Then apply the outcome to the list as it is now, under the lock, with
    // the clean-up of the folder.
    ListLock lock(folder);
    // The list is read again because the helper may have added a crash during the uploads; writing
    // back the first copy would lose that entry.
    rapidjson::Document now;
    const bool nowParsed = ParseJsonText(now, LoadUnlocked(folder, key).c_str());
    if (!nowParsed || !now.IsObject())
        now.SetObject();
    bool changed = !removed.empty() || !sent.empty();
    for (const std::string& name : sent) {
        auto it = now.FindMember(name.c_str());
        // The entry may have changed or gone since the first pass, so its shape is tested again
        // before the state is set.
        if (it != now.MemberEnd() && it->value.IsArray() && !it->value.Empty() && it->value[0].IsObject() &&
            it->value[0].HasMember("state")) {
            it->value[0]["state"] = true;
        }
    }
    for (const std::string& name : removed)
        now.RemoveMember(name.c_str());
    // After a stop no dump files are deleted; only what the first pass found out is applied.
    if (!stopped && CleanupDumps(folder, cutoff, now))
        changed = true;
    if (changed) {
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        now.Accept(writer);
        SaveUnlocked(folder, key, text.GetString());
    }
    if (stopped)
        std::printf("Check DmpList stopped\n");
    std::printf("\nEnd Send CrashDump...\n");
    std::printf("End Check DmpList...\n");
    std::fflush(stdout);
}

// False means an ordinary start, and the caller carries on. True means this process was the crash
// helper and has done its work, with exitCode as its result.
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

namespace {

// The machine and version texts, once the pending-dump check has taken them.
std::mutex g_noteLock;
// Starts with seven empty texts, so a note made before the check has run already has the right
// number. Read and write it under g_noteLock.
std::vector<std::string> g_crashInfo(7);

// The helper uses the executable's folder instead. Both must lead to the same SYS/DMP, or the
// check does not see the helper's dumps.
std::string ProgramFolder() {
    return platform::ResolvePath(GetAppFolder());
}

// The hardware id the start-up stages recorded: the adapter's address as
// twelve digits, or the [IDENTITY] HID setting that replaces it; empty
// before the stages ran.
std::string MacText() {
    return platform::ToUtf8(g_strHardwareId.GetString());
}

// The exception server: the first entry of the server configuration's list
// when there is one, else the setting.
std::string ExceptionBase() {
    // The configuration may not exist yet, or its first entry may be empty; in both cases the
    // setting decides.
    if (auto rzb = CSingletonManager::GetInstance<RZB::_RZB>()) {
        if (!rzb->ex.empty() && !rzb->ex.front().IsEmpty())
            return platform::ToUtf8(rzb->ex.front().GetString());
    }
    return crashreport::ReadExceptionBase(ProgramFolder());
}

}  // namespace

// Builds the whole note anew and replaces the former one, so it has to be called again whenever
// login, server or hardware id changes. Without a server configuration the login and member fields
// stay empty.
void RefreshCrashNote() {
    crashreport::CrashNote note;
    note.exceptionBase = ExceptionBase();
    if (auto rzb = CSingletonManager::GetInstance<RZB::_RZB>()) {
        note.loginId = platform::ToUtf8(rzb->account.GetString());
        note.memberId = platform::ToUtf8(rzb->mem.GetString());
    }
    note.mac = MacText();
    {
        // The lock covers just the copy of the texts, so a change of g_crashInfo never waits for
        // the encoding.
        std::lock_guard<std::mutex> lock(g_noteLock);
        note.crashInfo = g_crashInfo;
    }
    platform::SetCrashNote(crashreport::EncodeCrashNote(note));
}

void FillCrashSeams(StartupSeams& seams) {
    // Runs before the registry and the log exist: it touches neither and
    // hands its failure back for the log. The report's note is refreshed
    // once there is something to name (RefreshCrashNote).
    seams.installCrashFilter = []() -> CString {
        // An empty result means success; any other text is the line for the caller to log later.
        std::string error;
        if (!platform::InstallCrashHandler(error)) {
            CString line;
            line.Format(L"crash filter: %hs", error.c_str());
            return line;
        }
        // At a crash the open usage period is closed at the crash time, in
        // parallel with the report.
        if (!platform::SetCrashCompanion([] { CrashUsageLogProc(0, 0, 0, 0, 0); }))
            return L"crash filter: the usage-time flush cannot be armed";
        return CString();
    };
    seams.checkDumpList = [](const void* table) {
        // The caller must pass a CrashInfoTable, as the pointer arrives without its type. The
        // texts are copied, so the table need not outlive the call.
        const auto& info = *static_cast<const CrashInfoTable*>(table);
        {
            std::lock_guard<std::mutex> lock(g_noteLock);
            g_crashInfo.assign(info.begin(), info.end());
        }
        // Comes before the check because uploads can take long, and a crash during them should
        // already carry the machine and version texts.
        RefreshCrashNote();
        const std::time_t now = std::time(nullptr);
        std::tm today{};
        localtime_r(&now, &today);
        crashreport::CheckDumpList(ProgramFolder(), ExceptionBase(), today);
        if (platform::StopRequested())
            WriteLog(L"pending-dump check: stopped, the rest waits for the next start", LogWarning);
    };
}
