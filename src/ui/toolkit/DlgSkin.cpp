/*
 * Turns clicks in the skin chooser into a page switch or a notice to the owner, telling the
 * controls apart by their layout names. m_bImage both records the page and guards the switch: a
 * page button acts only while the other page is shown. That guard matters because the marker moves
 * relative to where it stands, so a repeated click must not reach MoveMarker.
 */
#include "ui/toolkit/DlgSkin.h"

#include "ui/toolkit/Dpi.h"

namespace {

// The page buttons sit this far apart in the layout (96-DPI pixels).
constexpr int kPageButtonStep = 40;

}  // namespace

CDlgSkin::CDlgSkin() = default;

CDlgSkin::~CDlgSkin() = default;

LRESULT CDlgSkin::OnControlEventById(UINT id, UINT message, WPARAM, LPARAM lParam) {
    CControlBase* control = GetControlById(id);
    if (control == nullptr) {
        return 0;
    }
    const CString& name = control->GetName();
    if (name == L"skin.button.image" && message == MSG_BUTTON_UP && !m_bImage) {
        ShowImagePage();
    } else if (name == L"skin.button.color" && message == MSG_BUTTON_UP && m_bImage) {
        ShowColorPage();
    } else if ((name == L"skin.box.color" || name == L"skin.box.image") && message == MSG_BUTTON_DOWN) {
        SendMessageToParent(m_uMessageID, SKIN_NOTICE_CHOSEN, lParam);
    } else if (name == L"skin.button.customize" && message == MSG_BUTTON_DOWN) {
        PostMessageToParent(m_uMessageID, SKIN_NOTICE_CUSTOMISE, lParam);
    }
    return 0;
}

void CDlgSkin::ShowImagePage() {
    m_bImage = TRUE;
    MoveMarker(-kPageButtonStep);
    SetControlVisible(GetControl(L"skin.box.color"), FALSE);
    SetControlVisible(GetControl(L"skin.box.image"), TRUE);
}

void CDlgSkin::ShowColorPage() {
    m_bImage = FALSE;
    MoveMarker(kPageButtonStep);
    SetControlVisible(GetControl(L"skin.box.image"), FALSE);
    SetControlVisible(GetControl(L"skin.box.color"), TRUE);
}

void CDlgSkin::MoveMarker(int step) {
    CControlBase* marker = GetControl(L"skin.pic.select");
    if (marker == nullptr) {
        return;
    }
    // The buttons' places were scaled with the layout; so is the step.
    DpiScale(step);
    CRect rect(marker->GetRect());
    // At 144 DPI a step of 40 becomes 60. Scaling rounds halves away from zero, so -40 gives -60
    // and a switch there and back ends where it began.
    rect.OffsetRect(step, 0);
    SetControlRect(marker, rect);
}
