/*
 * Asks the server for the price-alert conditions, by telegram or REST, and fills one shared object
 * from the JSON reply. Both requests name the version noted on disk, pass the reply through
 * ParseAlertCondition and then act on its result code. A new set goes to the JSON file first and
 * its version to the INI file second. The file holds the whole reply, code included, so loading it
 * later runs the same parser.
 */
#include "startup/AlertCondition.h"

#include <string>

#include "core/centres/SingletonManager.h"
#include "core/system/AppFolder.h"
#include "core/system/SharedConstants.h"
#include "core/text/JsonText.h"
#include "net/RZBTcpManager.h"
#include "platform/file/FileSystem.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "platform/string/Numeric.h"
#include "startup/ClientIdentity.h"
#include "startup/JsonFile.h"
#include "startup/PatchFileList.h"
#include "startup/ServerInfo.h"
#include "startup/StageRequest.h"

namespace {

constexpr int kAlertApi = 206;
constexpr int kAlertVersion = 2;

CString MemberText(const rapidjson::Value& object, const char* key) {
    CString text;
    GetJsonString(object, key, text);
    return text;
}

// The pointer leads into the given document, so it is good only while that document lives
// unchanged. A non-object is turned away first because FindMember may be called on objects only.
const rapidjson::Value* MemberArray(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject())
        return nullptr;
    const auto member = object.FindMember(key);
    return member != object.MemberEnd() && member->value.IsArray() ? &member->value : nullptr;
}

void ReadConditions(RZB::AlertCondition& target, const rapidjson::Value& document) {
    const rapidjson::Value* list = MemberArray(document, "condition");
    if (list == nullptr)
        return;
    for (const rapidjson::Value& element : list->GetArray()) {
        AlertConditionItem item;
        item.id = MemberText(element, "id");
        item.code = MemberText(element, "code");
        item.name = MemberText(element, "name");
        item.desc = MemberText(element, "desc");
        item.unit = MemberText(element, "unit");
        item.it = MemberText(element, "it");
        item.type = item.unit.IsEmpty() ? 0 : item.unit == L"HH:MM" ? 2 : 1;
        // Keyed by id: when an id comes twice, the later element replaces the earlier one.
        target.conditions[item.id] = item;
    }
}

// Counts the types that the ranges of one reply map, against their bound;
// the first range past it is logged.
struct RangeTypeBudget {
    long long mapped = 0;
    bool cut = false;
};

// mt "a-b" stands for every type from a to b; a reversed or overlong range
// maps nothing, nor does a range past the reply's bound or any range after it.
void MapMarketTypes(std::map<CString, int>& types, const CString& mt, int index, RangeTypeBudget& budget) {
    if (mt.IsEmpty()) {
        types[L"default"] = index;
        return;
    }
    const int dash = mt.Find(L'-');
    if (dash < 0) {
        types[mt] = index;
        return;
    }
    // Counted in 64 bits: a range ending at the largest int must still end.
    const long long first = _wtoi(mt.Left(dash));
    const long long last = _wtoi(mt.Mid(dash + 1));
    // _wtoi reads "01-12" as 1 and 12. The bound is on the difference: "1-100" differs by 99 and
    // maps 100 types, while "1-101" differs by 100 and is refused.
    if (first > last || last - first >= kMaxAlertMarketTypes) {
        PatchLog(L"alert market type range refused: " + mt, L'E');
        return;
    }
    // With 65530 types mapped, a range of 10 would make 65540, over 65536, so it is left out. From
    // then on cut keeps out even a range of 2 that would still fit. Single types and the default
    // entry have returned above and are not counted.
    if (budget.cut || budget.mapped + (last - first + 1) > kMaxAlertRangeTypes) {
        if (!budget.cut) {
            CString line;
            line.Format(
                L"alert market type range %s and the ranges after it are left out: a reply maps at "
                L"most %d types by ranges",
                mt.GetString(), kMaxAlertRangeTypes);
            PatchLog(line, L'E');
            budget.cut = true;
        }
        return;
    }
    budget.mapped += last - first + 1;
    for (long long n = first; n <= last; ++n) {
        CString key;
        // At least two digits: "1-3" gives the keys "01", "02" and "03", and 120 stays "120". A
        // single type keeps its text as sent, so "1" and "01" are different keys.
        key.Format(L"%02lld", n);
        types[key] = index;
    }
}

void ReadMarkets(RZB::AlertCondition& target, const rapidjson::Value& document) {
    const rapidjson::Value* list = MemberArray(document, "markets");
    if (list == nullptr)
        return;
    int index = 0;
    // Declared outside the loop so that the ranges of all markets in the reply draw on the same
    // bound.
    RangeTypeBudget budget;
    for (const rapidjson::Value& market : list->GetArray()) {
        // Markets with the same mid share one inner map; a type that comes again takes the later
        // market's index.
        MapMarketTypes(target.markets[MemberText(market, "mid")], MemberText(market, "mt"), index, budget);
        if (const rapidjson::Value* groups = MemberArray(market, "group")) {
            for (const rapidjson::Value& element : groups->GetArray()) {
                AlertConditionGroup group;
                group.code = MemberText(element, "code");
                group.name = MemberText(element, "name");
                if (const rapidjson::Value* items = MemberArray(element, "items")) {
                    for (const rapidjson::Value& id : items->GetArray()) {
                        if (!id.IsString())
                            continue;
                        const CString text(
                            platform::FromUtf8(std::string_view(id.GetString(), id.GetStringLength()))
                                .c_str());
                        const auto condition = target.conditions.find(text);
                        // An id that no condition has is dropped, so the conditions must be filled
                        // before the markets are read.
                        if (condition != target.conditions.end())
                            group.items.emplace_back(text, condition->second.code);
                    }
                }
                target.groups[index].push_back(group);
            }
        }
        // Counts markets without groups too, so an index found through mid and mt is also the
        // right key into groups. The third market is 2 even if the second had no group.
        ++index;
    }
}

void ReadNotify(RZB::AlertCondition& target, const rapidjson::Value& document) {
    const rapidjson::Value* list = MemberArray(document, "notify");
    if (list == nullptr)
        return;
    for (const rapidjson::Value& element : list->GetArray()) {
        AlertNotifyItem item;
        item.display = MemberText(element, "display");
        item.desc = MemberText(element, "desc");
        item.value = MemberText(element, "value");
        item.def = MemberText(element, "def");
        // Text that is no number gives 0, so such items share key 0 and the last one stays.
        item.nValue = _wtoi(item.value);
        target.notify[item.nValue] = item;
    }
}

bool LoadSavedInto(CString& code) {
    rapidjson::Document saved;
    if (!LoadJsonDocument(saved, GetAlertConditionFilePath()))
        return false;
    // The saved document passes the same code check as a live reply, so a file without a success
    // or unchanged code does not load.
    return ParseAlertCondition(GetAlertCondition(), saved, code);
}

}  // namespace

RZB::AlertCondition& GetAlertCondition() {
    return *CSingletonManager::GetInstance<RZB::AlertCondition>();
}

CString GetAlertConditionFilePath() {
    CString path;
    path.Format(L"%s\\DAT\\AlertCondition\\AlertCondition.json", GetAppFolder().GetString());
    return path;
}

CString ReadConditionVersion() {
    CString value;
    GetPrivateProfileStringW(L"AlertSetting", L"Condition_Version", L"", value.GetBuffer(kNoteValueLength),
                             kNoteValueLength, GetUpdateNotePath());
    // Needed after writing through GetBuffer: it sets the string's length from the terminator, and
    // IsEmpty below depends on it.
    value.ReleaseBuffer();
    return value.IsEmpty() ? CString(kNoVersion) : value;
}

bool SaveAlertCondition(const CString& version, const rapidjson::Value& document) {
    // The file comes before the version. If it cannot be saved, the old version stays noted and
    // the next request does not name a set that was never stored.
    if (!SaveJsonDocument(document, GetAlertConditionFilePath())) {
        PatchLog(L"Save alert condition file failed.", L'E');
        return false;
    }
    CString folder;
    folder.Format(L"%s\\USER\\UPDATE", GetAppFolder().GetString());
    SHCreateDirectoryExW(nullptr, folder, nullptr);
    WriteServerIniValue(L"AlertSetting", L"Condition_Version", version, GetUpdateNotePath());
    return true;
}

bool ParseAlertCondition(RZB::AlertCondition& target, const rapidjson::Value& document, CString& code) {
    // Emptied first, so a document that is no object leaves no code from an earlier call with the
    // caller.
    code.Empty();
    if (!document.IsObject())
        return false;
    GetJsonString(document, "code", code);
    // Unchanged returns before anything is read, so the target may still be empty; callers tell
    // the two true results apart by code.
    if (code == kServiceResultUnchanged)
        return true;
    if (code != kServiceResultSuccess)
        return false;
    target.ver = MemberText(document, "ver");
    ReadConditions(target, document);
    ReadMarkets(target, document);
    ReadNotify(target, document);
    return true;
}

bool SkipAlertCondition(CString& code) {
    PatchLog(L"略過206階段", L'E');
    return LoadSavedInto(code);
}

bool LoadSavedAlertCondition() {
    CString code;
    return LoadSavedInto(code);
}

bool HttpGetAlert(CString& code, CString& connectionError) {
    CString base;
    if (!GetRestBase(base))
        return false;
    CString url;
    url.Format(L"%s/v1/getAlert", base.GetString());
    const CString body = WriteJsonBody({{"pid", GetClientIdentity().pid}, {"ver", ReadConditionVersion()}});
    std::string response;
    const int result = PostStageJson(url, body, response, connectionError);
    if (result != 0) {
        // The exchange failed, so there is no service code to pass on; the caller gets the
        // exchange result as text instead.
        code.Format(L"%d", result);
        PatchLog(L"Get Alert condition from the server failed.", L'E');
        return false;
    }
    rapidjson::Document document;
    const bool parsed = ParseJsonText(document, response.c_str(), response.size());
    if (!parsed) {
        PatchLog(L"Parse the server's alert condition response failed.", L'E');
        return false;
    }
    RZB::AlertCondition& target = GetAlertCondition();
    if (!ParseAlertCondition(target, document, code)) {
        CString line;
        line.Format(L"getAlert error message(code:%s message:%s)", code.GetString(),
                    connectionError.GetString());
        PatchLog(line, L'E');
        return false;
    }
    if (code == kServiceResultSuccess)
        return SaveAlertCondition(target.ver, document);
    // A version in the object shows that a set was already read in this run, so the file is needed
    // only when ver is empty.
    if (!target.ver.IsEmpty())
        return true;
    rapidjson::Document saved;
    if (!LoadJsonDocument(saved, GetAlertConditionFilePath())) {
        PatchLog(L"Read alert condition file failed.", L'E');
        return false;
    }
    // A separate variable, so the code stored in the file does not overwrite the server's answer
    // in code.
    CString savedCode;
    return ParseAlertCondition(target, saved, savedCode);
}

int TCPRZBGetAlertCondition(CString& code, CString& connectionError) {
    const CString body = WriteJsonBody(
        {{"pid", GetClientIdentity().pid}, {"ver", ReadConditionVersion()}, {"t", MakeRequestTime()}});
    SRZBTCPRequest request = MakeStageRequest(kAlertApi, kAlertVersion, body);
    SRZBTCPReply reply;
    const bool answered = CRZBSocketManager::SendAndWait(g_pRZBTcpManager, request, reply);
    if (!answered || reply.code != RZBTCP_ErrorCode_Success) {
        // The order of the test matters: SkipAlertCondition logs and loads the saved file, so it
        // runs only once the connection layer has given up. If the file does not load, the stage
        // reports a retry like other connection errors.
        if (reply.code == RZBTCP_ErrorCode_StopRetryConnect && SkipAlertCondition(code))
            return StageCall_Done;
        connectionError.Format(L"%d", reply.code);
        return StageCall_Retry;
    }
    rapidjson::Document document;
    const std::string text = platform::ToUtf8(reply.data.View());
    const bool parsed = ParseJsonText(document, text.c_str(), text.size());
    if (!parsed)
        return StageCall_Failed;
    RZB::AlertCondition& target = GetAlertCondition();
    if (!ParseAlertCondition(target, document, code)) {
        // Some refusals allow the stage to go on with the saved set. The caller still sees the
        // server's code, since the file's own goes to savedCode.
        if (IsSkipErrorCode(code)) {
            CString savedCode;
            return SkipAlertCondition(savedCode) ? StageCall_Done : StageCall_Failed;
        }
        return StageCall_Failed;
    }
    // A new set counts as done only when it is also on disk.
    if (code == kServiceResultSuccess)
        return SaveAlertCondition(target.ver, document) ? StageCall_Done : StageCall_Failed;
    if (!target.ver.IsEmpty())
        return StageCall_Failed;
    CString savedCode;
    return LoadSavedInto(savedCode) ? StageCall_Done : StageCall_Failed;
}
