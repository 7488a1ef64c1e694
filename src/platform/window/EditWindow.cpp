// The edit class's window procedure: one TextInputEngine and its
// TextInputView per window, driven by keys, characters, the pointer, the
// clipboard and the input method.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/gdi/WinGdi.h"
#include "platform/window/EditControl.h"
#include "platform/window/EditWindowParts.h"
#include "platform/window/Imm.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Metrics.h"
#include "platform/window/Paint.h"
#include "platform/window/TextClipboard.h"
#include "platform/window/TextInputEngine.h"
#include "platform/window/TextInputView.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"

namespace platform {
namespace {

// Id of the blink timer. WM_TIMER compares against it, so a timer with another id on the same
// window goes on to DefWindowProcW.
constexpr UINT_PTR kBlinkTimer = 0xED17;
constexpr UINT kBlinkMilliseconds = 530;
constexpr COLORREF kGrayText = RGB(109, 109, 109);

// The per-window record: made in OnCreate, owned by g_edits, destroyed in WM_NCDESTROY. The engine
// must be declared before the view, because members are built in declaration order and the view is
// constructed from the engine.
struct EditState {
    explicit EditState(DWORD styleBits)
        : style(styleBits), engine((styleBits & ES_MULTILINE) != 0), view(engine) {}
    // The style bits as they were at creation. Multiline and number checks read this copy;
    // read-only can change later and is read from the window by IsReadOnly instead.
    DWORD style;
    TextInputEngine engine;
    TextInputView view;
    bool focused = false;
    bool caretOn = false;
    bool selecting = false;
    bool modified = false;
    bool selectionHidden = false;  // EM_HIDESELECTION: focused, yet no selection shown
    // The first half of a surrogate pair, held between two WM_CHAR messages; 0 means none is
    // waiting.
    wchar_t pendingHighSurrogate = 0;
    // Set by the first vertical move and kept through the following ones; -1 means not set. Other
    // keys, typed text and clicks reset it.
    int goalX = -1;  // the x that Up and Down keep
};

std::mutex g_editLock;
// The lock covers the map, not the states. Holding them by unique_ptr keeps a state's address
// stable while other windows are added or removed.
std::map<HWND, std::unique_ptr<EditState>>
    g_edits;  // guarded by g_editLock; each state used by its window's thread

// Returns a pointer that is used after the lock is released. It stays valid until WM_NCDESTROY
// erases the entry, so anything that can run foreign handlers must be followed by an IsWindow
// check or by no further use of the state.
EditState* EditStateOf(HWND hwnd) {
    std::lock_guard lock(g_editLock);
    auto it = g_edits.find(hwnd);
    return it == g_edits.end() ? nullptr : it->second.get();
}

bool IsMultiline(const EditState& state) {
    return (state.style & ES_MULTILINE) != 0;
}

// Reads the live window style, because EM_SETREADONLY changes it there and leaves EditState::style
// alone.
bool IsReadOnly(HWND hwnd) {
    return (GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_READONLY) != 0;
}

// Offers a notification to the edit itself (reflected), then to its parent.
void Notify(HWND hwnd, WORD code) {
    // The id goes in the low word and the code in the high word: id 100 with EN_CHANGE (0x0300)
    // gives 0x03000064.
    const WPARAM wParam = MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code);
    if (SendMessageW(hwnd, OCM_COMMAND, wParam, reinterpret_cast<LPARAM>(hwnd)) != 0) {
        return;
    }
    // The reflected handler may have destroyed the window, and then there is no parent left to ask
    // for.
    if (!IsWindow(hwnd)) {
        return;
    }
    if (HWND parent = GetParent(hwnd)) {
        SendMessageW(parent, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(hwnd));
    }
}

void Repaint(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
}

// After the caret or the text moved: scroll it into view, restart the blink.
void CaretMoved(HWND hwnd, EditState& state) {
    // Scrolling comes first because the caret's client position is only final once the view has
    // settled.
    state.view.ScrollToCaret();
    if (state.focused) {
        const POINT caret = state.view.PositionOf(state.engine.Caret());
        SetCaretPos(caret.x, caret.y);
        // Showing the caret and setting the timer again gives a full 530 ms of visible caret after
        // each move, so it does not blink out while the user types.
        state.caretOn = true;
        SetTimer(hwnd, kBlinkTimer, kBlinkMilliseconds, nullptr);
    }
    Repaint(hwnd);
}

// The end of every edit; the state may be gone once notifications ran.
void Edited(HWND hwnd, EditState& state, const TextInputEngine::Edit& edit) {
    // All work on the state is done before the first notification, since a handler may destroy the
    // window. An edit that was cut to nothing by the limit has truncated set without changed and
    // sends EN_MAXTEXT alone.
    if (edit.changed) {
        state.modified = true;
        state.view.Invalidate();
        CaretMoved(hwnd, state);
    }
    if (edit.truncated) {
        Notify(hwnd, EN_MAXTEXT);
    }
    // The EN_MAXTEXT handler may have destroyed the window. Here the test uses the handle and the
    // caller's edit result, not the state.
    if (edit.changed && IsWindow(hwnd)) {
        Notify(hwnd, EN_CHANGE);
    }
}

// With nothing selected it returns before touching the clipboard, so what was copied earlier stays
// there.
void CopySelection(HWND hwnd, const EditState& state) {
    // A password never leaves its field.
    if (state.view.PasswordChar() != 0 || !state.engine.HasSelection()) {
        return;
    }
    SetClipboardUnicodeText(hwnd, state.engine.SelectedText());
}

void Paste(HWND hwnd, EditState& state) {
    if (IsReadOnly(hwnd)) {
        return;
    }
    const std::wstring text = ClipboardUnicodeText(hwnd);
    if (text.empty()) {
        // Without this return, pasting from a clipboard that holds no text would replace the
        // selection with nothing.
        return;
    }
    Edited(hwnd, state, state.engine.ReplaceSelection(text));
}

void Cut(HWND hwnd, EditState& state) {
    // Repeats the conditions of CopySelection, so nothing is deleted that was not offered to the
    // clipboard. The selection test also matters for DeleteForward, which the Delete key calls
    // with no selection to remove the character after the caret.
    if (IsReadOnly(hwnd) || state.view.PasswordChar() != 0 || !state.engine.HasSelection()) {
        return;
    }
    CopySelection(hwnd, state);
    Edited(hwnd, state, state.engine.DeleteForward());
}

void Clear(HWND hwnd, EditState& state) {
    // The selection test keeps WM_CLEAR from acting like the Delete key. A password edit may be
    // cleared, as no text leaves it.
    if (IsReadOnly(hwnd) || !state.engine.HasSelection()) {
        return;
    }
    Edited(hwnd, state, state.engine.DeleteForward());
}

void Undo(HWND hwnd, EditState& state) {
    if (IsReadOnly(hwnd) || !state.engine.Undo()) {
        return;
    }
    // The engine reports just success or failure for an undo, so the result is built by hand to
    // get the same modified flag, repaint and EN_CHANGE as any other edit.
    TextInputEngine::Edit edit;
    edit.changed = true;
    Edited(hwnd, state, edit);
}

// Up and Down in a multiline edit: the same x on the next line.
void MoveVertically(HWND hwnd, EditState& state, int lines, bool extend) {
    const POINT at = state.view.PositionOf(state.engine.Caret());
    if (state.goalX < 0) {
        state.goalX = at.x;
    }
    const int goalX = state.goalX;
    const int line = state.view.LineFromIndex(state.engine.Caret()) + lines;
    const int target = state.view.IndexAtLine(line, goalX);
    state.engine.MoveCaretTo(target, extend);
    CaretMoved(hwnd, state);
    state.goalX = goalX;
}

void OnKeyDown(HWND hwnd, EditState& state, UINT key) {
    const bool shift = KeyHeld(VK_SHIFT);
    const bool control = KeyHeld(VK_CONTROL);
    using Motion = TextInputEngine::Motion;
    const bool multiline = IsMultiline(state);
    // Handled before goalX is reset below, so that repeated vertical moves share one x. In a
    // single-line edit Up and Down skip this block and act as Left and Right.
    if ((key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT) && multiline) {
        const int page = state.view.VisibleLines();
        // A page is the number of visible lines: with 10 of them, Page Up gives -10 and Page Down
        // 10.
        const int lines = key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -page : page;
        MoveVertically(hwnd, state, lines, shift);
        return;
    }
    state.goalX = -1;
    switch (key) {
        case VK_LEFT:
        case VK_UP:
            state.engine.Move(control ? Motion::WordLeft : Motion::CharLeft, shift);
            break;
        case VK_RIGHT:
        case VK_DOWN:
            state.engine.Move(control ? Motion::WordRight : Motion::CharRight, shift);
            break;
        case VK_HOME:
            // A single-line edit has one line, so Home goes to the start of the text with or
            // without Ctrl; End below mirrors this.
            state.engine.Move(control || !multiline ? Motion::TextStart : Motion::LineStart, shift);
            break;
        case VK_END:
            state.engine.Move(control || !multiline ? Motion::TextEnd : Motion::LineEnd, shift);
            break;
        case VK_DELETE:
            if (shift) {
                Cut(hwnd, state);
            } else if (!IsReadOnly(hwnd)) {
                Edited(hwnd, state, state.engine.DeleteForward());
            }
            // Returns instead of breaking: Edited has already updated the caret, and its
            // notifications may have destroyed the state that CaretMoved would use. The Insert
            // case returns for the same reason.
            return;
        case VK_INSERT:
            if (control) {
                CopySelection(hwnd, state);
            } else if (shift) {
                Paste(hwnd, state);
            }
            return;
        default:
            // Keys without a motion must not reach CaretMoved, which would scroll the view back to
            // the caret, for example when Shift is pressed alone.
            return;
    }
    CaretMoved(hwnd, state);
}

void OnChar(HWND hwnd, EditState& state, wchar_t character) {
    // The control codes are taken before the read-only test so that selecting all and copying work
    // in a read-only edit. Paste, Cut and Undo make that test themselves.
    switch (character) {
        case 0x01:  // Ctrl+A
            state.engine.SelectAll();
            CaretMoved(hwnd, state);
            return;
        case 0x03:  // Ctrl+C
            CopySelection(hwnd, state);
            return;
        case 0x16:  // Ctrl+V
            Paste(hwnd, state);
            return;
        case 0x18:  // Ctrl+X
            Cut(hwnd, state);
            return;
        case 0x1A:  // Ctrl+Z
            Undo(hwnd, state);
            return;
        default:
            break;
    }
    if (IsReadOnly(hwnd)) {
        return;
    }
    state.goalX = -1;
    if (character == L'\b') {
        Edited(hwnd, state, state.engine.DeleteBackward());
        return;
    }
    std::wstring text;
    // Either character becomes the pair CR LF, so a line break typed here has one form in the
    // text. A single-line edit drops it.
    if (character == L'\r' || character == L'\n') {
        if (!IsMultiline(state)) {
            return;
        }
        text = L"\r\n";
    } else if (character == L'\t') {
        if (!IsMultiline(state)) {
            return;
        }
        // Reached in a multiline edit, where a tab is inserted as a character instead of being
        // dropped.
        text = L"\t";
    } else if (character < 0x20 || character == 0x7F) {
        return;
    } else if (character >= 0xD800 && character <= 0xDBFF) {
        // The first half of a pair waits for the second.
        state.pendingHighSurrogate = character;
        return;
    } else if (character >= 0xDC00 && character <= 0xDFFF) {
        // A second half with no first half waiting is dropped, so that typing cannot put half a
        // character into the text.
        if (!state.pendingHighSurrogate) {
            return;
        }
        // Both halves go in as one edit: U+1F600 arrives as 0xD83D and then 0xDE00 and is inserted
        // by a single ReplaceSelection.
        text = {state.pendingHighSurrogate, character};
    } else {
        // ES_NUMBER filters typed characters here; Paste and input-method results take other paths
        // and are not filtered.
        if ((state.style & ES_NUMBER) && (character < L'0' || character > L'9')) {
            return;
        }
        text.assign(1, character);
    }
    // Clears a used half, and also a stale one: after a first half followed by a plain letter, a
    // later second half must not pair with it. It has to precede Edited, after which the state may
    // be gone.
    state.pendingHighSurrogate = 0;
    Edited(hwnd, state, state.engine.ReplaceSelection(text));
}

void OnImeComposition(HWND hwnd, EditState& state, LPARAM flags) {
    if (static_cast<DWORD>(flags) & GCS_RESULTSTR) {
        std::wstring result;
        HIMC context = ImmGetContext(hwnd);
        // The first call, with no buffer, asks for the size in bytes; zero or a negative error
        // code leaves the result empty. With a two-byte wchar_t, 6 bytes make 3 characters.
        const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
        if (bytes > 0) {
            result.resize(static_cast<std::size_t>(bytes) / sizeof(wchar_t));
            ImmGetCompositionStringW(context, GCS_RESULTSTR, result.data(), static_cast<DWORD>(bytes));
        }
        ImmReleaseContext(hwnd, context);
        // The inline composition is removed before the result is inserted, or the same text would
        // show twice.
        state.view.SetComposition({});
        if (IsReadOnly(hwnd) || result.empty()) {
            // No edit follows on this path, so nothing else would repaint the place where the
            // composition stood.
            Repaint(hwnd);
            return;
        }
        Edited(hwnd, state, state.engine.ReplaceSelection(result));
        return;
    }
    if (static_cast<DWORD>(flags) & GCS_COMPSTR) {
        // A read-only edit sets an empty composition, so nothing appears inline that could not be
        // inserted later.
        state.view.SetComposition(IsReadOnly(hwnd) ? std::wstring() : CompositionOf(hwnd));
        CaretMoved(hwnd, state);
    }
}

// The background and the text into a DC of the client area: the window's
// own paint, or a WM_PRINTCLIENT for a picture of it elsewhere.
void PaintClient(HWND hwnd, EditState& state, HDC dc) {
    RECT client;
    GetClientRect(hwnd, &client);
    const bool disabled = !IsWindowEnabled(hwnd);
    const bool staticKind = disabled || IsReadOnly(hwnd);
    // The default colours are put into the DC before the handlers are asked, so a handler can
    // replace them with its own SetTextColor or SetBkColor.
    SetTextColor(dc, disabled ? kGrayText : GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(staticKind ? COLOR_3DFACE : COLOR_WINDOW));
    SetBkMode(dc, OPAQUE);
    auto brush =
        reinterpret_cast<HBRUSH>(SendMessageW(hwnd, staticKind ? OCM_CTLCOLORSTATIC : OCM_CTLCOLOREDIT,
                                              reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    // A null answer from the edit itself means it does not handle its colours; then the parent is
    // asked with the unreflected message.
    if (!brush) {
        if (HWND parent = GetParent(hwnd)) {
            brush = reinterpret_cast<HBRUSH>(
                SendMessageW(parent, staticKind ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                             reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
        }
    }
    if (brush) {
        FillRect(dc, &client, brush);
    } else {
        // With no brush from either, the background colour is read back from the DC, so a handler
        // that just set the colour still gets it. This brush is made here and deleted here; one
        // returned by a handler remains the handler's.
        HBRUSH fallback = CreateSolidBrush(GetBkColor(dc));
        FillRect(dc, &client, fallback);
        DeleteObject(fallback);
    }
    TextInputView::Colors colors;
    // Read back from the DC because a handler may have changed it since the default was set.
    colors.text = GetTextColor(dc);
    state.view.Paint(dc, colors, state.focused && !state.selectionHidden, state.focused && state.caretOn);
}

void OnPaint(HWND hwnd, EditState& state) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    if (!dc) {
        return;
    }
    PaintClient(hwnd, state, dc);
    EndPaint(hwnd, &paint);
}

void OnFocus(HWND hwnd, EditState& state, bool focused) {
    // Must be set before CaretMoved, which places the caret and starts the blink timer for a
    // focused edit alone.
    state.focused = focused;
    if (focused) {
        CreateCaret(hwnd, nullptr, 1, state.view.LineHeightAt(state.engine.Caret()));
        ShowCaret(hwnd);
        CaretMoved(hwnd, state);
    } else {
        KillTimer(hwnd, kBlinkTimer);
        // Losing the focus ends everything tied to input: the blink, a drag selection in progress
        // and an unfinished composition, which is discarded and not inserted.
        state.caretOn = false;
        state.selecting = false;
        state.view.SetComposition({});
        DestroyCaret();
        Repaint(hwnd);
    }
    // Sent last, because the handler may destroy the window and with it the state.
    Notify(hwnd, focused ? EN_SETFOCUS : EN_KILLFOCUS);
}

// Builds the state completely before it enters the map; until then EditStateOf finds nothing and
// messages sent to the window get default handling. The initial text goes straight to the engine,
// so creation raises no EN_CHANGE.
LRESULT OnCreate(HWND hwnd, const CREATESTRUCTW* create) {
    auto state = std::make_unique<EditState>(static_cast<DWORD>(create->style));
    const DWORD style = state->style;
    // The second argument is true just when the edit has neither ES_AUTOHSCROLL nor WS_HSCROLL,
    // that is, when it has no way to scroll sideways.
    state->view.SetMultiline((style & ES_MULTILINE) != 0,
                             (style & ES_AUTOHSCROLL) == 0 && (style & WS_HSCROLL) == 0);
    // ES_RIGHT is tested first and wins if both alignment bits are set.
    state->view.SetAlign((style & ES_RIGHT)    ? TextInputView::Align::Right
                         : (style & ES_CENTER) ? TextInputView::Align::Center
                                               : TextInputView::Align::Left);
    if (style & ES_PASSWORD) {
        state->view.SetPasswordChar(kPasswordMask);
    }
    RECT client;
    GetClientRect(hwnd, &client);
    state->view.SetClient(client);
    // The name may be a resource number packed into the pointer, which must not be read as a
    // string.
    if (create->lpszName && !IS_INTRESOURCE(create->lpszName)) {
        state->engine.SetText(create->lpszName);
    }
    std::lock_guard lock(g_editLock);
    g_edits[hwnd] = std::move(state);
    return 0;
}

LRESULT LineMessage(EditState& state, UINT message, WPARAM wParam) {
    // Callers pass -1 as an unsigned WPARAM; the cast turns it back into a negative index, which
    // selects the caret or the selection start below.
    const int index = static_cast<int>(wParam);
    switch (message) {
        case EM_LINEINDEX: {
            const int line = index < 0 ? state.view.LineFromIndex(state.engine.Caret()) : index;
            // Lines count from 0, so with 3 lines the value 3 is already out of range and gives
            // -1.
            return line >= state.view.LineCount() ? -1 : state.view.LineIndex(line);
        }
        case EM_LINEFROMCHAR:
            return state.view.LineFromIndex(index < 0 ? state.engine.SelectionStart() : index);
        case EM_LINELENGTH: {
            // Unlike EM_LINEINDEX, this message takes a character index and not a line number.
            const int at = index < 0 ? state.engine.Caret() : index;
            return state.engine.HardLineEnd(at) - state.engine.HardLineStart(at);
        }
        default:
            return 0;
    }
}

}  // namespace

// The pointers belong to the window's state and end with it in WM_NCDESTROY. Changes made through
// them bypass Edited, so the caller has to see to the repaint, the modified flag and the
// notifications.
EditWindowParts EditWindowPartsOf(HWND hwnd) {
    EditState* state = EditStateOf(hwnd);
    if (!state) {
        return {};
    }
    return EditWindowParts{&state->engine, &state->view};
}

LRESULT EditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Comes before the lookup because this message creates the state that the lookup would find.
    if (message == WM_CREATE) {
        return OnCreate(hwnd, reinterpret_cast<const CREATESTRUCTW*>(lParam));
    }
    EditState* state = EditStateOf(hwnd);
    // Messages that arrive before WM_CREATE or after WM_NCDESTROY find no state and get default
    // handling.
    if (!state) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
        case WM_NCDESTROY: {
            // Declared outside the locked block, so the state is destroyed after the lock is
            // released and after DefWindowProcW has run. Once the entry is erased, a message sent
            // meanwhile finds no state.
            std::unique_ptr<EditState> gone;
            {
                std::lock_guard lock(g_editLock);
                auto it = g_edits.find(hwnd);
                gone = std::move(it->second);
                g_edits.erase(it);
            }
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        case WM_SIZE: {
            RECT client;
            GetClientRect(hwnd, &client);
            state->view.SetClient(client);
            state->view.ScrollToCaret();
            Repaint(hwnd);
            return 0;
        }
        case WM_SETTEXT: {
            const auto* text = reinterpret_cast<const wchar_t*>(lParam);
            // Goes around Edited on purpose of the message: text set by the program counts as
            // unmodified, and the multiline case sends no notification.
            state->engine.SetText(text ? text : L"");
            state->modified = false;
            state->view.Invalidate();
            CaretMoved(hwnd, *state);
            // Only a single-line edit tells its parent that its text was set.
            if (!IsMultiline(*state)) {
                Notify(hwnd, EN_CHANGE);
            }
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<wchar_t*>(lParam);
            if (!buffer || wParam == 0) {
                return 0;
            }
            const std::wstring& text = state->engine.Text();
            // wParam counts the terminator too: a buffer of 5 receives at most 4 characters and
            // the closing null.
            const std::size_t count = std::min(text.size(), static_cast<std::size_t>(wParam) - 1);
            text.copy(buffer, count);
            buffer[count] = L'\0';
            return static_cast<LRESULT>(count);
        }
        case WM_GETTEXTLENGTH:
            return state->engine.Length();
        case WM_SETFONT:
            state->view.SetFont(reinterpret_cast<HFONT>(wParam));
            if (state->focused) {
                // The system caret has a fixed height, so a new font needs a new caret; a freshly
                // created one is hidden until ShowCaret.
                CreateCaret(hwnd, nullptr, 1, state->view.LineHeightAt(state->engine.Caret()));
                ShowCaret(hwnd);
            }
            // The low word of lParam asks for an immediate redraw; when it is 0 the new font shows
            // at the next paint.
            if (LOWORD(lParam)) {
                CaretMoved(hwnd, *state);
            }
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(state->view.Font());
        case WM_ERASEBKGND:
            // Claims the erase as done, because PaintClient fills the whole client area itself;
            // erasing first would flicker.
            return 1;
        case WM_PAINT:
            OnPaint(hwnd, *state);
            return 0;
        case WM_PRINTCLIENT:
            if (wParam != 0) {
                PaintClient(hwnd, *state, reinterpret_cast<HDC>(wParam));
            }
            return 0;
        case EM_HIDESELECTION:
            state->selectionHidden = wParam != 0;
            Repaint(hwnd);
            return 0;
        case WM_ENABLE:
            Repaint(hwnd);
            return 0;
        case WM_SETFOCUS:
            OnFocus(hwnd, *state, true);
            return 0;
        case WM_KILLFOCUS:
            OnFocus(hwnd, *state, false);
            return 0;
        case WM_TIMER:
            if (wParam == kBlinkTimer) {
                // Without the focus the result is false whatever the old value, so a late timer
                // message cannot leave a caret showing.
                state->caretOn = !state->caretOn && state->focused;
                Repaint(hwnd);
                return 0;
            }
            break;
        case WM_KEYDOWN:
            OnKeyDown(hwnd, *state, static_cast<UINT>(wParam));
            return 0;
        case WM_CHAR:
            OnChar(hwnd, *state, static_cast<wchar_t>(wParam));
            return 0;
        case WM_LBUTTONDOWN: {
            if (GetFocus() != hwnd) {
                SetFocus(hwnd);
                // SetFocus runs OnFocus and its notifications, and a handler there may destroy the
                // window; the state pointer must not be used after that.
                if (!IsWindow(hwnd)) {
                    return 0;
                }
            }
            const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            state->goalX = -1;
            state->engine.MoveCaretTo(state->view.IndexAt(at), (wParam & MK_SHIFT) != 0);
            state->selecting = true;
            // Capture keeps the mouse moves coming when the pointer leaves the window, so a drag
            // can go on outside it. The coordinates may then be negative, which the signed
            // GET_X_LPARAM and GET_Y_LPARAM preserve.
            SetCapture(hwnd);
            CaretMoved(hwnd, *state);
            return 0;
        }
        case WM_MOUSEMOVE:
            // Both tests are needed: the flag says that the drag began in this edit, the capture
            // that no other window has taken the pointer since.
            if (state->selecting && GetCapture() == hwnd) {
                const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                state->engine.MoveCaretTo(state->view.IndexAt(at), true);
                CaretMoved(hwnd, *state);
            }
            return 0;
        case WM_LBUTTONUP:
            if (state->selecting) {
                // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back to this
                // procedure.
                state->selecting = false;
                if (GetCapture() == hwnd) {
                    ReleaseCapture();
                }
            }
            return 0;
        case WM_LBUTTONDBLCLK: {
            const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            int start = 0;
            int end = 0;
            // A password edit selects everything, because selecting one word would reveal where
            // the hidden text has its word breaks.
            if (state->view.PasswordChar() != 0) {
                end = state->engine.Length();
            } else {
                state->engine.WordAt(state->view.IndexAt(at), start, end);
            }
            state->engine.SetSelection(start, end);
            CaretMoved(hwnd, *state);
            return 0;
        }
        case WM_CAPTURECHANGED:
            state->selecting = false;
            return 0;
        case WM_MOUSEWHEEL:
            if (IsMultiline(*state)) {
                // The high word is signed and one notch is 120. A turn of 120 away from the user
                // gives 1 notch and -3 lines, towards the start; -240 gives 6 lines towards the
                // end.
                const int notches = static_cast<short>(HIWORD(wParam)) / 120;
                if (state->view.ScrollLines(-3 * notches)) {
                    Repaint(hwnd);
                }
                return 0;
            }
            break;
        case WM_VSCROLL:
        case EM_SCROLL: {
            const int page = state->view.VisibleLines();
            const WPARAM code = LOWORD(wParam);
            const int lines = code == SB_LINEUP     ? -1
                              : code == SB_LINEDOWN ? 1
                              : code == SB_PAGEUP   ? -page
                              : code == SB_PAGEDOWN ? page
                                                    : 0;
            const int before = state->view.FirstVisibleLine();
            if (state->view.ScrollLines(lines)) {
                Repaint(hwnd);
            }
            if (message == EM_SCROLL) {
                return IsMultiline(*state)
                           ? MAKELRESULT(static_cast<WORD>(state->view.FirstVisibleLine() - before), TRUE)
                           : FALSE;
            }
            return 0;
        }
        case WM_COPY:
            CopySelection(hwnd, *state);
            return 0;
        case WM_CUT:
            Cut(hwnd, *state);
            return 0;
        case WM_PASTE:
            Paste(hwnd, *state);
            return 0;
        case WM_CLEAR:
            Clear(hwnd, *state);
            return 0;
        case WM_UNDO:
        case EM_UNDO: {
            // Read before Undo runs, since the undo changes the answer and its notification may
            // destroy the state.
            const bool could = state->engine.CanUndo();
            Undo(hwnd, *state);
            return could;
        }
        case EM_CANUNDO:
            return state->engine.CanUndo();
        case EM_EMPTYUNDOBUFFER:
            state->engine.EmptyUndo();
            return 0;
        case EM_GETMODIFY:
            return state->modified;
        case EM_SETMODIFY:
            state->modified = wParam != 0;
            return 0;
        case EM_GETSEL: {
            const DWORD start = static_cast<DWORD>(state->engine.SelectionStart());
            const DWORD end = static_cast<DWORD>(state->engine.SelectionEnd());
            // Both pointers are optional, and they carry the full values. The packed return value
            // holds 16 bits for each end, so an end at 70000 comes back there as 4464.
            if (wParam) {
                *reinterpret_cast<DWORD*>(wParam) = start;
            }
            if (lParam) {
                *reinterpret_cast<DWORD*>(lParam) = end;
            }
            return MAKELRESULT(static_cast<WORD>(start), static_cast<WORD>(end));
        }
        case EM_SETSEL:
            // Casting through INT_PTR keeps a -1 from the caller negative for the engine. The view
            // is not scrolled here; a program that wants the caret in view sends EM_SCROLLCARET.
            state->engine.SetSelection(static_cast<int>(static_cast<INT_PTR>(wParam)),
                                       static_cast<int>(static_cast<INT_PTR>(lParam)));
            Repaint(hwnd);
            return 0;
        case EM_SCROLLCARET:
            CaretMoved(hwnd, *state);
            return TRUE;
        case EM_REPLACESEL: {
            const auto* text = reinterpret_cast<const wchar_t*>(lParam);
            // The program's own insertion does not test for read-only, unlike typing and pasting.
            // A null pointer counts as empty text.
            Edited(hwnd, *state, state->engine.ReplaceSelection(text ? text : L""));
            return 0;
        }
        case EM_LIMITTEXT:
            state->engine.SetLimit(static_cast<int>(wParam));
            return 0;
        case EM_GETLIMITTEXT:
            return state->engine.Limit();
        case EM_SETPASSWORDCHAR:
            // CopySelection, Cut and the double click test this character and not ES_PASSWORD, so
            // setting it to 0 ends the password behaviour and setting another value starts it.
            state->view.SetPasswordChar(static_cast<wchar_t>(wParam));
            CaretMoved(hwnd, *state);
            return 0;
        case EM_GETPASSWORDCHAR:
            return state->view.PasswordChar();
        case EM_SETREADONLY: {
            LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
            style = wParam ? (style | ES_READONLY) : (style & ~static_cast<LONG_PTR>(ES_READONLY));
            SetWindowLongPtrW(hwnd, GWL_STYLE, style);
            // The repaint is needed because read-only switches the background colour and the
            // colour message in PaintClient.
            Repaint(hwnd);
            return TRUE;
        }
        case EM_GETLINECOUNT:
            return IsMultiline(*state) ? state->view.LineCount() : 1;
        case EM_GETFIRSTVISIBLELINE:
            return IsMultiline(*state) ? state->view.FirstVisibleLine() : 0;
        case EM_LINESCROLL:
            if (!IsMultiline(*state)) {
                return FALSE;
            }
            if (state->view.ScrollLines(static_cast<int>(lParam))) {
                Repaint(hwnd);
            }
            return TRUE;
        case EM_LINEINDEX:
        case EM_LINEFROMCHAR:
        case EM_LINELENGTH:
            return LineMessage(*state, message, wParam);
        case EM_CHARFROMPOS: {
            const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const int index = state->view.IndexAt(at);
            return MAKELRESULT(static_cast<WORD>(index), static_cast<WORD>(state->view.LineFromIndex(index)));
        }
        case EM_POSFROMCHAR: {
            const POINT at = state->view.PositionOf(static_cast<int>(wParam));
            // Coordinates are cut to 16 bits, so a caller must read them as signed: y = -5 is
            // returned as 0xFFFB.
            return MAKELRESULT(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
        }
        case WM_IME_STARTCOMPOSITION:
            // Answering here, without DefWindowProcW, keeps the default composition window from
            // opening beside the inline text.
            return 0;
        case WM_IME_COMPOSITION:
            OnImeComposition(hwnd, *state, lParam);
            return 0;
        case WM_IME_ENDCOMPOSITION:
            // Covers a composition that was cancelled: no result arrived to clear it, so the
            // leftover is removed here.
            if (!state->view.Composition().empty()) {
                state->view.SetComposition({});
                CaretMoved(hwnd, *state);
            }
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace platform

// Changes the window's style bits and nothing else. EditState::style keeps its creation value, so
// the view's sideways scrolling choice made in OnCreate is not revisited.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    if (!IsWindow(hwnd)) {
        return FALSE;
    }
    LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    // A bar value other than the three known ones leaves this 0, and the style is written back
    // unchanged.
    LONG_PTR bits = 0;
    if (bar == SB_HORZ || bar == SB_BOTH) {
        bits |= WS_HSCROLL;
    }
    if (bar == SB_VERT || bar == SB_BOTH) {
        bits |= WS_VSCROLL;
    }
    style = show ? (style | bits) : (style & ~bits);
    SetWindowLongPtrW(hwnd, GWL_STYLE, style);
    return TRUE;
}
