#pragma once
// CDlgSkin: the skin chooser that a dialog's title-bar button "button.skin"
// opens. Two pages, pictures and colours, switched by two page buttons with
// a marker under the current one. A choice in either box is sent to the
// owner window (the dialog) with the popup's message id and wParam 1001; the
// "customise" button posts wParam 1002 so the owner can ask for a file. The
// chooser stays open after a choice and closes as any popup does. UI thread
// only; it deletes itself when its window is gone.

#include "ui/toolkit/DlgPopup.h"

// wParam of the chooser's messages to its owner.
enum SkinChooserNotice : WPARAM {
    SKIN_NOTICE_CHOSEN = 1001,     // lParam: the box's choice record
    SKIN_NOTICE_CUSTOMISE = 1002,  // lParam: the customise button's event lParam
};

class CDlgSkin : public CDlgPopup {
public:
    CDlgSkin();
    ~CDlgSkin() override;

    LRESULT OnControlEventById(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override;

    BOOL IsImagePageShown() const { return m_bImage; }

private:
    void ShowImagePage();
    void ShowColorPage();
    // Moves "skin.pic.select" sideways by `step` pixels.
    void MoveMarker(int step);

    BOOL m_bImage = TRUE;  // the picture page is shown
};
