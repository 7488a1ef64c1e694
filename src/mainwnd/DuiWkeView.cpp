/*
 * Shows web pages in a layout control by joining a web view of the wke library to a child window
 * of the dialog. The view is made when the control receives a rectangle or when delayed creation
 * is switched off, and then loads the stored address or, failing that, the stored HTML. Input
 * reaches ViewWndProc, becomes library events and is followed by Render, which paints a changed
 * page through an off-screen bitmap. Page events come back through static callbacks that forward
 * them as control messages. The destructor must end window, callbacks and view in that order.
 */
#include "mainwnd/DuiWkeView.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/gdi/WinGdi.h"
#include "platform/module/Module.h"
#include "platform/string/Numeric.h"
#include "platform/webview/WkeLibrary.h"
#include "platform/window/Imm.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiInputMethod.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

DuiControlRegistration<CDuiWkeView> g_wkeViewSlot(DuiControlTable::Application, &CDuiWkeView::Shutdown);

constexpr LPCWSTR kViewClass = L"class::wkeWebView";
constexpr UINT kImeCharMessage = 0x0286;  // WM_IME_CHAR

// The library's first use is at the first construction, as the control's
// contract has it; why it cannot be used is logged once.
platform::WkeLibrary& Library() {
    platform::WkeLibrary& library = platform::WkeLibrary::Instance(DuiSystem::GetExePath());
    // The initialiser of a static local runs once, so an unusable library gives one log line
    // instead of one for each call.
    static const bool logged = [&] {
        if (!library.Ready()) {
            DuiSystem::LogEvent(DuiLogger::LevelError, L"CDuiWkeView: %hs; web views stay empty",
                                library.FailureReason().c_str());
        }
        return true;
    }();
    (void)logged;
    return library;
}
// Lets Shutdown tell whether a control was ever constructed; calling Library() to find out would
// itself be a first use.
bool g_libraryTouched = false;

CString TextOf(const wkeString text) {
    return Library().Text(text);
}

bool IsFunctionKey(UINT key) {
    return key >= 0x70 && key <= 0x7F;
}

UINT KeyFlags(LPARAM lParam) {
    // Bit 0x4000 of the high word says the key was already down, 0x100 marks an extended key; the
    // rest is dropped. An lParam of 0x41480001 has the high word 0x4148 and gives 0x4100.
    const UINT high = HIWORD(lParam);
    return high & (0x4000 | 0x100);
}

// The character a key makes, as the control's own map gives it: the letter
// and digit keys, with what they type in the active keyboard layout; 0 for
// every other key.
wchar_t CharacterOfKey(UINT key) {
    const bool letter = key >= 'A' && key <= 'Z';
    const bool digit = key >= '0' && key <= '9';
    if (!letter && !digit) {
        return 0;
    }
    BYTE state[256];
    GetKeyboardState(state);
    // Ctrl alone leaves the key its own character; with Alt it is AltGr.
    if (!(state[VK_MENU] & 0x80)) {
        // The high bit of a state byte means the key is down. With Ctrl still set, ToUnicode would
        // turn Ctrl+C into the control character 3, which the test below rejects; cleared, it
        // gives the letter c.
        state[VK_CONTROL] = 0;
    }
    wchar_t text[4] = {};
    // A dead key returns a negative count and some combinations give several characters; both end
    // in 0, as do control characters and DEL.
    if (ToUnicode(key, 0, state, text, 4, 0) == 1 && text[0] >= 0x20 && text[0] != 0x7F) {
        return text[0];
    }
    return 0;
}

}  // namespace

// ---- CRenderGDI ----------------------------------------------------------

void CRenderGDI::Init(HWND window) {
    m_hWnd = window;
    m_hDC = CreateCompatibleDC(nullptr);
    RECT client{};
    GetClientRect(window, &client);
    Resize(client.right - client.left, client.bottom - client.top);
}

CRenderGDI::~CRenderGDI() {
    Release();
}

void CRenderGDI::Release() {
    if (m_hBitmap != nullptr) {
        DeleteObject(m_hBitmap);
        m_hBitmap = nullptr;
    }
    if (m_hDC != nullptr) {
        DeleteDC(m_hDC);
        m_hDC = nullptr;
    }
    m_pixels = nullptr;
}

void CRenderGDI::Resize(int width, int height) {
    if (width == m_width && height == m_height) {
        return;
    }
    m_width = width;
    m_height = height;
    // Without a pixel pointer the next Render builds a bitmap of the new size. The old one stays
    // in m_hBitmap, still selected into the DC, until its replacement pushes it out.
    m_pixels = nullptr;
}

// Does nothing for a page the library does not report as dirty, so it can be called after each
// event. Whoever needs a repaint regardless has to mark the view dirty first, as DrawControl does.
void CRenderGDI::Render(wkeWebView view) {
    platform::WkeLibrary& library = Library();
    if (!library.Ready() || m_hDC == nullptr || !library.isDirty(view)) {
        return;
    }
    if (m_pixels == nullptr) {
        if (m_width <= 0 || m_height <= 0) {
            return;
        }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = m_width;
        // A negative height makes the rows run from top to bottom. At 32 bits a pixel they need no
        // padding: a width of 800 takes 3200 bytes a row.
        info.bmiHeader.biHeight = -m_height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(m_hDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap == nullptr || bits == nullptr) {
            return;  // the frame is skipped
        }
        // The first SelectObject returns the DC's own default bitmap, which is not this class's to
        // delete. Later it returns the previous bitmap made here, which can be deleted now because
        // it is no longer selected.
        HGDIOBJ previous = SelectObject(m_hDC, bitmap);
        if (m_hBitmap != nullptr && previous == m_hBitmap) {
            DeleteObject(m_hBitmap);
        }
        m_hBitmap = bitmap;
        m_pixels = static_cast<std::uint32_t*>(bits);
    }
    library.paint2(view, m_pixels, 0);
    HDC windowDC = GetDC(m_hWnd);
    if (windowDC != nullptr) {
        BitBlt(windowDC, 0, 0, m_width, m_height, m_hDC, 0, 0, SRCCOPY);
        ReleaseDC(m_hWnd, windowDC);
    }
}

// ---- CDuiWkeView ---------------------------------------------------------

CDuiWkeView::CDuiWkeView(HWND hWnd, CDuiObject* parent) : CControlBase(hWnd, parent) {
    m_pOldWndProc = DefWindowProcW;
    SetTabStop(TRUE);
    Library();
    g_libraryTouched = true;
}

// Destroying the window first lets ViewWndProc handle WM_DESTROY, and with it ClearFocusIfMine,
// while the object is still whole. The callbacks are detached before the view is destroyed, so
// that no late event carries a pointer to this dying control.
CDuiWkeView::~CDuiWkeView() {
    if (m_hwndView != nullptr && IsWindow(m_hwndView)) {
        ::DestroyWindow(m_hwndView);
    }
    m_hwndView = nullptr;
    if (m_pWebView != nullptr) {
        RegisterCallbacks(false);
        Library().destroyWebView(m_pWebView);
        m_pWebView = nullptr;
    }
    m_render.Release();
}

void CDuiWkeView::Shutdown() {
    if (g_libraryTouched) {
        Library().Shutdown();
    }
}

BOOL CDuiWkeView::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"wkeview") {
        return TRUE;
    }
    return CControlBase::IsClassName(className);
}

HRESULT CDuiWkeView::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBase::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    if (name == L"delaycreate") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        // Only the text true delays; anything else, 1 included, counts as no delay. Going from
        // delayed to not delayed creates the view at once, while repeating the current setting
        // creates nothing.
        const bool delay = value == L"true";
        const bool switchedOff = m_bDelayCreate && !delay;
        m_bDelayCreate = delay;
        if (switchedOff) {
            CreateWebView();
        }
        return loading ? 1 : 0;
    }
    if (name == L"url") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        // Before creation LoadUrl returns without loading; the stored address is then used by
        // CreateWebView.
        m_strUrl = value;
        LoadUrl(value);
        return loading ? 1 : 0;
    }
    if (name == L"html") {
        // The HTML is only stored: it takes effect when a view is created while no address is set.
        CString html = value;
        DuiSystem::Instance()->ParseDuiString(html);
        m_strHtml = html;
        return 1;
    }
    if (name == L"transparent") {
        m_bTransparent = StrToIntW(value) > 0 || value == L"true";
        return 0;
    }
    return E_FAIL;
}

// Answers false when a creation is already running, the library is unusable or it gives no view. A
// failed attempt does not set m_bCreated, so a later SetControlRect can try again. True promises a
// web view but not a window: m_hwndView may still be null and is tested separately.
bool CDuiWkeView::CreateWebView() {
    if (m_bCreating) {
        return false;
    }
    platform::WkeLibrary& library = Library();
    if (!library.Ready()) {
        return false;
    }
    // Guards against a second entry: a call made during creation could reach SetControlRect while
    // m_bCreated is still false.
    m_bCreating = true;
    m_bCreated = false;

    m_pWebView = library.createWebView();
    if (m_pWebView == nullptr) {
        m_bCreating = false;
        return false;
    }
    library.setTransparent(m_pWebView, m_bTransparent);
    // The callbacks go in before the load below, so that the events of the very first page are
    // reported too.
    RegisterCallbacks(true);

    if (!m_strUrl.IsEmpty()) {
        LoadUrl(m_strUrl);
    } else if (!m_strHtml.IsEmpty()) {
        LoadHtml(m_strHtml);
    }

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &CDuiWkeView::ViewWndProc;
    windowClass.hInstance = nullptr;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kViewClass;
    RegisterClassExW(&windowClass);  // an existing class is fine

    HWND owner = GetHWND();
    RECT client{};
    GetClientRect(owner, &client);
    // The last argument carries this control to WM_NCCREATE, where ViewWndProc stores it. The
    // window covers the owner's whole client area until SetControlRect moves it to the control's
    // place.
    m_hwndView = CreateWindowExW(0, kViewClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                 client.right - client.left, client.bottom - client.top, owner, nullptr,
                                 nullptr, this);
    if (m_hwndView != nullptr) {
        ClearFocusIfMine();
    }
    library.setHostWindow(m_pWebView, m_hwndView);
    if (m_hwndView != nullptr) {
        m_render.Init(m_hwndView);
        RECT rect{};
        GetClientRect(m_hwndView, &rect);
        library.resize(m_pWebView, rect.right, rect.bottom);
    }
    m_bCreated = true;
    m_bCreating = false;
    return true;
}

// One list serves both ways, so a callback added here is detached as well. Switching off passes
// null for function and parameter alike. m_pWebView must be set before the call.
void CDuiWkeView::RegisterCallbacks(bool on) {
    platform::WkeLibrary& library = Library();
    void* self = on ? this : nullptr;
    library.onTitleChanged(m_pWebView, on ? &CDuiWkeView::OnTitleChanged : nullptr, self);
    library.onURLChanged(m_pWebView, on ? &CDuiWkeView::OnUrlChanged : nullptr, self);
    library.onNavigation(m_pWebView, on ? &CDuiWkeView::OnNavigation : nullptr, self);
    library.onPaintUpdated(m_pWebView, on ? &CDuiWkeView::OnPaintUpdated : nullptr, self);
    library.onConsoleMessage(m_pWebView, on ? &CDuiWkeView::OnConsoleMessage : nullptr, self);
    library.onDocumentReady(m_pWebView, on ? &CDuiWkeView::OnDocumentReady : nullptr, self);
    library.onLoadingFinish(m_pWebView, on ? &CDuiWkeView::OnLoadingFinish : nullptr, self);
}

void CDuiWkeView::ClearFocusIfMine() {
    IDuiDialog* dialog = GetParentDialog();
    if (dialog != nullptr && dialog->GetFocusControl() == this) {
        dialog->SetFocusControl(nullptr);
    }
}

// The view is made before the move, so that a new window is placed in the same call. A changed
// size brings WM_SIZE, on which HandleViewMessage resizes page and bitmap. Left 10 and right 410
// give a width of 400.
void CDuiWkeView::SetControlRect(int left, int top, int right, int bottom) {
    StoreRect(RECT{left, top, right, bottom});
    if (!m_bCreated) {
        CreateWebView();
    }
    if (m_hwndView != nullptr && IsWindow(m_hwndView)) {
        MoveWindow(m_hwndView, left, top, right - left, bottom - top, TRUE);
    }
}

void CDuiWkeView::SetWindowVisible(BOOL show) {
    if (m_hwndView != nullptr) {
        ShowWindow(m_hwndView, show ? SW_SHOW : SW_HIDE);
    }
}

void CDuiWkeView::Render() {
    if (m_pWebView != nullptr) {
        m_render.Render(m_pWebView);
    }
}

void CDuiWkeView::LoadUrl(const CString& url) {
    if (m_pWebView == nullptr) {
        return;
    }
    if (url.Left(7) == L"file://") {
        // Seven characters are the length of the prefix. A rest without a colon has no drive and
        // is put after the program's folder, with no separator added here: web\a.htm is joined to
        // that folder, C:\a.htm is used as it is.
        CString path = url.Mid(7);
        if (path.Find(L':') < 0) {
            path = DuiSystem::GetExePath() + path;
        }
        Library().loadFileW(m_pWebView, path);
    } else {
        Library().loadURLW(m_pWebView, url);
    }
    Render();
}

void CDuiWkeView::LoadHtml(const CString& html) {
    if (m_pWebView == nullptr) {
        return;
    }
    Library().loadHTMLW(m_pWebView, html);
    Render();
}

void CDuiWkeView::LoadFile(const CString& path) {
    if (m_pWebView == nullptr) {
        return;
    }
    // Unlike LoadUrl, this passes the path on unchanged, without adding the program's folder.
    Library().loadFileW(m_pWebView, path);
    Render();
}

void CDuiWkeView::StopLoading() {
    if (m_pWebView == nullptr) {
        return;
    }
    Library().stopLoading(m_pWebView);
    Render();
}

bool CDuiWkeView::CanGoBack() {
    return m_pWebView != nullptr && Library().canGoBack(m_pWebView);
}

void CDuiWkeView::GoBack() {
    if (m_pWebView != nullptr) {
        Library().goBack(m_pWebView);
    }
}

bool CDuiWkeView::CanGoForward() {
    return m_pWebView != nullptr && Library().canGoForward(m_pWebView);
}

void CDuiWkeView::GoForward() {
    if (m_pWebView != nullptr) {
        Library().goForward(m_pWebView);
    }
}

bool CDuiWkeView::Reload() {
    if (m_pWebView != nullptr) {
        Library().reload(m_pWebView);
    }
    return true;
}

void CDuiWkeView::DrawControl(CDC&, CRect rcUpdate) {
    CRect intersection;
    if (!intersection.IntersectRect(rcUpdate, CRect(m_rc)) || m_hwndView == nullptr ||
        !IsWindow(m_hwndView) || m_pWebView == nullptr) {
        return;
    }
    // A page without changes would make Render return early and leave the area unpainted. The
    // rectangle only decides whether to paint; the whole frame is copied.
    Library().setDirty(m_pWebView, true);
    Render();
}

BOOL CDuiWkeView::OnControlTimer() {
    if (!m_bIsVisible || !m_bCreated || m_hwndView == nullptr) {
        return FALSE;
    }
    // The view window answers WM_TIMER with Render, so a tick shows what has changed in the page.
    SendMessageW(m_hwndView, WM_TIMER, 0, 0);
    return TRUE;
}

BOOL CDuiWkeView::OnControlKeyDown(UINT key, UINT, UINT flags) {
    if ((key != 13 && key != 27) || flags != 0 || !IsFocusControl() || m_pWebView == nullptr) {
        return FALSE;
    }
    Library().fireKeyPressEvent(m_pWebView, key, 0, false);
    Render();
    return TRUE;
}

// ---- library callbacks -----------------------------------------------------

void CDuiWkeView::OnTitleChanged(wkeWebView, void* param, const wkeString title) {
    auto* self = static_cast<CDuiWkeView*>(param);
    const CString text = TextOf(title);
    // The pointer is to a local string, so a receiver that wants to keep the text has to copy it.
    self->SendMessage(kWebViewMessage, kTitleChanged, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(text)));
}

void CDuiWkeView::OnUrlChanged(wkeWebView, void* param, const wkeString url) {
    auto* self = static_cast<CDuiWkeView*>(param);
    self->m_strUrl = TextOf(url);
    // The message carries a separate copy: a receiver that navigates could bring this callback in
    // again, which would replace m_strUrl under the pointer.
    const CString text = self->m_strUrl;
    self->SendMessage(kWebViewMessage, kUrlChanged, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(text)));
}

bool CDuiWkeView::OnNavigation(wkeWebView, void* param, int, const wkeString url) {
    auto* self = static_cast<CDuiWkeView*>(param);
    const CString text = TextOf(url);
    self->SendMessage(kWebViewMessage, kNavigation, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(text)));
    return true;
}

void CDuiWkeView::OnPaintUpdated(wkeWebView, void* param, void*, int x, int y, int cx, int cy) {
    auto* self = static_cast<CDuiWkeView*>(param);
    const RECT changed{x, y, x + cx, y + cy};
    HWND owner = self->GetHWND();
    if (owner != nullptr) {
        ::InvalidateRect(owner, &changed, TRUE);
    }
}

void CDuiWkeView::OnDocumentReady(wkeWebView, void* param, void* frame) {
    static_cast<CDuiWkeView*>(param)->SendMessage(kWebViewMessage, kDocumentReady,
                                                  reinterpret_cast<LPARAM>(frame));
}

void CDuiWkeView::OnLoadingFinish(wkeWebView, void* param, const wkeString url, int result,
                                  const wkeString reason) {
    auto* self = static_cast<CDuiWkeView*>(param);
    const CString urlText = TextOf(url);
    const CString reasonText = TextOf(reason);
    // The added 1 is the terminator, which wmemcpy then copies along. A url of 9 characters and an
    // empty reason need 10 + 1 units, and the reason starts at texts + 10.
    const std::size_t urlLength = static_cast<std::size_t>(urlText.GetLength()) + 1;
    const std::size_t reasonLength = static_cast<std::size_t>(reasonText.GetLength()) + 1;
    // One block: the record, then both texts; the receiver frees it with free.
    auto* record = static_cast<WkeLoadResult*>(
        std::malloc(sizeof(WkeLoadResult) + (urlLength + reasonLength) * sizeof(wchar_t)));
    if (record == nullptr) {
        return;
    }
    auto* texts = reinterpret_cast<wchar_t*>(record + 1);
    std::wmemcpy(texts, static_cast<LPCWSTR>(urlText), urlLength);
    std::wmemcpy(texts + urlLength, static_cast<LPCWSTR>(reasonText), reasonLength);
    record->url = texts;
    record->result = result;
    record->failedReason = texts + urlLength;
    // Ownership goes with the message, so the record must not be touched here afterwards.
    self->SendMessage(kWebViewMessage, kLoadingFinished, reinterpret_cast<LPARAM>(record));
}

// ---- the view window ---------------------------------------------------------

LRESULT CALLBACK CDuiWkeView::ViewWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE brings the pointer given to CreateWindowExW. Messages before it, and those after
    // WM_DESTROY has cleared the slot, find null and get the default handling instead of reaching
    // the control.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<CDuiWkeView*>(GetWindowLongPtrW(hwnd, GWL_USERDATA));
    if (message == WM_DESTROY) {
        SetWindowLongPtrW(hwnd, GWL_USERDATA, 0);
        if (self != nullptr) {
            self->ClearFocusIfMine();
        }
        return 0;
    }
    if (self == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return self->HandleViewMessage(hwnd, message, wParam, lParam);
}

LRESULT CDuiWkeView::HandleViewMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_bRresponse) {
        return 0;
    }
    platform::WkeLibrary& library = Library();
    if (m_pWebView == nullptr || !library.Ready()) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // DefWindowProcW runs only when the page did not take the event.
    auto handled = [&](bool answer) { return answer ? 0 : DefWindowProcW(hwnd, message, wParam, lParam); };
    // The cast to short keeps the sign: with the mouse captured, a position left of the window
    // arrives as 65531 and becomes -5.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    const UINT mouseFlags =
        static_cast<UINT>(wParam) & (MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL | MK_MBUTTON);
    switch (message) {
        case WM_SIZE:
            // Page and bitmap have to change size together, since paint2 writes the page into the
            // bitmap's memory.
            library.resize(m_pWebView, LOWORD(lParam), HIWORD(lParam));
            m_render.Resize(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_SETFOCUS: {
            library.setFocus(m_pWebView);
            Render();
            IDuiDialog* dialog = GetParentDialog();
            if (dialog != nullptr) {
                dialog->SetFocusControl(this);
            }
            return 0;
        }
        case WM_KILLFOCUS:
            library.killFocus(m_pWebView);
            Render();
            return 0;
        case WM_TIMER:
            Render();
            return 0;
        case WM_CONTEXTMENU: {
            POINT point{x, y};
            // A menu asked for by keyboard comes with -1, -1 instead of a screen position and must
            // not be converted.
            if (!(x == -1 && y == -1)) {
                ScreenToClient(hwnd, &point);
            }
            const bool answer = library.fireContextMenuEvent(m_pWebView, point.x, point.y, 0);
            Render();
            return handled(answer);
        }
        case WM_KEYDOWN:
            OnViewKeyDown(hwnd, static_cast<UINT>(wParam), lParam);
            return 0;
        case WM_KEYUP: {
            const bool answer =
                library.fireKeyUpEvent(m_pWebView, static_cast<UINT>(wParam), KeyFlags(lParam), false);
            Render();
            return handled(answer);
        }
        // Typing the letter a shows the path: OnViewKeyDown dispatches it with m_bDispatchingChar
        // set, it goes on to the page, and the marker then holds it. The copy posted by
        // TranslateMessage matches the marker, is swallowed and clears it.
        case WM_CHAR:
            // The key down already gave this character; the message loop's
            // translation of the same key down gives it once more.
            if (!m_bDispatchingChar && m_chQueuedDuplicate != 0 &&
                wParam == static_cast<WPARAM>(m_chQueuedDuplicate)) {
                m_chQueuedDuplicate = 0;
                return 0;
            }
            if (!m_bDispatchingChar) {
                // A different character ends the wait for the duplicate, so that the marker cannot
                // swallow a later one.
                m_chQueuedDuplicate = 0;
            }
            [[fallthrough]];
        case kImeCharMessage: {
            const bool answer =
                library.fireKeyPressEvent(m_pWebView, static_cast<UINT>(wParam), KeyFlags(lParam), false);
            Render();
            return handled(answer);
        }
        case WM_IME_STARTCOMPOSITION: {
            // The candidates show below the page's caret, never over it.
            const wkeRect caret = library.getCaretRect(m_pWebView);
            // With the caret at 100, 50 and 1 by 16 in size, the list is put at 100, 66 and kept
            // off the area from 100, 50 to 101, 66.
            CANDIDATEFORM form;
            form.dwIndex = 0;
            form.dwStyle = CFS_EXCLUDE;
            form.ptCurrentPos = POINT{caret.x, caret.y + caret.h};
            form.rcArea = RECT{caret.x, caret.y, caret.x + caret.w, caret.y + caret.h};
            const HIMC context = ImmGetContext(hwnd);
            ImmSetCandidateWindow(context, &form);
            ImmReleaseContext(hwnd, context);
            return 0;
        }
        case WM_COMMAND:
            SendMessageW(::GetParent(hwnd), message, wParam, lParam);
            return 0;
        // Taking the focus first means the page has it when the click arrives. Capture brings the
        // button's release here even if the mouse has left the window by then.
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            ::SetFocus(hwnd);
            SetCapture(hwnd);
            [[fallthrough]];
        case WM_MOUSEMOVE:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK: {
            const bool answer = library.fireMouseEvent(m_pWebView, message, x, y, mouseFlags);
            Render();
            return handled(answer);
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            ReleaseCapture();
            const bool answer = library.fireMouseEvent(m_pWebView, message, x, y, mouseFlags);
            Render();
            return handled(answer);
        }
        case WM_MOUSEWHEEL: {
            // Wheel positions are in screen coordinates, unlike those of the other mouse messages.
            // The distance is signed: 0xFF88 in the high word is -120.
            POINT point{x, y};
            ScreenToClient(hwnd, &point);
            const bool answer = library.fireMouseWheelEvent(m_pWebView, point.x, point.y,
                                                            static_cast<short>(HIWORD(wParam)), mouseFlags);
            Render();
            return handled(answer);
        }
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void CDuiWkeView::OnViewKeyDown(HWND hwnd, UINT key, LPARAM lParam) {
    platform::WkeLibrary& library = Library();
    const UINT flags = KeyFlags(lParam);
    // 1. A simplified-Chinese input method takes its keys unless the view
    // is its dialog's focus control.
    if (DuiPrcInputMethodTakesKey(key) && !IsFocusControl()) {
        return;
    }
    // 2. Function keys.
    if (IsFunctionKey(key)) {
        library.fireKeyDownEvent(m_pWebView, key, flags, false);
        Render();
        if (key == VK_F5) {
            MSG msg{hwnd, WM_CHAR, 116, lParam, 0, {}};
            DispatchMessageW(&msg);
        }
        if (!IsFocusControl()) {
            return;
        }
    }
    // 3. The key itself.
    library.fireKeyDownEvent(m_pWebView, key, flags, false);
    Render();
    // 4. The key's character.
    const wchar_t character = CharacterOfKey(key);
    // A marker left from an earlier key, whose character never came, must not outlive this key
    // down.
    m_chQueuedDuplicate = 0;
    if (character != 0) {
        MSG msg{hwnd, WM_CHAR, static_cast<WPARAM>(character), lParam, 0, {}};
        // DispatchMessageW calls the window procedure directly and returns after it, so the flag
        // covers this one character. The marker is set only afterwards, ready for the copy waiting
        // in the queue.
        m_bDispatchingChar = true;
        DispatchMessageW(&msg);
        m_bDispatchingChar = false;
        m_chQueuedDuplicate = character;
    }
}
