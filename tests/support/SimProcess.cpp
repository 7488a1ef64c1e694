/*
 * Runs the simulator as a child process joined by two pipes, then drives it over a loopback TCP
 * connection that carries one JSON object per line in each direction. Start spawns the child,
 * reads the ready line from its standard output and uses the control port named there to connect;
 * a failure in either step goes through Stop. The shorthands build a JSON command, pass it to
 * Command and pick one member out of the reply, so a broken channel reaches them as a reply that
 * lacks that member or has "ok" false.
 */
#include "support/SimProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "support/ChildProcess.h"

extern char** environ;

namespace {

constexpr const char* kPython = "/usr/bin/python3";
constexpr int kReadyTimeoutMs = 60000;
constexpr int kReplyTimeoutMs = 150000;  // above the longest "wait" the simulator accepts
constexpr int kExitWaitMs = 10000;

// The steady clock keeps deadlines right when the system time is changed during a test.
long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reads bytes until a line end; false on end of file, error or time-out.
bool ReadLineFrom(int fd, std::string& buffer, std::string& line, int timeoutMs) {
    // The deadline is fixed once, so partial reads and interrupted calls use up the same time
    // budget instead of starting it again.
    const long long deadline = NowMs() + timeoutMs;
    for (;;) {
        // The buffer is searched before polling, because one read can bring several lines. With
        // "a\nb\n" in it, this call returns "a" and keeps "b\n", and the next call returns "b"
        // without touching the descriptor.
        const std::size_t end = buffer.find('\n');
        if (end != std::string::npos) {
            line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            return true;
        }
        const long long left = deadline - NowMs();
        if (left <= 0)
            return false;
        pollfd entry{fd, POLLIN, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char chunk[4096];
        const ssize_t n = read(fd, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means end of file. Bytes that came without a line end stay in the buffer and are
        // not handed out as a line.
        if (n <= 0)
            return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

// Has the shape of a reply, so callers of Command look at members in one way whether the simulator
// or this side reports the failure.
boost::json::object Failure(const std::string& error) {
    boost::json::object reply;
    reply["ok"] = false;
    reply["error"] = error;
    return reply;
}

}  // namespace

SimProcess::SimProcess() = default;

SimProcess::~SimProcess() {
    Stop();
}

// When a child is already running this returns true at once and the arguments are not used; call
// Stop first to start with others.
bool SimProcess::Start(const std::vector<std::string>& arguments) {
    if (m_pid > 0)
        return true;
    int input[2];
    int output[2];
    // Close-on-exec keeps the pipe ends out of other programs the test starts. A stray copy of the
    // write end of the input pipe would keep the simulator's standard input open after Stop closes
    // ours.
    if (pipe2(input, O_CLOEXEC) != 0) {
        m_error = "pipe failed";
        return false;
    }
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        m_error = "pipe failed";
        return false;
    }
    std::vector<std::string> argv = {kPython, std::string(LUMORA_SIM_DIR) + "/lumora_sim.py"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // args points into the strings of argv, so argv has to be complete before the pointers are
    // taken and must live until the spawn. The null pointer ends the list, as posix_spawn
    // requires.
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 gives the child copies without the close-on-exec flag, so descriptors 0 and 1 survive
    // the exec while the original pipe ends do not.
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    // Nothing of the test process beyond the standard three: a descriptor
    // the simulator kept (a death test's status pipe, say) would keep the
    // test's own parent waiting for as long as the simulator lives.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, kPython, &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed here whether or not the spawn worked. If this process kept the
    // write end of the output pipe, a simulator that died early would show up as a time-out
    // instead of an end of file.
    close(input[0]);
    close(output[1]);
    if (spawned != 0) {
        close(input[1]);
        close(output[0]);
        m_error = "cannot start " + std::string(kPython);
        return false;
    }
    // The fields are set before the handshake so that Stop can clean up a child that started but
    // never became ready. Stop leaves m_error alone, so the reason is still there for the caller.
    m_pid = pid;
    m_stdin = input[1];
    m_stdout = output[0];
    if (!ReadReadyLine() || !ConnectControl()) {
        Stop();
        return false;
    }
    return true;
}

bool SimProcess::ReadReadyLine() {
    // This buffer is local: whatever the simulator prints after the ready line in the same read is
    // dropped, and its standard output is not read again.
    std::string buffer;
    std::string line;
    if (!ReadLineFrom(m_stdout, buffer, line, kReadyTimeoutMs)) {
        m_error = "the simulator sent no ready line";
        return false;
    }
    boost::system::error_code error;
    boost::json::value ready = boost::json::parse(line, error);
    if (error || !ready.is_object() || ready.as_object().if_contains("event") == nullptr) {
        m_error = "unexpected ready line: " + line;
        return false;
    }
    m_ready = ready.as_object();
    return true;
}

// Each handle is set back to -1 once released, so repeated calls do nothing and Start can be used
// again. m_ready is kept, so the ports and paths of the last run can still be read afterwards.
void SimProcess::Stop() {
    {
        // A Command running in another thread holds this lock until its reply or time-out, so Stop
        // waits for it rather than closing the socket under it.
        std::lock_guard lock(m_controlLock);
        if (m_control >= 0) {
            close(m_control);
            m_control = -1;
        }
        m_controlBuffer.clear();
    }
    if (m_stdin >= 0) {
        close(m_stdin);
        m_stdin = -1;
    }
    if (m_pid > 0) {
        // Its closed standard input ends it.
        testsupport::WaitForChild(m_pid, std::chrono::milliseconds(kExitWaitMs));
        m_pid = -1;
    }
    // The read end is closed only after the wait for the child, so output written while it shuts
    // down does not meet a closed pipe.
    if (m_stdout >= 0) {
        close(m_stdout);
        m_stdout = -1;
    }
}

// Gives -1 when the ready line has no such member or the member is not an integer, which is also
// the answer before the first successful Start.
int SimProcess::Port(const char* name) const {
    const boost::json::value* value = m_ready.if_contains(name);
    return value != nullptr && value->is_int64() ? static_cast<int>(value->as_int64()) : -1;
}

std::string SimProcess::Text(const char* name) const {
    const boost::json::value* value = m_ready.if_contains(name);
    return value != nullptr && value->is_string() ? std::string(value->as_string()) : std::string();
}

std::string SimProcess::Host() const {
    return Text("host");
}
std::string SimProcess::CaFile() const {
    return Text("ca_file");
}
std::string SimProcess::CrlFile() const {
    return Text("crl_file");
}
std::string SimProcess::RestBase() const {
    return Text("rest_base");
}
std::string SimProcess::FilesBase() const {
    return Text("files_base");
}

// Needs m_ready to be filled, since the port comes from the ready line. m_control is set only once
// the connection stands, so a value of 0 or more means a connected socket.
bool SimProcess::ConnectControl() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_error = "no socket for the control channel";
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(ControlPort()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        m_error = "cannot connect to the control port";
        return false;
    }
    m_control = fd;
    return true;
}

// send may take only part of the data, so the loop goes on from the first unsent byte.
// MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE that would end
// the test process.
bool SimProcess::SendLine(const std::string& line) {
    std::string data = line + "\n";
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = send(m_control, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool SimProcess::ReadLine(std::string& line, int timeoutMs) {
    return ReadLineFrom(m_control, m_controlBuffer, line, timeoutMs);
}

// The lock covers both the send and the read of the reply, which is how replies are matched to
// commands when several threads share the connection. The text must not contain a raw line break,
// because a line end closes the command.
boost::json::object SimProcess::Command(const std::string& jsonLine) {
    std::lock_guard lock(m_controlLock);
    if (m_control < 0)
        return Failure("the simulator is not running");
    std::string line;
    if (!SendLine(jsonLine) || !ReadLine(line, kReplyTimeoutMs))
        return Failure("the control channel failed");
    boost::system::error_code error;
    boost::json::value reply = boost::json::parse(line, error);
    if (error || !reply.is_object())
        return Failure("unreadable reply: " + line);
    return reply.as_object();
}

boost::json::object SimProcess::Command(const boost::json::object& command) {
    return Command(boost::json::serialize(command));
}

// Text that is not a JSON object gives -1 without anything being sent. "cmd" is set after the
// copy, so it replaces a member of that name in the fault.
int SimProcess::AddFault(const std::string& faultJson) {
    boost::system::error_code error;
    boost::json::value fault = boost::json::parse(faultJson, error);
    if (error || !fault.is_object())
        return -1;
    boost::json::object command = fault.as_object();
    command["cmd"] = "fault";
    const boost::json::object reply = Command(command);
    const boost::json::value* id = reply.if_contains("fault_id");
    return id != nullptr && id->is_int64() ? static_cast<int>(id->as_int64()) : -1;
}

bool SimProcess::ClearFaults() {
    const boost::json::object reply = Command(R"({"cmd":"clear_faults"})");
    const boost::json::value* ok = reply.if_contains("ok");
    return ok != nullptr && ok->is_bool() && ok->as_bool();
}

// HoldNext("/a", 500) sends kind "hold", server "https", path "/a" and ms 500, with "cmd":"fault"
// added by AddFault.
int SimProcess::HoldNext(const std::string& path, int ms) {
    const boost::json::object fault{{"kind", "hold"}, {"server", "https"}, {"path", path}, {"ms", ms}};
    return AddFault(boost::json::serialize(fault));
}

// Take since from Mark before the request is started; a mark taken later can already lie past the
// event.
bool SimProcess::WaitHeld(const std::string& path, long long since, int timeoutMs) {
    const boost::json::object where{{"type", "held"}, {"path", path}};
    return WaitEvent(boost::json::serialize(where), since, timeoutMs).has_value();
}

// 0 means the command worked but nothing was being held, while -1 means there was no usable reply.
int SimProcess::ReleaseHeld() {
    const boost::json::object reply = Command(R"({"cmd":"release"})");
    const boost::json::value* released = reply.if_contains("released");
    return released != nullptr && released->is_int64() ? static_cast<int>(released->as_int64()) : -1;
}

bool SimProcess::Reset() {
    const boost::json::object reply = Command(R"({"cmd":"reset"})");
    const boost::json::value* ok = reply.if_contains("ok");
    return ok != nullptr && ok->is_bool() && ok->as_bool();
}

// A failed command gives 0 here, not the -1 of the id and count shorthands.
long long SimProcess::Mark() {
    const boost::json::object reply = Command(R"({"cmd":"mark"})");
    const boost::json::value* seq = reply.if_contains("seq");
    return seq != nullptr && seq->is_int64() ? seq->as_int64() : 0;
}

// The waiting is done by the simulator, and the control lock is held until it answers. A command
// from another thread, such as ReleaseHeld, therefore gets through only after this wait ends.
// Malformed whereJson throws, unlike in AddFault.
std::optional<boost::json::object> SimProcess::WaitEvent(const std::string& whereJson, long long since,
                                                         int timeoutMs) {
    boost::json::object command;
    command["cmd"] = "wait";
    command["where"] = boost::json::parse(whereJson);
    command["since"] = since;
    command["timeout_ms"] = timeoutMs;
    const boost::json::object reply = Command(command);
    const boost::json::value* event = reply.if_contains("event");
    if (event == nullptr || !event->is_object())
        return std::nullopt;
    return event->as_object();
}

// Asks once and does not wait for events still to come. An empty result can mean no match or a
// failed command; entries that are not objects are left out.
std::vector<boost::json::object> SimProcess::Events(const std::string& whereJson, long long since) {
    boost::json::object command;
    command["cmd"] = "events";
    command["where"] = boost::json::parse(whereJson);
    command["since"] = since;
    const boost::json::object reply = Command(command);
    std::vector<boost::json::object> events;
    const boost::json::value* list = reply.if_contains("events");
    if (list != nullptr && list->is_array()) {
        for (const boost::json::value& event : list->as_array()) {
            if (event.is_object())
                events.push_back(event.as_object());
        }
    }
    return events;
}
