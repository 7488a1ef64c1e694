#pragma once
// CMainForce5DaysTitle ("main_force_5_days_title"): the title strip of a
// five-day main-force panel: a panel whose children are drawn shifted by
// its horizontal scroll position, without a scroll bar of its own. UI
// thread only.

#include "ui/toolkit/DuiPanel.h"

class CMainForce5DaysTitle : public CDuiPanel {
public:
    CMainForce5DaysTitle(HWND hWnd, CDuiObject* parent);
    ~CMainForce5DaysTitle() override = default;

    static LPCTSTR GetClassNameStatic() { return L"main_force_5_days_title"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"main_force_5_days_title"; }
    LPCTSTR GetBaseClassName() override { return L"div"; }
    BOOL DrawSubControls(CDC& dc, CRect rcUpdate) override;
    // Drawn at the bars' offsets whether or not the content overflows: a
    // bar that moved draws the content again.
    void OnScrollBarMoved(CControlBase* bar) override {
        CDuiPanel::OnScrollBarMoved(bar);
        UpdateControl(TRUE);
    }
};
