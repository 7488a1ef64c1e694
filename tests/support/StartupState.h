#pragma once
// The process-wide state of the start-up stages, put back as a new process
// would find it: an empty server record, an unclassified environment, no
// "http" key, no managers, the first call of the server list, try index 0.
// Construct one in a test's set-up (after the program folder is in place)
// and let it go in tear-down.

#include <memory>
#include <string>

#include "core/centres/SingletonManager.h"
#include "startup/RZB.h"

class StartupState {
public:
    StartupState();
    ~StartupState();
    StartupState(const StartupState&) = delete;
    StartupState& operator=(const StartupState&) = delete;

    static RZB::_RZB& Record();
    // Switches the stages to REST (feature key "http") or back.
    static void SetRest(bool rest);
    // REST on the base given, "cdn" = the download base.
    static void SetRestAt(const std::string& restBase, const std::string& filesBase);
    // Clears everything above.
    static void Clear();
};
