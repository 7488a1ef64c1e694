#pragma once
// The common ground of the data-stage tests against the simulator: one
// simulator for the suite, a fresh program folder and start-up state per
// test, the client identity, and the two ways of asking (the information
// server's manager over TLS, or REST on the simulator's base with its
// download folder as "cdn").

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <boost/json.hpp>

#include "platform/string/String.h"
#include "support/NetProgramFolder.h"
#include "support/SimProcess.h"
#include "support/StartupState.h"

class StageNetFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static SimProcess& Sim() { return *s_sim; }
    const ScratchFolder& Folder() const { return m_folder->Folder(); }

    // The information-server manager over the simulator's TLS port.
    void UseTelegrams();
    // REST with the simulator's base, "cdn" = its download folder.
    void UseRest();

    // Control commands that must succeed.
    void Command(const std::string& json);
    // {"cmd":"stage",...} with the members given (an object text without the cmd).
    void Stage(const std::string& members);
    void PutFile(const std::string& path, const std::string& text, long long mtime = 1700000000,
                 const std::string& extra = std::string());

    // The text of an UpdateNote.ini value.
    std::string Note(const wchar_t* section, const wchar_t* key) const;
    // A file's modification time (seconds), -1 when missing.
    long long ModifiedTime(const std::string& relative) const;
    // The request body the simulator received for the telegram / path since mark.
    boost::json::object TelegramBody(int api, long long mark);
    boost::json::object RestBody(const std::string& path, long long mark);

    static std::string Utf8(const CString& text);

private:
    static SimProcess* s_sim;
    std::unique_ptr<NetProgramFolder> m_folder;
    std::unique_ptr<StartupState> m_state;
};
