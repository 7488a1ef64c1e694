/*
 * Runs the platform's text services for a control that has no window of its own. Init stores the
 * formats, flags and client rectangle first and creates the services last, since they may call
 * back into the host while they are being created. After that they pull their settings through the
 * TxGet methods, which answer from members and style bits, and push repaints, focus requests and
 * notifications, which go on to the owner. Calls that need a window, such as those for the caret
 * and the input method, use the owner's window handle.
 */
#include "ui/controls/TxtWinHost.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/gdi/DeviceContext.h"
#include "platform/window/Imm.h"
#include "platform/window/Input.h"
#include "platform/window/Metrics.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/controls/DuiRichEdit.h"

namespace {

PCreateTextServices g_createTextServices = nullptr;  // UI thread only

constexpr wchar_t kPasswordBullet = 0x25CF;

int LogicalPixelsY() {
    // A DPI of zero or less falls back to 96, which also keeps TxtHostUnits from dividing by zero.
    const int dpi = platform::gdi::ScreenDpiY();
    return dpi > 0 ? dpi : 96;
}

// Pixels in the text services' units (twips, HIMETRIC): a size held at the
// layout bound times 2540 passes an int, so the product is taken in 64 bits
// and held within the int range.
int TxtHostUnits(int pixels, int unitsPerInch) {
    // At 96 dpi, 16 pixels at 1440 units per inch give 16 * 1440 / 96 = 240. At 2540 units per
    // inch an int product would overflow from 845467 pixels on, so the widening has to come before
    // the multiplication.
    const std::int64_t units = std::int64_t{pixels} * unitsPerInch / LogicalPixelsY();
    return static_cast<int>(std::clamp<std::int64_t>(units, INT_MIN, INT_MAX));
}

}  // namespace

PCreateTextServices LoadTextServicesEntry() {
    // The text services are the platform's own text-input engine: nothing to
    // load, only the entry to remember.
    if (g_createTextServices == nullptr) {
        g_createTextServices = &CreateTextServices;
    }
    return g_createTextServices;
}

BOOL FreeRichEditLibrary() {
    if (g_createTextServices == nullptr) {
        return FALSE;
    }
    // Only the remembered pointer is dropped; text services that were already created are not
    // touched.
    g_createTextServices = nullptr;
    return TRUE;
}

CTxtWinHost::~CTxtWinHost() {
    // Null when Init failed before it obtained the services.
    if (m_pServices != nullptr) {
        m_pServices->Release();
        m_pServices = nullptr;
    }
}

bool CTxtWinHost::Init(CDuiRichEdit* owner, DWORD style, const RECT& client, LPCWSTR text) {
    m_pOwner = owner;
    // The owner's reference is counted before the services exist. Starting from 0, an AddRef and
    // Release pair made by them during creation would delete the host in the middle of Init.
    m_nReferences = 1;
    InitCharFormat();
    InitParaFormat();
    // A style of 0 stands for a multiline field. If both alignment bits below are set, centre wins
    // over right.
    m_dwStyle = style != 0 ? style : ES_MULTILINE;
    if (m_dwStyle & ES_CENTER) {
        m_paraFormat.wAlignment = PFA_CENTER;
    } else if (m_dwStyle & ES_RIGHT) {
        m_paraFormat.wAlignment = PFA_RIGHT;
    }
    m_bRichText = owner->IsRichText();
    // Either horizontal scrolling style turns wrapping off, as long lines then scroll instead of
    // breaking.
    m_bWordWrap = (m_dwStyle & (WS_HSCROLL | ES_AUTOHSCROLL)) == 0;
    m_bInPlaceActive = true;
    // m_pServices is still null here, so this call only stores the rectangle and the extent, ready
    // for the services to ask for.
    SetClientRect(client);
    PCreateTextServices create = LoadTextServicesEntry();
    if (create == nullptr) {
        return false;
    }
    IUnknown* unknown = nullptr;
    if (create(nullptr, this, &unknown) != S_OK || unknown == nullptr) {
        return false;
    }
    void* services = nullptr;
    const HRESULT asked = unknown->QueryInterface(IID_ITextServices, &services);
    // QueryInterface added a reference of its own, so dropping the first one leaves the single
    // reference that the destructor releases.
    unknown->Release();
    if (asked != S_OK || services == nullptr) {
        return false;
    }
    m_pServices = static_cast<ITextServices*>(services);
    // When setting the text fails, Init answers false with m_pServices already held; the
    // destructor still releases it.
    return m_pServices->TxSetText(text != nullptr ? text : L"") == S_OK;
}

void CTxtWinHost::InitCharFormat() {
    m_charFormat = CHARFORMAT2W{};
    const CString& face = m_pOwner->GetFontFace();
    // The name is cut to leave room for the terminator: LF_FACESIZE is 32, so at most 31
    // characters are copied.
    const int length = std::min(face.GetLength(), LF_FACESIZE - 1);
    std::wmemcpy(m_charFormat.szFaceName, face.GetString(), static_cast<std::size_t>(length));
    m_charFormat.szFaceName[length] = L'\0';
    const int pixels = m_pOwner->GetFontSize();
    m_charFormat.yHeight = TxtHostUnits(pixels, 1440);
    const int style = m_pOwner->GetFontStyle();
    // The mask names the fields that count. CFM_OFFSET is among them though no offset is assigned:
    // the zeroed structure supplies 0, which keeps the text on the baseline.
    m_charFormat.dwMask =
        CFM_SIZE | CFM_OFFSET | CFM_FACE | CFM_CHARSET | CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
    // The owner's font style is a bit set: 1 bold, 2 italic, 4 underline, so 5 gives bold and
    // underlined text. The weight below follows the same bold bit.
    m_charFormat.dwEffects =
        ((style & 1) ? CFE_BOLD : 0) | ((style & 2) ? CFE_ITALIC : 0) | ((style & 4) ? CFE_UNDERLINE : 0);
    m_charFormat.wWeight = (style & 1) ? 700 : 400;
    m_charFormat.crTextColor = m_pOwner->GetTextColorRef();
    m_charFormat.bPitchAndFamily = 0x20;
}

void CTxtWinHost::InitParaFormat() {
    m_paraFormat = PARAFORMAT2{};
    m_paraFormat.cbSize = 188;
    m_paraFormat.dwMask = 0x8001003F;
    // Init overrides this default for ES_CENTER and ES_RIGHT, so InitParaFormat has to run before
    // that step.
    m_paraFormat.wAlignment = PFA_LEFT;
    m_paraFormat.cTabCount = 1;
    m_paraFormat.rgxTabs[0] = 720;
}

void CTxtWinHost::SetClientRect(const RECT& client) {
    m_rcClient = client;
    // The extent is the client size in HIMETRIC: 96 pixels at 96 dpi become 2540. Rectangle and
    // extent are both stored before the notification, because the services may ask for them from
    // within it.
    m_sizeExtent.cx = TxtHostUnits(client.right - client.left, 2540);
    m_sizeExtent.cy = TxtHostUnits(client.bottom - client.top, 2540);
    if (m_pServices != nullptr) {
        m_pServices->OnTxPropertyBitsChange(TXTBIT_CLIENTRECTCHANGE, TXTBIT_CLIENTRECTCHANGE);
    }
}

HWND CTxtWinHost::OwningWindow() const {
    return m_pOwner != nullptr ? m_pOwner->GetHWND() : nullptr;
}

HRESULT CTxtWinHost::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    // Both interface ids yield the same ITextHost pointer, and the reference added here is the
    // caller's to release.
    if (iid == IID_IUnknown || iid == IID_ITextHost) {
        *object = static_cast<ITextHost*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CTxtWinHost::AddRef() {
    return static_cast<ULONG>(++m_nReferences);
}

ULONG CTxtWinHost::Release() {
    const int left = --m_nReferences;
    // No member may be read after the delete, so 0 is returned as a constant.
    if (left <= 0) {
        delete this;
        return 0;
    }
    return static_cast<ULONG>(left);
}

HDC CTxtWinHost::TxGetDC() {
    // A null window gives the screen's device context; TxReleaseDC must pass the same null window
    // to match.
    return ::GetDC(nullptr);
}

INT CTxtWinHost::TxReleaseDC(HDC dc) {
    return ::ReleaseDC(nullptr, dc);
}

void CTxtWinHost::TxInvalidateRect(LPCRECT rect, BOOL) {
    if (m_pOwner != nullptr) {
        // A null rectangle means the whole client area, so the stored one takes its place.
        m_pOwner->InvalidateRect(rect != nullptr ? rect : &m_rcClient, FALSE);
    }
}

void CTxtWinHost::TxViewChange(BOOL) {
    if (m_pOwner != nullptr && m_pOwner->RedrawOnViewChange()) {
        m_pOwner->UpdateControl(TRUE);
    }
}

BOOL CTxtWinHost::TxCreateCaret(HBITMAP bitmap, INT width, INT height) {
    return ::CreateCaret(OwningWindow(), bitmap, width, height);
}

BOOL CTxtWinHost::TxShowCaret(BOOL show) {
    return show ? ::ShowCaret(OwningWindow()) : ::HideCaret(OwningWindow());
}

BOOL CTxtWinHost::TxSetCaretPos(INT x, INT y) {
    return ::SetCaretPos(x, y);
}

BOOL CTxtWinHost::TxSetTimer(UINT, UINT) {
    // No timer is started: the request is only recorded, and FALSE tells the services so.
    m_bTimerRequested = true;
    return FALSE;
}

void CTxtWinHost::TxKillTimer(UINT) {
    m_bTimerRequested = false;
}

void CTxtWinHost::TxSetCapture(BOOL capture) {
    if (m_pOwner != nullptr) {
        m_pOwner->SetFocus(capture);
    }
    m_bCaptured = capture != FALSE;
}

void CTxtWinHost::TxSetFocus() {
    if (m_pOwner != nullptr) {
        m_pOwner->SetFocus(TRUE);
    }
}

void CTxtWinHost::TxSetCursor(HCURSOR cursor, BOOL) {
    ::SetCursor(cursor);
}

BOOL CTxtWinHost::TxScreenToClient(LPPOINT point) {
    return ::ScreenToClient(OwningWindow(), point);
}

BOOL CTxtWinHost::TxClientToScreen(LPPOINT point) {
    return ::ClientToScreen(OwningWindow(), point);
}

HRESULT CTxtWinHost::TxGetClientRect(LPRECT client) {
    *client = m_rcClient;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetViewInset(LPRECT inset) {
    *inset = RECT{0, 0, 0, 0};
    return S_OK;
}

// Hands out the member's address, not a copy. The pointer is good for as long as the host lives,
// and changes made through CharFormat() show through it.
HRESULT CTxtWinHost::TxGetCharFormat(const CHARFORMAT2W** format) {
    *format = &m_charFormat;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetParaFormat(const PARAFORMAT2** format) {
    *format = &m_paraFormat;
    return S_OK;
}

COLORREF CTxtWinHost::TxGetSysColor(int index) {
    return ::GetSysColor(index);
}

HRESULT CTxtWinHost::TxGetBackStyle(TXTBACKSTYLE* style) {
    *style = m_bTransparent ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetMaxLength(DWORD* length) {
    *length = static_cast<DWORD>(m_nMaxLength);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetScrollBars(DWORD* bars) {
    *bars = m_dwStyle & (WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPasswordChar(wchar_t* character) {
    // A password field answers a bullet, so that nothing of it is ever shown.
    *character = (m_dwStyle & ES_PASSWORD) ? kPasswordBullet : 0;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetAcceleratorPos(LONG* position) {
    *position = m_nAcceleratorPos;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetExtent(SIZE* extent) {
    *extent = m_sizeExtent;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPropertyBits(DWORD mask, DWORD* bits) {
    DWORD value = 0;
    value |= m_bRichText ? TXTBIT_RICHTEXT : 0;
    value |= (m_dwStyle & ES_MULTILINE) ? TXTBIT_MULTILINE : 0;
    value |= (m_dwStyle & ES_READONLY) ? TXTBIT_READONLY : 0;
    value |= (m_dwStyle & ES_PASSWORD) ? TXTBIT_USEPASSWORD : 0;
    // This bit is inverted: the selection is hidden without focus unless ES_NOHIDESEL asks to keep
    // it visible.
    value |= (m_dwStyle & ES_NOHIDESEL) ? 0 : TXTBIT_HIDESELECTION;
    value |= m_bAutoWordSelect ? TXTBIT_AUTOWORDSEL : 0;
    value |= m_bWordWrap ? TXTBIT_WORDWRAP : 0;
    value |= m_bAllowBeep ? TXTBIT_ALLOWBEEP : 0;
    value |= m_bSaveSelection ? TXTBIT_SAVESELECTION : 0;
    *bits = value & mask;
    return S_OK;
}

HRESULT CTxtWinHost::TxNotify(DWORD code, void* data) {
    if (code == EN_REQUESTRESIZE && data != nullptr) {
        // The requested right and bottom are taken as width and height from the present corner:
        // with left at 10, a requested right of 200 moves the right edge to 210. This happens
        // before the owner is notified, so its handler already reads the new rectangle.
        const auto* request = static_cast<const REQRESIZE*>(data);
        m_rcClient.right = m_rcClient.left + request->rc.right;
        m_rcClient.bottom = m_rcClient.top + request->rc.bottom;
    }
    if (m_pOwner != nullptr) {
        m_pOwner->OnTxNotify(code, data);
    }
    return S_OK;
}

HIMC CTxtWinHost::TxImmGetContext() {
    return ::ImmGetContext(OwningWindow());
}

void CTxtWinHost::TxImmReleaseContext(HIMC context) {
    ::ImmReleaseContext(OwningWindow(), context);
}

HRESULT CTxtWinHost::TxGetSelectionBarWidth(LONG* width) {
    *width = m_nSelectionBarWidth;
    return S_OK;
}
