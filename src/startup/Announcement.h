#pragma once
// The announcement and channel-list telegrams of the information server:
// 214 (the published announcement), 228 (the announcement list), 229 (one
// announcement's detail, asked by the login dialog) and 235 (the TV channel
// list). Replies go into the server record. The user's announcement state
// lives in USER\UPDATE\User_Instructions.ini [Announcement]: "LoginDate"
// (the last day login-time announcements were shown) and "ReadIDList" (the
// ids already read, ",id" each, whole ids only, the newest kept within a
// bound).
//
// The stage functions and the detail callback run on one-shot timer threads,
// one at a time; the login dialog reads the record afterwards.

#include <string>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"
#include "platform/window/WinUser.h"

// Posted to the login dialog when a detail has arrived.
inline constexpr UINT WM_ANNOUNCEMENT_DETAIL_READY = 1316;
// "ReadIDList" keeps at most this many ids (the newest).
inline constexpr int kMaxReadAnnouncementIds = 200;

int TCPRZBGetAnnouncement(CString& errorText);
int TCPRZBGetAnnouncementList(CString& errorText);
int TCPRZBGetTvChannels(CString& errorText);
bool TCPRZBGetAnnouncementDetail(const CString& mbid, CString& errorText);

bool ParseAnnouncement(const CStringA& reply, CString& code);
bool ParseAnnouncementList(const CStringA& reply);
bool ParseAnnouncementDetail(const CStringA& reply);
bool ParseTvChannels(const CStringA& reply, CString& code);

void ReadAnnouncementSetting(CString& value, const CString& key);
// Adds ",id" to the list under key unless the id is already there; an id
// holding "," is refused; the oldest ids go beyond the bound.
void AppendAnnouncementReadId(const CString& id, const CString& key);
// Whether the stored list holds exactly this id.
bool IsAnnouncementIdInList(const CString& list, const CString& id);
// The form an id takes in the stored list: the id itself when the settings
// file holds it as it is, else "~" and the hex of its UTF-8 bytes (so that
// an id the file's code page cannot hold, or one with blanks or control
// characters at its ends, reads back as written).
CString StoredAnnouncementId(const CString& id);

// The parameter of AnnouncementDetailProc, allocated by the login dialog;
// the callback frees it.
struct SAnnouncementDetailRequest {
    HWND dialog = nullptr;
    CString id;
};
// One-shot timer callback: asks for the detail and, on success, posts
// WM_ANNOUNCEMENT_DETAIL_READY to the dialog.
void CALLBACK AnnouncementDetailProc(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                                     DWORD_PTR reserved2);
