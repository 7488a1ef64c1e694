// The program's own REST upload of a usage period (see UsageTimeLog.h).

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <atomic>
#include <string>
#include <vector>

#include "app/QXApp.h"
#include "app/UsageTimeLog.h"
#include "core/log/Log_File.h"
#include "core/system/AppFolder.h"
#include "net/MyCurl.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"

namespace {

// Limit for one whole transfer; atomic so that it can be changed while another thread posts, and
// read afresh for each post.
std::atomic<UINT> g_uploadTimeout{20000};

CString ReadServerBase() {
    CString file;
    file.Format(L"%s\\SYS\\SET\\RZB.ini", GetAppFolder());
    std::vector<WCHAR> buffer(2048, L'\0');
    GetPrivateProfileStringW(L"SYS", L"RZB", L"", buffer.data(), 2047, file);
    CString base(buffer.data());
    base.Trim();
    // The path appended later starts with a slash, so "host/" would otherwise give
    // "host//v1/useTimeLog".
    base.TrimRight(L'/');
    return base;
}

std::string MakeReportBody(const CString& start, const CString& end) {
    const auto utf8 = [](const CString& text) { return platform::ToUtf8(text.GetString()); };
    const std::pair<const char*, std::string> members[] = {
        {"mem", utf8(g_startupServerRecord.m_strMemberId)},
        {"vornel_token", ""},
        {"pid", "ZEP"},
        {"app_key", "com.vornel.qxzep"},
        {"app_ver", utf8(g_strAppVer)},
        {"platform", "WINDOWS"},
        {"device", "PC"},
        {"hid", ""},
        {"mac", ""},
        {"device_mode", ""},
        {"app_ver_name", utf8(g_strAppVerName)},
        {"ua", ""},
        {"conn_type", "WIFI"},
        {"platform_os", utf8(g_strOsName)},
        {"ip", "127.0.0.1"},
        {"sdt", utf8(start)},
        {"edt", utf8(end)},
    };
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [name, value] : members) {
        writer.Key(name);
        writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    }
    writer.EndObject();
    // Copies the text out, since the pointer belongs to the local buffer.
    return buffer.GetString();
}

}  // namespace

void SetUsageUploadTimeout(UINT milliseconds) {
    g_uploadTimeout.store(milliseconds);
}

bool ParseUsageTimeAnswer(const std::string& reply) {
    rapidjson::Document document;
    document.Parse(reply.c_str(), reply.size());
    // An empty reply is a parse error too, so it counts as not delivered.
    if (document.HasParseError()) {
        return false;
    }
    // The object test comes first because HasMember needs an object. Valid JSON without a text
    // "code" counts as accepted: {} gives true, while {"code":"00001"} reaches the comparison and
    // gives false.
    if (!document.IsObject() || !document.HasMember("code") || !document["code"].IsString()) {
        return true;
    }
    return std::string(document["code"].GetString()) == "00000";
}

int PostUsageTimeReport(const CString& start, const CString& end, const CString& pending) {
    const CString base = ReadServerBase();
    if (base.IsEmpty()) {
        WriteLog(L"usage time: no server address, not sent", LogWarning);
        // "PostJson" is left as it was, so a caller that finds it empty must keep the period
        // itself.
        return 0;
    }
    // A pending body is resent as stored; start and end are then ignored.
    const std::string body =
        pending.IsEmpty() ? MakeReportBody(start, end) : platform::ToUtf8(pending.GetString());
    CMyCurl session;
    if (session.GetHandle() != nullptr) {
        curl_easy_setopt(session.GetHandle(), CURLOPT_TIMEOUT_MS, static_cast<long>(g_uploadTimeout.load()));
    }
    session.AddHeader("Content-Type", "application/json; charset=utf-8");
    session.SetUrl(platform::ToUtf8(base.GetString()) + "/v1/useTimeLog");
    session.Post(body);
    // Both must hold: a readable answer is not enough when the transfer itself ended with an
    // error.
    const bool delivered = ParseUsageTimeAnswer(session.GetResponse()) && session.GetLastResult() == CURLE_OK;
    // Success clears the stored body. Failure stores the whole body, so that a later call can pass
    // it back as pending; a failed resend stores it again.
    WriteUsageRecord(L"PostJson", delivered ? CString() : CString(platform::FromUtf8(body).c_str()));
    WriteLog(delivered ? L"使用時間傳送成功" : L"使用時間傳送錯誤", LogInfo);
    return delivered ? 1 : 0;
}
