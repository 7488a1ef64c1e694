#pragma once
// The crash feedback dialog's handler ("win_crash_feedback"): fills the texts
// when the dialog initialises, counts the description's characters and posts
// the user's feedback with the crash's identification to the exception
// server's "/feedback".

#include <string>
#include <vector>

#include "platform/string/String.h"
#include "ui/toolkit/DuiHandler.h"

class CDlgBase;
class CControlBase;
class CControlBaseFont;

class CDuiHandlerCrashFeedback : public CDuiHandler {
public:
    // crashInfo: the seven machine and version texts; exceptionForm: the form
    // posted to "/exception"; exceptionBase: the server (https only).
    CDuiHandlerCrashFeedback(CDlgBase* dialog, std::vector<std::string> crashInfo, CString productId,
                             CString md5, std::string exceptionForm, std::string exceptionBase);

    void OnInit() override;
    LRESULT OnDuiMessage(UINT controlId, const CString& controlName, UINT message, WPARAM wParam,
                         LPARAM lParam) override;
    // Posts the feedback (when there is a description) and closes the dialog; 1.
    LRESULT SendFeedback(const CString& controlName);

    // The form that SendFeedback posts: every value URL-encoded, the exception
    // form appended as it was sent.
    static std::string FeedbackForm(const CString& md5, const CString& description, const CString& name,
                                    const CString& phone, const CString& mail,
                                    const std::string& exceptionForm);

private:
    CDlgBase* m_pDialog;
    std::vector<std::string> m_crashInfo;
    CString m_strProductId;
    CString m_strMd5;
    std::string m_strExceptionForm;
    std::string m_strExceptionBase;
    CControlBase* m_pSendButton = nullptr;
    CControlBase* m_pCancelButton = nullptr;
    CControlBaseFont* m_pFeedback = nullptr;
    CControlBaseFont* m_pWordCount = nullptr;
    CControlBaseFont* m_pName = nullptr;
    CControlBaseFont* m_pPhone = nullptr;
    CControlBaseFont* m_pMail = nullptr;
};

// Shows "win_crash_feedback" modally with its handler and removes both when it
// closes (the toolkit object must exist). False, without a dialog, when the
// layout is missing.
bool RunCrashFeedbackDialog(const std::vector<std::string>& crashInfo, const CString& md5,
                            const std::string& exceptionForm, const std::string& exceptionBase);
