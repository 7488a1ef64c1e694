/*
 * Fetches the jump-point rules of one kind, value ranges each with a tick, from the server by TCP
 * or HTTP and keeps them in memory and on disk. A request carries the version saved in the ini
 * file; ParseJumpPoint checks the reply, fills the global tables and hands the records to
 * CRZBCenter, after which the reply is saved and then its version. When the server reports the
 * saved data as current, the saved file goes through the same parser instead. If neither the reply
 * nor the saved file gives usable data, the saved version is reset to kNoVersion.
 */
#include "startup/JumpPoint.h"

#include <climits>
#include <cmath>
#include <cwchar>

#include <rapidjson/document.h>

#include "core/centres/SingletonManager.h"
#include "core/system/AppFolder.h"
#include "core/system/SharedConstants.h"
#include "core/text/JsonText.h"
#include "net/RZBTcpManager.h"
#include "platform/file/FileSystem.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "startup/ClientIdentity.h"
#include "startup/JsonFile.h"
#include "startup/PatchFileList.h"
#include "startup/RZBCenter.h"
#include "startup/ServerInfo.h"
#include "startup/StageRequest.h"

std::vector<JumpPointTable> g_vSecuritiesJumpPoints;
std::vector<JumpPointTable> g_vMarket03JumpPoints;
std::vector<JumpPointTable> g_vMarket04JumpPoints;

namespace {

constexpr int kJumpPointApi = 208;
constexpr int kJumpPointVersion = 4;
constexpr const wchar_t* kVersionSection = L"StockJumpPointVerInfo";
// Outer ends of a rule list: the first range starts at kLowest and the last one ends at kHighest,
// whatever its own "v" says.
constexpr double kLowest = -99999.0;
constexpr double kHighest = 999999.0;

// A kind other than F or O uses the stock entry, an unknown one included.
const wchar_t* VersionKey(const CString& kind) {
    if (kind == L"F")
        return L"FutureJumpPointtimestamp";
    if (kind == L"O")
        return L"OptionJumpPointtimestamp";
    return L"StockJumpPointtimestamp";
}

void Log(const wchar_t* text) {
    PatchLog(text, L'E');
}

CString Text(const rapidjson::Value& object, const char* key) {
    CString text;
    GetJsonString(object, key, text);
    return text;
}

// A member given as a decimal text (or a number); 0 when absent.
double Number(const rapidjson::Value& object, const char* key) {
    const auto member = object.FindMember(key);
    if (member == object.MemberEnd())
        return 0;
    if (member->value.IsNumber())
        return member->value.GetDouble();
    if (!member->value.IsString())
        return 0;
    const CString text = Text(object, key);
    const double value = std::wcstod(text.GetString(), nullptr);
    // wcstod gives 0 for text that is no number, but it also accepts "inf" and "nan" and overflows
    // to infinity; those become 0 too, so callers get a finite value from a text.
    return std::isfinite(value) ? value : 0;
}

std::vector<JumpPointTable>* TableOf(const CString& market) {
    if (market == L"01" || market == L"02" || market == L"06")
        return &g_vSecuritiesJumpPoints;
    if (market == L"03")
        return &g_vMarket03JumpPoints;
    if (market == L"04")
        return &g_vMarket04JumpPoints;
    return nullptr;
}

// Reads the rules of one element; false for an empty rule list.
bool ReadRules(const rapidjson::Value& rules, int& comparison, std::vector<JumpPointRange>& ranges,
               std::vector<JumpPointRule>& parsed) {
    const rapidjson::SizeType count = rules.Size();
    if (count == 0)
        return false;
    for (rapidjson::SizeType i = 0; i < count; ++i) {
        const rapidjson::Value& element = rules[i];
        // Stands in for an element that is not an object, since a member lookup needs one. Its
        // values read as 0 and empty, and ranges and parsed still gain one entry each.
        const rapidjson::Value empty(rapidjson::kObjectType);
        const rapidjson::Value& rule = element.IsObject() ? element : empty;
        JumpPointRange range;
        // Each range starts where the one before it ended, so the list has no gaps. Rules with "v"
        // 10, 50 and 100 give -99999 to 10, 10 to 50 and 50 to 999999. The ranges must be empty on
        // entry.
        range.lower = i == 0 ? kLowest : ranges.back().upper;
        range.upper = i + 1 == count ? kHighest : Number(rule, "v");
        range.tick = JumpPointTick(Number(rule, "u"));
        ranges.push_back(range);

        JumpPointRule item;
        item.s = Text(rule, "s");
        // An unknown word keeps the comparison last named in this parse; no "c" is 0.
        if (rule.HasMember("c")) {
            const CString c = Text(rule, "c");
            if (c == L"less")
                comparison = 0;
            else if (c == L"more")
                comparison = 1;
            else if (c == L"equal")
                comparison = 2;
            item.c = comparison;
        }
        item.v = Number(rule, "v");
        item.u = Number(rule, "u");
        parsed.push_back(item);
    }
    return true;
}

// The file holds a whole reply with its own "code", so the reply parser can read it. The version
// found there goes to a scratch string and is dropped, leaving the ini value as it is.
bool ParseSaved(const CString& kind, CString& code) {
    CString scratch = kNoVersion;
    const std::string saved = LoadJumpPointFile(kind);
    return !saved.empty() && ParseJumpPoint(kind, scratch, saved, code);
}

}  // namespace

// Gives u in units of 1/10000. For 0.05 the product is 5000, and (1 + 5000) / 10 is 500; the added
// 1 makes up for a product that lands just below and truncates to 4999, which still gives 500.
// Values that are not finite, or too large for an int with that 1 added, give 0.
int JumpPointTick(double u) {
    const double scaled = std::trunc(u * 100000);
    if (!std::isfinite(scaled) || scaled >= static_cast<double>(INT_MAX) - 1 ||
        scaled <= static_cast<double>(INT_MIN) + 1)
        return 0;
    return (1 + static_cast<int>(scaled)) / 10;
}

CString GetJumpPointFilePath(const CString& kind) {
    CString path;
    path.Format(L"%s\\DAT\\JumpPoint\\%s_JumpPoint.json", GetAppFolder().GetString(), kind.GetString());
    return path;
}

CString ReadJumpPointTimestamp(const CString& kind) {
    CString value;
    GetPrivateProfileStringW(kVersionSection, VersionKey(kind), L"", value.GetBuffer(2048), 2048,
                             GetUpdateNotePath());
    value.ReleaseBuffer();
    return value.IsEmpty() ? CString(kNoVersion) : value;
}

void WriteJumpPointTimestamp(const CString& kind, const CString& version) {
    CString folder;
    folder.Format(L"%s\\USER\\UPDATE", GetAppFolder().GetString());
    SHCreateDirectoryExW(nullptr, folder, nullptr);
    WriteServerIniValue(kVersionSection, VersionKey(kind), version, GetUpdateNotePath());
}

// Parsing first keeps text that is not JSON from replacing the saved file. What reaches the disk
// is the document written out again, not the server's exact bytes.
bool SaveJumpPointFile(const std::string& text, const CString& kind) {
    rapidjson::Document document;
    const bool parsed = ParseJsonText(document, text.c_str(), text.size());
    if (!parsed)
        return false;
    CString folder;
    folder.Format(L"%s\\DAT\\JumpPoint", GetAppFolder().GetString());
    return Write_Json(document, GetJumpPointFilePath(kind), folder);
}

std::string LoadJumpPointFile(const CString& kind) {
    rapidjson::Document document;
    if (!ReadJsonFile(document, GetJumpPointFilePath(kind)))
        return std::string();
    return WriteJsonText(document);
}

// On success the tables and the key map are filled. If the text is not a JSON object, code keeps
// the caller's value; version changes only when the reply has a string "ver", so callers preset it
// to kNoVersion.
bool ParseJumpPoint(const CString& kind, CString& version, const std::string& text, CString& code) {
    (void)kind;
    rapidjson::Document document;
    const bool parsed = ParseJsonText(document, text.c_str(), text.size());
    if (!parsed || !document.IsObject()) {
        Log(L"Parse JumpPoint Jason Err#1");
        return false;
    }
    GetJsonString(document, "code", code);
    if (code != kServiceResultSuccess) {
        CString line;
        line.Format(L"Parse JumpPoint Jason Error result:%s", code.GetString());
        // "80009" says the saved data is current: the caller reads it, nothing failed.
        PatchLog(line, code == kServiceResultUnchanged ? L'M' : L'E');
        return false;
    }
    const auto ver = document.FindMember("ver");
    if (ver != document.MemberEnd()) {
        if (ver->value.IsString())
            version = Text(document, "ver");
        else
            Log(L"Parse JumpPoint Jason no ver");
    }
    const auto data = document.FindMember("data");
    if (data == document.MemberEnd() || !data->value.IsArray()) {
        Log(L"Parse JumpPoint Jason Err#2");
        return false;
    }
    if (data->value.Empty()) {
        Log(L"Parse JumpPoint Jason Err#3");
        return false;
    }
    std::vector<JumpPointRecord> records;
    // Lives outside the loop because the last named comparison carries over from one element's
    // rules to the next.
    int comparison = 0;
    for (const rapidjson::Value& element : data->value.GetArray()) {
        if (!element.IsObject()) {
            Log(L"Parse JumpPoint Jason Err#4");
            return false;
        }
        JumpPointRecord record;
        record.market = Text(element, "market");
        record.type = Text(element, "type");
        record.id = Text(element, "id");
        const bool byTypeAlone = record.market == L"03" || record.market == L"04";
        JumpPointTable table;
        // Markets 01, 02 and 06 share one table, so their key needs the market in front: market
        // "01" with type "A" gives "01A". Markets 03 and 04 have a table each, and there the key
        // is "A" alone.
        table.key = byTypeAlone ? record.type : record.market + record.type;
        const auto rules = element.FindMember("rule");
        // A missing or non-array "rule" is accepted and leaves the ranges empty, while an empty
        // array refuses the whole reply.
        if (rules != element.MemberEnd() && rules->value.IsArray() &&
            !ReadRules(rules->value, comparison, table.ranges, record.rules)) {
            Log(L"Parse JumpPoint Jason Err#5");
            return false;
        }
        // A record of a market without a table is still passed on to the key map.
        if (std::vector<JumpPointTable>* target = TableOf(record.market))
            target->push_back(table);
        records.push_back(record);
    }
    // Reached only after every element was accepted, so the key map is not built from part of a
    // reply.
    CSingletonManager::GetInstance<CRZBCenter>()->BuildStockKeyMap(records);
    return true;
}

// Uses the saved file in place of a server answer; code then receives the value stored in that
// file, which is why callers below pass a separate string.
bool SkipJumpPoint(const CString& kind, CString& code) {
    PatchLog(L"略過208階段", L'E');
    return ParseSaved(kind, code);
}

bool HttpGetJumpPoint(const CString& kind, CString& code) {
    CString base;
    if (!GetRestBase(base))
        return false;
    CString url;
    url.Format(L"%s/v2/getJumpPoint", base.GetString());
    const CString body = WriteJsonBody(
        {{"pid", GetClientIdentity().pid}, {"type", kind}, {"ver", ReadJumpPointTimestamp(kind)}});
    std::string response;
    CString error;
    // A failed post is only logged. The response still goes to the parser, and text that is not a
    // JSON object ends in the version reset below.
    if (PostStageJson(url, body, response, error) != 0)
        PatchLog(L"v2/getJumpPoint " + error, L'E');
    CString version = kNoVersion;
    if (ParseJumpPoint(kind, version, response, code)) {
        // The file goes first and the version follows only if that worked. The other order could
        // leave a version whose data is not on disk, and the server might then answer "unchanged"
        // to it. A failed save still returns true, as the tables are already filled.
        if (SaveJumpPointFile(response, kind))
            WriteJumpPointTimestamp(kind, version);
        return true;
    }
    CString savedCode;
    // A separate code string keeps the server's own answer in code for the caller.
    if (code == kServiceResultUnchanged && ParseSaved(kind, savedCode))
        return true;
    // With the version reset, the next request no longer claims to hold data that could not be
    // used.
    WriteJumpPointTimestamp(kind, kNoVersion);
    return false;
}

// Done means that rules were loaded, from the reply or the saved file. Failed means that the
// server answered but neither source was usable. Retry means that the exchange itself did not
// succeed, and only then is connectionError set, to the reply code in decimal.
int TCPTPGetJumpPoint(const CString& kind, CString& code, CString& connectionError) {
    const CString body = WriteJsonBody(
        {{"pid", GetClientIdentity().pid}, {"ver", ReadJumpPointTimestamp(kind)}, {"t", MakeRequestTime()}});
    SRZBTCPRequest request = MakeStageRequest(kJumpPointApi, kJumpPointVersion, body);
    SRZBTCPReply reply;
    const bool answered = CRZBSocketManager::SendAndWait(g_pRZBTcpManager, request, reply);
    if (answered && reply.code == RZBTCP_ErrorCode_Success) {
        const std::string text = platform::ToUtf8(reply.data.View());
        CString version = kNoVersion;
        if (ParseJumpPoint(kind, version, text, code)) {
            if (SaveJumpPointFile(text, kind))
                WriteJumpPointTimestamp(kind, version);
            return StageCall_Done;
        }
        CString savedCode;
        if (code == kServiceResultUnchanged) {
            if (ParseSaved(kind, savedCode))
                return StageCall_Done;
            Log(L"TCPTPGetJumpPoint errorCode:80009");
        } else if (IsSkipErrorCode(code)) {
            if (SkipJumpPoint(kind, savedCode))
                return StageCall_Done;
            Log(L"TCPTPGetJumpPoint SkipErrorCode");
        }
        WriteJumpPointTimestamp(kind, kNoVersion);
        Log(L"TCPTPGetJumpPoint Err#1");
        return StageCall_Failed;
    }
    // On this code the saved file is tried first; the caller is told to retry only if that cannot
    // be parsed.
    if (reply.code == RZBTCP_ErrorCode_StopRetryConnect) {
        CString savedCode;
        if (SkipJumpPoint(kind, savedCode))
            return StageCall_Done;
        Log(L"TCPTPGetJumpPoint RZBTCP_ErrorCode_StopRetryConnect");
    }
    WriteJumpPointTimestamp(kind, kNoVersion);
    connectionError.Format(L"%d", reply.code);
    Log(L"TCPTPGetJumpPoint Err#2");
    return StageCall_Retry;
}
