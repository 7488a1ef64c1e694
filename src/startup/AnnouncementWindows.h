#pragma once
// The handlers of the two announcement windows the login window opens:
// "dlg_announcement_detail" (one announcement of the list, with a link to
// more) and "dlg_announcement_important" (the published announcement).
// Both fill their window from the server record and end it with its
// buttons. UI thread only.

#include "platform/base/WinDef.h"
#include "platform/string/String.h"
#include "ui/toolkit/DuiHandler.h"

class CDlgBase;

class CDuiHandlerAnnouncementDetail : public CDuiHandler {
public:
    explicit CDuiHandlerAnnouncementDetail(CDlgBase* dialog);
    ~CDuiHandlerAnnouncementDetail() override;

    void OnInit() override;
    LRESULT OnDuiMessage(UINT controlId, const CString& controlName, UINT message, WPARAM wParam,
                         LPARAM lParam) override;

private:
    CDlgBase* m_pDialog = nullptr;
    UINT m_uTimerId = 0;
};

class CDuiHandlerAnnouncementInportant : public CDuiHandler {
public:
    explicit CDuiHandlerAnnouncementInportant(CDlgBase* dialog);
    ~CDuiHandlerAnnouncementInportant() override;

    void OnInit() override;
    LRESULT OnDuiMessage(UINT controlId, const CString& controlName, UINT message, WPARAM wParam,
                         LPARAM lParam) override;

private:
    CDlgBase* m_pDialog = nullptr;
    UINT m_uTimerId = 0;
};
