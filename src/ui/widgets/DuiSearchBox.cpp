/*
 * Builds a one-line search field out of child controls and turns their events into a submitted
 * search. The constructor makes the parts and keeps pointers to them, with ids for matching
 * events. Loading lets a layout restyle the parts, and OnInit then pushes the stored colours, font
 * and default text into them. Child events reach OnControlEvent, which picks a handler by id and
 * afterwards passes the event to the base class. The default text sits in the edit as ordinary
 * text, so code that reads the edit must compare against it to tell it from input.
 */
#include "ui/widgets/DuiSearchBox.h"

#include "platform/string/Numeric.h"
#include "platform/window/Input.h"
#include "ui/controls/DuiButton.h"
#include "ui/controls/DuiEdit.h"
#include "ui/controls/Rectangle.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/widgets/WidgetColorText.h"

namespace {

DuiControlRegistration<CDuiSearchBox> g_searchBoxSlot(DuiControlTable::Application);

// Returns null when the factory makes no control for the tag. The constructor then leaves that
// part out and its pointer stays null.
CControlBase* MakePart(const wchar_t* tag, HWND hWnd, CDuiObject* parent, const wchar_t* name,
                       const wchar_t* pos) {
    CControlBase* part = DuiSystem::CreateControlByName(tag, hWnd, parent);
    if (part != nullptr) {
        part->SetAttribute(L"name", name, TRUE);
        part->SetPosText(pos);
    }
    return part;
}

// Six hexadecimal digits RRGGBB, two per component even below 16.
CString RgbText(Gdiplus::ARGB colour) {
    CString text;
    // The alpha byte is dropped: 0xFF0A1B05 gives "0A1B05".
    text.Format(L"%02X%02X%02X", static_cast<unsigned>((colour >> 16) & 0xFF),
                static_cast<unsigned>((colour >> 8) & 0xFF), static_cast<unsigned>(colour & 0xFF));
    return text;
}

}  // namespace

// A pointer can stay null although its control is in the child list: dynamic_cast yields null for
// a control of another type, yet AddControl still runs. Later code therefore tests the pointers
// before using them.
CDuiSearchBox::CDuiSearchBox(HWND hWnd, CDuiObject* parent) : CControlBaseFont(hWnd, parent) {
    if (CControlBase* part = MakePart(L"rect", hWnd, this, L"search_box.bk", L"0,0,-0,-0")) {
        part->SetAttribute(L"response", L"0", TRUE);
        part->SetAttribute(L"frame-width", L"1", TRUE);
        m_pBackground = dynamic_cast<CRectangle*>(part);
        m_uBackgroundId = static_cast<UINT>(part->GetID());
        AddControl(part);
    }
    // The right edge at -79 is also the left edge of the cancel button below, so the two positions
    // must be changed together.
    if (CControlBase* part = MakePart(L"edit", hWnd, this, L"search_box.edit", L"%3.3,0,-79,-0")) {
        part->SetAttribute(L"duimsg", L"keydown|keyup|edittextchange|focuschange", TRUE);
        m_pEdit = dynamic_cast<CDuiEdit*>(part);
        m_uEditId = static_cast<UINT>(part->GetID());
        AddControl(part);
    }
    if (CControlBase* part = MakePart(L"button", hWnd, this, L"search_box.cancel_btn", L"-79,%38,-65,%63")) {
        part->SetAttribute(L"skin", L"IDB_ICON_CLOSE", TRUE);
        part->SetAttribute(L"showfocus", L"0", TRUE);
        part->SetAttribute(L"img_frame_side", L"0", TRUE);
        // Hidden until UpdateCancelButton finds text other than the default in the edit.
        part->SetVisible(FALSE);
        m_pCancelButton = part;
        m_uCancelButtonId = static_cast<UINT>(part->GetID());
        AddControl(part);
    }
    if (CControlBase* part = MakePart(L"rect", hWnd, this, L"search_box.divide", L"-49,%32,-48,%68")) {
        part->SetAttribute(L"response", L"0", TRUE);
        m_pDivider = dynamic_cast<CRectangle*>(part);
        AddControl(part);
    }
    if (CControlBase* part = MakePart(L"button", hWnd, this, L"search_box.search_btn", L"-32,%38,-17,%63")) {
        part->SetAttribute(L"skin", L"IDB_BT_SEARCH", TRUE);
        part->SetAttribute(L"showfocus", L"0", TRUE);
        part->SetAttribute(L"img_frame_side", L"0", TRUE);
        m_pSearchButton = part;
        m_uSearchButtonId = static_cast<UINT>(part->GetID());
        AddControl(part);
    }
}

CDuiSearchBox::~CDuiSearchBox() = default;

BOOL CDuiSearchBox::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"search_box") {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

LRESULT CDuiSearchBox::OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) {
    return OnControlEvent(childId, message, wParam, lParam);
}

// An update reported by a child is answered by updating the whole box; the rectangle and the child
// are ignored.
int CDuiSearchBox::OnControlUpdate(int, int, int, int, BOOL, CControlBase*) {
    UpdateControl(TRUE);
    return 0;
}

// The base class sees an attribute first, and E_FAIL from it leaves the name open for the box's
// own list. A handled name returns 1, an unknown one E_FAIL, which lets a derived class go on with
// its own names.
HRESULT CDuiSearchBox::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT result = CControlBaseFont::SetAttribute(name, value, loading);
    // Tested before the result, because the name must be kept for the edit even when the base
    // class has accepted it. OnInit passes it on.
    if (name == L"font") {
        m_strFontName = value;
        ParseDuiString(m_strFontName);
        return result != E_FAIL ? result : 1;
    }
    if (result != E_FAIL) {
        return result;
    }
    if (name == L"crframe") {
        m_clrFrame = ParseColor(value, 0xFF000000).GetColor();
    } else if (name == L"crback") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        m_clrBack = ParseColor(value, 0xFF000000).GetColor();
        // Before loading has finished the colour is only stored and OnInit applies it. After that
        // the edit has to be told at once.
        if (m_bLoaded && m_pEdit != nullptr) {
            m_pEdit->SetBackColor(m_clrBack);
        }
    } else if (name == L"crtext") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        m_clrText = ParseColor(value, 0xFF000000).GetColor();
        if (m_bLoaded && m_pEdit != nullptr) {
            m_pEdit->SetAttribute(L"crtext", ArgbText(m_clrText), FALSE);
            m_pEdit->UpdateControl(TRUE);
        }
    } else if (name == L"default_txt") {
        m_strDefaultText = value;
        ParseDuiString(m_strDefaultText);
    } else if (name == L"auto_search") {
        // StrToIntW gives 0 for text that is no number, and 0 does not mean off: AutoSearch stops
        // only at -1.
        m_nAutoSearch = StrToIntW(value.GetString());
    } else if (name == L"cancelbtn") {
        // "1" and "true" turn the button on. "TRUE" turns it off, since it parses to 0 and the
        // comparison is case-sensitive.
        m_bCancelButton = (StrToIntW(value.GetString()) > 0 || value == L"true") ? TRUE : FALSE;
    } else {
        return E_FAIL;
    }
    return 1;
}

// Names are compared as they stand at the time of the call, so a part that a derived class has
// renamed is found under its new name.
CControlBase* CDuiSearchBox::FindPart(const CString& name) {
    for (CControlBase* part : {static_cast<CControlBase*>(m_pBackground), static_cast<CControlBase*>(m_pEdit),
                               m_pCancelButton, static_cast<CControlBase*>(m_pDivider), m_pSearchButton}) {
        if (part != nullptr && part->GetName() == name) {
            return part;
        }
    }
    return nullptr;
}

int CDuiSearchBox::Load(DuiXmlNode element) {
    if (!element.IsValid()) {
        return FALSE;
    }
    DuiSystem::ForEachXmlChild(element, [this](DuiXmlNode child) {
        // A layout child named like a part restyles that part instead of adding a second control.
        // Other children are created by tag and added to the box; a tag the factory does not make
        // is skipped.
        if (CControlBase* part = FindPart(child.Attribute(L"name").Value())) {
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
    const int result = CControlBaseFont::Load(element);
    // Set last, so that colours arriving during the load are stored and not yet sent to the edit.
    m_bLoaded = true;
    return result;
}

int CDuiSearchBox::OnInit() {
    if (m_pBackground != nullptr) {
        m_pBackground->SetAttribute(L"color", ArgbText(m_clrBack), FALSE);
        m_pBackground->SetFrameColor(ArgbText(m_clrFrame), FALSE);
    }
    // The child list owns the button, so the pointer must be cleared along with the removal.
    // UpdateCancelButton and OnControlEvent then skip it.
    if (!m_bCancelButton && m_pCancelButton != nullptr) {
        RemoveControl(m_pCancelButton);
        m_pCancelButton = nullptr;
        m_uCancelButtonId = 0;
    }
    if (m_pEdit != nullptr) {
        m_pEdit->SetAttribute(L"crtext", ArgbText(m_clrText), FALSE);
        m_pEdit->SetAttribute(L"crback", RgbText(m_clrBack), FALSE);
        SetEditText(m_strDefaultText);
        if (!m_strFontName.IsEmpty()) {
            m_pEdit->SetAttribute(L"font", m_strFontName, FALSE);
        }
    }
    if (m_pDivider != nullptr) {
        m_pDivider->SetAttribute(L"color", ArgbText(m_clrFrame), FALSE);
    }
    OnPositionChange();
    return TRUE;
}

// ---- Events ------------------------------------------------------------------------------------

void CDuiSearchBox::CallHandlerOf(CControlBase* child, UINT message, WPARAM wParam, LPARAM lParam) {
    if (child != nullptr) {
        child->CallDuiHandler(message, wParam, lParam);
    }
}

// The pointer is tested before the id because the id of an absent part is 0, which must not match
// an event carrying id 0. The handlers called here are virtual, so a derived box receives edit
// events through this same path.
LRESULT CDuiSearchBox::OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pEdit != nullptr && id == m_uEditId) {
        OnEditMessage(message, wParam, lParam);
    } else if (m_pCancelButton != nullptr && id == m_uCancelButtonId) {
        OnCancelMessage(message, wParam, lParam);
    } else if (m_pSearchButton != nullptr && id == m_uSearchButtonId) {
        if (message == MSG_BUTTON_UP) {
            SubmitSearch();
        }
        CallHandlerOf(m_pSearchButton, message, wParam, lParam);
    }
    return CControlBaseFont::OnControlEvent(id, message, wParam, lParam);
}

void CDuiSearchBox::OnEditMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_EDIT_MOUSE:
            // A click empties the edit only while it shows the default text, so typed input
            // survives.
            if (!m_strDefaultText.IsEmpty() && GetEditText() == m_strDefaultText) {
                SetEditText(CString());
            }
            break;
        case MSG_KEY_DOWN:
            if (wParam == VK_RETURN) {
                // An empty edit gets its default text back first. The submitted text is empty
                // either way, since GetSearchText maps the default text to an empty string.
                RestoreDefaultText();
                SubmitSearch();
            }
            break;
        case MSG_FOCUS_CHANGE:
            if (wParam == 0) {
                RestoreDefaultText();
            }
            break;
        case MSG_EDIT_TEXT_CHANGE:
            AutoSearch();
            UpdateCancelButton();
            break;
        default:
            break;
    }
    CallHandlerOf(m_pEdit, message, wParam, lParam);
}

void CDuiSearchBox::OnCancelMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MSG_BUTTON_UP) {
        SetEditText(CString());
        // The button goes back to its normal look, not the hover look of the click.
        if (auto* cancel = dynamic_cast<CDuiButton*>(m_pCancelButton)) {
            cancel->SetButtonState(enBSNormal);
        }
        // Hides the button, as the edit is now empty.
        UpdateCancelButton();
    }
    CallHandlerOf(m_pCancelButton, message, wParam, lParam);
}

// ---- Text and submitting -----------------------------------------------------------------------

CString CDuiSearchBox::GetEditText() {
    return m_pEdit != nullptr ? m_pEdit->GetTitle() : CString();
}

void CDuiSearchBox::SetEditText(const CString& text) {
    if (m_pEdit != nullptr) {
        m_pEdit->SetTitle(text);
        m_pEdit->UpdateControl(TRUE);
    }
}

// Input that happens to equal the default text also counts as empty.
CString CDuiSearchBox::GetSearchText() {
    const CString text = GetEditText();
    return text == m_strDefaultText ? CString() : text;
}

// The title goes to the edit alone; the base class is not told.
void CDuiSearchBox::SetTitle(const CString& title) {
    SetEditText(title);
}

HRESULT CDuiSearchBox::SetFontByName(const CString& fontName, BOOL loading) {
    m_strFontName = fontName;
    return CControlBaseFont::SetFontByName(fontName, loading);
}

void CDuiSearchBox::RestoreDefaultText() {
    if (GetEditText().IsEmpty()) {
        SetEditText(m_strDefaultText);
    }
}

// Submits on a text change once the text is long enough. With auto_search 2, "a" does nothing
// while "ab" and each longer text submit.
void CDuiSearchBox::AutoSearch() {
    if (m_nAutoSearch == -1) {
        return;
    }
    const CString text = GetEditText();
    if (text != m_strDefaultText && text.GetLength() >= m_nAutoSearch) {
        SubmitSearch();
    }
}

void CDuiSearchBox::UpdateCancelButton() {
    if (m_pCancelButton == nullptr) {
        return;
    }
    const CString text = GetEditText();
    m_pCancelButton->SetControlVisible(!text.IsEmpty() && text != m_strDefaultText);
}

// The local string keeps the buffer behind lParam alive until the handlers return, so a handler
// that needs the text later must copy it. An empty search is reported too, and the edit keeps its
// text.
void CDuiSearchBox::SubmitSearch() {
    const CString text = GetSearchText();
    CallDuiHandler(MSG_SEARCH_SUBMIT, 0, reinterpret_cast<LPARAM>(text.GetString()));
}
