// Opening web addresses: which addresses are opened, and the opener's
// argument vector.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/string/Encoding.h"
#include "platform/system/OpenUrl.h"

namespace {

// Globals, because the plain function RecordStart has no object to store into. SetUp resets both,
// so no test sees another's starts.
std::vector<std::vector<std::string>> g_started;
bool g_startSucceeds = true;

// Takes the place of starting a process: it keeps the arguments and reports the outcome the test
// chose.
bool RecordStart(const std::vector<std::string>& argv) {
    g_started.push_back(argv);
    return g_startSucceeds;
}

class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_started.clear();
        g_startSucceeds = true;
        // The replaced spawner is kept so that TearDown can put it back for later tests.
        m_previous = platform::SetUrlOpenerSpawnerForTesting(RecordStart);
    }
    void TearDown() override { platform::SetUrlOpenerSpawnerForTesting(m_previous); }

    platform::UrlOpenerSpawner m_previous = nullptr;
};

TEST_F(OpenUrlTest, OnlyHttpAndHttpsAddressesAreOpenable) {
    struct Case {
        const wchar_t* url;
        bool openable;
    };
    // The scheme may be in either case but needs "//" and something after it. A space, a line
    // break or any character before the scheme makes the address refused.
    const Case cases[] = {
        {L"https://example.com/", true},
        {L"http://example.com/a?b=c&d=e", true},
        {L"HTTPS://EXAMPLE.COM", true},
        {L"https://例子.tw/頁", true},
        {L"http://", false},
        {L"https:example.com", false},
        {L"ftp://example.com", false},
        {L"file:///etc/passwd", false},
        {L"javascript:alert(1)", false},
        {L"-https://example.com", false},
        {L" https://example.com", false},
        {L"https://example.com/a b", false},
        {L"https://example.com/\n--help", false},
        {L"C:\\Program Files\\tool.exe", false},
        {L"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::IsOpenableUrl(c.url), c.openable) << platform::ToUtf8(c.url);
    }
}

TEST_F(OpenUrlTest, OpenerGetsTheAddressAsOneArgumentAndRefusalsStartNothing) {
    // The characters ; and $( ) must arrive unchanged within one argument.
    EXPECT_TRUE(platform::OpenUrl(L"https://example.com/q?a=1;b=$(id)"));
    EXPECT_FALSE(platform::OpenUrl(L"file:///etc/passwd"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Still one start: the refused file address never reached the spawner.
    ASSERT_EQ(g_started.size(), 1u);
    EXPECT_EQ(g_started[0], (std::vector<std::string>{"xdg-open", "https://example.com/q?a=1;b=$(id)"}));

    // An accepted address whose opener fails to start gives a different error from a refused one.
    g_startSucceeds = false;
    EXPECT_FALSE(platform::OpenUrl(L"https://example.com/"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
