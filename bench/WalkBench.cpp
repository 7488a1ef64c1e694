// The whole walk of `lumora` against the operator simulator, timed and
// weighed: exec to the main window (shown, and ready for its first scripted
// step once the billboard closed), and the resident memory (VmRSS, VmHWM)
// at the main window and after an hour of heartbeats.
//
// Each run takes a fresh copy of the program folder (so the update window
// downloads its files and the agreement shows every time) with the test
// build of the quote plug-in, which accepts the agreement by a click, signs
// in by typed input and prints "<mark> <monotonic ns> <VmRSS kB> <VmHWM kB>"
// at the main window's marks (LUMORA_E2E_REPORT). The memory run sets
// LUMORA_E2E_HEARTBEAT_MS so that both server connections beat every 10 ms:
// two holds of 1.8 s each are then 180 heartbeats per connection, half an
// hour of the program's 10-second heartbeat each.
//
// The fixed waits on the path are the program's own timers, which no speed
// of ours can shorten; they are listed at the end beside the measured time.
//
// Run: build/bench/WalkBench [runs]   (default 3)

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <boost/json.hpp>

#include "BenchProcess.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using bench::Median;
using bench::MonotonicNanoseconds;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The simulator as a child; it stops when its standard input closes.
class Simulator {
public:
    bool Start(const std::string& settings) {
        int input[2];
        int output[2];
        if (pipe(input) != 0 || pipe(output) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        std::string python = "/usr/bin/python3";
        std::string script = std::string(LUMORA_SIM_DIR) + "/lumora_sim.py";
        std::string flag = "--settings";
        std::string file = settings;
        char* argv[] = {python.data(), script.data(), flag.data(), file.data(), nullptr};
        const int spawned = posix_spawn(&m_pid, python.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        m_stdin = input[1];
        if (spawned != 0) {
            close(output[0]);
            return false;
        }
        // The first line says where it listens.
        std::string line;
        char c = 0;
        pollfd ready{output[0], POLLIN, 0};
        while (poll(&ready, 1, 20000) == 1 && read(output[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(output[0]);
        boost::system::error_code error;
        const boost::json::value value = boost::json::parse(line, error);
        if (error || !value.is_object())
            return false;
        m_ready = value.as_object();
        return true;
    }
    ~Simulator() {
        if (m_stdin >= 0)
            close(m_stdin);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }
    std::string Text(const char* name) const {
        const boost::json::value* value = m_ready.if_contains(name);
        if (value == nullptr)
            return {};
        return value->is_string() ? std::string(value->as_string().c_str())
                                  : std::to_string(value->to_number<long long>());
    }

    // One control command (a JSON line); the reply object, empty on failure.
    boost::json::object Command(const std::string& line) const {
        const int channel = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(Text("control_port").c_str())));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string reply;
        if (channel >= 0 && connect(channel, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            write(channel, (line + "\n").data(), line.size() + 1) == static_cast<ssize_t>(line.size() + 1)) {
            char chunk[4096];
            ssize_t got = 0;
            while (reply.find('\n') == std::string::npos && (got = read(channel, chunk, sizeof chunk)) > 0)
                reply.append(chunk, static_cast<std::size_t>(got));
        }
        if (channel >= 0)
            close(channel);
        boost::system::error_code error;
        const boost::json::value value = boost::json::parse(reply.substr(0, reply.find('\n')), error);
        return !error && value.is_object() ? value.as_object() : boost::json::object();
    }
    long long Mark() const {
        const boost::json::object reply = Command(R"({"cmd":"mark"})");
        const boost::json::value* seq = reply.if_contains("seq");
        return seq != nullptr && seq->is_int64() ? seq->as_int64() : 0;
    }
    // Heartbeat frames (telegram 2) received since the mark.
    std::size_t Heartbeats(long long since) const {
        const boost::json::object reply =
            Command(R"({"cmd":"events","where":{"type":"frame","api":2},"limit":1000000,"since":)" +
                    std::to_string(since) + "}");
        const boost::json::value* list = reply.if_contains("events");
        return list != nullptr && list->is_array() ? list->as_array().size() : 0;
    }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    boost::json::object m_ready;
};

// A scratch copy of the program folder pointed at the simulator, with the
// scripted quote plug-in, and a private runtime folder; removed at the end.
class ScratchProgram : public bench::ScratchProgram {
public:
    explicit ScratchProgram(const Simulator& sim) : bench::ScratchProgram("/tmp/lumora-walk-bench-XXXXXX") {
        if (!Ready())
            return;
        const fs::path program = ProgramFolder();
        fs::remove_all(program / "Log");
        fs::copy_file(fs::path(LUMORA_SCRIPTED_PLUGIN_FOLDER) / "SYS/DLL/libQXQuote.so",
                      program / "SYS/DLL/libQXQuote.so", fs::copy_options::overwrite_existing);
        std::ofstream(program / "SYS/SET/RZB.ini", std::ios::app)
            << "[SYS]\nRZB=" << sim.Text("rest_base")
            << "\nWNZOfficial=127.0.0.1:" << sim.Text("info_tls_port") << "\n";
        const fs::path settings = program / "SYS/SET/SystemSetting.ini";
        std::string text = ReadText(settings);
        const std::size_t at = text.find("CA_FILE=");
        if (at == std::string::npos)
            text += "\n[NET]\nCA_FILE=" + sim.Text("ca_file") + "\n";
        else
            text.insert(at + 8, sim.Text("ca_file"));
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << text;
        MakeRuntimeFolder();
    }
};

struct Mark {
    long long ns = 0;
    long rssKb = 0;
    long hwmKb = 0;
};

struct Walk {
    bool ok = false;
    long long start = 0;
    long long end = 0;
    std::map<std::string, Mark> marks;
};

// A member of the simulator's first default account, as the simulator keeps
// it (sim/opsim/member_centre.py DEFAULT_MEMBERS).
std::string DemoMember(const char* field) {
    const std::string command = std::string("/usr/bin/python3 -c 'import sys; sys.path.insert(0, \"") +
                                LUMORA_SIM_DIR + "\")\nfrom opsim.member_centre import DEFAULT_MEMBERS\n" +
                                "print(DEFAULT_MEMBERS[0][\"" + field + "\"])'";
    std::string text;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[128];
        while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
            text += buffer;
        pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Runs one walk with the given main-window script; its marks.
Walk RunWalk(const Simulator& sim, const std::string& script, const std::string& heartbeatMs) {
    static const std::string account = DemoMember("account");
    static const std::string password = DemoMember("password");
    Walk walk;
    ScratchProgram scratch(sim);
    if (!scratch.Ready())
        return walk;
    std::vector<std::string> environment = {"LUMORA_DISPLAY=headless",
                                            "XDG_RUNTIME_DIR=" + scratch.RuntimeFolder(),
                                            "LUMORA_E2E_REPORT=1",
                                            "LUMORA_E2E_ACCEPT_AGREEMENT=1",
                                            "LUMORA_E2E_MAIN_SCRIPT=" + script,
                                            "LUMORA_E2E_LOGIN_ACCOUNT=" + account,
                                            "LUMORA_E2E_LOGIN_PASSWORD=" + password};
    if (!heartbeatMs.empty())
        environment.push_back("LUMORA_E2E_HEARTBEAT_MS=" + heartbeatMs);
    bench::AddOwnEnvironment(environment);
    std::string output;
    int status = 0;
    const bool ran = bench::RunProgram(scratch.Program(), environment, output, status, &walk.start);
    walk.ok = ran && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    walk.end = MonotonicNanoseconds();
    // Other lines of the program's output are not marks.
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        char name[64];
        Mark mark;
        if (std::sscanf(line.c_str(), "%63s %lld %ld %ld", name, &mark.ns, &mark.rssKb, &mark.hwmKb) == 4)
            walk.marks.emplace(name, mark);  // the first of each name
    }
    return walk;
}

double Ms(long long from, long long to) {
    return static_cast<double>(to - from) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    Simulator sim;
    if (!sim.Start(std::string(LUMORA_PROGRAM_DIR) + "/SYS/SET/SystemSetting.ini")) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    std::vector<double> shown;
    std::vector<double> ready;
    std::vector<double> total;
    for (int i = 0; i < runs; ++i) {
        const Walk walk = RunWalk(sim, "close", {});
        if (!walk.ok || walk.marks.count("main_window_shown") == 0 || walk.marks.count("step_0") == 0) {
            std::fprintf(stderr, "walk %d failed (%s, %zu marks)\n", i,
                         walk.ok ? "ended with 0" : "did not end with 0", walk.marks.size());
            return 1;
        }
        shown.push_back(Ms(walk.start, walk.marks.at("main_window_shown").ns));
        ready.push_back(Ms(walk.start, walk.marks.at("step_0").ns));
        total.push_back(Ms(walk.start, walk.end));
        std::printf("walk %d: main window shown %.0f ms, ready %.0f ms, exit %.0f ms\n", i, shown.back(),
                    ready.back(), total.back());
    }
    // Steps 0 and 1 bracket the first half hour, 1 and 2 the second.
    const long long mark = sim.Mark();
    const Walk memory = RunWalk(sim, "hold:1800,hold:1800,close", "10");
    const std::size_t heartbeats = sim.Heartbeats(mark);
    if (!memory.ok || memory.marks.count("step_2") == 0) {
        std::fprintf(stderr, "the memory walk failed\n");
        return 1;
    }
    const Mark& atMain = memory.marks.at("step_0");
    const Mark& half = memory.marks.at("step_1");
    const Mark& hour = memory.marks.at("step_2");
    std::printf(
        "exec to main window shown: median %.0f ms; ready (billboard closed): median %.0f ms; "
        "whole walk to exit: median %.0f ms\n",
        Median(shown), Median(ready), Median(total));
    std::printf("resident at the main window: VmRSS %.1f MB, VmHWM %.1f MB\n", atMain.rssKb / 1024.0,
                atMain.hwmKb / 1024.0);
    std::printf(
        "after half an hour of heartbeats: VmRSS %.1f MB; after an hour: VmRSS %.1f MB, VmHWM %.1f MB "
        "(second half-hour growth %+ld kB)\n",
        half.rssKb / 1024.0, hour.rssKb / 1024.0, hour.hwmKb / 1024.0, hour.rssKb - half.rssKb);
    std::printf(
        "heartbeats the simulator received in that run, from the update window on: %zu (an hour of both "
        "connections: 720)\n",
        heartbeats);
    return 0;
}
