/*
 * Fetches the server information at start-up, as a telegram through the information-server manager
 * or as an https POST, and writes it into the shared server record. On both transports a
 * successful parse is followed by saving the tf and wnz lists to an encrypted backup, classifying
 * the environment and applying the RZB.ini overrides, in that order. The backup supplies the bases
 * of the next REST attempts, while the raw telegram reply is cached so that it can be replayed
 * when the server cannot be used. The parsers write straight into the record, so a parse that
 * fails half-way leaves the members read so far changed.
 */
#include "startup/ServerInfo.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

#include <rapidjson/error/en.h>

#include "core/centres/SingletonManager.h"
#include "core/crypto/TextCipher.h"
#include "core/system/AppFolder.h"
#include "core/system/SharedConstants.h"
#include "core/text/JsonText.h"
#include "net/MyCurl.h"
#include "net/RZBTcpManager.h"
#include "platform/base/Clock.h"
#include "platform/file/FileSystem.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "platform/string/HexDigit.h"
#include "platform/string/Numeric.h"
#include "startup/ClientIdentity.h"
#include "startup/ConnectEnvironment.h"
#include "startup/RZB.h"
#include "startup/ServerConnections.h"
#include "startup/ServerRecord.h"
#include "startup/StageRequest.h"
#include "startup/StartupSettings.h"

// Position in the tf list of the backup that the next REST attempt uses. HttpGetInfo advances it
// after a failed attempt and sets it back to 0 whenever it returns.
int g_nRestTryIndex = 0;

namespace {

constexpr int kServerInfoApi = 101;
constexpr int kServerInfoVersion = 5;
// Buffer size in characters, terminator included. GetPrivateProfileStringW cuts a longer value, so
// an encrypted server list has to fit into it as a whole.
constexpr DWORD kIniValueLength = 8192;
constexpr const wchar_t* kServerInfoCache = L"101.ini";
constexpr const wchar_t* kBackupSection = L"RZB";

using Record = RZB::_RZB;

// The converted text passes through c_str(), so a NUL inside the JSON string ends the result
// there.
CString FromUtf8Text(const char* text, std::size_t length) {
    return CString(platform::FromUtf8(std::string_view(text, length)).c_str());
}

// A member that is a number or a numeric text, as an integer (0 otherwise).
int GetJsonInt(const rapidjson::Value& object, const char* key) {
    const auto member = object.FindMember(key);
    if (member == object.MemberEnd())
        return 0;
    const rapidjson::Value& value = member->value;
    // IsInt is false for 3.0 and for numbers beyond 32 bits, which therefore end as 0. A text goes
    // through _wtoi, so "3" gives 3 and "abc" gives 0.
    if (value.IsInt())
        return value.GetInt();
    if (value.IsString())
        return _wtoi(FromUtf8Text(value.GetString(), value.GetStringLength()));
    return 0;
}

// A member's text: a string as it stands, a number in decimal.
CString GetJsonText(const rapidjson::Value& object, const char* key) {
    CString text;
    // GetJsonString leaves text empty when the member is missing or no string, so the number
    // branch starts from an empty text and a missing member returns one.
    if (GetJsonString(object, key, text))
        return text;
    const auto member = object.FindMember(key);
    if (member != object.MemberEnd() && member->value.IsInt64())
        text.Format(L"%lld", static_cast<long long>(member->value.GetInt64()));
    return text;
}

// The root must be a JSON object, because FindMember may not be called on anything else; callers
// pass the document checked by BeginParse or an item they tested with IsObject. A missing key and
// a value of another type both give null.
const rapidjson::Value* FindArray(const rapidjson::Value& root, const char* key) {
    const auto member = root.FindMember(key);
    if (member == root.MemberEnd() || !member->value.IsArray())
        return nullptr;
    return &member->value;
}

// Lists that take every text: the part before the first ":" and the number
// after it; a text without ":" gives an empty host and no port.
RZB::_ip_port AnyAddress(const CString& text) {
    // "host:80" gives host and 80, while "host:" gives host and port 0. Unlike ParseHostPort
    // nothing is refused or range-checked, so a list built from this has as many entries as it had
    // texts.
    RZB::_ip_port address;
    const int colon = text.Find(L':');
    if (colon < 0)
        return address;
    address.ip = text.Left(colon);
    address.port = _wtoi(text.Mid(colon + 1));
    return address;
}

// "%" and two hex digits give that byte, "+" a blank; the bytes are UTF-8.
CString UrlDecode(const CString& text) {
    // Decoding works on bytes and converts to wide text only at the end, because one character may
    // be spread over several escapes: "%E5%95%86" is three bytes but a single character.
    const std::string in = platform::ToUtf8(text.View());
    std::string out;
    out.reserve(in.size());
    const auto hex = [](char c) { return platform::HexDigitValue(static_cast<unsigned char>(c)); };
    for (std::size_t i = 0; i < in.size(); ++i) {
        // The length test keeps both digits inside the text. A "%" near the end or without two hex
        // digits is copied as it stands. "%41" gives 4 * 16 + 1 = 65, the letter A.
        if (in[i] == '%' && i + 2 < in.size() && hex(in[i + 1]) >= 0 && hex(in[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(in[i + 1]) * 16 + hex(in[i + 2])));
            // Skips the two digits; the loop's own increment passes the "%".
            i += 2;
        } else if (in[i] == '+') {
            out.push_back(' ');
        } else {
            out.push_back(in[i]);
        }
    }
    return CString(platform::FromUtf8(out).c_str());
}

// ---- The members of a reply --------------------------------------------

void ReadApp(const rapidjson::Value& root, Record& record) {
    // Without an "app" object the record keeps the values it had. With one, a missing text member
    // becomes empty, because GetJsonString empties its target first.
    const auto member = root.FindMember("app");
    if (member == root.MemberEnd() || !member->value.IsObject())
        return;
    const rapidjson::Value& app = member->value;
    GetJsonString(app, "ver", record.ver);
    GetJsonString(app, "vn", record.vn);
    GetJsonString(app, "url", record.url);
    CString enforce;
    GetJsonString(app, "enforce", enforce);
    // A missing or different value makes the update optional.
    record.enforce = enforce == L"Y" || enforce == L"y";
    GetJsonString(app, "desc", record.desc);
}

// As with "app", a reply without this object leaves the earlier disclaimer in place. The content
// arrives URL-encoded and is decoded before it is stored.
void ReadDisclaimer(const rapidjson::Value& root, Record& record) {
    const auto member = root.FindMember("disclaimer");
    if (member == root.MemberEnd() || !member->value.IsObject())
        return;
    GetJsonString(member->value, "id", record.disclaimer_id);
    GetJsonString(member->value, "title", record.disclaimer_title);
    CString content;
    GetJsonString(member->value, "content", content);
    record.disclaimer_content = UrlDecode(content);
}

void ReadAnnouncements(const rapidjson::Value& root, Record& record) {
    const rapidjson::Value* list = FindArray(root, "ann");
    if (list == nullptr)
        return;
    for (const rapidjson::Value& item : list->GetArray()) {
        if (!item.IsObject())
            continue;
        RZB::_announcement announcement;
        CString text;
        GetJsonString(item, "type", text);
        // Only the first character is kept. The text variable is shared by two members, which
        // works because GetJsonString empties it when "occasion" is missing, so the type cannot
        // carry over.
        announcement.type = text.IsEmpty() ? 0 : text[0];
        GetJsonString(item, "occasion", text);
        announcement.occasion = text.IsEmpty() ? 0 : text[0];
        GetJsonString(item, "title", announcement.title);
        GetJsonString(item, "url", announcement.url);
        GetJsonString(item, "sd", announcement.sd);
        GetJsonString(item, "ed", announcement.ed);
        record.ann.Add(announcement);
    }
}

// In the REST reply each trade entry is a group of its own, with "ip" as an array of address
// texts. An entry without that array still adds a group, with no servers in it.
void ReadRestTrade(const rapidjson::Value& root, Record& record) {
    const rapidjson::Value* list = FindArray(root, "trade");
    if (list == nullptr)
        return;
    for (const rapidjson::Value& item : list->GetArray()) {
        if (!item.IsObject())
            continue;
        RZB::_trade_server group;
        GetJsonString(item, "name", group.name);
        if (const rapidjson::Value* addresses = FindArray(item, "ip")) {
            for (const rapidjson::Value& text : addresses->GetArray()) {
                if (text.IsString())
                    group.ip.Add(AnyAddress(FromUtf8Text(text.GetString(), text.GetStringLength())));
            }
        }
        record.trade.Add(group);
    }
}

// The telegram's trade servers form one group, named after the last entry.
void ReadTelegramTrade(const rapidjson::Value& root, Record& record) {
    const rapidjson::Value* list = FindArray(root, "trade");
    if (list == nullptr || list->Empty())
        return;
    RZB::_trade_server group;
    // Here "ip" is a single text per entry, so the entries are collected into one group. The name
    // is overwritten on every object, and a last one without a name leaves the group unnamed.
    for (const rapidjson::Value& item : list->GetArray()) {
        if (!item.IsObject())
            continue;
        GetJsonString(item, "name", group.name);
        CString text;
        GetJsonString(item, "ip", text);
        RZB::_ip_port address = AnyAddress(text);
        address.extra = GetJsonInt(item, "ct");
        group.ip.Add(address);
    }
    record.trade.Add(group);
}

// False means only that "quote" is missing or no array; an empty array, or one without a "PIKE"
// entry, is still accepted. The servers are appended, relying on BeginParse to have emptied the
// list.
bool ReadQuote(const rapidjson::Value& root, Record& record) {
    const rapidjson::Value* list = FindArray(root, "quote");
    if (list == nullptr)
        return false;
    for (const rapidjson::Value& item : list->GetArray()) {
        if (!item.IsObject())
            continue;
        CString name;
        GetJsonString(item, "name", name);
        if (name != L"PIKE")
            continue;
        if (const rapidjson::Value* addresses = FindArray(item, "ip")) {
            for (const rapidjson::Value& text : addresses->GetArray()) {
                if (!text.IsString())
                    continue;
                const RZB::_ip_port address =
                    AnyAddress(FromUtf8Text(text.GetString(), text.GetStringLength()));
                record.quote.Add(RZB::_quote_server{address.ip, address.port});
            }
        }
    }
    return true;
}

// The old list is emptied only once the new array is found, so a reply without "tf" leaves it as
// it was. The caller must have read server_location before, since the loop compares each entry's
// location with it.
bool ReadTf(const rapidjson::Value& root, Record& record) {
    const rapidjson::Value* list = FindArray(root, "tf");
    if (list == nullptr)
        return false;
    record.tf.RemoveAll();
    int position = 0;
    for (const rapidjson::Value& item : list->GetArray()) {
        if (item.IsObject()) {
            CString ip;
            GetJsonString(item, "ip", ip);
            const CString sl = GetJsonText(item, "sl");
            CString entry;
            // An address with location 2 is stored as "address;2", the form SaveServerBackup
            // writes out before it cuts the location off again.
            entry.Format(L"%s;%s", ip.GetString(), sl.GetString());
            record.tf.Add(entry);
            if (sl == record.server_location)
                record.tf_index = position;
        }
        ++position;
    }
    return true;
}

// Returns false and leaves the old list standing when "wnz" is missing or no array. The colon is
// looked for from index searchFrom on, so an earlier one does not end the host.
bool ReadWnz(const rapidjson::Value& root, Record& record, int searchFrom) {
    const rapidjson::Value* list = FindArray(root, "wnz");
    if (list == nullptr)
        return false;
    record.wnz.RemoveAll();
    const CString currentHost = GetCurrentInfoServer().host;
    int position = 0;
    for (const rapidjson::Value& item : list->GetArray()) {
        if (item.IsObject()) {
            CString text;
            GetJsonString(item, "ip", text);
            RZB::_ip_port address;
            // An entry without a usable host and port is dropped, not stored empty.
            if (ParseHostPort(text, address.ip, address.port, searchFrom)) {
                address.sl = GetJsonInt(item, "sl");
                record.wnz.Add(address);
                if (address.ip == currentHost)
                    record.tf_index = position;
            }
        }
        ++position;
    }
    return true;
}

// Appends to out and skips items that are not strings. Emptying the list beforehand is the
// caller's task; false means that the array is missing, not that it is empty.
bool ReadTexts(const rapidjson::Value& root, const char* key, std::vector<CString>& out) {
    const rapidjson::Value* list = FindArray(root, key);
    if (list == nullptr)
        return false;
    for (const rapidjson::Value& text : list->GetArray()) {
        if (text.IsString())
            out.push_back(FromUtf8Text(text.GetString(), text.GetStringLength()));
    }
    return true;
}

// Collects into a vector first because CArray is filled with Add; out stays untouched when the
// array is missing.
bool ReadTexts(const rapidjson::Value& root, const char* key, CArray<CString>& out) {
    std::vector<CString> texts;
    if (!ReadTexts(root, key, texts))
        return false;
    for (const CString& text : texts)
        out.Add(text);
    return true;
}

template <class List>
void ReadAnyAddresses(const rapidjson::Value& root, const char* key, List& out) {
    // The result of ReadTexts is not needed: without the array texts stays empty and nothing is
    // added, which makes these lists optional.
    std::vector<CString> texts;
    ReadTexts(root, key, texts);
    for (const CString& text : texts) {
        if constexpr (std::is_same_v<List, std::vector<RZB::_ip_port>>)
            out.push_back(AnyAddress(text));
        else
            out.Add(AnyAddress(text));
    }
}

bool ReadTelegramKelto(const rapidjson::Value& root, Record& record) {
    std::vector<CString> texts;
    if (!ReadTexts(root, "kelto", texts))
        return false;
    // The telegram lists member-centre servers without a location, so all of them take one from
    // the first information server: 1 when that has 1, otherwise 3. This is why ReadWnz has to run
    // before.
    const int sl = !record.wnz.IsEmpty() && record.wnz[0].sl == 1 ? 1 : 3;
    for (const CString& text : texts) {
        RZB::_ip_port address;
        if (ParseHostPort(text, address.ip, address.port)) {
            address.sl = sl;
            record.kelto.Add(address);
        }
    }
    return true;
}

void ReadNewsServers(const rapidjson::Value& root, Record& record) {
    // Emptied here and not in ClearAppendedLists, so a telegram without "news" ends with no news
    // servers, while a REST parse leaves this list alone.
    record.news_servers.clear();
    const rapidjson::Value* list = FindArray(root, "news");
    if (list == nullptr)
        return;
    for (const rapidjson::Value& item : list->GetArray()) {
        CString ip;
        // These entries carry no port of their own; -1 marks that.
        if (item.IsObject() && GetJsonString(item, "ip", ip))
            record.news_servers.push_back(RZB::_ip_port{ip, -1, GetJsonInt(item, "sl"), 0});
    }
}

// The lists a parse appends to start empty, so that a parse repeated after
// a retry or a fall-back to the cache never lists a server twice.
void ClearAppendedLists(Record& record) {
    // The lists tf, wnz and news_servers are left out because their own readers empty them. A list
    // that a parser appends to must be added here, or repeated parses would pile up its entries.
    record.ann.RemoveAll();
    record.trade.RemoveAll();
    record.quote.RemoveAll();
    record.cdn.RemoveAll();
    record.ai.RemoveAll();
    record.dlv.clear();
    record.kelto.RemoveAll();
    record.muro.clear();
    record.ex.clear();
}

// The document's root object, the indexes reset and the code checked: false
// for a syntax error or a code other than success.
bool BeginParse(rapidjson::Document& document, const std::string& reply, CString& code, Record& record) {
    // The code is emptied first, so a syntax error returns false with an empty code and cannot
    // show the code of an earlier reply.
    code.Empty();
    const bool parsed = ParseJsonText(document, reply.c_str(), reply.size());
    if (!parsed || !document.IsObject())
        return false;
    // Both are positions in lists that are about to be rebuilt, so they go back to the first
    // entry.
    record.trade_index = 0;
    record.quote_index = 0;
    // A reply whose "code" is missing or no string passes with code left empty; the telegram
    // callers compare code with success themselves.
    const bool hasCode = GetJsonString(document, "code", code);
    if (hasCode && code != kServiceResultSuccess)
        return false;
    // Runs only after the code was accepted, so a refused reply leaves the server lists of the
    // last good one in the record.
    ClearAppendedLists(record);
    return true;
}

// ---- Overrides of RZB.ini ------------------------------------------------

bool OverrideAddress(const wchar_t* key, RZB::_ip_port& address) {
    // ParseHostPort writes its outputs only on success, so a missing or malformed value leaves
    // address as it was.
    return ParseHostPort(ReadServerOverride(key), address.ip, address.port);
}

void OverrideQuoteTradeAi(Record& record) {
    // Shared by the three keys below. After a refused key it may still hold the previous one's
    // server, so it is read only inside a successful branch.
    RZB::_ip_port address;
    if (OverrideAddress(L"PIKE", address)) {
        record.quote.RemoveAll();
        record.quote.Add(RZB::_quote_server{address.ip, address.port});
    }
    const CString trade = ReadServerOverride(L"TRADE");
    if (!trade.IsEmpty())
        CSingletonManager::GetInstance<CConnectEnvironment>()->SetTradeOverride(true);
    if (ParseHostPort(trade, address.ip, address.port)) {
        // A valid TRADE value replaces all groups with one unnamed group that holds a single
        // server.
        RZB::_trade_server group;
        group.ip.Add(RZB::_ip_port{address.ip, address.port, 0, 0});
        record.trade.RemoveAll();
        record.trade.Add(group);
    }
    if (OverrideAddress(L"AI", address)) {
        record.ai.RemoveAll();
        record.ai.Add(RZB::_ip_port{address.ip, address.port, 0, 0});
    }
}

// A "DLV" value: host and port when it has a ":" after its first character.
RZB::_ip_port DlvAddress(const CString& value) {
    RZB::_ip_port address;
    // The search starts at index 1 so that a value beginning with ":" is not taken as an empty
    // host with a port.
    const int colon = value.Find(L':', 1);
    if (colon > 0) {
        address.ip = value.Left(colon);
        address.port = _wtoi(value.Mid(colon + 1));
    }
    return address;
}

void LogBackupLine(const CString& text) {
    PatchLog(text, L'M');
}

CString ReadBackupValue(const CString& path, const wchar_t* key) {
    CString value;
    GetPrivateProfileStringW(kBackupSection, key, L"", value.GetBuffer(kIniValueLength), kIniValueLength,
                             path);
    // ReleaseBuffer sets the length from the terminator that was written; value must not be used
    // as a string between GetBuffer and this call.
    value.ReleaseBuffer();
    return value;
}

// The tokens of a backup list, trimmed, up to the first empty one.
std::vector<CString> BackupTokens(const CString& text) {
    std::vector<CString> tokens;
    int start = 0;
    // The comparison includes the length itself, so an empty text or a trailing comma yields one
    // empty token, which ends the loop. "a,b" gives both tokens; "a,,b" gives only "a".
    while (start <= text.GetLength()) {
        int comma = text.Find(L',', start);
        if (comma < 0)
            comma = text.GetLength();
        CString token = text.Mid(start, comma - start);
        token.Trim();
        if (token.IsEmpty())
            break;
        tokens.push_back(token);
        start = comma + 1;
    }
    return tokens;
}

// "host:port;sl" with a port and a location above 0.
bool ParseBackupServer(const CString& token, RZB::_ip_port& address) {
    const int colon = token.Find(L':');
    const int semicolon = token.Find(L';');
    const int last = token.GetLength() - 1;
    if (colon <= 0 || semicolon < 0 || colon == last || semicolon == last)
        return false;
    // In "host:8000;3" _wtoi stops at the semicolon and gives port 8000, and the text after the
    // semicolon gives location 3.
    const int port = _wtoi(token.Mid(colon + 1));
    const int sl = _wtoi(token.Mid(semicolon + 1));
    // A server saved with location 0, as when its list gave no "sl", is refused here and does not
    // come back from the backup.
    if (port <= 0 || port > 65535 || sl <= 0)
        return false;
    address = RZB::_ip_port{token.Left(colon), port, sl, 0};
    return true;
}

// The extra value is not compared, as the backup does not store it.
bool SameServer(const RZB::_ip_port& a, const RZB::_ip_port& b) {
    return a.ip == b.ip && a.port == b.port && a.sl == b.sl;
}

// ---- The REST request ------------------------------------------------------

CString MakeGetInfoBody(const Record& record) {
    const SClientIdentity& identity = GetClientIdentity();
    // The pid and app_key come from the record, not from the identity, so TryGetInfoOnce has to
    // copy them there before this is called.
    return WriteJsonBody({{"pid", record.pid},
                          {"app_key", record.app_key},
                          {"app_ver", identity.protocolVersion},
                          {"platform", identity.platform},
                          {"device", identity.device},
                          {"hid", identity.hid},
                          {"platform_os", L"25"},
                          {"conn_type", L"NET"}});
}

// The base of this attempt: the backup's entry at the try index, else one of
// the built-in bases at random; RZB.ini "RZB" replaces it. Empty when no
// https base is at hand.
CString ChooseRestBase(const Record& record) {
    CString base;
    if (!record.tf.IsEmpty()) {
        // An index outside the list leaves the base empty; the built-in bases are used only when
        // there is no saved base at all.
        if (g_nRestTryIndex >= 0 && g_nRestTryIndex < record.tf.GetSize()) {
            base = record.tf[g_nRestTryIndex];
            // Saved entries have the form "base;sl", and the request needs the part before the
            // semicolon.
            const int separator = base.Find(L';');
            if (separator >= 0)
                base = base.Left(separator);
        }
    } else {
        const std::vector<CString> builtIn = ReadStartupEndpoints().restBases;
        if (!builtIn.empty()) {
            // The seed is the time in whole seconds, so two attempts within the same second choose
            // the same built-in base.
            std::mt19937 generator(static_cast<unsigned>(std::time(nullptr)));
            base = builtIn[generator() % builtIn.size()];
        }
    }
    // A valid override wins at any try index, so repeated attempts all go to the same base. One
    // that is not https is logged and the base chosen above stays.
    const CString override = ReadServerOverride(L"RZB");
    if (!override.IsEmpty()) {
        if (IsHttpsBase(override))
            base = override;
        else
            PatchLog(L"RZB.ini RZB ignored: REST bases must be https: " + override, L'E');
    }
    // Checks the final choice whatever its source, since a base from the backup file has not been
    // tested for https yet. The empty result makes the caller count the attempt as failed.
    if (!IsHttpsBase(base)) {
        PatchLog(L"REST base refused: not an https address: " + base, L'E');
        return CString();
    }
    return base;
}

// On a session of its own: the shared session belongs to the stages after
// this one (the update window makes it once the server information came).
bool PostGetInfo(const CString& url, const CString& body, std::string& response, CString& error) {
    CStringA reply;
    const int result = CMyCurl::RequestJSON(url, body, 0, 0, reply, error);
    // Copied by length, so a NUL byte inside the reply does not cut it short.
    response.assign(reply.GetString(), static_cast<std::size_t>(reply.GetLength()));
    return result == 0;
}

// One run of the REST stage on one base; true on success.
bool TryGetInfoOnce(CString& code) {
    const auto record = TheRecord();
    const SClientIdentity& identity = GetClientIdentity();
    record->pid = identity.pid;
    record->app_key = identity.appKey;
    // Reloaded for every attempt. A reply that was refused half-way may already have replaced tf,
    // and g_nRestTryIndex counts in the saved order. Entries stripped of their location would also
    // no longer match the saved ones and be listed twice.
    record->tf.RemoveAll();
    LoadServerBackup();
    const CString base = ChooseRestBase(*record);
    if (base.IsEmpty())
        return false;
    CString url;
    url.Format(L"%s/v3/getInfo", base.GetString());
    std::string response;
    CString error;
    if (!PostGetInfo(url, MakeGetInfoBody(*record), response, error)) {
        PatchLog(L"v3/getInfo " + error, L'E');
        return false;
    }
    // On failure code holds the server's refusal, or is empty when the reply was no valid JSON
    // object.
    if (!ParseServerInfoJson(response, code)) {
        CString line;
        line.Format(L"v3/getInfo reply refused, code:%s", code.GetString());
        PatchLog(line, L'E');
        return false;
    }
    return true;
}

}  // namespace

// ---- Helpers -------------------------------------------------------------------

bool GetJsonString(const rapidjson::Value& object, const char* key, CString& out) {
    // Emptied before any check, so a caller never keeps an old value when the member is missing,
    // but a default set beforehand is lost too. A number counts as missing here; GetJsonText
    // accepts one.
    out.Empty();
    if (!object.IsObject())
        return false;
    const auto member = object.FindMember(key);
    if (member == object.MemberEnd() || !member->value.IsString())
        return false;
    out = FromUtf8Text(member->value.GetString(), member->value.GetStringLength());
    return true;
}

CString MakeRequestTime() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    CString text;
    // Seventeen digits of local time, zero-padded down to the milliseconds: 09:07:03.045 ends in
    // 090703045.
    text.Format(L"%04d%02d%02d%02d%02d%02d%03d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                now.wSecond, now.wMilliseconds);
    return text;
}

bool ParseHostPort(const CString& text, CString& host, int& port, int searchFrom) {
    const int colon = text.Find(L':', searchFrom);
    // Refuses a text without a colon, with an empty host or with nothing after the colon.
    if (colon <= 0 || colon == text.GetLength() - 1)
        return false;
    const CString digits = text.Mid(colon + 1);
    long value = 0;
    // Reading stops at the first character that is no digit, so "host:80;3" gives 80 and "host:x"
    // gives 0, which is refused below. The limit is tested inside the loop, so a long row of
    // digits is refused before value can overflow.
    for (int i = 0; i < digits.GetLength() && digits[i] >= L'0' && digits[i] <= L'9'; ++i) {
        value = value * 10 + (digits[i] - L'0');
        if (value > 65535)
            return false;
    }
    if (value <= 0)
        return false;
    // Both outputs are written only here, after all checks, so callers may pass fields that must
    // survive a refused text.
    host = text.Left(colon);
    port = static_cast<int>(value);
    return true;
}

CString GetServerOverridesPath() {
    return GetAppFolder() + L"\\SYS\\SET\\RZB.ini";
}

CString GetServerBackupPath() {
    return GetAppFolder() + L"\\SYS\\SET\\SBKIP.ini";
}

// A missing file, a missing key and a blank value all give an empty text, which callers take as no
// override. The file is read again on each call.
CString ReadServerOverride(const wchar_t* key) {
    CString value;
    GetPrivateProfileStringW(L"SYS", key, L"", value.GetBuffer(kIniValueLength), kIniValueLength,
                             GetServerOverridesPath());
    value.ReleaseBuffer();
    value.Trim();
    return value;
}

// ---- Parsers -----------------------------------------------------------------

bool ParseServerInfoJson(const std::string& reply, CString& code) {
    // The lists "quote", "tf" and "cdn" are required; the other members may be missing. False can
    // come after the app data and some lists were already written.
    const auto record = TheRecord();
    rapidjson::Document document;
    if (!BeginParse(document, reply, code, *record))
        return false;
    ReadApp(document, *record);
    ReadDisclaimer(document, *record);
    ReadAnnouncements(document, *record);
    ReadRestTrade(document, *record);
    if (!ReadQuote(document, *record))
        return false;
    // Has to precede ReadTf, which finds the current base by this location.
    GetJsonString(document, "server_location", record->server_location);
    if (!ReadTf(document, *record))
        return false;
    ReadWnz(document, *record, 0);
    if (!ReadTexts(document, "cdn", record->cdn))
        return false;
    ReadAnyAddresses(document, "ai", record->ai);
    ReadAnyAddresses(document, "dlv", record->dlv);
    ReadAnyAddresses(document, "kelto", record->kelto);
    ReadTexts(document, "muro", record->muro);
    ReadTexts(document, "ex", record->ex);
    return true;
}

bool ParseServerInfoTelegram(const std::string& reply, CString& code) {
    // Here "wnz", "kelto", "quote" and "cdn" are required and "tf" is optional. Disclaimer and
    // announcements are not read from a telegram, though BeginParse has emptied the announcement
    // list.
    const auto record = TheRecord();
    rapidjson::Document document;
    if (!BeginParse(document, reply, code, *record))
        return false;
    GetJsonString(document, "server_location", record->server_location);
    ReadApp(document, *record);
    ReadTf(document, *record);
    // The telegram's addresses carry their ":" after the sixth character.
    if (!ReadWnz(document, *record, 6))
        return false;
    // Must follow ReadWnz, whose first server decides the location given to the member-centre
    // servers.
    if (!ReadTelegramKelto(document, *record))
        return false;
    if (!ReadQuote(document, *record))
        return false;
    if (!ReadTexts(document, "cdn", record->cdn))
        return false;
    ReadTelegramTrade(document, *record);
    ReadAnyAddresses(document, "ai", record->ai);
    ReadAnyAddresses(document, "dlv", record->dlv);
    ReadTexts(document, "muro", record->muro);
    ReadTexts(document, "ex", record->ex);
    ReadNewsServers(document, *record);
    return true;
}

// ---- Steps -----------------------------------------------------------------------

void SetDefaultNewsUrl() {
    const auto record = TheRecord();
    const CString news = ReadStartupEndpoints().newsUrl;
    // The news list is not emptied by a parse, so this check keeps repeated runs from adding the
    // same base again.
    for (const CString& entry : record->news) {
        if (entry == news)
            return;
    }
    record->news.Add(news);
}

bool ApplyServerOverrides() {
    // False says only that there is no RZB.ini; true does not mean that a value was changed.
    if (!PathFileExistsW(GetServerOverridesPath()))
        return false;
    const auto record = TheRecord();
    OverrideQuoteTradeAi(*record);
    const CString dlv = ReadServerOverride(L"DLV");
    if (!dlv.IsEmpty()) {
        // On the telegram path an override takes the place of the whole list;
        // ApplyRestServerOverrides appends DLV and MURO instead.
        record->dlv.clear();
        record->dlv.push_back(DlvAddress(dlv));
    }
    const CString muro = ReadServerOverride(L"MURO");
    if (!muro.IsEmpty())
        record->muro.assign(1, muro);
    const CString news = ReadServerOverride(L"NEWS");
    if (!news.IsEmpty()) {
        record->news.RemoveAll();
        record->news.Add(news);
    }
    const CString cdn = ReadServerOverride(L"CDN");
    if (!cdn.IsEmpty()) {
        record->cdn.RemoveAll();
        record->cdn.Add(cdn);
    }
    RZB::_ip_port kelto;
    if (OverrideAddress(L"KELTO", kelto)) {
        record->kelto.RemoveAll();
        record->kelto.Add(kelto);
    }
    const CString convergence = ReadServerOverride(L"NEWS_CONVERGENCE");
    if (!convergence.IsEmpty())
        record->news_servers.assign(1, RZB::_ip_port{convergence, -1, 0, 0});
    return true;
}

// The REST counterpart, which leaves NEWS, KELTO and NEWS_CONVERGENCE alone. It needs no test for
// the file, because without one ReadServerOverride returns empty texts. DLV and MURO go behind the
// servers of the reply, while CDN replaces them.
void ApplyRestServerOverrides() {
    const auto record = TheRecord();
    OverrideQuoteTradeAi(*record);
    const CString dlv = ReadServerOverride(L"DLV");
    if (!dlv.IsEmpty())
        record->dlv.push_back(DlvAddress(dlv));
    const CString muro = ReadServerOverride(L"MURO");
    if (!muro.IsEmpty())
        record->muro.push_back(muro);
    const CString cdn = ReadServerOverride(L"CDN");
    if (!cdn.IsEmpty()) {
        record->cdn.RemoveAll();
        record->cdn.Add(cdn);
    }
}

void SaveServerBackup() {
    const auto record = TheRecord();
    const CString path = GetServerBackupPath();
    CString tf;
    // Joins the entries as "a;1,b;3", the form that BackupTokens splits again.
    for (INT_PTR i = 0; i < record->tf.GetSize(); ++i) {
        if (i > 0)
            tf += L",";
        tf += record->tf[i];
    }
    WritePrivateProfileStringW(kBackupSection, L"tf1", EncryptText(tf), path);
    // The locations are cut off only after they were written, as ClassifyServerEnvironment and
    // later readers want the bare base. A second call without a new parse would therefore save the
    // bases without their locations.
    for (CString& entry : record->tf) {
        const int separator = entry.ReverseFind(L';');
        if (separator >= 0)
            entry = entry.Left(separator);
    }
    CString wnz;
    for (INT_PTR i = 0; i < record->wnz.GetSize(); ++i) {
        if (i > 0)
            wnz += L",";
        // Written as "host:8000;3", which ParseBackupServer reads back.
        wnz.AppendFormat(L"%s:%i;%i", record->wnz[i].ip.GetString(), record->wnz[i].port, record->wnz[i].sl);
    }
    WritePrivateProfileStringW(kBackupSection, L"wnz1", EncryptText(wnz), path);
    // Empties the unencrypted keys, so that the lists are left only in encrypted form and
    // LoadServerBackup cannot fall back to outdated ones.
    WritePrivateProfileStringW(kBackupSection, L"wnz", L"", path);
    WritePrivateProfileStringW(kBackupSection, L"tf", L"", path);
    LogBackupLine(L"server lists saved to SBKIP.ini");
}

void LoadServerBackup() {
    // Adds to what the record already holds. A caller that wants only the saved servers empties
    // the list first, as BuildInfoServerList does for wnz and TryGetInfoOnce for tf.
    const auto record = TheRecord();
    const CString path = GetServerBackupPath();
    CString tf = ReadBackupValue(path, L"tf1");
    // The unencrypted key is read only when the encrypted one is missing or empty.
    tf = tf.IsEmpty() ? ReadBackupValue(path, L"tf") : DecryptText(tf);
    for (const CString& token : BackupTokens(tf)) {
        bool known = false;
        // Whole entries are compared, location included, so the same base with another location
        // counts as a different entry.
        for (const CString& entry : record->tf)
            known = known || entry == token;
        if (!known)
            record->tf.Add(token);
    }
    CString wnz = ReadBackupValue(path, L"wnz1");
    wnz = wnz.IsEmpty() ? ReadBackupValue(path, L"wnz") : DecryptText(wnz);
    for (const CString& token : BackupTokens(wnz)) {
        RZB::_ip_port address;
        // A malformed server is skipped and the ones after it are still read, whereas an empty
        // token ends the list.
        if (!ParseBackupServer(token, address))
            continue;
        const bool known =
            std::any_of(record->wnz.begin(), record->wnz.end(),
                        [&](const RZB::_ip_port& entry) { return SameServer(entry, address); });
        if (!known)
            record->wnz.Add(address);
    }
}

void ClassifyServerEnvironment() {
    CString server;
    if (UseRestTransport()) {
        const auto record = TheRecord();
        // With no base at this position the environment keeps its earlier classification, as it
        // does below when there is no manager.
        if (record->tf_index < 0 || record->tf_index >= record->tf.GetSize())
            return;
        // On the REST path SaveServerBackup has run before, so this is the base without its
        // location.
        server = record->tf[record->tf_index];
    } else {
        if (g_pRZBTcpManager == nullptr)
            return;
        CString host;
        int port = 0;
        int secondPort = 0;
        g_pRZBTcpManager->GetCurrentServer(host, port, secondPort);
        server.Format(L"%s:%d", host.GetString(), port);
    }
    CSingletonManager::GetInstance<CConnectEnvironment>()->Classify(server);
}

// ---- The stages ----------------------------------------------------------------

bool SkipServerInfo(CString& code) {
    // Stands in for a live reply with the cached one, which is in telegram form and so goes
    // through the telegram parser. An empty or refused cache gives false. The server backup is not
    // rewritten, but the overrides are applied afresh from the current RZB.ini.
    PatchLog(L"略過101階段", L'E');
    const CString cached = LoadStageCache(kServerInfoCache);
    if (!ParseServerInfoTelegram(platform::ToUtf8(cached.View()), code) || code != kServiceResultSuccess)
        return false;
    SetDefaultNewsUrl();
    ClassifyServerEnvironment();
    ApplyServerOverrides();
    return true;
}

int TCPRZBGetServerInfo(CString& code, CString& error) {
    const auto record = TheRecord();
    const SClientIdentity& identity = GetClientIdentity();
    const CString body = WriteJsonBody({{"pid", identity.pid},
                                        {"app_key", identity.appKey},
                                        {"app_ver", identity.protocolVersion},
                                        {"platform", identity.platform},
                                        {"device", identity.device},
                                        {"hid", identity.hid},
                                        {"platform_os", identity.osName},
                                        {"conn_type", L"WIFI"},
                                        {"t", MakeRequestTime()}});
    SRZBTCPRequest request = MakeStageRequest(kServerInfoApi, kServerInfoVersion, body);
    SRZBTCPReply reply;
    const bool answered = CRZBSocketManager::SendAndWait(g_pRZBTcpManager, request, reply);
    // Two conditions have to hold: the exchange itself succeeded, and further down the JSON inside
    // it carries the success code.
    if (answered && reply.code == RZBTCP_ErrorCode_Success) {
        const std::string text = platform::ToUtf8(reply.data.View());
        if (ParseServerInfoTelegram(text, code) && code == kServiceResultSuccess) {
            SetDefaultNewsUrl();
            // Saving comes before the overrides, and the environment is classified from the
            // manager's current server, not from the parsed lists.
            SaveServerBackup();
            ClassifyServerEnvironment();
            ApplyServerOverrides();
            // Stores the reply as received, and only after it was parsed with success, so that
            // SkipServerInfo has a usable one to replay.
            SaveStageCache(reply.data, kServerInfoCache);
            return StageCall_Done;
        }
        // A separate variable, so that code still tells the caller why the server refused when the
        // cache cannot help either.
        CString skipCode;
        if (IsSkipErrorCode(code) && SkipServerInfo(skipCode))
            return StageCall_Done;
        return StageCall_Failed;
    }
    // The manager has given up connecting, so the cached reply is tried. If that fails too, the
    // caller gets the fixed error text "10" and a retry, not the reply code that other transport
    // errors show.
    if (reply.code == RZBTCP_ErrorCode_StopRetryConnect) {
        if (SkipServerInfo(code))
            return StageCall_Done;
        error = L"10";
        return StageCall_Retry;
    }
    error.Format(L"%d", reply.code);
    return StageCall_Retry;
}

bool HttpGetInfo(CString& code) {
    const auto record = TheRecord();
    // Each base of the backup is tried once per stage run, from the try index on.
    for (;;) {
        if (TryGetInfoOnce(code))
            break;
        // With three saved bases, attempts at 0, 1 and 2 fail, the index becomes 3 and the run
        // ends. When a request fails with no saved base, tf is empty and the run ends after that
        // one attempt.
        ++g_nRestTryIndex;
        if (g_nRestTryIndex >= record->tf.GetSize()) {
            // Back to the start, so that the next run of the stage begins with the first saved
            // base again.
            g_nRestTryIndex = 0;
            return false;
        }
    }
    g_nRestTryIndex = 0;
    // Must come before the classification, which needs the bases without their locations.
    SaveServerBackup();
    ClassifyServerEnvironment();
    ApplyRestServerOverrides();
    return true;
}
