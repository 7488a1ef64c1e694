#pragma once
// Opening a web address in the user's browser through the desktop's opener
// (xdg-open). Only http and https addresses are opened; the opener is started
// directly with an argument vector, never through a shell, so nothing in the
// address can change what runs.

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Whether the address is one OpenUrl opens: "http://" or "https://" (any
// case) followed by at least one character, and no blank or control
// character anywhere.
bool IsOpenableUrl(const std::wstring& url);

// Starts the opener for the address without waiting for it; false when the
// address is refused or the opener could not be started.
bool OpenUrl(const std::wstring& url);

// How the opener is started: gets the argument vector ("xdg-open", address)
// and answers whether the process started. Tests replace it; an empty
// function restores the real one.
using ProcessStarter = std::function<bool(const std::vector<std::string>& argv)>;
void SetUrlOpenerStarterForTesting(ProcessStarter starter);

}  // namespace platform
