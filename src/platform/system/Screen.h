#pragma once
// The size of the primary screen in pixels. The display backend sets it when
// it opens its screen; without one (headless runs, start-up before the
// display is chosen) the size is 1920 x 1080.

#include "platform/base/WinDef.h"

namespace platform {

SIZE GetPrimaryScreenSize();
// A size with a width or height below 1 is ignored.
void SetPrimaryScreenSize(SIZE size);

}  // namespace platform
