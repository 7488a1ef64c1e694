// Whether a control's picture is drawn into the very pixels it reads its
// background from: only then does it blend over black in place. Pictures
// elsewhere in memory, however near, are separate.

#include <gtest/gtest.h>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/WinGdi.h"
#include "ui/controls/ShownPicture.h"

namespace {

// A memory DC whose bitmap lies over the part of another DC's pixels.
class DcOverPart {
public:
    DcOverPart(HDC whole, const RECT& part) : m_dc(::CreateCompatibleDC(whole)) {
        m_bitmap = platform::gdi::CreateBitmapOverDC(whole, part);
        m_previous = ::SelectObject(m_dc, m_bitmap);
    }
    ~DcOverPart() {
        ::SelectObject(m_dc, m_previous);
        ::DeleteObject(m_bitmap);
        ::DeleteDC(m_dc);
    }
    DcOverPart(const DcOverPart&) = delete;
    DcOverPart& operator=(const DcOverPart&) = delete;
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
};

TEST(ShownPictureTest, DrawsIntoSourceOnlyWhenItsPixelsAreTheSources) {
    const HDC screen = ::CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 100, 60);
    const HGDIOBJ previous = ::SelectObject(screen, bitmap);
    struct Case {
        const char* name;
        RECT source;
        RECT destination;
        bool into;
    };
    const Case cases[] = {
        {"the same part", {10, 10, 40, 30}, {10, 10, 40, 30}, true},
        {"a part inside the source", {10, 10, 40, 30}, {20, 15, 30, 25}, true},
        {"its last row's last pixel", {10, 10, 40, 30}, {39, 29, 40, 30}, true},
        // Past the last row's own pixels, within a stride of them: another
        // picture's memory.
        {"right of its last row", {10, 10, 40, 30}, {60, 29, 90, 40}, false},
        {"right of its first row", {10, 10, 40, 30}, {50, 10, 60, 20}, false},
        {"below it", {10, 10, 40, 30}, {10, 30, 40, 50}, false},
        {"above it", {10, 10, 40, 30}, {10, 0, 40, 10}, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const DcOverPart source(screen, row.source);
        const DcOverPart destination(screen, row.destination);
        EXPECT_EQ(shownpicture::DrawsIntoSource(destination.Get(), source.Get()), row.into);
    }
    ::SelectObject(screen, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(screen);
}

}  // namespace
