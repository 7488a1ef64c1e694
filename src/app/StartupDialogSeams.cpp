// The start-up windows of subsystem 4 behind the application's seams: the
// update window, the risk-disclosure agreement and the billboard.

#include "app/StartupSeams.h"
#include "startup/DuiHandlerBillborad.h"
#include "startup/DuiHandlerLicense.h"
#include "startup/DuiHandlerPatch.h"

void InstallStartupDialogSeams() {
    StartupSeams& seams = GetStartupSeams();
    if (!seams.createPatchHandler) {
        seams.createPatchHandler = [](const CString& programVersion) -> CDuiHandler* {
            auto* handler = new CDuiHandlerPatch;
            handler->SetProductVersion(programVersion);
            return handler;
        };
    }
    if (!seams.createLicenseHandler) {
        seams.createLicenseHandler = []() -> CDuiHandler* { return new CDuiHandlerLicense; };
    }
    if (!seams.createBillboardHandler) {
        seams.createBillboardHandler = []() -> CDuiHandler* { return new CDuiHandlerBillborad; };
    }
}
