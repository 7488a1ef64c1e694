// Telegram round trips through a TCP manager (one caller at a time, so the
// idle connection is lent to it: AES-256-ECB both ways, frame out, reply in)
// against a raw TCP echo of the same frame bytes, both on loopback in the
// same run; and the throughput of telegrams from several callers at once
// (queue, connection thread, reply map, caller wake-up).
//
// Both servers run in this process, so neither side's speed is the
// simulator's. The echo server reads what has arrived and writes it back.
// The framed server is as lean: one read takes the request, whose payload
// it decrypts under the session key, and one write returns the same text
// encrypted under that key behind a reply header, the cipher work of the
// operator's server. Per-iteration times give the median and p99 counters;
// the ratio of the medians is printed at the end.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/json.hpp>

#include "core/crypto/CryptoHelper.h"
#include "net/RZBTcpManager.h"
#include "platform/string/Encoding.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEchoApi = 9001;
const std::string kMagic = "\x88\x02\x52\x52";

// A request body of a typical telegram: about 200 bytes of JSON.
std::string RequestText() {
    return R"({"pid":"ZEP","app":"com.vornel.qxzep","ver":"6","times":"20260305090703",)"
           R"("uid":"A123456789","stock":["2330","2317","2454","2412","1301"],"kind":"quote","page":1})";
}

bool ReadExactly(int fd, char* out, std::size_t count) {
    std::size_t have = 0;
    while (have < count) {
        const ssize_t n = recv(fd, out + have, count - have, 0);
        if (n <= 0)
            return false;
        have += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const char* data, std::size_t count) {
    std::size_t sent = 0;
    while (sent < count) {
        const ssize_t n = send(fd, data + sent, count - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::uint32_t BigEndian(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

void PutBigEndian(char* out, std::uint32_t value) {
    out[0] = static_cast<char>(value >> 24);
    out[1] = static_cast<char>(value >> 16);
    out[2] = static_cast<char>(value >> 8);
    out[3] = static_cast<char>(value);
}

// A loopback server: either the framed protocol (handshake, then every
// request echoed under the session key) or a plain echo of whatever arrives.
class CLoopbackServer {
public:
    enum class Mode { Framed, RawEcho };

    explicit CLoopbackServer(Mode mode) : m_mode(mode) {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(m_listener, 16);
        socklen_t length = sizeof(address);
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_acceptThread = std::thread([this] { AcceptLoop(); });
    }
    ~CLoopbackServer() {
        m_stop = true;
        shutdown(m_listener, SHUT_RDWR);
        m_acceptThread.join();
        {
            std::lock_guard lock(m_lock);
            for (int fd : m_connections)
                shutdown(fd, SHUT_RDWR);
        }
        for (std::thread& t : m_threads)
            t.join();
        for (int fd : m_connections)
            close(fd);
        close(m_listener);
    }
    int Port() const { return m_port; }

private:
    void AcceptLoop() {
        while (!m_stop) {
            pollfd entry{m_listener, POLLIN, 0};
            if (poll(&entry, 1, 100) <= 0)
                continue;
            const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            const int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            std::lock_guard lock(m_lock);
            m_connections.push_back(fd);
            m_threads.emplace_back([this, fd] { m_mode == Mode::Framed ? ServeFramed(fd) : ServeEcho(fd); });
        }
    }

    static void ServeEcho(int fd) {
        std::vector<char> buffer(65536);
        for (;;) {
            const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0 || !WriteAll(fd, buffer.data(), static_cast<std::size_t>(n)))
                return;
        }
    }

    // As lean as the echo: one read takes whatever has arrived (a whole
    // request, as a rule), every complete frame in it is answered with one
    // write, and a frame cut across reads is completed by the next read. The
    // work per request is what the operator's server does: decrypt the
    // payload under the session key and encrypt the answer (here the same
    // text) under it.
    static void ServeFramed(int fd) {
        CCryptoHelper& crypto = CCryptoHelper::Instance();
        std::string key;
        std::vector<char> inbound(65536);
        std::size_t begin = 0;
        std::size_t end = 0;
        std::size_t wanted = 0;  // the size of a frame cut across reads
        std::string plain;
        std::string payload;
        std::string frame;
        for (;;) {
            if (begin > 0) {
                std::memmove(inbound.data(), inbound.data() + begin, end - begin);
                end -= begin;
                begin = 0;
            }
            const std::size_t room = std::max(wanted, end + 4096);
            if (inbound.size() < room)
                inbound.resize(room);
            const ssize_t n = recv(fd, inbound.data() + end, inbound.size() - end, 0);
            if (n <= 0)
                return;
            end += static_cast<std::size_t>(n);
            while (end - begin >= 20) {
                const char* header = inbound.data() + begin;
                const std::size_t length = BigEndian(header + 16);
                wanted = 20 + length;
                if (end - begin < wanted)
                    break;
                wanted = 0;
                const char* body = header + 20;
                if (BigEndian(header + 10) == 1) {
                    const boost::json::object identity =
                        boost::json::parse(std::string_view(body, length)).as_object();
                    auto text = [&identity](const char* name) {
                        return std::string(identity.at(name).as_string());
                    };
                    if (crypto.MakeSessionKey(key, text("pid"), text("ver"), text("os"), text("times"),
                                              text("app")) != 0)
                        return;
                    plain = R"({"code":"00000","message":"OK"})";
                } else if (crypto.AesEcbDecrypt(plain, key.data(), key.size(), body, length) != 0) {
                    return;
                }
                if (crypto.AesEcbEncrypt(payload, key.data(), key.size(), plain.data(), plain.size()) != 0)
                    return;
                char reply[14] = {};
                std::memcpy(reply, kMagic.data(), 4);
                std::memcpy(reply + 4, header + 4, 4);
                reply[9] = 3;
                PutBigEndian(reply + 10, static_cast<std::uint32_t>(payload.size()));
                frame.assign(reply, sizeof(reply));
                frame += payload;
                begin += 20 + length;
                if (!WriteAll(fd, frame.data(), frame.size()))
                    return;
            }
        }
    }

    Mode m_mode;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptThread;
    std::mutex m_lock;
    std::vector<int> m_connections;
    std::vector<std::thread> m_threads;
};

std::unique_ptr<CRZBTcpManager> StartManager(int port) {
    auto manager = std::make_unique<CRZBTcpManager>(std::vector<SRZBServerEntry>{{L"127.0.0.1", port, 0}},
                                                    false, L"ZEP", L"com.vornel.qxzep", L"6", L"WINDOWS",
                                                    L"001A2B3C4D5E", L"Windows 10");
    manager->Start();
    return manager;
}

bool Telegram(CRZBTcpManager* manager, const CString& text) {
    SRZBTCPRequest request;
    request.api = kEchoApi;
    request.ver = 1;
    request.data = text;
    SRZBTCPReply reply;
    return CRZBSocketManager::SendAndWait(manager, request, reply) && reply.code == 0;
}

// The same bytes a telegram puts on the wire: header and encrypted payload.
std::string TelegramFrameBytes() {
    const std::string key = "0123456789abcdef0123456789abcdef";
    const std::string text = RequestText();
    std::string payload;
    CCryptoHelper::Instance().AesEcbEncrypt(payload, key.data(), key.size(), text.data(), text.size());
    char header[20] = {};
    std::memcpy(header, kMagic.data(), 4);
    PutBigEndian(header + 4, 1);
    header[9] = 3;
    PutBigEndian(header + 10, kEchoApi);
    header[15] = 1;
    PutBigEndian(header + 16, static_cast<std::uint32_t>(payload.size()));
    return std::string(header, sizeof(header)) + payload;
}

struct SLatency {
    double medianUs = 0;
    double p99Us = 0;
};
SLatency g_telegramLatency;
SLatency g_rawLatency;
SLatency g_inTurnTelegramLatency;
SLatency g_inTurnRawLatency;

SLatency Summarise(std::vector<double>& samples, benchmark::State& state, const std::string& prefix = "") {
    SLatency latency;
    if (samples.empty())
        return latency;
    std::sort(samples.begin(), samples.end());
    latency.medianUs = samples[samples.size() / 2];
    latency.p99Us = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    state.counters[prefix + "median_us"] = latency.medianUs;
    state.counters[prefix + "p99_us"] = latency.p99Us;
    return latency;
}

double MicrosecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void BM_TelegramRoundTrip(benchmark::State& state) {
    CLoopbackServer server(CLoopbackServer::Mode::Framed);
    auto manager = StartManager(server.Port());
    const CString text(platform::FromUtf8(RequestText()).c_str());
    if (!Telegram(manager.get(), text)) {  // connect and handshake outside the timing
        state.SkipWithError("no connection");
        return;
    }
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!Telegram(manager.get(), text)) {
            state.SkipWithError("telegram failed");
            break;
        }
        samples.push_back(MicrosecondsSince(start));
    }
    manager->Stop();
    g_telegramLatency = Summarise(samples, state);
}
BENCHMARK(BM_TelegramRoundTrip)->UseRealTime();

// A client socket of the echo server, or -1.
int ConnectLoopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool Echo(int fd, const std::string& frame, std::string& back) {
    return WriteAll(fd, frame.data(), frame.size()) && ReadExactly(fd, back.data(), back.size());
}

void BM_RawEchoRoundTrip(benchmark::State& state) {
    CLoopbackServer server(CLoopbackServer::Mode::RawEcho);
    const std::string frame = TelegramFrameBytes();
    const int fd = ConnectLoopback(server.Port());
    if (fd < 0) {
        state.SkipWithError("no connection");
        return;
    }
    std::string back(frame.size(), '\0');
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!Echo(fd, frame, back)) {
            state.SkipWithError("echo failed");
            break;
        }
        samples.push_back(MicrosecondsSince(start));
    }
    close(fd);
    g_rawLatency = Summarise(samples, state);
}
BENCHMARK(BM_RawEchoRoundTrip)->UseRealTime();

// The two round trips in turn, one of each per iteration (which goes first
// alternates), so that both meet the same load of a busy machine: run one
// after the other, a change of load between the two runs moves the ratio
// far more than the code does.
void BM_TelegramAndEchoInTurn(benchmark::State& state) {
    CLoopbackServer framedServer(CLoopbackServer::Mode::Framed);
    CLoopbackServer echoServer(CLoopbackServer::Mode::RawEcho);
    auto manager = StartManager(framedServer.Port());
    const CString text(platform::FromUtf8(RequestText()).c_str());
    const std::string frame = TelegramFrameBytes();
    const int fd = ConnectLoopback(echoServer.Port());
    if (fd < 0 || !Telegram(manager.get(), text)) {
        state.SkipWithError("no connection");
        if (fd >= 0)
            close(fd);
        return;
    }
    std::string back(frame.size(), '\0');
    std::vector<double> telegramSamples;
    std::vector<double> echoSamples;
    bool telegramFirst = true;
    for (auto _ : state) {
        for (int step = 0; step < 2; ++step) {
            const bool telegram = (step == 0) == telegramFirst;
            const auto start = Clock::now();
            if (telegram ? !Telegram(manager.get(), text) : !Echo(fd, frame, back)) {
                state.SkipWithError("round trip failed");
                break;
            }
            (telegram ? telegramSamples : echoSamples).push_back(MicrosecondsSince(start));
        }
        telegramFirst = !telegramFirst;
    }
    close(fd);
    manager->Stop();
    g_inTurnTelegramLatency = Summarise(telegramSamples, state);
    g_inTurnRawLatency = Summarise(echoSamples, state, "echo_");
}
BENCHMARK(BM_TelegramAndEchoInTurn)->UseRealTime();

// Callers queue telegrams at the same time; the connection sends them one
// after another. Items are telegrams answered.
void BM_QueuedTelegramThroughput(benchmark::State& state) {
    const int callers = static_cast<int>(state.range(0));
    constexpr int kPerCaller = 200;
    CLoopbackServer server(CLoopbackServer::Mode::Framed);
    auto manager = StartManager(server.Port());
    const CString text(platform::FromUtf8(RequestText()).c_str());
    if (!Telegram(manager.get(), text)) {
        state.SkipWithError("no connection");
        return;
    }
    std::atomic<int> failures{0};
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int c = 0; c < callers; ++c) {
            threads.emplace_back([&] {
                for (int i = 0; i < kPerCaller; ++i) {
                    if (!Telegram(manager.get(), text))
                        ++failures;
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
    }
    manager->Stop();
    if (failures > 0)
        state.SkipWithError("telegrams failed");
    state.SetItemsProcessed(state.iterations() * callers * kPerCaller);
}
BENCHMARK(BM_QueuedTelegramThroughput)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

void PrintRatio(const char* what, const SLatency& telegram, const SLatency& raw) {
    if (telegram.medianUs <= 0 || raw.medianUs <= 0)
        return;
    std::printf("%s: median %.2fx (%.1f us / %.1f us), p99 %.2fx (%.1f us / %.1f us)\n", what,
                telegram.medianUs / raw.medianUs, telegram.medianUs, raw.medianUs, telegram.p99Us / raw.p99Us,
                telegram.p99Us, raw.p99Us);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatio("telegram / raw echo round trip, separate runs", g_telegramLatency, g_rawLatency);
    PrintRatio("telegram / raw echo round trip, in turn", g_inTurnTelegramLatency, g_inTurnRawLatency);
    return 0;
}
