#pragma once
// CRgnDlgBase: the dialog of layouts whose root element is "rgn_dlg". A
// frameless window with per-pixel alpha, optionally with anti-aliased
// rounded corners ("roundcorner"), that may close itself when it loses
// activation ("autoclose"). A window with per-pixel alpha cannot show real
// child windows, so with "child_dlg" the dialog paints only the controls of
// its "base" part (frame and background) and a companion CChildDlgBase, an
// owned colour-keyed window lying exactly over it, paints and runs the
// controls of the "body" part. UI thread only.

#include <vector>

#include "mainwnd/QXDlg.h"

class CChildDlgBase;

class CRgnDlgBase : public CQXDlg {
public:
    CRgnDlgBase(UINT templateId, CWnd* parent = nullptr, int activate = 1, int width = 0, int height = 0);
    ~CRgnDlgBase() override;

    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void SetupRegion(const int* /*rowWidths*/, int /*rowCount*/) override {}
    void PlaceWithOffset() override;

    // Paints the layered window: the controls into a 32-bit picture, the
    // corner mask applied, then UpdateLayeredWindow.
    virtual void DrawWindow(CDC& dc);
    virtual void UpdateWindowLayered();

    BOOL IsLayeredUpdateRunning() const { return m_bLayeredUpdate; }
    int GetCornerRadius() const { return m_nCornerRadius; }
    BOOL IsChildDialog() const { return m_bChildDlg; }
    BOOL IsAutoClose() const { return m_bAutoClose; }
    CChildDlgBase* GetChildDialog() const { return m_pChildDlg; }
    // The corner mask: width x height 32-bit pixels, bottom-up rows, the
    // coverage in the first byte of each; empty without rounded corners.
    const std::vector<BYTE>& GetCornerMask() const { return m_cornerMask; }
    SIZE GetCornerMaskSize() const { return m_maskSize; }

protected:
    BOOL OnInitDialog() override;
    int OnCreate(LPCREATESTRUCT create) override;
    void OnPaint() override;
    LRESULT OnNcHitTest(CPoint) override { return HTCLIENT; }
    void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) override;
    void OnWindowPosChanging(WINDOWPOS* pos) override;
    BOOL OnNcActivate(BOOL active) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void CreateChildDialog();
    void BuildCornerMask();
    void ApplyCornerMask(BYTE* pixels, int width, int height) const;
    BOOL IsChildDialogAlive() const;
    // Puts the companion on the rectangle (screen coordinates).
    void MoveChildDialog(const CRect& rect);

    BOOL m_bLayeredUpdate = FALSE;
    BOOL m_bLayeredDrawing = FALSE;
    int m_nCornerRadius = 0;
    std::vector<BYTE> m_cornerMask;
    SIZE m_maskSize{0, 0};
    int m_nDlgHeight;
    int m_nDlgWidth;
    CChildDlgBase* m_pChildDlg = nullptr;  // owned; deleted through the toolkit's dialog list
    BOOL m_bChildDlg = FALSE;
};
