/*
 * Turns user actions on views, windows and panels into small JSON texts and hands them over in
 * batches. Two fixed tables supply the keys; AddBehavAnalys and AddBehaviorKey check the feature
 * switch, fetch the server time and append the finished text to a shared list. TakeEventsJson
 * empties that list, while the first panel event waits apart until TakePanelEventJson stamps and
 * formats it. Separate mutexes guard the list, the panel event and the debug log, because
 * recording and taking happen on different threads.
 */
#include "net/BehaviorAnalysis.h"

#include <exception>
#include <optional>
#include <string>

#include "core/centres/DebugManager.h"
#include "core/centres/VersionControl.h"
#include "core/log/Log_File.h"
#include "net/ServerTimeQuery.h"
#include "platform/string/Encoding.h"
#include "platform/window/WinUser.h"

namespace {

// The main window's answer is the server clock, written as a 64-bit value
// into the buffer that wParam points to.

const wchar_t* const kFeatureKey = L"behavioranalysis";

// One row of a key table: the key, or, when a feature key is named, the key
// while it is on and the other one while it is off.
struct BehaviorKeyRow {
    const wchar_t* name;
    // The first character is the marker that the recording methods split off, so a key entered
    // without it would lose a real character.
    const wchar_t* key;
    // Null means that key applies unconditionally. A row that sets this must also set keyWhenOff,
    // because LookUpKey returns that pointer without testing it.
    const wchar_t* featureKey = nullptr;
    const wchar_t* keyWhenOff = nullptr;
};

// The keys here start with "0", which FormatEvent writes as the "wnd" member. A row with four
// entries depends on a feature: view_diagnosis gives 0pc_v1306 while "diagnosis" is on and
// 0pc_v1306_c01 while it is off.
const BehaviorKeyRow kViewKeys[] = {
    {L"view_quotes", L"0pc_v1201_c01"},
    {L"view_stkselexpert", L"0pc_v1501_c01", L"wclosing", L"0pc_v1501_c02"},
    {L"view_marketinstant", L"0pc_v1202_c01"},
    {L"view_marketdynamics", L"0pc_v0101"},
    {L"view_instant", L"0pc_v1203"},
    {L"view_tradedetail", L"0pc_v1204"},
    {L"view_quotesdetail", L"0pc_v1205"},
    {L"view_aapv", L"0pc_v1301_c01"},
    {L"view_shares_stock", L"0pc_v1302_c01"},
    {L"view_relateditem", L"0pc_v1304_c01"},
    {L"view_charthistory", L"0pc_v1206"},
    {L"view_trend_analysis", L"0pc_v1305"},
    {L"view_adnewsexp", L"0pc_v1303"},
    {L"view_adstkref", L"0pc_v1307"},
    {L"view_stkchip", L"0pc_v1401_c01"},
    {L"view_stkfinance", L"0pc_v1402_c01"},
    {L"view_stkinfo", L"0pc_v1403_c01"},
    {L"view_diagnosis", L"0pc_v1306", L"diagnosis", L"0pc_v1306_c01"},
    {L"view_aisks", L"0pc_v1601_c01"},
    {L"view_defaulttab_industry", L"0pc_v1308"},
    {L"view_aadswho", L"0pc_v1309_c01"},
    {L"view_main_order", L"0pc_v8801"},
    {L"view_stock_trade_query", L"0pc_v8803"},
    {L"view_fo_trade_query", L"0pc_v8808"},
    {L"view_sub_trade_query", L"0pc_v8810"},
    {L"view_spcmetf_data", L"0pc_v0307_c01"},
    {L"view_adnewsflow", L"0pc_v0602_c01"},
    {L"view_tradestrategy_small", L"0pc_v1310"},
    {L"view_streaming_media", L"0pc_v0603_c01"},
};

// The keys here start with "1". Names may share a key, as win_charthistory and
// win_charthistory_rightmenu both give 1pc_v1206, so a key cannot be turned back into one name.
const BehaviorKeyRow kWindowKeys[] = {
    {L"win_marketdynamics", L"1pc_v0101"},
    {L"win_quotes", L"1pc_v1201_c01"},
    {L"win_marketinstant", L"1pc_v1202_c01"},
    {L"win_instant", L"1pc_v1203"},
    {L"win_tradedetail", L"1pc_v1204"},
    {L"win_charthistory", L"1pc_v1206"},
    {L"win_charthistory_rightmenu", L"1pc_v1206"},
    {L"win_aapv", L"1pc_v1301_c01"},
    {L"win_shares_stock", L"1pc_v1302_c01"},
    {L"win_adnewsexp", L"1pc_v1303"},
    {L"win_adnewsexp_rightmenu", L"1pc_v1303"},
    {L"win_relateditem", L"1pc_v1304_c01"},
    {L"win_trend_analysis", L"1pc_v1305"},
    {L"win_diagnosis", L"1pc_v1306", L"diagnosis", L"1pc_v1306_c01"},
    {L"win_adstkref", L"1pc_v1307"},
    {L"win_aadswho", L"1pc_v1309_c01"},
    {L"win_stkchip", L"1pc_v1401_c01"},
    {L"win_stkchip_rightmenu", L"1pc_v1401_c01"},
    {L"win_stkfinance", L"1pc_v1402_c01"},
    {L"win_stkfinance_rightmenu", L"1pc_v1402_c01"},
    {L"win_stkinfo", L"1pc_v1403_c01"},
    {L"win_stkinfo_rightmenu", L"1pc_v1403_c01"},
    {L"win_stkinfo_othor_rightmenu", L"1pc_v1403_c05"},
    {L"win_stkselexpert", L"1pc_v1501_c01", L"wclosing", L"1pc_v1501_c02"},
    {L"win_aisks", L"1pc_v1601_c01"},
    {L"win_quotesdetail", L"1pc_v1205"},
    {L"dlg_aibot_small", L"1pc_v9802"},
    {L"win_aibot_big", L"1pc_v9802"},
    {L"win_ai_fortune_telling", L"1pc_v9803"},
    {L"win_spcmetf_data", L"1pc_v0307_c01"},
    {L"win_tradestrategy", L"1pc_v1310_c01"},
};

// Asks the version control singleton on each call and keeps no copy of the answer here.
bool IsFeatureEnabled(const wchar_t* key) {
    return CSingletonManager::GetInstance<CVersionControl>()->IsEnabled(key);
}

// Walks the table from the top and returns at the first match, so a second row with the same name
// would have no effect. N is deduced from the array, so rows can be added without updating a
// count.
template <size_t N>
CString LookUpKey(const BehaviorKeyRow (&table)[N], const CString& name) {
    for (const BehaviorKeyRow& row : table) {
        if (name == row.name) {
            if (row.featureKey != nullptr && !IsFeatureEnabled(row.featureKey)) {
                return row.keyWhenOff;
            }
            return row.key;
        }
    }
    // An unknown name is not logged; the caller sees it only as an empty key.
    return CString();
}

// A field value as the inside of a JSON string: the event texts are sent
// and logged as JSON, so a quote, backslash or control character in a stock
// id or layout name must not end the string early.
CString EscapeJsonText(const CString& value) {
    CString escaped;
    for (int i = 0; i < value.GetLength(); ++i) {
        const wchar_t c = value[i];
        // The character itself is kept behind a backslash, so a"b becomes a\"b.
        if (c == L'"' || c == L'\\') {
            escaped += L'\\';
            escaped += c;
        } else if (c < 0x20) {
            CString code;
            code.Format(L"\\u%04x", static_cast<unsigned>(c));
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// Adds one member to a comma-separated list without the outer braces. The format must hold exactly
// one %s, and with quoted set to false the value must already be valid JSON, because it goes in
// unescaped.
void AppendMember(CString& object, const wchar_t* format, const CString& value, bool quoted = true) {
    if (value.IsEmpty()) {
        return;
    }
    CString member;
    // The temporary escaped string lives until the end of this statement, so its pointer stays
    // valid for the whole Format call.
    member.Format(format, quoted ? EscapeJsonText(value).GetString() : value.GetString());
    // The comma goes in front of a member only when another precedes it, so skipped empty values
    // leave no stray commas.
    if (!object.IsEmpty()) {
        object += L",";
    }
    object += member;
}

}  // namespace

_BehavAnalys::_BehavAnalys() = default;

// Builds the members first and adds the braces last. With only a stock id of 12 and a trigger of x
// set, the result is {"stk_id":"12","trigger":"x"}.
CString _BehavAnalys::GetExtraJson() const {
    CString members;
    AppendMember(members, L"\"stk_id\":\"%s\"", m_strStkId);
    AppendMember(members, L"\"catid\":\"%s\"", m_strCatId);
    AppendMember(members, L"\"trigger\":\"%s\"", m_strTrigger);
    AppendMember(members, L"\"layout\":\"%s\"", m_strLayout);
    AppendMember(members, L"\"path\":\"%s\"", m_strPath);
    AppendMember(members, L"\"panel\":%s", m_strPanel, false);  // a JSON value
    // Returning empty text rather than {} lets FormatEvent leave out the "extra" member
    // altogether.
    if (members.IsEmpty()) {
        return CString();
    }
    return L"{" + members + L"}";
}

// Checks run in a fixed order: null record, feature switch, empty key, panel event, time. The null
// and empty cases are logged, but a null record is logged even while the feature is off.
void CBehaviorAnalysis::AddBehavAnalys(_BehavAnalys* event) {
    // The record is ours from here on, whatever happens.
    const std::unique_ptr<_BehavAnalys> owned(event);
    try {
        if (owned == nullptr) {
            WriteLog(L"behavior key _BehavAnalys* is null.", LogWarning);
            return;
        }
        if (!IsFeatureEnabled(kFeatureKey)) {
            return;
        }
        if (owned->m_strKey.IsEmpty()) {
            WriteLog(L"behavior key is empty.", LogWarning);
            return;
        }
        // Taken before the panel branch because both the held panel event and the ordinary path
        // need it.
        const CString extra = owned->GetExtraJson();
        // The word may stand anywhere in the key, and the comparison is case-sensitive.
        const bool panelEvent = owned->m_strKey.Find(L"panel") >= 0;
        if (panelEvent) {
            std::lock_guard lock(m_panelLock);
            // Only the first panel event is held back, without a time, for TakePanelEventJson. The
            // flag stays set after that event is taken, so later panel events fall through and
            // join the ordinary list. Test and set share one lock, so two threads cannot both be
            // first.
            if (!m_bPanelEventTaken) {
                m_mapPanelEvent[owned->m_strKey] = extra;
                m_bPanelEventTaken = true;
                return;
            }
        }
        // Without a server time the event would not be valid JSON (and
        // would spoil the batch it is sent in): it is dropped, as when the
        // main window does not answer.
        const CString time = GetTimeText();
        if (time.IsEmpty() || time == L"0") {
            return;
        }
        AppendEvent(FormatEvent(*owned, extra, time));
    } catch (const std::exception&) {
        WriteLog(L"catch execption error.", LogError);
    }
}

// Works on one text instead of a record. For "0pc_v1203,abc" the marker is "0", the comma is at
// index 9, the key is the 8 characters "pc_v1203" and the extra text is "abc".
void CBehaviorAnalysis::AddBehaviorKey(const CString& behaviorKey) {
    try {
        if (!IsFeatureEnabled(kFeatureKey)) {
            return;
        }
        if (behaviorKey.IsEmpty()) {
            WriteLog(L"behavior key is empty.", LogWarning);
            return;
        }
        const CString marker = behaviorKey.Left(1);
        // Only the first comma separates; further commas stay part of the extra text.
        const int comma = behaviorKey.Find(L',');
        const CString key = comma >= 0 ? behaviorKey.Mid(1, comma - 1) : behaviorKey.Mid(1);
        const CString extra = comma >= 0 ? behaviorKey.Mid(comma + 1) : CString();
        // A text that is just a marker, such as "0", ends up here.
        if (key.IsEmpty()) {
            CString line;
            line.Format(L"behavior key is empty. behaviorKey = %s", behaviorKey.GetString());
            WriteLog(line, LogWarning);
            return;
        }
        const CString time = GetTimeText();
        if (time.IsEmpty() || time == L"0") {
            return;
        }
        CString text;
        // The time is written without quotes, as a JSON number. The extra text is escaped and
        // quoted here, unlike the object that FormatEvent inserts as it stands.
        if (extra.IsEmpty()) {
            text.Format(L"{\"wnd\":\"%s\",\"key\":\"%s\",\"time\":%s}", EscapeJsonText(marker).GetString(),
                        EscapeJsonText(key).GetString(), time.GetString());
        } else {
            text.Format(L"{\"wnd\":\"%s\",\"key\":\"%s\",\"time\":%s,\"extra\":\"%s\"}",
                        EscapeJsonText(marker).GetString(), EscapeJsonText(key).GetString(), time.GetString(),
                        EscapeJsonText(extra).GetString());
        }
        AppendEvent(text);
    } catch (const std::exception&) {
        WriteLog(L"catch execption error.", LogError);
    }
}

// Expects a non-empty key and a usable time, both checked by AddBehavAnalys. The extra text must
// be finished JSON from GetExtraJson; escaping it again would break its quotes.
CString CBehaviorAnalysis::FormatEvent(const _BehavAnalys& event, const CString& extra,
                                       const CString& time) const {
    const bool panelEvent = event.m_strKey.Find(L"panel") >= 0;
    const CString fullKey = EscapeJsonText(event.m_strKey);
    const CString marker = EscapeJsonText(event.m_strKey.Left(1));
    const CString key = EscapeJsonText(event.m_strKey.Mid(1));
    CString text;
    // Panel keys and keys with another first character keep the full key and get no "wnd" or "ge"
    // member. Otherwise "0pc_v1203" is split into "wnd":"0" and "key":"pc_v1203".
    if (panelEvent || (marker != L"0" && marker != L"1")) {
        if (extra.IsEmpty()) {
            text.Format(L"{\"key\":\"%s\",\"time\":%s}", fullKey.GetString(), time.GetString());
        } else {
            text.Format(L"{\"key\":\"%s\",\"time\":%s,\"extra\":%s}", fullKey.GetString(), time.GetString(),
                        extra.GetString());
        }
        return text;
    }
    // The four cases below differ only in which optional members appear; an empty value is left
    // out rather than sent as "".
    const CString ge = EscapeJsonText(event.m_strGe);
    if (ge.IsEmpty() && extra.IsEmpty()) {
        text.Format(L"{\"wnd\":\"%s\",\"key\":\"%s\",\"time\":%s}", marker.GetString(), key.GetString(),
                    time.GetString());
    } else if (ge.IsEmpty()) {
        text.Format(L"{\"wnd\":\"%s\",\"key\":\"%s\",\"time\":%s,\"extra\":%s}", marker.GetString(),
                    key.GetString(), time.GetString(), extra.GetString());
    } else if (extra.IsEmpty()) {
        text.Format(L"{\"wnd\":\"%s\",\"key\":\"%s\",\"time\":%s,\"ge\":\"%s\"}", marker.GetString(),
                    key.GetString(), time.GetString(), ge.GetString());
    } else {
        text.Format(L"{\"wnd\":\"%s\",\"key\":\"%s\",\"time\":%s,\"ge\":\"%s\",\"extra\":%s}",
                    marker.GetString(), key.GetString(), time.GetString(), ge.GetString(), extra.GetString());
    }
    return text;
}

// The log is written while the events lock is still held, so the log keeps the same order as the
// list. The log's lock is therefore taken inside the events lock, and code that holds the log's
// lock must not take the events lock.
void CBehaviorAnalysis::AppendEvent(const CString& text) {
    std::lock_guard lock(m_eventsLock);
    m_vecEvents.push_back(text);
    WriteJsonLog(platform::ToAnsi(std::wstring_view(text.GetString(), text.GetLength())));
}

CString CBehaviorAnalysis::TakeEventsJson() {
    std::vector<CString> events;
    {
        std::lock_guard lock(m_eventsLock);
        // Swapping keeps the lock short: the joining below works on a private vector, and events
        // recorded meanwhile go into the next batch.
        events.swap(m_vecEvents);
    }
    if (events.empty()) {
        return CString();
    }
    // The text is a tail for an object the caller has already begun: it starts with a comma, and
    // its last brace closes that outer object.
    CString json = L",\"log\":{\"events\":[";
    for (size_t i = 0; i < events.size(); ++i) {
        if (i > 0) {
            json += L",";
        }
        json += events[i];
    }
    json += L"]}}";
    return json;
}

CString CBehaviorAnalysis::TakePanelEventJson() {
    std::map<CString, CString> taken;
    {
        std::lock_guard lock(m_panelLock);
        // Emptied before the time is known, so the event is gone even when no time can be had. The
        // lock is released before the server time query, so recorders do not wait for it.
        taken.swap(m_mapPanelEvent);
    }
    if (taken.empty()) {
        return CString();
    }
    // The references point into the local map, which no other thread can reach. At most one entry
    // exists, so the first is the whole content.
    const auto& [key, extra] = *taken.begin();
    const CString time = GetTimeText();
    if (time.IsEmpty() || time == L"0") {
        return CString();  // an event without a time is not recorded
    }
    CString json;
    if (extra.IsEmpty()) {
        json.Format(L",\"log\":{\"events\":[{\"key\":\"%s\",\"time\":%s}]}}", EscapeJsonText(key).GetString(),
                    time.GetString());
    } else {
        json.Format(L",\"log\":{\"events\":[{\"key\":\"%s\",\"time\":%s,\"extra\":%s}]}}",
                    EscapeJsonText(key).GetString(), time.GetString(), extra.GetString());
    }
    return json;
}

CString CBehaviorAnalysis::GetTimeText() const {
    // Recorders on the UI thread and the client's threads alike ask the main
    // dialog's published handle, never the window object.
    const std::optional<long long> serverTime = QueryMainDialogServerTime();
    if (!serverTime) {
        return CString();
    }
    return CString(std::to_wstring(*serverTime).c_str());
}

// Both conditions are tested under the lock, so SetJsonLog cannot replace the stream between the
// test and the write.
void CBehaviorAnalysis::WriteJsonLog(const std::string& text) {
    std::lock_guard lock(m_jsonLogLock);
    if (m_pJsonLog == nullptr || !CSingletonManager::GetInstance<CDebugManager>()->m_bBehaviorJsonLog) {
        return;
    }
    // Onto the closing "]": the file stays one array.
    m_pJsonLog->seekp(-1, std::ios::end);
    *m_pJsonLog << ",\n" << text << "]";
    // Pushes each entry out at once instead of leaving it in the stream's buffer.
    m_pJsonLog->flush();
}

// Replacing the pointer destroys and closes an earlier stream; the lock ensures no WriteJsonLog
// call is using it then. Passing null ends logging.
void CBehaviorAnalysis::SetJsonLog(std::unique_ptr<std::fstream> stream) {
    std::lock_guard lock(m_jsonLogLock);
    m_pJsonLog = std::move(stream);
}

void CBehaviorAnalysis::FlushJsonLog() {
    std::lock_guard lock(m_jsonLogLock);
    if (m_pJsonLog != nullptr)
        m_pJsonLog->flush();
}

CString CBehaviorAnalysis::GetViewBehaviorKey(const CString& viewName) const {
    return LookUpKey(kViewKeys, viewName);
}

CString CBehaviorAnalysis::GetWindowBehaviorKey(const CString& windowName) {
    return LookUpKey(kWindowKeys, windowName);
}

// Reached through the SingletonFactory specialisation in the header.
std::shared_ptr<CBehaviorAnalysis> CreateBehaviorAnalysis() {
    return std::make_shared<CBehaviorAnalysis>();
}
