#pragma once
// CDuiRadioButton ("radiobtn"): a radio button, an image cell at the left
// and the title beside it, with the six cached looks of the check box.
// Checking one unchecks the visible, enabled radio buttons of the same
// "group" text among its siblings (the children of its parent). The cell
// comes from the control image or from a built-in skin ("custom_skin"
// "default_skin": a round mark; "round_rectangle_skin": a rounded button
// with the title drawn inside). A mouse check reports a click (2); Space
// or the shortcut reports a check change (4), even on a disabled button.
// UI thread only.

#include <cstdint>

#include "ui/controls/CheckButtonState.h"
#include "ui/toolkit/ControlBaseFont.h"

class CDuiRadioButton : public CControlBaseFont {
public:
    CDuiRadioButton(HWND hWnd, CDuiObject* parent);
    ~CDuiRadioButton() override;

    static LPCTSTR GetClassNameStatic() { return L"radiobtn"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"radiobtn"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void SetParent(CDuiObject* parent) override;

    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetDisable(BOOL disabled) override;
    BOOL SetControlFocus(BOOL focus) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override;
    void RefreshSkin() override;

    // A disabled control keeps its value; a change unchecks the group.
    // Answers the value it now has.
    BOOL SetCheck(BOOL checked);
    BOOL GetCheck() const { return m_state.m_bChecked; }
    // Unchecks the other visible, enabled members of the group among the
    // siblings; false without a parent.
    BOOL UncheckGroup();
    const CString& GetGroup() const { return m_strGroup; }
    const CString& GetValue() const { return m_strValue; }
    int GetFrameIndex() const { return m_state.m_nFrameIndex; }

protected:
    void ApplySkin();
    // A 150 x 25 image of six round marks.
    void DrawDefaultSkin();
    // Six rounded buttons of the control's "width" x "height" with the title,
    // charged to the window; drawn again for the frames when the window let
    // go of it (kept while it has room, else for that drawing only), from
    // what it was drawn from then: a title, font or size changed since shows
    // only when the skin is applied again.
    void DrawRoundRectSkin();
    void MakeRoundRectSkin();
    void KeepRoundRectSkin(std::int64_t shownPixels, bool pinned);
    void DropRoundRectSkin();
    void TakeSkin(Gdiplus::Image* skin, int cellWidth, int cellHeight);
    // Called on another member of the group; whether it is still not plain.
    bool UncheckByGroup();
    // After a change of the value, the look, the enabled state, the group or
    // the parent: a member that a check of another may change is noted
    // with its group, so that the check visits it alone.
    void NoteGroupState();

    CCheckButtonState m_state{*this};
    CString m_strGroup;
    CString m_strValue;
    BOOL m_bTitleInSkin = FALSE;
    CDrawingBudget::Kept m_keptSkin;
    bool m_bSkinDue = false;  // the round skin was let go of; drawn with the frames
    // What the round skin was drawn from when it was applied.
    struct RoundRectSkinSource {
        CString title;
        CString font;
        int fontSize = 0;
        int fontStyle = 0;
        int align = 0;
        int valign = 0;
        Gdiplus::ARGB text = 0;
        Gdiplus::ARGB normal = 0;  // the buttons' colours, checked or not
        Gdiplus::ARGB active = 0;
        int cellWidth = 0;
        int cellHeight = 0;
    };
    RoundRectSkinSource m_roundSkinSource;
};
