/*
 * Combines a background rectangle, a combo box and an arrow into one control and keeps their
 * colours and the arrow in step with the mouse and the drop-down list. The constructor creates the
 * parts, Load lets the layout restyle them and records the resulting colours as the normal ones,
 * and mouse moves switch between those and the hover colour. Child messages pass from OnMessage to
 * OnControlEvent, which routes them by control id. The arrow follows the combo box's popup state,
 * read again after its mouse messages and from a handler that the destructor detaches.
 */
#include "ui/widgets/DuiOptComboBox.h"

#include "ui/containers/DuiComboBox.h"
#include "ui/controls/Rectangle.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/widgets/DuiArrow.h"
#include "ui/widgets/WidgetColorText.h"

namespace {

DuiControlRegistration<CDuiOptComboBox> g_optComboBoxSlot(DuiControlTable::Application);

constexpr const wchar_t* kBackgroundName = L"opt_combo.bk";
constexpr const wchar_t* kComboName = L"opt_combo.combo";
constexpr const wchar_t* kArrowName = L"opt_combo.arrow";

// Returns the part configured but not yet added: the caller does its typed setup first and then
// calls AddControl. Null means the factory made no control for the tag.
CControlBase* MakePart(const wchar_t* tag, HWND hWnd, CDuiObject* parent, const wchar_t* name,
                       const wchar_t* pos,
                       std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> settings) {
    CControlBase* part = DuiSystem::CreateControlByName(tag, hWnd, parent);
    if (part == nullptr) {
        return nullptr;
    }
    part->SetAttribute(L"name", name, TRUE);
    part->SetPosText(pos);
    for (const auto& [key, value] : settings) {
        part->SetAttribute(key, value, TRUE);
    }
    return part;
}

}  // namespace

CDuiOptComboBox::CDuiOptComboBox(HWND hWnd, CDuiObject* parent) : CControlBaseFont(hWnd, parent) {
    if (CControlBase* part = MakePart(
            L"rect", hWnd, this, kBackgroundName, L"0,0,-0,-0",
            {{L"frame-width", L"2"}, {L"color", L"1a2125"}, {L"round", L"1"}, {L"round-radius", L"5"}})) {
        m_pBackground = dynamic_cast<CRectangle*>(part);
        if (m_pBackground != nullptr) {
            // Keep equal to the initial m_clrShownFrame, 0xFF596166, which Load takes as the
            // normal frame colour when the layout names none. The arrow's E1E1E1 below pairs with
            // m_clrShownArrow in the same way.
            m_pBackground->SetFrameColor(L"596166", TRUE);
        }
        AddControl(part);
    }
    if (CControlBase* part = MakePart(L"combobox", hWnd, this, kComboName, L"1,0,-1,-0",
                                      {{L"crback", L"1a2125"},
                                       {L"crtext", L"FFFFFF"},
                                       {L"clrlist", L"2C3235"},
                                       {L"value", L"local"},
                                       {L"font", L"bold"},
                                       {L"list-height", L"120"}})) {
        m_pComboBox = dynamic_cast<CDuiComboBox*>(part);
        if (m_pComboBox != nullptr) {
            m_pComboBox->SetDropListClosedHandler([this] { OnDropListClosed(); });
        }
        AddControl(part);
    }
    // Lies over the right end of the combo box: in a box 200 wide the arrow covers 170 to 195,
    // inside the combo box's 1 to 199. PressOnArrow passes presses there to the combo box.
    if (CControlBase* part = MakePart(L"arrow", hWnd, this, kArrowName, L"-30,0,-5,-0",
                                      {{L"color", L"E1E1E1"}, {L"direction", L"down"}, {L"size", L"mini"}})) {
        m_pArrow = dynamic_cast<CDuiArrow*>(part);
        AddControl(part);
    }
}

CDuiOptComboBox::~CDuiOptComboBox() {
    // The handler captured this, and the child list that owns the combo box belongs to the base
    // class, so it outlives this body. Clearing the handler keeps a list that closes during the
    // later teardown from calling into a destroyed box.
    if (m_pComboBox != nullptr) {
        m_pComboBox->SetDropListClosedHandler(nullptr);
    }
}

BOOL CDuiOptComboBox::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"optcombobox") {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

LRESULT CDuiOptComboBox::OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) {
    return OnControlEvent(childId, message, wParam, lParam);
}

int CDuiOptComboBox::OnControlUpdate(int, int, int, int, BOOL, CControlBase*) {
    // Reports the whole box, whichever child or area the update came from.
    return ReportChildArea(m_rc);
}

HRESULT CDuiOptComboBox::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT result = CControlBaseFont::SetAttribute(name, value, loading);
    if (result != E_FAIL) {
        return result;
    }
    if (name == L"crhover") {
        // An empty value is refused and the old hover colour stays. A new colour shows at the next
        // change of hover state, since nothing is repainted here.
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        m_clrHover = ParseColor(value, 0).GetColor();
        return 1;
    }
    return E_FAIL;
}

int CDuiOptComboBox::Load(DuiXmlNode element) {
    if (!element.IsValid()) {
        return FALSE;
    }
    DuiSystem::ForEachXmlChild(element, [this](DuiXmlNode child) {
        const CString name = child.Attribute(L"name").Value();
        CControlBase* part = nullptr;
        if (name == kBackgroundName) {
            part = m_pBackground;
            const CString frame = child.Attribute(L"crframe").Value();
            if (!frame.IsEmpty()) {
                m_clrShownFrame = ParseColor(frame, 0).GetColor();
            }
        } else if (name == kComboName) {
            part = m_pComboBox;
        } else if (name == kArrowName) {
            part = m_pArrow;
            const CString colour = child.Attribute(L"color").Value();
            if (!colour.IsEmpty()) {
                m_clrShownArrow = ParseColor(colour, 0xFF000000).GetColor();
            }
        }
        // A node that names a part which was never created falls through and becomes an ordinary
        // new child.
        if (part != nullptr) {
            part->Load(child);
            return;
        }
        CControlBase* control = DuiSystem::CreateControlByName(child.Name(), m_hWnd, this);
        if (control == nullptr) {
            return;
        }
        control->Load(child);
        AddControl(control);
    });
    // Taken after the children have loaded, so leaving the box restores the layout's colours
    // instead of the opaque black the normal fields start with. Without crframe in the layout the
    // normal frame becomes 0xFF596166. The shown fields hold normal colours only while the box is
    // not hovered.
    m_clrNormalFrame = m_clrShownFrame;
    m_clrNormalArrow = m_clrShownArrow;
    if (m_pComboBox != nullptr) {
        m_clrNormalText = m_pComboBox->GetTextColor().GetColor();
    }
    return CControlBaseFont::Load(element);
}

int CDuiOptComboBox::OnInit() {
    OnPositionChange();
    return TRUE;
}

// ---- Arrow and hover ---------------------------------------------------------------------------

void CDuiOptComboBox::UpdateArrowDirection() {
    if (m_pArrow == nullptr) {
        return;
    }
    // The popup list's existence is the only sign of an open list, so a caller reporting a close
    // must come after that pointer has gone null, or the arrow stays up.
    const bool open = m_pComboBox != nullptr && m_pComboBox->GetPopupList() != nullptr;
    m_pArrow->SetAttribute(L"direction", open ? L"up" : L"down", FALSE);
    m_pArrow->SetUpdate(FALSE);
    const CRect arrow(m_pArrow->GetRect());
    m_pArrow->InvalidateRect(&arrow, FALSE);
}

void CDuiOptComboBox::OnDropListClosed() {
    UpdateArrowDirection();
}

bool CDuiOptComboBox::PressOnArrow(CPoint point) {
    if (m_pArrow == nullptr || m_pComboBox == nullptr || !CRect(m_pArrow->GetRect()).PtInRect(point)) {
        return false;
    }
    // The same message and parameters that OnControlEvent answers by refreshing the arrow. Both
    // callers ignore the result and go on handling the press.
    m_pComboBox->SendMessage(MSG_EDIT_MOUSE, 1, 1);
    return true;
}

BOOL CDuiOptComboBox::OnLButtonDown(UINT flags, CPoint point) {
    PressOnArrow(point);
    return CControlBaseFont::OnLButtonDown(flags, point);
}

BOOL CDuiOptComboBox::OnControlLButtonDown(UINT, CPoint point) {
    PressOnArrow(point);
    return TRUE;
}

BOOL CDuiOptComboBox::OnControlMouseMove(UINT, CPoint point) {
    const BOOL before = m_bHover;
    if (!CRect(m_rc).PtInRect(point)) {
        m_bHover = FALSE;
    } else {
        // A point inside the box but on no child leaves the hover state as it was; only leaving
        // the box clears it. Children added by the layout count as well.
        for (CControlBase* child : m_vecControl) {
            if (CRect(child->GetRect()).PtInRect(point)) {
                m_bHover = TRUE;
                break;
            }
        }
    }
    // Only a change of state recolours the parts, so moves within the box cost no repaint.
    if (m_bHover == before) {
        return FALSE;
    }
    ApplyHoverColors();
    return TRUE;
}

void CDuiOptComboBox::ApplyHoverColors() {
    m_clrShownFrame = m_bHover ? m_clrHover : m_clrNormalFrame;
    m_clrShownArrow = m_bHover ? m_clrHover : m_clrNormalArrow;
    const Gdiplus::ARGB text = m_bHover ? m_clrHover : m_clrNormalText;
    if (m_pBackground != nullptr) {
        // The setters of the rectangle and the arrow take text, so the stored number is turned
        // back into a colour string.
        m_pBackground->SetFrameColor(ArgbText(m_clrShownFrame), FALSE);
        m_pBackground->SetUpdate(FALSE);
        const CRect background(m_pBackground->GetRect());
        m_pBackground->InvalidateRect(&background, FALSE);
    }
    if (m_pArrow != nullptr) {
        m_pArrow->SetAttribute(L"color", ArgbText(m_clrShownArrow), FALSE);
        // Called for its repaint: it marks the arrow for update and invalidates its rectangle,
        // which also brings the new colour to the screen.
        UpdateArrowDirection();
    }
    if (m_pComboBox != nullptr) {
        m_pComboBox->GetTextColor() = CColor(static_cast<DWORD>(text));
        m_pComboBox->UpdateControl(TRUE);
    }
}

// ---- Events and state --------------------------------------------------------------------------

LRESULT CDuiOptComboBox::OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pComboBox != nullptr && id == static_cast<UINT>(m_pComboBox->GetID())) {
        // The combo box handles the message before the arrow is refreshed, so the popup state read
        // there is the one after the press. The part's result is dropped, and the base class gets
        // every message too.
        m_pComboBox->OnControlEvent(id, message, wParam, lParam);
        if (message == MSG_EDIT_MOUSE && (wParam == 1 || wParam == 2) && lParam == 1) {
            UpdateArrowDirection();
        }
    } else if (m_pBackground != nullptr && id == static_cast<UINT>(m_pBackground->GetID())) {
        m_pBackground->OnControlEvent(id, message, wParam, lParam);
    } else if (m_pArrow != nullptr && id == static_cast<UINT>(m_pArrow->GetID())) {
        m_pArrow->OnControlEvent(id, message, wParam, lParam);
    }
    return CControlBaseFont::OnControlEvent(id, message, wParam, lParam);
}

void CDuiOptComboBox::SaveState(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator) {
    // The box adds no state of its own: the combo box writes straight into the given value, and
    // LoadState hands the same value back to it.
    if (m_pComboBox != nullptr) {
        m_pComboBox->SaveState(value, allocator);
    }
}

void CDuiOptComboBox::LoadState(const rapidjson::Value& value) {
    if (m_pComboBox != nullptr) {
        m_pComboBox->LoadState(value);
    }
}
