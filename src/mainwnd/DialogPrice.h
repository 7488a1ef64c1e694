#pragma once
// CDialogPrice: the handler of the price pop-up that the main window opens
// next to a stock. It places its dialog at the rectangle it was given and
// logs the events of the dialog's controls. UI thread only.

#include "platform/window/WinUser.h"
#include "ui/toolkit/DuiHandler.h"

class CDlgBase;

class CDialogPrice : public CDuiHandler {
public:
    // The dialog it serves, the stock and the dialog's rectangle in screen
    // coordinates (empty: the layout's own position is kept).
    CDialogPrice(CDlgBase* dialog, const CString& stock, const RECT& rect);
    ~CDialogPrice() override = default;

    void OnInit() override;
    LRESULT OnDuiMessage(UINT controlId, const CString& controlName, UINT message, WPARAM wParam,
                         LPARAM lParam) override;

    const CString& GetStock() const { return m_strStock; }

private:
    // Two flags the handler carries, kept cleared.
    [[maybe_unused]] bool m_bFirst = false;
    [[maybe_unused]] bool m_bSecond = false;
    CString m_strUnused;
    CString m_strStock;
    CDlgBase* m_pDialog = nullptr;
    RECT m_rect{};
};
