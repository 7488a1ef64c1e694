// Which addresses the browser opener accepts, and the argument vector it is
// started with.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/OpenUrl.h"

namespace {

class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetUrlOpenerStarterForTesting([this](const std::vector<std::string>& argv) {
            m_started.push_back(argv);
            return m_answer;
        });
    }
    void TearDown() override { platform::SetUrlOpenerStarterForTesting(nullptr); }

    std::vector<std::vector<std::string>> m_started;
    bool m_answer = true;
};

TEST_F(OpenUrlTest, OnlyHttpAndHttpsAddressesAreOpened) {
    struct Case {
        const wchar_t* url;
        bool opened;
    };
    const Case cases[] = {
        {L"https://www.example.com/news?id=5&x=1", true},
        {L"http://example.com", true},
        {L"HTTPS://EXAMPLE.COM/", true},
        {L"https://例子.tw/頁", true},
        {L"https://", false},
        {L"file:///etc/passwd", false},
        {L"javascript:alert(1)", false},
        {L"ftp://example.com/", false},
        {L"mailto:desk@example.com", false},
        {L"--help", false},
        {L"", false},
        {L" https://example.com", false},
        {L"https://example.com/a b", false},
        {L"https://example.com/\n", false},
        {L"httpsx://example.com", false},
        {L"C:\\Program Files\\app.exe", false},
    };
    for (const Case& c : cases) {
        m_started.clear();
        EXPECT_EQ(platform::IsOpenableUrl(c.url), c.opened);
        EXPECT_EQ(platform::OpenUrl(c.url), c.opened);
        EXPECT_EQ(m_started.size(), c.opened ? 1u : 0u);
    }
}

TEST_F(OpenUrlTest, OpenerGetsTheAddressAsOneArgument) {
    ASSERT_TRUE(platform::OpenUrl(L"https://example.com/q?a=1;b=$(id)&c=`x`|y"));
    ASSERT_EQ(m_started.size(), 1u);
    EXPECT_EQ(m_started[0],
              (std::vector<std::string>{"xdg-open", "https://example.com/q?a=1;b=$(id)&c=`x`|y"}));
    m_answer = false;
    EXPECT_FALSE(platform::OpenUrl(L"https://example.com"));
}

}  // namespace
