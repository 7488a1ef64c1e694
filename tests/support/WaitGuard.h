#pragma once
// The bound on waits that a test expects to end.

#include "platform/base/WinDef.h"

namespace testsupport {

// Only bounds a wait that the test expects to end; never reached when it passes.
inline constexpr DWORD kGuardMs = 30000;

}  // namespace testsupport
