#pragma once
// The telegram functions through which the plug-ins reach the information
// server: a plug-in posts an SRZBTCPMessageInfo to the main window (message
// 1365), the main window starts a one-shot multimedia timer with
// RunTelegramFunction, which runs the function registered for the id on the
// timer's thread and posts the result back to the plug-in's window as a
// callable (message 1389) that the window calls once and deletes.
//
// The map is filled once at start-up, before any plug-in is loaded, and only
// read afterwards; it needs no lock.

#include <functional>
#include <map>
#include <vector>

#include "net/Stream.h"
#include "platform/base/WinDef.h"
#include "platform/string/String.h"
#include "platform/window/WinUser.h"

using TelegramFunction = std::function<bool(utility::CStream& params, utility::CStream& results)>;

enum TelegramFunctionId {
    TelegramFunctionId_SetMainForceCommonUse = 1024,
    TelegramFunctionId_GetMainForceCommonUse = 1025,
    TelegramFunctionId_RZBFunction920 = 1026,
    TelegramFunctionId_RZBFunction919 = 1027,
    TelegramFunctionId_RZBFunction901 = 1028,
    TelegramFunctionId_RZBFunction906 = 1029,
    TelegramFunctionId_RZBFunction907 = 1030,
    TelegramFunctionId_RZBFunction908 = 1031,
    TelegramFunctionId_RZBFunction916 = 1032,
    TelegramFunctionId_RZBFunction915 = 1033,
    TelegramFunctionId_RZBFunction917 = 1034,
    TelegramFunctionId_RZBFunction918 = 1035,
};

// The message a plug-in posts to the main window (lParam: the record) and the
// message that carries a result back (wParam: a heap std::function<void()>).
constexpr UINT WM_RZB_TELEGRAM_REQUEST = 1365;
constexpr UINT WM_RZB_TELEGRAM_RESULT = 1389;

// The request record; the plug-in allocates it with new, RunTelegramFunction
// deletes it.
struct SRZBTCPMessageInfo {
    int id = 0;
    utility::CStream params;
    HWND target = nullptr;  // receives the result; null: no result message
    std::function<void(int, utility::CStream&)> callback;
};

// What the bodies of telegrams 168 and 169 carry about this client; filled by
// the composition root from the client identity and the server record.
struct STelegramClientInfo {
    CString hid;
    CString platform;
    CString mem;
    CString requestTime;  // the 17-digit local request time
};
using TelegramClientInfoSource = std::function<STelegramClientInfo()>;
void SetTelegramClientInfoSource(TelegramClientInfoSource source);

extern std::map<int, TelegramFunction> g_mapTelegramFunction;

// Registers the twelve functions under their ids.
void RegisterTelegramFunctions();
// Inserts the function unless the id is registered already (the first wins).
void RegisterTelegramFunction(TelegramFunction function, int id);
// The multimedia-timer callback; user is the SRZBTCPMessageInfo, owned from here on.
void CALLBACK RunTelegramFunction(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                                  DWORD_PTR reserved2);
void DestroyTelegramFunctionMap();

// The registered functions (nonzero = success).
int TCPSetMainForceCommonUse(utility::CStream& params, utility::CStream& results);
int TCPGetMainForceCommonUse(utility::CStream& params, utility::CStream& results);
int TCPRZBFunction920(utility::CStream& params, utility::CStream& results);
int TCPRZBFunction919(utility::CStream& params, utility::CStream& results);
int TCPRZBFunction901(utility::CStream& params, utility::CStream& results);
int TCPRZBFunction906(utility::CStream& params, utility::CStream& results);
int TCPRZBFunction907(utility::CStream& params, utility::CStream& results);
int TCPRZBFunction908(utility::CStream& params, utility::CStream& results);
int TCPRZBFunction916(utility::CStream& params, utility::CStream& results);
int TCPRZBFunction915(utility::CStream& params, utility::CStream& results);
int TCPRZBFunction917(utility::CStream& params, utility::CStream& results);
int TCPRZBFunction918(utility::CStream& params, utility::CStream& results);

// The list of a reply to telegram 169 (UTF-8 text); false when it is not
// JSON or carries a failing "code".
bool ParseMainForceCommonUse(const CStringA& reply, std::vector<CString>& list);
