#pragma once
// The conventions that every data stage of the update window and the sign-in
// follow: the choice between the framed-TCP telegram and the REST call, the
// result of a stage function, the skip codes, the retry rule, the encrypted
// reply caches under USER\SET, the log lines, and the window in which an
// enforced update may be postponed.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/fwd.h>

#include "net/RZBTcpFrame.h"
#include "platform/string/String.h"

struct SRZBServerEntry;

// What a framed-TCP stage function returns.
enum StageCallResult : int {
    StageCall_Done = 0,    // received and parsed, or skipped
    StageCall_Retry = 1,   // transport failure; the error text holds the code
    StageCall_Failed = 2,  // refused or unreadable reply; the code text holds "code"
};

// The reply codes of the services.
inline constexpr const wchar_t* kServiceResultSuccess = L"00000";
inline constexpr const wchar_t* kServiceResultUnchanged = L"80009";
inline constexpr const wchar_t* kServiceResultKeyChallenge = L"90085";

// How often a stage function is called before the stage fails: 7 until the
// information-server manager exists, then its servers x its passes + 1.
extern int g_nStageRetryCount;
// A stage whose calls keep failing stops after this much time since its first call.
inline constexpr DWORD kStageRetryTimeLimit = 180000;

// Servers x the manager's passes + 1.
int MakeStageRetryCount(int serverCount);

// True when the stages use REST (feature key "http"); asked afresh each time.
bool UseRestTransport();

// A request body: a JSON object of text members in the given order, written
// by a JSON writer (every value escaped).
CString WriteJsonBody(const std::vector<std::pair<std::string, CString>>& members);

// The request record of a stage telegram: type 0, id 0, reserved 0, flag 3.
SRZBTCPRequest MakeStageRequest(int api, int ver, const CString& body);

// The retry rule around a framed-TCP stage function: calls it up to
// g_nStageRetryCount times while it answers StageCall_Retry and less than
// kStageRetryTimeLimit ms (GetTickCount) have passed since the first call.
// True when a call answered StageCall_Done.
bool RunStageWithRetry(const std::function<int()>& stage);

// The REST base in force: the entry of tf at tf_index, cut at its first ";".
// False (and a log line) when tf_index is outside the list or the base is not
// an https address; the stage then counts as failed.
bool GetRestBase(CString& base);
// True for a base that starts with "https://" and names a host.
bool IsHttpsBase(const CString& base);

// POST of a JSON body for a REST stage: on the shared session when the update
// window created one, else on a session of its own. 0 with the response, or
// the helper's failure code with the error text.
int PostStageJson(const CString& url, const CString& body, std::string& response, CString& error);

// Reads a stage's JSON reply into its record; fills "code" from the reply.
using StageReplyParser = std::function<bool(const std::string& reply, CString& code)>;

// The framed-TCP call of a listing stage (the file list, the product tree):
// the telegram on the information-server manager. A reply that `parse`
// takes with code success or unchanged is done; a skip code, like the
// manager's stop-retry, is logged as `skipText` and done; any other code
// fails. Other transport outcomes ask for a retry with the reply's code in
// `error`.
int CallListingStage(int api, int ver, const CString& body, const StageReplyParser& parse,
                     const CString& skipText, CString& code, CString& error);
// What the head of a listing reply says.
enum class ListingReply {
    Refused,    // not a JSON object, a code other than success and unchanged, or a
                // success without "ver" and "path"
    Unchanged,  // unchanged, or no usable "code" (`code` stays empty): nothing more to read
    Content,    // success with "ver" and "path"
};
// Parses the reply into `document` and reads its head; `code` gets the
// reply's code (empty when it has none).
ListingReply ReadListingReply(const std::string& reply, rapidjson::Document& document, CString& code);
// The listing's "ver" and "path", each kept as it was when the reply lacks
// it as text.
void ReadListingVersionAndPath(const rapidjson::Document& document, CString& ver, CString& path);

// The REST call of a listing stage: POST of `body` to "<base>/<path>"; a
// failed POST is logged as "<path> <error>" and its (empty) response still
// parsed; a reply without a usable code, which the parse takes as unchanged,
// is logged. False without a REST base.
bool PostListingStage(const CString& path, const CString& body, const StageReplyParser& parse, CString& code);

// The encrypted reply cache "<program folder>\USER\SET\<name>". The text is
// never logged.
void SaveStageCache(const CString& text, const CString& name);
CString LoadStageCache(const CString& name);

// False while the local time lies inside [UpdateBefore, UpdateAfter] of
// SystemSetting.ini [UPDATE] (minutes after midnight), when the user may
// postpone an enforced update; true otherwise and when both are 0.
bool IsUpdateForcedNow();

// "[Patch]" + text to the file log with the mark ('E' failure, 'M' progress).
void PatchLog(const CString& text, wchar_t mark);

// Writes key = value into a section of an ini file where the key or value
// comes from a server. A pair that cannot be stored as one line there (a
// line break, a key holding "=" or beginning with "[" or ";") is refused
// with a logged error; false then, or when the write fails.
bool WriteServerIniValue(const wchar_t* section, const CString& key, const CString& value,
                         const CString& path);

// Whether the member-centre manager is online, and its current address.
// Without that manager: false, address untouched.
void GetMemberServerAddress(bool& connected, SRZBServerEntry& address);
