// Painting: update regions, WM_PAINT and WM_ERASEBKGND, window DCs and the
// drawing layer's provider, surfaces composed with children, layering and
// regions, and capture to PNG.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/display/DeviceContextProvider.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"
#include "support/ColourProbes.h"
#include "support/HeadlessTest.h"

using testsupport::HeadlessTest;
using testsupport::kBlue;
using testsupport::kRed;
using testsupport::MessageLog;
using testsupport::Same;
using testsupport::TestWindow;

namespace {

// A window that paints one colour over its update rectangle and remembers
// what BeginPaint said.
struct PaintingWindow {
    // The handler captures this, so a PaintingWindow has to stay at one address for as long as its
    // window can get messages. The colour is captured by value.
    PaintingWindow(const std::string& name, MessageLog* log, COLORREF colour) : window(name, log) {
        window.SetHandler([this, colour](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            // Answering 0 here tells BeginPaint that the background was not erased. With
            // eraseHandled true the message falls through to nullopt below, as every message
            // without a branch of its own does.
            if (message == WM_ERASEBKGND && !eraseHandled) {
                return 0;  // not erased: BeginPaint reports it
            }
            if (message == WM_PAINT) {
                PAINTSTRUCT paint;
                BeginPaint(hwnd, &paint);
                // One entry goes into painted and one into erase for each WM_PAINT, so the two
                // lists stay in step and back() of both describes the latest paint.
                painted.push_back(paint.rcPaint);
                erase.push_back(paint.fErase != FALSE);
                platform::WindowDCTarget target;
                // The fill uses target.clip, which is in surface coordinates, rather than rcPaint,
                // which is in client coordinates. The two differ as soon as a window has a frame.
                if (platform::QueryWindowDC(paint.hdc, &target)) {
                    target.surface->FillColor(target.clip, colour);
                }
                // EndPaint ends the DC that BeginPaint gave, so the surface found through that DC
                // is filled before this call.
                EndPaint(hwnd, &paint);
                return 0;
            }
            return std::nullopt;
        });
    }
    TestWindow window;
    // Tests switch this to false after the first paint, so that the erase of the window's creation
    // still goes the ordinary way.
    bool eraseHandled = true;
    std::vector<RECT> painted;
    std::vector<bool> erase;
};

class PaintUiTest : public HeadlessTest {};

// Covers how update rectangles add up and are taken away. BeginPaint sends WM_NCPAINT and
// WM_ERASEBKGND from inside the WM_PAINT handler, which is why the log shows WM_PAINT ahead of
// both.
TEST_F(PaintUiTest, InvalidRectanglesGatherIntoOnePaintOfTheirBounds) {
    MessageLog log;
    PaintingWindow painter("w", &log, RGB(255, 0, 0));
    const HWND hwnd = painter.window.Create(WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 200, 100});
    Display().RunUntilIdle();
    ASSERT_EQ(painter.painted.size(), 1u);
    EXPECT_TRUE(Same(painter.painted[0], RECT{0, 0, 200, 100}));
    EXPECT_EQ(log.Sequence({WM_PAINT, WM_NCPAINT, WM_ERASEBKGND}),
              (std::vector<std::string>{"w:WM_PAINT", "w:WM_NCPAINT", "w:WM_ERASEBKGND"}));

    // Without clearing, the messages of the first paint would show up in the next sequence.
    log.Clear();
    const RECT first{10, 10, 20, 20};
    const RECT second{50, 60, 70, 80};
    // FALSE asks for no erase, so the paint below is expected without a WM_ERASEBKGND.
    InvalidateRect(hwnd, &first, FALSE);
    InvalidateRect(hwnd, &second, FALSE);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    // The bounds take the smallest left and top (10, 10) and the largest right and bottom (70,
    // 80), so the gap between the two rectangles counts as invalid too.
    EXPECT_TRUE(Same(update, RECT{10, 10, 70, 80}));
    Display().RunUntilIdle();
    EXPECT_EQ(log.Sequence({WM_PAINT, WM_ERASEBKGND}), (std::vector<std::string>{"w:WM_PAINT"}));
    EXPECT_TRUE(Same(painter.painted.back(), RECT{10, 10, 70, 80}));
    // BeginPaint validated the window, so no update rectangle is left.
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));

    // Part validated: what is left is painted; all validated: nothing.
    const RECT whole{0, 0, 100, 100};
    const RECT left{0, 0, 50, 100};
    InvalidateRect(hwnd, &whole, FALSE);
    // The validated part has the full height of the invalid one, so what is left is again a single
    // rectangle: {0,0,100,100} less {0,0,50,100} is {50,0,100,100}.
    ValidateRect(hwnd, &left);
    Display().RunUntilIdle();
    EXPECT_TRUE(Same(painter.painted.back(), RECT{50, 0, 100, 100}));
    // The number of paints is compared because painted.back() would look the same whether or not
    // another paint came.
    const std::size_t paints = painter.painted.size();
    InvalidateRect(hwnd, nullptr, FALSE);
    ValidateRect(hwnd, nullptr);
    Display().RunUntilIdle();
    EXPECT_EQ(painter.painted.size(), paints);
}

// Two paints follow with the handler refusing to erase: one invalidated with TRUE, where fErase
// comes back set, and one with FALSE, where no erase is sent at all.
TEST_F(PaintUiTest, EraseIsAskedOnlyWhenRequestedAndReportedWhenLeftUndone) {
    MessageLog log;
    PaintingWindow painter("w", &log, RGB(255, 0, 0));
    const HWND hwnd = painter.window.Create(WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 50, 50});
    Display().RunUntilIdle();
    painter.eraseHandled = false;
    log.Clear();
    InvalidateRect(hwnd, nullptr, TRUE);
    Display().RunUntilIdle();
    EXPECT_EQ(log.Count("w", WM_ERASEBKGND), 1);
    EXPECT_TRUE(painter.erase.back());  // the window has to erase itself
    InvalidateRect(hwnd, nullptr, FALSE);
    Display().RunUntilIdle();
    // The log was not cleared in between, so a count still at 1 means that the second paint sent
    // no further WM_ERASEBKGND.
    EXPECT_EQ(log.Count("w", WM_ERASEBKGND), 1);
    EXPECT_FALSE(painter.erase.back());
}

// Goes through the ways a paint can start: from the message loop, at once by UpdateWindow, and at
// once for a whole tree by RedrawWindow.
TEST_F(PaintUiTest, HiddenWindowsWaitUpdateWindowAndRedrawPaintAtOnce) {
    MessageLog log;
    PaintingWindow parent("parent", &log, RGB(255, 0, 0));
    PaintingWindow child("child", &log, RGB(0, 0, 255));
    const HWND parentHwnd = parent.window.Create(WS_POPUP, 0, RECT{0, 0, 100, 100});
    // The child has WS_VISIBLE itself but stays out of sight while its parent is hidden, so it
    // gets no paint before the parent is shown either.
    const HWND childHwnd = child.window.Create(WS_CHILD | WS_VISIBLE, 0, RECT{10, 10, 40, 40}, parentHwnd);
    InvalidateRect(parentHwnd, nullptr, TRUE);
    Display().RunUntilIdle();
    EXPECT_EQ(log.Count("parent", WM_PAINT), 0);  // not shown yet

    ShowWindow(parentHwnd, SW_SHOW);
    UpdateWindow(parentHwnd);  // paints before returning, the child not
    EXPECT_EQ(log.Count("parent", WM_PAINT), 1);
    EXPECT_EQ(log.Count("child", WM_PAINT), 0);
    Display().RunUntilIdle();
    EXPECT_EQ(log.Count("child", WM_PAINT), 1);

    log.Clear();
    // The loop is not run after this call, so the sequence shows that RDW_UPDATENOW painted both
    // windows before returning, the parent ahead of its child.
    RedrawWindow(parentHwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(log.Sequence({WM_PAINT}), (std::vector<std::string>{"parent:WM_PAINT", "child:WM_PAINT"}));

    // A rectangle in the parent's coordinates reaches the child in its own.
    const RECT area{20, 20, 30, 30};
    RedrawWindow(parentHwnd, &area, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // The child sits at (10, 10) in its parent, so {20,20,30,30} becomes {10,10,20,20} once that
    // offset is taken off.
    EXPECT_TRUE(Same(child.painted.back(), RECT{10, 10, 20, 20}));

    // An internal paint gives WM_PAINT with nothing to paint.
    RedrawWindow(childHwnd, nullptr, nullptr, RDW_INTERNALPAINT);
    Display().RunUntilIdle();
    EXPECT_TRUE(Same(child.painted.back(), RECT{0, 0, 0, 0}));
}

// Every message a thread takes asks whether one of its windows waits for a
// paint: while none does, the answer looks at no window, however many the
// process shows; a window that waits is still found and painted.
TEST_F(PaintUiTest, LookingForAWindowToPaintWalksNoWindowWhileNoneWaits) {
    MessageLog log;
    PaintingWindow parent("parent", &log, RGB(255, 0, 0));
    const HWND parentHwnd = parent.window.Create(WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 200, 200});
    // Each handler holds a pointer to its PaintingWindow. Keeping them behind unique_ptr lets the
    // vector grow without moving them.
    std::vector<std::unique_ptr<PaintingWindow>> children;
    // Tops the children up to count rather than adding count more: the first call makes 4, the
    // second 252 to reach 256. It then measures the window lookups of one peek.
    auto lookupsOfOnePeekShowing = [&](std::size_t count) {
        while (children.size() < count) {
            children.push_back(std::make_unique<PaintingWindow>("child", &log, RGB(0, 0, 255)));
            children.back()->window.Create(WS_CHILD | WS_VISIBLE, 0, RECT{0, 0, 4, 4}, parentHwnd);
        }
        // The new windows have to finish painting first, or the peek would find one waiting and
        // the count would measure something else.
        Display().RunUntilIdle();
        const std::uint64_t before = platform::WindowLookupsMade();
        MSG msg;
        // The filter admits WM_PAINT alone, and FALSE confirms that no window waited while the
        // lookups were counted.
        EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
        return platform::WindowLookupsMade() - before;
    };
    const std::uint64_t few = lookupsOfOnePeekShowing(4);
    const std::uint64_t many = lookupsOfOnePeekShowing(256);
    // Equality, not a rough bound: 252 more windows may not add a single lookup.
    EXPECT_EQ(many, few);

    log.Clear();
    InvalidateRect(children.back()->window.Handle(), nullptr, FALSE);
    Display().RunUntilIdle();
    // All 256 children log under the name "child", so a count of 1 means that one of them painted
    // and the others stayed quiet.
    EXPECT_EQ(log.Count("child", WM_PAINT), 1);
    EXPECT_EQ(log.Count("parent", WM_PAINT), 0);
}

// Reads the composed picture twice, from memory and from a PNG file, and expects the same colours
// at the same places.
TEST_F(PaintUiTest, CaptureComposesChildrenOverTheirParent) {
    MessageLog log;
    PaintingWindow parent("parent", &log, RGB(255, 0, 0));
    PaintingWindow child("child", &log, RGB(0, 0, 255));
    const HWND parentHwnd = parent.window.Create(WS_POPUP | WS_VISIBLE, 0, RECT{300, 300, 400, 380});
    child.window.Create(WS_CHILD | WS_VISIBLE, 0, RECT{10, 10, 40, 40}, parentHwnd);
    const platform::Surface picture = Display().Capture(parentHwnd);  // paints pending windows first
    // The picture has the window's size, 400-300 by 380-300, and its pixels count from the
    // window's corner rather than the screen's.
    ASSERT_EQ(picture.Width(), 100);
    ASSERT_EQ(picture.Height(), 80);
    EXPECT_EQ(picture.Pixel(5, 5), kRed);
    EXPECT_EQ(picture.Pixel(20, 20), kBlue);
    // Same row as the blue pixel, but x=45 lies past the child's right edge at 40, so the parent
    // shows again.
    EXPECT_EQ(picture.Pixel(45, 20), kRed);

    // The process id in the name keeps test runs going on at the same time from writing to one
    // another's picture.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("lumora-capture-" + std::to_string(::getpid()) + ".png"))
            .string();
    ASSERT_TRUE(Display().CaptureToPng(parentHwnd, path));
    cairo_surface_t* read = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(read), 100);
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(read));
    // Cairo gives the stride in bytes and may pad a row. Dividing by the 4 bytes of a pixel gives
    // the step between rows for a uint32_t pointer.
    const int stride = cairo_image_surface_get_stride(read) / 4;
    EXPECT_EQ(pixels[20 * stride + 20], kBlue);
    EXPECT_EQ(pixels[5 * stride + 5], kRed);
    // pixels points into this surface, so the surface goes after the last comparison.
    cairo_surface_destroy(read);
    std::filesystem::remove(path);
}

// One window goes through each way of hiding pixels in turn: no attributes yet, a colour key, a
// constant alpha and a region.
TEST_F(PaintUiTest, LayeredAlphaColourKeyAndRegionShowInTheCapture) {
    MessageLog log;
    PaintingWindow window("w", &log, RGB(255, 0, 255));
    // The window paints the very colour that is used as the key further down, so the key removes
    // the tested pixel.
    const HWND hwnd = window.window.Create(WS_POPUP | WS_VISIBLE, WS_EX_LAYERED, RECT{0, 0, 40, 40});
    // Not given a picture or attributes yet, a layered window shows nothing.
    EXPECT_EQ(Display().Capture(hwnd).Pixel(5, 5), 0u);

    SetLayeredWindowAttributes(hwnd, RGB(255, 0, 255), 255, LWA_COLORKEY);
    EXPECT_EQ(Display().Capture(hwnd).Pixel(5, 5), 0u);  // keyed away

    // LWA_ALPHA without LWA_COLORKEY drops the key set before, so the window's colour shows again,
    // at half strength.
    SetLayeredWindowAttributes(hwnd, 0, 128, LWA_ALPHA);
    const std::uint32_t half = Display().Capture(hwnd).Pixel(5, 5);
    EXPECT_EQ(platform::PixelAlpha(half), 128);

    // Back to full alpha, so that the region is the one thing left that can hide a pixel: (5, 5)
    // is inside it, (20, 20) is not.
    SetLayeredWindowAttributes(hwnd, 0, 255, LWA_ALPHA);
    platform::SetWindowRegionRects(hwnd, {RECT{0, 0, 10, 10}}, true);
    const platform::Surface clipped = Display().Capture(hwnd);
    EXPECT_EQ(platform::PixelAlpha(clipped.Pixel(5, 5)), 255);
    EXPECT_EQ(clipped.Pixel(20, 20), 0u);
}

// Compares a client DC with a whole-window DC on a window whose frame is 2 wide at the left and 3
// high at the top.
TEST_F(PaintUiTest, WindowDcsNameTheSurfaceOriginAndClip) {
    MessageLog log;
    TestWindow window("w", &log);
    window.SetHandler([](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_NCCALCSIZE) {
            // rgrc[0] is the structure's first member, so this also works when the message carries
            // a plain RECT. It comes in as the window rectangle and goes out as the client
            // rectangle.
            auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
            params->rgrc[0].left += 2;
            params->rgrc[0].top += 3;
            return 0;
        }
        return std::nullopt;
    });
    const HWND hwnd = window.Create(WS_POPUP, 0, RECT{0, 0, 50, 40});
    const HDC dc = GetDC(hwnd);
    platform::WindowDCTarget target;
    ASSERT_TRUE(platform::QueryWindowDC(dc, &target));
    EXPECT_EQ(target.surface, platform::GetWindowSurface(hwnd));
    EXPECT_EQ(target.origin.x, 2);
    EXPECT_EQ(target.origin.y, 3);
    // The clip is in surface coordinates: it starts at the client origin (2, 3) and runs to the
    // window's far corner (50, 40).
    EXPECT_TRUE(Same(target.clip, RECT{2, 3, 50, 40}));
    EXPECT_EQ(WindowFromDC(dc), hwnd);
    EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
    // After its release the handle names no window DC any more, so the query fails and a second
    // release returns 0.
    EXPECT_FALSE(platform::QueryWindowDC(dc, &target));
    EXPECT_EQ(ReleaseDC(hwnd, dc), 0);

    const HDC whole = GetWindowDC(hwnd);
    ASSERT_TRUE(platform::QueryWindowDC(whole, &target));
    // The whole-window DC takes in the frame, so its clip starts at (0, 0) instead of (2, 3).
    EXPECT_TRUE(Same(target.clip, RECT{0, 0, 50, 40}));
    ReleaseDC(hwnd, whole);
}

TEST_F(PaintUiTest, AnEmptyWindowStillGivesADcThatDrawsNothing) {
    // Three ways to be empty: no size at all, no width, and no height.
    for (const RECT& rect : {RECT{0, 0, 0, 0}, RECT{10, 10, 10, 50}, RECT{10, 10, 60, 10}}) {
        MessageLog log;
        TestWindow window("empty", &log);
        std::vector<bool> usable;
        window.SetHandler([&usable](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_PAINT) {
                PAINTSTRUCT paint;
                const HDC dc = BeginPaint(hwnd, &paint);
                CDC* cdc = CDC::FromHandle(dc);
                usable.push_back(cdc != nullptr);
                if (cdc != nullptr) {
                    cdc->FillSolidRect(0, 0, 20, 20, RGB(255, 0, 0));
                }
                EndPaint(hwnd, &paint);
                return 0;
            }
            return std::nullopt;
        });
        const HWND hwnd = window.Create(WS_POPUP | WS_VISIBLE, 0, rect);
        const HDC dc = GetDC(hwnd);
        ASSERT_NE(dc, nullptr);
        // GetObjectType gives 0 for something that is no GDI object, so this shows a real DC even
        // though it has no pixels to draw on.
        EXPECT_NE(GetObjectType(dc), 0u);
        ASSERT_NE(CDC::FromHandle(dc), nullptr);
        CDC::FromHandle(dc)->FillSolidRect(0, 0, 20, 20, RGB(255, 0, 0));
        EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
        // The message is sent by hand. The exact match with one entry below also shows that no
        // paint had reached the handler by itself while the window was empty.
        SendMessageW(hwnd, WM_PAINT, 0, 0);
        EXPECT_EQ(usable, std::vector<bool>{true});
        // Given a size, the window paints as any other.
        SetWindowPos(hwnd, nullptr, 0, 0, 30, 30, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        UpdateWindow(hwnd);
        EXPECT_EQ(Display().Capture(hwnd).Pixel(5, 5), kRed);
        // The handler refers to usable, which goes out of scope before window does, so the window
        // is destroyed while both still exist.
        DestroyWindow(hwnd);
    }
}

// Stands in for the drawing layer: hands out its own DCs and regions.
class FakeProvider : public platform::IDeviceContextProvider {
public:
    // The handle is made up from the count after the push, so the first DC is 0x5001. Nothing can
    // be drawn through it.
    HDC CreateWindowDC(const platform::WindowDCTarget& target) override {
        created.push_back(target);
        return reinterpret_cast<HDC>(static_cast<std::uintptr_t>(0x5000 + created.size()));
    }
    void ReleaseWindowDC(HDC) override { ++released; }
    // Knows one memory DC and refuses others. The output takes the size of source, and output
    // pixel (0, 0) comes from source's left top corner.
    bool CopyPixels(HDC dc, const RECT& source, platform::Surface* out) override {
        if (dc != memoryDC) {
            return false;
        }
        out->Resize(source.right - source.left, source.bottom - source.top);
        for (int y = 0; y < out->Height(); ++y) {
            for (int x = 0; x < out->Width(); ++x) {
                out->SetPixel(x, y, memory.Pixel(source.left + x, source.top + y));
            }
        }
        return true;
    }
    // Returning false for an unknown handle is what makes SetWindowRgn fail at the end of the
    // provider test.
    bool RegionRects(HRGN region, std::vector<RECT>* rects) override {
        if (region != regionHandle) {
            return false;
        }
        *rects = {RECT{0, 0, 5, 5}};
        return true;
    }
    void DeleteRegion(HRGN region) override { deleted.push_back(region); }
    // Reports success without drawing, so a test learns of a fill from the recorded rectangle and
    // brush, not from pixels.
    bool FillRect(HDC, const RECT& rect, HBRUSH brush) override {
        filled.push_back(rect);
        brushes.push_back(brush);
        return true;
    }

    std::vector<platform::WindowDCTarget> created;
    int released = 0;
    HDC memoryDC = reinterpret_cast<HDC>(static_cast<std::uintptr_t>(0x9000));
    platform::Surface memory{20, 20};
    HRGN regionHandle = reinterpret_cast<HRGN>(static_cast<std::uintptr_t>(0x9100));
    std::vector<HRGN> deleted;
    std::vector<RECT> filled;
    std::vector<HBRUSH> brushes;
};

TEST_F(PaintUiTest, DrawingLayerProviderMakesDcsPicturesAndRegions) {
    FakeProvider provider;
    // The installed provider is shared state and the fake one lives on this stack frame, so the
    // previous one is kept and put back before the test returns.
    platform::IDeviceContextProvider* previous = platform::CurrentDeviceContextProvider();
    platform::InstallDeviceContextProvider(&provider);
    const HBRUSH brush = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(0x7777));
    WNDCLASSEXW windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hbrBackground = brush;
    windowClass.lpszClassName = L"ProviderBrush";
    RegisterClassExW(&windowClass);
    const HWND hwnd = CreateWindowExW(WS_EX_LAYERED, L"ProviderBrush", L"", WS_POPUP | WS_VISIBLE, 0, 0, 20,
                                      20, nullptr, nullptr, nullptr, nullptr);

    const HDC dc = GetDC(hwnd);
    // 0x5001 is the fake's first handle, so creating the window asked the provider for no DC
    // before this GetDC.
    EXPECT_EQ(dc, reinterpret_cast<HDC>(static_cast<std::uintptr_t>(0x5001)));
    ReleaseDC(hwnd, dc);
    EXPECT_EQ(provider.released, 1);

    // WM_ERASEBKGND's default fills with the class brush through the provider.
    SetLayeredWindowAttributes(hwnd, 0, 255, LWA_ALPHA);
    Display().RunUntilIdle();
    // Stops the test if nothing was filled, since back() on an empty vector is undefined.
    ASSERT_FALSE(provider.brushes.empty());
    EXPECT_EQ(provider.brushes.back(), brush);
    EXPECT_TRUE(Same(provider.filled.back(), RECT{0, 0, 20, 20}));

    // UpdateLayeredWindow reads a memory DC of the provider.
    SetWindowLongW(hwnd, GWL_EXSTYLE, 0);
    // Taking WS_EX_LAYERED off and setting it again is what Windows asks for before
    // UpdateLayeredWindow may follow SetLayeredWindowAttributes.
    SetWindowLongW(hwnd, GWL_EXSTYLE, static_cast<LONG>(WS_EX_LAYERED));
    provider.memory.Fill(RECT{0, 0, 20, 20}, kBlue);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    POINT origin{0, 0};
    ASSERT_TRUE(UpdateLayeredWindow(hwnd, nullptr, nullptr, nullptr, provider.memoryDC, &origin, 0, &blend,
                                    ULW_ALPHA));
    EXPECT_EQ(Display().Capture(hwnd).Pixel(3, 3), kBlue);

    // SetWindowRgn takes the region over and frees it through the provider.
    EXPECT_EQ(SetWindowRgn(hwnd, provider.regionHandle, TRUE), 1);
    // SetWindowRgn owns the handle once it succeeds, and the exact match shows that it was freed
    // one time. The rectangle read from it, {0,0,5,5}, hides pixel (10, 10) below.
    EXPECT_EQ(provider.deleted, (std::vector<HRGN>{provider.regionHandle}));
    EXPECT_EQ(Display().Capture(hwnd).Pixel(10, 10), 0u);
    EXPECT_EQ(SetWindowRgn(hwnd, reinterpret_cast<HRGN>(static_cast<std::uintptr_t>(0x1)), TRUE), 0);

    // The window and its class go while the fake provider is still installed; after that the
    // previous one can come back.
    DestroyWindow(hwnd);
    UnregisterClassW(L"ProviderBrush", nullptr);
    platform::InstallDeviceContextProvider(previous);
}

// The handler draws with plain GDI calls in client coordinates, while the pixels below are read in
// window coordinates, 5 further right and down.
TEST_F(PaintUiTest, GdiDrawsIntoWindowsThroughPaintDcs) {
    MessageLog log;
    TestWindow window("w", &log);
    window.SetHandler([](HWND hwnd, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_PAINT) {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
            // Larger than the 60 by 40 window on purpose: the DC's clip has to cut the fill.
            const RECT all{0, 0, 100, 100};
            const RECT corner{0, 0, 10, 10};
            FillRect(dc, &all, red);
            FillRect(dc, &corner, blue);  // client coordinates: the frame is left alone
            DeleteObject(red);
            DeleteObject(blue);
            EndPaint(hwnd, &paint);
            return 0;
        }
        if (message == WM_NCCALCSIZE) {
            auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
            params->rgrc[0].left += 5;
            params->rgrc[0].top += 5;
            return 0;
        }
        return std::nullopt;
    });
    const HWND hwnd = window.Create(WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 60, 40});
    const platform::Surface picture = Display().Capture(hwnd);
    // Window pixel (7, 7) is client pixel (2, 2), inside the blue corner. (30, 30) is client (25,
    // 25), outside it.
    EXPECT_EQ(picture.Pixel(7, 7), kBlue);
    EXPECT_EQ(picture.Pixel(30, 30), kRed);
    EXPECT_EQ(picture.Pixel(2, 2), 0xFF000000u);  // the frame: never painted
    DestroyWindow(hwnd);
}

// Uses real GDI memory DCs and regions for what the provider test does with made-up handles.
TEST_F(PaintUiTest, GdiMemoryPicturesAndRegionsShapeLayeredWindows) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = window.Create(WS_POPUP | WS_VISIBLE, WS_EX_LAYERED, RECT{0, 0, 40, 40});
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 40);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    // Just the left half is filled, so the right half keeps the black that the colour key then
    // removes.
    const RECT half{0, 0, 20, 40};
    FillRect(memory, &half, green);
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, 0};
    ASSERT_TRUE(UpdateLayeredWindow(hwnd, screen, nullptr, nullptr, memory, &origin, RGB(0, 0, 0), &blend,
                                    ULW_COLORKEY));
    const platform::Surface picture = Display().Capture(hwnd);
    EXPECT_EQ(picture.Pixel(5, 5), 0xFF00FF00u);
    EXPECT_EQ(picture.Pixel(30, 5), 0u);  // black is the colour key
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back in
    // first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteObject(green);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    // The region is not deleted here, because a successful SetWindowRgn takes it over.
    ASSERT_EQ(SetWindowRgn(hwnd, CreateRectRgn(0, 0, 10, 10), TRUE), 1);
    // (15, 5) was green before, being in the filled half; the region's right edge at 10 now hides
    // it.
    EXPECT_EQ(Display().Capture(hwnd).Pixel(15, 5), 0u);
    EXPECT_EQ(Display().Capture(hwnd).Pixel(5, 5), 0xFF00FF00u);
    DestroyWindow(hwnd);
}

// A DC keeps the buffer it was opened on. A resize meanwhile takes effect on the surface at the
// release, and what was drawn comes along.
TEST_F(PaintUiTest, ResizingWhileADcIsOpenKeepsTheDcsPixelsUntilReleased) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = window.Create(WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 40, 40});
    HDC dc = GetDC(hwnd);
    MoveWindow(hwnd, 0, 0, 400, 300, TRUE);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    const RECT all{0, 0, 40, 40};
    FillRect(dc, &all, brush);  // draws into the buffer the DC was made for
    DeleteObject(brush);
    EXPECT_EQ(platform::GetWindowSurface(hwnd)->Width(), 40);
    ReleaseDC(hwnd, dc);
    EXPECT_EQ(platform::GetWindowSurface(hwnd)->Width(), 400);
    // No message loop runs in between, so this pixel is the one drawn through the old DC: opaque,
    // with red 1, green 2 and blue 3.
    EXPECT_EQ(platform::GetWindowSurface(hwnd)->Pixel(5, 5), 0xFF010203u);
    DestroyWindow(hwnd);
}

TEST_F(PaintUiTest, SystemColourBackgroundIsErasedByDefault) {
    WNDCLASSEXW windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    // A class may give a system colour plus one in place of a brush handle; the added one keeps
    // colour 0 apart from a null brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = L"WhiteBackground";
    RegisterClassExW(&windowClass);
    const HWND hwnd = CreateWindowExW(0, L"WhiteBackground", L"", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20,
                                      nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Display().Capture(hwnd).Pixel(10, 10), 0xFFFFFFFFu);
    DestroyWindow(hwnd);
    UnregisterClassW(L"WhiteBackground", nullptr);
}

}  // namespace
