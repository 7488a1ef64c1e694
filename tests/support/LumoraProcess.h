#pragma once
// One run of the built program (or another program of its folder) by a
// test: started with changes to the test's environment and its standard
// error in a file of its own, in a process group of its own; every wait for its end is
// bounded, and a run that outlives its bound is killed with all it started.
// What the run showed (how it ended, the tail of its standard error and of
// its message log) is printed when the test has failed, and by Report().
// The destructor never leaves a process behind.

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class ScratchFolder;

class LumoraProcess {
public:
    struct Launch {
        std::string executable;
        std::vector<std::string> arguments = {};
        // Changes to the test's environment, in order: "NAME=value" sets NAME,
        // "NAME" removes it, "PREFIX*" removes every NAME that starts so.
        std::vector<std::string> environment = {};
        std::string stdoutPath = {};  // empty: the test's own standard output
    };

    LumoraProcess();
    ~LumoraProcess();
    LumoraProcess(const LumoraProcess&) = delete;
    LumoraProcess& operator=(const LumoraProcess&) = delete;

    // Starts a run; a previous one is ended first. False when it could not start.
    bool Start(const Launch& launch);
    // Waits at most `limit` for the end; on time-out kills the process group
    // and returns false.
    bool Wait(std::chrono::milliseconds limit);
    // Whether the run has ended, without waiting.
    bool Ended();
    // Ends the run and all it started at once (SIGKILL to its group).
    void Kill();

    pid_t Pid() const { return m_pid; }
    // The exit code, or -1 when it did not exit (a signal, a kill, no start).
    int ExitCode() const;
    // The signal that ended it, or 0.
    int Signal() const;
    // The whole standard error of the last run.
    std::string StandardError() const;
    // How it ended, then the tails of its standard error and message log.
    std::string Report() const;

private:
    void Reap(int status);
    void Finish();

    std::unique_ptr<ScratchFolder> m_scratch;  // holds the standard error file
    std::string m_executable;
    std::string m_stderrPath;
    pid_t m_pid = -1;
    bool m_running = false;
    bool m_ended = false;
    bool m_killed = false;  // by Wait's bound or Kill
    bool m_reported = false;
    int m_status = 0;
    std::chrono::steady_clock::time_point m_started;
    std::chrono::milliseconds m_bound{0};  // the bound that Wait gave up at
};
