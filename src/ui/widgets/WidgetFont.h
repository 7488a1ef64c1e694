#pragma once
// Fonts of the widgets' own drawing: a face in pixels, where no face means
// the generic sans-serif family.

#include <memory>

#include "platform/string/String.h"

namespace Gdiplus {
class Font;
}

std::unique_ptr<Gdiplus::Font> MakeWidgetFont(const CString& face, int size, int style);
