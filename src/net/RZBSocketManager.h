#pragma once
// The base of the framed-TCP managers. A manager owns the connection to one
// of the operator's framed-TCP servers for the life of the program: its
// connection thread walks the server list until a server accepts a
// connection and the handshake, then sends the queued requests one at a time
// and hands each reply to its caller through the reply map; its io thread
// runs the heartbeat timer. Callers fill an SRZBTCPRequest and block in
// SendAndWait for a bounded time.
//
// A caller that finds the connection online and idle (nothing queued, no
// exchange running, no other caller waiting) runs its exchange itself on the connection the
// connection thread lends it, which saves the two thread hand-offs of a
// queued request; requests still go out one at a time in the order they
// came. Should the caller's wait end before its reply has started, the
// connection thread reads and drops that reply as it would for a queued
// request whose caller gave up.
//
// Threads: any number of callers (SendAndWait, EndNoRetry, the read-only
// getters), the connection thread (the connection object and its socket are
// its own, except while lent to one caller) and the io thread (heartbeat).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "net/NetCancel.h"
#include "net/RZBTcpFrame.h"
#include "platform/base/WinDef.h"
#include "platform/string/String.h"

class CRZBTcpClient;

// One address of a server list; the second port travels with the address and
// is not used for connecting.
struct SRZBServerEntry {
    CString host;
    int port = 0;
    int secondPort = 0;
};

// The intervals and bounds of a manager. The defaults are the program's;
// tests shorten them.
struct SRZBManagerTimings {
    DWORD heartbeatInterval = 10000;
    DWORD nextServerPause = 1000;    // pause before the next server of a pass
    DWORD passPauseStep = 3000;      // pause after a pass: this times the passes so far ...
    DWORD maxPassPause = 180000;     // ... up to this
    DWORD sendAndWaitLimit = 20000;  // how long SendAndWait waits for its reply
    DWORD connectTimeout = 3000;
    DWORD ioTimeout = 10000;  // each wait of a send or a receive, the first byte of a reply too
};

class CRZBSocketManager {
public:
    static constexpr int kMaxPasses = 3;
    static constexpr int kMaxRequestId = 1000000000;

    CRZBSocketManager(std::vector<SRZBServerEntry> servers, bool useTls, const CString& pid,
                      const CString& app, const CString& ver, const CString& platform, const CString& hid,
                      const CString& os);
    virtual ~CRZBSocketManager();
    CRZBSocketManager(const CRZBSocketManager&) = delete;
    CRZBSocketManager& operator=(const CRZBSocketManager&) = delete;

    // Runs on the connection thread right after a connect; true = online.
    virtual bool Handshake() = 0;
    // Runs on the io thread at every heartbeat tick; true = a heartbeat was queued.
    virtual bool SendHeartbeat() = 0;
    // The "[%s]" prefix of the manager's log lines.
    virtual CString GetName() const;

    // Starts the connection thread, arms the heartbeat timer and starts the io thread.
    void Start();
    // Cancels the timer, stops and joins the io thread, ends the connection
    // thread (a blocking connect, read or pause returns at once) and joins
    // it. Safe to call more than once.
    void Stop();

    // Queues the request (its id is written back) and waits for its reply.
    // False with code 1 when manager is null, false with code 9 when no reply
    // came in time (the request is then withdrawn: still queued, it is never
    // sent; already sent, its reply is dropped). True with the reply, whose
    // code may still be a transport error.
    static bool SendAndWait(CRZBSocketManager* manager, SRZBTCPRequest& request, SRZBTCPReply& reply);

    // Ends no-retry mode now and for good.
    void EndNoRetry();

    bool IsOnline() const { return m_bOnline.load(); }
    void GetCurrentServer(CString& host, int& port, int& secondPort) const;
    // The number of servers the manager walks through.
    int GetServerCount() const { return static_cast<int>(m_servers.size()); }

    // Before Start only.
    void SetTimings(const SRZBManagerTimings& timings) { m_timings = timings; }

protected:
    // The handshake and heartbeat routines that both managers share.
    bool ShakeHands();
    bool QueueHeartbeat();

    int Enqueue(SRZBTCPRequest& request);
    // "[name]text" through the common log call (filtered by level), and to
    // the file log with a mark ('E' failures, 'M' progress, 'W' warnings).
    void Log(const CString& text, WORD level) const;
    void LogMark(const CString& text, WCHAR mark) const;
    // "Send/Receive api:%d ver:%d data:%s" at the debug level, the data masked.
    void LogExchange(const wchar_t* direction, int api, int ver, const CString& data) const;

private:
    void ConnectionThread();
    bool NextServer();
    bool CreateConnection();
    void ConnectCurrentServer();
    void RunSendLoop();
    bool SendReceive(const SRZBTCPRequest& request, SRZBTCPReply& reply);
    void CloseConnection();
    // True when EndNoRetry ended the mode (not Stop).
    bool RunNoRetry();
    void FailQueuedRequests();
    void PauseBeforeNextAttempt();

    // Under m_queueLock: the id after the last one.
    int NextRequestId();
    void Dequeue(SRZBTCPRequest& request);
    void StoreReply(const SRZBTCPReply& reply);
    bool WaitForReply(int id, bool replyExpected, SRZBTCPReply& reply);
    void WithdrawRequest(int id, bool replyExpected);

    // The exchange on a lent connection (see above).
    enum class LentOutcome { Answered, Failed, TimedOut, ReplyOwed };
    bool BorrowConnection(SRZBTCPRequest& request);
    bool ExchangeOnLentConnection(const SRZBTCPRequest& request, SRZBTCPReply& reply,
                                  std::chrono::steady_clock::time_point deadline);
    LentOutcome RunLentExchange(const SRZBTCPRequest& request, SRZBTCPReply& reply,
                                std::chrono::steady_clock::time_point deadline);
    void ReturnConnection(LentOutcome outcome, const SRZBTCPRequest& request,
                          std::chrono::steady_clock::time_point firstByteDeadline);
    // The connection thread reads the reply a lent exchange left owed; false
    // when that fails (the connection is then dropped).
    bool ReadOwedReply();

    // The steps of an exchange: encrypt and send the request frame (0 or the
    // code), and turn the outcome into the reply and the log lines.
    int SendRequestFrame(const SRZBTCPRequest& request);
    bool FinishExchange(const SRZBTCPRequest& request, int code, const std::string& text,
                        SRZBTCPReply& reply);

    // The handshake's JSON object, without "times" when times is empty (the heartbeat's).
    std::string MakeIdentityText(const std::string& times) const;

    void StartHeartbeatTimer();
    void RunIoContext();

    // The connection thread's.
    std::unique_ptr<CRZBTcpClient> m_pClient;
    std::thread m_connectionThread;

    const std::vector<SRZBServerEntry> m_servers;
    const bool m_bUseTls;
    const CString m_pid;
    const CString m_app;
    const CString m_ver;
    const CString m_platform;
    const CString m_hid;
    const CString m_os;

    std::atomic<bool> m_bRunning{true};

    mutable std::mutex m_serverLock;
    CString m_currentHost;  // under m_serverLock
    int m_currentPort = 0;
    int m_currentSecondPort = 0;
    int m_serverIndex = 0;  // the connection thread's
    int m_passCount = 0;    // the connection thread's; never reset

    int m_lastRequestId = 0;  // under m_queueLock

    std::atomic<bool> m_bNoRetryActive{false};
    std::atomic<bool> m_bNoRetryDisabled{false};
    const int m_maxPasses = kMaxPasses;
    std::atomic<bool> m_bOnline{false};

    boost::asio::io_context m_ioContext;
    std::thread m_ioThread;
    boost::asio::steady_timer m_heartbeatTimer;

    std::mutex m_queueLock;
    std::condition_variable m_queueSignal;  // the connection thread waits on it
    std::deque<SRZBTCPRequest> m_queue;
    // Under m_queueLock: the connection may be lent (online, the connection
    // thread waiting for work), is lent, the lent exchange failed (the
    // connection must be dropped), and the request whose reply is owed.
    std::atomic<int> m_nQueuedCallers{0};  // callers waiting for a queued request's reply
    bool m_bLendable = false;
    bool m_bLent = false;
    bool m_bLentExchangeFailed = false;
    bool m_bReplyOwed = false;
    SRZBTCPRequest m_owedRequest;
    std::chrono::steady_clock::time_point m_owedFirstByteDeadline;

    std::mutex m_replyLock;
    std::map<int, SRZBTCPReply> m_replies;
    std::map<int, std::condition_variable*> m_waiters;  // the signal of each waiting caller, by id
    std::set<int> m_abandonedIds;                       // sent requests whose caller stopped waiting

    SRZBManagerTimings m_timings;
    CNetCancel m_cancel;  // signalled by Stop
    bool m_bStarted = false;
    bool m_bStopped = false;
};
