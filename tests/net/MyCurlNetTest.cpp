// The HTTP session and its request helpers against the simulator's HTTPS
// server: retries, results and error texts, form, multipart and download,
// and the certificate checks.

#include "net/MyCurl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/string/Encoding.h"
#include "support/EncodedText.h"
#include "support/JsonFields.h"
#include "support/NetProgramFolder.h"
#include "support/ScratchFolder.h"
#include "support/SimProcess.h"

namespace {

using testsupport::Str;
using testsupport::Utf8;

// The length is passed with the pointer, so the copy does not stop at an embedded zero byte and a
// comparison covers the entire response.
std::string Text(const CStringA& text) {
    return std::string(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

// Addresses and bodies are put together here as UTF-8, while several request helpers take a
// CString. Going through platform::FromUtf8 converts the text instead of widening it byte by byte.
CString Wide(const std::string& text) {
    return CString(platform::FromUtf8(text).c_str());
}

// The simulator and the folder it serves live for the suite, the settings folder and the shared
// session for one test. SetUp resets the simulator and writes fresh settings, so a test may add
// faults, routes or settings without undoing them.
class MyCurlNetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The folder comes first because its path goes onto the simulator's command line. What is
        // written here is fetched under /files/, so "plain.txt" becomes /files/plain.txt.
        s_files = new ScratchFolder;
        s_files->WriteFile("plain.txt", "plain file\n");
        s_files->WriteFile("a b.txt", "file with a blank\n");
        s_sim = new SimProcess;
        // ADD_FAILURE records the failed start but does not stop the suite. The IsRunning check in
        // SetUp then ends each test before its body runs.
        if (!s_sim->Start({"--files", s_files->Path()}))
            ADD_FAILURE() << s_sim->Error();
    }
    static void TearDownTestSuite() {
        // Reverse order of creation: the simulator goes before the folder whose path it was given.
        delete s_sim;
        s_sim = nullptr;
        delete s_files;
        s_files = nullptr;
    }
    void SetUp() override {
        // A fatal failure here skips the test body, yet GoogleTest still calls TearDown. TearDown
        // must therefore cope with m_folder and g_pSharedCurl being null.
        ASSERT_TRUE(Sim().IsRunning()) << Sim().Error();
        ASSERT_TRUE(Sim().Reset());
        // Without this CA file the simulator's certificate is refused, as the "no CA file" case of
        // CertificateChecksStayOn shows, so every ordinary request depends on it.
        m_folder = std::make_unique<NetProgramFolder>(
            std::map<std::string, std::string>{{"NET/CA_FILE", Sim().CaFile()}});
    }
    void TearDown() override {
        // Tests create the shared session with new and leave the delete to this place, which also
        // covers a test that an ASSERT leaves early. The pointer must be null again afterwards,
        // because SharedSessionKeepsCookiesAcrossCalls starts by expecting no session.
        delete g_pSharedCurl;
        g_pSharedCurl = nullptr;
        m_folder.reset();
    }

    static SimProcess& Sim() { return *s_sim; }
    static std::string Url(const std::string& path) { return Sim().RestBase() + path; }
    // Filters the simulator's event log by path, from the mark on. The path is pasted into the
    // JSON pattern unescaped, so it must contain no quote or backslash.
    std::vector<boost::json::object> Requests(const std::string& path, long long since) {
        return Sim().Events(R"({"type":"http","path":")" + path + "\"}", since);
    }

    std::unique_ptr<NetProgramFolder> m_folder;

private:
    static SimProcess* s_sim;
    static ScratchFolder* s_files;
};

SimProcess* MyCurlNetTest::s_sim = nullptr;
ScratchFolder* MyCurlNetTest::s_files = nullptr;

TEST_F(MyCurlNetTest, GetFileRetriesServerErrorsThenDelivers) {
    // The fault answers the first two requests with 503 and is then used up, so the third attempt
    // gets the file: 2 + 1 = 3 logged requests.
    ASSERT_GE(Sim().AddFault(
                  R"({"kind":"status","status":503,"server":"https","path":"/files/plain.txt","times":2})"),
              0);
    const long long mark = Sim().Mark();
    std::string content;
    // Filled beforehand so that the IsEmpty check below proves that success clears an old error
    // text.
    CString error = L"old";
    int fileTime = 0;
    EXPECT_EQ(CMyCurl::GetFile(Wide(Sim().FilesBase() + "plain.txt"), content, error, &fileTime), 0);
    EXPECT_EQ(content, "plain file\n");
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_GT(fileTime, 0) << "from Last-Modified";
    EXPECT_EQ(Requests("/files/plain.txt", mark).size(), 3u);
}

// Each failure returns the same 899 and leaves the content alone; the cause shows only in the
// error text and in the number of transfers. The server error is tried three times, while 404 and
// 302 are final after one.
TEST_F(MyCurlNetTest, GetFileResultsAndErrorTexts) {
    struct SCase {
        const char* name;
        const char* fault;  // on /files/plain.txt, or nullptr
        std::string url;
        std::size_t transfers;
        // errorStart has to be a prefix of the text, errorPart may stand anywhere in it. Fragments
        // such as "onnect" leave the case of the first letter open, and an empty part matches any
        // text.
        const char* errorStart;
        const char* errorPart;
        std::size_t bound = 0;  // the file bound, 0 for the default
    };
    const std::string closed = "https://127.0.0.1:" + std::to_string(Sim().ClosedPort()) + "/files/plain.txt";
    // The same file served in clear.
    const std::string plain = "http://127.0.0.1:" + std::to_string(Sim().HttpPort()) + "/files/plain.txt";
    // The number in the error text is curl's own result code: 22 for an HTTP error status, 7 for a
    // failed connection, 1 for a protocol that is not allowed. The last two cases expect 0
    // transfers because no request reaches the simulator.
    const SCase cases[] = {
        {"missing file", nullptr, Sim().FilesBase() + "missing.txt", 1,
         "CMyCurl::GetFile =>(result code:22) ", "(HTTP 404)"},
        {"server error every time", R"({"kind":"status","status":500,"server":"https","times":0})",
         Sim().FilesBase() + "plain.txt", 3, "CMyCurl::GetFile =>(result code:22) ", "(HTTP 500)"},
        // A redirect without a place to go carries no file either.
        {"unfollowed redirect", R"({"kind":"status","status":302,"server":"https"})",
         Sim().FilesBase() + "plain.txt", 1, "CMyCurl::GetFile =>(result code:22) ", "(HTTP 302)"},
        {"refused connection", nullptr, closed, 0, "CMyCurl::GetFile =>(result code:7) ", "onnect"},
        {"a plain http address", nullptr, plain, 0, "CMyCurl::GetFile =>(result code:1) ", "rotocol"},
        {"larger than the file bound", nullptr, Sim().FilesBase() + "plain.txt", 1,
         "CMyCurl::GetFile =>(result code:", "", 8},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The 500 fault does not run out by itself, so without a reset it would also hit the cases
        // after it.
        ASSERT_TRUE(Sim().Reset());
        if (c.fault != nullptr) {
            ASSERT_GE(Sim().AddFault(c.fault), 0);
        }
        const long long mark = Sim().Mark();
        std::string content = "untouched";
        CString error;
        int fileTime = 0;
        // The bound is static and outlives the call, so it is put back to the default right
        // afterwards, before any check. In the last case 8 is set against the 11 bytes of
        // plain.txt.
        CMyCurl::SetMaxFileBytesForTesting(c.bound);
        EXPECT_EQ(CMyCurl::GetFile(Wide(c.url), content, error, &fileTime), 899);
        CMyCurl::SetMaxFileBytesForTesting(0);
        EXPECT_EQ(content, "untouched") << "an error page is never delivered as the file";
        const std::string text = Utf8(error);
        EXPECT_EQ(text.rfind(c.errorStart, 0), 0u) << text;
        EXPECT_NE(text.find(c.errorPart), std::string::npos) << text;
        // The pattern names no path, so a stray request to some other address would be counted
        // too.
        EXPECT_EQ(Sim().Events(R"({"type":"http"})", mark).size(), c.transfers);
        EXPECT_TRUE(Sim().Events(R"({"server":"http"})", mark).empty()) << "fetched in clear";
    }
}

TEST_F(MyCurlNetTest, GetFileEscapesTheFileNameOnly) {
    const long long mark = Sim().Mark();
    std::string content;
    CString error;
    int fileTime = 0;
    ASSERT_EQ(CMyCurl::GetFile(Wide(Sim().FilesBase() + "a b.txt"), content, error, &fileTime), 0)
        << Utf8(error);
    EXPECT_EQ(content, "file with a blank\n");
    // The log holds the path twice: "path" is decoded, "raw_path" is what was sent. The blank must
    // arrive as %20, while the scheme, port and slashes stay unescaped, or the request would not
    // get here.
    const auto request = Sim().WaitEvent(R"({"type":"http","path":"/files/a b.txt"})", mark);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(Str(request->if_contains("raw_path")), "/files/a%20b.txt");
}

TEST_F(MyCurlNetTest, RequestJsonPostsTheBodyOnATemporarySession) {
    const long long mark = Sim().Mark();
    CStringA response;
    CString error = L"old";
    // The echo returns the bytes it received, so this checks the conversion to UTF-8: 13 wide
    // characters leave as 17 bytes, three for each of the two Chinese ones.
    const CString body = L"{\"name\":\"台北\"}";
    ASSERT_EQ(CMyCurl::RequestJSON(Wide(Url("/sim/echo")), body, 0, 0, response, error), 0) << Utf8(error);
    EXPECT_EQ(Text(response), Utf8(body));
    EXPECT_TRUE(error.IsEmpty());
    const auto request = Sim().WaitEvent(R"({"type":"http","path":"/sim/echo"})", mark);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(Str(request->if_contains("method")), "POST");
    const boost::json::object& headers = request->at("headers").as_object();
    EXPECT_EQ(Str(headers.if_contains("content-type")), "application/x-www-form-urlencoded");
    EXPECT_EQ(Str(headers.if_contains("user-agent")), "Mozilla/5.0");
    // if_contains gives null for a missing key, so this asserts that no Expect header was sent.
    EXPECT_EQ(headers.if_contains("expect"), nullptr);
}

TEST_F(MyCurlNetTest, RequestJsonFailuresAre899WithTheirText) {
    struct SCase {
        const char* name;
        std::string url;
        const char* fault;
        const char* error;
    };
    // The texts are compared in full: the helper's prefix, curl's description and, where the
    // server did answer, the HTTP status in brackets. Changing any of the three breaks these
    // cases.
    const SCase cases[] = {
        {"refused", "https://127.0.0.1:" + std::to_string(Sim().ClosedPort()) + "/v1/x", nullptr,
         "CMyCurl::RequestJSON => Couldn't connect to server"},
        {"server error", Url("/sim/echo"), R"({"kind":"status","status":500,"server":"https"})",
         "CMyCurl::RequestJSON => HTTP response code said error (HTTP 500)"},
        {"unknown path", Url("/v9/none"), nullptr,
         "CMyCurl::RequestJSON => HTTP response code said error (HTTP 404)"},
        {"closed without answer", Url("/sim/echo"), R"({"kind":"close","server":"https"})",
         "CMyCurl::RequestJSON => Server returned nothing (no headers, no data)"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Sim().Reset());
        if (c.fault != nullptr) {
            ASSERT_GE(Sim().AddFault(c.fault), 0);
        }
        CStringA response = "untouched";
        CString error;
        EXPECT_EQ(CMyCurl::RequestJSON(Wide(c.url), L"{}", 0, 0, response, error), 899);
        EXPECT_EQ(Utf8(error), c.error);
        EXPECT_EQ(Text(response), "untouched");
    }
}

TEST_F(MyCurlNetTest, SharedSessionKeepsCookiesAcrossCalls) {
    CStringA response;
    CString error;
    // The overloads with a leading argument run on g_pSharedCurl and do not create it. While it is
    // null they fail with 899 and a text of their own.
    EXPECT_EQ(CMyCurl::RequestJSON(0, Url("/sim/echo"), std::string("{}"), 0, 0, response, error), 899);
    EXPECT_EQ(Utf8(error), "CMyCurl::RequestJSON => no shared session");

    g_pSharedCurl = new CMyCurl;
    // Path=/ matters: without it the cookie would be limited to /v1, the folder of the login
    // address, and would not be sent to /sim/echo.
    Sim().Command(R"({"cmd":"route","path":"/v1/login","json":{"code":"00000"},)"
                  R"("headers":{"Set-Cookie":"sid=abc123; Path=/"}})");
    ASSERT_EQ(CMyCurl::RequestJSON(0, Wide(Url("/v1/login")), L"{}", 0, 0, response, error), 0)
        << Utf8(error);
    EXPECT_EQ(Text(response), R"({"code":"00000"})");
    const long long mark = Sim().Mark();
    ASSERT_EQ(CMyCurl::RequestJSON(0, Url("/sim/echo"), std::string(R"({"b":2})"), 0, 0, response, error), 0);
    EXPECT_EQ(Text(response), R"({"b":2})");
    const auto request = Sim().WaitEvent(R"({"type":"http","path":"/sim/echo"})", mark);
    ASSERT_TRUE(request.has_value());
    // Only the name and value come back; attributes such as Path are not part of a Cookie header.
    EXPECT_EQ(Str(request->at("headers").as_object().if_contains("cookie")), "sid=abc123");
}

// A curl handle must not be used by two threads at once, so RequestJSON has to let the 4 x 8 = 32
// calls through one by one and copy each response before the next call starts.
TEST_F(MyCurlNetTest, SharedSessionServesOneThreadAtATime) {
    g_pSharedCurl = new CMyCurl;
    constexpr int kThreads = 4;
    constexpr int kCalls = 8;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int call = 0; call < kCalls; ++call) {
                // Each body is unique, for example {"thread":2,"call":5}, so a response that ended
                // up with another thread's call is noticed as a mismatch.
                const std::string body =
                    R"({"thread":)" + std::to_string(t) + R"(,"call":)" + std::to_string(call) + "}";
                CStringA response;
                CString error;
                if (CMyCurl::RequestJSON(0, Url("/sim/echo"), body, 0, 0, response, error) != 0 ||
                    Text(response) != body)
                    ++mismatches;
            }
        });
    }
    // The threads use the locals above by reference, so they must be joined before the counter is
    // read and the test returns.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(MyCurlNetTest, PostOfFormFieldsAndRequestForm) {
    CMyCurl session;
    session.SetUrl(Url("/sim/echo"));
    session.AddFormField("a", "x y");
    session.AddFormField("b", "1");
    ASSERT_TRUE(session.Post(std::string())) << session.GetErrorText();
    // Values are percent-encoded and each field ends with "&", the last one included.
    EXPECT_EQ(session.GetResponse(), "a=x%20y&b=1&");
    // The fields served that one transfer only.
    ASSERT_TRUE(session.Post(std::string()));
    EXPECT_EQ(session.GetResponse(), "");

    const long long mark = Sim().Mark();
    CStringA response;
    CString error;
    // Unlike AddFormField, RequestForm sends the text as given, only converted to UTF-8. A caller
    // whose value contains "&" or "=" has to escape it beforehand.
    ASSERT_EQ(CMyCurl::RequestForm(Url("/sim/echo"), L"msg=當機&uid=A1", response, error), 0) << Utf8(error);
    EXPECT_EQ(Text(response), "msg=當機&uid=A1");
    const auto request = Sim().WaitEvent(R"({"type":"http","path":"/sim/echo"})", mark);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(Str(request->at("headers").as_object().if_contains("content-type")),
              "application/x-www-form-urlencoded; charset=utf-8");
}

TEST_F(MyCurlNetTest, RequestUploadSendsTheDumpAndItsFields) {
    ScratchFolder folder;
    folder.WriteFile("crash.dmp", "MDMP dump bytes");
    const long long mark = Sim().Mark();
    CStringA response;
    CString error;
    // The second argument is sent twice, as "MD5" and as "pm". "pl" and "dev" are always "PC" here
    // and come from no argument, and "x6" is accepted but not sent.
    ASSERT_EQ(CMyCurl::RequestUpload(Url("/sim/echo"), "0123456789abcdef0123456789abcdef",
                                     folder.Native("crash.dmp"), "A123", "IM", "ST", "Windows 10", "x6", "x7",
                                     "x8", "PN", "VC", "VN", response, error),
              0)
        << Utf8(error);
    const auto request = Sim().WaitEvent(R"({"type":"http","path":"/sim/echo"})", mark);
    ASSERT_TRUE(request.has_value());
    const std::string type = Str(request->at("headers").as_object().if_contains("content-type"));
    // Only the start is compared, since the boundary after it is generated for the request.
    EXPECT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u) << type;
    const std::string body = Str(request->if_contains("body"));
    // Matches an entire plain part: the name, the blank line, the value and the line end. The file
    // part has a filename after its name and would not match, so it is checked separately below.
    auto field = [&body](const std::string& name, const std::string& value) {
        return body.find("name=\"" + name + "\"\r\n\r\n" + value + "\r\n") != std::string::npos;
    };
    EXPECT_TRUE(field("MD5", "0123456789abcdef0123456789abcdef")) << body;
    EXPECT_TRUE(field("pm", "0123456789abcdef0123456789abcdef"));
    EXPECT_TRUE(field("pl", "PC"));
    EXPECT_TRUE(field("dev", "PC"));
    EXPECT_TRUE(field("id", "A123"));
    EXPECT_TRUE(field("os", "Windows 10"));
    EXPECT_TRUE(field("vn", "VN"));
    EXPECT_NE(body.find("name=\"uploadfile\"; filename=\"crash.dmp\""), std::string::npos);
    EXPECT_NE(body.find("MDMP dump bytes"), std::string::npos);
    EXPECT_EQ(body.find("x6"), std::string::npos);
    // Field order as sent.
    EXPECT_LT(body.find("name=\"MD5\""), body.find("name=\"uploadfile\""));
    EXPECT_LT(body.find("name=\"uploadfile\""), body.find("name=\"pl\""));
    // If "st" were missing, find would give npos, which is less than nothing, so this line also
    // proves that the field was sent.
    EXPECT_LT(body.find("name=\"st\""), body.find("name=\"dev\""));
}

TEST_F(MyCurlNetTest, UploadOfAMissingFileSendsNothing) {
    const long long mark = Sim().Mark();
    CStringA response = "untouched";
    CString error;
    EXPECT_EQ(CMyCurl::RequestUpload(Url("/sim/echo"), "m", "/nonexistent/crash.dmp", "", "", "", "", "", "",
                                     "", "", "", "", response, error),
              899);
    // Uploads report their errors under the RequestJSON prefix as well.
    EXPECT_EQ(Utf8(error).rfind("CMyCurl::RequestJSON => ", 0), 0u);
    EXPECT_EQ(Text(response), "untouched");
    EXPECT_TRUE(Sim().Events(R"({"type":"http"})", mark).empty());
}

TEST_F(MyCurlNetTest, ResponseHeadersSplitAtTheFirstColon) {
    // The value contains colons and outer blanks on purpose. Splitting at the first colon leaves
    // 12:34:56, whereas splitting at the last would leave only 56.
    Sim().Command(R"({"cmd":"route","path":"/v1/time","body":"ok","headers":{"X-Time":" 12:34:56 "}})");
    CMyCurl session;
    ASSERT_TRUE(session.Get(Url("/v1/time"))) << session.GetErrorText();
    EXPECT_EQ(session.GetResponse(), "ok");
    bool found = false;
    for (const auto& [name, value] : session.GetResponseHeaders()) {
        if (name == "X-Time") {
            found = true;
            EXPECT_EQ(value, "12:34:56");
        }
    }
    // Needed because the comparison in the loop does not run at all when the header is absent.
    EXPECT_TRUE(found) << session.GetResponseHeaderText();
}

TEST_F(MyCurlNetTest, CertificateChecksStayOn) {
    struct SCase {
        const char* name;
        const char* fault;
        bool withCaFile;
        std::string host;
        bool ok;
    };
    const SCase cases[] = {
        {"trusted by the CA file", nullptr, true, "127.0.0.1", true},
        {"by host name", nullptr, true, "localhost", true},
        {"no CA file", nullptr, false, "127.0.0.1", false},
        {"wrong host", R"({"kind":"wrong_host_cert","server":"https","connections":1})", true, "127.0.0.1",
         false},
        {"unknown CA", R"({"kind":"untrusted_cert","server":"https","connections":1})", true, "127.0.0.1",
         false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Sim().Reset());
        if (c.fault != nullptr) {
            ASSERT_GE(Sim().AddFault(c.fault), 0);
        }
        // WriteSettings replaces the whole set, so the empty one really takes the CA file away.
        // The temporary session of the next call works with what is written here.
        if (c.withCaFile)
            m_folder->WriteSettings({{"NET/CA_FILE", Sim().CaFile()}});
        else
            m_folder->WriteSettings({});
        CStringA response;
        CString error;
        const std::string url = "https://" + c.host + ":" + std::to_string(Sim().HttpsPort()) + "/sim/echo";
        const int result = CMyCurl::RequestJSON(Wide(url), L"{\"tls\":1}", 0, 0, response, error);
        EXPECT_EQ(result, c.ok ? 0 : 899) << Utf8(error);
        if (!c.ok) {
            const std::string text = Utf8(error);
            // The wording depends on the TLS library behind curl, so either word is enough.
            EXPECT_TRUE(text.find("SSL") != std::string::npos ||
                        text.find("certificate") != std::string::npos)
                << text;
        }
    }
}

TEST_F(MyCurlNetTest, RedirectsAreFollowedToHttpsOnly) {
    // Another https address is followed, as every redirect was.
    ASSERT_GE(Sim().AddFault(R"({"kind":"redirect","server":"https","path":"/v1/moved","location":")" +
                             Url("/sim/echo") + "\"}"),
              0);
    CStringA response;
    CString error;
    ASSERT_EQ(CMyCurl::RequestJSON(Wide(Url("/v1/moved")), L"{\"a\":1}", 0, 0, response, error), 0)
        << Utf8(error);
    // The echo answers with the body it got, so this shows that the posted body was sent again to
    // the new address.
    EXPECT_EQ(Text(response), "{\"a\":1}");

    // A redirect to plain http fails before anything goes there.
    for (const char* status : {"301", "302", "307", "308"}) {
        SCOPED_TRACE(status);
        // By default curl turns a POST into a GET after 301 or 302, but repeats the body after 307
        // and 308, where the password itself would go out in clear. Hence all four are tried.
        const long long mark = Sim().Mark();
        ASSERT_GE(Sim().AddFault(
                      std::string(R"({"kind":"redirect","server":"https","path":"/sim/echo","status":)") +
                      status + "}"),
                  0);
        response = "untouched";
        EXPECT_EQ(CMyCurl::RequestJSON(Wide(Url("/sim/echo")), L"{\"pw\":\"secret\"}", 0, 0, response, error),
                  899);
        EXPECT_EQ(Text(response), "untouched");
        EXPECT_EQ(Utf8(error).rfind("CMyCurl::RequestJSON => ", 0), 0u) << Utf8(error);
        // The pattern names neither type nor path, so any event of the plain server fails the
        // test.
        EXPECT_TRUE(Sim().Events(R"({"server":"http"})", mark).empty()) << "something went out in clear";
    }
    ASSERT_GE(Sim().AddFault(R"({"kind":"redirect","server":"https","path":"/files/plain.txt"})"), 0);
    std::string content;
    EXPECT_EQ(CMyCurl::GetFile(Wide(Url("/files/plain.txt")), content, error, nullptr), 899);
    EXPECT_TRUE(content.empty());
}

TEST_F(MyCurlNetTest, BodiesAreBoundedByTheirDecodedSize) {
    constexpr std::size_t kBound = 1024 * 1024;
    struct SCase {
        const char* name;
        std::size_t inflated;
        bool ok;
    };
    // The bound is inclusive: 1048576 decoded bytes pass and 1048577 fail. The bodies travel
    // gzip-compressed, so the size on the wire says little, and counting has to happen after
    // decoding.
    const SCase cases[] = {
        {"under the bound", kBound - 1, true},
        {"the bound itself", kBound, true},
        {"a byte over", kBound + 1, false},
        {"a bomb", 64 * kBound, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(Sim().AddFault(R"({"kind":"gzip_bomb","server":"https","path":"/sim/echo","inflated":)" +
                                 std::to_string(c.inflated) + "}"),
                  0);
        CMyCurl session;
        session.SetMaxResponseBytes(kBound);
        session.SetUrl(Url("/sim/echo"));
        EXPECT_EQ(session.Post("{}"), c.ok) << session.GetErrorText();
        if (c.ok) {
            EXPECT_EQ(session.GetResponse().size(), c.inflated);
        } else {
            EXPECT_TRUE(session.WasResponseTooLarge());
            // After a failure the session may still hold a first part of the body, up to the
            // bound. Callers must go by the result of Post, not by whether a response is there.
            EXPECT_LE(session.GetResponse().size(), kBound);
            EXPECT_EQ(session.GetErrorText(), "response larger than 1048576 bytes");
        }
    }
}

TEST_F(MyCurlNetTest, TheReplyBoundOfTheSettingsIsTheDefault) {
    // RequestJSON creates its session itself, so the setting is the only way to bound it here;
    // 65537 decoded bytes are one too many. The CA file is repeated because WriteSettings drops
    // what is not listed.
    m_folder->WriteSettings({{"NET/CA_FILE", Sim().CaFile()}, {"RZBTCP/MAX_REPLY_LENGTH", "65536"}});
    ASSERT_GE(Sim().AddFault(R"({"kind":"gzip_bomb","server":"https","path":"/sim/echo","inflated":65537})"),
              0);
    CStringA response = "untouched";
    CString error;
    EXPECT_EQ(CMyCurl::RequestJSON(Wide(Url("/sim/echo")), L"{}", 0, 0, response, error), 899);
    EXPECT_EQ(Utf8(error), "CMyCurl::RequestJSON => response larger than 65536 bytes");
    EXPECT_EQ(Text(response), "untouched");
}

TEST_F(MyCurlNetTest, ARevokedCertificateIsRefusedWhenTheCrlFileIsSet) {
    struct SCase {
        const char* name;
        bool revoked;
        const char* crlFile;  // "sim": the simulator's CRL
        bool ok;
    };
    const std::string missing = m_folder->Folder().Native("missing.pem");
    // Revocation is looked up only when a CRL file is configured, so the first case connects. A
    // configured file that cannot be read fails the connection instead of skipping the check.
    const SCase cases[] = {
        {"revoked, no CRL file", true, "", true},
        {"revoked, CRL file", true, "sim", false},
        {"good, CRL file", false, "sim", true},
        {"CRL file unreadable", false, "missing", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Sim().Reset());
        if (c.revoked) {
            ASSERT_GE(Sim().AddFault(R"({"kind":"revoked_cert","server":"https","connections":1})"), 0);
        }
        // The table holds markers because the real paths are known only at run time: "sim" becomes
        // the simulator's list, "missing" a path in the settings folder where no file was written.
        const std::string crl = std::string(c.crlFile) == "sim"       ? Sim().CrlFile()
                                : std::string(c.crlFile) == "missing" ? missing
                                                                      : std::string();
        m_folder->WriteSettings({{"NET/CA_FILE", Sim().CaFile()}, {"NET/CRL_FILE", crl}});
        CStringA response;
        CString error;
        EXPECT_EQ(CMyCurl::RequestJSON(Wide(Url("/sim/echo")), L"{}", 0, 0, response, error), c.ok ? 0 : 899)
            << Utf8(error);
    }
}

TEST_F(MyCurlNetTest, AStapledStatusIsCheckedWhenTheServerSendsOne) {
    struct SCase {
        const char* name;
        int port;
        bool ok;
    };
    // Each name serves as the trace text and as the server name in the event pattern below, so it
    // cannot be reworded freely.
    const SCase cases[] = {
        {"ocsp_good", Sim().OcspGoodPort(), true},
        {"ocsp_revoked", Sim().OcspRevokedPort(), false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const long long mark = Sim().Mark();
        CMyCurl session;
        const bool ok = session.Get("https://127.0.0.1:" + std::to_string(c.port) + "/status");
        EXPECT_EQ(ok, c.ok) << session.GetErrorText();
        if (c.ok) {
            EXPECT_EQ(session.GetResponse(), "ok");
        }
        // Proves that a status was really stapled. Without this, the good case would pass even if
        // the server sent none, and the revoked one could fail for another reason.
        EXPECT_TRUE(Sim()
                        .WaitEvent(std::string(R"({"type":"stapled","server":")") + c.name + "\"}", mark)
                        .has_value());
    }
}

}  // namespace
