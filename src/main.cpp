// lumora: the desktop shell. Starts the service registry and the log, records
// the start and ends; the application object's start-up sequence takes over
// from here as it is built.
#include "app/AppFolder.h"
#include "app/Log_File.h"
#include "app/SingletonManager.h"
#include "platform/system/VersionInfo.h"

LUMORA_PRODUCT_VERSION(LUMORA_VERSION_TEXT)

int main(int, char**) {
    CSingletonManager::Instance()->InitCentres();
    const CString base = GetAppFolder();
    CString logFolder;
    logFolder.Format(L"%s\\Log", base);
    Log_init(base, logFolder);
    CString line;
    line.Format(L"lumora %hs started in %s", LUMORA_VERSION_TEXT, base);
    WriteLog(line, 3);
    return 0;
}
