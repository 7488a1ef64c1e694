#pragma once
// The few calls of the flat GDI+ interface that the shell makes directly.
// Their handles are the objects of this interface.

#include "platform/gdiplus/Graphics.h"

namespace Gdiplus {

using GpGraphics = Graphics;
using GpImage = Image;
using GpBrush = Brush;
using GpPen = Pen;
using GpImageAttributes = ImageAttributes;
using GpStatus = Status;
using GpUnit = Unit;

namespace DllExports {

GpStatus GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstx, INT dsty, INT dstwidth,
                                INT dstheight, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                                GpUnit srcUnit, const GpImageAttributes* attributes, DrawImageAbort callback,
                                void* callbackData);
GpStatus GdipGetImageWidth(GpImage* image, UINT* width);
GpStatus GdipGetImageHeight(GpImage* image, UINT* height);
GpStatus GdipFillEllipse(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipDrawEllipse(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height);

}  // namespace DllExports
}  // namespace Gdiplus

using Gdiplus::DllExports::GdipDrawEllipse;
using Gdiplus::DllExports::GdipDrawImageRectRectI;
using Gdiplus::DllExports::GdipFillEllipse;
using Gdiplus::DllExports::GdipGetImageHeight;
using Gdiplus::DllExports::GdipGetImageWidth;
