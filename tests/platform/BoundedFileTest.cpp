// When a file's version may be known by its identity alone: only once any
// later change, however soon, must stamp the file otherwise, on file
// systems of every stamp step.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/file/BoundedFile.h"

namespace {

// Counts of nanoseconds, typed as 64 bits so that the products below are too: 1'797'500'000 *
// kSecond is about 1.8e18, far past 32 bits but within std::int64_t.
constexpr std::int64_t kSecond = 1'000'000'000;
constexpr std::int64_t kMillisecond = 1'000'000;
constexpr std::int64_t kMicrosecond = 1'000;
// A moment of 2026 on a stamp of every nanosecond.
constexpr std::int64_t kFine = 1'797'500'000 * kSecond + 123'456'789;

// The call is given only the stamps and the time of the read, so a row expresses a file system's
// stamp step through how round its stamps are.
TEST(SettledFileVersion, OnlyAVersionEveryLaterChangeStampsOtherwiseIsSettled) {
    struct Case {
        const char* what;
        std::int64_t modified;
        std::int64_t changed;
        std::int64_t readAt;  // when the read began
        bool settled;
    };
    const std::int64_t tenMs = kFine - kFine % (10 * kMillisecond);  // ...,120 ms
    // The fraction becomes 123'462'000 ns, a multiple of 1 us but not of 10 us.
    const std::int64_t oneUs = kFine - kFine % kMicrosecond + 6 * kMicrosecond;
    // The fraction becomes 123'456'900 ns, a multiple of 100 ns but not of 1 us.
    const std::int64_t hundredNs = kFine - kFine % 100 + 200;
    const std::int64_t wholeSecond = kFine - kFine % kSecond;
    // The second in kFine is already even, so this equals wholeSecond; the subtraction keeps it
    // even should kFine change.
    const std::int64_t evenSeconds = wholeSecond - wholeSecond % (2 * kSecond);
    const std::int64_t created = evenSeconds + 1'230 * kMillisecond;  // FAT: 10 ms
    // With coarse stamps, getting past one step is not enough: a stamp at 120 ms is still
    // unsettled when read at 135 ms, and settled at 145 ms. Where the two stamps differ in step,
    // the coarser one decides, so 120 ms beside a fine stamp is unsettled at about 127 ms. Whole
    // seconds must wait like two-second stamps, since an even second could be either.
    const Case cases[] = {
        {"stamps of every nanosecond, read in the same tick", kFine, kFine, kFine, false},
        {"stamps of every nanosecond, read 1 ns later", kFine, kFine, kFine + 1, true},
        {"stamps of every nanosecond, read a tick later", kFine, kFine, kFine + 4 * kMillisecond, true},
        {"10 ms stamps (exFAT), read 5 ms later", tenMs, tenMs, tenMs + 5 * kMillisecond, false},
        {"10 ms stamps, read 15 ms later", tenMs, tenMs, tenMs + 15 * kMillisecond, false},
        {"10 ms stamps, read 25 ms later", tenMs, tenMs, tenMs + 25 * kMillisecond, true},
        {"1 us stamps, read 1 us later", oneUs, oneUs, oneUs + kMicrosecond, false},
        {"1 us stamps, read 3 us later", oneUs, oneUs, oneUs + 3 * kMicrosecond, true},
        {"100 ns stamps (NTFS), read 150 ns later", hundredNs, hundredNs, hundredNs + 150, false},
        {"100 ns stamps, read 250 ns later", hundredNs, hundredNs, hundredNs + 250, true},
        {"10 ms modification time, fine change time", tenMs, kFine, kFine + 4 * kMillisecond, false},
        {"fine modification time, 10 ms change time", kFine, tenMs, kFine + 4 * kMillisecond, false},
        {"whole seconds, read 1.5 s later", wholeSecond, wholeSecond, wholeSecond + 1'500 * kMillisecond,
         false},
        {"whole seconds, read 2.5 s later", wholeSecond, wholeSecond, wholeSecond + 2'500 * kMillisecond,
         true},
        {"two-second modification time (FAT), 10 ms change time, read 1.9 s later", evenSeconds, created,
         evenSeconds + 1'900 * kMillisecond, false},
        {"two-second modification time, 10 ms change time, read 2.1 s later", evenSeconds, created,
         evenSeconds + 2'100 * kMillisecond, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::FileIdentity identity;
        // The same in every row, so that only the stamps and the read time can change the answer.
        identity.size = 12;
        identity.modifiedNs = c.modified;
        identity.changedNs = c.changed;
        EXPECT_EQ(platform::IsSettledVersion(identity, c.readAt), c.settled);
    }
}

}  // namespace
