#pragma once
// CMainForce5DaysPanel ("main_force_5_days_panel"): a slider pane that keeps
// a linked title strip scrolled horizontally in step with itself. UI thread
// only.

#include "ui/widgets/SliderPane.h"

class CMainForce5DaysTitle;

class CMainForce5DaysPanel : public CSliderPane {
public:
    CMainForce5DaysPanel(HWND hWnd, CDuiObject* parent);
    ~CMainForce5DaysPanel() override = default;

    static LPCTSTR GetClassNameStatic() { return L"main_force_5_days_panel"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"main_force_5_days_panel"; }
    LPCTSTR GetBaseClassName() override { return L"slider_pane"; }
    LRESULT OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override;
    // The title strip's bar follows the horizontal bar, however it moved.
    void OnScrollBarMoved(CControlBase* bar) override;

    // The title strip that follows the panel; not owned, and it must not
    // outlive the strip.
    void SetTitleStrip(CMainForce5DaysTitle* title) { m_pTitle = title; }
    CMainForce5DaysTitle* GetTitleStrip() const { return m_pTitle; }

private:
    CMainForce5DaysTitle* m_pTitle = nullptr;
};
