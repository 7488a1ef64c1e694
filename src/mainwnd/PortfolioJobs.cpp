/*
 * Runs one exchange with the member centre per timer callback and reports back by posted messages,
 * so no window is touched from the timer's thread. Each callback takes over its heap request,
 * frees it on return and posts the reply as a new heap text, after a failed exchange too, so the
 * main window learns that the job has ended.
 */
#include "mainwnd/PortfolioJobs.h"

#include <memory>
#include <string>

#include "core/log/Log_File.h"
#include "mainwnd/QXDlg.h"
#include "platform/mfc/WinApp.h"
#include "platform/string/String.h"
#include "platform/window/Message.h"
#include "startup/MemberTelegrams.h"

namespace {

// Posts a heap argument to the application's main window; the argument is
// freed here when there is no window or the post fails.
template <typename T>
void PostToMainWindow(UINT message, std::unique_ptr<T> argument) {
    CWnd* mainWindow = AfxGetMainWnd();
    const HWND window = mainWindow != nullptr ? mainWindow->GetSafeHwnd() : nullptr;
    if (window != nullptr && ::PostMessageW(window, message, reinterpret_cast<WPARAM>(argument.get()), 0)) {
        // Released only after a successful post; until then the smart pointer still frees the
        // argument.
        argument.release();
    }
}

}  // namespace

void CALLBACK PortfolioDownloadProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    const std::unique_ptr<CString> request(reinterpret_cast<CString*>(user));
    std::string reply;
    if (request != nullptr) {
        TCPMemberGetPortfolio(*request, reply);
    }
    PostToMainWindow(WM_PORTFOLIO_DOWNLOADED, std::make_unique<CStringA>(reply.c_str()));
}

void CALLBACK PortfolioUploadProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    const std::unique_ptr<CString> request(reinterpret_cast<CString*>(user));
    std::string reply;
    const bool written = request != nullptr && TCPMemberSetPortfolio(*request, reply);
    // The notice is posted before the reply, so the main window takes it first.
    if (!written) {
        PostToMainWindow(
            WM_SHOW_MESSAGE,
            std::make_unique<CString>(L"自選股上傳失敗!\n請確認您的網路是否正常，\n或稍後再進行編輯，謝謝!"));
        WriteLogTag(L"上傳自選股失敗 => 網路異常!", L'E');
    }
    PostToMainWindow(WM_PORTFOLIO_UPLOADED, std::make_unique<CStringA>(reply.c_str()));
}
