/*
 * Fills the endpoint and identity records from the system setting file, putting in a built-in text
 * wherever a setting with a default is missing or empty. Each reader fetches the file's path, then
 * looks up key by key and keeps nothing between calls. The two list settings also pass through
 * SplitList, which turns one text into its separate entries.
 */
#include "startup/StartupSettings.h"

#include "core/system/SystemSetting.h"

namespace {

constexpr const wchar_t* kServerSection = L"SERVER";
constexpr const wchar_t* kIdentitySection = L"IDENTITY";

// An empty value counts as not set, so a setting that has a default cannot be blanked out in the
// file.
CString ReadOr(const CString& path, const wchar_t* section, const wchar_t* key, const wchar_t* fallback) {
    const CString value = ReadSystemSetting(path, section, key);
    return value.IsEmpty() ? CString(fallback) : value;
}

}  // namespace

std::vector<CString> SplitList(const CString& text) {
    std::vector<CString> parts;
    int start = 0;
    // With "a," the first pass takes "a" and sets start to 2, the length; the second finds an
    // empty part, drops it and ends with start at 3. Empty text makes one such pass and gives an
    // empty list.
    while (start <= text.GetLength()) {
        int comma = text.Find(L',', start);
        if (comma < 0)
            comma = text.GetLength();
        CString part = text.Mid(start, comma - start);
        part.Trim();
        if (!part.IsEmpty())
            parts.push_back(part);
        start = comma + 1;
    }
    return parts;
}

SStartupEndpoints ReadStartupEndpoints() {
    const CString path = GetSystemSettingPath();
    SStartupEndpoints endpoints;
    endpoints.infoServers = SplitList(
        ReadOr(path, kServerSection, L"INFO_SERVERS", L"wnz1.vornel.com.tw:443,wnz2.vornel.com.tw:443"));
    endpoints.restBases = SplitList(ReadOr(path, kServerSection, L"REST_BASES",
                                           L"https://api1.vornel.com.tw,https://api2.vornel.com.tw"));
    endpoints.newsUrl = ReadOr(path, kServerSection, L"NEWS_URL", L"https://news.vornel.com.tw");
    endpoints.developServer = ReadOr(path, kServerSection, L"DEVELOP_SERVER", L"10.16.8.21");
    endpoints.uatServer = ReadOr(path, kServerSection, L"UAT_SERVER", L"uat.vornel.com.tw");
    // Only the exact text "1" turns this on; a missing key leaves it false.
    endpoints.plainTcp = ReadSystemSetting(path, kServerSection, L"PLAIN_TCP") == L"1";
    return endpoints;
}

SIdentitySettings ReadIdentitySettings() {
    const CString path = GetSystemSettingPath();
    SIdentitySettings identity;
    identity.pid = ReadOr(path, kIdentitySection, L"PID", L"ZEP");
    identity.appKey = ReadOr(path, kIdentitySection, L"APP_KEY", L"com.vornel.qxzep");
    identity.appVer = ReadOr(path, kIdentitySection, L"APP_VER", L"6");
    identity.platform = ReadOr(path, kIdentitySection, L"PLATFORM", L"WINDOWS");
    identity.device = ReadOr(path, kIdentitySection, L"DEVICE", L"PC");
    identity.deviceUid = ReadOr(path, kIdentitySection, L"DEVICE_UID", L"860000000000001");
    // These three bypass ReadOr because empty has a meaning of its own here and must reach the
    // caller.
    identity.hid = ReadSystemSetting(path, kIdentitySection, L"HID");
    identity.productUuid = ReadSystemSetting(path, kIdentitySection, L"PRODUCT_UUID");
    identity.computerName = ReadSystemSetting(path, kIdentitySection, L"COMPUTER_NAME");
    return identity;
}
