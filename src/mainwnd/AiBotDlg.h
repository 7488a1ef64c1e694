#pragma once
// CAiBotDlg: the floating AI-bot launcher, the dialog of layouts whose root
// element is "aibot_dlg". A small frameless window with per-pixel alpha that
// the user drags around inside the main window's "layout_full" area; a
// click or double click asks the application's main window to open the
// assistant (message 1391 with function id 9802 and a new COpenAIBotInfo,
// which the receiver owns). A single click closes the assistant's small
// companion window "dlg_aibot_small" instead while that one is open. The
// companion belongs to others: the launcher only finds, shows, hides, places
// and closes it. UI thread only.

#include "ui/toolkit/DlgBase.h"

class CAiBotDlg : public CDlgBase {
public:
    static constexpr int kFunctionId = 9802;

    // Width and height 0 take them from the layout.
    CAiBotDlg(UINT templateId, CWnd* parent = nullptr, int activate = 1, int width = 0, int height = 0);
    ~CAiBotDlg() override;

    // Posts the open request to the application's main window; false, after
    // logging, when it could not be posted.
    static bool PostOpenRequest();
    // Keeps the launcher inside its owner's "layout_full" area and brings
    // the companion along.
    void PlaceInsideOwner();

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnPaint() override;
    LRESULT OnNcHitTest(CPoint) override { return HTCLIENT; }
    void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) override;
    void OnMove(int x, int y) override;
    void OnEnterSizeMove() override;
    void OnExitSizeMove() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;

private:
    void DrawLayered(HDC paintDc);
    static CDlgBase* FindCompanion();

    CDlgBase* m_pCompanion = nullptr;  // not owned; only valid until it closes
    CPoint m_ptPress{0, 0};
    bool m_bDoubleClick = false;
    int m_nWidth0;
    int m_nHeight0;
};
