#pragma once
// Crash dumps and reports of the application: the crash filter (run by the
// crash helper for the crashed process), the encrypted dump list "dmp.list"
// and the names of the dumps.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

struct StartupSeams;

namespace crashreport {

// The dump folder: the program folder's SYS/DMP.
std::string DumpFolder(const std::string& programFolder);

// "yyyymmdd" and "yyyymmdd_hhmmss.dmp" of a local time.
std::string DumpDate(const std::tm& local);
std::string DumpFileName(const std::tm& local);
// Only names of that form are dump names (a list member could name anything).
bool IsDumpFileName(const std::string& name);

// The dump list cipher: the JSON text with a zero byte, padded with zero bytes
// to a multiple of 16, AES-256-CBC under the list's key and vector.
struct DumpListKey {
    std::string key;  // 32 characters
    std::string iv;   // 16 digits
};
// The key and vector from SYS/SET/SystemSetting.ini [CRASHREPORT] of the folder.
DumpListKey ReadDumpListKey(const std::string& programFolder);
std::vector<uint8_t> EncryptDumpList(const std::string& json, const DumpListKey& key);
// False for a length that is not a non-zero multiple of 16; the text ends at
// the first zero byte.
bool DecryptDumpList(const std::vector<uint8_t>& cipher, const DumpListKey& key, std::string& json);

// One dump's entry, in the member order of the list.
struct DumpEntry {
    bool state = false;
    std::string date, code, loginid, os, mac, qx, quote, pqtrade;
};

// Adds (or, under the same name, keeps) an entry in the list on disk: loads
// the list under the folder's lock, adds the member, writes a temporary file
// and renames it over the list, so an entry another writer added meanwhile is
// never lost. False when the list cannot be written.
bool AddDumpListEntry(const std::string& dumpFolder, const DumpListKey& key, const std::string& name,
                      const DumpEntry& entry);
// Loads the list text (empty object text when absent or unreadable).
std::string LoadDumpList(const std::string& dumpFolder, const DumpListKey& key);

// Sets "state" true for the member (on disk, under the lock); false when the
// list cannot be written.
bool SetDumpListState(const std::string& dumpFolder, const DumpListKey& key, const std::string& name);

// The exception text of a dump: "ErrorCode: 0x%x" of the signal with the
// system's description on a second line; false without an exception stream.
bool GetDumpExceptionCode(const std::string& path, std::string& text);

// What the crash report needs to know of the running program, handed to the
// crash helper with a crash.
struct CrashNote {
    std::string exceptionBase;  // the exception server
    std::string loginId, memberId, mac;
    std::vector<std::string> crashInfo;  // the seven machine and version texts
};
std::string EncodeCrashNote(const CrashNote& note);
CrashNote DecodeCrashNote(const std::string& text);

// The exception server's base: the [CRASHREPORT] EXCEPTION_SERVER setting.
std::string ReadExceptionBase(const std::string& programFolder);
// Only an https base is reported to.
bool IsUsableExceptionBase(const std::string& base);

// Uploads the dump with its record; true when the server accepted it (its
// answer is an object whose "code" is "0000").
struct CrashRecord {
    std::string md5, path, id, mac, status;
    std::string file;                    // the dump on disk
    std::vector<std::string> crashInfo;  // seven texts
};
bool UploadCrashDump(const std::string& base, const CrashRecord& record);
// The form post to "/exception"; returns the form text that was sent.
std::string PostCrashException(const std::string& base, const CrashRecord& record,
                               const std::string& memberId);

// The pending-dump check: resends pending dumps whose file is intact, forgets
// entries that are stale or whose file is gone, deletes dumps older than the
// cutoff and keeps at most 30. Entries added meanwhile by a crash are kept.
// `today` is the local date the cutoff is taken from.
void CheckDumpList(const std::string& programFolder, const std::string& exceptionBase, const std::tm& today);

// MD5 of a file as 32 lowercase hexadecimal characters; false when unreadable.
bool Md5OfFile(const std::string& path, std::string& md5);

// The helper's work for one crash of process `pid`; the dump and the list
// live under `programFolder`.
void ReportCrash(int pid, const void* request, const std::string& programFolder);

// The crash-helper mode of the executable: true when the command line asks
// for it, with the helper's exit code in `exitCode`.
bool RunCrashHelperMode(int argc, char** argv, int& exitCode);

}  // namespace crashreport

// Fills the crash seams of the start-up sequence.
void FillCrashSeams(StartupSeams& seams);

// Hands the crash helper what a report needs to know now (the exception
// server, the signed-in login and member ids, the MAC text and the machine
// texts); the seams call it, and so should whatever changes the sign-in.
void RefreshCrashNote();
