// The patch file list against the simulator: the list over REST and
// telegram 203, downloads into a temporary program folder with the server's
// file times and the versions in UpdateNote.ini, hostile names refused with
// nothing written outside the folder, the old file kept when a download or
// the disk write fails, and the exit-time executable update.

#include "startup/PatchFileList.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "net/MyCurl.h"
#include "platform/string/Encoding.h"
#include "startup/ClientIdentity.h"
#include "startup/StageRequest.h"
#include "startup/UpdateHttp.h"
#include "support/ScopedFileLog.h"
#include "support/StageNetFixture.h"

namespace {

constexpr long long kTime = 1700000000;

std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

class PatchFileListNetTest : public StageNetFixture {
protected:
    CString Cdn() const { return StartupState::Record().cdn[0]; }

    bool Download(const char* name, const char* ver, CString& error) {
        RZB::PatchFileList::FileInfo entry{CString(platform::FromUtf8(name)),
                                           CString(platform::FromUtf8(ver))};
        return DownloadListedFile(Cdn(), L"patch/", entry, error);
    }
};

TEST_F(PatchFileListNetTest, RestListAndDownloadsFillTheProgramFolder) {
    UseRest();
    const long long mark = Sim().Mark();
    CString code;
    ASSERT_TRUE(HttpGetFileList(code));
    EXPECT_EQ(code, L"00000");
    EXPECT_EQ(
        boost::json::serialize(RestBody("/v1/getFileList", mark)),
        R"({"pid":"ZEP","app_key":"com.vornel.qxzep","app_ver":"6","file_ver":"0","platform":"WINDOWS",)"
        R"("device":"PC","hid":"001A2B3C4D5E","uid":")" +
            Utf8(GetClientIdentity().deviceUid) + R"("})");

    RZB::PatchFileList& list = GetPatchFileList();
    EXPECT_EQ(list.ver, L"20261214000001");
    EXPECT_EQ(list.path, L"patch/");
    ASSERT_EQ(list.files.GetSize(), 2);
    for (const RZB::PatchFileList::FileInfo& entry : list.files) {
        CString error;
        EXPECT_TRUE(DownloadListedFile(Cdn(), list.path, entry, error)) << Utf8(error);
    }
    EXPECT_EQ(Folder().ReadFile("SYS/SET/a.ui"), "<Window name=\"a\"/>\n");
    EXPECT_EQ(ModifiedTime("SYS/SET/a.ui"), kTime);
    EXPECT_EQ(Folder().ReadFile("DAT/quote/b.dat"), "b-data-1");
    EXPECT_EQ(ModifiedTime("DAT/quote/b.dat"), kTime + 3600);
    EXPECT_EQ(Note(L"FileListInfo", L"SYS/SET/a.ui"), "1");
    EXPECT_EQ(Note(L"FileListInfo", L"DAT/quote/b.dat"), "1");

    // With the list version stored the server answers "unchanged": success, nothing added.
    WriteVerTimestamp(list.ver);
    EXPECT_TRUE(HttpGetFileList(code));
    EXPECT_EQ(code, L"80009");
    EXPECT_EQ(list.files.GetSize(), 2);
}

TEST_F(PatchFileListNetTest, TelegramResultsByReply) {
    UseTelegrams();
    WriteVerTimestamp(L"20261214000001");
    long long mark = Sim().Mark();
    CString code;
    CString error;
    EXPECT_EQ(TCPRZBGetFileList(code, error), StageCall_Done);
    EXPECT_EQ(code, L"80009");
    EXPECT_EQ(GetPatchFileList().files.GetSize(), 0);
    const boost::json::object body = TelegramBody(203, mark);
    EXPECT_EQ(body.at("file_ver"), "20261214000001");
    EXPECT_EQ(body.at("t").as_string().size(), 17u);

    struct Case {
        const char* stage;
        int result;
    };
    const Case cases[] = {
        {R"({"service":"file_list","code":"80001"})", StageCall_Done},  // skip code
        {R"({"service":"file_list","code":"80002"})", StageCall_Failed},
        {R"({"service":"file_list","code":null,"reply":{"ver":"1","path":"p/","list":[]}})",
         StageCall_Failed},
        {R"({"service":"file_list","reply":{"code":"00000","path":"p/","list":[]}})", StageCall_Failed},
        {R"({"service":"file_list","reply":{"code":"00000","ver":"2","path":"p/","list":[{"name":"x","ver":"1"}]}})",
         StageCall_Done},
    };
    for (const Case& c : cases) {
        Stage(c.stage);
        EXPECT_EQ(TCPRZBGetFileList(code, error), c.result) << c.stage;
    }
    EXPECT_EQ(GetPatchFileList().files.GetSize(), 1);

    // Over REST a reply without a usable code counts as an unchanged list,
    // and the log says so.
    UseRest();
    for (const char* reply : {R"({"message":"no code"})", R"({"code":0,"ver":"3","path":"p/","list":[]})"}) {
        SCOPED_TRACE(reply);
        ScopedFileLog log;
        Stage(std::string(R"({"service":"file_list","reply":)") + reply + "}");
        EXPECT_TRUE(HttpGetFileList(code));
        EXPECT_TRUE(code.IsEmpty());
        EXPECT_EQ(GetPatchFileList().files.GetSize(), 1);
        EXPECT_TRUE(log.Has(L"[Patch]v1/getFileList reply without a usable code, taken as unchanged", L'E'));
    }
    // A reply that is JSON but not an object is no list at all.
    for (const char* reply : {R"([{"code":"80009"}])", R"("80009")", "7"}) {
        SCOPED_TRACE(reply);
        Stage(std::string(R"({"service":"file_list","reply":)") + reply + "}");
        EXPECT_FALSE(HttpGetFileList(code));
        EXPECT_EQ(GetPatchFileList().files.GetSize(), 1);
    }
}

TEST_F(PatchFileListNetTest, HostileNamesAreRefusedAndNothingIsWrittenOutside) {
    UseRest();
    // A folder outside the program folder, reachable through a link inside it.
    const std::string outside = Folder().Path() + "-outside";
    std::filesystem::create_directory(outside);
    std::filesystem::create_directory_symlink(outside, Folder().Native("linked"));
    const std::string before = boost::json::serialize(boost::json::value_from(Listing(Folder().Path())));

    const std::string escape = "../" + std::filesystem::path(outside).filename().string() + "/x.txt";
    const std::vector<std::string> names = {escape,
                                            "SYS/../../x.txt",
                                            "..",
                                            "/tmp/x.txt",
                                            outside + "/x.txt",
                                            "SYS\\x.txt",
                                            "C:/x.txt",
                                            "C:x.txt",
                                            std::string("SYS/a\0/../../x.txt", 18),
                                            "linked/x.txt",
                                            ""};
    boost::json::array list;
    for (const std::string& name : names)
        list.push_back({{"name", name}, {"ver", "1"}});
    // Only the linked name passes the text checks and is fetched; its write is refused.
    PutFile("patch/linked/x.txt", "hostile");
    Command(boost::json::serialize(boost::json::object{
        {"cmd", "stage"},
        {"service", "file_list"},
        {"reply", {{"code", "00000"}, {"ver", "9"}, {"path", "patch/"}, {"list", list}}}}));

    CString code;
    ASSERT_TRUE(HttpGetFileList(code));
    ASSERT_EQ(GetPatchFileList().files.GetSize(), static_cast<int>(names.size()));
    const long long mark = Sim().Mark();
    for (const RZB::PatchFileList::FileInfo& entry : GetPatchFileList().files) {
        CString error;
        EXPECT_FALSE(DownloadListedFile(Cdn(), L"patch/", entry, error)) << Utf8(entry.name);
        EXPECT_EQ(ReadFileListVersion(entry.name), L"") << Utf8(entry.name);
    }
    const auto fetched = Sim().Events(R"({"type":"http","method":"GET"})", mark);
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].at("path"), "/files/patch/linked/x.txt");
    EXPECT_TRUE(std::filesystem::is_empty(outside));
    EXPECT_FALSE(std::filesystem::exists("/tmp/x.txt"));
    EXPECT_FALSE(std::filesystem::exists(Folder().Path() + "/../x.txt"));
    // Only the version note is new inside the folder.
    std::vector<std::string> after = Listing(Folder().Path());
    std::erase(after, "USER/UPDATE/UpdateNote.ini");
    EXPECT_EQ(boost::json::serialize(boost::json::value_from(after)), before);
    std::filesystem::remove_all(outside);
}

TEST_F(PatchFileListNetTest, FailedDownloadKeepsTheOldFileAndVersion) {
    UseRest();
    Folder().MakeFolder("SYS/SET");
    Folder().WriteFile("SYS/SET/a.ui", "old");
    WriteFileListVersion(L"SYS/SET/a.ui", L"0");
    const std::string full = "<Window name=\"a\"/>\n";

    struct Case {
        const char* what;
        std::string extra;
        std::size_t cap;
        bool limitWrites;
        const char* fault = nullptr;  // an HTTPS fault on the file's path
        bool plainBase = false;       // "cdn" names a plain http base
    };
    const Case cases[] = {
        {"transfer breaks off mid-way", R"({"cut_after":5})", 0, false},
        {"not found", R"({"status":404})", 0, false},
        {"server error", R"({"status":503})", 0, false},
        {"larger than the cap", "", 8, false},
        {"the disk write fails", "", 0, true},
        {"redirected to plain http", "", 0, false, R"("kind":"redirect","status":302)"},
        {"gzip that inflates past the cap", "", 64 * 1024, false, R"("kind":"gzip_bomb","inflated":8388608)"},
        {"a plain http download base", "", 0, false, nullptr, true},
    };
    const CString cdn = Cdn();
    for (const Case& c : cases) {
        PutFile("patch/SYS/SET/a.ui", full, kTime, c.extra);
        CMyCurl::SetMaxFileBytesForTesting(c.cap);
        const long long mark = Sim().Mark();
        if (c.fault != nullptr) {
            ASSERT_GE(Sim().AddFault(std::string(R"({"server":"https","path":"/files/patch/SYS/SET/a.ui",)") +
                                     c.fault + "}"),
                      0);
        }
        StartupState::Record().cdn[0] = cdn;
        if (c.plainBase) {
            // The same folder served in clear.
            StartupState::Record().cdn[0] = CString(
                platform::FromUtf8("http://127.0.0.1:" + std::to_string(Sim().HttpPort()) + "/files/"));
        }
        rlimit saved{};
        if (c.limitWrites) {
            std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &saved);
            rlimit small = saved;
            small.rlim_cur = 8;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        CString error;
        const bool ok = Download("SYS/SET/a.ui", "2", error);
        if (c.limitWrites)
            setrlimit(RLIMIT_FSIZE, &saved);
        CMyCurl::SetMaxFileBytesForTesting(0);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_FALSE(error.IsEmpty()) << c.what;
        if (!c.limitWrites) {
            // The transfer's failure is the request helper's.
            EXPECT_EQ(Utf8(error).rfind("CMyCurl::GetFile =>(result code:", 0), 0u)
                << c.what << ": " << Utf8(error);
        }
        if (c.plainBase) {
            EXPECT_EQ(Utf8(error).rfind("CMyCurl::GetFile =>(result code:1) ", 0), 0u) << Utf8(error);
        }
        EXPECT_EQ(Folder().ReadFile("SYS/SET/a.ui"), "old") << c.what;
        EXPECT_EQ(ReadFileListVersion(L"SYS/SET/a.ui"), L"0") << c.what;
        EXPECT_EQ(Listing(Folder().Native("SYS/SET")),
                  (std::vector<std::string>{"SystemSetting.ini", "a.ui"}))
            << c.what;
        EXPECT_TRUE(Sim().Events(R"({"server":"http"})", mark).empty()) << c.what << ": fetched in clear";
        if (c.fault != nullptr && std::string(c.fault).find("gzip") != std::string::npos) {
            // Cut off at the cap while inflating, not inflated whole and then refused.
            EXPECT_NE(Utf8(error).find("response larger than 65536 bytes"), std::string::npos) << Utf8(error);
        }
        ASSERT_TRUE(Sim().ClearFaults());
    }
    StartupState::Record().cdn[0] = cdn;

    // Then a whole transfer replaces the file and keeps an executable's mode.
    ::chmod(Folder().Native("SYS/SET/a.ui").c_str(), 0755);
    PutFile("patch/SYS/SET/a.ui", full, kTime);
    CString error;
    EXPECT_TRUE(Download("SYS/SET/a.ui", "2", error)) << Utf8(error);
    EXPECT_EQ(Folder().ReadFile("SYS/SET/a.ui"), full);
    EXPECT_EQ(ReadFileListVersion(L"SYS/SET/a.ui"), L"2");
    // Replaced by a rename: no old copy is kept.
    EXPECT_EQ(Listing(Folder().Native("SYS/SET")), (std::vector<std::string>{"SystemSetting.ini", "a.ui"}));
    struct stat info {};
    ASSERT_EQ(::stat(Folder().Native("SYS/SET/a.ui").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST_F(PatchFileListNetTest, ExitFinaliserInstallsTheProgramAndTheList) {
    UseRest();
    RZB::_RZB& record = StartupState::Record();
    record.url = L"app/lumora";
    record.ver = L"6.3.0.0";
    PutFile("app/lumora", "#!/bin/sh\nexit 0\n", kTime);

    // Not enforced: nothing happens.
    FinishUpdateOnExit();
    EXPECT_FALSE(Folder().Exists("lumora"));

    record.enforce = true;
    const long long mark = Sim().Mark();
    FinishUpdateOnExit();
    ASSERT_EQ(Folder().ReadFile("lumora"), "#!/bin/sh\nexit 0\n");
    struct stat info {};
    ASSERT_EQ(::stat(Folder().Native("lumora").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    // The list asked afterwards names the new version; its files are in place.
    EXPECT_EQ(RestBody("/v1/getFileList", mark).at("app_ver"), "6.3.0.0");
    EXPECT_EQ(Folder().ReadFile("DAT/quote/b.dat"), "b-data-1");
    EXPECT_EQ(Note(L"VerInfo", L"vertimestamp"), "20261214000001");
    SetClientProtocolVersion(L"6");
}

TEST_F(PatchFileListNetTest, ExitFinaliserWithARefusedListNameKeepsTheListVersion) {
    UseRest();
    RZB::_RZB& record = StartupState::Record();
    record.enforce = true;
    record.url = L"app/lumora";
    PutFile("app/lumora", "program", kTime);
    Stage(
        R"({"service":"file_list","set":{"list":[{"name":"DAT/quote/b.dat","ver":"1"},{"name":"../x","ver":"1"}]}})");
    FinishUpdateOnExit();
    EXPECT_EQ(Folder().ReadFile("DAT/quote/b.dat"), "b-data-1");
    EXPECT_EQ(Note(L"VerInfo", L"vertimestamp"), "");
    SetClientProtocolVersion(L"6");
}

}  // namespace
