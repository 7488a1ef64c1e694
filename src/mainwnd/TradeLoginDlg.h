#pragma once
// CTradeLoginDlg: the modal sign-in window of the "dlg_login" page, shown
// before any main window exists. The trade plug-in draws its login page
// inside it and talks to it by application messages; the dialog turns them
// into message boxes, records the signed-in account, shows the operator's
// announcements and starts the member sign-in. It ends with OK once the
// member centre accepted the account, and with 7 (no) when the sign-in
// failed or the user chose to leave. UI thread only; the sign-in and the
// announcement detail run on one-shot multimedia-timer threads and answer
// by posting back.

#include "mainwnd/QXDlg.h"
#include "platform/timer/MultimediaTimer.h"

struct QuotePluginApi;
struct TradePluginApi;

class CTradeLoginDlg : public CQXDlg {
public:
    // The application messages of the sign-in. Heap arguments belong to the
    // dialog once the post succeeded, except the record of WM_TRADE_LOGIN.
    enum Message : UINT {
        // heap wchar_t[] announcement id / heap wchar_t[] kind ("2": mark read)
        WM_OPEN_ANNOUNCEMENT = 1315,
        // - / - : the announcement's detail arrived in the server record
        WM_ANNOUNCEMENT_DETAIL = 1316,
        // heap CString* (may be null) / - : show it, then end with 7
        WM_TRADE_LOGIN_FAILED = 1350,
        // heap CString* (may be null) / - : the member sign-in failed
        WM_MEMBER_LOGIN_FAILED = 1351,
        // - / - : the member sign-in was accepted
        WM_MEMBER_LOGIN_DONE = 1352,
        // heap wchar_t[] "host:port" / connected flag
        WM_TRADE_HOST = 1393,
        WM_TRADE_HOST_UPDATE = 1427,
        // parent object / heap CString*: the trade server refused the sign-in
        WM_TRADE_LOGIN_REFUSED = 1394,
        // const STradeLoginRecord* (the sender's) / -
        WM_TRADE_LOGIN = 1395,
        // - / - : asks whether to leave the program
        WM_ASK_EXIT = 1398,
    };

    static constexpr UINT kTemplateId = 102;
    // The end code of a failed or abandoned sign-in.
    static constexpr int kEndNo = 7;

    CTradeLoginDlg(UINT templateId = kTemplateId, CWnd* parent = nullptr, int activate = 1);
    ~CTradeLoginDlg() override;

    // The plug-in blocks; both outlive the dialog. Without a trade block (or
    // with its module null) the trade plug-in counts as absent.
    void SetPlugins(const QuotePluginApi* quote, const TradePluginApi* trade);
    // The one-shot jobs of the dialog: the member sign-in (given this
    // dialog) and the announcement detail (given a heap
    // SAnnouncementDetailRequest it frees). The defaults are the shell's own.
    void SetSignInProc(LPTIMECALLBACK proc) { m_signInProc = proc; }
    void SetDetailProc(LPTIMECALLBACK proc) { m_detailProc = proc; }

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;

private:
    bool IsTradePluginLoaded() const;
    // Runs a page with its announcement handler modally; nothing when the
    // page cannot be made.
    template <typename Handler>
    void RunAnnouncementPage(const wchar_t* layout);
    void ShowImportantAnnouncement();

    void OnOpenAnnouncement(WPARAM wParam, LPARAM lParam);
    void OnLoginFailed(WPARAM wParam, int width);
    void OnTradeHost(WPARAM wParam, LPARAM lParam);
    void OnLoginRefused(WPARAM wParam, LPARAM lParam);
    void OnTradeLogin(WPARAM wParam);
    void OnAskExit();

    const QuotePluginApi* m_pQuote = nullptr;
    const TradePluginApi* m_pTrade = nullptr;
    LPTIMECALLBACK m_signInProc = nullptr;
    LPTIMECALLBACK m_detailProc = nullptr;
};
