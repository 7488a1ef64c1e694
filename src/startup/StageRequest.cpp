/*
 * Gives the start-up stages their shared plumbing: building requests, sending them over telegram
 * or REST, retrying, caching replies on disk and reading listing replies. On the telegram path
 * RunStageWithRetry repeats a stage while it answers StageCall_Retry, and CallListingStage turns
 * one exchange into such an answer. On the REST path PostListingStage takes its base from the
 * record's tf list at tf_index, so both must be filled before it runs. Both paths hand the reply
 * to a parser supplied by the caller, for which ReadListingReply and ReadListingVersionAndPath are
 * the building blocks. Failures go to the log through PatchLog or come back as codes.
 */
#include "startup/StageRequest.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/centres/SingletonManager.h"
#include "core/centres/VersionControl.h"
#include "core/crypto/Base64.h"
#include "core/crypto/TextCipher.h"
#include "core/log/Log_File.h"
#include "core/system/AppFolder.h"
#include "core/system/SharedConstants.h"
#include "core/text/JsonText.h"
#include "net/KELTOTcpManager.h"
#include "net/MyCurl.h"
#include "net/RZBSocketManager.h"
#include "net/RZBTcpManager.h"
#include "platform/base/Clock.h"
#include "platform/file/BoundedFile.h"
#include "platform/file/CrtFile.h"
#include "platform/file/Path.h"
#include "platform/profile/IniDocument.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "startup/RZB.h"
#include "startup/ServerInfo.h"

// Counts calls, not repeats: with 7, RunStageWithRetry runs a stage at most seven times, the first
// included.
int g_nStageRetryCount = 7;

namespace {

// Cache files are small JSON replies; anything far larger is not ours.
constexpr std::size_t kMaxCacheFileBytes = platform::kMaxReadFileBytes;

CString CachePath(const CString& name) {
    CString path;
    path.Format(L"%s\\USER\\SET\\%s", GetAppFolder().GetString(), name.GetString());
    return path;
}

// A line of its own, without the stages' "[Patch]" prefix.
void LogOpenError(const CString& name, int cause) {
    CString line;
    line.Format(L"打開%s發生錯誤:%d", name.GetString(), cause);
    WriteLogTag(line, L'E');
}

}  // namespace

// The added one keeps the result at 1 for an empty server list, so a stage still runs once.
int MakeStageRetryCount(int serverCount) {
    return serverCount * CRZBSocketManager::kMaxPasses + 1;
}

// Prefers the version control already held by the registry and asks GetInstance for one only when
// that pointer is empty.
bool UseRestTransport() {
    CSingletonManager* registry = CSingletonManager::Instance();
    const auto versions = registry->m_spVersionControl ? registry->m_spVersionControl
                                                       : CSingletonManager::GetInstance<CVersionControl>();
    return versions->IsEnabled(L"http");
}

// Members are written in the order given, and every value becomes a JSON string, so a number 5
// goes out as "5". Text is converted to UTF-8 for the writer and the finished body back to
// CString, the form MakeStageRequest and PostStageJson take.
CString WriteJsonBody(const std::vector<std::pair<std::string, CString>>& members) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [name, value] : members) {
        writer.Key(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
        const std::string text = platform::ToUtf8(value.View());
        writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    }
    writer.EndObject();
    return CString(platform::FromUtf8(std::string_view(buffer.GetString(), buffer.GetSize())).c_str());
}

// ver is narrowed to 16 bits, so callers must keep it at or below 32767.
SRZBTCPRequest MakeStageRequest(int api, int ver, const CString& body) {
    SRZBTCPRequest request;
    request.type = RZBTCP_Request_KeepReply;
    request.id = 0;
    request.reserved = 0;
    request.flag = kRZBTCPFlagAesEcb;
    request.api = api;
    request.ver = static_cast<std::int16_t>(ver);
    request.data = body;
    return request;
}

// Only StageCall_Retry leads to another call; done and failed both end the loop at once. The time
// limit is checked between calls, so it never interrupts a running stage, and the first call
// always gets its chance if the count is at least 1.
bool RunStageWithRetry(const std::function<int()>& stage) {
    const DWORD start = GetTickCount();
    for (int call = 0; call < g_nStageRetryCount; ++call) {
        const int result = stage();
        if (result == StageCall_Done)
            return true;
        if (result != StageCall_Retry)
            return false;
        // Unsigned subtraction stays right when the tick counter wraps: a start of 0xFFFFFFF0 and
        // a present tick of 0x10 give 32 ms.
        if (GetTickCount() - start > kStageRetryTimeLimit)
            return false;
    }
    return false;
}

bool IsHttpsBase(const CString& base) {
    return base.GetLength() > 8 && base.Left(8).CompareNoCase(L"https://") == 0;
}

// base is assigned only on success; after a false return it still holds what the caller put there.
bool GetRestBase(CString& base) {
    const auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    if (record->tf_index < 0 || record->tf_index >= record->tf.GetSize()) {
        CString line;
        line.Format(L"REST base: tf_index %d outside the %d entries of tf", record->tf_index,
                    static_cast<int>(record->tf.GetSize()));
        PatchLog(line, L'E');
        return false;
    }
    CString entry = record->tf[record->tf_index];
    const int separator = entry.Find(L';');
    if (separator >= 0)
        entry = entry.Left(separator);
    if (!IsHttpsBase(entry)) {
        PatchLog(L"REST base refused: not an https address: " + entry, L'E');
        return false;
    }
    base = entry;
    return true;
}

// The shared handle chooses the RequestJSON overload. response is replaced whatever the result, so
// a caller must look at the return value to learn of a transport error.
int PostStageJson(const CString& url, const CString& body, std::string& response, CString& error) {
    CStringA reply;
    const int result = g_pSharedCurl != nullptr ? CMyCurl::RequestJSON(0, url, body, 0, 0, reply, error)
                                                : CMyCurl::RequestJSON(url, body, 0, 0, reply, error);
    response.assign(reply.GetString(), static_cast<std::size_t>(reply.GetLength()));
    return result;
}

// Stores the text as UTF-8, then AES, then Base64; LoadStageCache undoes these steps in reverse,
// so the two must change together. A file that can't be opened is only logged, and the stage
// carries on without a cache.
void SaveStageCache(const CString& text, const CString& name) {
    const std::string utf8 = platform::ToUtf8(text.GetString());
    std::vector<BYTE> encrypted;
    AesEncryptBuffer(reinterpret_cast<const BYTE*>(utf8.data()), utf8.size(), encrypted);
    const std::string base64 = Base64Encode(encrypted.data(), encrypted.size());
    FILE* file = nullptr;
    const errno_t error = _wfopen_s(&file, CachePath(name), L"wb");
    if (error != 0 || file == nullptr) {
        LogOpenError(name, error != 0 ? error : errno);
        return;
    }
    std::fwrite(base64.data(), 1, base64.size(), file);
    std::fclose(file);
}

// Returns an empty text when the file is refused, so callers can't tell that from a cache holding
// nothing.
CString LoadStageCache(const CString& name) {
    CString text;
    // A file past the bound, or not a regular file, is refused whole rather
    // than read in part.
    std::string base64;
    if (platform::ReadBoundedFile(platform::ResolvePath(CachePath(name)), kMaxCacheFileBytes, base64) !=
        platform::FileReadResult::Read) {
        LogOpenError(name, errno);
    } else {
        const std::string encrypted = Base64Decode(base64);
        std::vector<BYTE> plain;
        const std::size_t length =
            AesDecryptBuffer(reinterpret_cast<const BYTE*>(encrypted.data()), encrypted.size(), plain);
        // Only the trailing padding is removed: a byte of value 16 inside the
        // text stays. A stored reply never holds a NUL.
        std::string utf8(reinterpret_cast<const char*>(plain.data()), length);
        utf8.resize(std::char_traits<char>::length(utf8.c_str()));
        text = CString(platform::FromUtf8(utf8).c_str());
    }
    // The cached reply itself stays out of the log: only its size is noted.
    CString line;
    line.Format(L"%s檔案內容:(%d characters)", name.GetString(), text.GetLength());
    WriteLog(line, LogDebug);
    return text;
}

// UpdateBefore and UpdateAfter are minutes since midnight, and the result is true outside the span
// between them. With 540 and 1020, 08:59 (539) is true, 09:00 and 17:00 are false, and 17:01
// (1021) is true. Missing keys read as 0, and two zeros mean always true.
bool IsUpdateForcedNow() {
    CString file;
    file.Format(L"%s\\SYS\\SET\\SystemSetting.ini", GetAppFolder().GetString());
    const int before = static_cast<int>(GetPrivateProfileIntW(L"UPDATE", L"UpdateBefore", 0, file));
    const int after = static_cast<int>(GetPrivateProfileIntW(L"UPDATE", L"UpdateAfter", 0, file));
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const int minute = now.wHour * 60 + now.wMinute;
    return (before == 0 && after == 0) || minute < before || minute > after;
}

// Drops the message quietly when the registry holds no log or the log is off, so it can be called
// before logging is set up.
void PatchLog(const CString& text, wchar_t mark) {
    const auto log = CSingletonManager::Instance()->m_spLog;
    if (!log || !log->IsOn())
        return;
    log->Write(L"[Patch]" + text, mark);
}

bool WriteServerIniValue(const wchar_t* section, const CString& key, const CString& value,
                         const CString& path) {
    // An INI entry is a single line; a line break inside a key or value would otherwise be read
    // back as a further entry or section.
    if (!platform::CIniDocument::IsStorable(section, key.View(), value.View())) {
        CString line;
        line.Format(L"ini write refused, not one line: [%s] %s=%s", section, key.GetString(),
                    value.GetString());
        PatchLog(line, L'E');
        return false;
    }
    return WritePrivateProfileStringW(section, key, value, path) != FALSE;
}

// Without a manager, connected is false and address stays untouched. With one, the address is
// filled in even when the connection is down, so check connected separately.
void GetMemberServerAddress(bool& connected, SRZBServerEntry& address) {
    connected = false;
    CKELTOTcpManager* manager = g_pKELTOTcpManager;
    if (manager == nullptr)
        return;
    connected = manager->IsOnline();
    CString host;
    int port = 0;
    int secondPort = 0;
    manager->GetCurrentServer(host, port, secondPort);
    address.host = host;
    address.port = port;
    address.secondPort = secondPort;
}

// error is set only together with StageCall_Retry, and code is whatever parse leaves in it.
int CallListingStage(int api, int ver, const CString& body, const StageReplyParser& parse,
                     const CString& skipText, CString& code, CString& error) {
    SRZBTCPRequest request = MakeStageRequest(api, ver, body);
    SRZBTCPReply reply;
    const bool answered = CRZBSocketManager::SendAndWait(g_pRZBTcpManager, request, reply);
    if (answered && reply.code == RZBTCP_ErrorCode_Success) {
        const bool parsed = parse(platform::ToUtf8(reply.data.View()), code);
        if (parsed && (code == kServiceResultSuccess || code == kServiceResultUnchanged))
            return StageCall_Done;
        // Tested even when parse returned false, because ReadListingReply refuses an unfamiliar
        // code yet leaves it in code for this check.
        if (IsSkipErrorCode(code)) {
            PatchLog(skipText, L'E');
            return StageCall_Done;
        }
        return StageCall_Failed;
    }
    // Reported as done, not failed, so that RunStageWithRetry stops calling and returns true.
    if (reply.code == RZBTCP_ErrorCode_StopRetryConnect) {
        PatchLog(skipText, L'E');
        return StageCall_Done;
    }
    error.Format(L"%d", reply.code);
    return StageCall_Retry;
}

bool PostListingStage(const CString& path, const CString& body, const StageReplyParser& parse,
                      CString& code) {
    code.Empty();
    CString base;
    if (!GetRestBase(base))
        return false;
    CString url;
    url.Format(L"%s/%s", base.GetString(), path.GetString());
    std::string response;
    CString error;
    // A transport error is logged but doesn't end the call: parse still sees the response, and its
    // verdict is the result.
    if (PostStageJson(url, body, response, error) != 0)
        PatchLog(path + L" " + error, L'E');
    const bool parsed = parse(response, code);
    // The REST listing takes a reply without a code as nothing new, as its
    // parse does; the telegram path refuses it (CallListingStage).
    if (parsed && code.IsEmpty())
        PatchLog(path + L" reply without a usable code, taken as unchanged", L'E');
    return parsed;
}

// After Refused, code still holds the server's code if there was one, and is empty if the text was
// no JSON object. Content promises only that "ver" and "path" are present, not that they are
// strings.
ListingReply ReadListingReply(const std::string& reply, rapidjson::Document& document, CString& code) {
    code.Empty();
    const bool parsed = ParseJsonText(document, reply.c_str(), reply.size());
    if (!parsed || !document.IsObject())
        return ListingReply::Refused;
    if (!GetJsonString(document, "code", code)) {
        code.Empty();
        return ListingReply::Unchanged;
    }
    if (code == kServiceResultUnchanged)
        return ListingReply::Unchanged;
    if (code != kServiceResultSuccess || !document.HasMember("ver") || !document.HasMember("path"))
        return ListingReply::Refused;
    return ListingReply::Content;
}

// GetJsonString empties its output on failure, so each value goes through text first; a member
// that is missing or not a string leaves the caller's ver or path as it was.
void ReadListingVersionAndPath(const rapidjson::Document& document, CString& ver, CString& path) {
    CString text;
    if (GetJsonString(document, "ver", text))
        ver = text;
    if (GetJsonString(document, "path", text))
        path = text;
}
