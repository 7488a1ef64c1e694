// What of the behaviour-analysis client needs no server: the server
// address setting, the session reply check, the machine key it sends and
// the parts of the system profile read from settings, and the name of the
// debug log.

#include "net/BASocketManager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include <boost/any.hpp>

#include "core/centres/DebugManager.h"
#include "core/centres/SingletonManager.h"
#include "net/BehaviorAnalysis.h"
#include "platform/base/Clock.h"
#include "platform/string/Encoding.h"
#include "support/NetProgramFolder.h"

namespace {

TEST(BASocketManagerTest, ServerAddressIsTakenOnlyWhenWhole) {
    struct Case {
        const char* value;
        const wchar_t* host;
        int port;
    };
    const Case cases[] = {
        {"10.0.0.1:443", L"10.0.0.1", 443},
        {"10.0.0.1", L"", 0},
        {":443", L"", 0},
        {"10.0.0.1:", L"", 0},
        {"10.0.0.1:0", L"", 0},
        {"h:x", L"", 0},
    };
    NetProgramFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        folder.Folder().WriteFile("SYS/SET/RZB.ini",
                                  std::string("[SYS]\r\nBehaviorAnalysis=") + c.value + "\r\n");
        CBASocketManager client(L"20261214");
        // The address is loaded directly, without Start, so no sender runs and nothing is
        // connected.
        client.LoadServerAddress();
        EXPECT_EQ(client.GetServerHost(), c.host);
        EXPECT_EQ(client.GetServerPort(), c.port);
    }
}

// A reply fails if it is not a JSON object or carries a code other than zero. A missing code
// passes, and zero passes both as the text "00000" and as the number 0. An array is valid JSON but
// still fails.
TEST(BASocketManagerTest, SessionRepliesFailOnlyOnAFailingCode) {
    const std::pair<const char*, bool> cases[] = {
        {R"({"code":"00000"})", true}, {R"({})", true},
        {R"({"code":0})", true},       {R"({"code":"12345","message":"x"})", false},
        {"not json", false},           {"[]", false},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Parse_Result_Json(CStringA(text)), expected);
    }
}

// The same key gives the same 64 characters each time and another key gives different ones, so the
// server can tell machines apart without receiving the key itself. The 001A2B3C4D5E part must not
// be readable in the result. An empty key stays empty and is not hashed, so it cannot pass for a
// real machine.
TEST(BASocketManagerTest, MachineKeyIsSentAsTheApplicationsHash) {
    const CString machineKey = L"XXXXX-PRODUCT-KEY^^001A2B3C4D5E^!^4c4c4544-0042";
    const CString sent = MakeBehaviorMachineKey(machineKey);
    EXPECT_EQ(sent.GetLength(), 64);
    EXPECT_EQ(sent.Find(L"001A2B3C4D5E"), -1);
    EXPECT_EQ(sent, MakeBehaviorMachineKey(machineKey));
    EXPECT_NE(sent, MakeBehaviorMachineKey(L"other"));
    EXPECT_TRUE(MakeBehaviorMachineKey(L"").IsEmpty());
}

}  // namespace

namespace {

// The scale is relative to 96 dpi, so 120 gives 125%. The last row has different values for the
// two axes, and its result fits their mean: (96 + 144) / 2 = 120, again 125%. 108 dpi would be
// 112.5% but is reported as 100%, and 72 dpi, which would be 75%, is also reported as 100%.
TEST(BASocketManagerTest, ScreenResolutionCarriesTheScalePercentage) {
    const struct {
        int dpiX;
        int dpiY;
        const wchar_t* text;
    } cases[] = {
        {96, 96, L"1920 * 1080 (100%)"},   {120, 120, L"1920 * 1080 (125%)"},
        {144, 144, L"1920 * 1080 (150%)"}, {108, 108, L"1920 * 1080 (100%)"},
        {72, 72, L"1920 * 1080 (100%)"},   {96, 144, L"1920 * 1080 (125%)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpiX);
        EXPECT_EQ(FormatScreenResolution(1920, 1080, c.dpiX, c.dpiY), c.text);
    }
}

}  // namespace

namespace {

// The Firefox ProgId carries a suffix after the name, so comparing whole texts would not find it.
// A ProgId without a known name, such as SafariHTML, is returned unchanged, and an empty one stays
// empty.
TEST(BASocketManagerTest, DefaultBrowserIsNamedByItsProgId) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"htmlfile", L"Internet Explorer"},
        {L"ChromeHTML", L"Chrome"},
        {L"MSEdgeHTM", L"MSEdge"},
        {L"FirefoxURL-308046B0AF4A39CB", L"Firefox"},
        {L"OperaStable", L"Opera"},
        {L"SafariHTML", L"SafariHTML"},
        {L"", L""},
    };
    for (const auto& [progId, name] : cases) {
        SCOPED_TRACE(progId);
        EXPECT_EQ(DefaultBrowserName(progId), name);
    }
}

TEST(BASocketManagerTest, SettingsOfTheProfileComeFromTheUserSettingsAndTheIniFiles) {
    // Only 0, 1 and 2 are sent as stored. Values on either side of that range, here 3 and -1, fall
    // back to 0.
    for (const auto& [stored, sent] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}}) {
        EXPECT_EQ(BehaviorFontMode(stored), sent) << stored;
    }
    NetProgramFolder folder;
    // Both steps throw on a mismatch, at() for a missing key and any_cast for a value that is not
    // an int, so each check also covers presence and type.
    auto number = [](const JsonValueMap& map, const wchar_t* key) {
        return boost::any_cast<int>(map.at(key));
    };
    // Without the ini files: the defaults.
    JsonValueMap defaults;
    CollectBehaviorSettings(defaults);
    EXPECT_EQ(number(defaults, L"TAAppendCount"), -1);
    EXPECT_EQ(number(defaults, L"TAEven"), 1);
    EXPECT_EQ(number(defaults, L"OrderTrigger"), 1);
    EXPECT_EQ(number(defaults, L"menuMode"), 0);
    EXPECT_EQ(number(defaults, L"TASelfFavorite"), 0);
    // The count is the same 15 that the server test finds in the profile, so a setting added or
    // removed has to be changed in both tests.
    EXPECT_EQ(defaults.size(), 15u);

    // The chart file is in the ANSI code page, its section and key in Chinese.
    folder.Folder().MakeFolder("USER/CHART");
    folder.Folder().MakeFolder("USER/SET");
    // The text is converted to code page 950 bytes before writing. Written as UTF-8, the section
    // and key would not match what the reader looks for, and the default would come back.
    folder.Folder().WriteFile("USER/CHART/CH_SET.ini",
                              platform::ToCodePage(L"[基本參數]\r\n分析圖數=3\r\n", 950));
    folder.Folder().WriteFile("USER/CHART/CH_PARAM_SETTING.Ini", "[EVENT]\r\nshow_event=0\r\n");
    folder.Folder().WriteFile("USER/SET/OrderSetup.ini", "[STOCK]\r\nCLICK=2\r\n");
    JsonValueMap settings;
    CollectBehaviorSettings(settings);
    // The chart file stores 3 and the profile sends 2, one less than the stored number.
    EXPECT_EQ(number(settings, L"TAAppendCount"), 2);
    // show_event=0 turns the default 1 into 0, and CLICK=2 replaces the default 1 of OrderTrigger
    // below.
    EXPECT_EQ(number(settings, L"TAEven"), 0);
    EXPECT_EQ(number(settings, L"OrderTrigger"), 2);
}

}  // namespace

namespace {

// The date given to the client becomes part of a file name, so it is used only if it consists of
// eight digits. Other texts are replaced by today's date: one with folders in it, which would lead
// out of LOG, one of seven digits, and one of eight characters ending in a letter.
TEST(BASocketManagerTest, DebugLogIsNamedOnlyByADate) {
    NetProgramFolder folder;
    CSingletonManager::GetInstance<CDebugManager>()->m_bBehaviorJsonLog = true;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    CString today;
    today.Format(L"%04d%02d%02d", now.wYear, now.wMonth, now.wDay);
    const std::pair<const wchar_t*, CString> cases[] = {
        {L"20261214", L"20261214"},
        {L"..\\..\\SYS\\SET\\RZB", today},
        {L"2026121", today},
        {L"2026121x", today},
    };
    for (const auto& [date, name] : cases) {
        SCOPED_TRACE(date);
        {
            // The inner block destroys the client before the log is detached from the collector
            // below.
            CBASocketManager client(date);
            EXPECT_EQ(client.GetJsonLogPath(), folder.Folder().Win(L"LOG\\") + name + L".json");
        }
        // The collector outlives each client, so it must not keep a log that belonged to the
        // previous case.
        CSingletonManager::GetInstance<CBehaviorAnalysis>()->SetJsonLog(nullptr);
    }
    // The flag is shared by the whole process and is switched off again for the tests that follow.
    CSingletonManager::GetInstance<CDebugManager>()->m_bBehaviorJsonLog = false;
}

}  // namespace
