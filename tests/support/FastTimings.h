#pragma once
// Manager timings for tests against the simulator: no heartbeat unless a
// test asks for one, short pauses between servers and passes, and a send
// that waits long enough for a slow loopback reply.

#include "net/RZBSocketManager.h"

namespace testsupport {

inline SRZBManagerTimings FastTimings() {
    SRZBManagerTimings timings;
    timings.heartbeatInterval = 3600000;
    timings.nextServerPause = 10;
    timings.passPauseStep = 10;
    timings.maxPassPause = 50;
    timings.sendAndWaitLimit = 15000;
    return timings;
}

}  // namespace testsupport
