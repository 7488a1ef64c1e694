/*
 * Shows a modal dialog in which the user can describe a crash, and posts that text to the
 * exception server. RunCrashFeedbackDialog creates the dialog and its handler; OnInit then fills
 * the fixed texts and caches the input controls, and OnDuiMessage turns button and key messages
 * into a send, a cancel or a new character count. Sending reads the cached controls, joins their
 * texts to the form handed over at construction and ends the dialog. A control the layout lacks
 * leaves a null pointer, which counts as empty text.
 */
#include "app/CrashFeedback.h"

#include <cstdio>
#include <ctime>
#include <utility>

#include "app/CrashReport.h"
#include "net/MyCurl.h"
#include "platform/string/Encoding.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// These have to equal the message numbers the toolkit sends, since OnDuiMessage compares them
// directly with its message argument.
constexpr UINT kMouseEnter = 7;
constexpr UINT kButtonDown = 1;
constexpr UINT kKeyUp = 20;

std::string Utf8(const CString& text) {
    return platform::ToUtf8(text.GetString());
}

// Works on UTF-8 bytes, so one character can give several escapes: "é" is C3 A9 and becomes
// "%C3%A9", a space becomes "%20". The loop variable is unsigned because a negative char would
// index before the start of hex.
std::string UrlEncode(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

CString TitleOf(CControlBaseFont* control) {
    return control != nullptr ? control->GetTitle() : CString();
}

}  // namespace

CDuiHandlerCrashFeedback::CDuiHandlerCrashFeedback(CDlgBase* dialog, std::vector<std::string> crashInfo,
                                                   CString productId, CString md5, std::string exceptionForm,
                                                   std::string exceptionBase)
    : m_pDialog(dialog),
      m_crashInfo(std::move(crashInfo)),
      m_strProductId(std::move(productId)),
      m_strMd5(std::move(md5)),
      m_strExceptionForm(std::move(exceptionForm)),
      m_strExceptionBase(std::move(exceptionBase)) {}

void CDuiHandlerCrashFeedback::OnInit() {
    m_pSendButton = FindControl(L"crash.feedback.button.send");
    m_pCancelButton = FindControl(L"crash.feedback.button.cancel");
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    CString time;
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 print as 2024/03.
    time.Format(L"%04d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec);
    if (auto* text = dynamic_cast<CControlBaseFont*>(FindControl(L"crash.feedback.edit.tex1"))) {
        text->SetTitle(
            L"親愛的用戶您好，晴川股市執行時發生錯誤，對此造成您的不便深感抱歉\n。我們已經產生此問題的錯誤報"
            L"告，"
            L"希望您傳送錯誤回報，協助我們解決\n此問題並改善。");
    }
    if (auto* text = dynamic_cast<CControlBaseFont*>(FindControl(L"crash.feedback.edit.tex2"))) {
        text->SetTitle(L"問題發生時間：" + time + L"\n問題發生描述：");
    }
    // The cast gives null both for a missing control and for one of another type; OnDuiMessage and
    // SendFeedback rely on that null.
    m_pFeedback = dynamic_cast<CControlBaseFont*>(FindControl(L"crash.feedback.edit.feedback"));
    m_pWordCount = dynamic_cast<CControlBaseFont*>(FindControl(L"crash.feedback.edit.wordcount"));
    m_pName = dynamic_cast<CControlBaseFont*>(FindControl(L"crash.feedback.edit.name"));
    m_pPhone = dynamic_cast<CControlBaseFont*>(FindControl(L"crash.feedback.edit.phone"));
    m_pMail = dynamic_cast<CControlBaseFont*>(FindControl(L"crash.feedback.edit.mail"));
    if (m_pFeedback != nullptr)
        m_pFeedback->SetTabStop(FALSE);
}

LRESULT CDuiHandlerCrashFeedback::OnDuiMessage(UINT controlId, const CString& controlName, UINT message,
                                               WPARAM wParam, LPARAM lParam) {
    // The base class goes first, and a non-zero result from it ends the handling here.
    if (const LRESULT handled = CDuiHandler::OnDuiMessage(controlId, controlName, message, wParam, lParam)) {
        return handled;
    }
    if (message != kMouseEnter) {
        DuiSystem::LogEvent(DuiLogger::LevelDebug,
                            L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d",
                            L"CDuiHandlerCrashFeedback", static_cast<int>(controlId), controlName,
                            static_cast<int>(message), static_cast<int>(wParam), static_cast<int>(lParam));
    }
    if (controlName == L"crash.feedback.button.send" && message == kButtonDown)
        return SendFeedback(controlName);
    if (controlName == L"crash.feedback.button.cancel" && message == kButtonDown) {
        if (m_pDialog != nullptr)
            m_pDialog->DoCancel();
        return 1;
    }
    if (controlName == L"crash.feedback.edit.feedback" && message == kKeyUp) {
        if (m_pWordCount != nullptr) {
            CString count;
            // The length is that of the wide text, not of the UTF-8 bytes that get posted: five
            // Chinese characters show as (5/300).
            count.Format(L"(%d/300)", TitleOf(m_pFeedback).GetLength());
            m_pWordCount->SetTitle(count);
        }
        return 1;
    }
    return 0;
}

std::string CDuiHandlerCrashFeedback::FeedbackForm(const CString& md5, const CString& description,
                                                   const CString& name, const CString& phone,
                                                   const CString& mail, const std::string& exceptionForm) {
    // exceptionForm goes in raw because its values are encoded already. A second encoding would
    // turn its "&" and "=" into "%26" and "%3D" and merge its fields into one value.
    return "MD5=" + UrlEncode(Utf8(md5)) + "&feedback=" + UrlEncode(Utf8(description)) +
           "&username=" + UrlEncode(Utf8(name)) + "&phoneNo=" + UrlEncode(Utf8(phone)) +
           "&email=" + UrlEncode(Utf8(mail)) + "&" + exceptionForm;
}

LRESULT CDuiHandlerCrashFeedback::SendFeedback(const CString&) {
    const CString description = TitleOf(m_pFeedback);
    // An empty description posts nothing, yet the dialog still ends through DoOK, just as after a
    // send.
    if (!description.IsEmpty()) {
        const std::string form = FeedbackForm(m_strMd5, description, TitleOf(m_pName), TitleOf(m_pPhone),
                                              TitleOf(m_pMail), m_strExceptionForm);
        // The form holds the user's name, phone and mail: only its MD5 is traced.
        std::printf("crash report post feedback: MD5=%s\n", Utf8(m_strMd5).c_str());
        // Without an https address the form stays here, so name, phone and mail do not travel in
        // plain text.
        if (crashreport::IsUsableExceptionBase(m_strExceptionBase)) {
            CStringA response;
            CString error;
            // The outcome is only printed: the dialog closes whether or not the server answered.
            CMyCurl::RequestForm(m_strExceptionBase + "/feedback", CString(platform::FromUtf8(form).c_str()),
                                 response, error);
            std::printf("\ncrash report feedback response: %s\n", response.GetString());
        }
        std::fflush(stdout);
    }
    if (m_pDialog != nullptr)
        m_pDialog->DoOK();
    return 1;
}

bool RunCrashFeedbackDialog(const std::vector<std::string>& crashInfo, const CString& md5,
                            const std::string& exceptionForm, const std::string& exceptionBase) {
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(L"win_crash_feedback", nullptr, CString(), TRUE);
    if (dialog == nullptr) return false;
    // The handler keeps the raw dialog pointer, so the dialog has to exist as long as the handler
    // may use it.
    auto* handler = new CDuiHandlerCrashFeedback(dialog, crashInfo, L"ZEP", md5, exceptionForm, exceptionBase);
    handler->SetDuiObject(dialog);
    DuiSystem::RegisterDuiHandler(dialog, handler, CString(), FALSE);
    dialog->DoModal();
    // Both are removed only after DoModal has returned, the dialog first, so that no existing
    // dialog loses its handler.
    DuiSystem::RemoveDuiDialog(dialog);
    DuiSystem::RemoveDuiHandler(handler);
    return true;
}
