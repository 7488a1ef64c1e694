/*
 * Shares one simulator process among the tests of a suite and gives each test a reset simulator,
 * its own program folder and its own start-up state. A test picks its route with UseTelegrams or
 * UseRest, stages data through control commands, and then reads back what the simulator received
 * or what was written to the folder. The body readers need a mark taken before the request they
 * look for.
 */
#include "support/StageNetFixture.h"

#include <sys/stat.h>

#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "startup/ClientIdentity.h"
#include "startup/PatchFileList.h"
#include "startup/ServerConnections.h"

SimProcess* StageNetFixture::s_sim = nullptr;

void StageNetFixture::SetUpTestSuite() {
    s_sim = new SimProcess;
    // A failed start is only recorded here and s_sim stays set, so Sim() can still be dereferenced
    // and the assertion in SetUp stops each test with the reason.
    if (!s_sim->Start())
        ADD_FAILURE() << s_sim->Error();
}

void StageNetFixture::TearDownTestSuite() {
    delete s_sim;
    s_sim = nullptr;
}

void StageNetFixture::SetUp() {
    ASSERT_TRUE(Sim().IsRunning()) << Sim().Error();
    ASSERT_TRUE(Sim().Reset());
    const std::string refused = "127.0.0.1:" + std::to_string(Sim().ClosedPort());
    m_folder = std::make_unique<NetProgramFolder>(
        std::map<std::string, std::string>{{"NET/CA_FILE", Sim().CaFile()},
                                           {"IDENTITY/HID", "001A2B3C4D5E"},
                                           {"IDENTITY/PRODUCT_UUID", "4C4C4544-0037-4A10-8031-B2C04F4E4C32"},
                                           {"SERVER/INFO_SERVERS", refused},
                                           {"SERVER/REST_BASES", "https://" + refused}});
    m_folder->Folder().MakeFolder("USER/SET");
    m_state = std::make_unique<StartupState>();
    ResetPatchFileListForTesting();
    InitClientIdentity();
}

// Takes things down in the reverse order of SetUp, the state before the folder. Both pointers may
// still be null when SetUp stopped at an assertion, and reset accepts that.
void StageNetFixture::TearDown() {
    ResetPatchFileListForTesting();
    m_state.reset();
    m_folder.reset();
}

void StageNetFixture::UseTelegrams() {
    Folder().WriteFile("SYS/SET/RZB.ini",
                       "[SYS]\r\nWNZOfficial=127.0.0.1:" + std::to_string(Sim().InfoTlsPort()) + "\r\n");
    ASSERT_TRUE(CreateInfoServerManager());
}

void StageNetFixture::UseRest() {
    StartupState::SetRestAt(Sim().RestBase(), Sim().FilesBase());
}

// A failed ASSERT leaves only this helper: the test is marked failed, but its body runs on.
void StageNetFixture::Command(const std::string& json) {
    const auto reply = Sim().Command(json);
    ASSERT_TRUE(reply.contains("ok") && reply.at("ok").as_bool())
        << json << " -> " << boost::json::serialize(reply);
}

// Drops the opening brace of members and puts the command in front, so {"a":1} becomes
// {"cmd":"stage","a":1}. members must begin with the brace and hold at least one member, or the
// joined text is not valid JSON.
void StageNetFixture::Stage(const std::string& members) {
    Command(R"({"cmd":"stage",)" + members.substr(1));
}

// The members of extra are laid over the command last, so they can replace the standard ones as
// well as add new ones. extra has to be the text of a JSON object.
void StageNetFixture::PutFile(const std::string& path, const std::string& text, long long mtime,
                              const std::string& extra) {
    boost::json::object command{{"cmd", "put_file"}, {"path", path}, {"text", text}, {"mtime", mtime}};
    if (!extra.empty()) {
        const boost::json::value parsed = boost::json::parse(extra);
        for (const auto& [key, value] : parsed.as_object())
            command[key] = value;
    }
    Command(boost::json::serialize(command));
}

std::string StageNetFixture::Note(const wchar_t* section, const wchar_t* key) const {
    // The value is read straight into the string's buffer, and ReleaseBuffer has to follow before
    // the string is used so that its length is right. A missing key gives an empty text.
    CString value;
    GetPrivateProfileStringW(section, key, L"", value.GetBuffer(2048), 2048, GetUpdateNotePath());
    value.ReleaseBuffer();
    return Utf8(value);
}

long long StageNetFixture::ModifiedTime(const std::string& relative) const {
    struct stat info {};
    if (::stat(Folder().Native(relative).c_str(), &info) != 0)
        return -1;
    return static_cast<long long>(info.st_mtime);
}

// The event carries the telegram as a string, so that string is parsed a second time. An empty
// object means no matching frame came within WaitEvent's default time-out.
boost::json::object StageNetFixture::TelegramBody(int api, long long mark) {
    const auto frame =
        Sim().WaitEvent(R"({"type":"frame","server":"info","api":)" + std::to_string(api) + "}", mark);
    if (!frame.has_value())
        return {};
    return boost::json::parse(frame->at("text").as_string()).as_object();
}

// path is pasted into the filter without escaping, so it must not contain quotes or backslashes.
boost::json::object StageNetFixture::RestBody(const std::string& path, long long mark) {
    const auto request = Sim().WaitEvent(R"({"type":"http","path":")" + path + R"("})", mark);
    if (!request.has_value())
        return {};
    return boost::json::parse(request->at("body").as_string()).as_object();
}

std::string StageNetFixture::Utf8(const CString& text) {
    return platform::ToUtf8(text.View());
}
