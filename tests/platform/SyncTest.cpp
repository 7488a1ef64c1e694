/*
 * Exercises a Windows-style synchronization API on POSIX: events, mutexes, critical sections,
 * reader/writer locks and file mappings. In-process tests start short threads with Spawn and end
 * them with Finish, which bounds the wait by kGuardMs so that a lost wake-up fails the test rather
 * than hanging it. Tests that need a second process start this same program as a helper and talk
 * to it over two pipes, one command line and one answer line at a time. Zero-timeout waits serve
 * as probes of an object's state, and such a probe uses up an auto-reset signal or takes a mutex.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/LastError.h"
#include "platform/string/Encoding.h"
#include "platform/sync/CriticalSection.h"
#include "platform/sync/Event.h"
#include "platform/sync/FileMapping.h"
#include "platform/sync/Mutex.h"
#include "platform/sync/SrwLock.h"
#include "platform/sync/WaitableObject.h"
#include "platform/thread/Thread.h"
#include "support/ChildProcess.h"
#include "support/WaitGuard.h"

namespace {

using testsupport::kGuardMs;

// Both processes create the named mapping with this size, and it leaves room for the two texts the
// tests place at offsets 0 and 100.
constexpr DWORD kMappingSize = 41768;
// The presence of this variable alone selects helper mode; its value is not looked at.
constexpr char kHelperVariable[] = "LUMORA_SYNC_TEST_HELPER";

// ---------------------------------------------------------------------------
// A second process for the named-object tests: this test program started again
// with kHelperVariable set. It reads commands on stdin, answers each with one
// line on stdout and ends at end of input:
//   mutex NAME      -> CreateMutexW(NAME, owned); answers the last error
//   map NAME TEXT   -> CreateFileMappingW(NAME); writes TEXT at offset 0; answers the last error
//   read NAME       -> OpenFileMappingW(NAME); answers "text:" + the text at offset 100, or "error:" + code
int RunHelper() {
    // Handles stay open here until the helper ends, so the named objects it created remain visible
    // to the test process between commands.
    std::vector<HANDLE> kept;
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::size_t space = line.find(' ');
        const std::string command = line.substr(0, space);
        std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        std::string text;
        if (command == "map") {
            // Only the first space after the name splits, so the text may hold spaces but the name
            // may not: "map N from helper" gives the name "N" and the text "from helper".
            const std::size_t split = rest.find(' ');
            text = rest.substr(split + 1);
            rest = rest.substr(0, split);
        }
        const std::wstring name = platform::FromUtf8(rest);
        if (command == "mutex") {
            kept.push_back(CreateMutexW(nullptr, TRUE, name.c_str()));
            // std::endl flushes, which matters because stdout is a pipe here: an answer left in
            // the buffer would keep Ask waiting until its timeout.
            std::cout << GetLastError() << std::endl;
        } else if (command == "map") {
            const HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                      kMappingSize, name.c_str());
            // The code is saved at once, because the mapping calls that follow may change the last
            // error before it is printed.
            const DWORD error = GetLastError();
            void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
            // The extra byte copies the terminating zero, so the other process can read the text
            // as a C string.
            std::memcpy(view, text.c_str(), text.size() + 1);
            kept.push_back(mapping);
            std::cout << error << std::endl;
        } else if (command == "read") {
            const HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
            if (!mapping) {
                std::cout << "error:" << GetLastError() << std::endl;
                continue;
            }
            const auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
            // Offset 100 is where the test process writes its reply, clear of the text that the
            // "map" command put at the start.
            std::cout << "text:" << (view + 100) << std::endl;
            UnmapViewOfFile(view);
            CloseHandle(mapping);
        }
    }
    return 0;
}

// Runs during static initialization, before main, so a helper process never reaches the test
// runner. std::_Exit then ends it without destructors or atexit handlers; no answer is lost, since
// each one was flushed when written. In the normal test process the variable is unset and the
// value is simply 0.
const int g_helperMode = [] {
    if (std::getenv(kHelperVariable)) {
        std::_Exit(RunHelper());
    }
    return 0;
}();

// Owns one helper process and the parent's ends of its two pipes. m_pid and m_input fall back to
// -1 once the process has been waited for or the pipe closed, which keeps the destructor from
// doing either a second time.
class HelperProcess {
public:
    HelperProcess() {
        int toChild[2];
        int fromChild[2];
        // Close-on-exec keeps the parent's pipe ends out of the helper. If it inherited the write
        // end of its own input, it would never see end of input and would not finish.
        EXPECT_EQ(pipe2(toChild, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(fromChild, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The duplicates on descriptors 0 and 1 do not carry the close-on-exec flag, so just these
        // two ends survive into the helper as stdin and stdout.
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        std::vector<std::string> variables =
            testsupport::EnvironmentWith({std::string(kHelperVariable) + "=1"});
        std::vector<char*> envp = testsupport::PointersTo(variables);
        // This link names the running executable, so the helper is the same test binary whatever
        // the current directory is.
        char program[] = "/proc/self/exe";
        char* argv[] = {program, nullptr};
        EXPECT_EQ(posix_spawn(&m_pid, program, &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The parent drops its copies of the child's ends. While it held the write end of the
        // answer pipe, the death of the helper would not show up as end of file in Ask.
        close(toChild[0]);
        close(fromChild[1]);
        m_input = toChild[1];
        m_output = fromChild[0];
    }

    ~HelperProcess() {
        // Closing the input comes first, because end of input is what makes RunHelper return;
        // waiting before that would only run into the time limit.
        if (m_input >= 0) {
            close(m_input);
        }
        close(m_output);
        if (m_pid > 0) {
            testsupport::WaitForChild(m_pid, std::chrono::milliseconds(kGuardMs));
        }
    }

    // Sends one command and returns the helper's answer ("" when none came).
    std::string Ask(const std::string& command) {
        const std::string line = command + "\n";
        if (write(m_input, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            return {};
        }
        std::string answer;
        char c = 0;
        pollfd fd{m_output, POLLIN, 0};
        // Reads one byte at a time so nothing past the newline is taken from the pipe. The loop
        // also stops at end of file, on an error, or when no byte arrives within kGuardMs; the
        // time limit applies to each byte, not to the whole answer, and whatever was read so far
        // is returned.
        while (poll(&fd, 1, static_cast<int>(kGuardMs)) == 1 && read(m_output, &c, 1) == 1 && c != '\n') {
            answer += c;
        }
        return answer;
    }

    // Ends the helper as a crash would: no clean-up of its own runs.
    void Kill() {
        kill(m_pid, SIGKILL);
        // Waiting after the signal makes sure the process is really gone before the test checks
        // what became of its named objects.
        testsupport::WaitForChild(m_pid, std::chrono::milliseconds(kGuardMs));
        m_pid = -1;
    }

    // Ends the helper normally and waits for it.
    void Finish() {
        close(m_input);
        m_input = -1;
        const std::optional<int> status =
            testsupport::WaitForChild(m_pid, std::chrono::milliseconds(kGuardMs));
        EXPECT_TRUE(status.has_value()) << "the helper " << testsupport::DescribeEnd(status);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
};

// A name no other test run of this user shares.
std::wstring UniqueName(const char* what) {
    // The process id separates concurrent runs and the counter separates calls within one run, for
    // instance "Global\lumora-test-held-4321-1" followed by "Global\lumora-test-crashed-4321-2".
    static int counter = 0;
    return L"Global\\lumora-test-" + platform::FromUtf8(what) + L"-" + std::to_wstring(getpid()) + L"-" +
           std::to_wstring(++counter);
}

std::string Utf8(const std::wstring& text) {
    return platform::ToUtf8(text);
}

// Runs `body` on a thread of its own and returns its handle.
template <typename Body>
HANDLE Spawn(Body body) {
    // The body is copied into the thread's function, but what it captures by reference is not.
    // Callers that capture locals therefore pass the handle to Finish before those locals go out
    // of scope.
    return platform::StartThread(
        [body] {
            body();
            return DWORD{0};
        },
        0, false, nullptr);
}

// Takes over the handle: it waits for the thread to end, then closes it, so the caller must not
// use the handle afterwards.
void Finish(HANDLE thread) {
    EXPECT_EQ(WaitForSingleObject(thread, kGuardMs), WAIT_OBJECT_0);
    CloseHandle(thread);
}

// ---------------------------------------------------------------------------

enum class Spec { AutoOn, AutoOff, ManualOn, ManualOff, Bad };

// Builds a fresh event for each table entry; Auto and Manual choose the reset kind, On and Off the
// initial state. Bad yields a value that no create call returned, for the invalid-handle row.
HANDLE Make(Spec kind) {
    switch (kind) {
        case Spec::AutoOn:
            return CreateEventW(nullptr, FALSE, TRUE, nullptr);
        case Spec::AutoOff:
            return CreateEventW(nullptr, FALSE, FALSE, nullptr);
        case Spec::ManualOn:
            return CreateEventW(nullptr, TRUE, TRUE, nullptr);
        case Spec::ManualOff:
            return CreateEventW(nullptr, TRUE, FALSE, nullptr);
        case Spec::Bad:
            return reinterpret_cast<HANDLE>(0x7);
    }
    return nullptr;
}

// Each row waits once with a zero timeout and then checks what the wait did to every event. In the
// first row index 1 is the lowest signalled one, so the result is WAIT_OBJECT_0 + 1, that
// auto-reset event is cleared, and the signalled event at index 2 is left alone. A wait for all
// that cannot be met must leave the signals it did find in place. The last row has 65 handles, one
// above the Windows limit of 64.
TEST(Sync, WaitResultsFollowTheWindowsTable) {
    using S = Spec;
    struct Case {
        const char* what;
        std::vector<Spec> objects;
        BOOL waitAll;
        DWORD result;
        DWORD error;                 // checked when the result is WAIT_FAILED
        std::vector<bool> signaled;  // each event's state after the wait
    };
    const Case cases[] = {
        {"any: lowest signalled index",
         {S::AutoOff, S::AutoOn, S::ManualOn},
         FALSE,
         WAIT_OBJECT_0 + 1,
         0,
         {false, false, true}},
        {"any: none signalled", {S::AutoOff, S::ManualOff}, FALSE, WAIT_TIMEOUT, 0, {false, false}},
        {"all: one missing takes nothing", {S::AutoOn, S::ManualOff}, TRUE, WAIT_TIMEOUT, 0, {true, false}},
        {"all: takes every object",
         {S::AutoOn, S::ManualOn, S::AutoOn},
         TRUE,
         WAIT_OBJECT_0,
         0,
         {false, true, false}},
        {"single manual stays set", {S::ManualOn}, FALSE, WAIT_OBJECT_0, 0, {true}},
        {"bad handle", {S::AutoOn, S::Bad}, FALSE, WAIT_FAILED, ERROR_INVALID_HANDLE, {true, false}},
        {"no handles", {}, FALSE, WAIT_FAILED, ERROR_INVALID_PARAMETER, {}},
        {"too many handles", std::vector<Spec>(65, S::ManualOn), FALSE, WAIT_FAILED, ERROR_INVALID_PARAMETER,
         std::vector<bool>(65, true)},
    };
    for (const Case& c : cases) {
        std::vector<HANDLE> handles;
        for (const Spec kind : c.objects) {
            handles.push_back(Make(kind));
        }
        // Clears any code left by earlier calls, so the check below sees an error set by this
        // wait.
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), c.waitAll, 0),
                  c.result)
            << c.what;
        if (c.result == WAIT_FAILED) {
            EXPECT_EQ(GetLastError(), c.error) << c.what;
        }
        for (std::size_t i = 0; i < handles.size(); ++i) {
            if (c.objects[i] == Spec::Bad) {
                continue;
            }
            // This probe itself consumes an auto-reset signal, so each event is asked exactly once
            // and is closed right after.
            EXPECT_EQ(WaitForSingleObject(handles[i], 0) == WAIT_OBJECT_0, c.signaled[i])
                << c.what << " #" << i;
            CloseHandle(handles[i]);
        }
    }
}

// The same handle given twice is an error only when waiting for all; when waiting for any, the
// first position wins. Once closed, the handle is refused by waits, by SetEvent and by a second
// close.
TEST(Sync, WaitAllRefusesTheSameObjectTwiceAndClosedHandlesFail) {
    const HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    const HANDLE twice[] = {event, event};
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetEvent(event));
}

TEST(Sync, NamedEventsAreRefused) {
    EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, L"lumora-event"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

// Three threads wait for one event; each thread's handle tells when it passed.
struct Waiters {
    HANDLE event;
    std::vector<HANDLE> threads;

    explicit Waiters(BOOL manualReset) : event(CreateEventW(nullptr, manualReset, FALSE, nullptr)) {
        for (int i = 0; i < 3; ++i) {
            threads.push_back(
                Spawn([e = event] { EXPECT_EQ(WaitForSingleObject(e, kGuardMs), WAIT_OBJECT_0); }));
        }
    }
    ~Waiters() {
        for (const HANDLE thread : threads) {
            CloseHandle(thread);
        }
        CloseHandle(event);
    }
};

TEST(Sync, AutoResetEventReleasesOneWaiterPerSet) {
    Waiters waiters(FALSE);
    std::vector<HANDLE> waiting = waiters.threads;
    while (!waiting.empty()) {
        ASSERT_TRUE(SetEvent(waiters.event));
        const DWORD passed =
            WaitForMultipleObjects(static_cast<DWORD>(waiting.size()), waiting.data(), FALSE, kGuardMs);
        // WAIT_TIMEOUT and WAIT_FAILED are both far larger than the count, so this one check rules
        // them out before the result is used as an index.
        ASSERT_LT(passed, waiting.size());
        // Results index the array as it was passed, so the shortened vector is what the next round
        // waits on. With three threads and a result of 1, the former third thread moves to index
        // 1.
        waiting.erase(waiting.begin() + passed);
        // The one signal is used up: nobody else passes until the next SetEvent.
        for (const HANDLE thread : waiting) {
            EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
        }
        EXPECT_EQ(WaitForSingleObject(waiters.event, 0), WAIT_TIMEOUT);
    }
}

TEST(Sync, ManualResetEventReleasesEveryWaiterAndStaysSet) {
    Waiters waiters(TRUE);
    ASSERT_TRUE(SetEvent(waiters.event));
    // Waiting for all three thread handles shows that one SetEvent was enough for every thread;
    // the event itself is still set until ResetEvent.
    EXPECT_EQ(WaitForMultipleObjects(3, waiters.threads.data(), TRUE, kGuardMs), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(waiters.event, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(waiters.event));
    EXPECT_EQ(WaitForSingleObject(waiters.event, 0), WAIT_TIMEOUT);
}

// Ownership is counted: creation takes the mutex once and the wait takes it again, so two releases
// are needed before another thread can get it. A third release fails because the count is already
// zero.
TEST(Sync, MutexIsRecursiveAndOwnedByOneThread) {
    const HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // recursion: owned twice now
    const auto fromOtherThread = [mutex] {
        DWORD wait = 0;
        BOOL released = TRUE;
        DWORD error = 0;
        // Finish returns only after the thread has ended, so the locals captured by reference are
        // written before the tuple is built from them.
        Finish(Spawn([&] {
            wait = WaitForSingleObject(mutex, 0);
            released = ReleaseMutex(mutex);
            error = GetLastError();
            if (wait == WAIT_OBJECT_0) {
                ReleaseMutex(mutex);
            }
        }));
        return std::make_tuple(wait, released, error);
    };
    EXPECT_EQ(fromOtherThread(), std::make_tuple(WAIT_TIMEOUT, FALSE, ERROR_NOT_OWNER));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(std::get<0>(fromOtherThread()), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    EXPECT_EQ(std::get<0>(fromOtherThread()), WAIT_OBJECT_0);
    CloseHandle(mutex);
}

// A thread that ends while owning a mutex leaves it abandoned, and the next waiter learns this
// from the result. The rule must hold both for threads started by StartThread and for a plain
// std::thread, which the platform layer did not create.
TEST(Sync, MutexOfAnEndedThreadIsAbandoned) {
    struct Case {
        const char* what;
        bool platformThread;
    };
    for (const Case& c : {Case{"platform thread", true}, Case{"foreign thread", false}}) {
        const HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
        const HANDLE idle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        const auto takeAndEnd = [mutex] { EXPECT_EQ(WaitForSingleObject(mutex, kGuardMs), WAIT_OBJECT_0); };
        if (c.platformThread) {
            Finish(Spawn(takeAndEnd));
        } else {
            std::thread(takeAndEnd).join();
        }
        const HANDLE both[] = {idle, mutex};
        // The idle event is never set, so only the mutex at index 1 can end the wait; the result
        // carries that index on top of WAIT_ABANDONED_0.
        EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, kGuardMs), WAIT_ABANDONED_0 + 1) << c.what;
        // The abandoned mutex now belongs to this thread, and is no longer abandoned.
        EXPECT_TRUE(ReleaseMutex(mutex)) << c.what;
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << c.what;
        EXPECT_TRUE(ReleaseMutex(mutex));
        CloseHandle(idle);
        CloseHandle(mutex);
    }
}

TEST(Sync, CriticalSectionIsRecursiveAndExcludesOtherThreads) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    // Succeeds because this thread is already inside, and raises the depth to two. The other
    // thread is therefore still kept out after the first leave and gets in only after the second.
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    const auto tryFromOtherThread = [&section] {
        BOOL entered = FALSE;
        Finish(Spawn([&] {
            entered = TryEnterCriticalSection(&section);
            if (entered) {
                LeaveCriticalSection(&section);
            }
        }));
        return entered;
    };
    EXPECT_FALSE(tryFromOtherThread());
    LeaveCriticalSection(&section);
    EXPECT_FALSE(tryFromOtherThread());
    LeaveCriticalSection(&section);
    EXPECT_TRUE(tryFromOtherThread());
    DeleteCriticalSection(&section);
}

TEST(Sync, SrwLockSharesReadersAndExcludesWriters) {
    SRWLOCK lock = SRWLOCK_INIT;
    AcquireSRWLockShared(&lock);
    EXPECT_TRUE(TryAcquireSRWLockShared(&lock));
    EXPECT_FALSE(TryAcquireSRWLockExclusive(&lock));
    ReleaseSRWLockShared(&lock);
    ReleaseSRWLockShared(&lock);
    EXPECT_TRUE(TryAcquireSRWLockExclusive(&lock));
    // Starts at 1 so that the check fails if the thread never stores a result. The attempt is made
    // on another thread while this one holds the lock for writing.
    BOOLEAN sharedWhileWriting = 1;
    Finish(Spawn([&] { sharedWhileWriting = TryAcquireSRWLockShared(&lock); }));
    EXPECT_EQ(sharedWhileWriting, 0);
    ReleaseSRWLockExclusive(&lock);
}

// ---------------------------------------------------------------------------
// Named objects.

// Points the runtime folder at a fresh directory for one test.
class RuntimeFolder {
public:
    RuntimeFolder() {
        // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
        // array rather than a pointer to a literal.
        char pattern[] = "/tmp/lumora-sync-test-XXXXXX";
        m_folder = mkdtemp(pattern);
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
            m_old = old;
            m_hadOld = true;
        }
        setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
    }
    ~RuntimeFolder() {
        if (m_hadOld) {
            setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
        std::filesystem::remove_all(m_folder);
    }
    const std::string& Path() const { return m_folder; }

private:
    std::string m_folder;
    std::string m_old;
    bool m_hadOld = false;
};

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    // Keeps only the permission bits and drops the file type. A path that cannot be examined gives
    // 0, which does not match the expected modes, so a missing file fails the comparison.
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(Sync, NamedMutexIsOneObjectPerProcessWithAPrivateLockFile) {
    RuntimeFolder runtime;
    const std::wstring name = L"Global\\ZEP-test";
    const HANDLE first = CreateMutexW(nullptr, TRUE, name.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // The backslash in the object's name appears as %5C in the file name, which keeps the whole
    // name in one path component.
    const std::string file = runtime.Path() + "/lumora/Global%5CZEP-test.mutex";
    EXPECT_EQ(ModeOf(runtime.Path() + "/lumora"), 0700u);
    EXPECT_EQ(ModeOf(file), 0600u);

    const HANDLE second = CreateMutexW(nullptr, TRUE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Same object: the second handle releases what the first one took; the
    // initial ownership asked for by the second call was ignored.
    EXPECT_TRUE(ReleaseMutex(second));
    // Fails because the mutex was owned only once. Had the second create call added ownership,
    // this release would have succeeded.
    EXPECT_FALSE(ReleaseMutex(first));
    CloseHandle(first);
    CloseHandle(second);
    // The lock file goes away with the last handle, which is why the create call that follows
    // reports a new object.
    EXPECT_FALSE(std::filesystem::exists(file));

    const HANDLE again = CreateMutexW(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(again);
}

TEST(Sync, NamedMutexIsSeenByAnotherProcessUntilItsOwnerEnds) {
    const std::wstring held = UniqueName("held");
    const HANDLE mine = CreateMutexW(nullptr, TRUE, held.c_str());
    ASSERT_EQ(GetLastError(), ERROR_SUCCESS);
    {
        HelperProcess helper;
        // 183 is ERROR_ALREADY_EXISTS. The helper runs in its own scope so that it has ended
        // before this process closes its handle.
        EXPECT_EQ(helper.Ask("mutex " + Utf8(held)), "183");
    }
    CloseHandle(mine);

    // The other way round, and a crash of the holder frees the name.
    const std::wstring crashed = UniqueName("crashed");
    HelperProcess helper;
    ASSERT_EQ(helper.Ask("mutex " + Utf8(crashed)), "0");
    const HANDLE seen = CreateMutexW(nullptr, TRUE, crashed.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // This handle must be closed before the helper is killed; otherwise this process would itself
    // keep the name in use and the last create call could not report a new mutex.
    CloseHandle(seen);
    helper.Kill();
    const HANDLE fresh = CreateMutexW(nullptr, TRUE, crashed.c_str());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(fresh);
}

TEST(Sync, NamedFileMappingIsSharedBetweenProcesses) {
    const std::wstring name = UniqueName("mapping");
    HelperProcess helper;
    ASSERT_EQ(helper.Ask("map " + Utf8(name) + " from helper"), "0");

    const HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
    ASSERT_NE(mapping, nullptr);
    auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view, "from helper");
    // Offset 100 lies well past the 12 bytes of "from helper", so both texts can be checked
    // independently of each other.
    std::strcpy(view + 100, "from test");
    EXPECT_EQ(helper.Ask("read " + Utf8(name)), "text:from test");

    // Creating it here as well finds the helper's mapping.
    const HANDLE created =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kMappingSize, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(created);

    // The mapping lives while a view of it is mapped.
    helper.Finish();
    // With the helper gone and both handles closed, the view alone keeps the memory alive.
    // Unmapping it removes the last use, and only then does opening the name fail.
    CloseHandle(mapping);
    EXPECT_STREQ(view, "from helper");
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Sync, MappingLeftByACrashedProcessStartsEmpty) {
    const std::wstring name = UniqueName("crash-mapping");
    {
        HelperProcess helper;
        ASSERT_EQ(helper.Ask("map " + Utf8(name) + " stale"), "0");
        helper.Kill();
    }
    // The killed helper could not clean up, yet the name must not open. Creating it again then has
    // to report a new object rather than an existing one.
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
    const HANDLE mapping =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kMappingSize, name.c_str());
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    const auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    // The length is given explicitly because the expected bytes are zeros, at which a C string
    // would stop. Five bytes cover the word "stale" that the helper wrote.
    EXPECT_EQ(std::string(view, 5), std::string(5, '\0'));
    UnmapViewOfFile(view);
    CloseHandle(mapping);
}

// The mapping is 4096 bytes long, and a byte count of 0 asks for everything from the offset to the
// end. So 4097 bytes is one too many, an offset of 4096 leaves nothing to map, and an offset of 10
// is not aligned.
TEST(Sync, MappingCallsCheckTheirArguments) {
    const HANDLE unnamed =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
    ASSERT_NE(unnamed, nullptr);
    struct Case {
        const char* what;
        DWORD offset;
        SIZE_T bytes;
        bool maps;
    };
    const Case cases[] = {
        {"whole", 0, 0, true},
        {"part", 0, 100, true},
        {"beyond the end", 0, 4097, false},
        {"offset at the end", 4096, 0, false},
        {"unaligned offset", 10, 0, false},
    };
    for (const Case& c : cases) {
        void* view = MapViewOfFile(unnamed, FILE_MAP_ALL_ACCESS, 0, c.offset, c.bytes);
        EXPECT_EQ(view != nullptr, c.maps) << c.what;
        if (view) {
            EXPECT_TRUE(UnmapViewOfFile(view));
        }
    }
    int local = 0;
    // A stack address is valid memory but was never returned by MapViewOfFile, so it must be
    // refused.
    EXPECT_FALSE(UnmapViewOfFile(&local));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
    EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
    // The first argument has to be a file or INVALID_HANDLE_VALUE; a handle to another mapping is
    // turned down.
    EXPECT_EQ(CreateFileMappingW(unnamed, nullptr, PAGE_READWRITE, 0, 10, nullptr), nullptr);
    EXPECT_EQ(MapViewOfFile(reinterpret_cast<HANDLE>(0x7), FILE_MAP_READ, 0, 0, 0), nullptr);
    CloseHandle(unnamed);
}

}  // namespace
