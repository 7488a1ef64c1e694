// A dialog naming many large pictures, each drawn small, holds decoded
// pixels within the process's budget however many pictures it names, and
// shows the pixels it shows when every picture is kept; once shown, its
// pictures are not decoded again by a resize or a second window.

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdiplus/DecodedPicture.h"
#include "platform/string/Encoding.h"
#include "support/ContainerDialogTest.h"
#include "support/MadeUpImages.h"
#include "ui/toolkit/DrawingBudget.h"
#include "ui/toolkit/DuiSystem.h"

using platform::gdiplus::DecodedPixelBytes;
using platform::gdiplus::ScopedDecodedPixelBudget;

namespace {

constexpr int kLargePictures = 64;
constexpr int kLargeSide = 512;  // 1 MB of pixels each
constexpr std::size_t kLargeBytes = std::size_t{kLargeSide} * kLargeSide * 4;

std::uint32_t LargeColour(int i) {
    return 0xFF000000u | static_cast<std::uint32_t>(i * 0x03070Bu + 0x204060u);
}

std::size_t HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

class DecodedPictureUiTest : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        for (int i = 0; i < kLargePictures; ++i) {
            WriteFile("skins/large" + std::to_string(i) + ".png",
                      test::AsString(test::MakeSolidPng(kLargeSide, kLargeSide, LargeColour(i))));
        }
    }
    // Each picture drawn 10 x 10 in a cell of its own, eight to a row; with
    // `twoSizes`, shrunk into it, then every one again shrunk to 8 x 8 over
    // its first draw (each picture's second size drawn after all the
    // others' first).
    CDlgBase* OpenLargePictures(bool twoSizes = false) {
        std::wstring body;
        for (int size = 0; size < (twoSizes ? 2 : 1); ++size) {
            const int side = size == 0 ? 10 : 8;
            for (int i = 0; i < kLargePictures; ++i) {
                const int x = (i % 8) * 12;
                const int y = (i / 8) * 12;
                body += L"<img name=\"p" + std::to_wstring(size * kLargePictures + i) + L"\" pos=\"" +
                        std::to_wstring(x) + L"," + std::to_wstring(y) + L"," + std::to_wstring(x + side) +
                        L"," + std::to_wstring(y + side) + L"\"" + (twoSizes ? L" mode=\"extrude\"" : L"") +
                        L" image=\"skins\\large" + std::to_wstring(i) + L".png\"/>";
            }
        }
        return OpenDialog(L"<dlg width=\"100\" height=\"100\"><body>" + body + L"</body></dlg>");
    }
    void CloseDialog() {
        DuiSystem::RemoveDuiDialog(m_dialog);
        Display().RunUntilIdle();
        m_dialog = nullptr;
    }
};

TEST_F(DecodedPictureUiTest, ManyLargePicturesShownHoldNoMoreThanTheBudgetAndShowTheSamePixels) {
    platform::Surface kept;
    {
        const ScopedDecodedPixelBudget ample(std::size_t{1} << 30);
        ASSERT_NE(OpenLargePictures(), nullptr);
        kept = Picture();
        CloseDialog();
    }
    ASSERT_FALSE(kept.IsEmpty());
    EXPECT_EQ(kept.Pixel(5, 5), LargeColour(0));
    EXPECT_EQ(kept.Pixel(7 * 12 + 5, 7 * 12 + 5), LargeColour(63));

    // Four pictures' worth: the 64 named hold 64 MB decoded.
    constexpr std::size_t kBudget = 4 * kLargeBytes;
    const ScopedDecodedPixelBudget budget(kBudget);
    const std::size_t heapBefore = HeapInUse();
    ASSERT_NE(OpenLargePictures(), nullptr);
    const platform::Surface shown = Picture();
    const std::size_t heapAfter = HeapInUse();
    const std::size_t held = heapAfter > heapBefore ? heapAfter - heapBefore : 0;
    EXPECT_LE(DecodedPixelBytes(), kBudget);
    // The budget, the picture read last and the dialog itself.
    EXPECT_LE(held, kBudget + kLargeBytes + (std::size_t{4} << 20));
    ASSERT_EQ(shown.Width(), kept.Width());
    ASSERT_EQ(shown.Height(), kept.Height());
    EXPECT_EQ(
        std::memcmp(shown.Data(), kept.Data(), static_cast<std::size_t>(shown.Stride()) * shown.Height()), 0);
}

// A load and its first paint decode each picture once, whether the budget
// holds them all or only a few (the others are decoded for their draw, not
// at the load as well), and whether a picture the budget cannot hold is
// drawn at one size or at several with other pictures drawn between; and
// show the same pixels.
TEST_F(DecodedPictureUiTest, ALoadAndItsFirstPaintDecodeEachPictureOnce) {
    struct Case {
        const char* name;
        std::size_t budget;
        bool twoSizes;
    };
    const Case cases[] = {
        {"all within the budget", std::size_t{1} << 30, false},
        {"four of 64 within the budget", 4 * kLargeBytes, false},
        {"four of 64 within the budget, each drawn at two sizes", 4 * kLargeBytes, true},
    };
    for (const Case& row : cases) {
        const ScopedDecodedPixelBudget budget(row.budget);
        // Drawn at two sizes, these pictures are drawn as the largest ones
        // are: through copies as drawn.
        std::optional<platform::gdiplus::ScopedDrawnCopyLeastBytes> copies;
        if (row.twoSizes) {
            copies.emplace(kLargeBytes);
        }
        const std::uint64_t before = platform::gdiplus::PictureDecodeCount();
        ASSERT_NE(OpenLargePictures(row.twoSizes), nullptr) << row.name;
        const platform::Surface shown = Picture();
        EXPECT_EQ(platform::gdiplus::PictureDecodeCount() - before, std::uint64_t{kLargePictures})
            << row.name;
        EXPECT_EQ(shown.Pixel(5, 5), LargeColour(0)) << row.name;
        EXPECT_EQ(shown.Pixel(7 * 12 + 5, 7 * 12 + 5), LargeColour(63)) << row.name;
        CloseDialog();
    }
}

// A picture the load decoded stays for the paint that follows it, though
// the first control naming it is covered and drawn by none, and the paint
// decodes other pictures before it reaches a later control naming it: the
// paint uses once what finds no room rather than letting go of what the
// load left for it. Whether the pictures are drawn through copies as drawn
// or not, each is decoded once over the load and its first paint.
TEST_F(DecodedPictureUiTest, APictureTheLoadDecodedIsNotDecodedAgainByItsFirstPaint) {
    struct Case {
        const char* name;
        bool throughCopies;
    };
    const Case cases[] = {
        {"drawn from its pixels", false},
        {"drawn through copies as drawn", true},
    };
    // large0 under large3 (opaque, at its place, so not drawn), large1 and
    // large2 beside it, large0 again last: the budget holds the first two.
    const wchar_t* const kBody =
        L"<img name=\"under\" pos=\"0,0,20,20\" image=\"skins\\large0.png\"/>"
        L"<img name=\"second\" pos=\"24,0,44,20\" image=\"skins\\large1.png\"/>"
        L"<img name=\"third\" pos=\"48,0,68,20\" image=\"skins\\large2.png\"/>"
        L"<img name=\"cover\" pos=\"0,0,20,20\" image=\"skins\\large3.png\"/>"
        L"<img name=\"again\" pos=\"72,0,92,20\" image=\"skins\\large0.png\"/>";
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const ScopedDecodedPixelBudget budget(2 * kLargeBytes);
        std::optional<platform::gdiplus::ScopedDrawnCopyLeastBytes> copies;
        if (row.throughCopies) {
            copies.emplace(kLargeBytes);
        }
        const std::uint64_t before = platform::gdiplus::PictureDecodeCount();
        ASSERT_NE(
            OpenDialog(std::wstring(L"<dlg width=\"100\" height=\"40\"><body>") + kBody + L"</body></dlg>"),
            nullptr);
        const platform::Surface shown = Picture();
        EXPECT_EQ(platform::gdiplus::PictureDecodeCount() - before, 4u);
        EXPECT_EQ(shown.Pixel(10, 10), LargeColour(3));
        EXPECT_EQ(shown.Pixel(34, 10), LargeColour(1));
        EXPECT_EQ(shown.Pixel(58, 10), LargeColour(2));
        EXPECT_EQ(shown.Pixel(82, 10), LargeColour(0));
        CloseDialog();
    }
}

// Icons past the budget are outlined at the load from the headers of the
// entry decoded first, as picture files are, so that the paint that follows
// decodes each once rather than the load decoding it to learn its size and
// letting it go; the paint shows that entry.
TEST_F(DecodedPictureUiTest, IconsPastTheBudgetAreDecodedOnceByALoadAndItsFirstPaint) {
    constexpr int kSide = 256;
    const struct {
        const char* name;
        bool twoEntries;  // a smaller entry of another colour first in the file
    } cases[] = {{"one entry", false}, {"two entries", true}};
    constexpr int kIcons = 4;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::wstring body;
        for (int i = 0; i < kIcons; ++i) {
            std::vector<std::pair<int, test::Bytes>> entries;
            if (row.twoEntries) {
                entries.emplace_back(32, test::MakeSolidPng(32, 32, LargeColour(40 + i)));
            }
            entries.emplace_back(kSide, test::MakeSolidPng(kSide, kSide, LargeColour(i)));
            const std::string name =
                "icon" + std::to_string(row.twoEntries) + "_" + std::to_string(i) + ".ico";
            WriteFile("skins/" + name, test::AsString(test::MakeIco(entries)));
            const int x = i * 24;
            body += L"<img name=\"i" + std::to_wstring(i) + L"\" pos=\"" + std::to_wstring(x) + L",0," +
                    std::to_wstring(x + 20) + L",20\" image=\"skins\\" + platform::FromUtf8(name) + L"\"/>";
        }
        // The budget holds one icon's pixels.
        const ScopedDecodedPixelBudget budget(std::size_t{kSide} * kSide * 4);
        const std::uint64_t before = platform::gdiplus::PictureDecodeCount();
        ASSERT_NE(OpenDialog(L"<dlg width=\"100\" height=\"40\"><body>" + body + L"</body></dlg>"), nullptr);
        const platform::Surface shown = Picture();
        EXPECT_EQ(platform::gdiplus::PictureDecodeCount() - before, std::uint64_t{kIcons});
        for (int i = 0; i < kIcons; ++i) {
            EXPECT_EQ(shown.Pixel(i * 24 + 10, 10), LargeColour(i)) << i;
        }
        CloseDialog();
    }
}

// Pictures the budget lets go, drawn at the sizes a dialog shows them, are
// not decoded again when the dialog grows or when a second window shows
// them, and show what they show when every picture is kept.
TEST_F(DecodedPictureUiTest, PicturesShownOnceAreNotDecodedAgainByAResizeOrASecondWindow) {
    constexpr int kPictures = 8;
    constexpr int kSide = 64;
    for (int i = 0; i < kPictures; ++i) {
        WriteFile("skins/small" + std::to_string(i) + ".png",
                  test::AsString(test::MakePng(kSide, kSide, [i](int x, int y) -> std::uint32_t {
                      return 0xFF000000u | static_cast<std::uint32_t>(x * 4) << 16 |
                             static_cast<std::uint32_t>(y * 4) << 8 | static_cast<std::uint32_t>(i * 30);
                  })));
    }
    // Half drawn whole size and cut by the control, half shrunk into it.
    std::wstring body;
    for (int i = 0; i < kPictures; ++i) {
        const int x = i * 12;
        body += L"<img name=\"s" + std::to_wstring(i) + L"\" pos=\"" + std::to_wstring(x) + L",0," +
                std::to_wstring(x + 10) + L",10\" mode=\"" + (i % 2 == 0 ? L"normal" : L"extrude") +
                L"\" image=\"skins\\small" + std::to_wstring(i) + L".png\"/>";
    }
    const std::wstring layout = L"<dlg width=\"100\" height=\"40\"><body>" + body + L"</body></dlg>";
    const auto sameTopRows = [](const platform::Surface& shown, const platform::Surface& kept) {
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 96; ++x) {
                if (shown.Pixel(x, y) != kept.Pixel(x, y)) {
                    return false;
                }
            }
        }
        return true;
    };
    // These pictures are drawn as the largest ones are.
    const platform::gdiplus::ScopedDrawnCopyLeastBytes copies(std::size_t{kSide} * kSide * 4);
    platform::Surface kept;
    {
        const ScopedDecodedPixelBudget ample(std::size_t{1} << 30);
        ASSERT_NE(OpenDialog(layout), nullptr);
        kept = Picture();
        CloseDialog();
    }
    // One picture's pixels.
    const ScopedDecodedPixelBudget budget(std::size_t{kSide} * kSide * 4);
    CDlgBase* first = OpenDialog(layout);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(sameTopRows(Picture(), kept));
    const std::uint64_t decodes = platform::gdiplus::PictureDecodeCount();

    ::SetWindowPos(first->GetSafeHwnd(), nullptr, 0, 0, 140, 60, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(sameTopRows(Picture(), kept)) << "resized";
    EXPECT_EQ(platform::gdiplus::PictureDecodeCount(), decodes) << "resized";

    ASSERT_NE(OpenDialog(layout), nullptr);
    EXPECT_TRUE(sameTopRows(Picture(), kept)) << "second window";
    EXPECT_EQ(platform::gdiplus::PictureDecodeCount(), decodes) << "second window";
    CloseDialog();
    DuiSystem::RemoveDuiDialog(first);
    Display().RunUntilIdle();
}

// A window repainted unchanged decodes nothing while the copies of its
// pictures as drawn fit their bound, however few pictures the decoded
// budget holds; past every bound, what a paint read first stays for the
// next one and only the rest is decoded again (bounds that cycle decode
// every picture drawn at every paint). Eight pictures the window keeps
// drawn need nothing at a repaint.
// Without the many large pictures of the fixture above.
class DecodedPictureRepaintUiTest : public testsupport::ContainerDialogTest {
protected:
    void CloseDialog() {
        DuiSystem::RemoveDuiDialog(m_dialog);
        Display().RunUntilIdle();
        m_dialog = nullptr;
    }
};

TEST_F(DecodedPictureRepaintUiTest, ARepaintOfAnUnchangedWindowDecodesOnlyWhatFindsNoRoom) {
    constexpr int kSide = 512;
    constexpr std::size_t kPictureBytes = std::size_t{kSide} * kSide * 4;
    constexpr std::size_t kCopyBytes = std::size_t{256} * 250 * 4;
    struct Case {
        const char* name;
        int pictures;
        std::size_t copyBound;
        int decodedPictures;
        std::uint64_t mostDecodes;  // at a repaint
    };
    const Case cases[] = {
        // Four drawn at a repaint, room for their copies and one picture.
        {"copies within their bound", 12, 4 * kCopyBytes, 1, 0},
        // Twelve drawn; room for the copies of four and the pixels of two.
        {"past both bounds", 20, 4 * kCopyBytes, 2, 20 - 8 - 4 - 2},
    };
    const platform::gdiplus::ScopedDrawnCopyLeastBytes drawnFromCopies(kPictureBytes);
    // Files of their own (each a picture of its own), two colours of bytes.
    const std::string lower = test::AsString(test::MakeSolidPng(kSide, kSide, LargeColour(0)));
    const std::string top = test::AsString(test::MakeSolidPng(kSide, kSide, LargeColour(1)));
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring body;
        for (int i = 0; i < c.pictures; ++i) {
            const std::string name = "wide" + std::to_string(round) + "_" + std::to_string(i);
            WriteFile("skins/" + name + ".png", i + 1 == c.pictures ? top : lower);
            // Each a column narrower than the one before: none covers another,
            // so every one is drawn.
            body += L"<img name=\"w" + std::to_wstring(i) + L"\" pos=\"0,0," + std::to_wstring(256 - i) +
                    L",250\" image=\"skins\\" + platform::FromUtf8(name) + L".png\"/>";
        }
        const platform::gdiplus::ScopedDrawnCopyBudget copyBound(c.copyBound);
        const ScopedDecodedPixelBudget decoded(c.decodedPictures * kPictureBytes);
        const CDrawingBudget::ScopedNoLeastForTesting eightWindows;
        ASSERT_NE(OpenDialog(L"<dlg width=\"256\" height=\"250\"><body>" + body + L"</body></dlg>"), nullptr);
        const HWND window = m_dialog->GetSafeHwnd();
        // Two repaints settle what each bound keeps.
        for (int paint = 0; paint < 2; ++paint) {
            ::InvalidateRect(window, nullptr, FALSE);
            ::UpdateWindow(window);
        }
        const std::uint64_t before = platform::gdiplus::PictureDecodeCount();
        ::InvalidateRect(window, nullptr, FALSE);
        ::UpdateWindow(window);
        EXPECT_LE(platform::gdiplus::PictureDecodeCount() - before, c.mostDecodes);
        EXPECT_EQ(Picture().Pixel(128, 125), LargeColour(1));
        CloseDialog();
        ++round;
    }
}

}  // namespace
