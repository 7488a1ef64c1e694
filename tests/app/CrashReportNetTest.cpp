// Crash handling end to end: a program linked with the library crashes on
// purpose in a program folder of its own; its crash helper writes the dump,
// records it in dmp.list and reports it to the simulator's exception server.
// The dump is checked with an independent reader (lldb) when it is installed.

#include "app/CrashReport.h"
#include "app/UsageTimeLog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <rapidjson/document.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "support/JsonFields.h"
#include "support/LumoraProcess.h"
#include "support/NetProgramFolder.h"
#include "support/SimProcess.h"

namespace {

using testsupport::Str;

namespace fs = std::filesystem;

const char* kLldbPython = "/usr/lib/llvm-14/lib/python3.11/dist-packages";

// A folder that does not exist gives an empty list: the error_code overload yields the end
// iterator instead of throwing. The order of the names is not defined, so tests take the first
// name only after checking that there is exactly one.
std::vector<std::string> DumpsIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        if (e.path().extension() == ".dmp")
            names.push_back(e.path().filename().string());
    }
    return names;
}

// Returns what the command wrote to standard output, read until fread() gives 0. The exit status
// is dropped, so a command that fails silently and a popen() that fails both look like empty
// output; add 2>&1 to see error text.
std::string RunCapture(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        size_t got = 0;
        while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            out.append(buffer.data(), got);
        pclose(pipe);
    }
    return out;
}

// The crashes happen in a separate process, a copy of the crash program inside the test's program
// folder; the test then reads what was left in SYS/DMP and what the simulator recorded. The
// simulator is shared by the suite, the folder is not.
class CrashReportNetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_sim = new SimProcess;
        if (!s_sim->Start())
            ADD_FAILURE() << s_sim->Error();
    }
    static void TearDownTestSuite() {
        delete s_sim;
        s_sim = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(Sim().IsRunning()) << Sim().Error();
        ASSERT_TRUE(Sim().Reset());
        UseExceptionServer(Sim().RestBase());
    }
    // Replaces the program folder, so dumps and the list of an earlier crash are gone afterwards.
    // The two keys set here override the caller's settings of the same name.
    void UseExceptionServer(const std::string& base, std::map<std::string, std::string> settings = {}) {
        m_folder.reset();  // the previous folder restores the program folder first
        settings["NET/CA_FILE"] = Sim().CaFile();
        settings["CRASHREPORT/EXCEPTION_SERVER"] = base;
        m_folder = std::make_unique<NetProgramFolder>(settings);
        // The program is built into "tests" beside the program folder and copied, so that it runs
        // from the folder of the test.
        const fs::path program =
            fs::path(LUMORA_PROGRAM_DIR).parent_path() / "tests" / "lumora_crash_program";
        fs::copy_file(program, Program(), fs::copy_options::overwrite_existing);
    }

    static SimProcess& Sim() { return *s_sim; }
    std::string Folder() const { return m_folder->Folder().Path(); }
    std::string Program() const { return Folder() + "/lumora_crash_program"; }
    std::string DumpFolder() const { return Folder() + "/SYS/DMP"; }

    // Runs the program crashing the given way; the signal that ended it, or 0.
    int Crash(const std::string& how) {
        // A program that cannot be started gives 0, the same as one that ended without a signal,
        // so tests that need a crash check for a value other than 0.
        if (!m_crashed.Start({.executable = Program(), .arguments = {how}}))
            return 0;
        m_crashed.Wait(std::chrono::seconds(60));
        return m_crashed.Signal();
    }

    // Decrypts dmp.list with the key of the same program folder and parses it. A list that cannot
    // be decrypted comes back as a JSON null, so check IsObject() before looking up a member.
    rapidjson::Document List() {
        std::string json;
        const std::string bytes = m_folder->Folder().ReadFile("SYS/DMP/dmp.list");
        rapidjson::Document doc;
        const std::vector<uint8_t> cipher(bytes.begin(), bytes.end());
        if (!crashreport::DecryptDumpList(cipher, crashreport::ReadDumpListKey(Folder()), json)) {
            doc.SetNull();
            return doc;
        }
        doc.Parse(json.c_str());
        return doc;
    }

    std::unique_ptr<NetProgramFolder> m_folder;
    LumoraProcess m_crashed;  // ended before its folder goes

private:
    static SimProcess* s_sim;
};

SimProcess* CrashReportNetTest::s_sim = nullptr;

struct CrashCase {
    const char* how;
    int signo;
    const char* function;  // the crashing function a backtrace must name
};

TEST_F(CrashReportNetTest, CrashLeavesReadableDumpListEntryAndReports) {
    // "throw" ends in SIGABRT because an exception nobody catches leads to std::terminate(), which
    // aborts. "thread" expects the same signal and function as "null".
    const CrashCase cases[] = {{"null", SIGSEGV, "LumoraCrashByNullWrite"},
                               {"abort", SIGABRT, "LumoraCrashByAbort"},
                               {"throw", SIGABRT, "LumoraCrashByThrow"},
                               {"thread", SIGSEGV, "LumoraCrashByNullWrite"}};
    const bool haveLldb = !RunCapture("command -v lldb-14").empty();
    for (const CrashCase& c : cases) {
        SCOPED_TRACE(c.how);
        // A new folder for each case keeps the count at one dump; in a shared folder the second
        // case would find two.
        UseExceptionServer(Sim().RestBase());
        const long long mark = Sim().Mark();
        EXPECT_EQ(Crash(c.how), c.signo);

        const auto dumps = DumpsIn(DumpFolder());
        ASSERT_EQ(dumps.size(), 1u);
        EXPECT_TRUE(crashreport::IsDumpFileName(dumps[0])) << dumps[0];
        std::string md5;
        // Computed here from the file itself and then held against the places that carry it: the
        // list's code, the form's pm, and the upload's MD5 and file_md5.
        ASSERT_TRUE(crashreport::Md5OfFile(DumpFolder() + "/" + dumps[0], md5));

        // The list holds the entry, delivered.
        rapidjson::Document list = List();
        ASSERT_TRUE(list.IsObject());
        ASSERT_TRUE(list.HasMember(dumps[0].c_str()));
        const auto& entry = list[dumps[0].c_str()][0];
        EXPECT_EQ(std::string(entry["code"].GetString()), md5);
        // A dump name starts with its date: for 20261214_101530.dmp the first eight characters are
        // 20261214.
        EXPECT_EQ(std::string(entry["date"].GetString()), dumps[0].substr(0, 8));
        EXPECT_TRUE(entry["state"].GetBool());

        // The server got the exception form and the upload with the record's fields.
        const auto exception = Sim().WaitEvent(R"({"type":"crash_exception"})", mark);
        ASSERT_TRUE(exception.has_value());
        const auto& form = exception->at("fields").as_object();
        EXPECT_EQ(Str(form, "id"), "ZEP");
        EXPECT_EQ(Str(form, "pl"), "PC");
        EXPECT_EQ(Str(form, "pm"), md5);
        EXPECT_EQ(Str(form, "dev"), "PC");
        char code[64];
        // The signal number in hexadecimal: on Linux SIGSEGV is 11, written 0xb, and SIGABRT is 6,
        // written 0x6.
        std::snprintf(code, sizeof code, "ErrorCode: 0x%x", c.signo);
        // rfind() at position 0 tests for a prefix, so whatever follows the error code is free to
        // vary.
        EXPECT_EQ(Str(form, "st").rfind(std::string("LoginID: \n\n") + code, 0), 0u) << Str(form, "st");
        const auto upload = Sim().WaitEvent(R"({"type":"crash_upload"})", mark);
        ASSERT_TRUE(upload.has_value());
        const auto& fields = upload->at("fields").as_object();
        EXPECT_EQ(Str(fields, "MD5"), md5);
        EXPECT_EQ(Str(fields, "file_md5"), md5);
        EXPECT_EQ(Str(fields, "id"), "ZEP");
        EXPECT_EQ(Str(fields, "st"), Str(form, "st"));

        if (haveLldb) {
            // The timeout stops a debugger that hangs, and 2>&1 brings its complaints into the
            // text printed when a check fails.
            const std::string out = RunCapture(
                std::string("PYTHONPATH=") + kLldbPython + " timeout 120 lldb-14 --batch -c '" +
                DumpFolder() + "/" + dumps[0] + "' -o 'thread list' -o 'register read rip' -o bt 2>&1");
            EXPECT_NE(
                out.find(std::string("stop reason = signal ") + (c.signo == SIGSEGV ? "SIGSEGV" : "SIGABRT")),
                std::string::npos)
                << out;
            const std::string frame = std::string("lumora_crash_program`") + c.function;
            // The backtrace may write the function with or without a leading "::" after the module
            // name; either is accepted.
            const std::string scoped = std::string("lumora_crash_program`::") + c.function;
            EXPECT_TRUE(out.find(frame) != std::string::npos || out.find(scoped) != std::string::npos) << out;
        }
    }
    // Skipped only after the cases have run, so the checks that need no debugger still count where
    // lldb-14 is absent.
    if (!haveLldb)
        GTEST_SKIP() << "lldb-14 is not installed; the dump was not read back";
}

TEST_F(CrashReportNetTest, StackOverflowOnAThreadOfOursLeavesADump) {
    // A signal handler cannot run on a stack that is used up; it needs an alternate stack, which
    // Linux sets per thread. Both an ordinary thread and a timer are therefore made to overflow.
    for (const char* how : {"overflow-thread", "overflow-timer"}) {
        SCOPED_TRACE(how);
        UseExceptionServer(Sim().RestBase());
        const long long mark = Sim().Mark();
        EXPECT_EQ(Crash(how), SIGSEGV);
        const auto dumps = DumpsIn(DumpFolder());
        ASSERT_EQ(dumps.size(), 1u);
        std::string exceptionText;
        EXPECT_TRUE(crashreport::GetDumpExceptionCode(DumpFolder() + "/" + dumps[0], exceptionText));
        EXPECT_TRUE(Sim().WaitEvent(R"({"type":"crash_upload"})", mark).has_value());
    }
}

TEST_F(CrashReportNetTest, CrashClosesTheOpenUsagePeriodAtTheCrashTime) {
    // A period opened at sign-in whose last full hour was recorded; no
    // member centre to send it to, so it stays for the next start with the
    // crash time as its end.
    SetUsageRecordFolder(m_folder->Folder().Win(L""));
    WriteUsageRecord(L"LoginTime", L"2026-12-15 09:12:00");
    WriteUsageRecord(L"EndTime", L"2026-12-15 10:00:00");
    SYSTEMTIME before{};
    GetLocalTime(&before);
    ASSERT_NE(Crash("null"), 0);
    SYSTEMTIME after{};
    GetLocalTime(&after);
    const CString end = ReadUsageRecord(L"EndTime");
    // Cleared once the end time is read and before the checks, so the setting does not outlast
    // this test's folder.
    SetUsageRecordFolder(CString());
    before.wMilliseconds = 0;
    // The crash time is written with a dash between date and time.
    const auto crashFormat = [](const SYSTEMTIME& t) {
        CString text = FormatUsageTime(t);
        // Index 10 is the gap after the date: 2026-12-15 09:12:00 becomes 2026-12-15-09:12:00.
        text.SetAt(10, L'-');
        return text;
    };
    EXPECT_EQ(end.GetLength(), 19);
    EXPECT_EQ(end[10], L'-');
    // Comparing as text is comparing as time here, because the fields run from year to second with
    // fixed widths.
    EXPECT_GE(end, crashFormat(before));
    EXPECT_LE(end, crashFormat(after));
    EXPECT_EQ(DumpsIn(DumpFolder()).size(), 1u);
}

TEST_F(CrashReportNetTest, ReportNamesTheHardwareIdTheStartUpRecorded) {
    UseExceptionServer(Sim().RestBase(), {{"IDENTITY/HID", "0A1B2C3D4E5F"}});
    const long long mark = Sim().Mark();
    ASSERT_NE(Crash("identity"), 0);
    const auto exception = Sim().WaitEvent(R"({"type":"crash_exception"})", mark);
    ASSERT_TRUE(exception.has_value());
    EXPECT_EQ(Str(exception->at("fields").as_object(), "im"), "0A1B2C3D4E5F");
    const auto dumps = DumpsIn(DumpFolder());
    ASSERT_EQ(dumps.size(), 1u);
    rapidjson::Document list = List();
    ASSERT_TRUE(list.IsObject() && list.HasMember(dumps[0].c_str()));
    EXPECT_EQ(std::string(list[dumps[0].c_str()][0]["mac"].GetString()), "0A1B2C3D4E5F");
}

TEST_F(CrashReportNetTest, OldDumpsAreDatedByTheirUtcWriteTime) {
    // Ten hours east of UTC: just after midnight here is the day before in UTC.
    const char* const savedZone = std::getenv("TZ");
    // Copied because setenv() may make the pointer from getenv() invalid; afterwards the pointer
    // is used only to tell whether TZ was set.
    const std::string saved = savedZone != nullptr ? savedZone : "";
    // POSIX counts TZ offsets westwards, so -10 means ten hours ahead of UTC.
    setenv("TZ", "LMT-10", 1);
    tzset();
    std::tm today{};
    today.tm_year = 2026 - 1900;
    today.tm_mon = 11;
    today.tm_mday = 14;
    today.tm_hour = 9;
    today.tm_isdst = -1;
    std::mktime(&today);
    // The cutoff is 11 December: written 11 December 00:30 here (10 December
    // in UTC) goes; written 11 December 10:30 here (00:30 UTC) stays.
    std::tm utc{};
    utc.tm_year = 2026 - 1900;
    utc.tm_mon = 11;
    utc.tm_mday = 10;
    utc.tm_hour = 14;
    utc.tm_min = 30;
    // timegm() reads the fields as UTC whatever TZ says: 10 December 14:30 UTC is 11 December
    // 00:30 here. Ten hours later it is 00:30 UTC on the 11th.
    const std::time_t before = timegm(&utc);
    const std::time_t after = before + 10 * 3600;
    // Both names carry 11 December, so only the write time can decide which file goes.
    const struct {
        const char* name;
        std::time_t written;
        bool kept;
    } files[] = {{"20261211_003000.dmp", before, false}, {"20261211_103000.dmp", after, true}};
    fs::create_directories(DumpFolder());
    for (const auto& f : files) {
        m_folder->Folder().WriteFile(std::string("SYS/DMP/") + f.name, "MDMP");
        const utimbuf times{f.written, f.written};
        ASSERT_EQ(utime((DumpFolder() + "/" + f.name).c_str(), &times), 0);
    }
    crashreport::CheckDumpList(Folder(), Sim().RestBase(), today);
    // The zone is put back before the checks below, so it is restored even when one of them fails;
    // tzset() makes the C library take it up.
    if (savedZone != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    for (const auto& f : files)
        EXPECT_EQ(fs::exists(DumpFolder() + "/" + f.name), f.kept) << f.name;
}

TEST_F(CrashReportNetTest, TwoThreadsCrashingLeaveOneDump) {
    ASSERT_NE(Crash("both"), 0);
    EXPECT_EQ(DumpsIn(DumpFolder()).size(), 1u);
}

TEST_F(CrashReportNetTest, UndeliveredCrashIsSentAtNextCheckAndOldDumpsArePruned) {
    // The server is down at crash time: the entry stays pending.
    UseExceptionServer("https://127.0.0.1:" + std::to_string(Sim().ClosedPort()));
    ASSERT_NE(Crash("null"), 0);
    const auto dumps = DumpsIn(DumpFolder());
    ASSERT_EQ(dumps.size(), 1u);
    ASSERT_FALSE(List()[dumps[0].c_str()][0]["state"].GetBool());

    // An old dump, four days old, with its entry.
    const std::time_t now = std::time(nullptr);
    std::tm old{};
    const std::time_t fourDaysAgo = now - 4 * 24 * 3600;
    localtime_r(&fourDaysAgo, &old);
    const std::string oldName = crashreport::DumpFileName(old);
    m_folder->Folder().WriteFile("SYS/DMP/" + oldName, "MDMP old");
    // The file was just written, so its time is set back: pruning goes by the write time, and four
    // days ago lies before the cutoff of three.
    const utimbuf times{fourDaysAgo, fourDaysAgo};
    ASSERT_EQ(utime((DumpFolder() + "/" + oldName).c_str(), &times), 0);
    crashreport::DumpEntry oldEntry;
    oldEntry.date = crashreport::DumpDate(old);
    // Marked as delivered, so the pending crash is the only entry left to send.
    oldEntry.state = true;
    ASSERT_TRUE(crashreport::AddDumpListEntry(DumpFolder(), crashreport::ReadDumpListKey(Folder()), oldName,
                                              oldEntry));

    // The next start's check, with the server back.
    const long long mark = Sim().Mark();
    std::tm today{};
    localtime_r(&now, &today);
    // The check runs in the test's own process, with no further crash: it sends the pending dump,
    // sets its state and drops the old entry with its file.
    crashreport::CheckDumpList(Folder(), Sim().RestBase(), today);
    const auto upload = Sim().WaitEvent(R"({"type":"crash_upload"})", mark);
    ASSERT_TRUE(upload.has_value());
    rapidjson::Document list = List();
    ASSERT_TRUE(list.IsObject());
    EXPECT_TRUE(list[dumps[0].c_str()][0]["state"].GetBool());
    EXPECT_FALSE(list.HasMember(oldName.c_str()));
    EXPECT_FALSE(fs::exists(DumpFolder() + "/" + oldName));
    EXPECT_TRUE(fs::exists(DumpFolder() + "/" + dumps[0]));
}

TEST_F(CrashReportNetTest, CheckForgetsEntriesWhoseDumpIsGoneOrTampered) {
    const std::string folder = DumpFolder();
    fs::create_directories(folder);
    const auto key = crashreport::ReadDumpListKey(Folder());
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    crashreport::DumpEntry pending;
    pending.date = crashreport::DumpDate(today);
    pending.code = "0123456789abcdef0123456789abcdef";
    // Gone by hand; a name of another form (never opened); a file whose MD5 differs (left alone).
    ASSERT_TRUE(crashreport::AddDumpListEntry(folder, key, "20261201_101010.dmp", pending));
    ASSERT_TRUE(crashreport::AddDumpListEntry(folder, key, "../../etc/passwd", pending));
    // The file is fresh, so its age gives no reason to drop it; the wrong MD5 alone keeps it from
    // being sent.
    m_folder->Folder().WriteFile("SYS/DMP/20261214_000001.dmp", "MDMP not this one");
    pending.date = crashreport::DumpDate(today);
    ASSERT_TRUE(crashreport::AddDumpListEntry(folder, key, "20261214_000001.dmp", pending));
    const long long mark = Sim().Mark();
    crashreport::CheckDumpList(Folder(), Sim().RestBase(), today);
    rapidjson::Document list = List();
    ASSERT_TRUE(list.IsObject());
    EXPECT_FALSE(list.HasMember("20261201_101010.dmp"));
    EXPECT_FALSE(list.HasMember("../../etc/passwd"));
    ASSERT_TRUE(list.HasMember("20261214_000001.dmp"));
    EXPECT_FALSE(list["20261214_000001.dmp"][0]["state"].GetBool());
    EXPECT_TRUE(Sim().Events(R"({"type":"crash_upload"})", mark).empty());
}

TEST_F(CrashReportNetTest, CrashBeforeTheCheckKeepsEarlierPendingEntries) {
    fs::create_directories(DumpFolder());
    crashreport::DumpEntry earlier;
    earlier.date = "20261213";
    earlier.code = "0123456789abcdef0123456789abcdef";
    // Only an entry is added, with no dump file beside it. CheckDumpList would forget such an
    // entry; a crash must not, it just adds its own, which makes two.
    ASSERT_TRUE(crashreport::AddDumpListEntry(DumpFolder(), crashreport::ReadDumpListKey(Folder()),
                                              "20261213_080000.dmp", earlier));
    ASSERT_NE(Crash("null"), 0);
    rapidjson::Document list = List();
    ASSERT_TRUE(list.IsObject());
    EXPECT_TRUE(list.HasMember("20261213_080000.dmp"));
    EXPECT_FALSE(list["20261213_080000.dmp"][0]["state"].GetBool());
    EXPECT_EQ(list.MemberCount(), 2u);
}

}  // namespace

namespace {

TEST_F(CrashReportNetTest, OnlyCodeOfFourZerosCountsAsDelivered) {
    fs::create_directories(DumpFolder());
    m_folder->Folder().WriteFile("SYS/DMP/20261214_101530.dmp", "MDMP dump bytes");
    crashreport::CrashRecord record;
    record.md5 = "0123456789abcdef0123456789abcdef";
    record.path = ".\\SYS\\DMP\\20261214_101530.dmp";
    record.file = DumpFolder() + "/20261214_101530.dmp";
    record.id = "ZEP";
    record.crashInfo.resize(7);
    struct Case {
        const char* command;
        bool delivered;
    };
    // Only the first counts. "00000" rules out a match by prefix, 0 a number in place of text, the
    // array a code without its key, and status 500 shows that the right code does not make up for
    // a failed request.
    const Case cases[] = {
        {R"({"cmd":"route","path":"/upload","json":{"code":"0000"}})", true},
        {R"({"cmd":"route","path":"/upload","json":{"code":"00000"}})", false},
        {R"({"cmd":"route","path":"/upload","json":{"code":0}})", false},
        {R"({"cmd":"route","path":"/upload","json":["0000"]})", false},
        {R"({"cmd":"route","path":"/upload","body":"OK"})", false},
        {R"({"cmd":"route","path":"/upload","status":500,"json":{"code":"0000"}})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(Sim().Reset());
        // The reply must carry no error: had the route not been set, the cases that expect false
        // could pass for another reason.
        ASSERT_EQ(Str(Sim().Command(c.command), "error"), "");
        EXPECT_EQ(crashreport::UploadCrashDump(Sim().RestBase(), record), c.delivered);
    }
}

}  // namespace
