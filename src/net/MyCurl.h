#pragma once
// The program's HTTP(S) session: one libcurl easy handle with the program's
// transfer options, request headers and form parts that the next transfer
// consumes, a GET with retries and randomised back-off, a POST of a body or
// of URL-encoded fields, a multipart POST, and the response of the last
// transfer. TLS peer and host verification stay on (the system's store plus
// the CA file of the settings, [NET] CA_FILE; TLS 1.2 or later), with the
// revocation checks of ApplyRevocationChecks (SslSocket.h): the lists of
// [NET] CRL_FILE over the whole chain, and a stapled OCSP status.
//
// Redirects are followed to https addresses only: a redirect to any other
// scheme fails the transfer (CURLE_UNSUPPORTED_PROTOCOL) before anything is
// sent there. Every body is bounded by its decoded size (after gzip or any
// other content encoding): by default the reply bound of the framed
// connections ([RZBTCP] MAX_REPLY_LENGTH); a body that grows past it ends the
// transfer as a failure (CURLE_WRITE_ERROR, GetErrorText names the bound).
//
// A reply with an HTTP error status (400 and above) is a failed transfer:
// the operation returns false and the session's result is
// CURLE_HTTP_RETURNED_ERROR, so an error page never passes for the data
// that was asked for.
//
// The static helpers turn one request into one call: 0 with the response
// body, or 899 with an error text that starts with the helper's name.
// GetFile, which fetches program files, takes https addresses only (a plain
// one fails with CURLE_UNSUPPORTED_PROTOCOL before anything is sent), only a
// 2xx answer, and a body of at most the file bound.
//
// A session is not thread-safe: a temporary one belongs to its call, the
// shared one (g_pSharedCurl) is used by the start-up stages one at a time.

#include <curl/curl.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/string/String.h"

class CMyCurl {
public:
    // The helpers' failure result.
    static constexpr int kRequestFailed = 899;
    // Every socket libcurl opens gets SO_SNDBUF = this + 32.
    static constexpr int kSendBufferBase = 65536;
    // The largest file GetFile takes (decoded bytes).
    static constexpr std::size_t kDefaultMaxFileBytes = 512u * 1024 * 1024;

    enum TransferKind { Transfer_Idle = 0, Transfer_Post = 1, Transfer_Multipart = 2, Transfer_Get = 3 };

    // Called during transfers with (user value, download total, download now,
    // upload total, upload now); nonzero aborts the transfer.
    using ProgressFunction = int (*)(void* user, double downloadTotal, double downloadNow, double uploadTotal,
                                     double uploadNow);

    CMyCurl();
    ~CMyCurl();
    CMyCurl(const CMyCurl&) = delete;
    CMyCurl& operator=(const CMyCurl&) = delete;

    // For the next transfer only.
    void AddHeader(const std::string& name, const std::string& value);
    void AddFormField(const std::string& name, const std::string& value);
    void AddFormFile(const std::string& name, const std::string& filePath, const std::string& fileName,
                     const std::string& contentType);

    // The URL with the part behind its last "/" URL-escaped (all of it
    // without a "/").
    std::string EscapeFileName(const std::string& url) const;

    // Stores the URL for the next transfer.
    void SetUrl(const std::string& url);
    void SetProgressFunction(ProgressFunction function, void* user);
    // The largest decoded body (and header text) a transfer takes; 0 restores
    // the default bound.
    void SetMaxResponseBytes(std::size_t bytes);
    std::size_t GetMaxResponseBytes() const { return m_maxResponseBytes; }

    // GET with up to three attempts; the URL replaces the stored one when not empty.
    bool Get(const std::string& url, const std::string& userName = std::string(),
             const std::string& password = std::string());
    // POST of the body, or of the URL-encoded plain form fields when the body is empty.
    bool Post(const std::string& body);
    // Multipart POST of the form parts; false without a transfer when a file cannot be opened.
    bool PostMultipart();

    // The easy handle, for options a caller adds (the shared session's keep-alive).
    CURL* GetHandle() const { return m_curl; }

    // ---- The last transfer -------------------------------------------------
    const std::string& GetResponse() const { return m_strResponse; }
    const std::string& GetResponseHeaderText() const { return m_strResponseHeader; }
    const std::vector<std::pair<std::string, std::string>>& GetResponseHeaders() const {
        return m_responseHeaders;
    }
    CURLcode GetLastResult() const { return m_lastResult; }
    long GetHttpStatus() const { return m_lHttpStatus; }
    // The server's file time of the last GET, -1 when unknown.
    long GetFileTime() const { return m_lFileTime; }
    // True when the last transfer ended because its body outgrew the bound.
    bool WasResponseTooLarge() const { return m_bResponseTooLarge; }
    // The failure of the last transfer as text: libcurl's description, with
    // the HTTP status when the status was the failure, or the bound when the
    // body outgrew it.
    std::string GetErrorText() const;

    // ---- Request helpers ---------------------------------------------------
    // POST of a JSON body on a temporary session (the two int arguments are not used).
    static int RequestJSON(const CString& url, const CString& body, int unused1, int unused2,
                           CStringA& response, CString& error);
    // The same on the shared session, one request at a time (a lock serialises callers).
    static int RequestJSON(int unused0, const CString& url, const CString& body, int unused1, int unused2,
                           CStringA& response, CString& error);
    static int RequestJSON(int unused0, const std::string& url, const std::string& body, int unused1,
                           int unused2, CStringA& response, CString& error);
    // GET of a file on a temporary session; the file name part of the URL is
    // escaped first. https only, 2xx only, at most the file bound.
    static int GetFile(const CString& url, std::string& content, CString& error, int* fileTime);
    // Tests lower GetFile's bound; 0 restores the default.
    static void SetMaxFileBytesForTesting(std::size_t bytes);
    // POST of a form text ("application/x-www-form-urlencoded; charset=utf-8").
    static int RequestForm(const std::string& url, const CString& form, CStringA& response, CString& error);
    // Multipart upload of a crash dump with its record fields.
    static int RequestUpload(const std::string& url, const std::string& md5, const std::string& filePath,
                             const std::string& id, const std::string& im, const std::string& st,
                             const std::string& os, const std::string& unused1, const std::string& unused2,
                             const std::string& unused3, const std::string& pn, const std::string& vc,
                             const std::string& vn, CStringA& response, CString& error);

private:
    struct SFormPart {
        bool isFile = false;
        std::string name;
        std::string value;  // the value, or the file path
        std::string fileName;
        std::string contentType;
    };
    struct SWriteContext {
        CMyCurl* session = nullptr;
        bool header = false;
    };

    static std::size_t WriteCallback(char* data, std::size_t size, std::size_t count, void* context);
    static int ProgressCallback(void* session, curl_off_t downloadTotal, curl_off_t downloadNow,
                                curl_off_t uploadTotal, curl_off_t uploadNow);
    static int SocketOptionCallback(void* session, curl_socket_t socket, curlsocktype purpose);
    static CURLcode SslContextCallback(CURL* curl, void* sslContext, void* session);

    void ResetResponse();
    void PrepareRequest();
    void ApplyMethod(TransferKind ownMethod);
    bool Perform();
    bool Finish();
    void ParseResponseHeaders();
    static bool IsRetryable(CURLcode result, long status);
    static void WaitBeforeRetry(int attempt);

    int m_sendBufferBase = kSendBufferBase;
    CURL* m_curl = nullptr;
    TransferKind m_kind = Transfer_Idle;
    SWriteContext m_bodyContext;
    SWriteContext m_headerContext;
    ProgressFunction m_progressFunction = nullptr;
    void* m_progressUser = nullptr;
    std::string m_strUrl;
    CURLcode m_lastResult = CURLE_OK;
    long m_lHttpStatus = 0;
    std::vector<SFormPart> m_formParts;
    std::vector<std::pair<std::string, std::string>> m_requestHeaders;
    std::vector<std::pair<std::string, std::string>> m_responseHeaders;
    std::string m_strResponse;
    std::string m_strResponseHeader;
    std::string m_strUserAgent = "Mozilla/5.0";
    std::string m_strCustomMethod;
    std::string m_strPostData;  // kept alive for the transfer
    curl_slist* m_headerList = nullptr;
    long m_lFileTime = -1;
    std::size_t m_maxResponseBytes = 0;
    bool m_bResponseTooLarge = false;
};

// The long-lived session of the start-up stages; null until the update
// window creates it.
extern CMyCurl* g_pSharedCurl;
