#pragma once
// The images of the slider and the progress bar ("img-back", "img-fore",
// "img-thumb"): one owned GDI+ image per slot with its size, loaded from a
// "skin:" name, a resource number (PNG, else BMP) or a file, and the share
// of a length that a value stands for. UI thread only.

#include <memory>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

namespace Gdiplus {
class Image;
}

struct BarImage {
    BarImage();
    ~BarImage();
    BarImage(const BarImage&) = delete;
    BarImage& operator=(const BarImage&) = delete;

    // 1 while loading, else 0, on success; E_FAIL for an empty value, an
    // unknown skin or an image that does not load (a file slot then keeps
    // no image). `cells` divides the width (the thumb has four).
    HRESULT Load(const CString& value, BOOL loading, int embeddedColorManagement, int cells = 1);

    Gdiplus::Image* Get() const { return image.get(); }

    std::unique_ptr<Gdiplus::Image> image;
    int width = 0;  // of one cell
    int height = 0;
};

// length x value / maximum, 0 for a maximum of 0 or less (64-bit product).
int ScaleToLength(int length, int value, int maximum);

// The text that both controls show: the title, the value, and "%" when the
// maximum is exactly 100.
CString FormatValueText(const CString& title, int value, int maximum);

class CControlBaseFont;
namespace Gdiplus {
class Graphics;
}

// Draws the text within (x, y, width, height) in the control's font and
// alignments, unclipped.
void DrawValueText(Gdiplus::Graphics& graphics, CControlBaseFont& control, const CString& text, DWORD argb,
                   int x, int y, int width, int height);

// Draws the track into `bar` and, for a value other than 0, its filled part
// into `filled`: the back and fore images with ends of `headLength` pixels
// left unstretched; without a fore image, the first and second cells of the
// control image `image` (cells of `imageSize`).
void DrawBarTrack(Gdiplus::Graphics& graphics, const BarImage& back, const BarImage& fore,
                  Gdiplus::Image* image, SIZE imageSize, const RECT& bar, const RECT& filled, int headLength,
                  int value);
