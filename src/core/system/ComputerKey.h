#pragma once
// The machine key that identifies this installation to the operator's
// servers: the licence key, "^^", the hardware id, "^!^" and the machine
// GUID. No licence key exists on this system, so the key always starts with
// "^^"; the machine GUID is the application's own hash of the machine id,
// never the id itself.

#include "platform/string/String.h"

// Process-wide values, written on the UI thread during start-up before any
// other thread reads them. The client identity sets the hardware id (the
// first adapter's MAC address as 12 upper-case hexadecimal digits) and the
// program base folder before the machine key is made.
extern CString g_strComputerKey;
extern CString g_strHardwareId;
extern CString g_strProgramFolder;

// Builds the machine key, keeps it in g_strComputerKey and stores it in the
// user environment file, USER\SET\UserEnvir.ini under the program base
// folder (the program folder when none was recorded), [ComputerKey] "key".
// The file is readable by its owner only. (The application copies the key
// into the server record's "computer_key".)
void MakeComputerKey();
