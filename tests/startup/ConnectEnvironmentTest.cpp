// Classifying the server in use as development, UAT or production, from the
// built-in lists (substring match) or CoverEnvir.ini (exact match), and the
// title tag.

#include "startup/ConnectEnvironment.h"

#include <gtest/gtest.h>

#include "support/NetProgramFolder.h"

namespace {

// Checks how a server text is sorted into a kind and how that kind becomes the title tag.
// LoadEnvirLists comes before Classify when a file is to count, and the tag is then worked out
// from the kind and the trade override. Tests use a fresh object for each server text, so no
// earlier lists or kind carry over.
class ConnectEnvironmentTest : public ::testing::Test {
protected:
    // Built-in lists from the settings, so the test does not depend on the shipped values.
    NetProgramFolder m_folder{
        {{"SERVER/DEVELOP_SERVER", "10.16.8.21"}, {"SERVER/UAT_SERVER", "uat.example.tw"}}};

    CString WriteEnvir(const std::string& text) {
        m_folder.Folder().WriteFile("SYS/SET/CoverEnvir.ini", text);
        return m_folder.Folder().Win(L"SYS\\SET\\CoverEnvir.ini");
    }
};

TEST_F(ConnectEnvironmentTest, BuiltInListsMatchInsideTheServerText) {
    // The first two texts surround a list entry with a scheme or a port and still match. The third
    // contains no entry and falls to production.
    struct Case {
        const wchar_t* server;
        int kind;
    } cases[] = {
        {L"https://10.16.8.21:8443", CConnectEnvironment::Kind_Develop},
        {L"uat.example.tw:443", CConnectEnvironment::Kind_Uat},
        {L"https://api.example.tw", CConnectEnvironment::Kind_Production},
    };
    for (const Case& c : cases) {
        CConnectEnvironment environment;
        // With no file at this path, the built-in lists stay in force.
        environment.LoadEnvirLists(m_folder.Folder().Win(L"SYS\\SET\\CoverEnvir.ini"));  // no such file
        environment.Classify(c.server);
        EXPECT_EQ(environment.GetKind(), c.kind) << CStringA(c.server).GetString();
    }
}

TEST_F(ConnectEnvironmentTest, FileListsMatchExactly) {
    const CString ini = WriteEnvir("[ENVIR]\r\ndevelop=dev-b.tw:9000,dev-a.tw:9000\r\n");
    CConnectEnvironment environment;
    environment.LoadEnvirLists(ini);
    // The scheme makes this text longer than the entry dev-a.tw:9000, so it equals no entry and
    // ends as production.
    environment.Classify(L"https://dev-a.tw:9000");
    EXPECT_EQ(environment.GetKind(), CConnectEnvironment::Kind_Production);

    CConnectEnvironment exact;
    exact.LoadEnvirLists(ini);
    // The same file matches once the text equals a whole entry, port included; commas separate the
    // entries.
    exact.Classify(L"dev-b.tw:9000");
    EXPECT_EQ(exact.GetKind(), CConnectEnvironment::Kind_Develop);
}

TEST_F(ConnectEnvironmentTest, ServerInBothListsEndsAsUatAndTradeOverrideMarksTheTag) {
    const CString ini = WriteEnvir("[ENVIR]\r\ndevelop=both.tw:1\r\nUAT=both.tw:1\r\n");
    CConnectEnvironment environment;
    environment.LoadEnvirLists(ini);
    environment.Classify(L"both.tw:1");
    EXPECT_EQ(environment.GetKind(), CConnectEnvironment::Kind_Uat);
    EXPECT_EQ(environment.GetTitleTag(), L"UAT");
    // The star appears without another Classify, so the override may be set after the server is
    // classified.
    environment.SetTradeOverride(true);
    EXPECT_EQ(environment.GetTitleTag(), L"*UAT");
}

TEST_F(ConnectEnvironmentTest, TitleTags) {
    CConnectEnvironment unknown;
    // Before Classify the tag is empty, as it is for production, so an empty tag alone does not
    // prove a production server.
    EXPECT_EQ(unknown.GetTitleTag(), L"");
    CConnectEnvironment develop;
    // Classify works without LoadEnvirLists, using the built-in lists.
    develop.Classify(L"10.16.8.21:443");
    EXPECT_EQ(develop.GetTitleTag(), L"開發");
    CConnectEnvironment production;
    production.Classify(L"prod.tw:443");
    // The override only marks an existing tag: production has none, so no lone star appears.
    production.SetTradeOverride(true);
    EXPECT_EQ(production.GetTitleTag(), L"");
}

}  // namespace
