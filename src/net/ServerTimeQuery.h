#pragma once
// Asking the main window for the server time: message 1326
// (WM_QUERY_SERVER_TIME, wParam a std::int64_t* to fill), sent with a bound
// on the wait.

#include <optional>

#include "platform/base/WinDef.h"

inline constexpr UINT kQueryServerTimeMessage = 1326;  // WM_QUERY_SERVER_TIME
inline constexpr UINT kQueryServerTimeTimeout = 5000;  // ms

// The server time in seconds since 1970 as the main dialog that the UI
// thread published answers it: 0 when it went meanwhile or did not answer
// within the time-out, nothing when none is published. The handle, never the
// window object, which a display-mode switch deletes on the UI thread. Any
// thread; the behaviour-analysis client asks from its own.
std::optional<long long> QueryMainDialogServerTime();
