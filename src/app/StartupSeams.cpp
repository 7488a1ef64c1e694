#include "app/StartupSeams.h"

#include "core/log/Log_File.h"

StartupSeams& GetStartupSeams() {
    static StartupSeams seams;
    return seams;
}

void LogStageNotBuilt(const wchar_t* stage) {
    CString line;
    line.Format(L"%s: not built yet, continuing", stage);
    WriteLog(line, LogInfo);
}
