/*
 * Fetches announcements, one announcement's detail and the TV channel list by telegram, and keeps
 * the results in the shared record. Each request goes through MakeBody and Exchange, and its reply
 * through a parser that fills the record. The stage functions turn the outcome into done, retry or
 * failed; a connection that is no longer retried counts as done, so startup can go on without the
 * data. An INI file remembers which announcements were read and the last day a daily one was
 * accepted, and the list parser both consults and updates it.
 */
#include "startup/Announcement.h"

#include <algorithm>
#include <cwctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

#include "core/centres/SingletonManager.h"
#include "core/system/AppFolder.h"
#include "core/text/JsonText.h"
#include "net/RZBTcpManager.h"
#include "platform/base/Clock.h"
#include "platform/file/FileSystem.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "platform/window/Message.h"
#include "startup/ClientIdentity.h"
#include "startup/RZB.h"
#include "startup/ServerInfo.h"
#include "startup/ServerRecord.h"
#include "startup/StageRequest.h"

namespace {

constexpr int kAnnouncementApi = 214;
constexpr int kAnnouncementListApi = 228;
constexpr int kAnnouncementDetailApi = 229;
constexpr int kTvChannelsApi = 235;
constexpr DWORD kSettingLength = 2048;
constexpr const wchar_t* kAnnouncementSection = L"Announcement";
// Begins a stored id kept as the hex of its UTF-8 bytes.
constexpr wchar_t kEncodedIdMark = L'~';

CString SettingsPath() {
    CString path;
    // The identity's base folder wins; the application folder serves while that one is empty.
    path.Format(L"%s\\USER\\UPDATE\\User_Instructions.ini", GetClientIdentity().baseFolder.IsEmpty()
                                                                ? GetAppFolder().GetString()
                                                                : GetClientIdentity().baseFolder.GetString());
    return path;
}

void WriteSetting(const CString& key, const CString& value) {
    const CString path = SettingsPath();
    // WritePrivateProfileStringW creates a missing file but not a missing folder. Cutting at the
    // last backslash leaves the folder, here the one ending in USER\UPDATE.
    SHCreateDirectoryExW(nullptr, path.Left(path.ReverseFind(L'\\')), nullptr);
    WritePrivateProfileStringW(kAnnouncementSection, key, value, path);
}

// The common request: the identity members, "t" and any extra members.
CString MakeBody(const CString& device, const std::vector<std::pair<std::string, CString>>& extra,
                 bool timeBeforeExtra) {
    const SClientIdentity& identity = GetClientIdentity();
    std::vector<std::pair<std::string, CString>> members = {
        {"pid", identity.pid},           {"app_key", identity.appKey}, {"app_ver", L"6"},
        {"platform", identity.platform}, {"device", device},           {"hid", identity.hid}};
    // "t" goes in once, before or after the extra members; the detail request is the one that puts
    // its "mbid" ahead of it.
    if (timeBeforeExtra)
        members.emplace_back("t", MakeRequestTime());
    members.insert(members.end(), extra.begin(), extra.end());
    if (!timeBeforeExtra)
        members.emplace_back("t", MakeRequestTime());
    return WriteJsonBody(members);
}

// One exchange; true with the reply text when it was answered.
bool Exchange(int api, int version, const CString& body, CStringA& reply, int& errorCode) {
    SRZBTCPRequest request = MakeStageRequest(api, version, body);
    SRZBTCPReply answer;
    const bool answered = CRZBSocketManager::SendAndWait(g_pRZBTcpManager, request, answer);
    // Set before the check, so that callers can tell a connection given up for good from one worth
    // a retry.
    errorCode = answer.code;
    if (!answered || answer.code != RZBTCP_ErrorCode_Success)
        return false;
    reply = CStringA(platform::ToUtf8(answer.data.View()).c_str());
    return true;
}

bool ParseReply(const CStringA& reply, rapidjson::Document& document) {
    const bool parsed =
        ParseJsonText(document, reply.GetString(), static_cast<std::size_t>(reply.GetLength()));
    // The parsers call FindMember on the document, which needs an object, so valid JSON of another
    // kind is refused here.
    return parsed && document.IsObject();
}

void CopyString(const rapidjson::Value& object, const char* key, CString& target) {
    CString text;
    // The target changes only when the member was read; otherwise it keeps its old value.
    if (GetJsonString(object, key, text))
        target = text;
}

CString Today() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    CString text;
    // Fixed width with leading zeros, as in "2024-03-07", because the date is stored and later
    // compared as text.
    text.Format(L"%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
    return text;
}

std::vector<CString> SplitIds(const CString& list) {
    std::vector<CString> ids;
    int start = 0;
    // The end of the text counts as a last comma, and start then moves past the length and ends
    // the loop. Empty pieces are dropped, so ",a,,b" gives "a" and "b"; stored lists begin with a
    // comma.
    while (start <= list.GetLength()) {
        int comma = list.Find(L',', start);
        if (comma < 0)
            comma = list.GetLength();
        const CString id = list.Mid(start, comma - start);
        if (!id.IsEmpty())
            ids.push_back(id);
        start = comma + 1;
    }
    return ids;
}

// An item of kind "9" comes first; then the later start time.
bool ComesBefore(const AnnouncementListItem& a, const AnnouncementListItem& b) {
    const bool aPinned = a.k == L"9";
    const bool bPinned = b.k == L"9";
    if (aPinned != bPinned)
        return aPinned;
    // Compared as text, so a later time comes first only while the times share one fixed-width
    // form. Equal times give false both ways, as a sort order must, and the stable sort keeps them
    // in order of arrival.
    return a.sdt.Compare(b.sdt) > 0;
}

// The text of an exchange error code for the detail request.
CString ExchangeErrorText(int code) {
    static const wchar_t* const texts[] = {L"Successfully", L"連線失敗",     L"封包傳送失敗",
                                           L"封包接收失敗", L"封包解密失敗", L"封包加密失敗",
                                           L"金鑰產生失敗", L"封包解析失敗", L"json讀取失敗"};
    // The code is the index into the nine texts, 0 to 8; any other code gives an empty text.
    return code >= 0 && code <= 8 ? CString(texts[code]) : CString();
}

int StageResult(bool parsed, const CString& code) {
    // Both are needed: a reply may parse well and still carry a refusal code.
    return parsed && code == kServiceResultSuccess ? StageCall_Done : StageCall_Failed;
}

}  // namespace

// ---- Settings ----------------------------------------------------------------------

void ReadAnnouncementSetting(CString& value, const CString& key) {
    GetPrivateProfileStringW(kAnnouncementSection, key, L"", value.GetBuffer(kSettingLength), kSettingLength,
                             SettingsPath());
    value.ReleaseBuffer();
}

CString StoredAnnouncementId(const CString& id) {
    const std::wstring_view text = id.View();
    const bool blankEnd = !text.empty() && (std::iswspace(text.front()) || std::iswspace(text.back()));
    // An id stays readable only if it survives the INI file unchanged. Blanks at the end of a
    // value are lost on reading, and a line break would end the entry. An id that itself starts
    // with the mark is encoded too, so it cannot be taken for an encoded one: "~1" becomes
    // "~7E31".
    bool plain = !text.empty() && text.front() != kEncodedIdMark && !blankEnd;
    for (const wchar_t c : text)
        plain = plain && c >= 0x20 && c != 0x7F;
    // The settings file is in the ANSI code page: what it cannot hold would
    // come back as "?" and never match again.
    if (plain && platform::FromAnsi(platform::ToAnsi(text)) == text)
        return id;
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring stored(1, kEncodedIdMark);
    for (const unsigned char byte : platform::ToUtf8(text)) {
        // High half first, so the byte 0x2C is written as "2C". The result is plain ASCII without
        // commas, which suits both the code page and the list.
        stored += kDigits[byte >> 4];
        stored += kDigits[byte & 0xF];
    }
    return CString(stored);
}

bool IsAnnouncementIdInList(const CString& list, const CString& id) {
    if (id.IsEmpty())
        return false;
    const std::vector<CString> ids = SplitIds(list);
    // The list holds stored forms, so the id is converted before comparing. Whole entries are
    // compared: "12" does not match "123".
    return std::find(ids.begin(), ids.end(), StoredAnnouncementId(id)) != ids.end();
}

void AppendAnnouncementReadId(const CString& id, const CString& key) {
    // Commas separate the entries, so an id with one inside would come back as two.
    if (id.IsEmpty() || id.Find(L',') >= 0)
        return;
    CString list;
    ReadAnnouncementSetting(list, key);
    std::vector<CString> ids = SplitIds(list);
    const CString stored = StoredAnnouncementId(id);
    // A known id keeps its place in the age order, and the file is not written again.
    if (std::find(ids.begin(), ids.end(), stored) != ids.end())
        return;
    ids.push_back(stored);
    // Oldest first out: within the count bound and the length a value may have.
    CString text;
    for (;;) {
        text.Empty();
        for (const CString& each : ids)
            text += L"," + each;
        // The text is rebuilt after each removal, commas included. It may have at most 2046
        // characters, which fits the 2048 that ReadAnnouncementSetting reads with the terminator.
        // A single remaining id is kept whatever its length, so the loop ends.
        if ((static_cast<int>(ids.size()) <= kMaxReadAnnouncementIds &&
             text.GetLength() < static_cast<int>(kSettingLength) - 1) ||
            ids.size() <= 1)
            break;
        ids.erase(ids.begin());
    }
    WriteSetting(key, text);
}

// ---- Parsers -------------------------------------------------------------------------

bool ParseAnnouncement(const CStringA& reply, CString& code) {
    rapidjson::Document document;
    if (!ParseReply(reply, document))
        return false;
    CopyString(document, "code", code);
    const auto pub = document.FindMember("pub");
    // "pub" is optional: without it the record keeps its texts and the caller judges the reply by
    // code alone.
    if (pub != document.MemberEnd() && pub->value.IsObject()) {
        const auto record = TheRecord();
        CopyString(pub->value, "t", record->pub_t);
        CopyString(pub->value, "d", record->pub_d);
    }
    return true;
}

bool ParseAnnouncementList(const CStringA& reply) {
    const CString today = Today();
    CString loginDate;
    // Read once before the loop and not refreshed by the write below. Several "1" items in the
    // first list of a day therefore all pass, while a list fetched later that day drops them.
    ReadAnnouncementSetting(loginDate, L"LoginDate");
    rapidjson::Document document;
    if (!ParseReply(reply, document))
        return false;
    CString code;
    // A list without a code is accepted; only a code other than success refuses it.
    if (GetJsonString(document, "code", code) && code != kServiceResultSuccess)
        return false;
    const auto list = document.FindMember("list");
    if (list == document.MemberEnd() || !list->value.IsArray() || list->value.Empty())
        return false;
    CString readIds;
    ReadAnnouncementSetting(readIds, L"ReadIDList");
    auto& target = TheRecord()->announcement_list;
    for (const rapidjson::Value& element : list->value.GetArray()) {
        if (!element.IsObject())
            return false;
        AnnouncementListItem item;
        GetJsonString(element, "id", item.id);
        GetJsonString(element, "t", item.t);
        GetJsonString(element, "p", item.p);
        GetJsonString(element, "k", item.k);
        GetJsonString(element, "c", item.c);
        // Being read is not enough to drop an item: it must also have c "2" or p "3". Other read
        // items are listed again.
        if (IsAnnouncementIdInList(readIds, item.id) && (item.c == L"2" || item.p == L"3"))
            continue;
        if (item.p == L"3") {
            // The id is noted as soon as the item is accepted, not when a user opens it. readIds
            // was taken before the loop, so the note takes effect from the next list.
            AppendAnnouncementReadId(item.id, L"ReadIDList");  // shown once
        } else if (item.p == L"1") {
            if (loginDate == today)
                continue;
            WriteSetting(L"LoginDate", today);
        }
        GetJsonString(element, "sdt", item.sdt);
        target.push_back(item);
    }
    // Sorts the whole list in the record, including items it held before this reply.
    std::stable_sort(target.begin(), target.end(), ComesBefore);
    return true;
}

bool ParseAnnouncementDetail(const CStringA& reply) {
    rapidjson::Document document;
    if (!ParseReply(reply, document))
        return false;
    const auto record = TheRecord();
    // CopyString leaves a target alone when its member is absent, so without this a detail lacking
    // "url" would keep the one of the announcement shown before.
    record->pub_t.Empty();
    record->pub_d.Empty();
    record->pub_k.Empty();
    record->pub_sdt.Empty();
    record->pub_url.Empty();
    CopyString(document, "t", record->pub_t);
    CopyString(document, "d", record->pub_d);
    CopyString(document, "k", record->pub_k);
    CopyString(document, "sdt", record->pub_sdt);
    CopyString(document, "url", record->pub_url);
    return true;
}

bool ParseTvChannels(const CStringA& reply, CString& code) {
    rapidjson::Document document;
    if (!ParseReply(reply, document))
        return false;
    CopyString(document, "code", code);
    const auto list = document.FindMember("list");
    // A reply without a list still counts as parsed; the caller then decides by code.
    if (list == document.MemberEnd() || !list->value.IsArray())
        return true;
    auto& channels = TheRecord()->tv_channels;
    for (const rapidjson::Value& element : list->value.GetArray()) {
        // One element of the wrong kind is passed over and the remaining channels are still read.
        if (!element.IsObject())
            continue;
        TvChannelItem item;
        GetJsonString(element, "n", item.n);
        GetJsonString(element, "t", item.t);
        GetJsonString(element, "url", item.url);
        GetJsonString(element, "s", item.s);
        const auto seq = element.FindMember("seq");
        // A "seq" that is missing or no integer leaves the item's default.
        if (seq != element.MemberEnd() && seq->value.IsInt())
            item.seq = seq->value.GetInt();
        channels.push_back(item);
    }
    return true;
}

// ---- Telegrams ------------------------------------------------------------------------

int TCPRZBGetAnnouncement(CString& errorText) {
    CStringA reply;
    int error = 0;
    if (!Exchange(kAnnouncementApi, 3, MakeBody(GetClientIdentity().device, {}, true), reply, error)) {
        // Giving up on the connection ends this stage as done and leaves the record as it was;
        // other errors ask for a retry with the code as text.
        if (error == RZBTCP_ErrorCode_StopRetryConnect) {
            PatchLog(L"略過214階段", L'E');
            return StageCall_Done;
        }
        errorText.Format(L"%d", error);
        return StageCall_Retry;
    }
    CString code;
    return StageResult(ParseAnnouncement(reply, code), code);
}

int TCPRZBGetAnnouncementList(CString& errorText) {
    CStringA reply;
    int error = 0;
    if (!Exchange(kAnnouncementListApi, 3, MakeBody(GetClientIdentity().device, {{"mult", L"N"}}, true),
                  reply, error)) {
        if (error == RZBTCP_ErrorCode_StopRetryConnect) {
            PatchLog(L"略過228階段", L'E');
            return StageCall_Done;
        }
        errorText.Format(L"%d", error);
        return StageCall_Retry;
    }
    // An empty list is a failure here too, since the parser refuses it.
    return ParseAnnouncementList(reply) ? StageCall_Done : StageCall_Failed;
}

int TCPRZBGetTvChannels(CString& errorText) {
    (void)errorText;  // left as it was on failure
    CStringA reply;
    int error = 0;
    // This request always names "PC" as its device, where the others send the identity's.
    if (!Exchange(kTvChannelsApi, 1, MakeBody(L"PC", {}, true), reply, error)) {
        if (error == RZBTCP_ErrorCode_StopRetryConnect) {
            PatchLog(L"略過235階段", L'E');
            return StageCall_Done;
        }
        return StageCall_Retry;
    }
    CString code;
    return StageResult(ParseTvChannels(reply, code), code);
}

bool TCPRZBGetAnnouncementDetail(const CString& mbid, CString& errorText) {
    CStringA reply;
    int error = 0;
    if (!Exchange(kAnnouncementDetailApi, 1, MakeBody(GetClientIdentity().device, {{"mbid", mbid}}, false),
                  reply, error)) {
        // True here means that the caller may go on, not that new detail has arrived.
        if (error == RZBTCP_ErrorCode_StopRetryConnect) {
            PatchLog(L"略過公告detail階段", L'E');
            return true;
        }
        errorText = ExchangeErrorText(error);
        return false;
    }
    ParseAnnouncementDetail(reply);
    return true;
}

void CALLBACK AnnouncementDetailProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    // Takes ownership of the request, which must come from new and be handed to one call only; it
    // is freed on every way out.
    std::unique_ptr<SAnnouncementDetailRequest> request(reinterpret_cast<SAnnouncementDetailRequest*>(user));
    if (!request)
        return;
    CString errorText;
    // The message carries no data: the detail is in the shared record by then. It is posted, not
    // sent, so this callback does not wait for the dialog's thread.
    if (TCPRZBGetAnnouncementDetail(request->id, errorText) && request->dialog != nullptr)
        PostMessageW(request->dialog, WM_ANNOUNCEMENT_DETAIL_READY, 0, 0);
}
