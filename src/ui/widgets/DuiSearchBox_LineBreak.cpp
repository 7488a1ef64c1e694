/*
 * Turns the search box into a message input that grows upwards line by line, counts its characters
 * and refuses to send when the count is over a limit. The constructor swaps the plain edit for a
 * scrolling one, and OnInit records the starting position that growing and resetting work from, so
 * it must run before either. A text change first resizes the box and then recounts, and the count
 * sets the error state. That state decides the outline, the look of the parts and whether
 * SubmitSearch sends. Two small hint windows open and close as the mouse enters and leaves their
 * anchors.
 */
#include "ui/widgets/DuiSearchBox_LineBreak.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/string/Encoding.h"
#include "platform/window/EditControl.h"
#include "platform/window/Input.h"
#include "platform/window/Metrics.h"
#include "platform/window/Window.h"
#include "ui/controls/DuiScrollEdit.h"
#include "ui/controls/Rectangle.h"
#include "ui/controls/VornelEdit4Dui.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiPosItem.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

DuiControlRegistration<CDuiSearchBox_LineBreak> g_chatBoxSlot(DuiControlTable::Application);

constexpr const wchar_t* kCounterName = L"chat_box.chars_cnt";
constexpr const wchar_t* kErrorButtonName = L"chat_box.error_btn";

// Indexed by OutlineState, so the order here and in the enum must stay the same. A new state also
// needs the range test in SetOutlineState widened.
const wchar_t* const kOutlineTokens[] = {L"key:外框 Outline/Outline_2", L"key:外框 Outline/Hover",
                                         L"key:外框 Outline/Outline_4", L"key:錯誤 Error/Default"};

enum OutlineState { OutlineNormal = 0, OutlineHover = 1, OutlineFocus = 2, OutlineError = 3 };

// The comma-separated items of a "pos" text, trimmed.
std::vector<CString> PosItems(const CString& pos) {
    // Empty items are kept: "1,2," gives three items and an empty text gives one. Callers test for
    // exactly four before they index.
    std::vector<CString> items;
    int start = 0;
    while (start <= pos.GetLength()) {
        int comma = pos.Find(L',', start);
        if (comma < 0) {
            comma = pos.GetLength();
        }
        CString item = pos.Mid(start, comma - start);
        item.Trim();
        items.push_back(item);
        start = comma + 1;
    }
    return items;
}

int PosNumber(const CString& item) {
    return ParseLayoutNumber(item);
}

// Works on its own copy, so the caller's text keeps its blanks. Tabs are not removed and therefore
// count as characters.
CString StripBlanks(CString text) {
    text.Remove(L' ');
    text.Remove(L'\r');
    text.Remove(L'\n');
    return text;
}

}  // namespace

// The base constructor has already built the search-box parts. They are renamed here because
// FindPart compares current names, and a chat layout uses the chat_box names.
CDuiSearchBox_LineBreak::CDuiSearchBox_LineBreak(HWND hWnd, CDuiObject* parent)
    : CDuiSearchBox(hWnd, parent) {
    if (m_pBackground != nullptr) {
        m_pBackground->SetAttribute(L"name", L"chat_box.bk", TRUE);
    }
    // The pointer and id are cleared at once, so that no stale edit remains if the scrolling one
    // cannot be created.
    if (m_pEdit != nullptr) {
        RemoveControl(m_pEdit);
        m_pEdit = nullptr;
        m_uEditId = 0;
    }
    if (CControlBase* part = DuiSystem::CreateControlByName(L"scrolledit", hWnd, this)) {
        part->SetAttribute(L"name", L"chat_box.edit", TRUE);
        part->SetPosText(L"%3.3,0,-79,-0");
        part->SetAttribute(L"duimsg", L"keydown|keyup|edittextchange|focuschange", TRUE);
        m_pEdit = dynamic_cast<CDuiEdit*>(part);
        // Events are routed by this id, so it must be that of the new edit.
        m_uEditId = static_cast<UINT>(part->GetID());
        AddControl(part);
    }
    if (m_pDivider != nullptr) {
        m_pDivider->SetAttribute(L"name", L"chat_box.divide", TRUE);
    }
    if (m_pSearchButton != nullptr) {
        m_pSearchButton->SetAttribute(L"name", L"chat_box.send_btn", TRUE);
    }
}

// The hints are separate windows and may still be open when the box goes away, for instance while
// the mouse rests on the error button.
CDuiSearchBox_LineBreak::~CDuiSearchBox_LineBreak() {
    CloseHint(m_pErrorHint, m_hErrorHint);
    CloseHint(m_pCountHint, m_hCountHint);
}

// Answers to "search_box" as well, through the base class.
BOOL CDuiSearchBox_LineBreak::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"search_box_linebreak") {
        return TRUE;
    }
    return CDuiSearchBox::IsClassName(className);
}

HRESULT CDuiSearchBox_LineBreak::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT result = CDuiSearchBox::SetAttribute(name, value, loading);
    if (result != E_FAIL) {
        return result;
    }
    if (name == L"line_height") {
        m_nLineHeight = ParseLayoutNumber(value);
    } else if (name == L"height_limit") {
        // This is the full height until OnInit takes the edit's height off it.
        m_nHeightLimit = ParseLayoutNumber(value);
    } else if (name == L"charcnts_limit") {
        m_nCountLimit = ParseLayoutNumber(value);
    } else if (name == L"charcnts_fmt") {
        m_strCountFormat = value;
        ParseDuiString(m_strCountFormat);
    } else {
        return E_FAIL;
    }
    return 1;
}

// The counter and the error button are no parts either. Load therefore creates them as ordinary
// children, and OnInit looks them up by name.
CControlBase* CDuiSearchBox_LineBreak::FindPart(const CString& name) {
    // The cancel button keeps its search-box name but is no part a chat
    // layout restyles.
    if (name == L"chat_box.bk" || name == L"chat_box.edit" || name == L"chat_box.divide" ||
        name == L"chat_box.send_btn") {
        return CDuiSearchBox::FindPart(name);
    }
    return nullptr;
}

int CDuiSearchBox_LineBreak::Load(DuiXmlNode element) {
    return CDuiSearchBox::Load(element);
}

// The strings are placed in the XML unescaped, so they must not contain characters such as & or <.
// The border is made of two rectangles, the inner one inset by 1 on each side and covering all but
// the rim of the outer one.
CString CDuiSearchBox_LineBreak::BuildHintXml(const wchar_t* name, const wchar_t* width,
                                              const wchar_t* title) {
    CString xml;
    xml.Format(
        L"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>"
        L"<dlg name=\"%s\" title=\"\" width=\"%s\" height=\"33\" appwin=\"0\" resize=\"1\" frame=\"\" "
        L"bkimg=\"\" crbk=\"000000\" gravity=\"0\" shadow-wlt=\"5\" shadow-hlt=\"3\" shadow-wrb=\"5\" "
        L"shadow-hrb=\"7\" topmost=\"1\"><body>"
        L"<rect pos=\"0,0,-0,-0\" color=\"596166\" round=\"1\" round-radius=\"5\"/>"
        L"<rect pos=\"1,1,-1,-1\" color=\"1A2125\" round=\"1\" round-radius=\"5\"/>"
        L"<text pos=\"1,1,-1,-1\" title=\"%s\" font=\"big-12\" crtext=\"FFFFFF\" valign=\"middle\" "
        L"align=\"center\"/></body></dlg>",
        name, width, title);
    return xml;
}

int CDuiSearchBox_LineBreak::OnInit() {
    // Must come first: it lays the parts out, and the edit's height is measured below.
    CDuiSearchBox::OnInit();
    // Kept as the fixed base for Grow and for the reset after sending, since m_strPos changes as
    // the box grows.
    m_strInitialPos = m_strPos;
    const std::vector<CString> items = PosItems(m_strInitialPos);
    if (items.size() == 4) {
        m_nInitialTop = PosNumber(items[1]);
    }
    if (m_pEdit != nullptr) {
        m_nEditHeight = CRect(m_pEdit->GetRect()).Height();
    }
    if (auto* scroll = dynamic_cast<CDuiScrollEdit*>(m_pEdit)) {
        scroll->SetDefaultText(m_strDefaultText);
        CString number;
        number.Format(L"%d", m_nLineHeight);
        scroll->SetAttribute(L"line-height", number, FALSE);
        number.Format(L"%d", m_nHeightLimit);
        scroll->SetAttribute(L"limit-height", number, FALSE);
    }
    // From here on the limit is the room left for growth. With height_limit 120 and an edit 40
    // high, the scrolling edit has been given 120 above and 80 remains here. The order matters,
    // and running OnInit twice would subtract the height twice.
    m_nHeightLimit -= m_nEditHeight;
    // Both controls are optional: without them the pointers are null and the ids 0, and the code
    // that uses them skips its work.
    m_pCounter = GetControl(kCounterName);
    m_uCounterId = m_pCounter != nullptr ? static_cast<UINT>(m_pCounter->GetID()) : 0;
    m_pErrorButton = GetControl(kErrorButtonName);
    m_uErrorButtonId = m_pErrorButton != nullptr ? static_cast<UINT>(m_pErrorButton->GetID()) : 0;
    m_strErrorHintXml = BuildHintXml(L"win_SearchAlertInfo", L"80", L"字元過長");
    m_strCountHintXml =
        BuildHintXml(L"win_SearchCharInfo", L"260", L"計算方式：1字數=1個中文字 或 0.5個英數字");
    return TRUE;
}

// ---- Events ------------------------------------------------------------------------------------

LRESULT CDuiSearchBox_LineBreak::OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pErrorButton != nullptr && id == m_uErrorButtonId) {
        OnErrorHintMessage(message, wParam, lParam);
    } else if (m_pCounter != nullptr && id == m_uCounterId) {
        OnCountHintMessage(message, wParam, lParam);
    } else if (id == static_cast<UINT>(GetID())) {
        OnHoverMessage(message, wParam, lParam);
    }
    return CDuiSearchBox::OnControlEvent(id, message, wParam, lParam);
}

bool CDuiSearchBox_LineBreak::IsScrollEdit() const {
    return dynamic_cast<CDuiScrollEdit*>(m_pEdit) != nullptr;
}

// Replaces the base version completely: a text change resizes and recounts, and neither AutoSearch
// nor UpdateCancelButton is called.
void CDuiSearchBox_LineBreak::OnEditMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Typing and text changes are acted on only while the native edit window exists, because
    // growing and counting read from it.
    const bool live = m_pEdit != nullptr && m_pEdit->GetEditWnd() != nullptr &&
                      ::IsWindow(m_pEdit->GetEditWnd()->GetSafeHwnd());
    switch (message) {
        case MSG_EDIT_MOUSE:
            if (!m_strDefaultText.IsEmpty() && GetEditText() == m_strDefaultText) {
                SetEditText(CString());
            }
            if (!m_bError) {
                SetOutlineState(OutlineFocus);
            }
            break;
        case MSG_KEY_DOWN:
            if (live && wParam == VK_CONTROL) {
                m_bCtrlHeld = TRUE;
            } else if (live && wParam == VK_RETURN) {
                // Ctrl with Enter breaks the line and Enter alone sends. Ctrl is followed through
                // its own key-down and key-up events.
                if (m_bCtrlHeld) {
                    InsertLineBreak();
                } else {
                    SubmitSearch();
                }
            }
            break;
        case MSG_FOCUS_CHANGE:
            if (wParam == 0) {
                RestoreDefaultText();
            }
            break;
        case MSG_KEY_UP:
            if (wParam == VK_CONTROL) {
                m_bCtrlHeld = FALSE;
            }
            break;
        case MSG_EDIT_TEXT_CHANGE:
            if (live && IsScrollEdit()) {
                Grow();
                UpdateCharCount();
            }
            break;
        case MSG_EDIT_SHOWN:
            // The error outline wins over the focus look until a later count clears the error.
            if (!m_bError) {
                SetOutlineState(OutlineFocus);
            }
            break;
        case MSG_EDIT_HIDDEN:
            if (!m_bError) {
                SetOutlineState(OutlineNormal);
            }
            break;
        default:
            break;
    }
    CallHandlerOf(m_pEdit, message, wParam, lParam);
}

// Hover changes the outline only outside the error state. The event then goes to the handlers of
// the background, which stands for the box as a whole.
void CDuiSearchBox_LineBreak::OnHoverMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_bError && message == MSG_MOUSE_MOVE) {
        SetOutlineState(OutlineHover);
    } else if (!m_bError && message == MSG_MOUSE_LEAVE) {
        SetOutlineState(OutlineNormal);
    }
    CallHandlerOf(m_pBackground, message, wParam, lParam);
}

void CDuiSearchBox_LineBreak::SetOutlineState(int state) {
    // The state indexes kOutlineTokens, which has four entries; other values leave the outline as
    // it was.
    if (state < 0 || state > 3) {
        return;
    }
    m_nOutlineState = state;
    if (m_pBackground != nullptr) {
        m_pBackground->SetFrameColor(kOutlineTokens[state], FALSE);
        m_pBackground->UpdateControl(TRUE);
    }
}

// ---- Counting ----------------------------------------------------------------------------------

CString CDuiSearchBox_LineBreak::ApplyCountFormat(const CString& format, const CString& countText) {
    CString shown = format;
    const int at = shown.Find(L"%s");
    if (at >= 0) {
        shown = shown.Left(at) + countText + shown.Mid(at + 2);
    }
    return shown;
}

// A character weighs half its size in ANSI bytes. On a double-byte Chinese code page "中文ab" takes
// 2+2+1+1 = 6 bytes and counts as 3. The result thus depends on the code page, and blanks and line
// breaks are free.
float CDuiSearchBox_LineBreak::CountCharacters(const CString& text, int& bytes) {
    // The stripped temporary lives until the end of this statement, so the view stays valid during
    // the conversion.
    const std::string ansi = platform::ToAnsi(std::wstring_view(StripBlanks(text).GetString()));
    bytes = static_cast<int>(ansi.size());
    return static_cast<float>(bytes) * 0.5f;
}

void CDuiSearchBox_LineBreak::ShowCounterText(const CString& countText) {
    auto* counter = dynamic_cast<CControlBaseFont*>(m_pCounter);
    if (counter == nullptr) {
        return;
    }
    counter->SetTitle(ApplyCountFormat(m_strCountFormat, countText));
    // The size must be fitted before the width is read below.
    counter->FitSizeToTitle();
    // Right-aligned at the third "pos" item.
    const std::vector<CString> items = PosItems(counter->GetPosText());
    if (items.size() == 4) {
        const int width = CRect(counter->GetRect()).Width();
        CString pos;
        // Only the left edge is rewritten. With a third item of -60 and a width of 40 it becomes
        // -100, so a longer count extends to the left.
        pos.Format(L"%d, %s, %s, %s", PosNumber(items[2]) - width, items[1].GetString(), items[2].GetString(),
                   items[3].GetString());
        counter->SetPosText(pos);
        counter->OnPositionChange();
    }
    counter->UpdateControl(TRUE);
}

// Without a counter, a native edit or a format this returns before SetErrorState, so the limit is
// not checked either.
void CDuiSearchBox_LineBreak::UpdateCharCount() {
    if (m_pCounter == nullptr || m_pEdit == nullptr || m_pEdit->GetEditWnd() == nullptr ||
        m_strCountFormat.IsEmpty()) {
        return;
    }
    int bytes = 0;
    const float count = CountCharacters(GetEditText(), bytes);
    CString countText;
    // An even byte count is shown whole and an odd one with its half: 6 bytes give "3", 7 give
    // "3.5".
    if (bytes % 2 == 0) {
        countText.Format(L"%d", bytes / 2);
    } else {
        countText.Format(L"%.1f", static_cast<double>(count));
    }
    ShowCounterText(countText);
    // A count equal to the limit is still allowed. With a limit of 3, six bytes pass and seven are
    // too many.
    SetErrorState(count > static_cast<float>(m_nCountLimit) ? TRUE : FALSE);
}

void CDuiSearchBox_LineBreak::SetErrorState(BOOL over) {
    // A new text colour remakes the native edit: the edit changes only when
    // the state does, never under every typed key; the rest of the look is
    // set at each count.
    const bool changed = (m_bError ? TRUE : FALSE) != (over ? TRUE : FALSE);
    m_bError = over;
    if (changed && m_pEdit != nullptr) {
        // In the error state the edit must end before the error button, otherwise before the
        // divider.
        const CControlBase* edge = over ? m_pErrorButton : static_cast<CControlBase*>(m_pDivider);
        const std::vector<CString> editItems = PosItems(m_pEdit->GetPosText());
        if (edge != nullptr && editItems.size() == 4) {
            const std::vector<CString> edgeItems = PosItems(const_cast<CControlBase*>(edge)->GetPosText());
            if (edgeItems.size() == 4) {
                CString pos;
                // Leaves a gap of 6 to that neighbour: a divider starting at -49 puts the edit's
                // right edge at -55. The other three items stay as they are.
                pos.Format(L"%s, %s, %d, %s", editItems[0].GetString(), editItems[1].GetString(),
                           PosNumber(edgeItems[0]) - 6, editItems[3].GetString());
                m_pEdit->SetPosText(pos);
                m_pEdit->OnPositionChange();
                KeepEditFocus();
            }
        }
        m_pEdit->SetAttribute(L"crtext", over ? L"key:文字 Text/Error" : L"key:文字 Text/Default", FALSE);
        m_pEdit->UpdateControl(TRUE);
    }
    // Leaving the error state gives the focus outline, not the normal one, as the count follows a
    // change in the edit.
    SetOutlineState(over ? OutlineError : OutlineFocus);
    if (m_pErrorButton != nullptr) {
        m_pErrorButton->SetControlVisible(over);
    }
    // Disabling the button stops clicks; Enter is stopped by the m_bError test in SubmitSearch.
    if (m_pSearchButton != nullptr) {
        m_pSearchButton->SetControlDisable(over);
    }
    if (m_pCounter != nullptr) {
        m_pCounter->SetAttribute(L"crtext", over ? L"key:文字 Text/Error" : L"key:文字 Text/Gray", FALSE);
        m_pCounter->UpdateControl(TRUE);
    }
}

// ---- Growing and line breaks -------------------------------------------------------------------

void CDuiSearchBox_LineBreak::LayOutParts() {
    if (m_pBackground != nullptr) {
        m_pBackground->OnPositionChange();
    }
    if (m_pEdit != nullptr) {
        m_pEdit->OnPositionChange();
        KeepEditFocus();
    }
}

// Requires m_pEdit to be set; callers test it first.
void CDuiSearchBox_LineBreak::KeepEditFocus() {
    // Giving the focus again would select the text and lose the caret of a
    // user who is typing.
    const HWND native = m_pEdit->GetEditWnd() != nullptr ? m_pEdit->GetEditWnd()->GetSafeHwnd() : nullptr;
    if (native == nullptr || ::GetFocus() != native) {
        m_pEdit->SetControlFocus(TRUE);
    }
}

void CDuiSearchBox_LineBreak::Grow() {
    auto* scroll = dynamic_cast<CDuiScrollEdit*>(m_pEdit);
    if (scroll == nullptr || scroll->GetEditWnd() == nullptr) {
        return;
    }
    // In a multi-line edit this counts wrapped lines as well as those ended by a break, so a long
    // text grows the box without Enter.
    const int lines =
        static_cast<int>(::SendMessage(scroll->GetEditWnd()->GetSafeHwnd(), EM_GETLINECOUNT, 0, 0));
    const std::vector<CString> items = PosItems(m_strInitialPos);
    // A starting top of 0 or a line height of 0 turns growing off.
    if (lines > 1 && items.size() == 4 && m_nLineHeight > 0 && m_nInitialTop != 0) {
        // Computed in 64 bits and then clamped, so a huge line count or line height cannot
        // overflow int.
        const int extra = ClampPosCoordinate(std::int64_t{lines - 1} * m_nLineHeight);
        scroll->SetContentHeight(ClampPosCoordinate(std::int64_t{m_nLineHeight} + extra));
        // Always measured from the starting top, so repeated calls do not add up. With line height
        // 20, starting top -60 and 80 left to grow, three lines give extra 40 and top -100. Seven
        // lines give extra 120, cut to 80, and top -140, while the content height still reaches
        // 140. A negative limit counts as 0, as it would otherwise push the top down.
        const int top = m_nInitialTop - std::min(extra, std::max(m_nHeightLimit, 0));
        CString pos;
        pos.Format(L"%s, %d, %s, %s", items[0].GetString(), top, items[2].GetString(), items[3].GetString());
        // Laid out again only when the place changes, so that typing on one
        // line never moves the native edit under the user's keys.
        if (pos != m_strPos) {
            SetPosText(pos);
            SetPosStr(pos, FALSE);
            LayOutParts();
        }
    } else if (lines == 1) {
        scroll->SetContentHeight(m_nLineHeight);
        if (m_strPos != m_strInitialPos) {
            SetPosStr(m_strInitialPos, FALSE);
            LayOutParts();
        }
    }
}

void CDuiSearchBox_LineBreak::InsertLineBreak() {
    const std::vector<CString> items = PosItems(m_strPos);
    if (items.size() != 4 || m_nLineHeight <= 0 || m_pEdit == nullptr || m_pEdit->GetEditWnd() == nullptr) {
        return;
    }
    int top = PosNumber(items[1]);
    if (auto* scroll = dynamic_cast<CDuiScrollEdit*>(m_pEdit)) {
        const int content = scroll->GetScrollRange();
        // No scroll range yet means a single line, so the break makes two. With line height 20 the
        // content goes from 0 to 40, then to 60.
        const int grown = ClampPosCoordinate(content == 0 ? std::int64_t{2} * m_nLineHeight
                                                          : std::int64_t{content} + m_nLineHeight);
        scroll->SetContentHeight(grown);
        if (grown >= m_nHeightLimit) {
            OnPositionChange();
            return;
        }
    }
    // Only a negative top is moved up by a line; other values stay where they are.
    if (top < 0) {
        top -= m_nLineHeight;
    }
    const HWND edit = m_pEdit->GetEditWnd()->GetSafeHwnd();
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    CString text = GetEditText();
    // The native position is capped at the text length, so the insertion never lies beyond the
    // end.
    text.Insert(static_cast<int>(std::min<DWORD>(start, static_cast<DWORD>(text.GetLength()))), L"\r\n");
    SetEditText(text);
    // Replacing the whole text loses the caret, so it is put behind the two inserted characters.
    // With "abcd" and the caret at 2, the text becomes "ab\r\ncd" and the caret goes to 4.
    m_pEdit->GetEditWnd()->SetSel(static_cast<int>(start) + 2, static_cast<int>(start) + 2);
    CString pos;
    pos.Format(L"%s, %d, %s, %s", items[0].GetString(), top, items[2].GetString(), items[3].GetString());
    SetPosText(pos);
    SetPosStr(pos, FALSE);
    LayOutParts();
}

// ---- Sending -----------------------------------------------------------------------------------

void CDuiSearchBox_LineBreak::SubmitSearch() {
    const CString text = GetEditText();
    // Over the limit nothing is sent, by Enter as by the disabled button.
    if (text == m_strDefaultText || StripBlanks(text).IsEmpty() || !m_bSendEnabled || m_bError) {
        return;
    }
    // The text is sent as typed, with its blanks and line breaks. The handlers run before anything
    // is reset and the box is used again afterwards, so a handler must not destroy it.
    CallDuiHandler(MSG_SEARCH_SUBMIT, 0, reinterpret_cast<LPARAM>(text.GetString()));
    SetEditText(CString());
    if (m_pCounter != nullptr && !m_strCountFormat.IsEmpty()) {
        ShowCounterText(L"0");
    }
    // The starting position has to be back before the background and the edit are laid out, or
    // they would keep the grown size.
    SetPosStr(m_strInitialPos, FALSE);
    if (m_pBackground != nullptr) {
        m_pBackground->OnPositionChange();
    }
    if (auto* scroll = dynamic_cast<CDuiScrollEdit*>(m_pEdit)) {
        scroll->SetContentHeight(m_nLineHeight);
        scroll->UpdateControl(TRUE);
    }
    if (m_pEdit != nullptr) {
        m_pEdit->OnPositionChange();
        KeepEditFocus();
    }
}

// ---- Hints -------------------------------------------------------------------------------------

void CDuiSearchBox_LineBreak::CloseHint(CDlgBase*& hint, HWND& hintWindow) {
    if (hint != nullptr && hintWindow != nullptr && ::IsWindow(hintWindow)) {
        hint->DoClose();
    }
    hint = nullptr;
    hintWindow = nullptr;
}

void CDuiSearchBox_LineBreak::OpenHint(CDlgBase*& hint, HWND& hintWindow, const CString& xml,
                                       CControlBase* anchor) {
    // Mouse moves arrive repeatedly while the pointer is over the anchor; an open hint is left
    // alone.
    if (hint != nullptr && hintWindow != nullptr && ::IsWindow(hintWindow)) {
        return;
    }
    auto* owner = dynamic_cast<CDuiObject*>(GetParentDialog(TRUE));
    hint = DuiSystem::CreateDuiDialog(xml, owner, CString(), FALSE);
    if (hint == nullptr) {
        hintWindow = nullptr;
        return;
    }
    hint->SetModeless(TRUE);
    hintWindow = hint->GetSafeHwnd();
    CRect hintRect;
    hint->GetWindowRect(&hintRect);
    const CRect anchorRect(anchor->GetRect());
    const int height = hintRect.Height();
    const bool above = anchorRect.top + height > ::GetSystemMetrics(SM_CYFULLSCREEN);
    POINT corner{anchorRect.right, above ? anchorRect.top : anchorRect.bottom};
    // The anchor's rectangle is in client coordinates, while MoveWindow below places the hint on
    // the screen.
    anchor->ClientToScreen(corner);
    const int top = above ? corner.y - height : corner.y;
    // The right edges line up: an anchor ending at x 500 and a hint 80 wide give a left edge of
    // 420. A hint placed above has its bottom at the anchor's top, so with a height of 33 and a
    // corner at y 700 it starts at 667.
    hint->MoveWindow(corner.x - hintRect.Width(), top, hintRect.Width(), height);
    // Shown without activation, so the keyboard focus stays in the edit.
    hint->ShowWindow(SW_SHOWNOACTIVATE);
}

void CDuiSearchBox_LineBreak::OnErrorHintMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MSG_MOUSE_MOVE) {
        OpenHint(m_pErrorHint, m_hErrorHint, m_strErrorHintXml, m_pErrorButton);
    } else if (message == MSG_MOUSE_LEAVE) {
        CloseHint(m_pErrorHint, m_hErrorHint);
    }
    CallHandlerOf(m_pErrorButton, message, wParam, lParam);
}

// Works like the error hint but with its own pointer and handle, so neither hint closes the other.
void CDuiSearchBox_LineBreak::OnCountHintMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MSG_MOUSE_MOVE) {
        OpenHint(m_pCountHint, m_hCountHint, m_strCountHintXml, m_pCounter);
    } else if (message == MSG_MOUSE_LEAVE) {
        CloseHint(m_pCountHint, m_hCountHint);
    }
    CallHandlerOf(m_pCounter, message, wParam, lParam);
}
