/*
 * Checks how user actions become the JSON event text that is sent to the server. View and window
 * names are first mapped to keys whose leading digit tells a view (0) from a window (1). The
 * collector then stamps each event with the server time of the main window, stores it if the
 * feature switch is on, and hands out all stored events as one piece of text, which empties the
 * store. The first panel event takes a separate path and gets its time only when it is taken. Most
 * tests compare the full text, so member order and escaping are checked too.
 */
#include "net/BehaviorAnalysis.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/centres/SingletonManager.h"
#include "support/BehaviorTestKit.h"
#include "support/HeadlessTest.h"

namespace {

// The event is created with new and handed to AddBehavAnalys as a raw pointer. The tests neither
// delete it nor touch it afterwards, so further fields such as m_strGe have to be set before that
// call.
_BehavAnalys* MakeEvent(const CString& key, const CString& trigger = CString(),
                        const CString& layout = CString()) {
    auto* event = new _BehavAnalys();
    event->m_strKey = key;
    event->m_strTrigger = trigger;
    event->m_strLayout = layout;
    return event;
}

// Comparing as std::wstring compares the contents and lets a failed check print both texts.
std::wstring Text(const CString& text) {
    return std::wstring(text.GetString());
}

// The main window answers with a fixed time, so the expected texts can be written out in full. The
// collector is a member and not the shared instance, so each test starts with an empty one.
class BehaviorAnalysisTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_mainWindow = std::make_unique<ServerTimeMainWindow>(1700000000);
    }
    void TearDown() override {
        m_mainWindow.reset();
        HeadlessTest::TearDown();
    }

    FeatureKeyScope m_switch{L"behavioranalysis", true};
    std::unique_ptr<ServerTimeMainWindow> m_mainWindow;
    CBehaviorAnalysis m_collector;
};

TEST(BehaviorAnalysisKeysTest, ViewAndWindowNamesMapToTheirKeys) {
    // Some names have two possible keys depending on a feature switch. Both switches are set off
    // here, so the result does not depend on the state they had before.
    FeatureKeyScope wclosing(L"wclosing", false);
    FeatureKeyScope diagnosis(L"diagnosis", false);
    CBehaviorAnalysis collector;
    const struct {
        const wchar_t* name;
        const wchar_t* key;
    } views[] = {
        {L"view_quotes", L"0pc_v1201_c01"},
        {L"view_marketdynamics", L"0pc_v0101"},
        {L"view_stkselexpert", L"0pc_v1501_c02"},
        {L"view_diagnosis", L"0pc_v1306_c01"},
        {L"view_defaulttab_industry", L"0pc_v1308"},
        {L"view_streaming_media", L"0pc_v0603_c01"},
        {L"View_quotes", L""},
        {L"view_stkgroup_vertical_lite_mode", L""},
        {L"", L""},
        {L"win_quotes", L""},
    };
    // Names must match exactly, including case: View_quotes finds nothing. A name missing from the
    // table gives an empty key, and so does a window name looked up as a view.
    for (const auto& row : views) {
        EXPECT_EQ(Text(collector.GetViewBehaviorKey(row.name)), row.key) << row.name;
    }
    const struct {
        const wchar_t* name;
        const wchar_t* key;
    } windows[] = {
        {L"win_quotes", L"1pc_v1201_c01"},
        {L"win_charthistory_rightmenu", L"1pc_v1206"},
        {L"win_stkinfo_othor_rightmenu", L"1pc_v1403_c05"},
        {L"dlg_aibot_small", L"1pc_v9802"},
        {L"win_diagnosis", L"1pc_v1306_c01"},
        {L"win_stkselexpert", L"1pc_v1501_c02"},
        {L"view_quotes", L""},
        {L"WIN_QUOTES", L""},
    };
    for (const auto& row : windows) {
        EXPECT_EQ(Text(CBehaviorAnalysis::GetWindowBehaviorKey(row.name)), row.key) << row.name;
    }
}

TEST(BehaviorAnalysisKeysTest, FeatureKeysChooseTheKeyOfTwoWayRows) {
    // With the switches on, the same names give other keys than in the test above: stkselexpert
    // ends in _c01 instead of _c02, and diagnosis loses its _c01.
    FeatureKeyScope wclosing(L"wclosing", true);
    FeatureKeyScope diagnosis(L"diagnosis", true);
    CBehaviorAnalysis collector;
    EXPECT_EQ(Text(collector.GetViewBehaviorKey(L"view_stkselexpert")), L"0pc_v1501_c01");
    EXPECT_EQ(Text(collector.GetViewBehaviorKey(L"view_diagnosis")), L"0pc_v1306");
    EXPECT_EQ(Text(CBehaviorAnalysis::GetWindowBehaviorKey(L"win_stkselexpert")), L"1pc_v1501_c01");
    EXPECT_EQ(Text(CBehaviorAnalysis::GetWindowBehaviorKey(L"win_diagnosis")), L"1pc_v1306");
}

TEST(BehaviorAnalysisKeysTest, ExtraObjectHoldsTheSetFieldsInFixedOrder) {
    _BehavAnalys event;
    // With no field set the result is an empty text and not "{}", which is how an event without
    // extra leaves that member out.
    EXPECT_EQ(Text(event.GetExtraJson()), L"");
    // The panel field is already JSON and is put in without quotes, while the other fields become
    // strings. It is set first here but written last, so the order does not follow the
    // assignments.
    event.m_strPanel = L"{\"a\":1}";
    event.m_strStkId = L"2330";
    EXPECT_EQ(Text(event.GetExtraJson()), L"{\"stk_id\":\"2330\",\"panel\":{\"a\":1}}");
    event.m_strPath = L"p";
    event.m_strLayout = L"l";
    event.m_strTrigger = L"t";
    event.m_strCatId = L"c";
    event.m_strGe = L"g";  // not part of the extra object
    EXPECT_EQ(Text(event.GetExtraJson()),
              L"{\"stk_id\":\"2330\",\"catid\":\"c\",\"trigger\":\"t\",\"layout\":\"l\",\"path\":\"p\","
              L"\"panel\":{\"a\":1}}");
}

TEST_F(BehaviorAnalysisTest, EventsAreFormedByMarkerGeAndExtra) {
    // A leading 0 or 1 becomes the wnd member and is cut from the key, so 0pc_v1201_c01 is sent as
    // wnd "0" and key pc_v1201_c01. Any other first character, as in 7other, stays in the key, and
    // wnd is left out.
    m_collector.AddBehavAnalys(MakeEvent(L"0pc_v1201_c01", L"fromDragDrop", L"split.1"));
    m_collector.AddBehavAnalys(MakeEvent(L"0pc_v1203"));
    auto* withGe = MakeEvent(L"1pc_v1206");
    withGe->m_strGe = L"2330";
    m_collector.AddBehavAnalys(withGe);
    auto* withBoth = MakeEvent(L"1pc_v1206", CString(), L"x");
    withBoth->m_strGe = L"2330";
    m_collector.AddBehavAnalys(withBoth);
    m_collector.AddBehavAnalys(MakeEvent(L"7other", CString(), L"x"));
    m_collector.AddBehavAnalys(MakeEvent(L"7other"));
    // The text is a fragment: it begins with a comma, and its last brace closes an object that was
    // opened elsewhere. It therefore has to be appended to a JSON object that already has a
    // member.
    EXPECT_EQ(Text(m_collector.TakeEventsJson()),
              L",\"log\":{\"events\":["
              L"{\"wnd\":\"0\",\"key\":\"pc_v1201_c01\",\"time\":1700000000,"
              L"\"extra\":{\"trigger\":\"fromDragDrop\",\"layout\":\"split.1\"}},"
              L"{\"wnd\":\"0\",\"key\":\"pc_v1203\",\"time\":1700000000},"
              L"{\"wnd\":\"1\",\"key\":\"pc_v1206\",\"time\":1700000000,\"ge\":\"2330\"},"
              L"{\"wnd\":\"1\",\"key\":\"pc_v1206\",\"time\":1700000000,\"ge\":\"2330\",\"extra\":{"
              L"\"layout\":\"x\"}},"
              L"{\"key\":\"7other\",\"time\":1700000000,\"extra\":{\"layout\":\"x\"}},"
              L"{\"key\":\"7other\",\"time\":1700000000}"
              L"]}}");
    // Taking the events removes them. With none left the result is empty, so no log member with an
    // empty list is produced.
    EXPECT_EQ(Text(m_collector.TakeEventsJson()), L"");
}

TEST_F(BehaviorAnalysisTest, KeyTextsAreRecordedWithTheirMarkerAndQuotedExtra) {
    m_collector.AddBehaviorKey(L"1pc_v1101");
    m_collector.AddBehaviorKey(L"0pc_v1201,2330");
    m_collector.AddBehaviorKey(L"1");    // no key: logged, not recorded
    m_collector.AddBehaviorKey(L"");     // likewise
    m_collector.AddBehaviorKey(L"1,x");  // an empty key before the extra
    EXPECT_EQ(Text(m_collector.TakeEventsJson()),
              L",\"log\":{\"events\":["
              L"{\"wnd\":\"1\",\"key\":\"pc_v1101\",\"time\":1700000000},"
              L"{\"wnd\":\"0\",\"key\":\"pc_v1201\",\"time\":1700000000,\"extra\":\"2330\"}"
              L"]}}");

    // A second scope on the same switch overrides the one in the fixture until the end of the
    // test.
    FeatureKeyScope off(L"behavioranalysis", false);
    m_collector.AddBehaviorKey(L"1pc_v1101");
    EXPECT_EQ(Text(m_collector.TakeEventsJson()), L"");
}

TEST_F(BehaviorAnalysisTest, NothingIsRecordedWhileTheSwitchIsOff) {
    FeatureKeyScope off(L"behavioranalysis", false);
    m_collector.AddBehavAnalys(MakeEvent(L"0pc_v1203", L"fromDragDrop", L"a"));
    // Panel events take a separate path, so the switch is checked for them as well through
    // TakePanelEventJson.
    m_collector.AddBehavAnalys(MakeEvent(L"0pc_panel_x"));
    m_collector.AddBehavAnalys(nullptr);
    EXPECT_EQ(Text(m_collector.TakeEventsJson()), L"");
    EXPECT_EQ(Text(m_collector.TakePanelEventJson()), L"");
}

TEST_F(BehaviorAnalysisTest, NullEmptyAndUntimedEventsAreDropped) {
    m_collector.AddBehavAnalys(nullptr);
    // An empty key drops the event even though its other fields are filled.
    m_collector.AddBehavAnalys(MakeEvent(CString(), L"fromDragDrop", L"a"));
    // A time of 0 counts as no time. An event without a usable time is dropped at once and does
    // not wait for a time to arrive.
    m_mainWindow->SetServerTime(0);  // the window answers, but has no time yet
    m_collector.AddBehavAnalys(MakeEvent(L"0pc_v1203"));
    m_mainWindow->Destroy();  // no answer at all
    m_collector.AddBehavAnalys(MakeEvent(L"0pc_v1204"));
    EXPECT_EQ(Text(m_collector.TakeEventsJson()), L"");
}

TEST(BehaviorAnalysisNoWindowTest, WithoutAMainWindowNothingIsRecorded) {
    FeatureKeyScope on(L"behavioranalysis", true);
    CBehaviorAnalysis collector;
    // Without a window the time text is empty, which is the condition under which the event below
    // is not kept.
    EXPECT_EQ(Text(collector.GetTimeText()), L"");
    collector.AddBehavAnalys(MakeEvent(L"0pc_v1203"));
    EXPECT_EQ(Text(collector.TakeEventsJson()), L"");
}

TEST_F(BehaviorAnalysisTest, OnlyTheFirstPanelEventIsKeptApart) {
    auto* first = MakeEvent(L"0pc_panel_main");
    // Set before the event is handed over. It is JSON and appears unquoted in the extra object.
    first->m_strPanel = L"[1,2]";
    m_collector.AddBehavAnalys(first);
    // The place for the panel event is already taken, so this one joins the ordinary events. It
    // keeps its whole key, with the leading 0 and without a wnd member, unlike other keys that
    // start with 0.
    m_collector.AddBehavAnalys(MakeEvent(L"0pc_panel_second"));
    EXPECT_EQ(Text(m_collector.TakeEventsJson()),
              L",\"log\":{\"events\":[{\"key\":\"0pc_panel_second\",\"time\":1700000000}]}}");
    // The clock moves on between recording and taking. The panel event is expected with the later
    // time, ending in 42, so it is stamped when it is taken.
    m_mainWindow->SetServerTime(1700000042);
    EXPECT_EQ(Text(m_collector.TakePanelEventJson()),
              L",\"log\":{\"events\":[{\"key\":\"0pc_panel_main\",\"time\":1700000042,\"extra\":{\"panel\":["
              L"1,2]}}]}}");
    EXPECT_EQ(Text(m_collector.TakePanelEventJson()), L"");
}

TEST_F(BehaviorAnalysisTest, BehaviorKeyTextsBecomeWindowEvents) {
    struct Case {
        const wchar_t* text;
        const wchar_t* event;  // empty: nothing recorded
    };
    // Only the first comma separates the key from the extra, so "0pc_v1203,a,b" has the extra
    // "a,b". A comma with nothing behind it adds no extra member. If nothing is left between the
    // marker and the comma, no event is recorded.
    const Case cases[] = {
        {L"1pc_v1101", L"{\"wnd\":\"1\",\"key\":\"pc_v1101\",\"time\":1700000000}"},
        {L"1pc_v1101,menu", L"{\"wnd\":\"1\",\"key\":\"pc_v1101\",\"time\":1700000000,\"extra\":\"menu\"}"},
        {L"0pc_v1203,a,b", L"{\"wnd\":\"0\",\"key\":\"pc_v1203\",\"time\":1700000000,\"extra\":\"a,b\"}"},
        {L"1pc_v1101,", L"{\"wnd\":\"1\",\"key\":\"pc_v1101\",\"time\":1700000000}"},
        {L"1", L""},
        {L"1,extra", L""},
        {L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CStringA(c.text).GetString()));
        m_collector.AddBehaviorKey(c.text);
        // An unrecorded text must give an empty result, without the surrounding log member.
        const std::wstring expected =
            c.event[0] == 0 ? L"" : L",\"log\":{\"events\":[" + std::wstring(c.event) + L"]}}";
        EXPECT_EQ(Text(m_collector.TakeEventsJson()), expected);
    }
    FeatureKeyScope off(L"behavioranalysis", false);
    m_collector.AddBehaviorKey(L"1pc_v1101");
    EXPECT_EQ(Text(m_collector.TakeEventsJson()), L"");
}

TEST_F(BehaviorAnalysisTest, UntimedBehaviorKeysAndPanelEventsAreDropped) {
    auto* panel = MakeEvent(L"0pc_panel_main");
    // Recorded while the window still has a valid time, so the event is stored and only the later
    // take can fail.
    m_collector.AddBehavAnalys(panel);
    m_mainWindow->SetServerTime(0);
    m_collector.AddBehaviorKey(L"1pc_v1101");
    EXPECT_EQ(Text(m_collector.TakeEventsJson()), L"");
    // From here on no time can be had at all. The stored panel event needs one when it is taken,
    // so it comes out as an empty text too.
    m_mainWindow->Destroy();
    m_collector.AddBehaviorKey(L"1pc_v1101");
    EXPECT_EQ(Text(m_collector.TakeEventsJson()), L"");
    EXPECT_EQ(Text(m_collector.TakePanelEventJson()), L"");
}

TEST_F(BehaviorAnalysisTest, QuotesAndBackslashesInFieldsAreEscaped) {
    auto* event = MakeEvent(L"1pc_v1206", L"a\"b", L"c:\\d");
    event->m_strGe = L"23\"30";
    event->m_strStkId = L"x\ny";
    m_collector.AddBehavAnalys(event);
    // The extra of a key text takes another path than the fields above and must be escaped as
    // well. It ends in a backslash, which would otherwise cancel the closing quote.
    m_collector.AddBehaviorKey(L"1pc_v1101,say \"hi\"\\");
    const CString json = m_collector.TakeEventsJson();
    EXPECT_EQ(Text(json),
              L",\"log\":{\"events\":["
              L"{\"wnd\":\"1\",\"key\":\"pc_v1206\",\"time\":1700000000,\"ge\":\"23\\\"30\",\"extra\":{"
              L"\"stk_id\":\"x\\u000ay\",\"trigger\":\"a\\\"b\",\"layout\":\"c:\\\\d\"}},"
              L"{\"wnd\":\"1\",\"key\":\"pc_v1101\",\"time\":1700000000,\"extra\":\"say \\\"hi\\\"\\\\\"}"
              L"]}}");
}

}  // namespace
