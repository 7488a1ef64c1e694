/*
 * Runs the requests that plug-ins hand over: RunTelegramFunction looks the id up in the map, calls
 * the function with the request's value stream, and posts the outcome to the requesting window.
 * Ten of the functions forward a ready-made request text and return the reply as it came. The
 * other two build their JSON from the client info source and check the reply themselves. All
 * twelve reach the server through Exchange. The map must be filled by RegisterTelegramFunctions,
 * and the client info source set, before the first request runs.
 */
#include "net/TelegramFunction.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include <rapidjson/document.h>

#include "core/log/Log_File.h"
#include "core/text/JsonText.h"
#include "core/text/StringUtil.h"
#include "net/RZBTcpManager.h"
#include "platform/string/Encoding.h"
#include "platform/window/Message.h"

std::map<int, TelegramFunction> g_mapTelegramFunction;

namespace {

constexpr int kSetMainForceCommonUseApi = 168;
constexpr int kGetMainForceCommonUseApi = 169;
constexpr int kTelegramVersion = 1;
constexpr std::uint16_t kReservedFlag = 0x0300;
constexpr const char* kSuccessCode = "00000";
constexpr const wchar_t* kNotJson = L"json讀取失敗";

// Guards g_clientInfoSource, which can be replaced while a request on another thread is calling
// it.
std::mutex g_clientInfoLock;
TelegramClientInfoSource g_clientInfoSource;

// The source runs with the lock held, so it must not call SetTelegramClientInfoSource, which takes
// the same non-recursive mutex. Without a source all the fields are left at their defaults.
STelegramClientInfo ClientInfo() {
    std::lock_guard lock(g_clientInfoLock);
    return g_clientInfoSource ? g_clientInfoSource() : STelegramClientInfo{};
}

// One exchange with the information server; true with the reply text when
// it was answered with code 0.
bool Exchange(int api, const CString& body, CString& reply) {
    SRZBTCPRequest request;
    request.type = RZBTCP_Request_KeepReply;
    request.api = api;
    request.ver = kTelegramVersion;
    request.SetReservedFlag(kReservedFlag);
    request.data = body;
    SRZBTCPReply answer;
    // A failed send and an answer with a nonzero code look the same to the caller; in both cases
    // reply keeps its old content.
    if (!CRZBSocketManager::SendAndWait(g_pRZBTcpManager, request, answer) ||
        answer.code != RZBTCP_ErrorCode_Success)
        return false;
    reply = std::move(answer.data);
    return true;
}

// Goes through a C string, so the text ends at its first NUL character.
CStringA Utf8A(const CString& text) {
    return CStringA(platform::ToUtf8(text.View()).c_str());
}

// The body of 168 and 169: members in ascending key order.
CString MakeMainForceCommonUseBody(const std::vector<CString>* list, const CString& times) {
    const STelegramClientInfo info = ClientInfo();
    // The order of the assignments does not matter: list is set last, yet its key sorts between
    // hid and mem.
    JsonValueMap values;
    values[L"device"] = CString(L"PC");
    values[L"hid"] = info.hid;
    values[L"mem"] = info.mem;
    values[L"pid"] = CString(L"ZEP");
    values[L"platform"] = info.platform;
    values[L"times"] = times;
    // A null list leaves the member out, as telegram 169 needs; an empty vector still writes it.
    if (list != nullptr)
        values[L"list"] = *list;
    return MakeJsonText(values);
}

// Valid JSON that is not an object, such as an array, is refused too, because the callers go on to
// FindMember, which rapidjson allows on objects only.
bool ParseObject(const CStringA& reply, rapidjson::Document& document) {
    const bool parsed =
        ParseJsonText(document, reply.GetString(), static_cast<std::size_t>(reply.GetLength()));
    return parsed && document.IsObject();
}

// A string "code" other than "00000"; the failing code is written to code.
bool HasFailingCode(const rapidjson::Document& document, CString& code) {
    // A reply without a code, or with one that is not a string, does not count as failing:
    // {"code":"00001"} returns true, {"code":1} and {} return false. The caller's code is written
    // only on true.
    const auto member = document.FindMember("code");
    if (member == document.MemberEnd() || !member->value.IsString())
        return false;
    const std::string text(member->value.GetString(), member->value.GetStringLength());
    if (text == kSuccessCode)
        return false;
    code = CString(platform::FromUtf8(text).c_str());
    return true;
}

// The format must hold exactly one %s, which receives the wide text.
void LogFunctionError(const wchar_t* format, const CString& argument) {
    WriteLogTag(FormatCString(format, argument.GetString()), L'E');
}

// The ten functions that pass a request JSON through unchanged.
int PassThrough(int api, utility::CStream& params, utility::CStream& results) {
    // The request must have been put in as a CString. Any other type, or an empty stream, throws
    // before anything is sent, and RunTelegramFunction turns that into a failed result.
    const CString request = params.PopFront<CString>();
    CString reply;
    if (!Exchange(api, request, reply))
        return FALSE;
    // The reply is not parsed here, so an error reported inside its JSON still reaches the plug-in
    // as a success with that text.
    results.PushBack(std::move(reply));
    return TRUE;
}

void PostResult(HWND target, std::function<void(int, utility::CStream&)> callback, int result,
                utility::CStream results) {
    // The callback and its results travel together in one heap object, because they are used only
    // after this function has returned. The lambda is mutable since the callback takes the results
    // by non-const reference and may pop values from them.
    auto call = std::make_unique<std::function<void()>>(
        [callback = std::move(callback), result, results = std::move(results)]() mutable {
            if (callback)
                callback(result, results);
        });
    // Ownership is given up only once the message is queued. If posting fails, the unique_ptr
    // deletes the callable here and the callback never runs.
    if (PostMessageW(target, WM_RZB_TELEGRAM_RESULT, reinterpret_cast<WPARAM>(call.get()), 0))
        call.release();  // the window owns it now
}

}  // namespace

void SetTelegramClientInfoSource(TelegramClientInfoSource source) {
    // Waits for a call of the old source that is still in progress in ClientInfo.
    std::lock_guard lock(g_clientInfoLock);
    g_clientInfoSource = std::move(source);
}

void RegisterTelegramFunction(TelegramFunction function, int id) {
    g_mapTelegramFunction.emplace(id, std::move(function));
}

void RegisterTelegramFunctions() {
    // Plain function pointers returning int; the lambda below adapts them to the bool of
    // TelegramFunction. Running the registration twice changes nothing, since entries already
    // present are kept.
    const std::pair<int, int (*)(utility::CStream&, utility::CStream&)> table[] = {
        {TelegramFunctionId_SetMainForceCommonUse, TCPSetMainForceCommonUse},
        {TelegramFunctionId_GetMainForceCommonUse, TCPGetMainForceCommonUse},
        {TelegramFunctionId_RZBFunction920, TCPRZBFunction920},
        {TelegramFunctionId_RZBFunction919, TCPRZBFunction919},
        {TelegramFunctionId_RZBFunction901, TCPRZBFunction901},
        {TelegramFunctionId_RZBFunction906, TCPRZBFunction906},
        {TelegramFunctionId_RZBFunction907, TCPRZBFunction907},
        {TelegramFunctionId_RZBFunction908, TCPRZBFunction908},
        {TelegramFunctionId_RZBFunction916, TCPRZBFunction916},
        {TelegramFunctionId_RZBFunction915, TCPRZBFunction915},
        {TelegramFunctionId_RZBFunction917, TCPRZBFunction917},
        {TelegramFunctionId_RZBFunction918, TCPRZBFunction918},
    };
    for (const auto& entry : table) {
        const auto function = entry.second;
        RegisterTelegramFunction(
            // A copy by name: clang 14 cannot capture a structured binding.
            [call = function](utility::CStream& params, utility::CStream& results) {
                return call(params, results) != 0;
            },
            entry.first);
    }
}

void DestroyTelegramFunctionMap() {
    // A running request holds an iterator into the map and executes the function stored there, so
    // this may be called only when no timer callback is active or still to come.
    g_mapTelegramFunction.clear();
}

void CALLBACK RunTelegramFunction(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    // Takes ownership at once, so that the record is freed on every way out, the early returns
    // included.
    std::unique_ptr<SRZBTCPMessageInfo> info(reinterpret_cast<SRZBTCPMessageInfo*>(user));
    if (!info)
        return;
    const auto found = g_mapTelegramFunction.find(info->id);
    if (found == g_mapTelegramFunction.end()) {
        WriteLogTag(FormatCString(L"電文Function未註冊 id = %d", info->id), L'E');
        return;
    }
    utility::CStream results;
    bool result = false;
    // No exception may leave this function, as its caller is the timer and not code that could
    // catch it. bad_any_cast derives from std::exception and therefore has to be caught first.
    try {
        result = found->second(info->params, results);
    } catch (const boost::bad_any_cast&) {
        // Inputs of the wrong type: the request fails like a failed exchange,
        // so the plug-in still hears back.
        WriteLogTag(FormatCString(L"電文Function參數錯誤 id = %d", info->id), L'E');
        result = false;
    } catch (const std::exception& error) {
        // Whatever else a function throws fails this request only: the timer
        // thread and the program go on.
        WriteLogTag(FormatCString(L"電文Function例外 id = %d: %hs", info->id, error.what()), L'E');
        // Drops whatever the function had put in before it threw, so that a failed request carries
        // no partial results.
        results = utility::CStream();
        result = false;
    } catch (...) {
        WriteLogTag(FormatCString(L"電文Function例外 id = %d", info->id), L'E');
        results = utility::CStream();
        result = false;
    }
    // The callback receives 1 or 0. Callback and results are moved out of this call, so the record
    // can be deleted on return while the message is still waiting.
    if (info->target != nullptr)
        PostResult(info->target, std::move(info->callback), result ? 1 : 0, std::move(results));
}

int TCPSetMainForceCommonUse(utility::CStream& params, utility::CStream& results) {
    (void)results;
    // The element type has to match exactly: a vector of another string type throws just as an
    // empty stream does.
    const std::vector<CString> list = params.PopFront<std::vector<CString>>();
    CString reply;
    // ClientInfo is called here for the time and again inside MakeMainForceCommonUseBody. The
    // first call has released the lock by then, so the two do not block each other.
    if (!Exchange(kSetMainForceCommonUseApi, MakeMainForceCommonUseBody(&list, ClientInfo().requestTime),
                  reply))
        return FALSE;
    rapidjson::Document document;
    if (!ParseObject(Utf8A(reply), document)) {
        LogFunctionError(L"TCPSetMainForceCommonUse Error Code:%s", kNotJson);
        return FALSE;
    }
    CString code;
    if (HasFailingCode(document, code)) {
        LogFunctionError(L"TCPSetMainForceCommonUse Failed Error Code:%s", code);
        return FALSE;
    }
    // Success adds no value: the callback gets 1 and an empty stream.
    return TRUE;
}

// Appends to list without clearing it, and leaves it untouched when it returns false.
bool ParseMainForceCommonUse(const CStringA& reply, std::vector<CString>& list) {
    rapidjson::Document document;
    if (!ParseObject(reply, document)) {
        LogFunctionError(L"TCPGetMainForceCommonUse Error Code:%s", kNotJson);
        return false;
    }
    CString code;
    if (HasFailingCode(document, code)) {
        LogFunctionError(L"TCPGetMainForceCommonUse Failed Error Code:%s", code);
        return false;
    }
    const auto member = document.FindMember("list");
    // A reply without a list array is still a success that adds nothing. Elements that are not
    // strings are skipped, so ["A",5,"B"] adds two entries.
    if (member != document.MemberEnd() && member->value.IsArray()) {
        for (const auto& element : member->value.GetArray()) {
            if (element.IsString())
                list.emplace_back(
                    platform::FromUtf8(std::string_view(element.GetString(), element.GetStringLength()))
                        .c_str());
        }
    }
    return true;
}

int TCPGetMainForceCommonUse(utility::CStream& params, utility::CStream& results) {
    (void)params;
    CString reply;
    if (!Exchange(kGetMainForceCommonUseApi, MakeMainForceCommonUseBody(nullptr, L"00000000000000"), reply))
        return FALSE;
    std::vector<CString> list;
    if (!ParseMainForceCommonUse(Utf8A(reply), list))
        return FALSE;
    // Pushed only after the whole reply was accepted, as a single value: the callback must take it
    // out as std::vector<CString>, and it may be empty.
    results.PushBack(std::move(list));
    return TRUE;
}

// clang-format off
int TCPRZBFunction920(utility::CStream& params, utility::CStream& results) { return PassThrough(920, params, results); }
// Each wrapper fixes only the api number and gives PassThrough the signature that the registration
// table stores. The map id is a different number: id 1027 ends up here and sends api 919.
int TCPRZBFunction919(utility::CStream& params, utility::CStream& results) { return PassThrough(919, params, results); }
int TCPRZBFunction901(utility::CStream& params, utility::CStream& results) { return PassThrough(901, params, results); }
int TCPRZBFunction906(utility::CStream& params, utility::CStream& results) { return PassThrough(906, params, results); }
int TCPRZBFunction907(utility::CStream& params, utility::CStream& results) { return PassThrough(907, params, results); }
int TCPRZBFunction908(utility::CStream& params, utility::CStream& results) { return PassThrough(908, params, results); }
int TCPRZBFunction916(utility::CStream& params, utility::CStream& results) { return PassThrough(916, params, results); }
int TCPRZBFunction915(utility::CStream& params, utility::CStream& results) { return PassThrough(915, params, results); }
int TCPRZBFunction917(utility::CStream& params, utility::CStream& results) { return PassThrough(917, params, results); }
int TCPRZBFunction918(utility::CStream& params, utility::CStream& results) { return PassThrough(918, params, results); }
// clang-format on
