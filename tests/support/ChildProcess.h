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

// What a wait does with a child still running at its limit: kill (SIGKILL)
// and reap it, or leave it to the caller (who looks at it before the kill).
enum class AtBound { Kill, Leave };

// Waits at most `limit` for the child to end; its wait status, or nothing
// when the limit passed.
std::optional<int> WaitForChild(pid_t pid, std::chrono::milliseconds limit, AtBound atBound = AtBound::Kill);

// Asks the child to end (SIGTERM) and kills it when it has not within
// `grace`; its wait status.
int EndChild(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(10));

// Prints to the test's standard error the stack of every thread of the
// process and of every process below it (gdb, through the tests' watchdog),
// leaving them running; bounded, for a run about to be killed for hanging.
void PrintStacksOf(pid_t pid);

// "exited with code 1", "ended by signal 11 (Segmentation fault)", or
// "did not end in time" for nothing.
std::string DescribeEnd(const std::optional<int>& status);

}  // namespace testsupport
