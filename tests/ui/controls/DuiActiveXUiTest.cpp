// ActiveX hosting without a web engine (no display): the attributes, delayed creation, classes that are not
// installed, modules that are never loaded, the "flash" tag that yields no control, media addresses, and the
// web browser and media player whose page cannot start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/ActiveX.h"
#include "platform/string/Encoding.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"
#include "support/ContainerDialogTest.h"
#include "ui/controls/DuiActiveX.h"
#include "ui/controls/DuiMediaPlayer.h"
#include "ui/controls/DuiWebBrowserCtrl.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// Exercises the ActiveX host controls from outside, by setting attributes, placing them and
// reading back return codes and state. Every test starts with a small dialog already open, and
// most build a control bound to it but owned by the test itself. Creation has two triggers that
// the tests keep apart: a usable clsid attribute creates at once, unless delaycreate was set
// first, in which case SetControlRect does it. The process's memory map serves as proof that a
// library was not loaded, and a process-wide lookup counter as the measure of window cost.
std::string ProcessMaps() {
    std::ifstream maps("/proc/self/maps");
    return std::string(std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>());
}

class DuiActiveXUiTest : public testsupport::ContainerDialogTest {
protected:
    static void SetUpTestSuite() {
        // Runs once, before the first test's SetUp opens a dialog. The variables stay unset for
        // the rest of the process.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    void SetUp() override {
        ContainerDialogTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use m_dialog
        // without checking it.
        ASSERT_NE(OpenDialog(LR"(<dlg width="400" height="300" crbk="FFFFFF"><body/></dlg>)"), nullptr);
    }
    template <typename T>
    std::unique_ptr<T> Make() {
        // The caller owns the control. As a local of the test body it is destroyed before the
        // fixture is torn down.
        return std::make_unique<T>(m_dialog->GetSafeHwnd(), m_dialog);
    }
};

TEST_F(DuiActiveXUiTest, AttributesAreParsedAsTheLayoutGivesThem) {
    auto control = Make<CDuiActiveX>();
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        BOOL loading;
        HRESULT result;
    };
    // The order matters, because one control takes all the cases and keeps what each leaves. Empty
    // values and the unknown name give E_FAIL. The url gives 1 while loading and 0 afterwards, but
    // modulename and the show- attributes give 1 even when not loading. An unknown ProgID is still
    // accepted with 1.
    const Case cases[] = {
        {L"clsid", L"", TRUE, E_FAIL},         {L"url", L"", TRUE, E_FAIL},
        {L"delaycreate", L"", TRUE, E_FAIL},   {L"delaycreate", L"true", TRUE, 1},
        {L"url", L"https://a.test/", TRUE, 1}, {L"url", L"https://a.test/", FALSE, 0},
        {L"modulename", L"x.ocx", FALSE, 1},   {L"show-contextmenu", L"0", FALSE, 1},
        {L"show-scroll", L"false", FALSE, 1},  {L"clsid", L"Some.Unknown.1", TRUE, 1},
        {L"clsid", L"{bad}", FALSE, 0},        {L"colour", L"red", FALSE, E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.name) + "=" + platform::ToUtf8(c.value));
        EXPECT_EQ(control->SetAttribute(c.name, c.value, c.loading), c.result);
    }
    EXPECT_EQ(control->GetUrl(), CString(L"https://a.test/"));
    EXPECT_EQ(control->GetModuleName(), CString(L"x.ocx"));
    EXPECT_FALSE(control->IsShowContextMenu());
    EXPECT_FALSE(control->IsShowScroll());
    // Unknown ProgIDs and malformed text leave no class and create nothing.
    EXPECT_EQ(control->GetClsid(), GUID_NULL);
    EXPECT_FALSE(control->IsCreated());
}

TEST_F(DuiActiveXUiTest, AClassThatIsNotInstalledLeavesAnEmptyControlAndItsModuleIsNeverLoaded) {
    // A real library under the name a layout gives: loading it would map it.
    const std::filesystem::path module =
        std::filesystem::path(platform::ToUtf8(DuiSystem::GetExePath().GetString()).c_str()) /
        "player-test.ocx";
    std::filesystem::create_directories(module.parent_path());
    std::filesystem::copy_file("/lib/x86_64-linux-gnu/libz.so.1", module,
                               std::filesystem::copy_options::overwrite_existing);
    auto control = Make<CDuiActiveX>();
    control->SetAttribute(L"pos", L"10,10,210,110", TRUE);
    EXPECT_EQ(control->SetAttribute(L"modulename", CString(module.wstring().c_str()), TRUE), 1);
    // With no delaycreate set, this attribute alone triggers creation, so modulename has to be
    // given before it.
    EXPECT_EQ(control->SetAttribute(L"clsid", L"{11111111-2222-3333-4444-555555555555}", TRUE), 1);
    // IsCreated tells that creation was gone through, not that an object exists: the object and
    // the hosted window are both null here.
    EXPECT_TRUE(control->IsCreated());
    EXPECT_EQ(control->GetObject(), nullptr);
    EXPECT_EQ(control->GetHostedWindow(), nullptr);
    EXPECT_EQ(control->Navigate(L"https://a.test/"), 1);
    // Checked last, so that neither creation nor navigation can have mapped the file unnoticed.
    EXPECT_EQ(ProcessMaps().find("player-test.ocx"), std::string::npos);
}

TEST_F(DuiActiveXUiTest, DelayedControlsAreCreatedAtTheirFirstPlacement) {
    auto control = Make<CDuiActiveX>();
    // Must come before clsid, which would otherwise create the control immediately.
    control->SetAttribute(L"delaycreate", L"true", TRUE);
    control->SetAttribute(L"clsid", L"{11111111-2222-3333-4444-555555555555}", TRUE);
    EXPECT_FALSE(control->IsCreated());
    control->SetControlRect(0, 0, 100, 50);
    EXPECT_TRUE(control->IsCreated());
}

TEST_F(DuiActiveXUiTest, FlashTagYieldsNoControlAndTheOtherTagsTheirClasses) {
    EXPECT_EQ(DuiSystem::CreateControlByName(L"flash", m_dialog->GetSafeHwnd(), m_dialog), nullptr);
    for (const wchar_t* tag : {L"activex", L"webbrowser", L"mediaplayer"}) {
        std::unique_ptr<CControlBase> control(
            DuiSystem::CreateControlByName(tag, m_dialog->GetSafeHwnd(), m_dialog));
        ASSERT_NE(control, nullptr) << platform::ToUtf8(tag);
        EXPECT_EQ(CString(control->GetClassName()), CString(tag));
        // Each class answers to the base name as well as to its own tag.
        EXPECT_TRUE(control->IsClassName(L"activex"));
    }
}

TEST_F(DuiActiveXUiTest, WithoutAnEngineTheMediaPlayerCannotPlay) {
    auto player = Make<CDuiMediaPlayer>();
    player->SetAttribute(L"url", L"clip.wav", TRUE);
    player->SetControlRect(10, 10, 210, 110);
    EXPECT_TRUE(player->IsCreated());
    // The player object exists even though it cannot play, so callers get E_FAIL from it and not a
    // null pointer.
    ASSERT_NE(player->GetPlayer(), nullptr);
    EXPECT_EQ(player->GetPlayer()->SetURL(L"clip.wav"), E_FAIL);
    EXPECT_TRUE(player->GetPlayer()->GetURL().IsEmpty());
    EXPECT_EQ(player->Navigate(L"clip.wav"), 0);
    player->SetWindowVisible(FALSE);
    EXPECT_FALSE(player->GetPlayer()->IsPlayerVisible());
}

TEST_F(DuiActiveXUiTest, MediaAddressesResolveAgainstTheProgramFolder) {
    const CString folder = DuiSystem::GetExePath();
    struct Case {
        const wchar_t* value;
        CString resolved;
    };
    // Only a bare name with an extension gets the folder in front: "clip.wav" does, while "clip"
    // stays as it is. Full addresses and absolute paths pass through unchanged, and an unknown
    // skin name gives an empty string.
    const Case cases[] = {
        {L"clip.wav", folder + L"clip.wav"},
        {L"clip", L"clip"},
        {L"https://a.test/clip.wav", L"https://a.test/clip.wav"},
        {L"/media/clip.wav", L"/media/clip.wav"},
        {L"skin:NO_SUCH_SKIN", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.value));
        EXPECT_EQ(CDuiActiveX::ResolveMediaPath(c.value), c.resolved);
    }
}

TEST_F(DuiActiveXUiTest, WithoutAnEngineTheWebBrowserCannotShowAPage) {
    auto browser = Make<CDuiWebBrowserCtrl>();
    // Before creation the result is -1. After SetControlRect the same call is only required not to
    // be S_OK.
    EXPECT_EQ(browser->Navigate(L"https://a.test/"), -1);
    browser->SetAttribute(L"url", L"file://page.html", TRUE);
    browser->SetControlRect(10, 10, 210, 110);
    EXPECT_TRUE(browser->IsCreated());
    // No clsid attribute was given, so the class supplies this one itself.
    EXPECT_EQ(StringFromCLSID(browser->GetClsid()), CString(L"{8856F961-340A-11D0-A96B-00C04FD705A2}"));
    ASSERT_NE(browser->GetBrowser(), nullptr);
    EXPECT_NE(browser->Navigate(L"https://a.test/"), S_OK);
    EXPECT_TRUE(browser->GetBrowser()->GetLocationURL().IsEmpty());
    EXPECT_TRUE(browser->EnableEvent(L"invoke"));
    EXPECT_FALSE(browser->EnableEvent(L"no-such-event"));
}

// Each player hosts a real window: making one more looks up no more windows
// with many players held than with a few, so that a process holding many
// windows makes the next as fast as its first ones.
TEST_F(DuiActiveXUiTest, APlayerWindowCostsTheSameWhateverWindowsTheProcessHolds) {
    constexpr int kBatch = 32;
    std::vector<std::unique_ptr<CDuiMediaPlayer>> held;
    // Window lookups per player of a batch made with `count` players held.
    auto lookupsPerPlayerHolding = [&](std::size_t count) {
        // Topping up happens before the counter is read, so these players are not measured.
        while (held.size() < count) {
            held.push_back(Make<CDuiMediaPlayer>());
            held.back()->SetControlRect(0, 0, 6, 6);
        }
        const std::uint64_t before = platform::WindowLookupsMade();
        for (int i = 0; i < kBatch; ++i) {
            held.push_back(Make<CDuiMediaPlayer>());
            held.back()->SetControlRect(0, 0, 6, 6);
            // Shows that the counted work really produced a window for each player.
            EXPECT_NE(held.back()->GetHostedWindow(), nullptr);
        }
        return static_cast<double>(platform::WindowLookupsMade() - before) / kBatch;
    };
    // The smaller count must go first, since held only grows. This call measures players 33 to 64,
    // and the next fills up to 512 and measures the 32 after that.
    const double few = lookupsPerPlayerHolding(kBatch);
    const double many = lookupsPerPlayerHolding(16 * kBatch);
    // The margin allows half as many lookups again: if few were 4, many would have to stay below
    // 6.
    EXPECT_LT(many, few * 1.5) << "few " << few << ", many " << many;
}

}  // namespace
