#pragma once
// Waiting for the clock that stamps files: a file's version is known by its
// identity (place, size, times) only once that clock has moved past the
// file's last change, as it has for a file installed before the program ran.

#include <sys/stat.h>
#include <time.h>

#include <string>

namespace testsupport {

// Waits (at most 5 s) until the clock has moved past the file's last change;
// two seconds for a file system of whole-second stamps. False when the file
// is not there or the clock did not move.
inline bool WaitUntilStamped(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return false;
    }
    const long long margin = info.st_ctim.tv_nsec == 0 ? 2'000'000'000LL : 0;
    const long long changed = info.st_ctim.tv_sec * 1'000'000'000LL + info.st_ctim.tv_nsec + margin;
    for (int i = 0; i < 5000; ++i) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec * 1'000'000'000LL + now.tv_nsec > changed) {
            return true;
        }
        const timespec tick{0, 1'000'000};
        ::nanosleep(&tick, nullptr);  // no event tells of the clock's tick
    }
    return false;
}

}  // namespace testsupport
