// The alert-condition stage against the simulator: a new set is parsed,
// saved as JSON with its version and read back; "unchanged" and the skip
// path take the saved file; replies without a usable code fail.

#include "startup/AlertCondition.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/string/Encoding.h"
#include "startup/JsonFile.h"
#include "startup/PatchFileList.h"
#include "startup/StageRequest.h"
#include "support/NestedJson.h"
#include "support/StageNetFixture.h"

namespace {

class AlertConditionNetTest : public StageNetFixture {
protected:
    void SetUp() override {
        StageNetFixture::SetUp();
        // The set is a global that each call of the stage fills, so it is emptied before and after
        // each test. Otherwise a filled set from an earlier test could pass for the result of a
        // later one.
        GetAlertCondition() = RZB::AlertCondition{};
    }
    void TearDown() override {
        GetAlertCondition() = RZB::AlertCondition{};
        StageNetFixture::TearDown();
    }

    // Flattens the whole global set into one JSON text, so that a single comparison covers
    // everything. The objects keep their insertion order, so the text also depends on the order in
    // which the containers are walked.
    static std::string Dump() {
        const RZB::AlertCondition& alert = GetAlertCondition();
        boost::json::object dump;
        dump["ver"] = Utf8(alert.ver);
        boost::json::object markets;
        for (const auto& [mid, types] : alert.markets)
            for (const auto& [mt, index] : types)
                markets[Utf8(mid) + "/" + Utf8(mt)] = index;
        dump["markets"] = markets;
        boost::json::array groups;
        for (const auto& [index, list] : alert.groups)
            for (const AlertConditionGroup& group : list) {
                // The conditions of a group become one string, each pair closed by a semicolon: C1
                // and C2 give "C1=PRICE_UP;C2=TIME;".
                std::string items;
                for (const auto& [id, code] : group.items)
                    items += Utf8(id) + "=" + Utf8(code) + ";";
                groups.push_back({{"market", index}, {"code", Utf8(group.code)}, {"items", items}});
            }
        dump["groups"] = groups;
        boost::json::object conditions;
        for (const auto& [id, item] : alert.conditions)
            conditions[Utf8(id)] = item.type;
        dump["conditions"] = conditions;
        boost::json::array notify;
        for (const auto& [value, item] : alert.notify)
            notify.push_back({{"value", value}, {"display", Utf8(item.display)}});
        dump["notify"] = notify;
        return boost::json::serialize(dump);
    }

    // Writes the text as it stands, without parsing it, so a test can also plant a file that
    // cannot be read.
    void PutSaved(const std::string& text) const {
        Folder().MakeFolder("DAT/AlertCondition");
        Folder().WriteFile("DAT/AlertCondition/AlertCondition.json", text);
    }

    // Loads the file and writes it out again, so layout plays no part in comparisons. An empty
    // result means that the file is missing or cannot be read.
    static std::string SavedFile() {
        rapidjson::Document document;
        return LoadJsonDocument(document, GetAlertConditionFilePath()) ? WriteJsonText(document)
                                                                       : std::string();
    }
};

// What Dump gives for the simulator's default set. It is compared as text, so the order of keys
// counts. The number after each market is the index its groups refer to: TW/01 to TW/03 share
// index 0 and thus group G1.
constexpr const char* kFilled =
    R"({"ver":"20261214000003","markets":{"TW/01":0,"TW/02":0,"TW/03":0,"TW/7":1,"US/default":2},)"
    R"("groups":[{"market":0,"code":"G1","items":"C1=PRICE_UP;C2=TIME;"},{"market":1,"code":"G2","items":"C3=NOTE;"}],)"
    R"("conditions":{"C1":1,"C2":2,"C3":0},"notify":[{"value":1,"display":"視窗"},{"value":2,"display":"聲音"}]})";

TEST_F(AlertConditionNetTest, RestFirstStartFillsSavesAndReadsBack) {
    UseRest();
    // Taken before the call, so that RestBody looks only at requests made from here on.
    const long long mark = Sim().Mark();
    CString code;
    CString error;
    ASSERT_TRUE(HttpGetAlert(code, error)) << Utf8(error);
    EXPECT_EQ(code, L"00000");
    // With nothing stored, the request still carries a version, made of fourteen zeros.
    EXPECT_EQ(boost::json::serialize(RestBody("/v1/getAlert", mark)),
              R"({"pid":"ZEP","ver":"00000000000000"})");
    EXPECT_EQ(Dump(), kFilled);
    EXPECT_EQ(Note(L"AlertSetting", L"Condition_Version"), "20261214000003");
    // Has to stop the test if it fails, because parsing an empty text in the next check would
    // throw.
    ASSERT_FALSE(SavedFile().empty());
    EXPECT_EQ(boost::json::parse(SavedFile()).at("ver"), "20261214000003");

    // The next start names the version, hears "unchanged" and reads the saved file.
    GetAlertCondition() = RZB::AlertCondition{};
    // The set in memory has just been emptied, so after the reply "unchanged" a full dump can only
    // come from the saved file. The version sent must likewise come from what the first call
    // stored. The file itself has to keep its content.
    const std::string saved = SavedFile();
    ASSERT_TRUE(HttpGetAlert(code, error));
    EXPECT_EQ(code, L"80009");
    EXPECT_EQ(Dump(), kFilled);
    EXPECT_EQ(SavedFile(), saved);
}

TEST_F(AlertConditionNetTest, TelegramTakesTheSavedFileWhenUnchangedOrSkipped) {
    UseTelegrams();
    CString code;
    CString error;
    // Nothing saved yet: "unchanged" and the skip code both fail.
    Stage(R"({"service":"alert","reply":{"code":"80009"}})");
    EXPECT_EQ(TCPRZBGetAlertCondition(code, error), StageCall_Failed);
    Stage(R"({"service":"alert","code":"80001"})");
    EXPECT_EQ(TCPRZBGetAlertCondition(code, error), StageCall_Failed);
    EXPECT_TRUE(SavedFile().empty());

    // Puts the simulator's default replies back; the code staged last would otherwise make this
    // call take the skip path too.
    Command(R"({"cmd":"stage","defaults":true})");
    const long long mark = Sim().Mark();
    ASSERT_EQ(TCPRZBGetAlertCondition(code, error), StageCall_Done) << Utf8(error);
    const boost::json::object body = TelegramBody(206, mark);
    EXPECT_EQ(body.at("ver"), "00000000000000");
    EXPECT_EQ(body.at("t").as_string().size(), 17u);
    EXPECT_EQ(Dump(), kFilled);

    GetAlertCondition() = RZB::AlertCondition{};
    // The same default reply now leads to "unchanged", because the call before saved a version.
    // The set was emptied, so the dump shows that the file was read.
    EXPECT_EQ(TCPRZBGetAlertCondition(code, error), StageCall_Done);  // "unchanged"
    EXPECT_EQ(Dump(), kFilled);

    GetAlertCondition() = RZB::AlertCondition{};
    Stage(R"({"service":"alert","code":"80001"})");
    EXPECT_EQ(TCPRZBGetAlertCondition(code, error), StageCall_Done);  // skipped to the file
    EXPECT_EQ(Dump(), kFilled);
}

TEST_F(AlertConditionNetTest, RepliesWithoutAUsableCodeFail) {
    // Three ways to lack a usable code: none at all, a number instead of text, and an empty text.
    // Each reply also carries a version, which must not be taken over.
    const char* replies[] = {
        R"({"service":"alert","reply":{"ver":"9","condition":[]}})",
        R"({"service":"alert","reply":{"code":5,"ver":"9"}})",
        R"({"service":"alert","reply":{"code":"","ver":"9"}})",
    };
    CString code;
    CString error;
    UseTelegrams();
    for (const char* reply : replies) {
        Stage(reply);
        EXPECT_EQ(TCPRZBGetAlertCondition(code, error), StageCall_Failed) << reply;
    }
    UseRest();
    for (const char* reply : replies) {
        // Staged anew for REST, so both ways of asking meet the same three replies.
        Stage(reply);
        EXPECT_FALSE(HttpGetAlert(code, error)) << reply;
    }
    // A failed call must leave no trace: no file, no noted version and nothing in memory. A noted
    // version without a file would make the next start hear "unchanged" with nothing to read.
    EXPECT_TRUE(SavedFile().empty());
    EXPECT_EQ(Note(L"AlertSetting", L"Condition_Version"), "");
    EXPECT_TRUE(GetAlertCondition().ver.IsEmpty());
}

TEST_F(AlertConditionNetTest, DeeplyNestedRepliesAndSavedFilesFailAsUnreadable) {
    CString code;
    CString error;
    UseTelegrams();
    // The positive result confirms that the simulator accepted the fault; without this check, the
    // failure below might have another cause.
    ASSERT_GT(Sim().AddFault(R"({"kind":"reply","server":"info","api":206,"nest":150000})"), 0);
    EXPECT_EQ(TCPRZBGetAlertCondition(code, error), StageCall_Failed);
    UseRest();
    ASSERT_GT(Sim().AddFault(
                  R"({"kind":"status","server":"https","path":"/v1/getAlert","status":200,"nest":150000})"),
              0);
    EXPECT_FALSE(HttpGetAlert(code, error));

    // A saved file that deep is no saved file: the skip code finds nothing to read.
    PutSaved(testsupport::NestedArrays());
    UseTelegrams();
    Stage(R"({"service":"alert","code":"80001"})");
    EXPECT_EQ(TCPRZBGetAlertCondition(code, error), StageCall_Failed);
    EXPECT_TRUE(GetAlertCondition().ver.IsEmpty());
}

}  // namespace
