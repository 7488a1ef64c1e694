#pragma once
// The rich edit class ("RICHEDIT50W"): the edit class's text-input engine
// with what rich edits add on top: one character format (face, size, weight,
// colour) for the whole text, a background colour, an event mask, size
// requests (EN_REQUESTRESIZE) and a picture of the text on request
// (WM_PRINT with PRF_CLIENT). The text carries no runs of its own: a format
// applied to a selection or to all of it becomes the format of every
// character, which is all the shell's rich edits ever ask for.
//
// EN_REQUESTRESIZE goes to the parent as WM_NOTIFY with a REQRESIZE whose
// rectangle is the client width by the height the text needs (its lines by
// the line height), offered to the rich edit itself first as OCM_NOTIFY, as
// the other classes do. It is raised, while ENM_REQUESTRESIZE is in the
// event mask, whenever the text or the format changes, and on
// EM_REQUESTRESIZE.

#include "platform/window/EditControl.h"
#include "platform/window/TextServices.h"

#define MSFTEDIT_CLASS L"RICHEDIT50W"

constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
constexpr UINT EM_REQUESTRESIZE = WM_USER + 65;
constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
constexpr UINT EM_SETEVENTMASK = WM_USER + 69;

// Event-mask bits.
constexpr DWORD ENM_NONE = 0x00000000;
constexpr DWORD ENM_CHANGE = 0x00000001;
constexpr DWORD ENM_UPDATE = 0x00000002;
constexpr DWORD ENM_REQUESTRESIZE = 0x00040000;

namespace platform {

// The rich edit class's window procedure (RichEditWindow.cpp).
LRESULT RichEditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform
