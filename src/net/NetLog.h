#pragma once
// The one place where the server connections hand their lines to the program
// log. Request and reply bodies pass through NetRedact first, so passwords,
// one-time codes and tokens never reach a log.

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

// The log levels of WriteLog: 0 to 5 = F, E, W, I, D, T.
enum NetLogLevel : WORD {
    NetLog_Fatal = 0,
    NetLog_Error = 1,
    NetLog_Warning = 2,
    NetLog_Info = 3,
    NetLog_Debug = 4,
    NetLog_Trace = 5,
};

// A line through the common log call, filtered by level.
void NetWriteLog(const CString& text, WORD level);

// A line written to the file log with an explicit mark ('E', 'M', 'W') when
// file logging is on.
void NetWriteFileLog(const CString& text, WCHAR mark);

// The text with the values of secret fields masked.
CString NetRedact(const CString& text);
