// Pictures drawn for one draw over scratch memory: each starts as a new
// compatible bitmap of its size would, two in use at once never share
// memory, a paint that did not need the memory gives it back, and however
// many are in use at once the thread holds no more than its figure, nor
// more than the process has room for, and what it holds is counted in what
// the process holds. A
// picture copied back where it came from is the target's own pixels where
// the target's clip lets all of it through.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/HeldMemory.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/WinGdi.h"
#include "ui/toolkit/ScratchPicture.h"

namespace {

// A 64 x 48 window-like target the pictures are compatible with.
class ScratchPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_target.CreateCompatibleDC(nullptr);
        m_targetBitmap.CreateCompatibleBitmap(&m_target, 64, 48);
        m_previous = m_target.SelectObject(static_cast<CGdiObject*>(&m_targetBitmap));
        // What earlier tests on this thread left goes back.
        CScratchPicture::BeginPaint();
        CScratchPicture::EndPaint();
    }
    void TearDown() override {
        m_target.SelectObject(m_previous);
        CScratchPicture::BeginPaint();
        CScratchPicture::EndPaint();
    }

    static std::vector<std::uint32_t> Pixels(CBitmap& bitmap) {
        BITMAP info{};
        bitmap.GetBitmap(&info);
        BITMAPINFO header{};
        header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        header.bmiHeader.biWidth = info.bmWidth;
        header.bmiHeader.biHeight = -info.bmHeight;
        header.bmiHeader.biPlanes = 1;
        header.bmiHeader.biBitCount = 32;
        header.bmiHeader.biCompression = BI_RGB;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(info.bmWidth) * info.bmHeight);
        GetDIBits(nullptr, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &header,
                  DIB_RGB_COLORS);
        return pixels;
    }

    static void Fill(CDC& target, CBitmap& bitmap, COLORREF colour) {
        BITMAP info{};
        bitmap.GetBitmap(&info);
        CDC memory;
        memory.CreateCompatibleDC(&target);
        CGdiObject* previous = memory.SelectObject(static_cast<CGdiObject*>(&bitmap));
        memory.FillSolidRect(0, 0, info.bmWidth, info.bmHeight, colour);
        memory.SelectObject(previous);
    }

    CDC m_target;
    CBitmap m_targetBitmap;
    CGdiObject* m_previous = nullptr;
};

TEST_F(ScratchPictureTest, EachPictureStartsAsANewBitmapOfItsSizeWould) {
    struct Size {
        int width;
        int height;
    };
    // Drawn over, then smaller, wider, taller and the same again: each
    // reads as a new bitmap, whatever the one before left in the memory.
    const Size sizes[] = {{40, 30}, {17, 9}, {60, 5}, {3, 47}, {40, 30}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        CBitmap made;
        made.CreateCompatibleBitmap(&m_target, size.width, size.height);
        CScratchPicture lease;
        CBitmap scratch;
        ASSERT_TRUE(lease.MakeBitmap(scratch, m_target, size.width, size.height));
        BITMAP expected{};
        BITMAP actual{};
        ASSERT_EQ(made.GetBitmap(&expected), static_cast<int>(sizeof(BITMAP)));
        ASSERT_EQ(scratch.GetBitmap(&actual), static_cast<int>(sizeof(BITMAP)));
        EXPECT_EQ(actual.bmWidth, expected.bmWidth);
        EXPECT_EQ(actual.bmHeight, expected.bmHeight);
        EXPECT_EQ(actual.bmWidthBytes, expected.bmWidthBytes);
        EXPECT_EQ(actual.bmBitsPixel, expected.bmBitsPixel);
        EXPECT_EQ(actual.bmBits, expected.bmBits);
        EXPECT_EQ(Pixels(scratch), Pixels(made));
        Fill(m_target, scratch, RGB(200, 10, 10));
        scratch.DeleteObject();
    }
    // The memory grew to the largest picture and no further.
    EXPECT_EQ(CScratchPicture::GetHeldPixelsForTesting(), 40 * 30);
}

TEST_F(ScratchPictureTest, PicturesInUseAtOnceNeverShareMemory) {
    CScratchPicture outerLease;
    CBitmap outer;
    ASSERT_TRUE(outerLease.MakeBitmap(outer, m_target, 40, 30));
    Fill(m_target, outer, RGB(200, 10, 10));
    {
        // A child's picture drawn while its container's is in use.
        CScratchPicture innerLease;
        CBitmap inner;
        ASSERT_TRUE(innerLease.MakeBitmap(inner, m_target, 40, 30));
        EXPECT_EQ(Pixels(inner), std::vector<std::uint32_t>(40 * 30, 0xFF000000u));
        Fill(m_target, inner, RGB(10, 10, 200));
        inner.DeleteObject();
    }
    EXPECT_EQ(Pixels(outer), std::vector<std::uint32_t>(40 * 30, 0xFFC80A0Au));
    outer.DeleteObject();
    EXPECT_EQ(CScratchPicture::GetHeldPixelsForTesting(), 2 * 40 * 30);
}

TEST_F(ScratchPictureTest, APaintGivesBackWhatItDidNotNeed) {
    const auto draw = [this](int width, int height) {
        CScratchPicture lease;
        CBitmap bitmap;
        EXPECT_TRUE(lease.MakeBitmap(bitmap, m_target, width, height));
        bitmap.DeleteObject();
    };
    // Paints that need it keep reusing it.
    const std::uint64_t taken = CScratchPicture::GetTakenForTesting();
    for (int paint = 0; paint < 3; ++paint) {
        CScratchPicture::BeginPaint();
        draw(40, 30);
        draw(40, 30);
        CScratchPicture::EndPaint();
        EXPECT_EQ(CScratchPicture::GetHeldPixelsForTesting(), 40 * 30);
    }
    EXPECT_EQ(CScratchPicture::GetTakenForTesting() - taken, 6u);
    // A paint inside another ends nothing.
    CScratchPicture::BeginPaint();
    CScratchPicture::BeginPaint();
    CScratchPicture::EndPaint();
    EXPECT_EQ(CScratchPicture::GetHeldPixelsForTesting(), 40 * 30);
    CScratchPicture::EndPaint();
    // A paint that needed less than half of it, then none, gives it back.
    EXPECT_EQ(CScratchPicture::GetHeldPixelsForTesting(), 0);
    CScratchPicture::BeginPaint();
    draw(40, 30);
    CScratchPicture::EndPaint();
    CScratchPicture::BeginPaint();
    draw(10, 10);
    CScratchPicture::EndPaint();
    EXPECT_EQ(CScratchPicture::GetHeldPixelsForTesting(), 0);
}

TEST_F(ScratchPictureTest, APictureFarLargerThanItsTargetIsABitmapOfItsOwn) {
    const std::uint64_t taken = CScratchPicture::GetTakenForTesting();
    CScratchPicture lease;
    CBitmap bitmap;
    // Past four times the target and past the least cap (2^20 pixels).
    EXPECT_FALSE(lease.MakeBitmap(bitmap, m_target, 1100, 1000));
    BITMAP info{};
    ASSERT_EQ(bitmap.GetBitmap(&info), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(info.bmWidth, 1100);
    EXPECT_EQ(info.bmHeight, 1000);
    EXPECT_FALSE(lease.IsHeld());
    EXPECT_EQ(CScratchPicture::GetTakenForTesting(), taken);
    EXPECT_EQ(CScratchPicture::GetHeldPixelsForTesting(), 0);
    bitmap.DeleteObject();
    // No size a bitmap cannot have, as CreateCompatibleBitmap makes them.
    CBitmap empty;
    EXPECT_FALSE(lease.MakeBitmap(empty, m_target, 0, 5));
    ASSERT_EQ(empty.GetBitmap(&info), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
}

TEST_F(ScratchPictureTest, TheThreadHoldsNoMoreThanItsFigureHoweverDeepPicturesNest) {
    struct Nesting {
        const char* name;
        int side;   // of each square picture
        int count;  // in use at once, past the figure
        // Room the process has beside what it holds, in pixels; 0: its own bound.
        std::int64_t processRoom;
    };
    const Nesting rows[] = {
        {"many small", 128, static_cast<int>(CScratchPicture::kMostHeldPixels / (128 * 128)) + 8, 0},
        {"a few large", 1024, static_cast<int>(CScratchPicture::kMostHeldPixels / (1024 * 1024)) + 2, 0},
        {"a process short of room", 256, 8, 5 * 256 * 256},
    };
    for (const Nesting& row : rows) {
        SCOPED_TRACE(row.name);
        // Two paints that use none: the last row's buffers go back.
        for (int paint = 0; paint < 2; ++paint) {
            CScratchPicture::BeginPaint();
            CScratchPicture::EndPaint();
        }
        ASSERT_EQ(CScratchPicture::GetHeldPixelsForTesting(), 0);
        const std::size_t processHeld = platform::HeldMemoryBytes();
        std::optional<platform::ScopedHeldMemoryBound> bound;
        if (row.processRoom > 0) {
            bound.emplace(processHeld + static_cast<std::size_t>(row.processRoom) * 4);
        }
        const std::int64_t figure = row.processRoom > 0 ? row.processRoom : CScratchPicture::kMostHeldPixels;
        std::vector<CScratchPicture> leases(static_cast<std::size_t>(row.count));
        std::vector<CBitmap> bitmaps(static_cast<std::size_t>(row.count));
        int overScratch = 0;
        for (int i = 0; i < row.count; ++i) {
            CBitmap& bitmap = bitmaps[static_cast<std::size_t>(i)];
            overScratch +=
                leases[static_cast<std::size_t>(i)].MakeBitmap(bitmap, m_target, row.side, row.side) ? 1 : 0;
            BITMAP info{};
            ASSERT_EQ(bitmap.GetBitmap(&info), static_cast<int>(sizeof(BITMAP)));
            ASSERT_EQ(info.bmWidth, row.side);
            ASSERT_EQ(info.bmHeight, row.side);
            ASSERT_LE(CScratchPicture::GetHeldPixelsForTesting(), figure);
        }
        // The figure full, the rest drew over memory of their own; what the
        // scratch keeps is counted in what the process holds.
        EXPECT_EQ(std::int64_t{overScratch} * row.side * row.side, figure);
        EXPECT_EQ(platform::HeldMemoryBytes() - processHeld,
                  static_cast<std::size_t>(CScratchPicture::GetHeldPixelsForTesting()) * 4);
        EXPECT_EQ(Pixels(bitmaps.back()),
                  std::vector<std::uint32_t>(static_cast<std::size_t>(row.side) * row.side, 0xFF000000u));
        for (CBitmap& bitmap : bitmaps) {
            bitmap.DeleteObject();
        }
    }
    // Once those are done, one large picture finds room among the free buffers.
    CScratchPicture lease;
    CBitmap bitmap;
    EXPECT_TRUE(lease.MakeBitmap(bitmap, m_target, 1024, 1024));
    EXPECT_LE(CScratchPicture::GetHeldPixelsForTesting(), CScratchPicture::kMostHeldPixels);
    bitmap.DeleteObject();
}

TEST_F(ScratchPictureTest, APictureInPlaceIsTheTargetsOwnPixelsWhereItsClipLetsItAllThrough) {
    struct InPlace {
        const char* name;
        POINT origin;            // the target's viewport origin
        std::vector<RECT> clip;  // none: no clip region
        RECT part;               // logical coordinates
        bool inPlace;
    };
    const InPlace rows[] = {
        {"no clip", {0, 0}, {}, {10, 5, 50, 40}, true},
        {"the whole target", {0, 0}, {}, {0, 0, 64, 48}, true},
        {"a clip around it", {0, 0}, {{8, 4, 60, 44}}, {10, 5, 50, 40}, true},
        {"a viewport origin", {-7, 3}, {{0, 0, 64, 48}}, {12, 0, 60, 40}, true},
        {"a clip cutting it", {0, 0}, {{20, 4, 60, 44}}, {10, 5, 50, 40}, false},
        {"a clip of two rectangles", {0, 0}, {{0, 0, 30, 48}, {30, 0, 64, 20}}, {10, 5, 50, 40}, false},
    };
    for (const InPlace& row : rows) {
        SCOPED_TRACE(row.name);
        // A target whose every pixel differs.
        m_target.SelectClipRgn(nullptr);
        m_target.SetViewportOrg(0, 0);
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                m_target.SetPixel(x, y, RGB(x * 4, y * 5, 90));
            }
        }
        if (!row.clip.empty()) {
            CRgn clip;
            clip.CreateRectRgn(0, 0, 0, 0);
            for (const RECT& rect : row.clip) {
                CRgn piece;
                piece.CreateRectRgnIndirect(&rect);
                clip.CombineRgn(&clip, &piece, RGN_OR);
            }
            m_target.SelectClipRgn(&clip);
        }
        m_target.SetViewportOrg(row.origin.x, row.origin.y);
        const std::vector<std::uint32_t> before = Pixels(m_targetBitmap);
        const int width = row.part.right - row.part.left;
        const int height = row.part.bottom - row.part.top;
        CScratchPicture lease;
        CBitmap bitmap;
        EXPECT_EQ(lease.MakeInPlace(bitmap, m_target, row.part), row.inPlace);
        BITMAP info{};
        ASSERT_EQ(bitmap.GetBitmap(&info), static_cast<int>(sizeof(BITMAP)));
        EXPECT_EQ(info.bmWidth, width);
        EXPECT_EQ(info.bmHeight, height);
        std::vector<std::uint32_t> expected = before;
        if (row.inPlace) {
            // It holds what the target shows there, and what is drawn on it lands there.
            std::vector<std::uint32_t> part;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const int deviceX = row.part.left + row.origin.x + x;
                    const int deviceY = row.part.top + row.origin.y + y;
                    part.push_back(before[static_cast<std::size_t>(deviceY * 64 + deviceX)]);
                    expected[static_cast<std::size_t>(deviceY * 64 + deviceX)] = 0xFFC80A0Au;
                }
            }
            EXPECT_EQ(Pixels(bitmap), part);
            EXPECT_EQ(CScratchPicture::GetHeldPixelsForTesting(), 0);
        } else {
            EXPECT_EQ(Pixels(bitmap),
                      std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0xFF000000u));
        }
        Fill(m_target, bitmap, RGB(200, 10, 10));
        EXPECT_EQ(Pixels(m_targetBitmap), expected);
        bitmap.DeleteObject();
    }
    m_target.SelectClipRgn(nullptr);
    m_target.SetViewportOrg(0, 0);
}

}  // namespace
