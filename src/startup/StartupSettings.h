#pragma once
// The operator endpoints and identity texts that the start-up stages carry,
// as settings of SYS\SET\SystemSetting.ini with the built-in values as the
// shipped defaults. Every value is read afresh on each call, so a test or an
// installation can point the client at other servers.
//
//   [SERVER]   INFO_SERVERS    built-in information servers, host:port
//                              separated by "," (used when no backup exists)
//              REST_BASES      built-in REST bases, "," separated (https only)
//              NEWS_URL        built-in news-site base
//              DEVELOP_SERVER  the development installation's address
//              UAT_SERVER      the UAT installation's host name
//              PLAIN_TCP       1: both framed-TCP managers connect without TLS
//                              (development only; logged as a warning)
//   [IDENTITY] PID, APP_KEY, APP_VER, PLATFORM, DEVICE   request identity texts
//              DEVICE_UID      the fixed 15-digit device identifier
//              HID, PRODUCT_UUID, COMPUTER_NAME           when set, replace
//                              the values read from this machine

#include <vector>

#include "platform/string/String.h"

struct SStartupEndpoints {
    std::vector<CString> infoServers;  // host:port
    std::vector<CString> restBases;
    CString newsUrl;
    CString developServer;
    CString uatServer;
    bool plainTcp = false;
};

struct SIdentitySettings {
    CString pid;
    CString appKey;
    CString appVer;
    CString platform;
    CString device;
    CString deviceUid;
    CString hid;           // empty: this machine's
    CString productUuid;   // empty: this machine's
    CString computerName;  // empty: this machine's
};

SStartupEndpoints ReadStartupEndpoints();
SIdentitySettings ReadIdentitySettings();

// The parts of a "," separated list, trimmed, empty parts left out.
std::vector<CString> SplitList(const CString& text);
