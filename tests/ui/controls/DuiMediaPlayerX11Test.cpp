// The media player on the web engine's media playback under a private Xvfb
// (the dialog on the headless display): a sound file of the program folder
// opens in the player's window as the engine's media page, hiding the
// control makes the player invisible, and a new address closes the last.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/mfc/HtmlView.h"
#include "platform/window/Window.h"
#include "support/WebControlDialogTest.h"
#include "support/WebEngineX11.h"
#include "ui/controls/DuiMediaPlayer.h"

namespace {

using testsupport::WebEngineX11;

// Half a second of a 440 Hz tone: 8 kHz, 16-bit, mono PCM.
std::string ToneWav() {
    constexpr std::uint32_t kRate = 8000;
    constexpr std::uint32_t kSamples = kRate / 2;
    std::string data;
    for (std::uint32_t i = 0; i < kSamples; ++i) {
        const auto sample = static_cast<std::int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * i / kRate));
        data.push_back(static_cast<char>(sample & 0xff));
        data.push_back(static_cast<char>((sample >> 8) & 0xff));
    }
    auto u32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    auto u16 = [](std::uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
    return "RIFF" + u32(36 + static_cast<std::uint32_t>(data.size())) + "WAVE" + "fmt " + u32(16) + u16(1) +
           u16(1) + u32(kRate) + u32(kRate * 2) + u16(2) + u16(16) + "data" +
           u32(static_cast<std::uint32_t>(data.size())) + data;
}

class DuiMediaPlayerX11Test : public testsupport::WebControlDialogTest {
protected:
    void SetUp() override {
        WebControlDialogTest::SetUp();
        if (!Ready()) {
            return;
        }
        OpenWebDialog(LR"(<mediaplayer name="mp" pos="20,30,340,270"/>)");
        ASSERT_FALSE(HasFatalFailure());
        m_player = FindAs<CDuiMediaPlayer>(L"mp");
        ASSERT_NE(m_player, nullptr);
        ASSERT_NE(m_player->GetPlayer(), nullptr);
    }

    CHtmlView* Page() const {
        HWND host = m_player->GetHostedWindow();
        HWND page = host != nullptr ? ::GetWindow(host, GW_CHILD) : nullptr;
        return dynamic_cast<CHtmlView*>(CWnd::FromHandlePermanent(page));
    }
    void TickEngine() override {
        if (CHtmlView* page = Page()) {
            page->SendMessage(WM_TIMER, CHtmlView::kEngineTimerId);
        }
    }
    CDuiMediaPlayer* m_player = nullptr;
};

TEST_F(DuiMediaPlayerX11Test, ASoundFileOpensInThePlayerAndHidingMakesItInvisible) {
    const std::wstring clip = m_pages.WritePage("tone.wav", ToneWav());
    ASSERT_NE(Page(), nullptr);
    EXPECT_EQ(m_player->SetAttribute(L"url", CString(clip.c_str()), FALSE), 0);
    EXPECT_EQ(m_player->GetPlayer()->GetURL(), CString(clip.c_str()));
    ASSERT_TRUE(
        WaitFor([&] { return std::wstring(Page()->GetLocationURL().GetString()) == L"file://" + clip; }));
    // The engine's media page (its grey ground) replaces the white start.
    ASSERT_TRUE(WaitFor([&] {
        const auto& pixels = Page()->GetPixels();
        for (std::uint32_t pixel : pixels) {
            if ((pixel & 0xffffff) != 0xffffff) {
                return true;
            }
        }
        return false;
    }));
    testsupport::WritePng("activex-mediaplayer", Page()->GetPixels(), Page()->GetPixelWidth(),
                          Page()->GetPixelHeight());

    m_player->SetWindowVisible(FALSE);
    EXPECT_FALSE(m_player->GetPlayer()->IsPlayerVisible());
    EXPECT_FALSE(::IsWindowVisible(Page()->GetSafeHwnd()));
    m_player->SetWindowVisible(TRUE);
    EXPECT_TRUE(m_player->GetPlayer()->IsPlayerVisible());

    EXPECT_EQ(m_player->Navigate(L""), 0);
    EXPECT_TRUE(m_player->GetPlayer()->GetURL().IsEmpty());
    EXPECT_TRUE(WaitFor([&] { return Page()->GetLocationURL() == L"about:blank"; }));
}

}  // namespace
