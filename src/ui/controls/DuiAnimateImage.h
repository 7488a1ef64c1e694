#pragma once
// CDuiAnimateImage ("animateimg"): a sequence of frames shown one after the
// other on the dialog's 30 ms animation timer, either the cells of a
// horizontal image strip or the frames of an animated GIF. A GIF is split
// here: its block structure is walked and every frame becomes a small
// stand-alone GIF (header, screen descriptor, global colour table, the
// frame's blocks, trailer) that the image decoder reads on its own. The
// decoded frames lie side by side in a few strips, and every control that
// names one version of a file (its place, size and times) shares what it
// gave: the frames, a still picture, or nothing. UI thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/toolkit/ControlBaseFont.h"

namespace Gdiplus {
class Image;
}
struct GifAnimation;

// One frame of a GIF, in file order.
struct GifFrame {
    Gdiplus::Image* image = nullptr;  // the strip holding it; null when the frame did not decode
    int stripLeft = 0;                // where its pixels start in the strip
    int pixelWidth = 0;               // its decoded pixels (its own rectangle)
    int pixelHeight = 0;
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int delay = -1;          // hundredths of a second; -1 without a graphic control extension
    int disposalMethod = 0;  // kept, not applied
};

// The kind of the GIF block at a walk position.
enum GifBlockKind {
    GifBlockUnknown = 0,
    GifBlockApplication = 1,
    GifBlockComment = 2,
    GifBlockGraphicControl = 3,
    GifBlockPlainText = 4,
    GifBlockImage = 5,
    GifBlockTrailer = 6,
};

class CDuiAnimateImage : public CControlBaseFont {
public:
    CDuiAnimateImage(HWND hWnd, CDuiObject* parent);
    ~CDuiAnimateImage() override;

    static LPCTSTR GetClassNameStatic() { return L"animateimg"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"animateimg"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    // One tick of the animation timer; true when the control wants a repaint.
    BOOL OnControlTimer() override;

    HRESULT SetGifImage(const CString& value, BOOL loading);
    BOOL LoadGif(const CString& path);

    int GetCurrentIndex() const { return m_nIndex; }
    int GetMaxIndex() const { return m_nMaxIndex; }
    int GetTimerCount() const { return m_nTimerCount; }
    // The frame the memory image holds alone, -1 when it holds them all
    // (or nothing is drawn yet).
    int GetCachedFrame() const { return m_nCachedFrame; }
    BOOL IsRunning() const { return m_bRunTime; }
    BOOL IsGif() const { return m_bGif; }
    const std::vector<GifFrame>& GetFrames() const;

    // Animation ticks (30 ms each) for a GIF delay in hundredths of a second.
    static int TicksForDelay(int delay);
    // The most frames a GIF of this logical screen is split into: each frame
    // is charged its screen's pixels, and at least 4,096 (what splitting
    // and decoding a frame costs besides its pixels), against the pixels of
    // one decoded picture. A GIF with more frames shows the first ones, with
    // one log line where it is split.
    static int MostFramesFor(int screenWidth, int screenHeight);

    // Tests: while one lives, the frames of every GIF together may hold no
    // more than `pixels` (then the bound of 2^26 again).
    class ScopedSplitFrameBoundForTesting {
    public:
        explicit ScopedSplitFrameBoundForTesting(std::int64_t pixels);
        ~ScopedSplitFrameBoundForTesting();
        ScopedSplitFrameBoundForTesting(const ScopedSplitFrameBoundForTesting&) = delete;
        ScopedSplitFrameBoundForTesting& operator=(const ScopedSplitFrameBoundForTesting&) = delete;

    private:
        std::int64_t m_previous;
    };

private:
    HRESULT SetMaxIndex(const CString& value, BOOL loading);
    HRESULT SetRun(const CString& value, BOOL loading);
    void ClearFrames();
    // A load that failed after the frames went: the repaint new frames ask,
    // and FALSE.
    BOOL ShowFramesGone();
    void DrawFrames(CDC& dc, int width, int height, int first, int end);
    // Whether count frames of width x height fit one memory bitmap.
    static bool AllFramesFit(int count, int width, int height);

    int m_nIndex = 0;
    int m_nMaxIndex = 10;
    int m_nTickCount = 0;
    int m_nTimerCount = 5;
    int m_nCachedFrame = -1;
    BOOL m_bRunTime = FALSE;
    BOOL m_bGif = FALSE;
    BOOL m_bExtrude = FALSE;
    std::shared_ptr<const GifAnimation> m_animation;  // shared with every control naming the file
};
