/*
 * Paints and drives one row of a menu, which may be a plain command, a check row, a separator or
 * the opener of a sub-menu. The mouse handlers and SetCheck move the row between states, and
 * DrawControl keeps one picture per state side by side and shows the one the current state picks.
 * Changes of check or state are reported to a registry shared by the items, where UncheckGroup
 * finds the group members it has to reset. A sub-menu owns itself once its window exists, so the
 * item keeps its pointer together with its window handle and asks GetSubMenu before each use.
 */
#include "ui/containers/MenuItem.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "platform/window/Input.h"
#include "platform/window/Metrics.h"
#include "platform/window/Window.h"
#include "ui/containers/DuiMenu.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiCheckGroups.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlInclude.h"

namespace {

// Its constructor runs at static initialisation and enters the class in the table, so no code here
// has to refer to the variable again.
DuiControlRegistration<CMenuItem> s_registration(DuiControlTable::Builtin);

// An ARGB value passed straight to Gdiplus::Color; the alpha is 0xFE, one step short of opaque.
constexpr DWORD kWhiteText = 0xFEFFFFFF;

// The controls beside an item: those of its dialog, popup or parent control.
const std::vector<CControlBase*>* SiblingsOf(CDuiObject* parent) {
    // The result points at the parent's live list, not a copy, so it must not be kept across a
    // change of the controls. Null means no parent, or a parent of none of the three kinds.
    if (parent == nullptr) {
        return nullptr;
    }
    if (auto* popup = dynamic_cast<CDlgPopup*>(parent)) {
        return &popup->GetControls();
    }
    if (auto* dialog = dynamic_cast<CDlgBase*>(parent)) {
        return &dialog->GetBodyControls();
    }
    if (auto* control = dynamic_cast<CControlBase*>(parent)) {
        return &control->GetControls();
    }
    return nullptr;
}

// The menu items that a check of another may change.
CDuiCheckGroups& MenuItemGroups() {
    // Left to the end of the process: controls may outlive the statics.
    static auto* groups = new CDuiCheckGroups;
    return *groups;
}

}  // namespace

CMenuItem::CMenuItem(HWND hWnd, CDuiObject* parent) : CControlBaseFont(hWnd, parent) {
    // DrawControl reads 0x1000 as vertical centring, so the text sits in the middle of the row
    // unless the value is changed later.
    m_uVAlignment = 0x1000;
}

CMenuItem::CMenuItem(HWND hWnd, CDuiObject* parent, UINT id, CRect rect, const CString& title, int leftMargin,
                     BOOL checkable)
    : CControlBaseFont(hWnd, parent, id, rect.left, rect.top, rect.right, rect.bottom, title),
      m_bSelect(checkable),
      m_nLeft(leftMargin) {
    m_uVAlignment = 0x1000;
}

CMenuItem::~CMenuItem() {
    // The registry is told about items by raw pointer and outlives them; without this a later
    // group check could reach a destroyed item.
    MenuItemGroups().Forget(this);
    if (CDuiMenu* menu = GetSubMenu()) {
        // The sub-menu must not call back into this item while it closes.
        menu->SetParent(nullptr);
        menu->CloseWindow();
    }
    m_pPopupMenu = nullptr;
}

void CMenuItem::SetParent(CDuiObject* parent) {
    CControlBaseFont::SetParent(parent);
    // Notes are made per parent and group name, so the item has to be noted again under its new
    // parent.
    NoteGroupState();
}

BOOL CMenuItem::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"menuitem") {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

HRESULT CMenuItem::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // The base class goes first, and a name reaches the tests below only when the base answers
    // E_FAIL.
    const HRESULT result = CControlBaseFont::SetAttribute(name, value, loading);
    if (result != E_FAIL) {
        return result;
    }
    if (name == L"select") {
        m_bSelect = StrToIntW(value.GetString());
        return 1;
    }
    if (name == L"separator") {
        m_bIsSeparator = StrToIntW(value.GetString());
        return 1;
    }
    if (name == L"menu") {
        m_strMenuXml = value;
        ParseDuiString(m_strMenuXml);
        return 1;
    }
    if (name == L"check") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        // A check has effect only on an enabled item that is already selectable, so "select" has
        // to be applied before "check". The exact text "true" checks the item; other non-empty
        // text, "1" included, unchecks it.
        if (m_bSelect && !m_bIsDisable) {
            const BOOL checked = value == L"true" ? TRUE : FALSE;
            const BOOL changed = checked != m_bChecked;
            m_bChecked = checked;
            m_nState = checked ? MENUITEM_STATE_PRESSED : MENUITEM_STATE_NORMAL;
            NoteGroupState();
            // The group rule and the repaint are for a real change; setting the value the item
            // already has leaves its siblings alone.
            if (changed) {
                if (!m_strGroupName.IsEmpty()) {
                    UncheckGroup();
                }
                UpdateControl(TRUE);
            }
        }
        return loading ? 1 : 0;
    }
    if (name == L"group") {
        m_strGroupName = value;
        ParseDuiString(m_strGroupName);
        // An item that is already checked must be noted under its new group name, or UncheckGroup
        // would not find it there.
        NoteGroupState();
        return 1;
    }
    if (name == L"value") {
        m_strValue = value;
        ParseDuiString(m_strValue);
        return 1;
    }
    if (name == L"crhover") {
        m_clrHover = ParseColor(value, 0);
        return 1;
    }
    if (name == L"crdisable") {
        m_clrDisable = ParseColor(value, 0);
        return 1;
    }
    if (name == L"left") {
        m_nTextLeft = ParseLayoutNumber(value);
        return 1;
    }
    return E_FAIL;
}

int CMenuItem::Load(DuiXmlNode element) {
    if (!element.IsValid() || !CControlBaseFont::Load(element)) {
        return 0;
    }
    // The children describe the sub-menu; they are not controls of the item.
    m_bIsPopup = FALSE;
    // Nodes with an empty name, such as text, are passed over. The first named child alone decides
    // whether the item has a sub-menu, and the loop ends there.
    for (DuiXmlNode child = element.FirstChild(); child.IsValid(); child = child.NextSibling()) {
        if (*child.Name() != L'\0') {
            const CDuiXmlLoad load;  // the element read counts, as every one a load reads
            m_bIsPopup = CDuiXmlLoad::TakeElement(child.Name()) ? TRUE : FALSE;
            break;
        }
    }
    if (!m_strMenuXml.IsEmpty()) {
        if (CDuiMenu* menu = GetOwnerMenu()) {
            menu->LoadXmlItems(m_strMenuXml, CString());
        }
    }
    return 1;
}

// ---- Checks and groups -----------------------------------------------------------------

int CMenuItem::SetCheck(int check) {
    // The return value is the check state after the call: 0 for an item that cannot be checked,
    // and the unchanged value for a disabled one.
    if (!m_bSelect) {
        return 0;
    }
    if (m_bIsDisable) {
        return m_bChecked;
    }
    const BOOL checked = check ? TRUE : FALSE;
    const BOOL changed = checked != m_bChecked;
    const int state = checked ? MENUITEM_STATE_PRESSED : MENUITEM_STATE_NORMAL;
    // For example, a checked item under the mouse is in the checked-hover state. SetCheck(1) then
    // changes no value, but the state goes to pressed, so the row still needs a repaint.
    const bool looks = state != m_nState;  // an item under the mouse leaves its hover look
    m_bChecked = checked;
    m_nState = state;
    NoteGroupState();
    // Any change of the value runs the group rule, unchecking included.
    if (changed && !m_strGroupName.IsEmpty()) {
        UncheckGroup();
    }
    if (changed || looks) {
        UpdateControl(TRUE);
    }
    return m_bChecked;
}

int CMenuItem::UncheckGroup() {
    const std::vector<CControlBase*>* siblings = SiblingsOf(m_pParent);
    if (siblings == nullptr) {
        return 0;
    }
    // Only an item that is checked or shows another state changes; those are
    // the noted ones.
    MenuItemGroups().VisitNoted(this, m_pParent, m_strGroupName, *siblings, [](CControlBase* control) {
        // The cast holds because only CMenuItem objects are ever noted in this registry.
        auto* item = static_cast<CMenuItem*>(control);
        // Hidden and disabled items keep their check, so a group can still hold a checked item
        // that the user cannot see or click.
        if (!item->GetVisible() || item->GetDisable()) {
            return true;
        }
        // The fields are set directly, without NoteGroupState, because the registry is being
        // walked at this moment.
        item->m_bChecked = FALSE;
        item->m_nState = MENUITEM_STATE_NORMAL;
        item->UpdateControl(TRUE);
        return false;
    });
    // 1 says that there was a list to search, not that an item was changed.
    return 1;
}

void CMenuItem::NoteGroupState() {
    // An unchecked item that merely shows hover is not plain either, so a check elsewhere in its
    // group also resets its look. Call this after each change of check, state, group, parent or
    // disabling, since UncheckGroup relies on the notes being current.
    const bool plain = !m_bChecked && m_nState == MENUITEM_STATE_NORMAL;
    MenuItemGroups().Note(this, m_pParent, m_strGroupName, !plain && !m_bIsDisable);
}

void CMenuItem::SetDisable(BOOL disabled) {
    if (disabled == m_bIsDisable) {
        return;
    }
    m_bIsDisable = disabled;
    // Disabling leaves m_bChecked alone, which is how the look comes back: a checked selectable
    // item goes to checked-disabled and, once enabled again, to pressed.
    if (disabled) {
        m_nState = (m_bSelect && m_bChecked) ? MENUITEM_STATE_CHECKED_DISABLED : MENUITEM_STATE_DISABLED;
    } else {
        m_nState = m_bChecked ? MENUITEM_STATE_PRESSED : MENUITEM_STATE_NORMAL;
    }
    NoteGroupState();
    InvalidateRect(&m_rc);
}

// ---- Settings from the menu --------------------------------------------------------------

void CMenuItem::SetLeftMargin(int left) { m_nLeft = left; }
void CMenuItem::SetFrameWidth(int width) { m_nFrameWidth = width; }
void CMenuItem::SetTextColor(const CColor& color) { m_clrText = color; }
void CMenuItem::SetHoverColor(const CColor& color) { m_clrHover = color; }

void CMenuItem::SetRowHoverImage(Gdiplus::Image* image, int width, int height) {
    // The pointer is stored as it is, so the image must stay alive for as long as this item may
    // paint.
    m_pImageHover = image;
    m_sizeHover = SIZE{width, height};
}

void CMenuItem::SetPopupArrowImage(Gdiplus::Image* image, int frameWidth, int height) {
    // The image holds two frames side by side and frameWidth is the width of one of them;
    // DrawControl takes the second for odd states.
    m_pImagePopupArrow = image;
    m_sizePopupArrow = SIZE{frameWidth, height};
}

// ---- Painting --------------------------------------------------------------------------------

int CMenuItem::FrameCount() const { return m_bIsSeparator ? 1 : (m_bSelect ? 6 : 4); }

void CMenuItem::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    if (width <= 0 || height <= 0) {
        return;
    }
    const int frames = FrameCount();
    // The frames hold only what the target shows of the row.
    DrawFrameStraightPastBudget(m_bIsSeparator ? 0 : std::clamp(m_nState, 0, frames - 1));
    if (PrepareShownFrames(dc, frames)) {
        // The image is the sub-menu arrow when the menu gives none.
        const bool imageIsArrow = m_bIsPopup && m_pImagePopupArrow == nullptr;
        int iconWidth = 0;
        const int imageWidth = m_pImage != nullptr ? static_cast<int>(m_pImage->GetWidth()) : 0;
        const int imageHeight = m_pImage != nullptr ? static_cast<int>(m_pImage->GetHeight()) : 0;
        // The icon width is one frame of the image, and the number of frames depends on the kind
        // of row. An image 96 pixels wide gives 48 as an arrow, 96 on a separator, 16 on a
        // selectable item, and 24 on a plain item with a picture count of 4. The lower bound of 1
        // prevents a division by zero.
        if (imageIsArrow) {
            iconWidth = imageWidth / 2;
        } else if (m_bIsSeparator) {
            iconWidth = imageWidth;
        } else if (m_bSelect) {
            iconWidth = imageWidth / 6;
        } else {
            iconWidth = imageWidth / std::max(1, m_nImagePicCount);
        }

        Gdiplus::FontFamily family(m_strFont.GetString());
        Gdiplus::Font font(&family, static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle, Gdiplus::UnitPixel);
        Gdiplus::StringFormat format;
        format.SetAlignment(m_uAlignment == 0x4000   ? Gdiplus::StringAlignmentCenter
                            : m_uAlignment == 0x8000 ? Gdiplus::StringAlignmentFar
                                                     : Gdiplus::StringAlignmentNear);
        format.SetLineAlignment(m_uVAlignment == 0x1000   ? Gdiplus::StringAlignmentCenter
                                : m_uVAlignment == 0x2000 ? Gdiplus::StringAlignmentFar
                                                          : Gdiplus::StringAlignmentNear);
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);

        for (int i = 0; i < frames; ++i) {
            if (!DrawsFrame(i)) {
                continue;
            }
            // Frames lie next to each other, so in a row 120 pixels wide the picture of state 2
            // starts at x = 240.
            const int x = i * width;
            CopyShownBackground(dc, i);
            SelectShownFrame(i);
            Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
            graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
            // Pressed means two things: on a plain item the button is down and the row is
            // highlighted, while on a selectable item it is the resting look of a checked row and
            // gets no highlight.
            const bool hover = i == MENUITEM_STATE_HOVER || i == MENUITEM_STATE_CHECKED_HOVER ||
                               (i == MENUITEM_STATE_PRESSED && !m_bSelect);
            if (hover) {
                // The highlight leaves the menu's frame free on both sides: with a width of 200
                // and a frame of 2 it starts at 2 and is 196 wide.
                const Gdiplus::Rect fill(x + m_nFrameWidth, 0, width - 2 * m_nFrameWidth, height);
                if (m_pImageHover != nullptr) {
                    graphics.DrawImage(m_pImageHover, fill, 0, 0, m_sizeHover.cx, m_sizeHover.cy,
                                       Gdiplus::UnitPixel);
                } else {
                    Gdiplus::SolidBrush brush(Gdiplus::Color(m_clrHover.GetColor()));
                    graphics.FillRectangle(&brush, fill);
                }
            }
            if (m_pImage != nullptr && iconWidth > 0) {
                // Centres the image vertically; one taller than the row gets a negative top and is
                // cut evenly at both ends.
                const int top = (height - imageHeight) / 2;
                if (m_bIsSeparator) {
                    // A band of the image repeated across the row; only
                    // the copies that reach into the shown part are drawn.
                    const int bandWidth = std::min(width - 2 * m_nFrameWidth, GetShownFramePart().right);
                    // Rounds the start down to a whole copy so the pattern does not shift when
                    // only part of the row is shown. With copies 10 wide and the shown part
                    // starting at 25, drawing begins at 20.
                    const int first = GetShownFramePart().left / iconWidth * iconWidth;
                    for (int left = first; left < bandWidth; left += iconWidth) {
                        // The last copy is cropped, not squeezed, because the source width shrinks
                        // with the target: a band ending at 45 leaves 5 pixels for the copy at 40.
                        const int part = std::min(iconWidth, bandWidth - left);
                        graphics.DrawImage(m_pImage, Gdiplus::Rect(x + left, top, part, imageHeight), 0, 0, part,
                                           imageHeight, Gdiplus::UnitPixel);
                    }
                } else if (imageIsArrow) {
                    // The arrow keeps 6 pixels from the right edge; even states use its first
                    // frame and odd states its second.
                    graphics.DrawImage(m_pImage,
                                       Gdiplus::Rect(x + width - iconWidth - 6, top, iconWidth, imageHeight),
                                       (i % 2) * iconWidth, 0, iconWidth, imageHeight, Gdiplus::UnitPixel);
                } else {
                    int frame = i;
                    // Centres the icon in the left margin: a margin of 30 and an icon of 16 put it
                    // 7 pixels in. A selectable item with a text offset moves it right by that
                    // offset.
                    int left = x + (m_nLeft - iconWidth) / 2;
                    if (m_bSelect) {
                        if (m_nTextLeft >= 0) {
                            left += m_nTextLeft;
                        }
                    } else if (i >= std::max(1, m_nImagePicCount)) {
                        // A plain item's image may have fewer pictures than the row has states;
                        // the states beyond them use the first picture, so a single picture serves
                        // all four.
                        frame = 0;
                    }
                    graphics.DrawImage(m_pImage, Gdiplus::Rect(left, top, iconWidth, imageHeight),
                                       frame * iconWidth, 0, iconWidth, imageHeight, Gdiplus::UnitPixel);
                }
            }
            // This arrow comes on top of the item's own icon, which was drawn above as an ordinary
            // image.
            if (m_bIsPopup && m_pImagePopupArrow != nullptr) {
                const int arrowWidth = m_sizePopupArrow.cx;
                const int arrowHeight = m_sizePopupArrow.cy;
                graphics.DrawImage(m_pImagePopupArrow,
                                   Gdiplus::Rect(x + width - arrowWidth - 6, (height - arrowHeight) / 2,
                                                 arrowWidth, arrowHeight),
                                   (i % 2) * arrowWidth, 0, arrowWidth, arrowHeight, Gdiplus::UnitPixel);
            }
            if (!m_strTitle.IsEmpty()) {
                DWORD colour = m_clrText.GetColor();
                switch (i) {
                case MENUITEM_STATE_HOVER:
                case MENUITEM_STATE_CHECKED_HOVER:
                    colour = kWhiteText;
                    break;
                case MENUITEM_STATE_PRESSED:
                    colour = m_bSelect ? m_clrText.GetColor() : kWhiteText;
                    break;
                case MENUITEM_STATE_DISABLED:
                    colour = m_clrDisable.GetColor();
                    break;
                default:
                    break;
                }
                Gdiplus::RectF text(static_cast<Gdiplus::REAL>(x + m_nLeft), 0,
                                    static_cast<Gdiplus::REAL>(width - m_nLeft), static_cast<Gdiplus::REAL>(height));
                // A negative m_nTextLeft means no offset of its own, and the text starts at the
                // menu's left margin. Otherwise the text starts at the offset, after the icon on a
                // selectable item: offset 8 and icon 16 give 24.
                if (m_nTextLeft >= 0) {
                    const int start = m_nTextLeft + (m_bSelect ? iconWidth : 0);
                    text = Gdiplus::RectF(static_cast<Gdiplus::REAL>(x + start), 0,
                                          static_cast<Gdiplus::REAL>(width - m_nTextLeft),
                                          static_cast<Gdiplus::REAL>(height));
                }
                Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
                graphics.DrawString(m_strTitle.GetString(), -1, &font, text, &format, &brush);
            }
        }
    }
    // This runs even when PrepareShownFrames asked for no drawing. The clamp keeps a state outside
    // the strip on an existing frame; a plain item has frames 0 to 3.
    DrawShownFrame(dc, m_bIsSeparator ? 0 : std::clamp(m_nState, 0, frames - 1));
}

// ---- Mouse ---------------------------------------------------------------------------------

void CMenuItem::ChangeState(int state, BOOL& changed) {
    // The flag is only ever raised here, so the caller must set it to FALSE first.
    if (state != m_nState) {
        m_nState = state;
        changed = TRUE;
    }
    NoteGroupState();  // the value may have changed with it
}

BOOL CMenuItem::OnControlMouseMove(UINT, CPoint point) {
    // While the button is held the look is frozen, so dragging off the row and back does not
    // disturb the pressed picture; the release settles it.
    if (m_bIsDisable || m_bDown) {
        return FALSE;
    }
    BOOL changed = FALSE;
    if (PtInRect(point)) {
        if (m_bSelect) {
            ChangeState(m_bChecked ? MENUITEM_STATE_CHECKED_HOVER : MENUITEM_STATE_HOVER, changed);
        } else {
            ChangeState(MENUITEM_STATE_HOVER, changed);
            // This is reached on every move over the row, and ShowSubMenu returns at once when the
            // sub-menu is already open. Selectable items never get here.
            if (m_bIsPopup) {
                ShowSubMenu();
            }
        }
    } else {
        if (CDuiMenu* subMenu = GetSubMenu()) {
            CDuiMenu* owner = GetOwnerMenu();
            CMenuItem* other = owner != nullptr ? owner->GetItemAtPoint(point) : nullptr;
            // The sub-menu closes only when the pointer is on a different item of the same menu.
            // Over a gap, or on the way into the sub-menu, it stays open.
            if (other != nullptr && other != this) {
                subMenu->CloseWindow();
                subMenu->SetAutoClose(TRUE);
                subMenu->SetForegroundWindow();
                m_pPopupMenu = nullptr;
                m_hPopupMenu = nullptr;
                owner->SetAutoClose(TRUE);
                owner->SetForegroundWindow();
            }
        }
        ChangeState((m_bSelect && m_bChecked) ? MENUITEM_STATE_PRESSED : MENUITEM_STATE_NORMAL, changed);
    }
    if (changed) {
        UpdateControl(TRUE);
    }
    return changed;
}

BOOL CMenuItem::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bIsDisable || !PtInRect(point)) {
        return FALSE;
    }
    m_bDown = TRUE;
    BOOL changed = FALSE;
    if (m_bSelect) {
        // Shows in advance what the click will do: an unchecked item takes the checked-hover look
        // although its value changes only on release.
        ChangeState(m_bChecked ? MENUITEM_STATE_HOVER : MENUITEM_STATE_CHECKED_HOVER, changed);
        if (changed) {
            UpdateControl(TRUE);
        }
        // The message carries the value from before the click, since the toggle happens in
        // OnControlLButtonUp.
        SendMessage(MSG_MENUITEM_CHECK, static_cast<WPARAM>(m_bChecked), 1);
    } else {
        ChangeState(MENUITEM_STATE_PRESSED, changed);
        if (changed) {
            UpdateControl(TRUE);
        }
        SendMessage(MSG_BUTTON_DOWN, 0, 0);
    }
    return changed;
}

BOOL CMenuItem::OnControlLButtonUp(UINT, CPoint point) {
    const BOOL wasDown = m_bDown;
    // Cleared before the disabled test, so an item disabled during a press does not stay down and
    // ignore mouse moves once it is enabled again.
    m_bDown = FALSE;
    if (m_bIsDisable) {
        return FALSE;
    }
    BOOL changed = FALSE;
    if (PtInRect(point)) {
        if (m_bSelect) {
            // Without this test, a press that began elsewhere and ended on this row would toggle
            // it.
            if (wasDown) {
                // A grouped item behaves like a radio button: a click checks it and never unchecks
                // it, and the others in the group are reset. Without a group each click flips the
                // value.
                if (!m_strGroupName.IsEmpty()) {
                    m_bChecked = TRUE;
                    UncheckGroup();
                } else {
                    m_bChecked = !m_bChecked;
                }
            }
            ChangeState(m_bChecked ? MENUITEM_STATE_CHECKED_HOVER : MENUITEM_STATE_HOVER, changed);
            if (changed) {
                UpdateControl(TRUE);
            }
        } else {
            ChangeState(MENUITEM_STATE_HOVER, changed);
            // After a press the state goes from pressed to hover, which counts as a change and
            // sends the message. A release with no press finds the row already in hover and sends
            // nothing.
            if (changed) {
                UpdateControl(TRUE);
                SendMessage(MSG_BUTTON_UP, 0, 0);
            }
        }
        return changed;
    }
    if (m_bIsPopup) {
        // ShowSubMenu switched off the owner's automatic closing; a release outside the row gives
        // it back along with the foreground.
        if (CDuiMenu* owner = GetOwnerMenu()) {
            owner->SetAutoClose(TRUE);
            owner->SetForegroundWindow();
        }
    }
    // A release outside cancels the click: the value was not touched, so the look returns to the
    // one that matches it.
    ChangeState((m_bSelect && m_bChecked) ? MENUITEM_STATE_PRESSED : MENUITEM_STATE_NORMAL, changed);
    if (changed) {
        UpdateControl(TRUE);
    }
    return changed;
}

// ---- Sub-menu ----------------------------------------------------------------------------------

CDuiMenu* CMenuItem::GetOwnerMenu() {
    // Climbs to the nearest ancestor of class "menu". For an item inside a sub-menu that is the
    // sub-menu, not the menu that opened it.
    for (CDuiObject* object = m_pParent; object != nullptr; object = object->GetParent()) {
        if (object->IsClassName(L"menu")) {
            return dynamic_cast<CDuiMenu*>(object);
        }
    }
    return nullptr;
}

// Null covers both no sub-menu and one already gone. The last test is there because Windows can
// reuse a handle value: the window may exist and yet belong to another object. The stored pointer
// is compared, not followed, until the handle has passed.
CDuiMenu* CMenuItem::GetSubMenu() const {
    // The sub-menu deletes itself with its window: the pointer is trusted only
    // while that window is still the sub-menu's.
    if (m_pPopupMenu == nullptr || m_hPopupMenu == nullptr || !::IsWindow(m_hPopupMenu) ||
        CWnd::FromHandlePermanent(m_hPopupMenu) != static_cast<CWnd*>(m_pPopupMenu)) {
        return nullptr;
    }
    return m_pPopupMenu;
}

void CMenuItem::ClearSubMenu() {
    // Only forgets the sub-menu and does not close it. Both fields go together, as GetSubMenu
    // needs both.
    m_pPopupMenu = nullptr;
    m_hPopupMenu = nullptr;
}

void CMenuItem::ShowSubMenu() {
    if (!m_bIsPopup || GetSubMenu() != nullptr) {
        return;
    }
    CDuiMenu* owner = GetOwnerMenu();
    if (owner == nullptr) {
        return;
    }
    // Ours until its window exists; a sub-menu that got none is deleted there.
    auto owned = std::make_unique<CDuiMenu>(DuiSystem::GetDefaultFont(CString()), 14, 0);
    // Automatic closing stays off while the window is created and placed, and is switched on as
    // the very last step.
    owned->SetAutoClose(FALSE);
    // Links the sub-menu to this item so that searches up the parent chain continue from it into
    // the owner menu and the dialog above.
    owned->SetParent(this);
    owned->SetRowHoverColor(m_clrHover);

    const CRect itemRect(m_rc);
    const int itemWidth = itemRect.Width();
    CWnd* ownerWnd = nullptr;
    if (IDuiDialog* dialog = GetParentDialog(TRUE)) {
        ownerWnd = CWnd::FromHandle(dialog->GetDialogHWND());
    }
    if (ownerWnd == nullptr && owner->GetSafeHwnd() != nullptr) {
        // Without a dialog above, the sub-menu shares its menu's owner window.
        ownerWnd = CWnd::FromHandle(::GetParent(owner->GetSafeHwnd()));
    }
    // The item's own XML file comes first, then the file of the owner menu; the content text is
    // used only when both names are empty.
    const CString source = !m_strMenuXml.IsEmpty() ? m_strMenuXml : owner->GetXmlFileName();
    const CString content = owner->GetXmlContent();
    const BOOL ownerAutoClose = owner->IsAutoClose();
    // Opening the sub-menu takes the activation away from the owner, which would close itself if
    // this were still on. It stays off while the sub-menu is open; the old value is put back here
    // only if creation fails.
    owner->SetAutoClose(FALSE);
    // The top right corner of the row, turned from the owner's client coordinates into screen
    // coordinates, is where the sub-menu is asked to appear.
    CPoint corner(itemRect.right, itemRect.top);
    owner->ClientToScreen(&corner);
    owned->SetItemStates(owner->GetItemStates());

    CDuiMenu* menu = CDlgPopup::GiveToWindow(std::move(owned), [&](CDuiMenu& made) -> BOOL {
        if (!source.IsEmpty()) {
            return made.LoadXmlFile(source, ownerWnd, corner.x, corner.y, MSG_POPUP_MENU, m_strName);
        }
        return !content.IsEmpty() &&
               made.LoadXmlContent(content, ownerWnd, corner.x, corner.y, MSG_POPUP_MENU, m_strName);
    });
    if (menu == nullptr) {
        // Never shown. The menu it belongs to closes on deactivation again,
        // as before.
        owner->SetAutoClose(ownerAutoClose);
        return;
    }
    CRect rc;
    menu->GetWindowRect(&rc);
    if (!source.IsEmpty()) {
        if (rc.right > GetSystemMetrics(SM_CXSCREEN)) {
            // Flips the sub-menu to the other side of the row. With a row 200 wide ending at 1850
            // and a sub-menu 150 wide on a 1920 screen, 1850 to 2000 becomes 1500 to 1650, which
            // is where the row begins.
            rc.OffsetRect(-(rc.Width() + itemWidth), 0);
        }
        if (rc.bottom > GetSystemMetrics(SM_CYSCREEN)) {
            // Lines up the bottom edges: a row at y = 1000 with height 30 puts the bottom of the
            // sub-menu at 1030.
            rc.OffsetRect(0, corner.y + itemRect.Height() - rc.bottom);
        }
    } else {
        // A sub-menu made from content text opens to the left by default. Under the one dialog
        // named below it does so only if its middle lies past the right edge of the monitor's work
        // area: left 1850 and width 160 give 1930, past 1920.
        bool toLeft = true;
        auto* dialog = dynamic_cast<CDlgBase*>(GetParentDialog(TRUE));
        if (dialog != nullptr && dialog->GetXmlFile() == L"xml\\dlg_main_lite.xml") {
            MONITORINFO info{};
            // GetMonitorInfoW fails unless the size is filled in beforehand.
            info.cbSize = sizeof(info);
            GetMonitorInfoW(MonitorFromWindow(owner->GetSafeHwnd(), MONITOR_DEFAULTTONEAREST), &info);
            toLeft = rc.left + rc.Width() / 2 > info.rcWork.right;
        }
        if (toLeft) {
            rc.OffsetRect(-(rc.Width() + itemWidth), 0);
        }
    }
    // Moved while still hidden, so the user does not see it jump from its first position.
    menu->MoveWindow(&rc);
    // Pointer and handle are stored before the window is shown, so GetSubMenu already finds the
    // sub-menu if showing it leads back into this item.
    m_pPopupMenu = menu;
    m_hPopupMenu = menu->GetSafeHwnd();
    menu->ShowWindow(SW_SHOW);
    menu->SetAutoClose(TRUE);
}
