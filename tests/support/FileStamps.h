#pragma once
// Waiting for the clock that stamps files: a file's version is known by its
// identity (place, size, times) only once that clock has moved past the
// file's last change by the step its file system stamps in, as it has for a
// file installed before the program ran.

#include <time.h>

#include <cstdint>
#include <string>

#include "platform/file/BoundedFile.h"

namespace testsupport {

// Waits (at most 5 s) until the version of the file there now is settled
// (platform::IsSettledVersion): two seconds for a file system of
// whole-second stamps. False when the file is not there or the clock did
// not move far enough.
inline bool WaitUntilStamped(const std::string& path) {
    platform::FileIdentity identity;
    if (platform::StatBoundedFile(path, SIZE_MAX, identity) != platform::FileReadResult::Read) {
        return false;
    }
    for (int i = 0; i < 5000; ++i) {
        if (platform::IsSettledVersion(identity, platform::FileStampClockNs())) {
            return true;
        }
        const timespec tick{0, 1'000'000};
        ::nanosleep(&tick, nullptr);  // no event tells of the clock's tick
    }
    return false;
}

}  // namespace testsupport
