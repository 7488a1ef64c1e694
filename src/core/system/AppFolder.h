#pragma once
// The program's own folders. The program folder is the folder of the running
// executable; every ini, table and resource path is built from it.

#include "platform/string/String.h"

// Folder of the running executable, without a trailing separator. Read once
// and kept.
CString GetAppFolder();

// GetAppFolder followed by "\SYS\DLL\".
CString GetPluginFolder();

// Points both folders at another program folder (tests lay one out in a
// temporary folder). An empty folder drops the override and the kept values,
// so the next call reads the executable's folder again.
void SetAppFolderForTesting(const CString& folder);
