#pragma once
// CChildDlgBase: the companion of a region dialog. An owned, colour-keyed
// layered window lying exactly over its region dialog that paints and runs
// the controls of the layout's "body" (native child windows included);
// pixels left in the key colour RGB(0, 255, 0) show the region dialog
// below. Its ends are its owner's: every end button posts the end message
// to the owner. Made only by its region dialog. UI thread only.

#include "mainwnd/QXDlg.h"

class CRgnDlgBase;

// The colour key of the companion window.
constexpr COLORREF kChildDialogColorKey = RGB(0, 255, 0);

class CChildDlgBase : public CQXDlg {
public:
    CChildDlgBase(UINT templateId, CWnd* parent = nullptr, int activate = 1);

    void SetOwner(CRgnDlgBase* owner) { m_pOwner = owner; }
    CRgnDlgBase* GetOwner() const { return m_pOwner; }
    CDlgBase* GetCompanionOwner() override;

    void DoOK() override;
    void DoCancel() override;
    void DoClose() override;
    void DoYes() override;
    void DoNo() override;
    void SetupRegion(const int* /*rowWidths*/, int /*rowCount*/) override {}
    // Only the body controls: the region dialog paints the base.
    void DrawControl(CDC& dc, const CRect& rcUpdate) override;

    // The auto-close flag, set by the region dialog when it makes the companion.
    void SetAutoClose(BOOL autoClose) { m_bAutoClose = autoClose; }

protected:
    void OnPaint() override;
    BOOL OnNcActivate(BOOL active) override;

private:
    void PostToOwner(UINT command);

    CRgnDlgBase* m_pOwner = nullptr;
};
