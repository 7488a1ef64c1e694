// The start-up sequence's own decisions: the HTTP time-out line, the DPI
// decision, the left-over executable and the agreement check.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/QXApp.h"
#include "core/centres/SingletonManager.h"
#include "net/BehaviorAnalysis.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/profile/Profile.h"
#include "support/ScratchFolder.h"

namespace {

// Reads a key back through the profile API, so the tests look at what landed in the file. The
// default "<absent>" tells a missing key from an empty one. The buffer is zeroed and one element
// longer than the size passed, which leaves the text terminated.
CString ReadValue(const CString& file, const wchar_t* section, const wchar_t* key) {
    std::vector<WCHAR> buffer(256, L'\0');
    GetPrivateProfileStringW(section, key, L"<absent>", buffer.data(), 255, file);
    return CString(buffer.data());
}

// One settings text with the time-out in milliseconds and the exact log line that must come out of
// it.
struct TimeoutCase {
    const char* fileText;  // SystemSetting.ini
    UINT expected;
    const wchar_t* expectedLine;
};

TEST(QXAppTest, GetFileTimeoutIsClampedAndLogged) {
    // The accepted range is 10000 to 180000 ms, both ends included, and a missing key gives 20000.
    // A value inside the range is logged plainly, while a changed one names the original first:
    // 5000 becomes 10000 with both numbers in the line. -1 ends at the upper limit, not the lower
    // one, though the line still prints it as -1.
    const TimeoutCase cases[] = {
        {"[SYS]\nGET_FILE_TIMEOUT=5000\n", 10000, L"修正原始取得時間5000ms，HTTP timeout設置成10000ms"},
        {"[SYS]\nGET_FILE_TIMEOUT=20000\n", 20000, L"HTTP timeout設置成20000ms"},
        {"[SYS]\nGET_FILE_TIMEOUT=500000\n", 180000, L"修正原始取得時間500000ms，HTTP timeout設置成180000ms"},
        {"[SYS]\nOTHER=1\n", 20000, L"HTTP timeout設置成20000ms"},
        {"[SYS]\nGET_FILE_TIMEOUT=-1\n", 180000, L"修正原始取得時間-1ms，HTTP timeout設置成180000ms"},
        {"[SYS]\nGET_FILE_TIMEOUT=10000\n", 10000, L"HTTP timeout設置成10000ms"},
        {"[SYS]\nGET_FILE_TIMEOUT=180000\n", 180000, L"HTTP timeout設置成180000ms"},
    };
    for (const TimeoutCase& c : cases) {
        ScratchFolder folder;
        folder.WriteFile("SystemSetting.ini", c.fileText);
        CString line;
        EXPECT_EQ(ReadGetFileTimeout(folder.Win(L"SystemSetting.ini"), line), c.expected) << c.fileText;
        EXPECT_EQ(line, CString(c.expectedLine)) << c.fileText;
    }
}

// Equal widths mean that the system does not scale the process, and then the width alone decides:
// 1600 gives "aware", 1920 and 2560 give "unaware".
TEST(QXAppTest, DpiValueFromTheScreenWhenTheProcessIsNotScaled) {
    EXPECT_EQ(ChooseDpiAwareValue(1920, 1920), CString(L"unaware"));
    EXPECT_EQ(ChooseDpiAwareValue(2560, 2560), CString(L"unaware"));
    EXPECT_EQ(ChooseDpiAwareValue(1600, 1600), CString(L"aware"));
    // Scaled by the system: the user's answer (for now always "aware").
    EXPECT_EQ(ChooseDpiAwareValue(2400, 1920), CString(L"aware"));
}

// The stored text and the screen width are the inputs. The expected value is checked against both
// the return value and the file.
struct DpiCase {
    const char* fileText;  // USER_SET.Ini
    int screenWidth;
    const wchar_t* expectedValue;  // in the file afterwards
};

TEST(QXAppTest, DpiAwareSettingIsKeptOrWorkedOut) {
    platform::HeadlessDisplay* display = platform::HeadlessDisplay::Current();
    ASSERT_NE(display, nullptr) << "the tests run with LUMORA_DISPLAY=headless";
    const DpiCase cases[] = {
        {"[SYS]\nDPI_AWARE=unaware\n", 1600, L"unaware"},  // kept although the screen says "aware"
        {"[SYS]\nDPI_AWARE=aware\n", 1920, L"aware"},      // kept although the screen says "unaware"
        {"[SYS]\nDPI_AWARE=Aware\n", 1920, L"unaware"},    // case matters: worked out again
        {"[SYS]\nDPI_AWARE=Aware\n", 1600, L"aware"},
        {"[SYS]\nDPI_AWARE=\n", 1920, L"unaware"},
        {"", 1920, L"unaware"},
        {"", 1600, L"aware"},
    };
    for (const DpiCase& c : cases) {
        // The one-argument ApplyDpiAwareSetting takes its widths from the display, so the screen
        // must be set before the call.
        display->SetScreen(c.screenWidth, 900, 96);
        ScratchFolder folder;
        folder.WriteFile("USER_SET.Ini", c.fileText);
        const CString file = folder.Win(L"USER_SET.Ini");
        EXPECT_EQ(ApplyDpiAwareSetting(file), CString(c.expectedValue)) << c.fileText << c.screenWidth;
        // The decision has to be stored as well as returned, otherwise the next start would have
        // to work it out again.
        EXPECT_EQ(ReadValue(file, L"SYS", L"DPI_AWARE"), CString(c.expectedValue))
            << c.fileText << c.screenWidth;
    }
    // The display object is shared by the whole test process. Without this, later tests would run
    // on the last case's 1600 by 900 screen.
    display->SetScreen(1920, 1080, 96);
}

// The file is compared byte for byte, CRLF line ends included, so a write-back that altered the
// layout of the text would show.
TEST(QXAppTest, KeptDpiValueIsNotWrittenBack) {
    ScratchFolder folder;
    const std::string text = "[SYS]\r\nDPI_AWARE=unaware\r\n";
    folder.WriteFile("USER_SET.Ini", text);
    ApplyDpiAwareSetting(folder.Win(L"USER_SET.Ini"));
    EXPECT_EQ(folder.ReadFile("USER_SET.Ini"), text);
}

TEST(QXAppTest, OneLeftOverExecutableIsRemovedPerStart) {
    ScratchFolder folder;
    folder.WriteFile("lumora.exe.old", "old");
    folder.WriteFile("other.exe.old", "old");
    folder.WriteFile("lumora.exe", "keep");
    folder.WriteFile("notes.old", "keep");
    // Counts the left-overs instead of naming them, because the order in which the two are removed
    // is not part of the contract.
    const auto leftOvers = [&] {
        return static_cast<int>(folder.Exists("lumora.exe.old")) +
               static_cast<int>(folder.Exists("other.exe.old"));
    };
    const CString win = folder.Win(L"").Left(folder.Win(L"").GetLength() - 1);  // the folder, no separator
    EXPECT_TRUE(RemoveOldExecutable(win));
    EXPECT_EQ(leftOvers(), 1);
    EXPECT_TRUE(RemoveOldExecutable(win));
    EXPECT_EQ(leftOvers(), 0);
    // With no "*.exe.old" left the call answers false. The two files that remain match only half
    // of the pattern each, "lumora.exe" and "notes.old", and must survive.
    EXPECT_FALSE(RemoveOldExecutable(win));
    EXPECT_TRUE(folder.Exists("lumora.exe"));
    EXPECT_TRUE(folder.Exists("notes.old"));
}

// Only the presence of a non-empty value counts, not its meaning: "no" is as good as "1". A
// missing file, a missing key and an empty value all leave the agreement unchecked.
TEST(QXAppTest, AnyLicenseCheckValueSkipsTheAgreement) {
    const struct {
        const char* fileText;  // USER\UPDATE\UpdateNote.ini; null: no file
        bool checked;
    } cases[] = {
        {nullptr, false},
        {"[VerInfo]\nlicenseCheck=\n", false},
        {"[VerInfo]\nother=1\n", false},
        {"[VerInfo]\nlicenseCheck=1\n", true},
        {"[VerInfo]\nlicenseCheck=no\n", true},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        // For null not even the USER/UPDATE folder is made, so that case also covers a missing
        // path.
        if (c.fileText) {
            folder.MakeFolder("USER/UPDATE");
            folder.WriteFile("USER/UPDATE/UpdateNote.ini", c.fileText);
        }
        const CString win = folder.Win(L"").Left(folder.Win(L"").GetLength() - 1);
        EXPECT_EQ(IsLicenseChecked(win), c.checked) << (c.fileText ? c.fileText : "no file");
    }
}

}  // namespace

// The collector can be reached through the registry's slot and through GetInstance. Both must lead
// to one object, or events recorded by one route would be missing from the other.
TEST(QXAppTest, TheRegistrySlotHoldsTheSharedBehaviourCollector) {
    CSingletonManager* registry = CSingletonManager::Instance();
    CQXApp::InitCentres();
    ASSERT_NE(nullptr, registry->m_spBehaviorAnalysis);
    EXPECT_EQ(CSingletonManager::GetInstance<CBehaviorAnalysis>(), registry->m_spBehaviorAnalysis);
    EXPECT_TRUE(registry->m_spBehaviorAnalysis->TakeEventsJson().IsEmpty());
}
