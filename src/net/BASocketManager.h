#pragma once
// The behaviour-analysis client: signs in to the operator's behaviour-analysis
// server (api 1101), then sends the session messages (api 1201) that carry
// the events the collector gathers. Every exchange opens its own connection,
// sends one request, reads one reply and closes it.
//
// Threads: the UI thread creates and stops the client; the sender thread
// signs in and sends queued messages; the io thread runs the timer that
// turns the collected events into messages and ends a session past its
// deadline. Exchanges from the sender and io threads take the exchange lock,
// so they never overlap on the connection slot and the identifiers.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "core/text/JsonText.h"
#include "net/NetCancel.h"
#include "platform/base/WinDef.h"
#include "platform/string/String.h"

class CBATcpClient;

// One message for the sender thread.
struct SBAQueueItem {
    int type = 0;  // 0 session message, 1 session-ending message, 2 stop
    CString text;  // the complete JSON body (empty for type 2)
};

// What the client tells the server about this client and its machine; the
// composition root fills it from the client identity and the server record.
struct SBAClientInfo {
    CString hid;
    CString mem;
    CString uid;
    CString model;      // the system's version name
    CString osVersion;  // "major.minor.build"
    CString vc = L"6";  // the protocol version
    CString vn;         // the program's product version
    CString pckey;      // the application's own machine key (a hash, never a licence key)
    CString ip;         // the address of the last adapter; empty when unknown
};

// The client's links to the rest of the program, and its intervals.
struct SBAClientHooks {
    std::function<SBAClientInfo()> clientInfo;
    // The "metrics" object of the system profile.
    std::function<void(JsonValueMap& metrics)> collectMetrics;
    // The server clock in seconds since 1970, 0 when unknown; empty: the
    // main window's answer to the server-time query.
    std::function<long long()> queryServerTime;
    DWORD timerInterval = 30000;  // ms between event batches
    DWORD retryPause = 1000;      // first pause after a refused sign-in ...
    DWORD maxRetryPause = 60000;  // ... doubling up to this
    DWORD ioTimeout = 10000;      // each send and receive wait
};

// Set before the client is created (tests shorten the intervals).
void SetBAClientHooks(SBAClientHooks hooks);

class CBASocketManager {
public:
    static constexpr int kMaxConnectFailures = 3;

    // date: yyyymmdd of the first server-time sync; names the debug log.
    explicit CBASocketManager(const CString& date);
    ~CBASocketManager();
    CBASocketManager(const CBASocketManager&) = delete;
    CBASocketManager& operator=(const CBASocketManager&) = delete;

    void Start();
    void Stop();

    void Enqueue(const SBAQueueItem& item);
    bool SignIn();
    bool SendAuth();
    bool SendSessionBegin();
    bool SendSessionEnd();
    bool SendReceiveMessage(const SBAQueueItem& item, SBAQueueItem& reply);
    void LoadServerAddress();
    bool Connect();
    void OnTimer();
    void StartTimer();

    bool Parse_GetAuth_Json(const CStringA& reply);
    int BuildBAAuthJson(CString& out);
    CString BuildSessionJson(const CString& type, const CString& sessionKey, const JsonValueMap& log) const;
    CString BuildSessionJsonHead(const CString& type, const CString& sessionKey) const;
    void CollectBehaviorSystemProfile(JsonValueMap& out) const;
    int QueryServerTime() const;

    bool IsSignedIn() const { return m_bSignedIn.load(); }
    // Waits up to the time given until the sender is signed in and sending.
    bool WaitForSignIn(DWORD milliseconds);
    // Waits up to the time given until the sender thread has ended.
    bool WaitForSenderEnd(DWORD milliseconds);
    // The address LoadServerAddress found (sender thread, or before Start).
    CString GetServerHost() const { return m_strHost; }
    int GetServerPort() const { return m_nPort; }
    // The debug log's path (empty unless it was opened).
    const CString& GetJsonLogPath() const { return m_strJsonLogPath; }

private:
    JsonValueMap SessionValues(const CString& type, const CString& sessionKey) const;
    void SenderThread();
    void RunSender();
    void SendLoop();
    void SetSignedIn(bool signedIn);
    bool WaitBeforeRetry(DWORD& pause);
    void OpenJsonLog(const CString& date);
    int SendPacket(std::uint32_t kind, std::uint8_t flag, std::uint32_t api, const std::string& body);
    void CloseConnection();
    CString SessionKey() const;
    CString MaskedForLog(const CString& text) const;

    SBAClientHooks m_hooks;
    std::thread m_senderThread;
    std::thread m_ioThread;
    boost::asio::io_context m_ioContext;
    boost::asio::steady_timer m_timer{m_ioContext};
    std::atomic<int> m_nConnectFailures{0};
    std::atomic<bool> m_bRunning{true};
    std::atomic<bool> m_bSignedIn{false};
    bool m_bStarted = false;

    std::mutex m_queueLock;
    std::condition_variable m_queueSignal;
    std::deque<SBAQueueItem> m_queue;
    bool m_bSenderEnded = false;  // under the queue lock

    // The exchange lock guards the connection, the identifiers and the
    // channel key (sender and io threads).
    std::mutex m_exchangeLock;
    std::unique_ptr<CBATcpClient> m_pConnection;
    std::vector<std::uint8_t> m_idB;
    std::vector<std::uint8_t> m_idA;
    std::vector<std::uint8_t> m_channelKey;
    CNetCancel m_cancel;

    CString m_strHost;  // sender thread
    int m_nPort = 0;

    mutable std::mutex m_sessionLock;  // the session key and deadline (sender and io threads)
    CString m_strSessionKey;
    long long m_nDeadline = 0;

    CString m_strJsonLogPath;
};

extern CBASocketManager* g_pBASocketManager;

// Starts the threads of g_pBASocketManager.
void StartBehaviorAnalysisClient();
// Stops and deletes g_pBASocketManager; nothing when it is null.
void StopBehaviorAnalysisClient();

// The session reply: false for text that is not JSON or a failing "code".
bool Parse_Result_Json(const CStringA& reply);
// The machine key as this application sends it: the SHA-256 (hexadecimal)
// of the application key and the machine key, so that neither the system's
// product key nor its raw machine id leaves the machine. Empty for an empty key.
CString MakeBehaviorMachineKey(const CString& machineKey);
// "%d * %d (%d%)" of the primary screen's size and its scale percentage,
// from the screen's pixels per inch (96 is 100%, 120 is 125%, 144 is 150%).
CString FormatScreenResolution(int width, int height, int dpiX, int dpiY);
// The default-browser text of the profile from the ProgId of the user's
// choice for .html files: "htmlfile" is "Internet Explorer", a ProgId naming
// Chrome, MSEdge, Firefox or Opera is that name, any other is itself.
CString DefaultBrowserName(const CString& progId);
// A stored font mode as the profile sends it: 1 or 2 as stored, else 0.
int BehaviorFontMode(int stored);
// The "settings" object of the system profile: the user settings and the
// chart and order ini values of the program folder.
void CollectBehaviorSettings(JsonValueMap& settings);
// The IPv4 address of the last adapter of the adapter list; empty when it
// has none or the list cannot be read.
CString LastAdapterIpv4Address();
// The running system's version as "major.minor.build".
CString FormatOsVersionText();
// "%4d%02d%02d%02d%02d%02d" of the local time.
CString FormatLocalTimes();
