/*
 * Reports usage data to a behaviour-analysis server over short connections, one per request and
 * reply. A sender thread signs in, opens a session with a system profile and then drains a queue;
 * an io thread runs a timer that queues collected events and ends the session past its deadline.
 * Sign-in derives the channel key that encrypts later session messages, and replies supply the two
 * identifiers that go into the next header. The exchange lock serialises whole exchanges, the
 * queue lock guards queue and state flags, and the session lock guards session key and deadline.
 * Hooks must be set before the manager is constructed, and Start comes before Stop.
 */
#include "net/BASocketManager.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <utility>

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/sha.h>
#include <rapidjson/document.h>

#include "core/centres/DebugManager.h"
#include "core/centres/SingletonManager.h"
#include "core/centres/UserSetting.h"
#include "core/crypto/Base64.h"
#include "core/crypto/CryptoHelper.h"
#include "core/log/Log_File.h"
#include "core/system/AppFolder.h"
#include "core/system/SystemInfo.h"
#include "core/text/JsonText.h"
#include "core/text/StringUtil.h"
#include "net/BATcpClient.h"
#include "net/BaseSocket.h"
#include "net/BehaviorAnalysis.h"
#include "net/NetSettings.h"
#include "net/RZBTcpFrame.h"
#include "net/ServerTimeQuery.h"
#include "net/SslSocket.h"
#include "net/Utf8Bytes.h"
#include "platform/base/Clock.h"
#include "platform/base/LastError.h"
#include "platform/file/FileSystem.h"
#include "platform/file/Path.h"
#include "platform/gdi/WinGdi.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "platform/string/Numeric.h"
#include "platform/system/IpHelper.h"
#include "platform/system/Registry.h"
#include "platform/system/SystemFacts.h"
#include "platform/thread/SignalStack.h"
#include "platform/window/Metrics.h"
#include "platform/window/Paint.h"
#include "platform/window/WinUser.h"

// StopBehaviorAnalysisClient deletes this object, so it has to be a single object made with new.
// Null is allowed and turns the start and stop functions into no-ops.
CBASocketManager* g_pBASocketManager = nullptr;

namespace {

constexpr std::uint32_t kKindSignIn = 1;
constexpr std::uint32_t kKindSession = 2;
// Each api number travels with its packet kind: 1101 with the sign-in kind, 1201 with the session
// kind. The log texts spell both numbers out literally, so a change here has to be repeated there.
constexpr std::uint32_t kSignInApi = 1101;
constexpr std::uint32_t kSessionApi = 1201;
constexpr std::uint16_t kVersion = 1;
constexpr const char* kProofText = "BA";  // what the server decrypts from "valid"
// Part of the sign-in key, of the machine-key hash and of the JSON bodies. Another value changes
// every machine key computed from it.
constexpr const wchar_t* kApp = L"com.vornel.qxzep";
constexpr const wchar_t* kPid = L"ZEP";
// Longest address text in characters; the reading buffer adds one for the terminator.
constexpr DWORD kAddressLength = 2047;

// Result of one exchange, also handed back in the type field of the reply item. Success has to
// stay 0, because SendSessionBegin compares that field with a literal 0.
enum BAErrorCode {
    BA_Success = 0,
    BA_Connect = 1,
    BA_Send = 2,
    BA_Receive = 3,
    BA_Decrypt = 4,
    BA_Encrypt = 5,
    BA_Key = 6,
    BA_Parse = 7,
    BA_Json = 8,
};

// Socket creation of this client is serialised by its own mutex.
std::mutex g_socketCreateLock;

// Guards the shared hooks while they are replaced or copied into a new manager.
std::mutex g_hooksLock;
SBAClientHooks g_hooks;

// Success and codes outside the enumeration give an empty text, so a log line can then end without
// a reason.
const wchar_t* ErrorText(int code) {
    switch (code) {
        case BA_Connect:
            return L"連線失敗";
        case BA_Send:
            return L"封包傳送失敗";
        case BA_Receive:
            return L"封包接收失敗";
        case BA_Decrypt:
            return L"封包解密失敗";
        case BA_Encrypt:
            return L"封包加密失敗";
        case BA_Key:
            return L"金鑰產生失敗";
        case BA_Parse:
            return L"封包解析失敗";
        case BA_Json:
            return L"json讀取失敗";
        default:
            return L"";
    }
}

std::shared_ptr<CBehaviorAnalysis> Collector() {
    return CSingletonManager::GetInstance<CBehaviorAnalysis>();
}

// Goes through a null-terminated string, so the result ends at the first null character inside the
// text.
CString FromUtf8(const std::string& text) {
    return CString(platform::FromUtf8(text).c_str());
}

void Log(const CString& text, WORD level) {
    WriteLog(text, level);
}

// A string "code" other than "00000" fails; "message" is logged with it.
bool CheckCode(const rapidjson::Document& document) {
    // A missing or non-string "code" counts as success; only a string can report an error here.
    const auto code = document.FindMember("code");
    if (code == document.MemberEnd() || !code->value.IsString())
        return true;
    const std::string text(code->value.GetString(), code->value.GetStringLength());
    if (text == "00000")
        return true;
    const auto message = document.FindMember("message");
    if (message != document.MemberEnd() && message->value.IsString()) {
        Log(FormatCString(L"行為分析API錯誤\n錯誤代碼為：%s\n錯誤訊息為：%s", FromUtf8(text).GetString(),
                          FromUtf8(message->value.GetString()).GetString()),
            LogError);
    }
    return false;
}

// Eight digits, or today's local date: the debug log's name never comes
// from anything but a date.
CString CheckedDate(const CString& date) {
    // Tests the form, not the calendar: "20240131" is kept, while "2024-1-3" also has eight
    // characters but fails on the hyphens and gives way to today's date.
    bool digits = date.GetLength() == 8;
    for (int i = 0; digits && i < 8; ++i)
        digits = date[i] >= L'0' && date[i] <= L'9';
    if (digits)
        return date;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return FormatCString(L"%04d%02d%02d", now.wYear, now.wMonth, now.wDay);
}

}  // namespace

// Replaces the hooks for managers constructed afterwards. An existing manager works on the copy
// its constructor took and does not see the change.
void SetBAClientHooks(SBAClientHooks hooks) {
    std::lock_guard lock(g_hooksLock);
    g_hooks = std::move(hooks);
}

// Local time as fourteen digits without separators, for example 20240131090507 for 09:05:07 on 31
// January 2024.
CString FormatLocalTimes() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return FormatCString(L"%4d%02d%02d%02d%02d%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                         now.wSecond);
}

CString FormatScreenResolution(int width, int height, int dpiX, int dpiY) {
    // Each full 24 dpi above 96 adds a quarter. An average of 144 gives step 2 and 150%; 110 gives
    // step 0 by integer division and 100%; values below 96 are raised to 100% by the lower limit.
    const int step = ((dpiX + dpiY) / 2 - 96) / 24;
    const int percentage = static_cast<int>(std::max(1.0, step * 0.25 + 1.0) * 100);
    return FormatCString(L"%d * %d (%d%%)", width, height, percentage);
}

CString FormatOsVersionText() {
    const OSVERSIONINFOEXW& version = CSingletonManager::GetInstance<CSystemInfo>()->m_osvi;
    return FormatCString(L"%d.%d.%d", static_cast<int>(version.dwMajorVersion),
                         static_cast<int>(version.dwMinorVersion), static_cast<int>(version.dwBuildNumber));
}

// Lower-case hexadecimal SHA-256, 64 characters, over the application name, a newline and the
// machine key. An empty machine key gives an empty result instead of a hash that machines without
// a key would share.
CString MakeBehaviorMachineKey(const CString& machineKey) {
    if (machineKey.IsEmpty())
        return CString();
    const std::string input = Utf8Bytes(CString(kApp)) + "\n" + Utf8Bytes(machineKey);
    std::string digest;
    CryptoPP::SHA256 hash;
    // The source owns the filters chained to it and deletes them. The true argument pumps the
    // whole input during construction, so the digest is complete on the next line.
    CryptoPP::StringSource source(
        input, true,
        new CryptoPP::HashFilter(hash, new CryptoPP::HexEncoder(new CryptoPP::StringSink(digest), false)));
    return FromUtf8(digest);
}

// Accepts a reply that is a JSON object whose code does not report an error; unparsable text and
// other JSON roots such as arrays are logged and refused.
bool Parse_Result_Json(const CStringA& reply) {
    rapidjson::Document document;
    const bool parsed =
        ParseJsonText(document, reply.GetString(), static_cast<std::size_t>(reply.GetLength()));
    if (!parsed || !document.IsObject()) {
        Log(L"Parse_Result_Json => HasParseError", LogError);
        return false;
    }
    return CheckCode(document);
}

// ---- Life cycle --------------------------------------------------------------

CBASocketManager::CBASocketManager(const CString& date) {
    {
        // The copy lets the threads of this manager read the hooks later without taking the global
        // lock.
        std::lock_guard lock(g_hooksLock);
        m_hooks = g_hooks;
    }
    OpenJsonLog(date);
}

CBASocketManager::~CBASocketManager() {
    Stop();
}

// Does nothing unless the debug switch for the behaviour log is on. The file is named after the
// date, and a file already there for that date is truncated.
void CBASocketManager::OpenJsonLog(const CString& date) {
    if (!CSingletonManager::GetInstance<CDebugManager>()->m_bBehaviorJsonLog)
        return;
    const CString folder = GetAppFolder() + L"\\LOG";
    SHCreateDirectoryExW(nullptr, folder, nullptr);
    m_strJsonLogPath = FormatCString(L"%s\\%s.json", folder.GetString(), CheckedDate(date).GetString());
    // The file starts out as "[{}]", so it is valid JSON before the first entry, and it is flushed
    // before the collector takes ownership of the stream. If it cannot be opened the path is
    // cleared and the collector receives no stream.
    auto stream =
        std::make_unique<std::fstream>(platform::ResolvePath(m_strJsonLogPath),
                                       std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
    if (!stream->is_open()) {
        m_strJsonLogPath.Empty();
        return;
    }
    *stream << "[{}]";
    stream->flush();
    Collector()->SetJsonLog(std::move(stream));
}

// Further calls have no effect, and the started flag is not reset by Stop, so a stopped manager
// does not start again.
void CBASocketManager::Start() {
    if (m_bStarted)
        return;
    m_bStarted = true;
    m_senderThread = std::thread(&CBASocketManager::SenderThread, this);
    // The timer is armed before the io thread exists, because run() returns at once when the
    // context has no pending work.
    StartTimer();
    m_ioThread = std::thread([this] {
        platform::EnsureThreadSignalStack();
        m_ioContext.run();
    });
}

// Ends both threads and waits for them. It may run twice, as it does when
// StopBehaviorAnalysisClient is followed by the destructor: the joinable checks skip threads
// already joined.
void CBASocketManager::Stop() {
    Collector()->FlushJsonLog();
    {
        // Cleared under the queue lock so that a sender about to wait in WaitBeforeRetry cannot
        // miss the change; the notification follows with Enqueue below.
        std::lock_guard lock(m_queueLock);
        m_bRunning = false;
    }
    m_cancel.Signal();  // an exchange in progress ends at once
    boost::asio::post(m_ioContext, [this] { m_timer.cancel(); });
    m_ioContext.stop();
    if (m_ioThread.joinable())
        m_ioThread.join();
    // Type 2 is the stop marker that wakes a sender blocked on an empty queue. It is queued after
    // the io thread has been joined, so no timer event can land behind it.
    Enqueue(SBAQueueItem{2, CString()});
    if (m_senderThread.joinable())
        m_senderThread.join();
}

void StartBehaviorAnalysisClient() {
    if (g_pBASocketManager != nullptr)
        g_pBASocketManager->Start();
}

// Joins both threads before the object is deleted, so neither can still be using it. The pointer
// is cleared last, and a second call returns at once.
void StopBehaviorAnalysisClient() {
    if (g_pBASocketManager == nullptr)
        return;
    g_pBASocketManager->Stop();
    delete g_pBASocketManager;
    g_pBASocketManager = nullptr;
}

// ---- Queue and threads -------------------------------------------------------

void CBASocketManager::Enqueue(const SBAQueueItem& item) {
    {
        std::lock_guard lock(m_queueLock);
        m_queue.push_back(item);
    }
    // One condition variable serves four different waits: queue filled, signed in, stopping and
    // sender ended. Waking a single waiter could pick one whose condition has not changed, hence
    // notify_all.
    m_queueSignal.notify_all();
}

// Wraps RunSender so that each of its return paths reaches the ended flag that WaitForSenderEnd
// waits for.
void CBASocketManager::SenderThread() {
    platform::EnsureThreadSignalStack();
    RunSender();
    {
        std::lock_guard lock(m_queueLock);
        m_bSenderEnded = true;
    }
    m_queueSignal.notify_all();
}

// True once the sender thread has finished its work, false when the time runs out first. It does
// not ask the thread to stop.
bool CBASocketManager::WaitForSenderEnd(DWORD milliseconds) {
    std::unique_lock lock(m_queueLock);
    return m_queueSignal.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                  [this] { return m_bSenderEnded; });
}

// Signs in, sends what is queued until SendLoop returns, then signs in again. It ends for good
// without a server address, after a failed first sign-in, after too many connection failures in a
// row, or on stop.
void CBASocketManager::RunSender() {
    LoadServerAddress();
    if (m_strHost.IsEmpty() || m_nPort <= 0) {
        Log(L"CBASocketManager::SenderThread, no server address", LogError);
        return;
    }
    bool first = true;
    DWORD pause = m_hooks.retryPause;
    while (m_bRunning) {
        if (!SignIn()) {
            // The first sign-in decides whether the client runs at all.
            if (first || m_nConnectFailures >= kMaxConnectFailures)
                return;
            // A later one is tried again, but not at once: a server that
            // refuses must not be hammered.
            if (!WaitBeforeRetry(pause))
                return;
            continue;
        }
        // The growing pause belongs to one run of refusals; a successful sign-in puts it back to
        // its starting length.
        pause = m_hooks.retryPause;
        if (first) {
            first = false;
            // Panel events go out once, directly after the first sign-in and ahead of anything
            // queued. The result is not examined: if the exchange fails, the loop carries on with
            // the queue.
            const CString panel = Collector()->TakePanelEventJson();
            if (!panel.IsEmpty()) {
                CString head = BuildSessionJsonHead(L"session_d", SessionKey());
                // Cuts the closing brace of the head object so that more members can be appended.
                // The collector's text therefore has to continue the object and close it.
                head.Delete(head.GetLength() - 1);
                SBAQueueItem reply;
                SendReceiveMessage(SBAQueueItem{0, head + panel}, reply);
            }
        }
        // The flag is up only while SendLoop is draining the queue; OnTimer and SendSessionEnd
        // look at it before they queue anything.
        SetSignedIn(true);
        SendLoop();
        SetSignedIn(false);
        if (m_nConnectFailures >= kMaxConnectFailures)
            return;
    }
}

// The flag changes under the queue lock so that WaitForSignIn cannot test it just before the
// change and then sleep through the notification.
void CBASocketManager::SetSignedIn(bool signedIn) {
    {
        std::lock_guard lock(m_queueLock);
        m_bSignedIn = signedIn;
    }
    m_queueSignal.notify_all();
}

// Returns false on timeout. True describes the moment of the check; the session may end again
// right afterwards.
bool CBASocketManager::WaitForSignIn(DWORD milliseconds) {
    std::unique_lock lock(m_queueLock);
    return m_queueSignal.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                  [this] { return m_bSignedIn.load(); });
}

// Waits for the given pause and doubles it for the next call, up to the configured maximum:
// starting at 5 s with a limit of 30 s, the waits are 5, 10, 20 and 30 s. Returns false when
// stopping ended the wait.
bool CBASocketManager::WaitBeforeRetry(DWORD& pause) {
    std::unique_lock lock(m_queueLock);
    const bool stopped =
        m_queueSignal.wait_for(lock, std::chrono::milliseconds(pause), [this] { return !m_bRunning; });
    pause = std::min<DWORD>(pause * 2, m_hooks.maxRetryPause);
    return !stopped;
}

// Sends items in the order they were queued. It returns on the stop marker, after a session end
// (type 1) and after any failed exchange; RunSender then decides whether to sign in again. A
// failed item is not put back.
void CBASocketManager::SendLoop() {
    for (;;) {
        SBAQueueItem item;
        {
            // The lock is held only to take the item out. An exchange can last as long as the
            // network timeouts, and Enqueue must not wait for it.
            std::unique_lock lock(m_queueLock);
            m_queueSignal.wait(lock, [this] { return !m_queue.empty(); });
            item = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (item.type == 2)
            return;
        SBAQueueItem reply;
        const bool sent = SendReceiveMessage(item, reply);
        if (item.type == 1 || !sent)
            return;
    }
}

// Arms a single shot. OnTimer arms the next one as its last step, so two runs do not overlap and
// the interval counts from the end of the work. A cancelled wait or a stopped client breaks the
// chain.
void CBASocketManager::StartTimer() {
    m_timer.expires_after(std::chrono::milliseconds(m_hooks.timerInterval));
    m_timer.async_wait([this](const boost::system::error_code& error) {
        if (error || !m_bRunning)
            return;
        OnTimer();
    });
}

// Runs on the io thread. Events are queued for the sender, while an overdue session is ended from
// here.
void CBASocketManager::OnTimer() {
    const CString events = Collector()->TakeEventsJson();
    if (!events.IsEmpty() && m_bSignedIn) {
        CString head = BuildSessionJsonHead(L"session_d", SessionKey());
        head.Delete(head.GetLength() - 1);
        Enqueue(SBAQueueItem{0, head + events});
    }
    long long deadline = 0;
    {
        // The deadline is copied out so that the session lock is free again during the time query
        // and SendSessionEnd, which reads the session key under the same lock.
        std::lock_guard lock(m_sessionLock);
        deadline = m_nDeadline;
    }
    // A deadline of 0 means none was received. An unknown server time is 0 as well and so does not
    // exceed a positive deadline.
    if (deadline != 0 && QueryServerTime() > deadline)
        SendSessionEnd();
    StartTimer();
}

// ---- Sign-in and sessions ------------------------------------------------------

void CBASocketManager::LoadServerAddress() {
    const CString path = FormatCString(L"%s\\SYS\\SET\\RZB.ini", GetAppFolder().GetString());
    if (!PathFileExistsW(path))
        return;
    wchar_t buffer[kAddressLength + 1] = {};
    GetPrivateProfileStringW(L"SYS", L"BehaviorAnalysis", L"", buffer, kAddressLength + 1, path);
    const CString text(buffer);
    const int colon = text.Find(L':');
    if (colon < 0 || colon == text.GetLength() - 1)
        return;
    const CString host = text.Left(colon);
    const int port = _wtoi(text.Mid(colon + 1));
    if (!host.IsEmpty() && port > 0) {
        m_strHost = host;
        m_nPort = port;
    }
}

// Builds a new socket and connection for one exchange. Callers hold the exchange lock, since the
// connection member is shared by the sender and io threads, and close the connection afterwards.
bool CBASocketManager::Connect() {
    const SNetSettings settings = ReadNetSettings();
    std::unique_ptr<CBaseSocket> socket;
    if (settings.baPlain)
        socket = std::make_unique<CBaseSocket>();
    else
        socket = std::make_unique<CSslSocket>();
    {
        std::lock_guard lock(g_socketCreateLock);
        if (!socket->Create())
            return false;
    }
    socket->SetIoTimeouts(m_hooks.ioTimeout, m_hooks.ioTimeout);
    socket->SetConnectTimeout(m_hooks.ioTimeout);
    // All sockets of this manager share one cancel signal, which is how Stop interrupts an
    // exchange that is waiting on the network.
    socket->SetCancel(&m_cancel);
    // The connection takes ownership of the socket; the local pointer is empty from here on, so
    // later steps go through GetSocket.
    m_pConnection =
        std::make_unique<CBATcpClient>(std::move(socket), settings.baFrameMagic, settings.maxReplyLength);
    // Counted before the attempt and set back to 0 on success, so the value is the number of
    // failed attempts in a row.
    ++m_nConnectFailures;
    const BOOL connected = m_pConnection->GetSocket()->Connect(m_strHost, m_nPort);
    m_pConnection->SetAddress(m_strHost, m_nPort);
    m_pConnection->SetConnected(connected != FALSE);
    if (!connected) {
        Log(FormatCString(L"BA Connected Failed!! IP:%s Port:%d", MaskAddress(m_strHost).GetString(),
                          m_nPort),
            LogError);
        return false;
    }
    m_nConnectFailures = 0;
    return true;
}

// Can be called when there is no connection, as after a failed socket creation.
void CBASocketManager::CloseConnection() {
    if (m_pConnection && m_pConnection->GetSocket() != nullptr)
        m_pConnection->GetSocket()->Close();
    m_pConnection.reset();
}

// Sends header and body as one buffer. The result is BA_Success, BA_Send when fewer bytes than the
// whole packet were sent, or the frame code for a missing socket.
int CBASocketManager::SendPacket(std::uint32_t kind, std::uint8_t flag, std::uint32_t api,
                                 const std::string& body) {
    if (!m_pConnection || m_pConnection->GetSocket() == nullptr)
        return RZBTCP_ErrorCode_NoSocket;
    std::string packet(SBAPacketHeader::kSize, '\0');
    // Writes the highest byte first, whatever the machine's byte order: a body length of 300
    // becomes 00 00 01 2c.
    auto put32 = [&packet](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            packet[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
    };
    const SNetSettings settings = ReadNetSettings();
    for (std::size_t i = 0; i < settings.baFrameMagic.size(); ++i)
        packet[i] = static_cast<char>(settings.baFrameMagic[i]);
    put32(4, kind);
    packet[9] = static_cast<char>(flag);
    put32(10, api);
    packet[14] = static_cast<char>(kVersion >> 8);
    packet[15] = static_cast<char>(kVersion & 0xff);
    // An identifier is copied only when it has exactly the size of its field. Otherwise the field
    // keeps its zero bytes, as in a sign-in, where both identifiers have just been cleared.
    if (m_idA.size() == SBAPacketHeader::kIdASize)
        std::copy(m_idA.begin(), m_idA.end(), packet.begin() + SBAPacketHeader::kIdAOffset);
    if (m_idB.size() == SBAPacketHeader::kIdBSize)
        std::copy(m_idB.begin(), m_idB.end(), packet.begin() + SBAPacketHeader::kIdBOffset);
    // The length covers the body alone, in bytes as sent, which for a session message means after
    // encryption.
    put32(39, static_cast<std::uint32_t>(body.size()));
    packet += body;
    const int sent = m_pConnection->GetSocket()->Send(packet.data(), static_cast<int>(packet.size()));
    return sent == static_cast<int>(packet.size()) ? BA_Success : BA_Send;
}

// Derives a new channel key and writes the sign-in body. The key itself is not put in the body;
// "valid" carries the proof text encrypted with it.
int CBASocketManager::BuildBAAuthJson(CString& out) {
    const SBAClientInfo info = m_hooks.clientInfo ? m_hooks.clientInfo() : SBAClientInfo{};
    // Taken once, because the same text goes into the key and into the body. A second reading
    // could fall into the next second and no longer match the key.
    const CString times = FormatLocalTimes();
    std::vector<std::uint8_t> key;
    if (CCryptoHelper::Instance().MakeBehaviorKey(key, Utf8Bytes(info.mem), Utf8Bytes(kPid), Utf8Bytes(kApp),
                                                  Utf8Bytes(info.vc), Utf8Bytes(info.hid),
                                                  Utf8Bytes(times)) != 0)
        return BA_Key;
    // Kept beyond the sign-in: SendReceiveMessage encrypts each session message with this key
    // until the next sign-in replaces it.
    m_channelKey = key;
    std::vector<std::uint8_t> proof;
    if (CCryptoHelper::Instance().AesGcmEncrypt(kProofText, m_channelKey, proof) != 0)
        return BA_Encrypt;
    JsonValueMap values;
    values[L"app"] = CString(kApp);
    values[L"hid"] = info.hid;
    values[L"mem"] = info.mem;
    values[L"pid"] = CString(kPid);
    values[L"times"] = times;
    values[L"valid"] = FromUtf8(Base64Encode(proof.data(), proof.size()));
    values[L"vc"] = info.vc;
    out = MakeJsonText(values);
    return BA_Success;
}

// Stores session key and deadline from "detail". A reply with no error code and no "detail" object
// still counts as accepted and leaves the stored values unchanged.
bool CBASocketManager::Parse_GetAuth_Json(const CStringA& reply) {
    rapidjson::Document document;
    const bool parsed =
        ParseJsonText(document, reply.GetString(), static_cast<std::size_t>(reply.GetLength()));
    if (!parsed || !document.IsObject()) {
        Log(L"Parse_GetAuth_Json => HasParseError", LogError);
        return false;
    }
    if (!CheckCode(document))
        return false;
    const auto detail = document.FindMember("detail");
    if (detail == document.MemberEnd() || !detail->value.IsObject())
        return true;
    std::lock_guard lock(m_sessionLock);
    const auto sessionKey = detail->value.FindMember("sessionKey");
    if (sessionKey != detail->value.MemberEnd() && sessionKey->value.IsString())
        m_strSessionKey = FromUtf8(sessionKey->value.GetString());
    const auto deadline = detail->value.FindMember("deadline");
    if (deadline != detail->value.MemberEnd()) {
        // The deadline may arrive as a number or as decimal text; other types leave the stored one
        // in place.
        if (deadline->value.IsInt64())
            m_nDeadline = deadline->value.GetInt64();
        else if (deadline->value.IsString())
            m_nDeadline = _wtoi(FromUtf8(deadline->value.GetString()));
    }
    return true;
}

// Performs the sign-in exchange: build the body, connect, send it in plain form, read the reply
// and store the session. The exchange lock is held throughout, so no session message can run while
// key and identifiers change.
bool CBASocketManager::SendAuth() {
    std::lock_guard exchange(m_exchangeLock);
    static const wchar_t* const kName = L"CBASocketManager::SendAuth";
    CString body;
    int code = BuildBAAuthJson(body);
    std::string replyText;
    bool parseFailed = false;
    if (code == BA_Success) {
        const std::string utf8 = Utf8Bytes(body);
        Collector()->WriteJsonLog(utf8);
        Log(FormatCString(L"%s, Send api:1101 data:%s", kName, body.GetString()), LogDebug);
        if (!Connect()) {
            code = BA_Connect;
        } else {
            // A sign-in starts a new session: its reply's identifiers replace
            // those of any earlier reply (a refusal carries none that count).
            m_idA.clear();
            m_idB.clear();
            // The connection gets the new key before anything is received, since reading the reply
            // may need it.
            m_pConnection->SetKey(m_channelKey);
            code = SendPacket(kKindSignIn, SBAPacketHeader::kFlagPlain, kSignInApi, utf8);
            if (code == BA_Success)
                code = m_pConnection->ReceiveBAReply(replyText, m_idA, m_idB);
            if (code == BA_Success) {
                // Parsing has to come before logging: it stores the new session key, and
                // MaskedForLog can only blank out the key it finds stored.
                if (Parse_GetAuth_Json(CStringA(replyText.c_str()))) {
                    Log(FormatCString(L"%s, Receive api:1101 data:%s", kName,
                                      MaskedForLog(FromUtf8(replyText)).GetString()),
                        LogDebug);
                } else {
                    Log(FormatCString(L"%s, error_msg = %s, body = %s", kName, ErrorText(BA_Json),
                                      MaskedForLog(FromUtf8(replyText)).GetString()),
                        LogError);
                    code = BA_Json;
                    parseFailed = true;
                }
            }
        }
        CloseConnection();
    }
    // A parse failure has already been logged together with the reply body, so it is left out here
    // to avoid a second line.
    if (code != BA_Success && !parseFailed)
        Log(FormatCString(L"%s, error_msg = %s", kName, ErrorText(code)), LogError);
    return code == BA_Success;
}

// The session is opened only after an accepted sign-in, because it needs the session key and
// channel key from it. Each step takes the exchange lock for itself.
bool CBASocketManager::SignIn() {
    return SendAuth() && SendSessionBegin();
}

// Opens the session with the system profile as its "log" member. The profile is collected before
// the exchange lock is taken, so slow system queries do not hold up the other thread.
bool CBASocketManager::SendSessionBegin() {
    JsonValueMap profile;
    CollectBehaviorSystemProfile(profile);
    SBAQueueItem reply;
    return SendReceiveMessage(SBAQueueItem{0, BuildSessionJson(L"session_b", SessionKey(), profile)},
                              reply) &&
           reply.type == 0;
}

bool CBASocketManager::SendSessionEnd() {
    const int now = QueryServerTime();
    JsonValueMap payload;
    payload[L"time"] = static_cast<long>(now);
    const CString text = BuildSessionJson(L"session_e", SessionKey(), payload);
    Collector()->WriteJsonLog(Utf8Bytes(MaskedForLog(text)));
    bool ended = false;
    // With a known server time the message is sent on the calling thread. Without one it is queued
    // as type 1 while signed in, and SendLoop returns after sending it, which leads RunSender to a
    // new sign-in. When neither applies, the result is false.
    if (now != 0) {
        SBAQueueItem reply;
        ended = SendReceiveMessage(SBAQueueItem{1, text}, reply);
    } else if (m_bSignedIn) {
        Enqueue(SBAQueueItem{1, text});
        ended = true;
    }
    if (ended) {
        // The next reply supplies new identifiers.
        std::lock_guard exchange(m_exchangeLock);
        m_idA.clear();
        m_idB.clear();
    }
    return ended;
}

// Performs one encrypted exchange on its own connection. The sender and io threads both come here,
// and the lock keeps connection and identifiers in step. In the reply, type holds the result code,
// not a queue type, and text holds whatever was received.
bool CBASocketManager::SendReceiveMessage(const SBAQueueItem& item, SBAQueueItem& reply) {
    std::lock_guard exchange(m_exchangeLock);
    static const wchar_t* const kName = L"CBASocketManager::SendReceiveMessage";
    // Both logs get the masked text, while the unmasked one is encrypted and sent.
    const CString masked = MaskedForLog(item.text);
    Log(FormatCString(L"%s, Send api:1201 type:%d data:%s", kName, item.type, masked.GetString()), LogDebug);
    const std::string utf8 = Utf8Bytes(item.text);
    Collector()->WriteJsonLog(Utf8Bytes(masked));
    if (!Connect()) {
        Log(FormatCString(L"%s, error_msg = %s", kName, ErrorText(BA_Connect)), LogError);
        CloseConnection();
        reply.type = BA_Connect;
        reply.text.Empty();
        return false;
    }
    int code = BA_Success;
    std::string replyText;
    std::vector<std::uint8_t> encrypted;
    if (CCryptoHelper::Instance().AesGcmEncrypt(utf8, m_channelKey, encrypted) != 0)
        code = BA_Encrypt;
    if (code == BA_Success)
        code = SendPacket(kKindSession, SBAPacketHeader::kFlagAesGcm, kSessionApi,
                          std::string(encrypted.begin(), encrypted.end()));
    if (code == BA_Success) {
        // Passes the stored identifiers in to be updated from the reply; SendPacket puts them into
        // the header of the next message.
        code = m_pConnection->ReceiveBAReply(replyText, m_idA, m_idB);
        if (code == BA_Success && !Parse_Result_Json(CStringA(replyText.c_str())))
            code = BA_Json;
        Log(FormatCString(L"%s, Receive api:1201 type:%d data:%s", kName, code,
                          FromUtf8(replyText).GetString()),
            LogDebug);
    }
    CloseConnection();
    reply.type = code;
    reply.text = FromUtf8(replyText);
    if (code != BA_Success) {
        Log(FormatCString(L"%s, error_msg = %s, body = %s", kName, ErrorText(code), reply.text.GetString()),
            LogError);
        return false;
    }
    return true;
}

// ---- Bodies ----------------------------------------------------------------------

JsonValueMap CBASocketManager::SessionValues(const CString& type, const CString& sessionKey) const {
    const SBAClientInfo info = m_hooks.clientInfo ? m_hooks.clientInfo() : SBAClientInfo{};
    JsonValueMap values;
    values[L"app"] = CString(kApp);
    values[L"device"] = CString(L"PC");
    values[L"hid"] = info.hid;
    values[L"mem"] = info.mem;
    values[L"model"] = info.model;
    values[L"org"] = CString(L"PC");
    values[L"os"] = info.osVersion;
    values[L"pid"] = CString(kPid);
    values[L"platform"] = CString(L"WINDOWS");
    values[L"session_key"] = sessionKey;
    values[L"session_type"] = type;
    values[L"uid"] = info.uid;
    values[L"vc"] = info.vc;
    values[L"vn"] = info.vn;
    return values;
}

// A complete object without "log". The event senders remove its last brace and append the
// collected events as text.
CString CBASocketManager::BuildSessionJsonHead(const CString& type, const CString& sessionKey) const {
    return MakeJsonText(SessionValues(type, sessionKey));
}

CString CBASocketManager::BuildSessionJson(const CString& type, const CString& sessionKey,
                                           const JsonValueMap& log) const {
    JsonValueMap values = SessionValues(type, sessionKey);
    values[L"log"] = log;  // between "hid" and "mem", as every member in key order
    return MakeJsonText(values);
}

// ---- System profile ----------------------------------------------------------------

namespace {

CString ProgramIniPath(const wchar_t* relative) {
    return FormatCString(L"%s\\%s", GetAppFolder().GetString(), relative);
}

// Gives an empty text when the file, section or key is missing, and cuts values longer than 255
// characters.
CString ReadIniText(const wchar_t* relative, const wchar_t* section, const wchar_t* key) {
    wchar_t buffer[256] = {};
    GetPrivateProfileStringW(section, key, L"", buffer, static_cast<DWORD>(std::size(buffer)),
                             ProgramIniPath(relative));
    return CString(buffer);
}

int ReadIniInt(const wchar_t* relative, const wchar_t* section, const wchar_t* key, int fallback) {
    return static_cast<int>(GetPrivateProfileIntW(section, key, fallback, ProgramIniPath(relative)));
}

// The ProgId of the user's choice for .html files; empty when it cannot be read.
CString ReadDefaultBrowserProgId() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER,
                      L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.html\\UserChoice",
                      0, KEY_READ, &key) != ERROR_SUCCESS)
        return CString();
    wchar_t value[256] = {};
    // One character is held back from the size. A registry string may be stored without its
    // terminator, and the untouched zero at the end of the buffer then ends it. A longer value
    // makes the query fail and gives an empty text.
    DWORD size = sizeof(value) - sizeof(wchar_t);
    DWORD type = REG_NONE;
    const LSTATUS status =
        RegQueryValueExW(key, L"ProgId", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_SZ ? CString(value) : CString();
}

}  // namespace

// Finds a known name anywhere in the ProgId, case-sensitively, so "ChromeHTML" becomes "Chrome".
// An unknown ProgId is returned as it is, and an empty one stays empty.
CString DefaultBrowserName(const CString& progId) {
    if (progId == L"htmlfile")
        return L"Internet Explorer";
    for (const wchar_t* name : {L"Chrome", L"MSEdge", L"Firefox", L"Opera"}) {
        if (progId.Find(name) >= 0)
            return name;
    }
    return progId;
}

// Reports the stored modes 1 and 2 and folds everything else into 0, so 3 and -1 both give 0.
int BehaviorFontMode(int stored) {
    return stored == 1 || stored == 2 ? stored : 0;
}

void CollectBehaviorSettings(JsonValueMap& settings) {
    const auto user = CSingletonManager::GetInstance<CUserSetting>();
    settings[L"menuMode"] = 0;
    settings[L"fontMode"] = BehaviorFontMode(user->m_nFontMode);
    settings[L"fontMode_Trade"] = BehaviorFontMode(user->m_nFontModeTrade);
    settings[L"displayMode"] = 0;
    settings[L"LargeNoteA"] = user->m_nLargeNoteA;
    settings[L"LargeNoteB"] = user->m_nLargeNoteB;
    settings[L"LargeNoteC"] = user->m_nLargeNoteC;
    settings[L"LargeNoteD"] = user->m_nLargeNoteD;
    settings[L"Best5IODiff"] = user->m_nBest5IODiff;
    settings[L"Best5VolDiff"] = user->m_nBest5VolDiff;
    // One less than the stored number: 4 is reported as 3, and a missing entry falls back to 0 and
    // is reported as -1.
    settings[L"TAAppendCount"] = ReadIniInt(L"USER\\CHART\\CH_SET.ini", L"基本參數", L"分析圖數", 0) - 1;
    settings[L"TAEven"] = ReadIniInt(L"USER\\CHART\\CH_PARAM_SETTING.Ini", L"EVENT", L"show_event", 1);
    settings[L"TASelfFavorite"] = 0;
    settings[L"OrderTrigger"] = ReadIniInt(L"USER\\SET\\OrderSetup.ini", L"STOCK", L"CLICK", 1);
    // Three separate alert settings become one flag, 1 as soon as any of them is not zero.
    settings[L"SoundAlert"] =
        user->m_nSoundAlert1 != 0 || user->m_nSoundAlert2 != 0 || user->m_nSoundAlert3 != 0 ? 1 : 0;
}

// Takes the last adapter of the adapter list and looks up its first IPv4 address by interface
// name. Any failure, or an adapter without such an address, gives an empty text.
CString LastAdapterIpv4Address() {
    // The adapter list first with the small buffer, then with the size it asks for.
    ULONG size = 648;
    std::vector<std::uint8_t> buffer(size);
    DWORD result = GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &size);
    if (result == ERROR_BUFFER_OVERFLOW) {
        // The failed call has written the required size into the variable. If the list grows again
        // before the second call, that call fails too and the result is empty.
        buffer.assign(size, 0);
        result = GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &size);
    }
    if (result != ERROR_SUCCESS)
        return CString();
    const IP_ADAPTER_INFO* last = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data());
    while (last->Next != nullptr)
        last = last->Next;
    ifaddrs* addresses = nullptr;
    if (getifaddrs(&addresses) != 0)
        return CString();
    CString text;
    for (const ifaddrs* entry = addresses; entry != nullptr; entry = entry->ifa_next) {
        // getifaddrs returns one entry per address, so an interface can appear several times with
        // different families, and an entry may have no address at all. The null test has to come
        // first.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
            std::strcmp(entry->ifa_name, last->AdapterName) != 0)
            continue;
        char address[INET_ADDRSTRLEN] = {};
        const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &ipv4->sin_addr, address, sizeof(address)) != nullptr) {
            text = CString(platform::FromUtf8(address).c_str());
            // Leaves the loop rather than the function, so that the address list is still freed
            // below.
            break;
        }
    }
    freeifaddrs(addresses);
    return text;
}

// Fills the body of the session start: machine, screen, memory and settings under "metrics", with
// server time, address and machine key beside them.
void CBASocketManager::CollectBehaviorSystemProfile(JsonValueMap& out) const {
    const SBAClientInfo info = m_hooks.clientInfo ? m_hooks.clientInfo() : SBAClientInfo{};
    JsonValueMap metrics;
    metrics[L"_hid"] = info.hid;
    metrics[L"_os_ver"] = info.model;
    metrics[L"_os_verinfo"] = info.osVersion;
    metrics[L"_ap_ver_QX"] = info.vn;
    // 96 dpi stands in when no screen device context is available, and the resolution text then
    // shows 100%.
    int dpiX = 96;
    int dpiY = 96;
    if (const HDC screen = GetDC(nullptr)) {
        dpiX = GetDeviceCaps(screen, LOGPIXELSX);
        dpiY = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    metrics[L"_res"] =
        FormatScreenResolution(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), dpiX, dpiY);
    metrics[L"_dpi"] = ReadIniText(L"USER\\SET\\USER_SET.Ini", L"SYS", L"DPI_AWARE");
    metrics[L"_browser"] = DefaultBrowserName(ReadDefaultBrowserProgId());
    CString cpuName;
    CString cpuType;
    DWORD cpuCount = 0;
    DWORD cpuMegahertz = 0;
    GetCpuInfo(cpuName, cpuType, cpuCount, cpuMegahertz);
    metrics[L"_cpu"] = cpuName;
    MEMORYSTATUSEX memory;
    // GlobalMemoryStatusEx fails unless the structure's size is set beforehand. On failure both
    // memory entries are left out.
    memory.dwLength = sizeof(memory);
    if (GlobalMemoryStatusEx(&memory)) {
        constexpr double kGigabyte = 1024.0 * 1024.0 * 1024.0;
        metrics[L"_memory_total"] =
            FormatCString(L"%.2f GB", static_cast<double>(memory.ullTotalPhys) / kGigabyte);
        const double available = static_cast<double>(memory.ullAvailPhys) / kGigabyte;
        metrics[L"_memory_available"] = FormatCString(L"%.2f GB", available);
        // A side effect beyond the profile: the figure is also stored in the shared system
        // information.
        CSingletonManager::GetInstance<CSystemInfo>()->m_dAvailableMemoryGb = available;
    }
    // The plug-ins' versions come from the host through collectMetrics.
    metrics[L"_ap_ver_QXQuote"] = CString();
    metrics[L"_ap_ver_PQtrade"] = CString();
    metrics[L"_ap_monitors"] = GetSystemMetrics(SM_CMONITORS);
    JsonValueMap settings;
    CollectBehaviorSettings(settings);
    metrics[L"settings"] = settings;
    // The hook runs after all other metrics are in place, so it can replace any of them, including
    // the two empty version entries.
    if (m_hooks.collectMetrics)
        m_hooks.collectMetrics(metrics);
    out[L"time"] = static_cast<long>(QueryServerTime());
    out[L"metrics"] = metrics;
    out[L"ip"] = info.ip;
    out[L"pckey"] = info.pckey;
}

// Server time as an int, with 0 for unknown. SendSessionEnd and OnTimer rely on that 0, so a hook
// should return it too when it has no time.
int CBASocketManager::QueryServerTime() const {
    if (m_hooks.queryServerTime)
        return static_cast<int>(m_hooks.queryServerTime());
    // The sender and io threads ask the main dialog's published handle: the
    // UI thread deletes the window object on a display-mode switch.
    return static_cast<int>(QueryMainDialogServerTime().value_or(0));
}

// Returns a copy made under the lock, so the caller can go on using it while a new sign-in
// replaces the stored key.
CString CBASocketManager::SessionKey() const {
    std::lock_guard lock(m_sessionLock);
    return m_strSessionKey;
}

// The session key is a credential of the session: it never reaches a log.
CString CBASocketManager::MaskedForLog(const CString& text) const {
    // Before the first sign-in there is no key and the text comes back unchanged. Afterwards every
    // occurrence of the current key is replaced; a key from an earlier session is no longer
    // recognised.
    const CString key = SessionKey();
    CString masked = text;
    if (!key.IsEmpty())
        masked.Replace(key, L"***");
    return masked;
}
