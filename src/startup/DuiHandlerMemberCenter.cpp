/*
 * Shows how the user is signed in and lets them sign in again from the same page. OnInit reads the
 * shared record and reveals the buttons that fit its login way. The two login dialogs are run
 * straight from OnDuiMessage, while the device sign-in takes a detour: a one-shot timer thread
 * runs DeleteVerifyProc, which posts a heap string to a message-only window, and MessageWindowProc
 * hands that string to OnPageMessage on the UI thread. A sign-in that succeeds by either route
 * closes the page with OK.
 */
#include "startup/DuiHandlerMemberCenter.h"

#include <algorithm>
#include <memory>

#include "core/centres/SingletonManager.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/timer/MultimediaTimer.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "startup/MemberCenterLogin.h"
#include "startup/MemberCenterWork.h"
#include "startup/RZB.h"
#include "startup/StartupHandlers.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiLogger.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

constexpr const wchar_t* kMessageClass = L"LumoraMemberCenterMessages";

// The message window of the page: what the device sign-in posts arrives
// here, on the UI thread, and goes to the handler.
LRESULT CALLBACK MessageWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MEMBER_CENTER_ERROR || message == WM_MEMBER_CENTER_DEVICE_SIGNED_IN) {
        // The user data is null while the window is being created and again once the handler's
        // destructor has cleared it, so a message can arrive with no handler to take it.
        if (auto* handler = reinterpret_cast<CMessageHandler*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
            return handler->OnMessage(message, wParam, lParam);
        }
        // With the handler gone nobody else can take over the string, so a result that was queued
        // when the page closed is freed here instead of leaking.
        delete reinterpret_cast<CString*>(wParam);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND CreateMessageWindow(CMessageHandler* handler) {
    // The initialiser of the static runs on the first call, so later pages reuse the window class
    // instead of registering the same name again.
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = MessageWindowProc;
        windowClass.lpszClassName = kMessageClass;
        RegisterClassExW(&windowClass);
        return true;
    }();
    (void)registered;
    HWND hwnd =
        CreateWindowExW(0, kMessageClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (hwnd != nullptr) {
        // The pointer is stored as a CMessageHandler*, the type MessageWindowProc casts it back
        // to. Storing the derived pointer directly could give a different address if the class has
        // several bases.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(handler));
    }
    return hwnd;
}

void Show(CDuiHandler& handler, const wchar_t* name) {
    if (CControlBase* control = handler.FindControl(name)) {
        control->SetControlVisible(TRUE);
    }
}

// "uid: ..." or "hid: ..." at the page's lower right, as wide as its text.
void PlaceIdentity(CDuiHandler& handler, const wchar_t* name, const CString& text, const wchar_t* position) {
    auto* control = dynamic_cast<CControlBaseFont*>(handler.FindControl(name));
    if (control == nullptr) {
        return;
    }
    control->SetTitle(text);
    // Measured as the text is drawn: its font on one line.
    Gdiplus::Bitmap scratch(1, 1);
    Gdiplus::Graphics graphics(&scratch);
    const Gdiplus::Font font(DuiSystem::GetDefaultFont(control->GetFontFace()).GetString(),
                             static_cast<Gdiplus::REAL>(control->GetFontSize()), control->GetFontStyle(),
                             Gdiplus::UnitPixel);
    const Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsNoWrap);
    Gdiplus::RectF box;
    graphics.MeasureString(text.GetString(), text.GetLength(), &font, Gdiplus::RectF(0, 0, 0, 0), &format,
                           &box);
    // The measured width is rounded up, given 10 pixels of slack and kept at 120 or more. A box of
    // 150.3 gives 151 + 10 = 161 and the position "-161,-36,-0,-18" for the uid; a box of 80 gives
    // 90, which becomes 120.
    const int width = std::max(120, static_cast<int>(box.Width + 0.999f) + 10);
    CString pos;
    pos.Format(position, width);
    control->SetPosStr(pos, FALSE);
}

}  // namespace

void CALLBACK DeleteVerifyProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    std::unique_ptr<SMemberDeviceRequest> request(reinterpret_cast<SMemberDeviceRequest*>(user));
    if (!request) {
        return;
    }
    CString memberHid;
    CString error;
    // This runs on the timer thread and the page may close meanwhile, which is why the request
    // carries a window handle and not a pointer to the handler.
    const bool signedIn = SignInThisDevice(memberHid, error);
    std::unique_ptr<CString> text;
    UINT message = 0;
    if (signedIn && !memberHid.IsEmpty()) {
        message = WM_MEMBER_CENTER_DEVICE_SIGNED_IN;
        text = std::make_unique<CString>(memberHid);
    } else if (!error.IsEmpty()) {
        message = WM_MEMBER_CENTER_ERROR;
        text = std::make_unique<CString>(error);
    } else {
        // Refused without a key challenge: nothing to show.
        return;
    }
    // Ownership passes to the receiving window once the post has succeeded. If the post fails,
    // text still owns the string and frees it on return.
    if (PostMessageW(request->window, message, reinterpret_cast<WPARAM>(text.get()), 0)) {
        text.release();
    }
}

DuiHandlerMemberCenter::DuiHandlerMemberCenter(CDlgBase* dialog) : m_pDialog(dialog) {
    m_hMessageWnd = CreateMessageWindow(this);
}

DuiHandlerMemberCenter::~DuiHandlerMemberCenter() {
    if (m_hMessageWnd != nullptr) {
        // What is still queued for the window is freed by its procedure.
        SetWindowLongPtrW(m_hMessageWnd, GWLP_USERDATA, 0);
    }
}

void DuiHandlerMemberCenter::OnInit() {
    const auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    m_nLoginWay = record->login_way;
    m_strAccount = record->account;
    // The branches reveal controls and hide none, so a button that is not named in the chosen
    // branch keeps the visibility it had before.
    switch (m_nLoginWay) {
        case 0:
            Show(*this, L"member.btn.modifyPwd");
            Show(*this, L"member.btn.deleteVerify");
            SetText(*this, L"member.phoneNums", m_strAccount);
            SetText(*this, L"member.login.way", L"一般登入");
            break;
        case 1:
            Show(*this, L"member.btn.changeNums");
            Show(*this, L"member.btn.deleteVerify");
            SetText(*this, L"member.phoneNums", m_strAccount);
            SetText(*this, L"member.login.way", L"簡訊登入");
            break;
        default:
            Show(*this, L"member.btn.pwdLogin");
            Show(*this, L"member.btn.otpLogin");
            SetText(*this, L"member.phoneNums", L"未認證");
            SetText(*this, L"member.login.way", L"免費試用");
            break;
    }
    SetText(*this, L"member.memid", record->mem);
    PlaceIdentity(*this, L"member.uid", L"uid: " + record->uid, L"-%d,-36,-0,-18");
    PlaceIdentity(*this, L"member.hid", L"hid: " + record->hid, L"-%d,-18,-0,-0");
}

LRESULT DuiHandlerMemberCenter::OnDuiMessage(UINT controlId, const CString& controlName, UINT message,
                                             WPARAM wParam, LPARAM lParam) {
    // A message the base class has answered with a non-zero result is finished; the buttons below
    // are not looked at.
    if (const LRESULT result = CDuiHandler::OnDuiMessage(controlId, controlName, message, wParam, lParam)) {
        return result;
    }
    if (message != MSG_MOUSE_MOVE) {
        DuiSystem::LogEvent(DuiLogger::LevelInfo,
                            L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d",
                            L"DuiHandlerMemberCenter", static_cast<int>(controlId), controlName.GetString(),
                            static_cast<int>(message), static_cast<int>(wParam), static_cast<int>(lParam));
    }
    if (message != MSG_BUTTON_DOWN) {
        return 0;
    }
    if (controlName == L"member.btn.deleteVerify") {
        auto request = std::make_unique<SMemberDeviceRequest>(SMemberDeviceRequest{m_hMessageWnd});
        // The callback may already be running when this call returns. That does no harm, because
        // release() merely gives up the pointer and does not touch the record. When the timer
        // cannot be set, the result is 0 and the unique_ptr frees the record.
        if (timeSetEvent(1, 1, &DeleteVerifyProc, reinterpret_cast<DWORD_PTR>(request.get()), TIME_ONESHOT) !=
            0) {
            request.release();
        }
    } else if (controlName == L"member.btn.changeNums" || controlName == L"member.btn.otpLogin") {
        OpenOtpLoginDialog();
    } else if (controlName == L"member.btn.pwdLogin") {
        OpenPasswordLoginDialog();
    }
    return 0;
}

int DuiHandlerMemberCenter::RunLoginDialog(const wchar_t* layout, int mode) {
    // The page closes when the login dialog ends with 1. After another result it stays open so
    // that the user can choose again; the caller gets 1 in both cases.
    if (RunMemberLoginDialog(layout, mode, m_pDialog) == 1 && m_pDialog != nullptr) {
        m_pDialog->DoOK();
    }
    return 1;
}

int DuiHandlerMemberCenter::OpenOtpLoginDialog() {
    return RunLoginDialog(L"dlg_memberOtp", CDuiHandlerMemberLogin::ModeOtp);
}

int DuiHandlerMemberCenter::OpenPasswordLoginDialog() {
    return RunLoginDialog(L"dlg_memberNormal", CDuiHandlerMemberLogin::ModePassword);
}

LRESULT DuiHandlerMemberCenter::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return OnPageMessage(message, wParam, lParam);
}

LRESULT DuiHandlerMemberCenter::OnPageMessage(UINT message, WPARAM wParam, LPARAM) {
    // Takes over the string that DeleteVerifyProc released, so it is freed on each way out,
    // including after the message box. FinishDeleteVerify receives references into it, which stay
    // valid until this method returns.
    std::unique_ptr<CString> text(reinterpret_cast<CString*>(wParam));
    if (!text) {
        return 0;
    }
    if (message == WM_MEMBER_CENTER_DEVICE_SIGNED_IN) {
        // The message carries one string, the member hid, and it is recorded both as the account
        // and as the second value.
        FinishDeleteVerify(*text, *text);
    } else if (message == WM_MEMBER_CENTER_ERROR) {
        DuiMessageBox(m_pDialog, *text, kMessageBoxTitle, MB_OK | MB_ICONERROR);
    }
    return 1;
}

void DuiHandlerMemberCenter::FinishDeleteVerify(const CString& account, const CString& second) {
    m_nLoginWay = -1;
    m_strAccount = account;
    m_strSecond = second;
    // Under the program folder, never relative to the current folder.
    SaveMemberLogin(-1, account, second);
    if (m_pDialog != nullptr) {
        m_pDialog->DoOK();
    }
}
