// The start-up windows behind the application's seams: the update window
// and the risk-disclosure agreement. The billboard stays out: it closes when
// the quote plug-in reports its quote host's connection work ended, which the
// plug-ins here never do, so it would stand over the main window for good.

#include "app/StartupSeams.h"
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
}
