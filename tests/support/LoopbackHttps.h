#pragma once
// An HTTPS server of a test's own on a free loopback port: a certificate for
// 127.0.0.1 made with the server (the program trusts it when [NET] CA_FILE
// names the PEM file it writes), fixed answers by path, one connection at a
// time, and a record of the requests in the order they came. The next
// request for a path can be held: it is answered once the test releases it;
// a connection that comes in meanwhile shows that two requests were open at
// once, and ends the hold too. Every wait of the server is bounded.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

struct ssl_ctx_st;

namespace testsupport {

// A TCP socket listening on a free loopback port, whose number goes to port;
// -1 when none could be made.
int ListenOnLoopback(int backlog, int& port);

}  // namespace testsupport

class LoopbackHttps {
public:
    // Writes the certificate to pemFile (a Linux path) and starts serving;
    // Port() is 0 when that failed.
    explicit LoopbackHttps(const std::string& pemFile);
    ~LoopbackHttps();
    LoopbackHttps(const LoopbackHttps&) = delete;
    LoopbackHttps& operator=(const LoopbackHttps&) = delete;

    int Port() const { return m_port; }
    // "https://127.0.0.1:<port>"
    CString Base() const;

    // 200 with the body for the path ("/v1/getTree"); other paths get 404.
    void Answer(const std::string& path, const std::string& body);
    // Holds the next request for the path; onHeld runs on the server's
    // thread when it has come.
    void HoldNext(const std::string& path, std::function<void()> onHeld = {});
    // Answers the held request, now or as soon as it comes. Any thread.
    void Release();
    // True once the held request has come, waiting at most the time given.
    bool WaitHeld(DWORD milliseconds);

    // "POST /v1/getTree", "GET /files/a.tree", ... in the order they came.
    std::vector<std::string> Requests() const;
    // Whether a connection came in while a request was held.
    bool SawTwoOpenAtOnce() const;

private:
    void Serve();
    void ServeConnection(int socket);
    void Hold();
    void Wake();

    ssl_ctx_st* m_context = nullptr;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<std::string, std::string> m_answers;
    std::string m_holdPath;
    std::function<void()> m_onHeld;
    bool m_heldCame = false;
    bool m_released = false;
    bool m_overlap = false;
    std::vector<std::string> m_requests;
};
