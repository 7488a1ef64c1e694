/*
 * Keeps one connection to a server from a list on a thread of its own and carries callers'
 * requests over it. That thread picks a server, connects, shakes hands and then serves the queue
 * until the exchange fails or a stop marker arrives, after which it answers leftover requests with
 * an error, pauses and tries the next server. SendAndWait either borrows the idle connection and
 * talks on the caller's thread, or queues the request and sleeps until StoreReply wakes it.
 * m_queueLock guards the queue and the lending flags, m_replyLock the replies, waiters and
 * abandoned ids, and the two are not held together. A second thread runs the heartbeat timer; Stop
 * ends and joins both.
 */
#include "net/RZBSocketManager.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include <boost/asio/post.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include "core/centres/SingletonManager.h"
#include "core/crypto/CryptoHelper.h"
#include "core/log/LogRedact.h"
#include "core/log/Log_File.h"
#include "core/text/StringUtil.h"
#include "net/BaseSocket.h"
#include "net/NetSettings.h"
#include "net/RZBTcpClient.h"
#include "net/SslSocket.h"
#include "net/Utf8Bytes.h"
#include "platform/base/Clock.h"
#include "platform/base/LastError.h"
#include "platform/string/Encoding.h"
#include "platform/thread/SignalStack.h"

namespace {

// Serialises the creation and set-up of every manager's socket.
std::mutex g_socketCreationLock;

constexpr int kHandshakeApi = 1;
constexpr int kHandshakeVer = 2;
constexpr int kHeartbeatApi = 2;
constexpr int kHeartbeatVer = 1;

// The text up to its first NUL character, as the program has always taken
// it; moved into the CString without a second copy.
CString FromUtf8Text(const std::string& text) {
    std::wstring wide = platform::FromUtf8(text);
    const std::size_t nul = wide.find(L'\0');
    if (nul != std::wstring::npos)
        wide.resize(nul);
    return CString(std::move(wide));
}

// A JSON string member "key":"value". The identity texts are the program's
// own, but a quote or backslash in one (an OS name, say) must not break the
// handshake text, so the few characters JSON reserves are escaped.
void AppendMember(std::string& json, const char* key, const std::string& value) {
    // A length of 1 means that only the opening brace is there, so the first member gets no comma.
    if (json.size() > 1)
        json += ',';
    json += '"';
    json += key;
    json += "\":\"";
    for (const char c : value) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (u < 0x20) {
            static const char kHex[] = "0123456789abcdef";
            json += "\\u00";
            json += kHex[u >> 4];
            json += kHex[u & 0x0f];
        } else {
            json += c;
        }
    }
    json += '"';
}

// Local time as fourteen digits, year first and each later field padded to two. ShakeHands feeds
// the same text to the session key and to the identity text.
std::string MakeTimesText() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char text[32];
    std::snprintf(text, sizeof(text), "%04u%02u%02u%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    return text;
}

// Accepts nothing but a JSON object whose code member is the string 00000; a numeric 0 or a
// missing member is a refusal. The parse overload with an error code turns malformed text into a
// refusal as well, where the other overload would throw on the connection thread.
bool IsAcceptedHandshakeReply(const std::string& text) {
    boost::system::error_code error;
    const boost::json::value reply = boost::json::parse(text, error);
    if (error || !reply.is_object())
        return false;
    const boost::json::value* code = reply.as_object().if_contains("code");
    return code != nullptr && code->is_string() && code->as_string() == "00000";
}

}  // namespace

CRZBSocketManager::CRZBSocketManager(std::vector<SRZBServerEntry> servers, bool useTls, const CString& pid,
                                     const CString& app, const CString& ver, const CString& platform,
                                     const CString& hid, const CString& os)
    : m_servers(std::move(servers)),
      m_bUseTls(useTls),
      m_pid(pid),
      m_app(app),
      m_ver(ver),
      m_platform(platform),
      m_hid(hid),
      m_os(os),
      m_heartbeatTimer(m_ioContext) {}

// The threads run members of this object, and destroying a std::thread that is still joinable ends
// the program, so both must be joined first.
CRZBSocketManager::~CRZBSocketManager() {
    Stop();
}

CString CRZBSocketManager::GetName() const {
    return CString();
}

void CRZBSocketManager::Log(const CString& text, WORD level) const {
    WriteLog(FormatCString(L"[%s]%s", GetName().GetString(), text.GetString()), level);
}

void CRZBSocketManager::LogExchange(const wchar_t* direction, int api, int ver, const CString& data) const {
    // Bodies are masked and formatted only when the debug level is written.
    const std::shared_ptr<CLog_File>& log = CSingletonManager::Instance()->m_spLog;
    if (!log || !log->IsOn() || LogDebug > log->GetMaxLevel())
        return;
    Log(FormatCString(L"%s api:%d ver:%d data:%s", direction, api, ver, RedactSecrets(data).GetString()),
        LogDebug);
}

void CRZBSocketManager::LogMark(const CString& text, WCHAR mark) const {
    WriteLogTag(FormatCString(L"[%s]%s", GetName().GetString(), text.GetString()), mark);
}

// ---- Life cycle ------------------------------------------------------------

void CRZBSocketManager::Start() {
    if (m_bStarted)
        return;
    m_bStarted = true;
    m_connectionThread = std::thread(&CRZBSocketManager::ConnectionThread, this);
    // The timer is armed before the I/O thread exists: io_context::run returns as soon as it has
    // no work, so a thread started first could end before the first wait was registered. It also
    // keeps the two threads from touching the timer at once.
    StartHeartbeatTimer();
    m_ioThread = std::thread(&CRZBSocketManager::RunIoContext, this);
}

void CRZBSocketManager::Stop() {
    if (m_bStopped)
        return;
    m_bStopped = true;
    // The timer is not made for use from two threads, so this cancel is posted to the thread that
    // runs it. The stop that follows may come before the posted handler has run, which is why the
    // timer is cancelled again once that thread has been joined.
    boost::asio::post(m_ioContext, [this] { m_heartbeatTimer.cancel(); });
    m_ioContext.stop();
    if (m_ioThread.joinable())
        m_ioThread.join();
    m_heartbeatTimer.cancel();
    // The flag falls before anything wakes the connection thread. If it fell afterwards, the
    // thread could consume the marker, see the flag still set and go on to another attempt with
    // nothing left to wake it. The cancel signal ends socket calls and pauses; the marker ends the
    // waits on the queue.
    m_bRunning = false;
    m_cancel.Signal();
    SRZBTCPRequest marker;
    marker.type = RZBTCP_Request_Stop;
    Enqueue(marker);
    if (m_connectionThread.joinable())
        m_connectionThread.join();
}

// Each wait fires once, and the handler arms the next one after SendHeartbeat returns, so the
// interval counts from the end of a heartbeat. A cancelled wait arrives with an error and ends the
// chain.
void CRZBSocketManager::StartHeartbeatTimer() {
    m_heartbeatTimer.expires_after(std::chrono::milliseconds(m_timings.heartbeatInterval));
    m_heartbeatTimer.async_wait([this](const boost::system::error_code& error) {
        if (error)
            return;
        SendHeartbeat();
        StartHeartbeatTimer();
    });
}

void CRZBSocketManager::RunIoContext() {
    platform::EnsureThreadSignalStack();
    m_ioContext.run();
}

// ---- Queue and reply map ----------------------------------------------------

int CRZBSocketManager::NextRequestId() {
    // Ids run from 1 to kMaxRequestId and then start at 1 again, so 0 is never handed out. Callers
    // hold m_queueLock, which keeps two requests from getting the same number.
    m_lastRequestId = m_lastRequestId < kMaxRequestId ? m_lastRequestId + 1 : 1;
    return m_lastRequestId;
}

// Numbering and queuing happen under one lock, so ids follow the order of the queue. The id is
// also written into the caller's request. The signal is given after the lock is released, so the
// woken thread does not run straight into it.
int CRZBSocketManager::Enqueue(SRZBTCPRequest& request) {
    int id = 0;
    {
        std::lock_guard lock(m_queueLock);
        id = NextRequestId();
        request.id = id;
        m_queue.push_back(request);
    }
    m_queueSignal.notify_one();
    return id;
}

void CRZBSocketManager::Dequeue(SRZBTCPRequest& request) {
    std::unique_lock lock(m_queueLock);
    m_queueSignal.wait(lock, [this] { return !m_queue.empty(); });
    request = std::move(m_queue.front());
    m_queue.pop_front();
}

void CRZBSocketManager::StoreReply(const SRZBTCPReply& reply) {
    std::lock_guard lock(m_replyLock);
    // Nobody waits for the reply of a request whose caller gave up.
    if (m_abandonedIds.erase(reply.id) > 0)
        return;
    m_replies.insert_or_assign(reply.id, reply);
    // Under the lock: the waiter's signal lives only while it is registered.
    const auto waiter = m_waiters.find(reply.id);
    // A reply can arrive before its caller has registered, because the request is queued first. No
    // signal is needed then: WaitForReply looks into the map before it sleeps and finds the reply
    // there.
    if (waiter != m_waiters.end())
        waiter->second->notify_one();
}

// True means that the exchange came to an end, not that it succeeded: reply.code may still hold a
// transport error. False means no connection manager or no answer in time. The timeout code is set
// in advance because WaitForReply leaves the reply untouched when it gives up.
bool CRZBSocketManager::SendAndWait(CRZBSocketManager* manager, SRZBTCPRequest& request,
                                    SRZBTCPReply& reply) {
    if (manager == nullptr) {
        reply.code = RZBTCP_ErrorCode_Connect;
        return false;
    }
    reply.code = RZBTCP_ErrorCode_Timeout;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(manager->m_timings.sendAndWaitLimit);
    if (manager->BorrowConnection(request))
        return manager->ExchangeOnLentConnection(request, reply, deadline);
    // Counted before the request is queued and until its wait is over, so that BorrowConnection
    // refuses other callers during that whole span.
    ++manager->m_nQueuedCallers;
    const int id = manager->Enqueue(request);
    const bool answered = manager->WaitForReply(id, request.type == RZBTCP_Request_KeepReply, reply);
    --manager->m_nQueuedCallers;
    return answered;
}

bool CRZBSocketManager::BorrowConnection(SRZBTCPRequest& request) {
    // Only requests whose reply the caller takes; heartbeats and stop
    // markers are the connection thread's.
    if (request.type != RZBTCP_Request_KeepReply)
        return false;
    // While other callers wait for queued requests, the connection thread
    // keeps the connection: it goes from one request to the next without a
    // pause, where lending would make it sleep and wake between them.
    if (m_nQueuedCallers > 0)
        return false;
    std::lock_guard lock(m_queueLock);
    // Lending needs the connection thread to be asleep in RunSendLoop, which is what m_bLendable
    // says, and no other borrower. A failed exchange or an owed reply must be dealt with by that
    // thread first, and a queued request must not be overtaken. Testing and setting m_bLent under
    // one lock lets a single caller win.
    if (!m_bLendable || m_bLent || m_bLentExchangeFailed || m_bReplyOwed || !m_queue.empty() || !m_bRunning)
        return false;
    request.id = NextRequestId();
    m_bLent = true;
    return true;
}

bool CRZBSocketManager::ExchangeOnLentConnection(const SRZBTCPRequest& request, SRZBTCPReply& reply,
                                                 std::chrono::steady_clock::time_point deadline) {
    const auto sent = std::chrono::steady_clock::now();
    const LentOutcome outcome = RunLentExchange(request, reply, deadline);
    // The connection goes back on every outcome; without this the connection thread would wait for
    // m_bLent to fall for ever. The first byte of the reply is allowed ioTimeout from the start of
    // the exchange: with 30000 ms and a caller who gives up after 20000, ReadOwedReply has about
    // 10000 left.
    ReturnConnection(outcome, request, sent + std::chrono::milliseconds(m_timings.ioTimeout));
    if (outcome == LentOutcome::Answered || outcome == LentOutcome::Failed)
        return true;  // the reply, whose code may be a transport error, as a queued request gets it
    reply.code = RZBTCP_ErrorCode_Timeout;
    return false;
}

CRZBSocketManager::LentOutcome CRZBSocketManager::RunLentExchange(
    const SRZBTCPRequest& request, SRZBTCPReply& reply, std::chrono::steady_clock::time_point deadline) {
    // While lent, the connection thread does not touch the connection object.
    if (!m_pClient || !m_pClient->IsConnected()) {
        reply.code = RZBTCP_ErrorCode_Connect;
        reply.id = request.id;
        return LentOutcome::Failed;
    }
    CBaseSocket* socket = m_pClient->GetSocket();
    // The caller's deadline covers sending and receiving together. It is taken off after success
    // and failure alike, because the connection thread uses the same socket next and is not bound
    // to this caller's time.
    socket->SetWaitLimit(deadline);
    LogExchange(L"Send", request.api, request.ver, request.data);
    int code = SendRequestFrame(request);
    std::string text;
    const bool frameSent = code == RZBTCP_ErrorCode_Success;
    if (frameSent)
        code = m_pClient->ReceiveReply(text);
    socket->ClearWaitLimit();
    if (code != RZBTCP_ErrorCode_Success && socket->WaitLimitReached()) {
        // The caller's time is up. Before the reply has begun the connection
        // is sound and the reply is owed; in the middle of a frame it is not.
        if (frameSent && !m_pClient->ReplyStarted())
            return LentOutcome::ReplyOwed;
        // Called for its log line and to fill the reply; ExchangeOnLentConnection then replaces
        // the code with the timeout code. The connection counts as broken, since the frame was cut
        // off while being sent or read.
        FinishExchange(request, code, text, reply);
        return LentOutcome::TimedOut;
    }
    return FinishExchange(request, code, text, reply) ? LentOutcome::Answered : LentOutcome::Failed;
}

void CRZBSocketManager::ReturnConnection(LentOutcome outcome, const SRZBTCPRequest& request,
                                         std::chrono::steady_clock::time_point firstByteDeadline) {
    bool wake = false;
    {
        std::lock_guard lock(m_queueLock);
        // The outcome flags are set in the same locked step that ends the loan, so RunSendLoop
        // cannot see the connection returned without also seeing that it failed or owes a reply.
        // The request is copied because the caller's object may be gone when the owed reply is
        // read.
        m_bLent = false;
        if (outcome == LentOutcome::Failed || outcome == LentOutcome::TimedOut)
            m_bLentExchangeFailed = true;
        if (outcome == LentOutcome::ReplyOwed) {
            m_bReplyOwed = true;
            m_owedRequest = request;
            m_owedFirstByteDeadline = firstByteDeadline;
        }
        // The connection thread sleeps through a lent exchange that went
        // well with nothing queued behind it: no wake-up for it then.
        wake = m_bLentExchangeFailed || m_bReplyOwed || !m_queue.empty();
    }
    if (wake)
        m_queueSignal.notify_one();
}

bool CRZBSocketManager::WaitForReply(int id, bool replyExpected, SRZBTCPReply& reply) {
    {
        // Each caller waits on its own signal, woken by its own reply only.
        std::condition_variable signal;
        std::unique_lock lock(m_replyLock);
        // The map holds a bare pointer to a signal on this stack. It is entered and removed under
        // m_replyLock, and StoreReply notifies under that lock too, so the pointer is not used
        // after this block has ended.
        m_waiters[id] = &signal;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timings.sendAndWaitLimit);
        // The lock is released during the sleep. At the deadline the condition is tested once
        // more, so a reply stored at the last moment is still delivered instead of being reported
        // as a timeout.
        const bool answered = signal.wait_until(lock, deadline, [&] { return m_replies.count(id) > 0; });
        m_waiters.erase(id);
        if (answered) {
            auto entry = m_replies.find(id);
            reply.code = entry->second.code;
            reply.id = entry->second.id;
            reply.data = entry->second.data;
            m_replies.erase(entry);
            return true;
        }
    }
    WithdrawRequest(id, replyExpected);
    return false;
}

void CRZBSocketManager::WithdrawRequest(int id, bool replyExpected) {
    {
        std::lock_guard lock(m_queueLock);
        const auto queued = std::find_if(m_queue.begin(), m_queue.end(),
                                         [id](const SRZBTCPRequest& r) { return r.id == id; });
        // A request still in the queue has not been sent, so removing it is enough and no reply
        // can follow.
        if (queued != m_queue.end()) {
            m_queue.erase(queued);
            return;
        }
    }
    // Already taken by the connection thread: its reply is dropped when it
    // comes (a request whose reply is not kept leaves nothing to drop).
    std::lock_guard lock(m_replyLock);
    // The reply may have come between the end of the wait and this lock; it is then simply
    // removed. Marking the id as abandoned in that case would leave a mark that nothing clears,
    // and once the ids had wrapped round it would swallow the reply of a later request.
    if (m_replies.erase(id) == 0 && replyExpected)
        m_abandonedIds.insert(id);
}

// ---- Connection thread -----------------------------------------------------

void CRZBSocketManager::ConnectionThread() {
    platform::EnsureThreadSignalStack();
    while (m_bRunning) {
        // Each step runs only if the one before it worked, and every failure ends in the same
        // clean-up below. CloseConnection therefore has to cope with a client that was never
        // created.
        if (NextServer() && CreateConnection()) {
            ConnectCurrentServer();
            if (m_pClient->IsConnected() && Handshake())
                RunSendLoop();
        }
        CloseConnection();
        LogMark(L"Disconnect.", L'M');
        // Requests queued after EndNoRetry ended the mode were never tried:
        // they wait for the next connection instead of failing with it.
        const bool noRetryEnded = m_passCount >= m_maxPasses && RunNoRetry();
        if (!noRetryEnded)
            FailQueuedRequests();
        PauseBeforeNextAttempt();
    }
}

bool CRZBSocketManager::NextServer() {
    // With no servers there is nothing to retry, so the pass count goes straight to its limit and
    // ConnectionThread turns to the no-retry mode at once.
    if (m_servers.empty()) {
        m_passCount = m_maxPasses;
        return false;
    }
    CString host;
    int port = 0;
    {
        std::lock_guard lock(m_serverLock);
        const SRZBServerEntry& entry = m_servers[static_cast<std::size_t>(m_serverIndex)];
        m_currentHost = entry.host;
        m_currentPort = entry.port;
        m_currentSecondPort = entry.secondPort;
        host = m_currentHost;
        port = m_currentPort;
    }
    // The index moves on when a server is handed out, before it is known whether it answers. With
    // three servers the third call sets the index back to 0 and counts one pass, and
    // PauseBeforeNextAttempt reads that 0 as the end of a round.
    if (++m_serverIndex >= static_cast<int>(m_servers.size())) {
        m_serverIndex = 0;
        ++m_passCount;
    }
    LogMark(FormatCString(L"Conneect to IP:%s PORT:%d", MaskAddress(host).GetString(), port), L'M');
    return true;
}

bool CRZBSocketManager::CreateConnection() {
    const SNetSettings settings = ReadNetSettings();
    std::unique_ptr<CBaseSocket> socket;
    if (m_bUseTls)
        socket = std::make_unique<CSslSocket>();
    else
        socket = std::make_unique<CBaseSocket>();
    // The cancel signal is attached before the socket is created and connected, so that Stop can
    // interrupt a connect that is still waiting.
    socket->SetCancel(&m_cancel);
    socket->SetConnectTimeout(m_timings.connectTimeout);
    {
        std::lock_guard lock(g_socketCreationLock);
        if (!socket->Create(0, SOCK_STREAM, nullptr)) {
            LogMark(
                FormatCString(L"Init tcpClient failed.(last error:%ld)", static_cast<long>(GetLastError())),
                L'E');
            return false;
        }
        socket->SetIoTimeouts(m_timings.ioTimeout, m_timings.ioTimeout);
    }
    // The client takes over the socket; from here on it is reached through GetSocket and goes when
    // CloseConnection resets the client. After a failed Create no client is made, and m_pClient
    // stays empty from the previous clean-up.
    m_pClient =
        std::make_unique<CRZBTcpClient>(std::move(socket), settings.frameMagic, settings.maxReplyLength);
    return true;
}

// The result is not returned but kept as the client's connected state, which ConnectionThread
// checks before the handshake. The address is copied under the lock and the lock released before
// Connect, which may block, so GetCurrentServer is not held up meanwhile.
void CRZBSocketManager::ConnectCurrentServer() {
    CString host;
    int port = 0;
    {
        std::lock_guard lock(m_serverLock);
        host = m_currentHost;
        port = m_currentPort;
    }
    if (!m_bUseTls) {
        LogMark(FormatCString(L"Plain TCP without TLS to IP:%s PORT:%d (set by the server settings).",
                              MaskAddress(host).GetString(), port),
                L'W');
    }
    const BOOL connected = m_pClient->GetSocket()->Connect(host, port);
    m_pClient->SetAddress(host, port);
    m_pClient->SetConnected(connected != FALSE);
    if (!connected)
        LogMark(FormatCString(L"Connect failed.(last error:%ld)", static_cast<long>(GetLastError())), L'E');
}

void CRZBSocketManager::RunSendLoop() {
    // Set only after the handshake, and QueueHeartbeat tests it, so heartbeats are not queued
    // while a connection is still being made.
    m_bOnline = true;
    for (;;) {
        SRZBTCPRequest request;
        bool replyOwed = false;
        {
            // Waiting for work, the connection may be lent to a caller.
            std::unique_lock lock(m_queueLock);
            m_bLendable = true;
            m_queueSignal.wait(lock, [this] {
                // While the connection is lent, even a queued request or stop marker does not end
                // this wait: the borrower is using the client. ReturnConnection wakes the thread
                // once the loan is over and there is something to do.
                return !m_bLent && (!m_queue.empty() || m_bLentExchangeFailed || m_bReplyOwed);
            });
            m_bLendable = false;
            // A failed exchange comes before everything else. Queued requests stay where they are,
            // and ConnectionThread deals with them after closing the connection.
            if (m_bLentExchangeFailed) {
                m_bLentExchangeFailed = false;
                break;
            }
            // An owed reply is read before the next request is sent.
            replyOwed = m_bReplyOwed;
            if (!replyOwed) {
                request = std::move(m_queue.front());
                m_queue.pop_front();
            }
        }
        if (replyOwed) {
            if (!ReadOwedReply())
                break;
            continue;
        }
        if (request.type == RZBTCP_Request_Stop)
            break;
        SRZBTCPReply reply;
        // The reply is read for heartbeats too, so that it does not stay in the stream ahead of
        // the next request's reply. A kept reply is stored before the loop ends, so the caller of
        // a failed request gets the transport error at once instead of waiting for its time limit.
        const bool answered = SendReceive(request, reply);
        if (request.type == RZBTCP_Request_KeepReply)
            StoreReply(reply);
        if (!answered)
            break;
    }
    {
        // Whatever a lent exchange left behind ends with this connection.
        std::lock_guard lock(m_queueLock);
        m_bLendable = false;
        m_bLentExchangeFailed = false;
        m_bReplyOwed = false;
    }
    m_bOnline = false;
}

bool CRZBSocketManager::ReadOwedReply() {
    SRZBTCPRequest request;
    std::chrono::steady_clock::time_point firstByteDeadline;
    {
        std::lock_guard lock(m_queueLock);
        request = m_owedRequest;
        firstByteDeadline = m_owedFirstByteDeadline;
        m_bReplyOwed = false;
    }
    // The first byte keeps the time it had left when the caller gave up.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(firstByteDeadline -
                                                                            std::chrono::steady_clock::now());
    // At least 1 ms is asked for, because 0 is the value that takes the special limit off again
    // below. A time already past would also be negative: -250 as a DWORD is 4294967046, a wait of
    // weeks.
    m_pClient->SetReplyTimeout(static_cast<DWORD>(std::max<std::int64_t>(left.count(), 1)));
    std::string text;
    const int code = m_pClient->ReceiveReply(text);
    m_pClient->SetReplyTimeout(0);
    SRZBTCPReply reply;  // its caller has gone: dropped
    return FinishExchange(request, code, text, reply);
}

int CRZBSocketManager::SendRequestFrame(const SRZBTCPRequest& request) {
    const std::string plain = Utf8Bytes(request.data);
    std::string payload;
    const std::string& key = m_pClient->GetSessionKey();
    // Encrypts with the session key that ShakeHands stored, so the handshake has to come first. A
    // failure here returns before a byte is sent, yet the callers treat it like any failed
    // exchange and give up the connection.
    if (CCryptoHelper::Instance().AesEcbEncrypt(payload, key.data(), key.size(), plain.data(),
                                                plain.size()) != AesEcb_Success)
        return RZBTCP_ErrorCode_Encrypt;
    SRZBTCPRequestHeader header;
    header.magic = m_pClient->GetMagic();
    header.id = static_cast<std::uint32_t>(request.id);
    header.reserved = request.reserved;
    header.flag = request.flag;
    header.api = static_cast<std::uint32_t>(request.api);
    header.ver = static_cast<std::uint16_t>(request.ver);
    // The length is that of the encrypted payload, which is what follows the header, not that of
    // the plain text.
    header.length = static_cast<std::uint32_t>(payload.size());
    return m_pClient->SendFrame(header, payload);
}

bool CRZBSocketManager::SendReceive(const SRZBTCPRequest& request, SRZBTCPReply& reply) {
    if (!m_pClient || !m_pClient->IsConnected())
        return false;
    LogExchange(L"Send", request.api, request.ver, request.data);
    std::string text;
    int code = SendRequestFrame(request);
    if (code == RZBTCP_ErrorCode_Success)
        code = m_pClient->ReceiveReply(text);
    return FinishExchange(request, code, text, reply);
}

// The common end of queued, lent and owed exchanges. The result tells the caller whether the
// connection may go on being used. On failure the code and id are set and the data is left as it
// was.
bool CRZBSocketManager::FinishExchange(const SRZBTCPRequest& request, int code, const std::string& text,
                                       SRZBTCPReply& reply) {
    reply.id = request.id;
    if (code == RZBTCP_ErrorCode_Success) {
        reply.code = RZBTCP_ErrorCode_Success;
        reply.data = FromUtf8Text(text);
        LogExchange(L"Receive", request.api, request.ver, reply.data);
        return true;
    }
    reply.code = code;
    LogMark(
        FormatCString(L"Send message failed.(api:%d, ver:%d, RZBTCP error code:%d, last error:%ld)",
                      request.api, static_cast<int>(request.ver), code, static_cast<long>(GetLastError())),
        L'E');
    return false;
}

void CRZBSocketManager::CloseConnection() {
    if (!m_pClient)
        return;
    m_pClient->SetConnected(false);
    m_pClient->GetSocket()->Close();
    // The client is destroyed without a lock. That works because RunSendLoop leaves its wait only
    // when nothing is lent and turns lending off before it returns, so no borrower can still hold
    // the client.
    m_pClient.reset();
}

bool CRZBSocketManager::RunNoRetry() {
    {
        // The flags change under the queue lock, so that EndNoRetry queues
        // its marker exactly when the mode runs and the marker is never left
        // behind for the next connection.
        std::lock_guard lock(m_queueLock);
        if (m_bNoRetryDisabled || !m_bRunning)
            return false;
        m_bNoRetryActive = true;
    }
    LogMark(L"No retry start.", L'E');
    bool endedForGood = false;
    for (;;) {
        SRZBTCPRequest request;
        {
            std::unique_lock lock(m_queueLock);
            // There is no time limit: the mode lasts until a stop marker comes from Stop or
            // EndNoRetry. Until then each request whose reply is kept is refused at once, so its
            // caller does not sit out the full limit, and heartbeats are discarded.
            m_queueSignal.wait(lock, [this] { return !m_queue.empty(); });
            request = std::move(m_queue.front());
            m_queue.pop_front();
            if (request.type == RZBTCP_Request_Stop) {
                // Cleared under the lock that took the marker, so an EndNoRetry arriving now finds
                // the mode over and queues no second one. With m_bRunning already false the end
                // came from Stop, and the result is false.
                m_bNoRetryActive = false;
                endedForGood = m_bNoRetryDisabled && m_bRunning;
                break;
            }
        }
        if (request.type == RZBTCP_Request_KeepReply) {
            SRZBTCPReply reply;
            reply.code = RZBTCP_ErrorCode_StopRetryConnect;
            reply.id = request.id;
            StoreReply(reply);
            LogMark(FormatCString(L"Reply to message with no retry error. (api:%d ver:%d)", request.api,
                                  static_cast<int>(request.ver)),
                    L'E');
        }
    }
    LogMark(L"No retry end.", L'E');
    return endedForGood;
}

void CRZBSocketManager::FailQueuedRequests() {
    std::deque<SRZBTCPRequest> pending;
    {
        std::lock_guard lock(m_queueLock);
        // Swapping empties the queue in one step, so replies are stored and logged without holding
        // its lock. Requests queued from now on wait for the next attempt. A stop marker can be
        // dropped here too, because Stop clears m_bRunning before queuing it and the outer loop
        // ends on that flag.
        pending.swap(m_queue);
    }
    for (const SRZBTCPRequest& request : pending) {
        if (request.type != RZBTCP_Request_KeepReply)
            continue;
        SRZBTCPReply reply;
        reply.code = RZBTCP_ErrorCode_Connect;
        reply.id = request.id;
        StoreReply(reply);
        LogMark(FormatCString(L"Reply to message with connect error. (api:%d ver:%d)", request.api,
                              static_cast<int>(request.ver)),
                L'E');
    }
}

void CRZBSocketManager::PauseBeforeNextAttempt() {
    DWORD pause = m_timings.nextServerPause;
    // Index 0 means a whole round is over, and the pause grows with the rounds up to a limit. With
    // a step of 5000 ms and a limit of 60000, 3 passes give 15000, while 20 passes give 100000,
    // cut to 60000. The product is formed in 64 bits so that it cannot wrap before the cut. With a
    // single server every attempt is a round.
    if (m_serverIndex == 0) {
        const std::uint64_t passes = static_cast<std::uint64_t>(std::max(m_passCount, 0));
        pause = static_cast<DWORD>(
            std::min<std::uint64_t>(passes * m_timings.passPauseStep, m_timings.maxPassPause));
    }
    // Waiting on the cancel signal instead of sleeping lets Stop end the pause at once.
    m_cancel.Wait(pause);
}

void CRZBSocketManager::EndNoRetry() {
    {
        std::lock_guard lock(m_queueLock);
        // One marker, and only while the mode runs: it ends the mode, never
        // a connection made after it.
        if (m_bNoRetryDisabled.exchange(true) || !m_bNoRetryActive)
            return;
        SRZBTCPRequest marker;
        marker.type = RZBTCP_Request_Stop;
        // Enqueue takes m_queueLock itself, and that lock is held here, so the marker is numbered
        // and queued by hand.
        marker.id = NextRequestId();
        m_queue.push_back(std::move(marker));
    }
    m_queueSignal.notify_one();
}

// All three values are copied under one lock, so the host of one server is not paired with the
// port of the next.
void CRZBSocketManager::GetCurrentServer(CString& host, int& port, int& secondPort) const {
    std::lock_guard lock(m_serverLock);
    host = m_currentHost;
    port = m_currentPort;
    secondPort = m_currentSecondPort;
}

// ---- Handshake and heartbeat -------------------------------------------------

bool CRZBSocketManager::ShakeHands() {
    if (!m_pClient || !m_pClient->IsConnected())
        return false;
    // Taken once and used for both the key and the identity text. Two calls could fall on either
    // side of a second and give a key that does not match the time sent to the server.
    const std::string times = MakeTimesText();
    std::string key;
    int code = CCryptoHelper::Instance().MakeSessionKey(key, Utf8Bytes(m_pid), Utf8Bytes(m_ver),
                                                        Utf8Bytes(m_os), times, Utf8Bytes(m_app));
    if (code == RZBTCP_ErrorCode_Success) {
        m_pClient->SetSessionKey(key);
        const std::string json = MakeIdentityText(times);
        LogExchange(L"Send", kHandshakeApi, kHandshakeVer, FromUtf8Text(json));
        SRZBTCPRequestHeader header;
        header.magic = m_pClient->GetMagic();
        // The identity goes out with the plain flag and unencrypted; SendRequestFrame uses the
        // session key for the requests after it.
        header.flag = kRZBTCPFlagPlain;
        header.api = kHandshakeApi;
        header.ver = kHandshakeVer;
        header.length = static_cast<std::uint32_t>(json.size());
        code = m_pClient->SendFrame(header, json);
    }
    std::string reply;
    if (code == RZBTCP_ErrorCode_Success) {
        code = m_pClient->ReceiveReply(reply);
        if (code == RZBTCP_ErrorCode_Success) {
            LogExchange(L"Receive", kHandshakeApi, kHandshakeVer, FromUtf8Text(reply));
            // A refusal by the server falls through to the log line below with the success code in
            // it, since the transport itself worked, and the result is still false.
            if (IsAcceptedHandshakeReply(reply))
                return true;
        }
    }
    LogMark(FormatCString(L"Get key failed.(RZBTCP error code:%d, last error:%ld)", code,
                          static_cast<long>(GetLastError())),
            L'E');
    return false;
}

std::string CRZBSocketManager::MakeIdentityText(const std::string& times) const {
    std::string json = "{";
    AppendMember(json, "pid", Utf8Bytes(m_pid));
    AppendMember(json, "app", Utf8Bytes(m_app));
    AppendMember(json, "ver", Utf8Bytes(m_ver));
    AppendMember(json, "platform", Utf8Bytes(m_platform));
    AppendMember(json, "device", "PC");
    AppendMember(json, "hid", Utf8Bytes(m_hid));
    AppendMember(json, "os", Utf8Bytes(m_os));
    // The handshake passes its time; a heartbeat passes an empty text and so leaves the member
    // out.
    if (!times.empty())
        AppendMember(json, "times", times);
    json += '}';
    return json;
}

// Queues the identity text without waiting for an answer: the type tells RunSendLoop to read the
// reply and drop it. The online test takes no lock, so the connection may end just after it;
// FailQueuedRequests and RunNoRetry discard such a request without storing a reply.
bool CRZBSocketManager::QueueHeartbeat() {
    if (!m_bOnline)
        return false;
    SRZBTCPRequest request;
    request.type = RZBTCP_Request_DropReply;
    request.reserved = 0;
    request.flag = kRZBTCPFlagAesEcb;
    request.api = kHeartbeatApi;
    request.ver = kHeartbeatVer;
    request.data = FromUtf8Text(MakeIdentityText(std::string()));
    Enqueue(request);
    return true;
}
