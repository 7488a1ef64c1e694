#pragma once
// Opening web addresses with the desktop's opener (xdg-open), which stands in
// for the shell's "open" verb. Only http and https addresses are opened;
// anything else (files, other schemes, text with blanks or control
// characters) is refused, since the opener would start whatever program
// claims it. The opener is started with an argument vector, never through a
// shell, so the address cannot change what runs.

#include <string>
#include <vector>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

namespace platform {

// Whether the text is an http or https address (scheme compared ignoring
// case) with something after "//" and no blank or control character.
bool IsOpenableUrl(const CString& url);

// The argument vector that opens the address: "xdg-open", then the address
// in UTF-8.
std::vector<std::string> BuildOpenUrlArguments(const CString& url);

// Starts the opener for an openable address and does not wait for it. FALSE
// with ERROR_ACCESS_DENIED for a refused address, FALSE with
// ERROR_FILE_NOT_FOUND when the opener could not be started.
BOOL OpenUrl(const CString& url);

// Starts argv[0] (searched on PATH) with the vector; true when it started.
using UrlOpenerSpawner = bool (*)(const std::vector<std::string>& argv);
// Replaces the starter (tests record the vector instead of starting a
// browser); null restores the real one. Returns the previous starter.
UrlOpenerSpawner SetUrlOpenerSpawnerForTesting(UrlOpenerSpawner spawner);

}  // namespace platform
