#pragma once
// Asking the main window for the server time: message 1326
// (WM_QUERY_SERVER_TIME, wParam a std::int64_t* to fill), sent with a bound
// on the wait.

#include "platform/base/WinDef.h"

inline constexpr UINT kQueryServerTimeMessage = 1326;  // WM_QUERY_SERVER_TIME
inline constexpr UINT kQueryServerTimeTimeout = 5000;  // ms
