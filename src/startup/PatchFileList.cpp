#include "startup/PatchFileList.h"

#include <sys/stat.h>

#include <mutex>

#include <rapidjson/document.h>

#include "core/centres/SingletonManager.h"
#include "core/system/AppFolder.h"
#include "core/system/SharedConstants.h"
#include "net/RZBTcpManager.h"
#include "platform/file/FileSystem.h"
#include "platform/file/FindFile.h"
#include "platform/file/Path.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "startup/ClientIdentity.h"
#include "startup/RZB.h"
#include "startup/ServerFileName.h"
#include "startup/ServerInfo.h"
#include "startup/StageRequest.h"
#include "startup/UpdateHttp.h"

namespace {

constexpr int kFileListApi = 203;
constexpr int kFileListVersion = 2;
constexpr const wchar_t* kVerInfoSection = L"VerInfo";
constexpr const wchar_t* kFileListSection = L"FileListInfo";

CString ReadNote(const wchar_t* section, const CString& key) {
    CString value;
    GetPrivateProfileStringW(section, key, L"", value.GetBuffer(kNoteValueLength), kNoteValueLength,
                             GetUpdateNotePath());
    value.ReleaseBuffer();
    return value;
}

void WriteNote(const wchar_t* section, const CString& key, const CString& value) {
    const CString path = GetUpdateNotePath();
    CString folder;
    folder.Format(L"%s\\USER\\UPDATE", GetAppFolder().GetString());
    SHCreateDirectoryExW(nullptr, folder, nullptr);
    WriteServerIniValue(section, key, value, path);
}

CString MakeListBody(bool rest) {
    const SClientIdentity& identity = GetClientIdentity();
    CString fileVersion = ReadVerTimestamp();
    if (fileVersion.IsEmpty())
        fileVersion = L"0";
    if (rest)
        return WriteJsonBody({{"pid", identity.pid},
                              {"app_key", identity.appKey},
                              {"app_ver", identity.protocolVersion},
                              {"file_ver", fileVersion},
                              {"platform", L"WINDOWS"},
                              {"device", L"PC"},
                              {"hid", identity.hid},
                              {"uid", identity.deviceUid}});
    return WriteJsonBody({{"pid", identity.pid},
                          {"app_key", identity.appKey},
                          {"app_ver", identity.protocolVersion},
                          {"file_ver", fileVersion},
                          {"platform", identity.platform},
                          {"device", identity.device},
                          {"hid", identity.hid},
                          {"t", MakeRequestTime()}});
}

void ReadListEntries(const rapidjson::Value& list, RZB::PatchFileList& target) {
    for (const rapidjson::Value& item : list.GetArray()) {
        if (!item.IsObject())
            continue;
        RZB::PatchFileList::FileInfo entry;
        const auto name = item.FindMember("name");
        if (name != item.MemberEnd() && name->value.IsString())
            entry.name = ServerNameText(name->value.GetString(), name->value.GetStringLength());
        GetJsonString(item, "ver", entry.ver);
        target.files.Add(entry);
    }
}

// The executable's file name: the url's text after its last "/" (when that
// "/" is not the first character). The program's own name stands in for the
// Windows name of the executable.
CString ExecutableName(const CString& url) {
    const int slash = url.ReverseFind(L'/');
    if (slash < 1)
        return CString();
    CString name = url.Mid(slash + 1);
    if (name.CompareNoCase(L"Lumora.exe") == 0)
        name = L"lumora";
    return name;
}

void DownloadChangedFiles(const CString& base) {
    RZB::PatchFileList& list = GetPatchFileList();
    bool failed = false;
    for (const RZB::PatchFileList::FileInfo& entry : list.files) {
        if (ReadFileListVersion(entry.name) == entry.ver)
            continue;
        CString error;
        if (!DownloadListedFile(base, list.path, entry, error)) {
            PatchLog(error, L'E');
            failed = true;
        }
    }
    if (!failed)
        WriteVerTimestamp(list.ver);
}

}  // namespace

RZB::PatchFileList& GetPatchFileList() {
    return *CSingletonManager::GetInstance<RZB::PatchFileList>();
}

void ResetPatchFileListForTesting() {
    GetPatchFileList() = RZB::PatchFileList{};
}

// ---- Requests and parse -----------------------------------------------------

int TCPRZBGetFileList(CString& code, CString& error) {
    return CallListingStage(kFileListApi, kFileListVersion, MakeListBody(false), ParseFileList,
                            L"略過203階段", code, error);
}

bool HttpGetFileList(CString& code) {
    return PostListingStage(L"v1/getFileList", MakeListBody(true), ParseFileList, code);
}

bool ParseFileList(const std::string& reply, CString& code) {
    rapidjson::Document document;
    const ListingReply head = ReadListingReply(reply, document, code);
    if (head != ListingReply::Content)
        return head == ListingReply::Unchanged;
    RZB::PatchFileList& list = GetPatchFileList();
    ReadListingVersionAndPath(document, list.ver, list.path);
    const auto files = document.FindMember("list");
    if (files != document.MemberEnd() && files->value.IsArray())
        ReadListEntries(files->value, list);
    return true;
}

// ---- Recorded versions --------------------------------------------------------

CString GetUpdateNotePath() {
    CString path;
    path.Format(L"%s\\USER\\UPDATE\\UpdateNote.ini", GetAppFolder().GetString());
    return path;
}

CString ReadVerTimestamp() {
    return ReadNote(kVerInfoSection, L"vertimestamp");
}

void WriteVerTimestamp(const CString& version) {
    WriteNote(kVerInfoSection, L"vertimestamp", version);
}

CString ReadFileListVersion(const CString& name) {
    return ReadNote(kFileListSection, name);
}

void WriteFileListVersion(const CString& name, const CString& version) {
    WriteNote(kFileListSection, name, version);
}

// ---- Paths and downloads --------------------------------------------------------

void SplitUpdatePath(const CString& path, CString& folder, CString& file) {
    const int slash = path.ReverseFind(L'/');
    if (slash >= 0) {
        folder = path.Left(slash);
        file = path.Mid(slash + 1);
    }
    if (file.IsEmpty())
        file = path;
    folder.Replace(L'/', L'\\');
}

bool FileExists(const CString& path) {
    WIN32_FIND_DATAW data{};
    const HANDLE find = FindFirstFileW(path, &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    return data.cFileName[0] != L'\0';
}

bool DownloadListedFile(const CString& base, const CString& prefix, const RZB::PatchFileList::FileInfo& entry,
                        CString& error) {
    if (!IsSafeServerName(entry.name)) {
        LogRefusedServerName(entry.name);
        error = L"refused server file name";
        return false;
    }
    CString folderPart;
    CString file;
    SplitUpdatePath(entry.name, folderPart, file);
    CString folder = GetAppFolder();
    if (!folderPart.IsEmpty())
        folder += L"\\" + folderPart;
    CString address;
    address.Format(L"%s%s%s", base.GetString(), prefix.GetString(), entry.name.GetString());
    if (!CUpdateHttp::DownloadFile(address, folder, file, error))
        return false;
    WriteFileListVersion(entry.name, entry.ver);
    return true;
}

// ---- The exit finaliser ---------------------------------------------------------

void FinishUpdateOnExit() {
    const auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    if (!record->enforce || !IsUpdateForcedNow())
        return;
    const CString name = ExecutableName(record->url);
    if (record->cdn.IsEmpty() || !IsPlainServerFileName(name)) {
        if (!name.IsEmpty())
            LogRefusedServerName(name);
        return;
    }
    CString oldCopy;
    oldCopy.Format(L"%s\\%s.old", GetAppFolder().GetString(), name.GetString());
    if (FileExists(oldCopy))
        DeleteFileW(oldCopy);
    CString address;
    address.Format(L"%s%s", record->cdn[0].GetString(), record->url.GetString());
    CString error;
    if (!CUpdateHttp::DownloadFile(address, GetAppFolder(), name, error)) {
        PatchLog(error, L'E');
        return;
    }
    // Installed, not started: a restart the user asked for starts it.
    CString program;
    program.Format(L"%s\\%s", GetAppFolder().GetString(), name.GetString());
    ::chmod(platform::ResolvePath(program).c_str(), 0755);
    // The next list request names the version just installed.
    SetClientProtocolVersion(record->ver);
    VersionCode = record->ver;
    CString code;
    if (UseRestTransport()) {
        if (HttpGetFileList(code) && !GetPatchFileList().files.IsEmpty())
            DownloadChangedFiles(record->cdn[0]);
    } else {
        CString connectionError;
        TCPRZBGetFileList(code, connectionError);
    }
}
