#pragma once
// Names that a server hands us (patch list entries, tree file names, the
// executable's download name) become paths under the program folder only
// when they are harmless: relative, without "..", "\", ":" or NUL, and the
// resolved result stays under the program folder. Anything else is refused
// and logged by the caller; nothing is written for it.

#include <string>

#include "platform/string/String.h"

// A relative name with "/" separators: not empty, no leading "/", no "..",
// "\", ":", "=", NUL or other control character anywhere, and not beginning
// with "[" or ";" (the name is a key of UpdateNote.ini).
bool IsSafeServerName(const CString& name);
// A safe name without any "/": one file in one folder.
bool IsPlainServerFileName(const CString& name);

// True when the Linux path, with its existing part resolved (symbolic links
// included), lies under the program folder.
bool IsUnderProgramFolder(const std::string& path);

// Logs "refused server file name: <name>" (mark 'E'), with NULs shown as "\0".
void LogRefusedServerName(const CString& name);

// A JSON string value as text, NULs kept, so that the checks above see them.
CString ServerNameText(const char* text, std::size_t length);
