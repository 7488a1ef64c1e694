/*
 * Loads the pictures of a slider or progress bar and paints the track and the value text from
 * them. Load fills one image slot, ScaleToLength turns a value into a pixel length, and
 * DrawBarTrack paints the track and its filled part from rectangles the caller has worked out. The
 * functions share no state beyond the slots passed in.
 */
#include "ui/controls/BarImage.h"

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "ui/controls/TextAlignment.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiImageLoad.h"
#include "ui/toolkit/DuiSystem.h"

BarImage::BarImage() = default;

BarImage::~BarImage() = default;

HRESULT BarImage::Load(const CString& value, BOOL loading, int embeddedColorManagement, int cells) {
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    CString reference = value;
    if (reference.Left(5) == L"skin:") {
        // The skin's entry replaces the name and is then read like a direct value, as a resource
        // number or a file.
        reference = DuiSystem::Instance()->GetSkin(reference);
        if (reference.IsEmpty()) {
            return E_FAIL;
        }
    }
    Gdiplus::Image* loaded = nullptr;
    // The dot decides: "120" is tried as PNG resource 120 and then as BMP 120, while "bar.png" is
    // a file.
    if (reference.Find(L'.') < 0) {
        const UINT id = static_cast<UINT>(_wtoi(reference.GetString()));
        if (!LoadImageFromResource(id, L"PNG", embeddedColorManagement, loaded) &&
            !LoadImageFromResource(id, L"BMP", embeddedColorManagement, loaded)) {
            return E_FAIL;
        }
    } else {
        // The file branch empties the slot before loading, so a failure leaves no image. The
        // resource branch keeps the old image until a new one has loaded.
        image.reset();
        width = 0;
        height = 0;
        if (!DuiSystem::Instance()->LoadImageFile(reference, embeddedColorManagement, loaded)) {
            return E_FAIL;
        }
    }
    if (loaded == nullptr) {
        return E_FAIL;
    }
    // The slot takes ownership of the raw pointer and frees the image it held.
    image.reset(loaded);
    // Whole pixels per cell: an image 82 wide with four cells gives 20, and the remainder is
    // dropped. A cell count of 0 or less counts as one.
    width = static_cast<int>(image->GetWidth()) / (cells > 0 ? cells : 1);
    height = static_cast<int>(image->GetHeight());
    return loading ? 1 : 0;
}

int ScaleToLength(int length, int value, int maximum) {
    if (maximum <= 0) {
        return 0;  // nothing to divide by: no fore part, the thumb at the start
    }
    // Length 200, value 30 and maximum 120 give 6000 / 120 = 50. The product is 64-bit because
    // 2000 x 2,000,000 would already overflow an int. The value is not limited, so one above the
    // maximum gives more than the length.
    return static_cast<int>(static_cast<long long>(length) * value / maximum);
}

CString FormatValueText(const CString& title, int value, int maximum) {
    CString text;
    // Title and percent sign go in as arguments, so a "%" in either is not read as a format. Title
    // "Load " with value 40 gives "Load 40%" for a maximum of 100 and "Load 40" for 80.
    text.Format(L"%s%d%s", title.GetString(), value, maximum == 100 ? L"%" : L"");
    return text;
}

void DrawValueText(Gdiplus::Graphics& graphics, CControlBaseFont& control, const CString& text, DWORD argb,
                   int x, int y, int width, int height) {
    const Gdiplus::Font font(control.GetFontFace().GetString(),
                             static_cast<Gdiplus::REAL>(control.GetFontSize()), control.GetFontStyle(),
                             Gdiplus::UnitPixel);
    const Gdiplus::SolidBrush brush{Gdiplus::Color(argb)};
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    format.SetAlignment(ToStringAlignment(control.GetAlign(), 0x4000, 0x8000));
    format.SetLineAlignment(ToStringAlignment(control.GetVAlign(), 0x1000, 0x2000));
    // Counting trailing spaces means that a text ending in a blank is aligned with that blank
    // included.
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    graphics.DrawString(text.GetString(), -1, &font,
                        Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y),
                                       static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height)),
                        &format, &brush);
}

// The fore image picks the mode: without one, a loaded back image is ignored and the control image
// is used. With neither, nothing is drawn.
void DrawBarTrack(Gdiplus::Graphics& graphics, const BarImage& back, const BarImage& fore,
                  Gdiplus::Image* image, SIZE imageSize, const RECT& bar, const RECT& filled, int headLength,
                  int value) {
    if (fore.Get() != nullptr) {
        if (back.Get() != nullptr) {
            DrawImageNineGridEx(graphics, back.Get(), bar, 0, 0, back.width, back.height, headLength, 0,
                                headLength, 0);
        }
        // At 0 the filled part is left out altogether, whatever rectangle the caller passed.
        if (value != 0) {
            DrawImageNineGridEx(graphics, fore.Get(), filled, 0, 0, fore.width, fore.height, headLength, 0,
                                headLength, 0);
        }
    } else if (image != nullptr) {
        DrawImageNineGrid(graphics, image, bar, 0, 0, imageSize.cx, imageSize.cy, 2);
        if (value != 0) {
            // The source starts one cell to the right: with cells 20 wide, it takes columns 20 to
            // 39.
            DrawImageNineGrid(graphics, image, filled, imageSize.cx, 0, imageSize.cx, imageSize.cy, 2);
        }
    }
}
