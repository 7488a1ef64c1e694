// lumora: the desktop shell. The application object runs the whole life of
// the program in its start-up sequence; the exit code is its ExitInstance's.
#include "app/CrashReport.h"
#include "app/LoginSeams.h"
#include "app/MainWindowSeams.h"
#include "app/PluginSeams.h"
#include "app/QXApp.h"
#include "app/StartupSeams.h"
#include "platform/system/VersionInfo.h"

LUMORA_PRODUCT_VERSION(LUMORA_VERSION_TEXT)

namespace {

CQXApp theApp;

}  // namespace

int main(int argc, char** argv) {
    int helperExit = 0;
    if (crashreport::RunCrashHelperMode(argc, argv, helperExit))
        return helperExit;
    FillCrashSeams(GetStartupSeams());
    CQXApp::SetArguments(argc, argv);
    InstallPluginSeams();
    InstallMainWindowSeams();
    InstallLoginSeams();
    return AfxWinMain(argc, argv);
}
