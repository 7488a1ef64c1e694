#pragma once
// The member's portfolio, read from or written to the member centre on a
// one-shot multimedia timer that the main window starts for messages 1286
// and 1287. The job owns the request text it is given and answers the
// application's main window with a posted heap CStringA (the reply), which
// belongs to the receiver once the post succeeded.

#include "platform/base/WinDef.h"
#include "platform/window/WinUser.h"

// wParam: heap CStringA with the reply (empty when the read failed).
constexpr UINT WM_PORTFOLIO_DOWNLOADED = 1347;
// wParam: heap CStringA with the reply (empty when the write failed).
constexpr UINT WM_PORTFOLIO_UPLOADED = 1348;

// user: the heap CString request, owned by the job from here on.
void CALLBACK PortfolioDownloadProc(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                                    DWORD_PTR reserved2);
void CALLBACK PortfolioUploadProc(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                                  DWORD_PTR reserved2);
