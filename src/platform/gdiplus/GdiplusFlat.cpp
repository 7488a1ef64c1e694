/*
 * Forwards flat GDI+ calls to the methods of the objects passed as handles, and answers start-up
 * and shutdown. Each flat call checks the pointers it dereferences itself and returns
 * InvalidParameter for null; other arguments go on to the method as given. Start-up hands out
 * tokens and sets up nothing, so no drawing call here depends on it.
 */
#include "platform/gdiplus/GdiplusFlat.h"

#include <atomic>

namespace Gdiplus {

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput*) {
    // Atomic, so that threads starting up at once get different tokens; the first is 1.
    static std::atomic<ULONG_PTR> next{1};
    if (!token || !input)
        return InvalidParameter;
    // A refused version leaves the caller's token untouched.
    if (input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
    *token = next++;
    return Ok;
}

// Accepts any token and releases nothing; objects still alive are unaffected.
void GdiplusShutdown(ULONG_PTR) {}

namespace DllExports {

GpStatus GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstx, INT dsty, INT dstwidth,
                                INT dstheight, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                                GpUnit srcUnit, const GpImageAttributes* attributes, DrawImageAbort callback,
                                void* callbackData) {
    if (!graphics)
        return InvalidParameter;
    return graphics->DrawImage(image, Rect(dstx, dsty, dstwidth, dstheight), srcx, srcy, srcwidth, srcheight,
                               srcUnit, attributes, callback, callbackData);
}

GpStatus GdipGetImageWidth(GpImage* image, UINT* width) {
    if (!image || !width)
        return InvalidParameter;
    *width = image->GetWidth();
    // The width is stored before the status is read, so the status covers GetWidth too.
    return image->GetLastStatus();
}

GpStatus GdipGetImageHeight(GpImage* image, UINT* height) {
    if (!image || !height)
        return InvalidParameter;
    *height = image->GetHeight();
    return image->GetLastStatus();
}

GpStatus GdipFillEllipse(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height) {
    if (!graphics)
        return InvalidParameter;
    return graphics->FillEllipse(brush, x, y, width, height);
}

GpStatus GdipDrawEllipse(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height) {
    if (!graphics)
        return InvalidParameter;
    return graphics->DrawEllipse(pen, x, y, width, height);
}

}  // namespace DllExports
}  // namespace Gdiplus
