/*
 * Stands between a native edit window and its owner, deciding which input gets in. Typed
 * characters arrive through OnChar and composed text through OnImeComposition; both ask
 * CheckInput, which judges them by the owner's current filter. A change of the window's text comes
 * back as EN_CHANGE, and OnEnChange copies it into the owner's title, which the typing filter then
 * reads as the current text. Owner callbacks may close or replace the window, so the handlers
 * check again after calling them.
 */
#include "ui/controls/VornelEdit4Dui.h"

#include <regex>
#include <string>

#include "platform/string/Encoding.h"
#include "platform/window/Imm.h"
#include "platform/window/Input.h"
#include "platform/window/TextInputEngine.h"
#include "ui/controls/DuiEdit.h"

namespace {

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// "floatD" and "trade_price": a decimal number with at most 5 integer digits
// and `decimals` decimals, judged at the caret.
bool CheckDecimal(const CString& text, int position, wchar_t character, int decimals) {
    const int length = text.GetLength();
    const int dot = text.Find(L'.');
    if (character == L'.') {
        // Whatever stands right of the caret becomes the decimals. With 2 decimals allowed, "1234"
        // takes a point at caret 2 (12.34) but not at caret 1, which would leave three.
        return dot < 0 && length - position <= decimals;
    }
    if (dot < 0) {
        // Without a point, the text is all integer digits: "1234" takes a fifth digit, "12345"
        // refuses a sixth.
        return length != 5;
    }
    if (position > dot) {
        // With 2 decimals, "12.3" takes a digit at its end, while "12.34" already has 5 - 2 - 1 =
        // 2 and refuses one.
        return !(position - dot > decimals || length - dot - 1 >= decimals);
    }
    // The caret is in the integer part, and the index of the point equals the number of digits
    // before it.
    return dot < 5;
}

}  // namespace

CVornelEdit4Dui::~CVornelEdit4Dui() = default;

LRESULT CVornelEdit4Dui::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_IME_COMPOSITION) {
        return OnImeComposition(wParam, lParam);
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

BOOL CVornelEdit4Dui::OnChildNotify(UINT code) {
    if (code == EN_CHANGE) {
        OnEnChange();
        return TRUE;
    }
    return FALSE;
}

void CVornelEdit4Dui::OnEnChange() {
    // Only the owner's current edit window may write to its title; a change raised by one already
    // replaced or destroyed is ignored.
    if (m_pOwner == nullptr || m_pOwner->GetEditWnd() != this || !::IsWindow(m_hWnd)) {
        return;
    }
    CString text;
    GetWindowText(text);
    m_pOwner->TakeEditText(text);
    m_pOwner->OnEditTextChanged();
    // Checked again because owner code has just run; the message goes out only while this is still
    // its edit window.
    if (m_pOwner == nullptr || m_pOwner->GetEditWnd() != this) {
        return;
    }
    if (m_pOwner->IsTextChangeEvent()) {
        m_pOwner->SendMessage(MSG_EDIT_TEXT_CHANGE, 0, 0);
    }
}

void CVornelEdit4Dui::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    // The handle is copied first, so that the test after the owner's handler does not depend on
    // m_hWnd. A nonzero answer from the owner means the key is used up, and the edit never acts on
    // it.
    const HWND hwnd = m_hWnd;
    if (m_pOwner != nullptr && m_pOwner->OnKeyDown(key, repeat, flags)) {
        return;
    }
    // The owner's handler may have closed the window.
    if (::IsWindow(hwnd)) {
        Default();
    }
}

void CVornelEdit4Dui::OnKeyUp(UINT key, UINT repeat, UINT flags) {
    const HWND hwnd = m_hWnd;
    if (m_pOwner != nullptr && m_pOwner->OnKeyUp(key, repeat, flags)) {
        return;
    }
    if (::IsWindow(hwnd)) {
        Default();
    }
}

void CVornelEdit4Dui::OnChar(UINT character, UINT, UINT) {
    // Backspace arrives as a character too and has to bypass the filter, or a digits-only field
    // could not be corrected.
    if (m_pOwner != nullptr && m_pOwner->GetInputFilter() != FILTER_NONE && character != VK_BACK) {
        const CString text = m_pOwner->GetTitle();
        int start = 0;
        int end = 0;
        GetSel(start, end);
        // A selection, or a caret beyond the owner's title, has no usable insertion point and is
        // passed as -1.
        const int position = start == end && start <= text.GetLength() ? start : -1;
        if (!CheckInput(text, position, static_cast<wchar_t>(character))) {
            return;
        }
    }
    Default();
}

bool CVornelEdit4Dui::CheckInput(const CString& text, int position, wchar_t character) {
    if (m_pOwner == nullptr) {
        return true;
    }
    switch (m_pOwner->GetInputFilter()) {
        case FILTER_FLOAT_D:
            if (!IsDigit(character) && character != L'.') {
                return false;
            }
            if (position == -1 || text == L"0") {
                return false;
            }
            return CheckDecimal(text, position, character, 2);
        case FILTER_TRADE_PRICE:
            // CheckDecimal calculates with the caret index, so -1 has to be turned away before it
            // is called.
            if ((!IsDigit(character) && character != L'.') || position == -1) {
                return false;
            }
            return CheckDecimal(text, position, character, 4);
        case FILTER_NUMBER:
            return IsDigit(character);
        case FILTER_SPECIAL_CHAR: {
            if (GetKeyState(VK_CONTROL) & 0x8000) {
                return true;  // shortcuts pass
            }
            static const std::wregex allowed(L"^[A-Za-z0-9]+$", std::regex::ECMAScript);
            // The pattern is built once and then tested against a string of just this one
            // character.
            return std::regex_match(std::wstring(1, character), allowed);
        }
        case FILTER_BYTE_LIMIT: {
            const std::string bytes = platform::ToAnsi(std::wstring_view(text.GetString()));
            // The text is measured before the new character goes in: with a GetMaxChar() of 10, 19
            // bytes still pass and 20 are refused.
            return static_cast<long long>(bytes.size()) < 2LL * m_pOwner->GetMaxChar();
        }
        case FILTER_AUTO_UPPER: {
            CString upper(character);
            upper.MakeUpper();
            if (upper[0] == character) {
                return true;
            }
            InsertUpperCase(upper[0]);
            // False makes OnChar drop the original character, since its capital has just been
            // inserted: "a" is replaced by "A", while "A" or "5" passed above unchanged.
            return false;
        }
        case FILTER_NONE:
        default:
            return true;
    }
}

void CVornelEdit4Dui::InsertUpperCase(wchar_t upper) {
    int start = 0;
    int end = 0;
    GetSel(start, end);
    CString title = m_pOwner->GetTitle();
    int caret = 0;
    if (start > title.GetLength()) {
        title += upper;
        caret = title.GetLength();
    } else {
        // Replaces the selected range: in "abcd" with 1 to 3 selected, X gives "aXd" and the caret
        // goes to 2. With no selection, start equals end and this is a plain insertion.
        title = title.Left(start) + CString(upper) + title.Mid(end);
        caret = start + 1;
    }
    m_pOwner->CControlBaseFont::SetTitle(title);
    SetSel(caret, caret);
}

BOOL CVornelEdit4Dui::PreTranslateMessage(MSG* msg) {
    // Runs before the message is dispatched, so a swallowed key reaches neither OnKeyDown nor the
    // owner.
    if (msg != nullptr && GuardsDecimalPoint(*msg)) {
        return TRUE;
    }
    return CEdit::PreTranslateMessage(msg);
}

bool CVornelEdit4Dui::GuardsDecimalPoint(const MSG& msg) {
    if (m_pOwner == nullptr || m_pOwner->GetInputFilter() != FILTER_FLOAT_D || !m_pOwner->IsFocusControl()) {
        return false;
    }
    if (msg.message != WM_KEYDOWN || (msg.wParam != VK_BACK && msg.wParam != VK_DELETE)) {
        return false;
    }
    int start = 0;
    int end = 0;
    GetSel(start, end);
    const CString title = m_pOwner->GetTitle();
    // Removing the point from more than 6 characters would join six or more digits, over the five
    // CheckDecimal allows: "1234.56" would become 123456. "123.45" leaves five and may lose its
    // point.
    if (start != end || start <= 0 || start > title.GetLength() || title.GetLength() <= 6) {
        return false;
    }
    // Backspace removes the character before the caret, Delete the one at it. In "1234.56",
    // Backspace at 5 and Delete at 4 both hit index 4. Delete at the very end gives an index past
    // the text, hence the bounds test.
    const int deleted = msg.wParam == VK_BACK ? start - 1 : start;
    return deleted < title.GetLength() && title[deleted] == L'.';
}

LRESULT CVornelEdit4Dui::OnImeComposition(WPARAM wParam, LPARAM lParam) {
    // Only a finished result is handled here; intermediate composition messages, or a missing
    // context, take the default path.
    HIMC context = (static_cast<DWORD>(lParam) & GCS_RESULTSTR) ? ImmGetContext(m_hWnd) : nullptr;
    if (context == nullptr) {
        return CWnd::DefWindowProc(WM_IME_COMPOSITION, wParam, lParam);
    }
    std::wstring result;
    // The first call, without a buffer, returns the size in bytes, not characters, hence the
    // division below.
    const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
    if (bytes > 0) {
        result.resize(static_cast<std::size_t>(bytes) / sizeof(wchar_t));
        ImmGetCompositionStringW(context, GCS_RESULTSTR, result.data(), static_cast<DWORD>(bytes));
    }
    // Released ahead of the early returns below, so none of them can leak the context.
    ImmReleaseContext(m_hWnd, context);
    if (result.empty()) {
        return 1;
    }
    // 3: no more than the room the limit leaves, never half a character.
    CString text;
    GetWindowText(text);
    const int limit = static_cast<int>(GetLimitText());
    if (limit > 0) {
        // With a limit of 10 and 8 characters present, at most 2 more fit. A limit of 0 or less
        // skips this step.
        const int room = limit - text.GetLength();
        if (room <= 0) {
            return 1;
        }
        result = std::wstring(platform::TextInputEngine::FitPrefix(result, room));
        if (result.empty()) {
            return 1;
        }
    }
    // 4: the character under the caret.
    int index = 0;
    if (platform::GetCaretInfo().window == m_hWnd) {
        POINT caret;
        ::GetCaretPos(&caret);
        // The low word of CharFromPos is the character index. If the caret belongs to another
        // window, the start of the selection is used instead.
        index = LOWORD(static_cast<DWORD>(CharFromPos(CPoint(caret.x, caret.y))));
    } else {
        int end = 0;
        GetSel(index, end);
    }
    index = std::min(index, text.GetLength());
    // 5: the filter judges the first character for the whole result.
    if (!CheckInput(text, index, result.front())) {
        return 1;
    }
    text.Insert(index, result.c_str());
    SetWindowText(text.GetString());
    // Setting the text resets the selection, so the caret is put back behind the inserted result:
    // index 2 and three characters give 5.
    const int caret = index + static_cast<int>(result.size());
    SetSel(caret, caret);
    if (GetStyle() & ES_MULTILINE) {
        // Setting a multiline text raises no change of its own.
        OnEnChange();
    }
    return 1;
}
