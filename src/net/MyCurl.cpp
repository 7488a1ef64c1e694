/*
 * Runs HTTP(S) requests on a libcurl easy handle. A caller stores the URL and queues headers and
 * form parts; Get, Post or PostMultipart then goes through PrepareRequest, Perform and Finish,
 * which empties the queues, parses the headers and settles the result. During Perform, libcurl
 * calls back into the session to store bytes, report progress and set up sockets and TLS. The
 * static helpers wrap this sequence in one call, on a temporary session or on the shared one under
 * its lock. Handle options outlast a transfer, so settings meant for one request must be reset.
 */
#include "net/MyCurl.h"

#include <openssl/ssl.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "net/NetSettings.h"
#include "net/SslSocket.h"
#include "net/Utf8Bytes.h"
#include "platform/string/Encoding.h"
#include "platform/thread/Thread.h"

CMyCurl* g_pSharedCurl = nullptr;

namespace {

// Counts the first try too, so a GET is repeated at most twice.
constexpr int kGetAttempts = 3;
constexpr int kRetryBaseDelayMs = 200;
constexpr int kRetryMaxDelayMs = 8000;

std::once_flag g_globalInit;
// Atomic because GetFile may read it on one thread while another sets it.
std::atomic<std::size_t> g_maxFileBytes{CMyCurl::kDefaultMaxFileBytes};
// The shared session serves one request at a time, whichever thread asks.
std::mutex g_sharedSessionLock;

void CleanUpCurl() {
    curl_global_cleanup();
}

CString FromAnsiText(const std::string& text) {
    return CString(platform::FromAnsi(text).c_str());
}

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// The escaped text belongs to libcurl and must go back through curl_free, so it is copied first. A
// failed escape yields an empty string, which callers cannot tell from empty input.
std::string Escape(CURL* curl, const std::string& text) {
    char* escaped = curl_easy_escape(curl, text.data(), static_cast<int>(text.size()));
    if (escaped == nullptr)
        return std::string();
    std::string result(escaped);
    curl_free(escaped);
    return result;
}

// The result of a POST helper from its session.
int FinishRequest(CMyCurl& session, bool ok, CStringA& response, CString& error) {
    // On failure the caller's response stays as it was and only the error text is set; on success
    // the error text is emptied.
    if (!ok) {
        error.Format(L"CMyCurl::RequestJSON => %s", FromAnsiText(session.GetErrorText()).GetString());
        return CMyCurl::kRequestFailed;
    }
    // The explicit length keeps a body with zero bytes whole; without it the copy would stop at
    // the first one.
    response = CStringA(session.GetResponse().c_str(), static_cast<int>(session.GetResponse().size()));
    error.Empty();
    return 0;
}

int PostJson(CMyCurl& session, const std::string& url, const std::string& body, CStringA& response,
             CString& error) {
    session.SetUrl(url);
    const bool ok = session.Post(body);
    return FinishRequest(session, ok, response, error);
}

}  // namespace

CMyCurl::CMyCurl() {
    // libcurl's global set-up has to happen before any easy handle exists. The once flag makes
    // sessions built on several threads at once wait for it, and pairs it with a single clean-up
    // at exit.
    std::call_once(g_globalInit, [] {
        curl_global_init(CURL_GLOBAL_ALL);
        std::atexit(&CleanUpCurl);
    });
    m_maxResponseBytes = ReadNetSettings().maxReplyLength;
    // Both contexts hold the address of this object and are handed to libcurl by address below, so
    // a session must stay where it was built. They differ only in the flag that tells
    // WriteCallback which string to fill.
    m_bodyContext = {this, false};
    m_headerContext = {this, true};
    m_curl = curl_easy_init();
    // A session without a handle still exists; its transfer methods test for null and return
    // false.
    if (m_curl == nullptr)
        return;
    curl_easy_setopt(m_curl, CURLOPT_COOKIELIST, "");
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &CMyCurl::WriteCallback);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &m_bodyContext);
    curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &CMyCurl::WriteCallback);
    curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, &m_headerContext);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &CMyCurl::ProgressCallback);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
    // libcurl calls the progress function only with this switched off, and the stop request of a
    // thread is noticed there.
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 1L);
    // A redirect never leaves TLS: the body and cookies would go out in clear.
    curl_easy_setopt(m_curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(m_curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(m_curl, CURLOPT_SOCKOPTFUNCTION, &CMyCurl::SocketOptionCallback);
    curl_easy_setopt(m_curl, CURLOPT_SOCKOPTDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // This names the lowest version accepted, so newer TLS versions can still be negotiated.
    curl_easy_setopt(m_curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(m_curl, CURLOPT_SSL_CTX_FUNCTION, &CMyCurl::SslContextCallback);
    curl_easy_setopt(m_curl, CURLOPT_SSL_CTX_DATA, this);
    curl_easy_setopt(m_curl, CURLOPT_AUTOREFERER, 1L);
    curl_easy_setopt(m_curl, CURLOPT_BUFFERSIZE, 32768L);
    curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 0L);
    // A transfer that stays below 51200 bytes per second for 60 seconds ends with
    // CURLE_OPERATION_TIMEDOUT, which IsRetryable accepts, so a stalled GET is tried again. No
    // limit on the total time is set here.
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 51200L);
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, 60L);
}

CMyCurl::~CMyCurl() {
    // From here on ProgressCallback returns before it touches the caller's function or user
    // pointer, even if the handle's clean-up should call it.
    m_progressFunction = nullptr;
    if (m_headerList != nullptr)
        curl_slist_free_all(m_headerList);
    if (m_curl != nullptr)
        curl_easy_cleanup(m_curl);
}

// ---- Callbacks -----------------------------------------------------------------

std::size_t CMyCurl::WriteCallback(char* data, std::size_t size, std::size_t count, void* context) {
    // Body and header text are bounded separately, each against the same limit. Comparing with the
    // limit minus the new bytes, after checking that they fit at all, avoids a sum or difference
    // that wraps. With a limit of 100 and 90 bytes held, 10 more are taken and 20 more are
    // refused. A refused piece is dropped whole, but the earlier ones stay in the string.
    const SWriteContext* target = static_cast<const SWriteContext*>(context);
    CMyCurl* session = target->session;
    const std::size_t bytes = size * count;
    std::string& into = target->header ? session->m_strResponseHeader : session->m_strResponse;
    // libcurl hands over decoded bytes: the bound holds whatever the encoding.
    if (bytes > session->m_maxResponseBytes || into.size() > session->m_maxResponseBytes - bytes) {
        session->m_bResponseTooLarge = true;
        return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    into.append(data, bytes);
    return bytes;
}

int CMyCurl::ProgressCallback(void* session, curl_off_t downloadTotal, curl_off_t downloadNow,
                              curl_off_t uploadTotal, curl_off_t uploadNow) {
    // A thread asked to stop gives up its transfer.
    if (platform::StopRequested())
        return 1;
    const CMyCurl* self = static_cast<const CMyCurl*>(session);
    if (self->m_progressFunction == nullptr)
        return 0;
    return self->m_progressFunction(self->m_progressUser, static_cast<double>(downloadTotal),
                                    static_cast<double>(downloadNow), static_cast<double>(uploadTotal),
                                    static_cast<double>(uploadNow));
}

int CMyCurl::SocketOptionCallback(void* session, curl_socket_t socket, curlsocktype purpose) {
    (void)purpose;
    const CMyCurl* self = static_cast<const CMyCurl*>(session);
    // With the default base this asks for 65536 + 32 = 65568 bytes. The result of the call is not
    // examined, so a refused size does not stop the connection.
    const int size = self->m_sendBufferBase + 32;
    setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
    return CURL_SOCKOPT_OK;
}

// Runs when libcurl sets up a TLS context, before the handshake. An error returned here fails the
// transfer, and since neither code is retryable, a bad CA or revocation file ends a GET at its
// first attempt.
CURLcode CMyCurl::SslContextCallback(CURL* curl, void* sslContext, void* session) {
    (void)curl;
    (void)session;
    // The configured authorities join the system's store that libcurl loaded,
    // and the configured revocation lists are checked over the whole chain.
    const SNetSettings settings = ReadNetSettings();
    SSL_CTX* context = static_cast<SSL_CTX*>(sslContext);
    if (!settings.caFile.IsEmpty() &&
        SSL_CTX_load_verify_locations(context, CaFilePath(settings.caFile).c_str(), nullptr) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    std::string error;
    if (!ApplyRevocationChecks(context, settings.crlFile, error))
        return CURLE_SSL_CRL_BADFILE;
    return CURLE_OK;
}

// ---- Request set-up ------------------------------------------------------------

void CMyCurl::AddHeader(const std::string& name, const std::string& value) {
    m_requestHeaders.emplace_back(name, value);
}

void CMyCurl::AddFormField(const std::string& name, const std::string& value) {
    m_formParts.push_back({false, name, value, std::string(), std::string()});
}

void CMyCurl::AddFormFile(const std::string& name, const std::string& filePath, const std::string& fileName,
                          const std::string& contentType) {
    // For a file part the value field carries the path, which PostMultipart opens; Post skips such
    // parts.
    m_formParts.push_back({true, name, filePath, fileName, contentType});
}

// Only the text behind the last slash is escaped, so "dir/a b.zip" becomes "dir/a%20b.zip". A
// question mark there is escaped as well, so a query string would become part of the file name.
// Text that is already escaped gets its percent signs escaped again.
std::string CMyCurl::EscapeFileName(const std::string& url) const {
    const std::size_t slash = url.rfind('/');
    if (slash == std::string::npos)
        return Escape(m_curl, url);
    return url.substr(0, slash + 1) + Escape(m_curl, url.substr(slash + 1));
}

void CMyCurl::SetUrl(const std::string& url) {
    m_strUrl = url;
    if (m_curl != nullptr)
        curl_easy_setopt(m_curl, CURLOPT_URL, m_strUrl.c_str());
}

void CMyCurl::SetProgressFunction(ProgressFunction function, void* user) {
    m_progressFunction = function;
    m_progressUser = user;
}

void CMyCurl::SetMaxResponseBytes(std::size_t bytes) {
    m_maxResponseBytes = bytes != 0 ? bytes : ReadNetSettings().maxReplyLength;
}

// Get calls this before each attempt, because WriteCallback appends: without it the body of a
// failed attempt would stand in front of the next one's.
void CMyCurl::ResetResponse() {
    m_bResponseTooLarge = false;
    m_responseHeaders.clear();
    m_strResponse.clear();
    m_strResponseHeader.clear();
    m_lHttpStatus = 0;
}

void CMyCurl::PrepareRequest() {
    // An empty "Expect" keeps libcurl from sending its own.
    AddHeader("Expect", "");
    ResetResponse();
    curl_easy_setopt(m_curl, CURLOPT_USERAGENT, m_strUserAgent.c_str());
    if (m_headerList != nullptr) {
        curl_slist_free_all(m_headerList);
        m_headerList = nullptr;
    }
    for (const auto& [name, value] : m_requestHeaders) {
        const std::string line = value == "\n" ? name + ";" + value : name + ": " + value;
        // libcurl copies the line but not the list itself, so the list has to live until the
        // transfer is over; Finish releases it.
        m_headerList = curl_slist_append(m_headerList, line.c_str());
    }
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headerList);
}

// Picks the HTTP method: a custom one wins over the caller's own kind. "PUT" turns on upload mode,
// while a word such as "DELETE" only replaces the method name in the request.
void CMyCurl::ApplyMethod(TransferKind ownMethod) {
    // Both options are cleared before a method is chosen, since the handle remembers them from the
    // previous transfer. The order matters: switching upload off also changes the method libcurl
    // has stored, so doing it last could undo the choice.
    curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 0L);
    if (m_strCustomMethod == "POST" || (m_strCustomMethod.empty() && ownMethod == Transfer_Post))
        curl_easy_setopt(m_curl, CURLOPT_POST, 1L);
    else if (m_strCustomMethod == "GET" || (m_strCustomMethod.empty() && ownMethod == Transfer_Get))
        curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L);
    else if (m_strCustomMethod == "PUT")
        curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 1L);
    else if (!m_strCustomMethod.empty())
        curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, m_strCustomMethod.c_str());
}

// ---- Transfers -------------------------------------------------------------------

bool CMyCurl::Perform() {
    // Without a response the status stays 0, as after a failed connection. An HTTP error status
    // alone still gives CURLE_OK here, because Finish is what turns it into a failure.
    m_lastResult = curl_easy_perform(m_curl);
    m_lHttpStatus = 0;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &m_lHttpStatus);
    return m_lastResult == CURLE_OK;
}

// Tells passing failures from lasting ones. Transport errors count by their code; a completed
// exchange counts by its status, so 503 is retried and 404 is not. CURLE_WRITE_ERROR is left out,
// so a body that outgrew the bound is not fetched again.
bool CMyCurl::IsRetryable(CURLcode result, long status) {
    switch (result) {
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_PARTIAL_FILE:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_AGAIN:
            return true;
        case CURLE_OK:
            return status == 408 || status == 429 || (status >= 500 && status <= 599);
        default:
            return false;
    }
}

void CMyCurl::WaitBeforeRetry(int attempt) {
    // One generator per thread needs no lock.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_real_distribution<double> factor(0.8, 1.2);
    // The delay doubles with each attempt and then varies by up to a fifth either way, which keeps
    // clients that failed together from returning together. Attempt 0 waits 160 to 240 ms, attempt
    // 1 waits 320 to 480 ms. The cap would first apply at attempt 6, where 12800 becomes 8000.
    const int base = std::min(kRetryBaseDelayMs << attempt, kRetryMaxDelayMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(base * factor(generator))));
}

bool CMyCurl::Get(const std::string& url, const std::string& userName, const std::string& password) {
    if (m_curl == nullptr)
        return false;
    if (!url.empty())
        SetUrl(url);
    PrepareRequest();
    ApplyMethod(Transfer_Get);
    if (!userName.empty()) {
        curl_easy_setopt(m_curl, CURLOPT_USERNAME, userName.c_str());
        curl_easy_setopt(m_curl, CURLOPT_PASSWORD, password.c_str());
    }
    curl_easy_setopt(m_curl, CURLOPT_FILETIME, 1L);
    m_kind = Transfer_Get;
    // The attempts share the headers and options prepared above, so Finish, which discards them,
    // must come after the loop. It also rewrites CURLE_OK to an error for statuses from 400 up,
    // and IsRetryable needs the unchanged code to look at the status.
    for (int attempt = 0; attempt < kGetAttempts; ++attempt) {
        ResetResponse();
        Perform();
        // A 304 ends the loop as a success although it brings no body; callers that need one must
        // check the status themselves.
        if (m_lastResult == CURLE_OK &&
            ((m_lHttpStatus >= 200 && m_lHttpStatus <= 299) || m_lHttpStatus == 304))
            break;
        if (!IsRetryable(m_lastResult, m_lHttpStatus))
            break;
        WaitBeforeRetry(attempt);
    }
    long fileTime = -1;
    if (curl_easy_getinfo(m_curl, CURLINFO_FILETIME, &fileTime) != CURLE_OK)
        fileTime = -1;
    m_lFileTime = fileTime;
    return Finish();
}

// Sends the request once, with no retry: a failure after the data went out does not show whether
// the server acted on it.
bool CMyCurl::Post(const std::string& body) {
    if (m_curl == nullptr)
        return false;
    PrepareRequest();
    ApplyMethod(Transfer_Post);
    std::string form;
    for (const SFormPart& part : m_formParts) {
        if (part.isFile)
            continue;
        // Each pair ends with an ampersand, the last one too: a=1 and b=x y give "a=1&b=x%20y&".
        form += Escape(m_curl, part.name) + "=" + Escape(m_curl, part.value) + "&";
    }
    // libcurl keeps only a pointer to POST data, so the text is held in a member, which must not
    // change before the transfer ends. The explicit size lets a body contain zero bytes.
    m_strPostData = body.empty() ? form : body;
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_strPostData.size()));
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, m_strPostData.c_str());
    m_kind = Transfer_Post;
    Perform();
    return Finish();
}

bool CMyCurl::PostMultipart() {
    if (m_curl == nullptr)
        return false;
    PrepareRequest();
    // Every file must be readable before anything is sent.
    for (const SFormPart& part : m_formParts) {
        if (!part.isFile)
            continue;
        std::FILE* file = std::fopen(part.value.c_str(), "rb");
        if (file == nullptr) {
            // No transfer takes place on this path, so the result is set by hand for GetErrorText.
            // Finish still runs to drop the queued headers and parts, which would otherwise join
            // the next request.
            m_lastResult = CURLE_READ_ERROR;
            m_kind = Transfer_Multipart;
            Finish();
            return false;
        }
        std::fclose(file);
    }
    curl_mime* form = curl_mime_init(m_curl);
    for (const SFormPart& part : m_formParts) {
        curl_mimepart* field = curl_mime_addpart(form);
        curl_mime_name(field, part.name.c_str());
        if (part.isFile) {
            // libcurl reads the file during the transfer, so it has to remain in place until
            // Perform returns. The name sent defaults to the last part of the path unless one is
            // set below.
            curl_mime_filedata(field, part.value.c_str());
            if (!part.fileName.empty())
                curl_mime_filename(field, part.fileName.c_str());
            if (!part.contentType.empty())
                curl_mime_type(field, part.contentType.c_str());
        } else {
            // The value is taken up to its first zero byte.
            curl_mime_data(field, part.value.c_str(), CURL_ZERO_TERMINATED);
        }
    }
    curl_easy_setopt(m_curl, CURLOPT_MIMEPOST, form);
    m_kind = Transfer_Multipart;
    Perform();
    const bool ok = Finish();
    // The form is detached from the handle before it is freed; otherwise the next transfer would
    // use freed memory.
    curl_easy_setopt(m_curl, CURLOPT_MIMEPOST, nullptr);
    curl_mime_free(form);
    return ok;
}

// Ends each request, successful or not, by clearing what was meant for it alone, then settles the
// final result. The URL, the user agent and the progress function stay for the next one.
bool CMyCurl::Finish() {
    m_kind = Transfer_Idle;
    m_requestHeaders.clear();
    m_formParts.clear();
    m_strCustomMethod.clear();
    curl_easy_setopt(m_curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(-1));
    // The handle lets go of the list before it is freed, for the same reason as the form in
    // PostMultipart.
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, nullptr);
    if (m_headerList != nullptr) {
        curl_slist_free_all(m_headerList);
        m_headerList = nullptr;
    }
    ParseResponseHeaders();
    // An error status is a failure, whatever libcurl made of the transfer.
    if (m_lastResult == CURLE_OK && m_lHttpStatus >= 400)
        m_lastResult = CURLE_HTTP_RETURNED_ERROR;
    return m_lastResult == CURLE_OK;
}

// Rebuilds the name and value pairs from the raw header text. Repeated names are kept in order of
// arrival, and after a redirect the headers of the earlier responses are in the list too.
void CMyCurl::ParseResponseHeaders() {
    m_responseHeaders.clear();
    std::size_t start = 0;
    while (start < m_strResponseHeader.size()) {
        std::size_t end = m_strResponseHeader.find('\n', start);
        if (end == std::string::npos)
            end = m_strResponseHeader.size();
        const std::string line = m_strResponseHeader.substr(start, end - start);
        start = end + 1;
        const std::size_t colon = line.find(':');
        // Status lines such as "HTTP/1.1 200 OK" have no colon and are passed over, as is the
        // blank line that ends a header block.
        if (colon == std::string::npos)
            continue;
        // Only the first colon separates, so a value may contain more of them. Trim also removes
        // the carriage return left in front of the line feed.
        m_responseHeaders.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
}

std::string CMyCurl::GetErrorText() const {
    // The flag alone is not enough: the bound is named only when the refused write is what ended
    // the transfer.
    if (m_bResponseTooLarge && m_lastResult == CURLE_WRITE_ERROR)
        return "response larger than " + std::to_string(m_maxResponseBytes) + " bytes";
    std::string text = curl_easy_strerror(m_lastResult);
    if (m_lastResult == CURLE_HTTP_RETURNED_ERROR)
        text += " (HTTP " + std::to_string(m_lHttpStatus) + ")";
    return text;
}

// ---- Request helpers -------------------------------------------------------------

int CMyCurl::RequestJSON(const CString& url, const CString& body, int, int, CStringA& response,
                         CString& error) {
    CMyCurl session;
    return PostJson(session, Utf8Bytes(url), Utf8Bytes(body), response, error);
}

int CMyCurl::RequestJSON(int, const CString& url, const CString& body, int, int, CStringA& response,
                         CString& error) {
    // The leading 0 and the std::string arguments select the overload below, which does the work
    // on the shared session.
    return RequestJSON(0, Utf8Bytes(url), Utf8Bytes(body), 0, 0, response, error);
}

int CMyCurl::RequestJSON(int, const std::string& url, const std::string& body, int, int, CStringA& response,
                         CString& error) {
    if (g_pSharedCurl == nullptr) {
        error = L"CMyCurl::RequestJSON => no shared session";
        return kRequestFailed;
    }
    // Held until the response has been copied out, not just during the transfer, because the next
    // caller's request clears the session's response.
    std::lock_guard<std::mutex> lock(g_sharedSessionLock);
    return PostJson(*g_pSharedCurl, url, body, response, error);
}

int CMyCurl::GetFile(const CString& url, std::string& content, CString& error, int* fileTime) {
    CMyCurl session;
    // Read once, so both limits below agree even if the bound changes meanwhile.
    const std::size_t cap = g_maxFileBytes;
    if (session.m_curl != nullptr) {
        // Program files come over TLS only, whatever the address names.
        curl_easy_setopt(session.m_curl, CURLOPT_PROTOCOLS_STR, "https");
        // The bound counts decoded bytes, so a compressed body cannot pass
        // it; a length the server names above it ends the transfer at once.
        session.SetMaxResponseBytes(cap);
        curl_easy_setopt(session.m_curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(cap));
    }
    session.SetUrl(session.EscapeFileName(Utf8Bytes(url)));
    // The empty argument keeps the URL stored just above. On any failure the caller's content and
    // file time are left untouched.
    if (!session.Get(std::string())) {
        error.Format(L"CMyCurl::GetFile =>(result code:%d) %s", static_cast<int>(session.GetLastResult()),
                     FromAnsiText(session.GetErrorText()).GetString());
        return kRequestFailed;
    }
    // Only a 2xx answer carries the file (a 304 or another 3xx left
    // unfollowed carries none).
    const long status = session.GetHttpStatus();
    if (status < 200 || status > 299) {
        error.Format(L"CMyCurl::GetFile =>(result code:%d) %s (HTTP %ld)",
                     static_cast<int>(CURLE_HTTP_RETURNED_ERROR),
                     FromAnsiText(curl_easy_strerror(CURLE_HTTP_RETURNED_ERROR)).GetString(), status);
        return kRequestFailed;
    }
    content = session.GetResponse();
    // The time is -1 when the server named none.
    if (fileTime != nullptr)
        *fileTime = static_cast<int>(session.GetFileTime());
    error.Empty();
    return 0;
}

void CMyCurl::SetMaxFileBytesForTesting(std::size_t bytes) {
    g_maxFileBytes = bytes == 0 ? kDefaultMaxFileBytes : bytes;
}

int CMyCurl::RequestForm(const std::string& url, const CString& form, CStringA& response, CString& error) {
    CMyCurl session;
    session.SetUrl(url);
    session.AddHeader("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
    const bool ok = session.Post(Utf8Bytes(form));
    return FinishRequest(session, ok, response, error);
}

int CMyCurl::RequestUpload(const std::string& url, const std::string& md5, const std::string& filePath,
                           const std::string& id, const std::string& im, const std::string& st,
                           const std::string& os, const std::string&, const std::string&, const std::string&,
                           const std::string& pn, const std::string& vc, const std::string& vn,
                           CStringA& response, CString& error) {
    CMyCurl session;
    session.SetUrl(url);
    session.AddHeader("Content-Type", "multipart/form-data");
    session.AddFormField("MD5", md5);
    // With no name or type given, PostMultipart leaves both to libcurl, which sends the last part
    // of the path as the file name.
    session.AddFormFile("uploadfile", filePath, std::string(), std::string());
    session.AddFormField("pl", "PC");
    session.AddFormField("id", id);
    session.AddFormField("pn", pn);
    session.AddFormField("vc", vc);
    session.AddFormField("vn", vn);
    // The same digest goes out under two field names, here and as "MD5" above.
    session.AddFormField("pm", md5);
    session.AddFormField("os", os);
    session.AddFormField("im", im);
    session.AddFormField("st", st);
    session.AddFormField("dev", "PC");
    const bool ok = session.PostMultipart();
    return FinishRequest(session, ok, response, error);
}
