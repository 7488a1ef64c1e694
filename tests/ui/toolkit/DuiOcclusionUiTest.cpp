// A paint leaves undrawn a picture that a later opaque one covers: a window
// stacking large pictures decodes nothing for the ones it cannot show, at a
// repaint or in a second window. Only a certain cover counts: where the
// later picture is not opaque, is hidden or leaves part of the place
// undrawn, what lies beneath still shows.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/gdiplus/DecodedPicture.h"
#include "support/ContainerDialogTest.h"
#include "support/MadeUpImages.h"
#include "ui/toolkit/DrawingBudget.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;

class DuiOcclusionUiTest : public testsupport::ContainerDialogTest {
protected:
    void Close(CDlgBase* dialog) {
        DuiSystem::RemoveDuiDialog(dialog);
        Display().RunUntilIdle();
        if (dialog == m_dialog) {
            m_dialog = nullptr;
        }
    }
};

// Eight large pictures of their own at one place, the last on top. Every
// bound holds one picture's worth and no control keeps a picture, so each
// picture drawn reads its pixels or its copy as drawn: drawing the seven
// beneath decoded six of them again at every paint.
TEST_F(DuiOcclusionUiTest, PicturesAnOpaqueOneCoversAreNotDecodedAtARepaintOrForASecondWindow) {
    constexpr int kPictures = 8;
    constexpr int kSide = 512;
    constexpr std::size_t kPictureBytes = std::size_t{kSide} * kSide * 4;
    std::wstring body;
    for (int i = 0; i < kPictures; ++i) {
        const std::uint32_t colour = 0xFF000000u | static_cast<std::uint32_t>(0x102030 * (i + 1));
        WriteFile("skins/stack" + std::to_string(i) + ".png",
                  test::AsString(test::MakeSolidPng(kSide, kSide, colour)));
        body += L"<img name=\"s" + std::to_wstring(i) + L"\" pos=\"0,0,256,250\" image=\"skins\\stack" +
                std::to_wstring(i) + L".png\"/>";
    }
    const std::wstring layout = L"<dlg width=\"256\" height=\"250\"><body>" + body + L"</body></dlg>";
    const platform::gdiplus::ScopedDrawnCopyLeastBytes drawnFromCopies(kPictureBytes);
    const platform::gdiplus::ScopedDrawnCopyBudget copyBound(std::size_t{256} * 250 * 4);
    const platform::gdiplus::ScopedDecodedPixelBudget decodedBound(kPictureBytes);
    const CDrawingBudget::ScopedLimitForTesting nothingKept(0);

    CDlgBase* first = OpenDialog(layout);
    ASSERT_NE(first, nullptr);
    const HWND window = first->GetSafeHwnd();
    ::InvalidateRect(window, nullptr, FALSE);
    ::UpdateWindow(window);
    std::uint64_t before = platform::gdiplus::PictureDecodeCount();
    ::InvalidateRect(window, nullptr, FALSE);
    ::UpdateWindow(window);
    EXPECT_EQ(platform::gdiplus::PictureDecodeCount() - before, 0u) << "repaint";
    EXPECT_EQ(Picture().Pixel(128, 125), 0xFF000000u | 0x102030u * kPictures);

    before = platform::gdiplus::PictureDecodeCount();
    CDlgBase* second = OpenDialog(layout);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(platform::gdiplus::PictureDecodeCount() - before, 0u) << "second window";
    EXPECT_EQ(Picture().Pixel(128, 125), 0xFF000000u | 0x102030u * kPictures);
    Close(second);
    Close(first);
}

TEST_F(DuiOcclusionUiTest, WhatACoverDoesNotCoverForCertainStillShows) {
    constexpr int kSide = 64;
    WriteFile("skins/red.png", test::AsString(test::MakeSolidPng(kSide, kSide, kRed)));
    WriteFile("skins/blue.png", test::AsString(test::MakeSolidPng(kSide, kSide, kBlue)));
    WriteFile("skins/small.png", test::AsString(test::MakeSolidPng(kSide / 2, kSide / 2, kBlue)));
    WriteFile("skins/half.png", test::AsString(test::MakeSolidPng(kSide, kSide, 0x800000FFu)));
    WriteFile("skins/holed.png", test::AsString(test::MakePng(kSide, kSide, [](int x, int y) {
                  return x == 30 && y == 30 ? 0x000000FFu : kBlue;
              })));
    struct Case {
        const char* name;
        std::wstring cover;  // drawn after a red picture at 10,10,74,74
        int x;
        int y;
        bool showsRed;  // else the cover's blue, wholly or in part
    };
    const std::wstring red = L"<img name=\"under\" pos=\"10,10,74,74\" image=\"skins\\red.png\"/>";
    const Case cases[] = {
        {"an opaque cover", LR"(<img pos="10,10,74,74" image="skins\blue.png"/>)", 40, 40, false},
        {"an opaque cover tiled", LR"(<img pos="10,10,74,74" mode="tile" image="skins\small.png"/>)", 40, 40,
         false},
        {"a cover with one transparent pixel", LR"(<img pos="10,10,74,74" image="skins\holed.png"/>)", 40, 40,
         true},
        {"a half-transparent cover", LR"(<img pos="10,10,74,74" image="skins\half.png"/>)", 40, 40, true},
        {"a hidden cover", LR"(<img pos="10,10,74,74" show="0" image="skins\blue.png"/>)", 40, 40, true},
        {"a cover one pixel short", LR"(<img pos="11,10,74,74" image="skins\blue.png"/>)", 10, 40, true},
        {"a picture smaller than its control", LR"(<img pos="10,10,74,74" image="skins\small.png"/>)", 60, 60,
         true},
        {"a picture centred in a wider control",
         LR"(<img pos="10,10,78,74" align="center" image="skins\blue.png"/>)", 10, 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool inPanel : {false, true}) {
            SCOPED_TRACE(inPanel ? "in a panel" : "in the window");
            const std::wstring pair = red + c.cover;
            const std::wstring body = inPanel ? L"<div pos=\"0,0,120,100\">" + pair + L"</div>" : pair;
            ASSERT_NE(OpenDialog(L"<dlg width=\"120\" height=\"100\"><body>" + body + L"</body></dlg>"),
                      nullptr);
            const std::uint32_t shown = Picture().Pixel(c.x, c.y);
            if (c.showsRed) {
                // Red, or blue laid over red: the red shows through.
                EXPECT_GE((shown >> 16) & 0xFF, 0x70u) << std::hex << shown;
            } else {
                EXPECT_EQ(shown, kBlue) << std::hex << shown;
            }
            Close(m_dialog);
        }
    }
}

}  // namespace
