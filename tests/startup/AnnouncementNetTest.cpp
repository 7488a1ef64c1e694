// The announcement and channel telegrams against the simulator: the record
// is filled, the list is filtered by the read list and the login date and
// put in its stable order, and the read list matches whole ids and stays
// bounded.

#include "startup/Announcement.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/Clock.h"
#include "startup/StageRequest.h"
#include "support/StageNetFixture.h"

namespace {

class AnnouncementNetTest : public StageNetFixture {
protected:
    void SetUp() override {
        StageNetFixture::SetUp();
        UseTelegrams();
    }
    static std::string ListIds() {
        std::string ids;
        for (const AnnouncementListItem& item : StartupState::Record().announcement_list)
            ids += Utf8(item.id) + " ";
        return ids;
    }
    static std::string Setting(const wchar_t* key) {
        CString value;
        ReadAnnouncementSetting(value, key);
        return Utf8(value);
    }
    void StageList(const std::string& items) {
        Stage(R"({"service":"announcement_list","reply":{"code":"00000","list":)" + items + "}}");
    }
    static std::string Today() {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        char text[32];
        std::snprintf(text, sizeof(text), "%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
        return text;
    }
};

TEST_F(AnnouncementNetTest, StagesFillTheRecord) {
    const long long mark = Sim().Mark();
    CString error;
    ASSERT_EQ(TCPRZBGetAnnouncement(error), StageCall_Done) << Utf8(error);
    EXPECT_EQ(StartupState::Record().pub_t, L"系統公告");
    EXPECT_EQ(StartupState::Record().pub_d, L"今晚系統維護");
    const auto frame = Sim().WaitEvent(R"({"type":"frame","api":214})", mark);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->at("ver"), 3);

    ASSERT_EQ(TCPRZBGetTvChannels(error), StageCall_Done);
    const auto& channels = StartupState::Record().tv_channels;
    ASSERT_EQ(channels.size(), 2u);  // the element that is not an object is skipped
    EXPECT_EQ(channels[0].seq, 2);
    EXPECT_EQ(channels[1].seq, 0);  // "x" is not an integer
    EXPECT_EQ(TelegramBody(235, mark).at("device"), "PC");

    Stage(R"({"service":"announcement","code":"80001"})");
    EXPECT_EQ(TCPRZBGetAnnouncement(error), StageCall_Failed);
    Stage(R"({"service":"tv_channels","code":"99999"})");
    EXPECT_EQ(TCPRZBGetTvChannels(error), StageCall_Failed);
}

TEST_F(AnnouncementNetTest, ListIsOrderedAndAnnouncementsShownOnceStayAway) {
    const long long mark = Sim().Mark();
    CString error;
    ASSERT_EQ(TCPRZBGetAnnouncementList(error), StageCall_Done);
    // Kind 9 first, then the later start time: B (102), C (103), A (101).
    EXPECT_EQ(ListIds(), "102 103 101 ");
    EXPECT_EQ(Setting(L"ReadIDList"), ",103");
    const boost::json::object body = TelegramBody(228, mark);
    EXPECT_EQ(body.at("mult"), "N");
    EXPECT_EQ(body.at("app_ver"), "6");

    StartupState::Record().announcement_list.clear();
    ASSERT_EQ(TCPRZBGetAnnouncementList(error), StageCall_Done);
    EXPECT_EQ(ListIds(), "102 101 ");

    // Equal order keys keep the reply order.
    StartupState::Record().announcement_list.clear();
    StageList(R"([{"id":"1","k":"9","sdt":"x"},{"id":"2","k":"9","sdt":"x"},{"id":"3","k":"1","sdt":"y"}])");
    ASSERT_EQ(TCPRZBGetAnnouncementList(error), StageCall_Done);
    EXPECT_EQ(ListIds(), "1 2 3 ");
}

TEST_F(AnnouncementNetTest, ReadListMatchesWholeIds) {
    AppendAnnouncementReadId(L"101", L"ReadIDList");
    AppendAnnouncementReadId(L"102", L"ReadIDList");
    AppendAnnouncementReadId(L"101", L"ReadIDList");  // already there
    AppendAnnouncementReadId(L"1,2", L"ReadIDList");  // would read as two ids
    EXPECT_EQ(Setting(L"ReadIDList"), ",101,102");
    StageList(R"([{"id":"101","c":"2","p":"2"},{"id":"101","c":"1","p":"2","sdt":"3"},)"
              R"({"id":"10","c":"2","p":"2","sdt":"2"},{"id":"02","c":"2","p":"2","sdt":"1"}])");
    CString error;
    ASSERT_EQ(TCPRZBGetAnnouncementList(error), StageCall_Done);
    EXPECT_EQ(ListIds(), "101 10 02 ");
}

TEST_F(AnnouncementNetTest, IdsTheSettingsFileCannotHoldAsTheyAreStillMatchOnce) {
    // "café" is not in the settings file's code page; "~41" looks like a
    // stored form; " 7" would lose its blank; a bell is a control character.
    const std::string ids[] = {"café", "~41", " 7", "\\u0007bell", "台股"};
    std::string items = "[";
    for (const std::string& id : ids)
        items += (items.size() > 1 ? "," : "") + std::string(R"({"id":")") + id + R"(","c":"1","p":"3"})";
    items += "]";
    CString error;
    for (int signIn = 0; signIn < 3; ++signIn) {
        SCOPED_TRACE(signIn);
        StartupState::Record().announcement_list.clear();
        StageList(items);
        ASSERT_EQ(TCPRZBGetAnnouncementList(error), StageCall_Done);
        // Shown at the first sign-in only, and listed once.
        EXPECT_EQ(StartupState::Record().announcement_list.size(), signIn == 0 ? 5u : 0u);
        const std::string list = Setting(L"ReadIDList");
        EXPECT_EQ(std::count(list.begin(), list.end(), ','), 5) << list;
        EXPECT_EQ(list.find('?'), std::string::npos) << list;
    }
    EXPECT_NE(Setting(L"ReadIDList").find(",台股"), std::string::npos);
}

TEST_F(AnnouncementNetTest, ReadListStaysBounded) {
    for (int id = 1; id <= kMaxReadAnnouncementIds + 50; ++id)
        AppendAnnouncementReadId(CString(std::to_wstring(id)), L"ReadIDList");
    const std::string list = Setting(L"ReadIDList");
    EXPECT_EQ(std::count(list.begin(), list.end(), ','), kMaxReadAnnouncementIds);
    EXPECT_EQ(list.substr(0, 4), ",51,");
    EXPECT_EQ(list.substr(list.size() - 4), ",250");

    // Long ids: the value stays within what the settings file keeps.
    for (int id = 0; id < 100; ++id)
        AppendAnnouncementReadId(CString(std::wstring(40, L'a' + id % 26) + std::to_wstring(id)),
                                 L"ReadIDList");
    EXPECT_LT(Setting(L"ReadIDList").size(), 2047u);
    EXPECT_NE(Setting(L"ReadIDList").find("99"), std::string::npos);
}

TEST_F(AnnouncementNetTest, LoginTimeAnnouncementsShowOncePerDay) {
    StageList(R"([{"id":"1","p":"1","sdt":"2"},{"id":"2","p":"1","sdt":"1"},{"id":"3","p":"2","sdt":"0"}])");
    CString error;
    ASSERT_EQ(TCPRZBGetAnnouncementList(error), StageCall_Done);
    EXPECT_EQ(ListIds(), "1 2 3 ");
    EXPECT_EQ(Setting(L"LoginDate"), Today());
    StartupState::Record().announcement_list.clear();
    ASSERT_EQ(TCPRZBGetAnnouncementList(error), StageCall_Done);
    EXPECT_EQ(ListIds(), "3 ");
}

TEST_F(AnnouncementNetTest, RefusedListsAddNothingBeyondWhatCameBefore) {
    CString error;
    StageList("[]");
    EXPECT_EQ(TCPRZBGetAnnouncementList(error), StageCall_Failed);
    EXPECT_EQ(ListIds(), "");
    StageList(R"([{"id":"1","p":"2"},7,{"id":"2","p":"2"}])");
    EXPECT_EQ(TCPRZBGetAnnouncementList(error), StageCall_Failed);
    EXPECT_EQ(ListIds(), "1 ");
    Stage(R"({"service":"announcement_list","reply":{"code":"80001","list":[{"id":"9"}]}})");
    EXPECT_EQ(TCPRZBGetAnnouncementList(error), StageCall_Failed);
}

TEST_F(AnnouncementNetTest, DetailFillsThePublishedFields) {
    const long long mark = Sim().Mark();
    CString error;
    ASSERT_TRUE(TCPRZBGetAnnouncementDetail(L"101", error));
    EXPECT_EQ(StartupState::Record().pub_url, L"https://example.invalid/a");
    EXPECT_EQ(StartupState::Record().pub_k, L"1");
    const boost::json::object body = TelegramBody(229, mark);
    EXPECT_EQ(body.at("mbid"), "101");

    // A reply that is not JSON still counts as answered and changes nothing.
    Command(R"({"cmd":"telegram","server":"info","api":229,"text":"not json"})");
    ASSERT_TRUE(TCPRZBGetAnnouncementDetail(L"101", error));
    EXPECT_EQ(StartupState::Record().pub_url, L"https://example.invalid/a");

    // The timer callback frees its request without a dialog to tell.
    AnnouncementDetailProc(0, 0, reinterpret_cast<DWORD_PTR>(new SAnnouncementDetailRequest{nullptr, L"101"}),
                           0, 0);
}

}  // namespace
