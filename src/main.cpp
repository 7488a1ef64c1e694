// lumora: the desktop shell. The application object runs the whole life of
// the program in its start-up sequence; the exit code is its ExitInstance's.
#include "app/MainWindowSeams.h"
#include "app/PluginSeams.h"
#include "app/QXApp.h"
#include "platform/system/VersionInfo.h"

LUMORA_PRODUCT_VERSION(LUMORA_VERSION_TEXT)

namespace {

CQXApp theApp;

}  // namespace

int main(int argc, char** argv) {
    CQXApp::SetArguments(argc, argv);
    InstallPluginSeams();
    InstallMainWindowSeams();
    return AfxWinMain(argc, argv);
}
