#pragma once
// Child processes of a test: their environment, and bounded waits for
// their end (a child that does not end in time is killed, so that no wait
// of a test can hang on one).

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// The test's environment with changes, in order: "NAME=value" sets NAME,
// "NAME" removes it, "PREFIX*" removes every NAME that starts so.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes);
// The texts as an argv or envp array: pointers into them, then a null.
std::vector<char*> PointersTo(std::vector<std::string>& texts);

// Waits at most `limit` for the child to end; its wait status. When the
// limit passes the child is killed (SIGKILL) and reaped, and nothing returned.
std::optional<int> WaitForChild(pid_t pid, std::chrono::milliseconds limit);

// Asks the child to end (SIGTERM) and kills it when it has not within
// `grace`; its wait status.
int EndChild(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(10));

// "exited with code 1", "ended by signal 11 (Segmentation fault)", or
// "did not end in time" for nothing.
std::string DescribeEnd(const std::optional<int>& status);

}  // namespace testsupport
