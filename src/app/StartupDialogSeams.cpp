// The start-up windows behind the application's seams: the update window,
// the risk-disclosure agreement and the billboard, which stands while the
// quote plug-in connects to its quote host and closes a second after the
// plug-in reports the end.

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
