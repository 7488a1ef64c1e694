#pragma once
// The image attributes of the container controls ("img-split", "img-sep",
// ...): an empty value is not taken; "skin:NAME" names a skin and is not
// taken when the skin names no file; a value without "." is a resource id of
// the program (PNG, else BMP); anything else is a file of the resources.

#include <memory>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

namespace Gdiplus {
class Image;
}

// Deletes the previous image first; on success the new image and its size
// (whole width and height) are stored; on failure the image is null.
bool LoadDuiImageValue(const CString& value, BOOL useEmbeddedColorManagement,
                       std::unique_ptr<Gdiplus::Image>& image, SIZE& size);
