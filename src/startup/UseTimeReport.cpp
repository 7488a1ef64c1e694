/*
 * Sends a use-time report to the REST service and keeps it in an ini file when it was not
 * delivered. HttpUseTimeLog drives the flow: it builds a new body or takes a pending one, posts
 * it, judges the reply and then stores or clears the PostJson entry. The sign-in token is taken
 * out before a body is stored and put back before a pending one is sent, and only for the member
 * the report belongs to. The upload time-out is the one piece of state held here; member data
 * comes from the shared record.
 */
#include "startup/UseTimeReport.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <atomic>
#include <vector>

#include "core/centres/SingletonManager.h"
#include "core/system/AppFolder.h"
#include "core/text/JsonText.h"
#include "net/MyCurl.h"
#include "platform/file/FileSystem.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "startup/ClientIdentity.h"
#include "startup/MemberTelegrams.h"
#include "startup/RZB.h"
#include "startup/StageRequest.h"

namespace {

constexpr const wchar_t* kUseTimeSection = L"UseTime";
constexpr const wchar_t* kPostJson = L"PostJson";
constexpr DWORD kUseTimeValueLength = 2047;

// In milliseconds. Atomic, so it can be changed on one thread while an upload reads it on another.
std::atomic<UINT> g_uploadTimeout{20000};

CString UseTimeFile() {
    CString file;
    file.Format(L"%s\\USER\\UPDATE\\UpdateNote.ini", GetAppFolder().GetString());
    return file;
}

std::string Utf8(const CString& text) {
    return platform::ToUtf8(text.View());
}

// The body's JSON object, or false when it is none.
bool ParseBody(const CString& body, rapidjson::Document& document) {
    const std::string text = Utf8(body);
    const bool parsed = ParseJsonText(document, text.c_str(), text.size());
    return parsed && document.IsObject();
}

CString Serialise(const rapidjson::Document& document) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return CString(platform::FromUtf8(std::string_view(buffer.GetString(), buffer.GetSize())).c_str());
}

// The body with its "vornel_token" set to token; unchanged when the body
// is not an object with a text token.
CString ReplaceToken(const CString& body, const CString& token, bool onlyWhenEmpty) {
    rapidjson::Document document;
    if (!ParseBody(body, document)) {
        return body;
    }
    const auto member = document.FindMember("vornel_token");
    if (member == document.MemberEnd() || !member->value.IsString()) {
        return body;
    }
    // With onlyWhenEmpty, a token already in the body wins over the new one.
    if (onlyWhenEmpty && member->value.GetStringLength() != 0) {
        return body;
    }
    const std::string text = Utf8(token);
    // Passing the allocator makes the document copy the text, which it needs because text is a
    // local.
    member->value.SetString(text.c_str(), static_cast<rapidjson::SizeType>(text.size()),
                            document.GetAllocator());
    return Serialise(document);
}

// One POST of the body, bounded by the upload time-out. A failed transfer,
// and an answer with a status outside 2xx (a proxy's or an overloaded
// server's page), count as no answer, which keeps the report.
std::string PostReport(const CString& url, const CString& body) {
    CMyCurl session;
    if (session.GetHandle() == nullptr) {
        return std::string();
    }
    // Has to be set before Post, which runs the transfer with the options in force at that moment.
    curl_easy_setopt(session.GetHandle(), CURLOPT_TIMEOUT_MS, static_cast<long>(g_uploadTimeout.load()));
    session.AddHeader("Content-Type", "application/json; charset=utf-8");
    session.SetUrl(Utf8(url));
    if (!session.Post(Utf8(body))) {
        return std::string();
    }
    const long status = session.GetHttpStatus();
    if (status < 200 || status > 299) {
        return std::string();
    }
    return session.GetResponse();
}

}  // namespace

CString ReadUseTime(const CString& key) {
    // One element more than the size passed below, and zeroed, so the text is always terminated. A
    // missing key gives an empty text.
    std::vector<WCHAR> buffer(kUseTimeValueLength + 1, L'\0');
    GetPrivateProfileStringW(kUseTimeSection, key, L"", buffer.data(), kUseTimeValueLength, UseTimeFile());
    return CString(buffer.data());
}

void WriteUseTime(const CString& key, const CString& value) {
    const CString file = UseTimeFile();
    // The update folder may not exist before the first update.
    CString folder = file.Left(file.ReverseFind(L'\\'));
    // CreateDirectoryW makes only the last level of a path, so USER has to come before UPDATE. The
    // results are ignored because both folders usually exist already.
    CreateDirectoryW(folder.Left(folder.ReverseFind(L'\\')), nullptr);
    CreateDirectoryW(folder, nullptr);
    WritePrivateProfileStringW(kUseTimeSection, key, value, file);
}

// True means the report need not be kept. Text that does not parse gives false, and so does a
// "code" other than "00000".
bool ParseUseTimeResult(const std::string& reply) {
    rapidjson::Document document;
    const bool parsed = ParseJsonText(document, reply.c_str(), reply.size());
    if (!parsed) {
        return false;  // "使用時間傳送錯誤"
    }
    if (!document.IsObject()) {
        // Valid JSON that is no object, such as an array, counts as delivered, as does an object
        // without a text "code" below.
        return true;
    }
    const auto code = document.FindMember("code");
    if (code == document.MemberEnd() || !code->value.IsString()) {
        return true;
    }
    // "使用時間傳送成功", or "使用時間傳送失敗" with the code and message.
    return std::string(code->value.GetString(), code->value.GetStringLength()) == "00000";
}

// Takes the member and token from the shared record at the time of the call, so the body belongs
// to whoever is signed in then. The machine's hid goes out twice, as "hid" and as "mac".
CString MakeUseTimeBody(const CString& start, const CString& end) {
    const auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    const SClientIdentity& identity = GetClientIdentity();
    return WriteJsonBody({
        {"mem", record->mem},
        {"vornel_token", record->vornel_token},
        {"pid", L"ZEP"},
        {"app_key", L"com.vornel.qxzep"},
        {"app_ver", identity.protocolVersion},
        {"platform", L"WINDOWS"},
        {"device", L"PC"},
        {"hid", identity.hid},
        {"mac", identity.hid},
        {"device_mode", identity.computerName},
        {"app_ver_name", GetMemberVersionName()},
        {"ua", L""},
        {"conn_type", L"WIFI"},
        {"platform_os", identity.osName},
        {"ip", GetMemberIpAddress()},
        {"sdt", start},
        {"edt", end},
    });
}

// Empties the token whatever it holds but leaves the member in place, so that WithUseTimeToken can
// compare the owner later. A body that is no JSON object comes back unchanged.
CString WithoutUseTimeToken(const CString& body) {
    return ReplaceToken(body, CString(), false);
}

CString WithUseTimeToken(const CString& body) {
    const auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    // Without a signed-in member there is no token to give, and the body goes out as it was
    // stored.
    if (record->mem.IsEmpty() || record->vornel_token.IsEmpty()) {
        return body;
    }
    rapidjson::Document document;
    if (!ParseBody(body, document)) {
        return body;
    }
    // Only the member who signed in gets the token back.
    const auto mem = document.FindMember("mem");
    // Compared as UTF-8 bytes, so the match is exact, including case.
    if (mem == document.MemberEnd() || !mem->value.IsString() ||
        std::string(mem->value.GetString(), mem->value.GetStringLength()) != Utf8(record->mem)) {
        return body;
    }
    // Fills an empty token only, which is the state WithoutUseTimeToken leaves.
    return ReplaceToken(body, record->vornel_token, true);
}

// Applies to uploads that start afterwards, as PostReport reads the value once per call. libcurl
// takes 0 as no time-out.
void SetUseTimeUploadTimeout(UINT milliseconds) {
    g_uploadTimeout.store(milliseconds);
}

bool HttpUseTimeLog(const CString& start, const CString& end, const CString& pending) {
    // Comes before the body is built, because MakeUseTimeBody puts the address into "ip".
    RefreshIpAddress();
    CString base;
    if (!GetRestBase(base)) {
        // Returns before the ini file is touched, so a report stored earlier stays there.
        return false;
    }
    CString url;
    url.Format(L"%s/v1/useTimeLog", base.GetString());
    // A pending body is sent with its own times; start and end are then ignored.
    const CString body = pending.IsEmpty() ? MakeUseTimeBody(start, end) : WithUseTimeToken(pending);
    const bool delivered = ParseUseTimeResult(PostReport(url, body));
    // Success overwrites the entry with an empty text, so the report is not sent twice. Failure
    // stores the body just tried, without its token, for the caller to pass back later as pending.
    WriteUseTime(kPostJson, delivered ? CString() : WithoutUseTimeToken(body));
    return delivered;
}
