#pragma once
// The alert-condition stage: the set of price-alert conditions that the
// quote plug-in offers, asked for with telegram 206 or the REST call
// "v1/getAlert" naming the version held. A new set ("00000") is saved as
// DAT\AlertCondition\AlertCondition.json with its version in UpdateNote.ini
// [AlertSetting]; "80009" (unchanged) and the skip path take the saved file.
//
// The stage runs on a stage thread while the update window waits; nothing
// else touches the object until the main window is created.

#include <map>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "platform/string/String.h"

struct AlertConditionItem {
    int type = 0;  // 0 no unit, 2 "HH:MM", 1 any other unit
    CString id;
    CString code;
    CString name;
    CString desc;
    CString unit;
    CString it;
};

struct AlertConditionGroup {
    CString code;
    CString name;
    std::vector<std::pair<CString, CString>> items;  // (condition id, its code)
};

struct AlertNotifyItem {
    CString display;
    CString desc;
    CString def;
    CString value;
    int nValue = 0;
};

namespace RZB {

// The quote plug-in reads this object through its own declaration of it:
// the order and types of the members are fixed.
struct AlertCondition {
    CString reserved1;  // never filled by the shell
    CString reserved2;  // never filled by the shell
    CString ver;
    std::map<CString, std::map<CString, int>> markets;  // mid -> mt -> market index
    std::map<int, std::vector<AlertConditionGroup>> groups;
    std::map<CString, AlertConditionItem> conditions;
    std::map<int, AlertNotifyItem> notify;
};

}  // namespace RZB

// The process-wide object (in the service registry).
RZB::AlertCondition& GetAlertCondition();

// A market-type range "a-b" maps at most this many types.
inline constexpr int kMaxAlertMarketTypes = 100;
// The ranges of one reply map at most this many types in all: each market
// of a reply may have a range, and their types would otherwise multiply.
inline constexpr int kMaxAlertRangeTypes = 65536;

bool HttpGetAlert(CString& code, CString& connectionError);
int TCPRZBGetAlertCondition(CString& code, CString& connectionError);
// Adds a reply to the object; true for "00000" (filled) and "80009" (left as it is).
bool ParseAlertCondition(RZB::AlertCondition& target, const rapidjson::Value& document, CString& code);
// Logs "略過206階段" and loads the saved file.
bool SkipAlertCondition(CString& code);
// The saved file into the object, without a log line (the stage machine's fallback).
bool LoadSavedAlertCondition();

// [AlertSetting] Condition_Version, "00000000000000" when missing or empty.
CString ReadConditionVersion();
bool SaveAlertCondition(const CString& version, const rapidjson::Value& document);
CString GetAlertConditionFilePath();
