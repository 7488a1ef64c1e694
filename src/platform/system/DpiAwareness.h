#pragma once
// Process DPI awareness. On Windows a process that does not declare itself
// DPI-aware is drawn scaled by the system; here nothing is scaled behind the
// program's back, so the declaration is only recorded, for the code that
// asks whether it was made. Any thread.

#include "platform/base/WinDef.h"

// Declares the process DPI-aware; always succeeds.
BOOL SetProcessDPIAware();
// Whether the process declared itself DPI-aware.
BOOL IsProcessDPIAware();
