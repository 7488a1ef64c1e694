// The windowless face of the text-input engine.
#include "platform/window/TextServices.h"

#include <memory>
#include <string>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/Imm.h"
#include "platform/window/Input.h"
#include "platform/window/Metrics.h"
#include "platform/window/RichTextFormats.h"
#include "platform/window/TextClipboard.h"
#include "platform/window/TextInputEngine.h"
#include "platform/window/TextInputView.h"
#include "platform/window/WindowInternal.h"

namespace platform {
namespace {

// Runs an edit control without a window: it turns the window messages a host passes on into edits
// of a text engine, and draws the result into a DC it is handed. The engine holds text, selection
// and undo; the view lays the engine's text out and the formats style its runs, both reading the
// same engine. Settings are pulled from the host at construction and again when it reports a
// change. Edits made by key, character or input method go through Edited, then Changed, then
// CaretMoved, which scrolls, places the host's caret and asks for a redraw.
class WindowlessTextServices final : public ITextServices {
public:
    // Calls back into the host for bits, formats and maximum length, so the host must be ready to
    // answer before CreateTextServices returns. The view gets its run styles first, so that the
    // formats read next already apply to it.
    explicit WindowlessTextServices(ITextHost* host)
        : m_host(host), m_engine(true), m_view(m_engine), m_formats(m_engine) {
        m_view.SetRunStyles(&m_formats);
        ReadPropertyBits();
        ReadCharFormat();
        DWORD length = 0;
        if (m_host->TxGetMaxLength(&length) == S_OK) {
            m_engine.SetLimit(static_cast<int>(length));
        }
    }
    // The interfaces' destructors are protected and not virtual, so an object is not deleted
    // through them; Release deletes it as this final class.
    ~WindowlessTextServices() = default;

    // ---- IUnknown ----------------------------------------------------------------
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) {
            return E_POINTER;
        }
        if (iid == IID_ITextServices || iid == IID_IUnknown) {
            *object = static_cast<ITextServices*>(this);
            // The pointer handed out counts as a reference the caller has to release.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override {
        // The count is kept in a local because the member is gone once the object has deleted
        // itself.
        const ULONG left = --m_references;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    // ---- ITextServices -------------------------------------------------------------
    HRESULT TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    HRESULT TxDraw(DWORD aspect, HDC dc, LPCRECT bounds, LPCRECT update, LONG view) override;
    // Null counts as empty text. The host is not sent EN_CHANGE for text it sets this way;
    // WM_SETTEXT does send it.
    HRESULT TxSetText(LPCWSTR text) override {
        m_engine.SetText(text ? text : L"");
        // Typing goes on after the text it was given.
        m_engine.MoveCaretTo(m_engine.Length(), false);
        Changed(false);
        return S_OK;
    }
    HRESULT TxGetText(wchar_t** text) override {
        if (!text) {
            return E_POINTER;
        }
        const std::wstring& current = m_engine.Text();
        *text = new wchar_t[current.size() + 1];
        // copy writes no terminator, hence the extra element and the line after: "abc" takes four
        // elements, the last one zero.
        current.copy(*text, current.size());
        (*text)[current.size()] = L'\0';
        return S_OK;
    }
    HRESULT OnTxInPlaceActivate(LPCRECT client) override {
        // Without a rectangle the view keeps the one it had.
        if (client) {
            m_view.SetClient(*client);
        }
        m_active = true;
        return S_OK;
    }
    HRESULT OnTxInPlaceDeactivate() override {
        m_active = false;
        return S_OK;
    }
    // The view lays the text out again only for what changes its lines:
    // the bits, the default format, the width of the client rectangle.
    HRESULT OnTxPropertyBitsChange(DWORD mask, DWORD) override {
        // The bits are fetched whole from the host, not merged from the arguments. This also reads
        // the password character and the alignment again, whatever the mask names; the client
        // rectangle, character format and length limit are read only when their bit is in the
        // mask.
        ReadPropertyBits();
        if (mask & TXTBIT_CLIENTRECTCHANGE) {
            RECT client{0, 0, 0, 0};
            if (m_host->TxGetClientRect(&client) == S_OK) {
                m_view.SetClient(client);
            }
        }
        if (mask & TXTBIT_CHARFORMATCHANGE) {
            ReadCharFormat();
        }
        if (mask & TXTBIT_MAXLENGTHCHANGE) {
            DWORD length = 0;
            if (m_host->TxGetMaxLength(&length) == S_OK) {
                m_engine.SetLimit(static_cast<int>(length));
            }
        }
        m_host->TxViewChange(TRUE);
        return S_OK;
    }

private:
    // Takes over the host's bits and sets up the view from them. The bits start at zero, so a host
    // that fills nothing in gets a plain, single-line, writable, unmasked field.
    void ReadPropertyBits() {
        DWORD bits = 0;
        m_host->TxGetPropertyBits(0xFFFFFFFF, &bits);
        m_bits = bits;
        m_view.SetMultiline((bits & TXTBIT_MULTILINE) != 0, (bits & TXTBIT_WORDWRAP) != 0);
        // Zero shows the text, so a field whose password bit has been taken away becomes readable
        // again.
        wchar_t mask = 0;
        if (bits & TXTBIT_USEPASSWORD) {
            m_host->TxGetPasswordChar(&mask);
            // A password field always masks, whatever its host answers.
            mask = mask ? mask : kPasswordMask;
        }
        m_view.SetPasswordChar(mask);
        const PARAFORMAT2* paragraph = nullptr;
        // When the host gives no paragraph format the alignment stays as it was; a value other
        // than centre or right means left.
        if (m_host->TxGetParaFormat(&paragraph) == S_OK && paragraph) {
            m_view.SetAlign(paragraph->wAlignment == PFA_CENTER  ? TextInputView::Align::Center
                            : paragraph->wAlignment == PFA_RIGHT ? TextInputView::Align::Right
                                                                 : TextInputView::Align::Left);
        }
    }
    void ReadCharFormat() {
        const CHARFORMAT2W* format = nullptr;
        // Without a format from the host, the default already in use stays.
        if (m_host->TxGetCharFormat(&format) != S_OK || !format) {
            return;
        }
        // The host's format is the default under every run's own.
        m_formats.SetDefault(*format);
        DefaultChanged();
    }
    // Also serves changes to single runs: the default font may then be the same as before, and
    // Invalidate is what makes the view lay the text out again.
    void DefaultChanged() {
        m_view.SetFont(m_formats.DefaultFont());
        m_view.Invalidate();
    }
    bool RichText() const { return (m_bits & TXTBIT_RICHTEXT) != 0; }
    bool ReadOnly() const { return (m_bits & TXTBIT_READONLY) != 0; }
    bool Masked() const { return (m_bits & TXTBIT_USEPASSWORD) != 0; }

    // Caret and view after the caret or the text moved; EN_CHANGE after an edit.
    void Changed(bool notify) {
        // Has to come before CaretMoved, which asks the view for positions; they would otherwise
        // come from the layout of the old text.
        m_view.Invalidate();
        CaretMoved();
        if (notify) {
            m_host->TxNotify(EN_CHANGE, nullptr);
        }
    }
    void CaretMoved() {
        // Scrolling comes first because PositionOf answers in client coordinates, which shift when
        // the view moves.
        m_view.ScrollToCaret();
        // The host's caret is created on WM_SETFOCUS, so it is placed only while the focus is
        // here.
        if (m_focused) {
            const POINT caret = m_view.PositionOf(m_engine.Caret());
            m_host->TxSetCaretPos(caret.x, caret.y);
        }
        m_host->TxViewChange(TRUE);
    }
    // Reports an edit by what the engine says came of it. One that both changed the text and was
    // cut short sends EN_CHANGE and then EN_MAXTEXT; one with neither flag sends nothing.
    void Edited(const TextInputEngine::Edit& edit) {
        if (edit.changed) {
            Changed(true);
        }
        if (edit.truncated) {
            m_host->TxNotify(EN_MAXTEXT, nullptr);
        }
    }
    void Copy() {
        // A masked field's text must not reach the clipboard in the clear.
        if (!Masked() && m_engine.HasSelection()) {
            SetClipboardUnicodeText(nullptr, m_engine.SelectedText());
        }
    }
    void OnKeyDown(UINT key);
    void OnChar(wchar_t character);
    void OnImeComposition(LPARAM flags);

    // Starts at one: that reference belongs to whoever called CreateTextServices, which adds none
    // of its own.
    ULONG m_references = 1;
    ITextHost* m_host;  // not owned: the host owns these services
    // Must stay declared before the view and the formats: members are built in this order, and
    // both are constructed from the engine.
    TextInputEngine m_engine;
    TextInputView m_view;
    RichTextFormats m_formats;
    DWORD m_bits = 0;
    LPARAM m_langOptions = IMF_AUTOFONT | IMF_DUALFONT;
    bool m_focused = false;
    bool m_active = false;
    // First half of a surrogate pair that came by WM_CHAR, kept until the next character is
    // inserted; zero when none waits.
    wchar_t m_pendingHighSurrogate = 0;
};

// Motions leave the switch and end in CaretMoved. The deleting keys return early, because Edited
// already does that when the text changed, and other keys are left to WM_CHAR. With Shift held, a
// motion extends the selection.
void WindowlessTextServices::OnKeyDown(UINT key) {
    using Motion = TextInputEngine::Motion;
    const bool shift = KeyHeld(VK_SHIFT);
    const bool control = KeyHeld(VK_CONTROL);
    const bool multiline = (m_bits & TXTBIT_MULTILINE) != 0;
    switch (key) {
        case VK_LEFT:
            m_engine.Move(control ? Motion::WordLeft : Motion::CharLeft, shift);
            break;
        case VK_RIGHT:
            m_engine.Move(control ? Motion::WordRight : Motion::CharRight, shift);
            break;
        case VK_UP:
        case VK_DOWN: {
            // With a single line there is nowhere to go up or down, so these keys step one
            // character back or forward.
            if (!multiline) {
                m_engine.Move(key == VK_UP ? Motion::CharLeft : Motion::CharRight, shift);
                break;
            }
            const POINT at = m_view.PositionOf(m_engine.Caret());
            const int line = m_view.LineFromIndex(m_engine.Caret()) + (key == VK_UP ? -1 : 1);
            m_engine.MoveCaretTo(m_view.IndexAtLine(line, at.x), shift);
            break;
        }
        case VK_HOME:
            // In a single-line field Home goes to the start of the text with or without Control;
            // End mirrors this.
            m_engine.Move(control || !multiline ? Motion::TextStart : Motion::LineStart, shift);
            break;
        case VK_END:
            m_engine.Move(control || !multiline ? Motion::TextEnd : Motion::LineEnd, shift);
            break;
        case VK_DELETE:
            if (!ReadOnly()) {
                Edited(m_engine.DeleteForward());
            }
            return;
        case VK_BACK:
            // Backspace works on the key: the windowless control derives no
            // character from it.
            if (!ReadOnly()) {
                Edited(m_engine.DeleteBackward());
            }
            return;
        default:
            return;
    }
    CaretMoved();
}

// Control with a letter arrives as that letter's place in the alphabet: C as 0x03, V as 0x16, X as
// 0x18, Z as 0x1A. TxSendMessage sends those codes for its cut, paste and undo messages too, so
// the read-only and mask rules for them stand here once.
void WindowlessTextServices::OnChar(wchar_t character) {
    switch (character) {
        case 0x01:
            m_engine.SelectAll();
            CaretMoved();
            return;
        case 0x03:
            Copy();
            return;
        case 0x16:
            if (!ReadOnly()) {
                Edited(m_engine.ReplaceSelection(ClipboardUnicodeText(nullptr)));
            }
            return;
        case 0x18:
            // Copy refuses a masked field, so cutting must as well; otherwise the selection would
            // be deleted without having been copied.
            if (!ReadOnly() && !Masked() && m_engine.HasSelection()) {
                Copy();
                Edited(m_engine.DeleteForward());
            }
            return;
        case 0x1A:
            if (!ReadOnly() && m_engine.Undo()) {
                Changed(true);
            }
            return;
        default:
            break;
    }
    // Checked only after the switch, since selecting all and copying are allowed in read-only
    // text.
    if (ReadOnly()) {
        return;
    }
    // Either character becomes a full "\r\n" pair in multiline text and is swallowed in a single
    // line.
    if (character == L'\r' || character == L'\n') {
        if (m_bits & TXTBIT_MULTILINE) {
            Edited(m_engine.ReplaceSelection(L"\r\n"));
        }
        return;
    }
    // Drops the remaining control characters except tab. Among them is 0x08, which would otherwise
    // be inserted as text after VK_BACK has done its deletion.
    if ((character < 0x20 && character != L'\t') || character == 0x7F) {
        return;
    }
    std::wstring text(1, character);
    if (character >= 0xD800 && character <= 0xDBFF) {
        // The first half of a pair waits for the second.
        m_pendingHighSurrogate = character;
        return;
    }
    // Both halves go in as one edit: U+1F600 comes as 0xD83D, which only waits, then 0xDE00, which
    // inserts the two together. A second half with none waiting is dropped.
    if (character >= 0xDC00 && character <= 0xDFFF) {
        if (!m_pendingHighSurrogate) {
            return;
        }
        text = {m_pendingHighSurrogate, character};
    }
    // Also forgets a first half that was followed by an ordinary character, so it cannot join a
    // later second half.
    m_pendingHighSurrogate = 0;
    Edited(m_engine.ReplaceSelection(text));
}

void WindowlessTextServices::OnImeComposition(LPARAM flags) {
    HIMC context = m_host->TxImmGetContext();
    if (!context) {
        return;
    }
    if (static_cast<DWORD>(flags) & GCS_RESULTSTR) {
        std::wstring result;
        // Called without a buffer, this answers the size in bytes, not characters, and zero or a
        // negative value when there is nothing to fetch; hence the check and the division.
        const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
        if (bytes > 0) {
            result.resize(static_cast<std::size_t>(bytes) / sizeof(wchar_t));
            ImmGetCompositionStringW(context, GCS_RESULTSTR, result.data(), static_cast<DWORD>(bytes));
        }
        // The composition goes before its result is inserted, or the view would lay out both.
        m_view.SetComposition({});
        if (!ReadOnly() && !result.empty()) {
            Edited(m_engine.ReplaceSelection(result));
        } else {
            CaretMoved();
        }
    } else if (static_cast<DWORD>(flags) & GCS_COMPSTR) {
        std::wstring composition;
        const LONG bytes = ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0);
        if (bytes > 0) {
            composition.resize(static_cast<std::size_t>(bytes) / sizeof(wchar_t));
            ImmGetCompositionStringW(context, GCS_COMPSTR, composition.data(), static_cast<DWORD>(bytes));
        }
        // Read-only text shows no composition, as its result would not be inserted either.
        m_view.SetComposition(ReadOnly() ? std::wstring() : composition);
        CaretMoved();
    }
    m_host->TxImmReleaseContext(context);
}

// Messages handled here answer S_OK with their value in result, which may be null. Others give
// S_FALSE and zero, which tells the host that nothing was done with them.
HRESULT WindowlessTextServices::TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT answer = 0;
    switch (message) {
        case WM_KEYDOWN:
            OnKeyDown(static_cast<UINT>(wParam));
            break;
        case WM_CHAR:
            OnChar(static_cast<wchar_t>(wParam));
            break;
        case WM_SETFOCUS:
            // Set before CaretMoved, which places the caret only when focused.
            m_focused = true;
            m_host->TxCreateCaret(nullptr, 1, m_view.LineHeightAt(m_engine.Caret()));
            m_host->TxShowCaret(TRUE);
            CaretMoved();
            break;
        case WM_KILLFOCUS:
            m_focused = false;
            // A composition still open is dropped, not inserted. The redraw asked for below then
            // paints without selection and caret, since TxDraw shows them only with focus.
            m_view.SetComposition({});
            m_host->TxShowCaret(FALSE);
            m_host->TxViewChange(TRUE);
            break;
        case WM_SETTEXT:
            m_engine.SetText(lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"");
            Changed(true);
            answer = TRUE;
            break;
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<wchar_t*>(lParam);
            // wParam counts the terminator: a buffer of 4 given "Hello" receives "Hel" and the
            // answer is 3. Zero is ruled out first because subtracting one from it would wrap
            // around to a huge count.
            if (buffer && wParam > 0) {
                const std::size_t count =
                    std::min(m_engine.Text().size(), static_cast<std::size_t>(wParam) - 1);
                m_engine.Text().copy(buffer, count);
                buffer[count] = L'\0';
                answer = static_cast<LRESULT>(count);
            }
            break;
        }
        case WM_GETTEXTLENGTH:
            answer = m_engine.Length();
            break;
        case EM_EXSETSEL:
            if (const auto* range = reinterpret_cast<const CHARRANGE*>(lParam)) {
                m_engine.SetSelection(static_cast<int>(range->cpMin), static_cast<int>(range->cpMax));
                CaretMoved();
                // Read back from the engine, so the answer is the end it settled on and not the
                // cpMax asked for.
                answer = m_engine.SelectionEnd();
            }
            break;
        case EM_EXGETSEL:
            if (auto* range = reinterpret_cast<CHARRANGE*>(lParam)) {
                range->cpMin = m_engine.SelectionStart();
                range->cpMax = m_engine.SelectionEnd();
            }
            break;
        case EM_SETSEL:
            m_engine.SetSelection(static_cast<int>(static_cast<INT_PTR>(wParam)),
                                  static_cast<int>(static_cast<INT_PTR>(lParam)));
            CaretMoved();
            break;
        case EM_GETSEL:
            // Start in the low word, end in the high one: a selection from 2 to 5 answers
            // 0x00050002. Each keeps 16 bits only; EM_EXGETSEL gives them in full.
            answer = MAKELRESULT(static_cast<WORD>(m_engine.SelectionStart()),
                                 static_cast<WORD>(m_engine.SelectionEnd()));
            break;
        case EM_REPLACESEL:
            Edited(m_engine.ReplaceSelection(lParam ? reinterpret_cast<const wchar_t*>(lParam) : L""));
            break;
        case EM_LIMITTEXT:
        case EM_EXLIMITTEXT:
            // EM_LIMITTEXT carries the limit in wParam, EM_EXLIMITTEXT in lParam.
            m_engine.SetLimit(
                static_cast<int>(message == EM_LIMITTEXT ? wParam : static_cast<WPARAM>(lParam)));
            break;
        case EM_GETLIMITTEXT:
            answer = m_engine.Limit();
            break;
        case EM_SETCHARFORMAT: {
            // Plain text has one format throughout.
            const WPARAM scope = RichText() || wParam == SCF_DEFAULT ? wParam : SCF_ALL;
            answer = m_formats.SetCharFormat(scope, reinterpret_cast<const CHARFORMAT2W*>(lParam));
            // The host hears only of a new default format, not of formats set on a selection or on
            // all of the text.
            if (answer && scope == SCF_DEFAULT) {
                m_host->OnTxCharFormatChange(&m_formats.Default());
            }
            if (answer) {
                // Laid out again when next needed, unless the caret has to be placed.
                DefaultChanged();
                if (m_focused) {
                    CaretMoved();
                } else {
                    m_host->TxViewChange(TRUE);
                }
            }
            break;
        }
        case EM_GETCHARFORMAT:
            answer = m_formats.GetCharFormat(wParam, reinterpret_cast<CHARFORMAT2W*>(lParam));
            break;
        case EM_SETLANGOPTIONS:
            m_langOptions = lParam;
            answer = 1;
            break;
        case EM_GETLANGOPTIONS:
            answer = m_langOptions;
            break;
        case EM_GETLINECOUNT:
            answer = m_view.LineCount();
            break;
        case EM_CANUNDO:
            answer = m_engine.CanUndo();
            break;
        case EM_UNDO:
        case WM_UNDO:
            OnChar(0x1A);
            break;
        case WM_COPY:
            Copy();
            break;
        case WM_CUT:
            OnChar(0x18);
            break;
        case WM_PASTE:
            OnChar(0x16);
            break;
        // Answered as handled with nothing to do yet: the text comes with WM_IME_COMPOSITION.
        case WM_IME_STARTCOMPOSITION:
            break;
        case WM_IME_COMPOSITION:
            OnImeComposition(lParam);
            break;
        case WM_IME_ENDCOMPOSITION:
            // Ended without a result: the composition shown goes away.
            if (!m_view.Composition().empty()) {
                m_view.SetComposition({});
                CaretMoved();
            }
            break;
        default:
            if (result) {
                *result = 0;
            }
            return S_FALSE;
    }
    if (result) {
        *result = answer;
    }
    return S_OK;
}

// The aspect, update rectangle and view arguments are ignored: the whole client area is drawn each
// time.
HRESULT WindowlessTextServices::TxDraw(DWORD, HDC dc, LPCRECT bounds, LPCRECT, LONG) {
    if (!dc) {
        return E_INVALIDARG;
    }
    RECT client{0, 0, 0, 0};
    if (bounds) {
        client = *bounds;
    } else {
        m_host->TxGetClientRect(&client);
    }
    // Cheap to repeat on every draw, since only a new width of wrapped text causes a new layout.
    m_view.SetClient(client);
    TXTBACKSTYLE back = TXTBACK_TRANSPARENT;
    m_host->TxGetBackStyle(&back);
    // With a transparent background, what the DC already holds stays behind the text.
    if (back == TXTBACK_OPAQUE) {
        HBRUSH brush = CreateSolidBrush(m_host->TxGetSysColor(COLOR_WINDOW));
        FillRect(dc, &client, brush);
        DeleteObject(brush);
    }
    // Runs carry their own colours; the automatic one is the system's.
    TextInputView::Colors colors;
    colors.text = m_host->TxGetSysColor(COLOR_WINDOWTEXT);
    m_view.Paint(dc, colors, m_focused, m_focused);
    return S_OK;
}

}  // namespace
}  // namespace platform

// The result is cleared before the other arguments are checked, so a refused call leaves null
// there. On success the caller owns the one reference, while the host is not owned and has to
// outlive the services.
HRESULT CreateTextServices(IUnknown* outer, ITextHost* host, IUnknown** services) {
    if (!services) {
        return E_POINTER;
    }
    *services = nullptr;
    if (outer != nullptr || host == nullptr) {
        return E_INVALIDARG;
    }
    *services = static_cast<ITextServices*>(new platform::WindowlessTextServices(host));
    return S_OK;
}
