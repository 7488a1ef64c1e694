#include "net/NetLog.h"

// The program log is not part of this library yet; until it is, lines of the
// server connections go nowhere.

void NetWriteLog(const CString& text, WORD level) {
    (void)text;
    (void)level;
}

void NetWriteFileLog(const CString& text, WCHAR mark) {
    (void)text;
    (void)mark;
}

CString NetRedact(const CString& text) {
    return text;
}
