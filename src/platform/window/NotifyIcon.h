#pragma once
// The notification-area (tray) icon. The shell keeps one record per window
// and id; pointer events on the icon reach the window as its callback
// message, with wParam the icon id and lParam the mouse message
// (WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONUP, ...). An icon goes away
// with its window.

#include <string>
#include <vector>

#include "platform/window/WinUser.h"

struct NOTIFYICONDATAW {
    DWORD cbSize = sizeof(NOTIFYICONDATAW);
    HWND hWnd = nullptr;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    HICON hIcon = nullptr;
    WCHAR szTip[128] = {};
    DWORD dwState = 0;
    DWORD dwStateMask = 0;
    WCHAR szInfo[256] = {};
    UINT uVersion = 0;
    WCHAR szInfoTitle[64] = {};
    DWORD dwInfoFlags = 0;
};
using PNOTIFYICONDATAW = NOTIFYICONDATAW*;

constexpr DWORD NIM_ADD = 0x00000000;
constexpr DWORD NIM_MODIFY = 0x00000001;
constexpr DWORD NIM_DELETE = 0x00000002;
constexpr DWORD NIM_SETFOCUS = 0x00000003;
constexpr DWORD NIM_SETVERSION = 0x00000004;
constexpr UINT NIF_MESSAGE = 0x00000001;
constexpr UINT NIF_ICON = 0x00000002;
constexpr UINT NIF_TIP = 0x00000004;
constexpr UINT NIF_STATE = 0x00000008;
constexpr UINT NIF_INFO = 0x00000010;

BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);
inline BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATAW data) {
    return Shell_NotifyIconW(message, data);
}

namespace platform {

struct TrayIcon {
    HWND window = nullptr;
    UINT id = 0;
    UINT callbackMessage = 0;
    HICON icon = nullptr;
    std::wstring tip;
};

std::vector<TrayIcon> TrayIcons();

// A pointer event on an icon: posts its callback message. False when no such
// icon exists or it has no callback message.
bool PostTrayMouseMessage(HWND window, UINT id, UINT mouseMessage);

// Drops the icons of windows that are being destroyed.
void RemoveTrayIconsOf(const std::vector<HWND>& windows);

}  // namespace platform
