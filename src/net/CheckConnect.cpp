/*
 * Runs one reachability check and stores the outcome in a status record. NetworkCheckThreadProc
 * copies the configured source, obtains the targets and calls RunNetworkCheck, which starts four
 * probe threads, waits for each in turn, signals a shared cancel object and joins them. The
 * threads write to the record without a lock, which works because each fills different fields and
 * the joins come before the return.
 */
#include "net/CheckConnect.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "core/text/StringUtil.h"
#include "net/BaseSocket.h"
#include "net/NetCancel.h"
#include "platform/thread/SignalStack.h"

checkconnect::_checkConnect g_checkConnect;

namespace {

// Nine characters; the length is taken with strlen, so the terminating zero is neither sent nor
// compared.
constexpr char kEchoText[] = "vornelRD2";  // sent without terminator
constexpr int kEchoReadLength = 1024;

// Guards the source function and the wait together, so a check sees a matching pair.
std::mutex g_sourceLock;
std::function<SNetworkCheckTargets()> g_source;
DWORD g_probeWait = 1000;

// A probe's socket: bounded by the probe's wait and stopped by the check.
std::unique_ptr<CBaseSocket> MakeProbeSocket(const CNetCancel& cancel, DWORD wait) {
    // The socket is given the address of the cancel object, which must therefore outlive it. A
    // null result means the socket could not be created.
    auto socket = std::make_unique<CBaseSocket>();
    if (!socket->Create())
        return nullptr;
    socket->SetConnectTimeout(wait);
    socket->SetIoTimeouts(wait, wait);
    socket->SetCancel(&cancel);
    return socket;
}

// Connects, sends the echo text and reads once: true when the bytes read
// are the echo text exactly.
bool EchoAnswers(const SProbeAddress& address, const CNetCancel& cancel, DWORD wait) {
    auto socket = MakeProbeSocket(cancel, wait);
    if (!socket)
        return false;
    bool answered = false;
    if (socket->Connect(address.host, address.port)) {
        const int length = static_cast<int>(std::strlen(kEchoText));
        if (socket->Send(kEchoText, length) == length) {
            char buffer[kEchoReadLength];
            const int read = socket->Receive(buffer, sizeof(buffer));
            // The buffer is larger than the text, so a longer reply shows up as a different length
            // and is not accepted for its matching start.
            answered = read == length && std::memcmp(buffer, kEchoText, length) == 0;
        }
    }
    socket->Close();
    return answered;
}

// The probes. Each computes first and writes its fields only when the
// check has not stopped it.
void ProbeEchoServers(const SNetworkCheckTargets& targets, checkconnect::_checkConnect& record,
                      const CNetCancel& cancel, DWORD wait) {
    // Creates a socket only to see whether that works. If not, the probe leaves without writing
    // and the record keeps the 0 set at the start.
    if (!MakeProbeSocket(cancel, wait))
        return;
    bool any = false;
    for (const SProbeAddress& address : targets.ai) {
        if (cancel.IsSignalled())
            return;
        // EchoAnswers stands first so that it runs for every address; with any in front, the ||
        // would skip the rest after one success.
        any = EchoAnswers(address, cancel, wait) || any;
    }
    if (cancel.IsSignalled())
        return;
    record.ai = any ? 1 : 0;
    record.aiText.Empty();
}

void ProbeQuoteServer(const SNetworkCheckTargets& targets, checkconnect::_checkConnect& record,
                      const CNetCancel& cancel, DWORD wait) {
    // An index outside the list leaves the quote fields as they are.
    if (targets.quote.empty() || targets.quoteIndex < 0 ||
        targets.quoteIndex >= static_cast<int>(targets.quote.size()))
        return;
    const SProbeAddress& address = targets.quote[targets.quoteIndex];
    auto socket = MakeProbeSocket(cancel, wait);
    if (!socket)
        return;
    const bool connected = socket->Connect(address.host, address.port) != FALSE;
    socket->Close();
    if (cancel.IsSignalled())
        return;
    // The address is recorded even when the connection failed, so the record shows which server
    // was tried.
    record.quoteAddress = MaskProbeAddress(address.host, address.port);
    record.quote = connected ? 1 : 0;
}

// Makes no connection: it stores the masked first address of the current group and leaves trade at
// 0. It needs no cancel object because nothing in it waits for the network.
void RecordTradeServerAddress(const SNetworkCheckTargets& targets, checkconnect::_checkConnect& record) {
    record.tradeAddress.Empty();
    record.trade = 0;
    if (targets.trade.empty() || targets.tradeIndex < 0 ||
        targets.tradeIndex >= static_cast<int>(targets.trade.size()))
        return;
    const std::vector<SProbeAddress>& group = targets.trade[targets.tradeIndex];
    if (!group.empty())
        record.tradeAddress = MaskProbeAddress(group.front().host, group.front().port);
}

void ProbeEchoServer(const SNetworkCheckTargets& targets, checkconnect::_checkConnect& record,
                     const CNetCancel& cancel, DWORD wait) {
    // Only the last entry of the list is tried.
    if (targets.dlv.empty())
        return;
    const bool answered = EchoAnswers(targets.dlv.back(), cancel, wait);
    if (cancel.IsSignalled())
        return;
    record.dlv = answered ? 1 : 0;
    record.dlvText.Empty();
}

// A probe thread with a signal for its end, so the check can wait for each
// one a bounded time.
class ProbeThread {
public:
    // The thread captures this, so the object must stay at one address; RunNetworkCheck holds each
    // one through a unique_ptr.
    explicit ProbeThread(std::function<void()> probe)
        : m_thread([this, probe = std::move(probe)] {
              platform::EnsureThreadSignalStack();
              probe();
              // The flag is set under the lock, so WaitFor cannot miss the notification between
              // testing the flag and going to sleep.
              std::lock_guard lock(m_lock);
              m_bDone = true;
              m_done.notify_all();
          }) {}
    ~ProbeThread() {
        if (m_thread.joinable())
            m_thread.join();
    }
    void WaitFor(DWORD milliseconds) {
        std::unique_lock lock(m_lock);
        // The predicate covers a probe that finished before the wait began, as well as spurious
        // wake-ups. The caller is not told whether the time ran out.
        m_done.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_bDone; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_bDone = false;
    std::thread m_thread;  // last: starts once the members above exist
};

}  // namespace

CString MaskProbeAddress(const CString& host, int port) {
    CString address;
    address.Format(L"%s:%d", host.GetString(), port);
    int dots = 0;
    // The loop stops at the second dot. Host "a.b.c" with port 80 becomes "(*.*.c:80)", while
    // "host" has no dots and becomes seven stars, colon and port included.
    for (int i = 0; i < address.GetLength() && dots < 2; ++i) {
        if (address[i] == L'.') {
            ++dots;
            continue;
        }
        address.SetAt(i, L'*');
    }
    return L"(" + address + L")";
}

void SetNetworkCheckSource(std::function<SNetworkCheckTargets()> source, DWORD probeWait) {
    std::lock_guard lock(g_sourceLock);
    g_source = std::move(source);
    g_probeWait = probeWait;
}

void RunNetworkCheck(const SNetworkCheckTargets& targets, checkconnect::_checkConnect& record,
                     DWORD probeWait) {
    // Cleared before the threads start, so a probe that is stopped or has no target leaves 0.
    record.quote = 0;
    record.ai = 0;
    record.trade = 0;
    record.dlv = 0;
    // Declared outside the block below so that it outlives the probe threads, which use it by
    // reference until they are joined.
    CNetCancel cancel;
    {
        std::array<std::unique_ptr<ProbeThread>, 4> probes = {
            std::make_unique<ProbeThread>([&] { ProbeEchoServers(targets, record, cancel, probeWait); }),
            std::make_unique<ProbeThread>([&] { ProbeQuoteServer(targets, record, cancel, probeWait); }),
            std::make_unique<ProbeThread>([&] { RecordTradeServerAddress(targets, record); }),
            std::make_unique<ProbeThread>([&] { ProbeEchoServer(targets, record, cancel, probeWait); }),
        };
        // These fields are filled on the calling thread while the probes run; no probe touches
        // them.
        if (targets.memberOnline) {
            record.member.Format(L"(%s:%d)", MaskAddress(targets.member.host).GetString(),
                                 targets.member.port);
        }
        if (!targets.muro.empty())
            record.muro = targets.muro.front();
        if (!targets.newsServers.empty())
            record.news = targets.newsServers.front().host;
        // The waits follow one another but the probes run side by side. With a wait of 1000 the
        // loop takes at most about 4000 milliseconds, and less when probes finish early.
        for (auto& probe : probes)
            probe->WaitFor(probeWait);
        // Probes still running are stopped, never abandoned: their waits end
        // at once and they return without writing.
        cancel.Signal();
    }  // joins the probe threads
}

UINT NetworkCheckThreadProc(LPVOID) {
    std::function<SNetworkCheckTargets()> source;
    DWORD wait = 1000;
    {
        std::lock_guard lock(g_sourceLock);
        // Copied so that the source is called after the lock is released and SetNetworkCheckSource
        // never waits for it.
        source = g_source;
        wait = g_probeWait;
    }
    // Without a source the targets are empty, so no address is contacted. The temporary lives
    // until RunNetworkCheck returns, by which time the probes have been joined.
    RunNetworkCheck(source ? source() : SNetworkCheckTargets{}, g_checkConnect, wait);
    return 0;
}
