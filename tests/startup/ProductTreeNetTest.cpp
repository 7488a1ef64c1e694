// The product tree against the simulator: the list over REST and telegram
// 207, tree files downloaded into DAT\TREE with their times and versions,
// obsolete files pruned only after a complete download, hostile names
// refused, a failed file keeping the old copy, and the completion check.

#include "startup/ProductTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/profile/Profile.h"
#include "startup/PatchFileList.h"
#include "startup/StageRequest.h"
#include "support/ScopedFileLog.h"
#include "support/StageNetFixture.h"

namespace {

// Runs the product-tree download end to end against the simulator. A test seeds old files and
// versions with PutTree, stages a reply where it needs one, and fills the global list through
// HttpGetTree or TCPRZBGetAATree. DownloadTreeFiles then works from that list, so the list request
// has to come first. Results are read back from the folder, the update note and the simulator's
// events after a mark. The list outlives a single test, so the fixture clears it before and after
// each one.
class ProductTreeNetTest : public StageNetFixture {
protected:
    void SetUp() override {
        StageNetFixture::SetUp();
        GetAATreeList() = RZB::AATreeList{};
    }
    void TearDown() override {
        GetAATreeList() = RZB::AATreeList{};
        StageNetFixture::TearDown();
    }
    // Leaves a tree file and its recorded version as an earlier download would. AATreetimestamp is
    // not written, so a list request after this still reports fourteen zeros as its tree version.
    void PutTree(const std::string& name, const std::string& text, const std::string& version) {
        Folder().MakeFolder("DAT/TREE");
        Folder().WriteFile("DAT/TREE/" + name, text);
        WritePrivateProfileStringW(L"AATreeVerInfo", CString(name.c_str()), CString(version.c_str()),
                                   GetUpdateNotePath());
    }
};

TEST_F(ProductTreeNetTest, RestDownloadsTheTreeAndPrunesObsoleteFiles) {
    UseRest();
    PutTree("c.tree", "obsolete", "1");
    // A folder with a matching name and a file with another extension: pruning must leave both,
    // although neither is in the list.
    Folder().MakeFolder("DAT/TREE/d.tree");
    Folder().WriteFile("DAT/TREE/x.dat", "not a tree");
    const long long mark = Sim().Mark();
    CString code;
    ASSERT_TRUE(HttpGetTree(code));
    const boost::json::object body = RestBody("/v1/getTree", mark);
    EXPECT_EQ(body.at("tree_ver"), "00000000000000");
    EXPECT_EQ(body.at("uid"), body.at("hid"));
    ASSERT_EQ(GetAATreeList().entries.GetSize(), 2);

    ASSERT_TRUE(DownloadTreeFiles());
    EXPECT_EQ(Folder().ReadFile("DAT/TREE/a.tree"), "tree a v1");
    EXPECT_EQ(ModifiedTime("DAT/TREE/a.tree"), 1700000000 + 7200);
    EXPECT_EQ(Folder().ReadFile("DAT/TREE/b.tree"), "tree b v1");
    EXPECT_EQ(Note(L"AATreeVerInfo", L"a.tree"), "1");
    EXPECT_EQ(Note(L"AATreeVerInfo", L"AATreetimestamp"), "20261214000002");
    EXPECT_FALSE(Folder().Exists("DAT/TREE/c.tree"));
    EXPECT_EQ(Note(L"AATreeVerInfo", L"c.tree"), "");
    EXPECT_TRUE(Folder().Exists("DAT/TREE/d.tree"));
    EXPECT_TRUE(Folder().Exists("DAT/TREE/x.dat"));

    // The completion check: all there; a file deleted by hand; a failed reload.
    EXPECT_TRUE(MakeProductTreeCheckMessage(true, L"[t]").IsEmpty());
    std::filesystem::remove(Folder().Native("DAT/TREE/b.tree"));
    // Find returns a zero-based index, so 5 means that five characters stand before the text: room
    // for the three of "[t]" and two more.
    EXPECT_EQ(MakeProductTreeCheckMessage(true, L"[t]").Find(L"商品資料尚不齊全"), 5);
    EXPECT_EQ(MakeProductTreeCheckMessage(false, L"[t]").Find(L"商品重載失敗"), 5);
    // The stored timestamp is back to zeros, so the next list request no longer claims a current
    // tree.
    EXPECT_EQ(Note(L"AATreeVerInfo", L"AATreetimestamp"), "00000000000000");
}

// One good name among six bad ones: a parent path, a subfolder, a backslash (JSON turns the
// doubled one into one), an absolute path, a drive prefix and an empty name. The good file is
// still stored, but the download counts as incomplete, so c.tree stays and no timestamp is
// written.
TEST_F(ProductTreeNetTest, HostileTreeNamesAreRefusedAndNothingIsPruned) {
    UseRest();
    PutTree("c.tree", "kept", "1");
    Stage(
        R"({"service":"tree","set":{"list":[)"
        R"({"ver":"1","fileName":"a.tree"},{"ver":"1","fileName":"../x.tree"},)"
        R"({"ver":"1","fileName":"sub/a.tree"},{"ver":"1","fileName":"a\\b.tree"},)"
        R"({"ver":"1","fileName":"/tmp/x.tree"},{"ver":"1","fileName":"C:x.tree"},{"ver":"1","fileName":""}]}})");
    CString code;
    ASSERT_TRUE(HttpGetTree(code));
    // Marked after the list request, so that the events below come from the download alone.
    const long long mark = Sim().Mark();
    EXPECT_FALSE(DownloadTreeFiles());
    const auto fetched = Sim().Events(R"({"type":"http","method":"GET"})", mark);
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].at("path"), "/files/tree/a.tree");
    EXPECT_EQ(Folder().ReadFile("DAT/TREE/a.tree"), "tree a v1");
    EXPECT_EQ(Folder().ReadFile("DAT/TREE/c.tree"), "kept");
    EXPECT_FALSE(Folder().Exists("DAT/x.tree"));
    EXPECT_FALSE(Folder().Exists("DAT/TREE/sub"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/x.tree"));
    EXPECT_EQ(Note(L"AATreeVerInfo", L"AATreetimestamp"), "");
}

TEST_F(ProductTreeNetTest, FailedTreeFileKeepsTheOldCopyAndTheTimestamp) {
    UseRest();
    PutTree("a.tree", "old a", "0");
    PutTree("c.tree", "kept", "1");
    // The 503 hits a.tree only; b.tree must still arrive, which shows that one failure does not
    // stop the rest.
    PutFile("tree/a.tree", "new a", 1700000000, R"({"status":503})");
    CString code;
    ASSERT_TRUE(HttpGetTree(code));
    EXPECT_FALSE(DownloadTreeFiles());
    EXPECT_EQ(Folder().ReadFile("DAT/TREE/a.tree"), "old a");
    // The version has to stay at 0 along with the old content; if it moved to 1, the next run
    // would take the old file for current and skip it.
    EXPECT_EQ(Note(L"AATreeVerInfo", L"a.tree"), "0");
    EXPECT_EQ(Folder().ReadFile("DAT/TREE/b.tree"), "tree b v1");
    EXPECT_EQ(Folder().ReadFile("DAT/TREE/c.tree"), "kept");
    EXPECT_EQ(Note(L"AATreeVerInfo", L"AATreetimestamp"), "");

    // A file whose version is current is not fetched again.
    PutFile("tree/a.tree", "new a", 1700000000);
    GetAATreeList() = RZB::AATreeList{};
    ASSERT_TRUE(HttpGetTree(code));
    const long long mark = Sim().Mark();
    EXPECT_TRUE(DownloadTreeFiles());
    // Only a.tree is fetched: its note still says 0, while b.tree was stored as version 1 in the
    // first run.
    EXPECT_EQ(Sim().Events(R"({"type":"http","method":"GET"})", mark).size(), 1u);
    // The second run is complete, so the pruning held back before now takes place.
    EXPECT_FALSE(Folder().Exists("DAT/TREE/c.tree"));
}

TEST_F(ProductTreeNetTest, TelegramResultsByReply) {
    UseTelegrams();
    long long mark = Sim().Mark();
    CString code;
    CString error;
    ASSERT_EQ(TCPRZBGetAATree(code, error), StageCall_Done);
    const boost::json::object body = TelegramBody(207, mark);
    EXPECT_EQ(body.at("tree_ver"), "00000000000000");
    EXPECT_EQ(body.at("t").as_string().size(), 17u);
    EXPECT_EQ(GetAATreeList().timestamp, L"20261214000002");

    // With the list's own timestamp stored, the same request is answered with 80009: the call
    // still ends as done and the two entries stay.
    WriteAATreeTimestamp(L"20261214000002");
    EXPECT_EQ(TCPRZBGetAATree(code, error), StageCall_Done);
    EXPECT_EQ(code, L"80009");
    EXPECT_EQ(GetAATreeList().entries.GetSize(), 2);
    struct Case {
        const char* stage;
        int result;
    };
    // A code of null fails even though the reply carries a list.
    const Case cases[] = {
        {R"({"service":"tree","code":"80001"})", StageCall_Done},
        {R"({"service":"tree","code":"80002"})", StageCall_Failed},
        {R"({"service":"tree","code":null,"reply":{"ver":"3","path":"tree/","list":[]}})", StageCall_Failed},
    };
    for (const Case& c : cases) {
        Stage(c.stage);
        EXPECT_EQ(TCPRZBGetAATree(code, error), c.result) << c.stage;
    }

    // Over REST a reply without a usable code counts as an unchanged tree,
    // and the log says so.
    UseRest();
    ScopedFileLog log;
    Stage(R"({"service":"tree","reply":{"message":"no code"}})");
    EXPECT_TRUE(HttpGetTree(code));
    EXPECT_TRUE(code.IsEmpty());
    EXPECT_EQ(GetAATreeList().entries.GetSize(), 2);
    EXPECT_TRUE(log.Has(L"[Patch]v1/getTree reply without a usable code, taken as unchanged", L'E'));

    // A reply that is JSON but not an object fails.
    Stage(R"({"service":"tree","reply":[{"code":"80009"}]})");
    EXPECT_FALSE(HttpGetTree(code));
    // The 80009 inside the array must not be picked up, and the failure leaves the earlier entries
    // alone.
    EXPECT_EQ(GetAATreeList().entries.GetSize(), 2);
}

TEST_F(ProductTreeNetTest, RestReloadCallsItsCallback) {
    UseRest();
    int calls = 0;
    bool result = false;
    // The callback is allocated here and handed over; the test never deletes it.
    RefreshProductTree(new std::function<void(bool)>([&](bool reloaded) {
        ++calls;
        result = reloaded;
    }));
    // Checked right after the call with no waiting, so over REST the callback has to run before
    // RefreshProductTree returns.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result);
    EXPECT_EQ(Folder().ReadFile("DAT/TREE/b.tree"), "tree b v1");

    // Over telegrams the main window runs the reload; without one the
    // callback is released uncalled.
    StartupState::SetRest(false);
    const long long mark = Sim().Mark();
    RefreshProductTree(new std::function<void(bool)>([&](bool) { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Sim().Events(R"({"type":"frame","api":207})", mark).empty());
}

}  // namespace
