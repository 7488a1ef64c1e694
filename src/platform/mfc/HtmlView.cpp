/*
 * Ties a window to an offscreen page view of the wke library. CreateBrowser attaches the page to
 * the window and registers static callbacks, which turn engine events into calls of the virtual
 * handlers. Input runs the other way: WindowProc filters it and DeliverInput passes it to the
 * engine. RenderIfDirty copies a changed page into m_pixels and invalidates the window, and
 * OnPaint later draws that buffer. A non-null m_pWebView implies that g_library is set, so methods
 * test the handle before they touch the library.
 */
#include "platform/mfc/HtmlView.h"

#include <cstring>

#include "platform/gdi/WinGdi.h"
#include "platform/webview/WkeLibrary.h"

namespace {

constexpr UINT kImeCharMessage = 0x0286;  // WM_IME_CHAR

platform::WkeLibrary& Library(const CString& folder) {
    return platform::WkeLibrary::Instance(folder);
}

// The library once some view has bound it; null before.
platform::WkeLibrary* g_library = nullptr;

// Keeps bit 30 of lParam (the key was already down) as 0x4000 and bit 24 (extended key) as 0x100,
// dropping repeat count and scan code. An lParam of 0x41000001 gives 0x4100.
UINT KeyFlags(LPARAM lParam) {
    return HIWORD(lParam) & (0x4000 | 0x100);
}

// Keeps the button, Shift and Control bits. The mask matters for the wheel, whose wParam has the
// turn in its high word: 0x00780008 becomes 0x0008.
UINT MouseFlags(WPARAM wParam) {
    return static_cast<UINT>(wParam) & (MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL | MK_MBUTTON);
}

}  // namespace

CHtmlView::CHtmlView() = default;

// If OnDestroy has already released the page, m_pWebView is null and this call does nothing.
CHtmlView::~CHtmlView() {
    DestroyBrowser();
}

BOOL CHtmlView::Create(LPCTSTR, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                       LPVOID) {
    // Without CS_DBLCLKS Windows sends no double-click messages, and DeliverInput could not pass
    // them on.
    LPCTSTR viewClass = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW));
    if (!CWnd::Create(viewClass, windowName, style, rect, parent, id, nullptr)) {
        return FALSE;
    }
    // Runs after the window exists because it needs m_hWnd for the host window, the client size
    // and the timer. Its result is dropped: a window without a page still counts as created.
    CreateBrowser();
    return TRUE;
}

bool CHtmlView::CreateBrowser() {
    platform::WkeLibrary& library = Library(m_strEngineFolder);
    // Set before the Ready() test, so g_library can be non-null while this view has no page.
    g_library = &library;
    if (!library.Ready()) {
        return false;
    }
    m_pWebView = library.createWebView();
    if (m_pWebView == nullptr) {
        return false;
    }
    // Each callback gets this as its parameter and casts it back, so the object must stay at this
    // address until DestroyBrowser unregisters it.
    library.onTitleChanged(m_pWebView, &CHtmlView::OnTitleChanged, this);
    library.onURLChanged(m_pWebView, &CHtmlView::OnUrlChanged, this);
    library.onNavigation(m_pWebView, &CHtmlView::OnNavigation, this);
    library.onLoadingFinish(m_pWebView, &CHtmlView::OnLoadingFinish, this);
    // This entry point is optional; without it the status, progress, download, command state, new
    // window and close handlers are not called.
    if (library.onBrowserEvent != nullptr) {
        library.onBrowserEvent(m_pWebView, &CHtmlView::OnBrowserEvent, this);
    }
    ApplyViewFlags();
    library.setHostWindow(m_pWebView, m_hWnd);
    RECT client{};
    GetClientRect(&client);
    // Sizes that came in before m_pWebView was set never reached the engine, so the current client
    // size is handed over here. This also marks the page dirty for its first frame.
    OnSize(SIZE_RESTORED, client.right - client.left, client.bottom - client.top);
    SetTimer(kEngineTimerId, kEngineTimerMs);
    return true;
}

void CHtmlView::DestroyBrowser() {
    if (m_pWebView == nullptr) {
        return;
    }
    platform::WkeLibrary& library = *g_library;
    // The callbacks are unregistered before the page is destroyed, so that teardown cannot call
    // into a view that is going away. Clearing the handle at the end makes a second call harmless.
    library.onTitleChanged(m_pWebView, nullptr, nullptr);
    library.onURLChanged(m_pWebView, nullptr, nullptr);
    library.onNavigation(m_pWebView, nullptr, nullptr);
    library.onLoadingFinish(m_pWebView, nullptr, nullptr);
    if (library.onBrowserEvent != nullptr) {
        library.onBrowserEvent(m_pWebView, nullptr, nullptr);
    }
    library.destroyWebView(m_pWebView);
    m_pWebView = nullptr;
}

// ---- Navigation ----------------------------------------------------------------

void CHtmlView::Navigate2(LPCTSTR url, DWORD, LPCTSTR, LPCTSTR, LPVOID, DWORD) {
    if (m_pWebView == nullptr || url == nullptr) {
        return;
    }
    const CString address(url);
    // No colon at all, or a colon as second character, means a path: "C:\a.htm" has one at index
    // 1, while in "about:blank" it is at index 5 and the address goes on as a URL.
    if (address.Find(L':') < 0 || (address.GetLength() > 2 && address[1] == L':')) {
        g_library->loadFileW(m_pWebView, address);  // a plain path
    } else if (address.Left(7).CompareNoCase(L"file://") == 0) {
        g_library->loadFileW(m_pWebView, address.Mid(7));
    } else {
        g_library->loadURLW(m_pWebView, address);
    }
    // Shows what the load has already changed without waiting for the next timer tick.
    RenderIfDirty();
}

void CHtmlView::GoBack() {
    if (m_pWebView != nullptr) {
        g_library->goBack(m_pWebView);
    }
}

void CHtmlView::GoForward() {
    if (m_pWebView != nullptr) {
        g_library->goForward(m_pWebView);
    }
}

void CHtmlView::Refresh() {
    if (m_pWebView != nullptr) {
        g_library->reload(m_pWebView);
    }
}

void CHtmlView::Stop() {
    if (m_pWebView != nullptr) {
        g_library->stopLoading(m_pWebView);
    }
}

// The handle is tested first because g_library may still be null when no page was created.
BOOL CHtmlView::CanGoBack() {
    return m_pWebView != nullptr && g_library->canGoBack(m_pWebView);
}

BOOL CHtmlView::CanGoForward() {
    return m_pWebView != nullptr && g_library->canGoForward(m_pWebView);
}

// ---- Events: the base versions let everything happen ----------------------------

void CHtmlView::OnBeforeNavigate2(LPCTSTR, DWORD, LPCTSTR, const std::vector<BYTE>&, LPCTSTR, BOOL*) {}
void CHtmlView::OnNavigateComplete2(LPCTSTR) {}
void CHtmlView::OnNavigateError(LPCTSTR, LPCTSTR, DWORD, BOOL*) {}
void CHtmlView::OnDocumentComplete(LPCTSTR) {}
void CHtmlView::OnTitleChange(LPCTSTR) {}
void CHtmlView::OnStatusTextChange(LPCTSTR) {}
void CHtmlView::OnProgressChange(long, long) {}
void CHtmlView::OnDownloadBegin() {}
void CHtmlView::OnDownloadComplete() {}
void CHtmlView::OnCommandStateChange(long, BOOL) {}
void CHtmlView::OnQuit() {}

// Writes through cancel without a test, so callers must pass a valid pointer, as OnBrowserEvent
// does.
void CHtmlView::OnNewWindow3(LPCTSTR, BOOL* cancel) {
    *cancel = TRUE;
}

void CHtmlView::OnFileDownload(LPCTSTR, BOOL* cancel) {
    *cancel = TRUE;
}

// May be called before Create: the member keeps the choice and CreateBrowser applies it once there
// is a page.
void CHtmlView::SetContextMenuEnabled(bool enabled) {
    m_bContextMenu = enabled;
    ApplyViewFlags();
}

void CHtmlView::SetScrollBarsVisible(bool visible) {
    m_bScrollBars = visible;
    ApplyViewFlags();
}

void CHtmlView::ApplyViewFlags() {
    if (m_pWebView == nullptr) {
        return;
    }
    // Both setters are optional entry points of the library; where one is null, the stored choice
    // has no effect on the engine.
    if (g_library->setContextMenuEnabled != nullptr) {
        g_library->setContextMenuEnabled(m_pWebView, m_bContextMenu);
    }
    if (g_library->setScrollBarsVisible != nullptr) {
        g_library->setScrollBarsVisible(m_pWebView, m_bScrollBars);
    }
}

// S_FALSE lets the key go on; PreTranslateMessage swallows it on exactly S_OK, so an override
// returning another success code does not stop it.
HRESULT CHtmlView::OnTranslateAccelerator(LPMSG, const GUID*, DWORD) {
    return S_FALSE;
}

BOOL CHtmlView::PreTranslateMessage(MSG* msg) {
    // Keys for other windows and messages other than WM_KEYDOWN skip the accelerator hook and go
    // straight to the base class.
    if (msg != nullptr && msg->hwnd == m_hWnd && msg->message == WM_KEYDOWN &&
        OnTranslateAccelerator(msg, nullptr, 0) == S_OK) {
        return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}

void CHtmlView::OnTitleChanged(wkeWebView, void* param, const wkeString title) {
    auto* self = static_cast<CHtmlView*>(param);
    self->m_strLocationName = g_library->Text(title);
    // The handler gets a local copy, since it may cause another title change that reassigns the
    // member while the text is in use.
    const CString text = self->m_strLocationName;
    self->OnTitleChange(text);
}

void CHtmlView::OnUrlChanged(wkeWebView, void* param, const wkeString url) {
    static_cast<CHtmlView*>(param)->m_strLocationURL = g_library->Text(url);
}

bool CHtmlView::OnNavigation(wkeWebView, void* param, int, const wkeString url) {
    auto* self = static_cast<CHtmlView*>(param);
    const CString address = g_library->Text(url);
    BOOL cancel = FALSE;
    // Only the address comes from the engine; flags, frame name, posted data and headers are
    // passed as zero or empty.
    self->OnBeforeNavigate2(address, 0, L"", std::vector<BYTE>(), L"", &cancel);
    // True lets the navigation go ahead, so the handler's cancel flag is inverted.
    return cancel == FALSE;
}

bool CHtmlView::OnBrowserEvent(wkeWebView, void* param, int event, int a, int b, const wkeString text) {
    auto* self = static_cast<CHtmlView*>(param);
    const CString value = g_library->Text(text);
    // The return value carries an answer for new windows and file downloads, where true means the
    // handler did not cancel. The other events end in false.
    switch (event) {
        case WKE_BROWSER_STATUS_TEXT:
            self->OnStatusTextChange(value);
            break;
        case WKE_BROWSER_PROGRESS:
            self->OnProgressChange(a, b);
            break;
        case WKE_BROWSER_DOWNLOAD_BEGIN:
            self->OnDownloadBegin();
            break;
        case WKE_BROWSER_DOWNLOAD_COMPLETE:
            self->OnDownloadComplete();
            break;
        case WKE_BROWSER_COMMAND_STATE:
            self->OnCommandStateChange(a, b != 0 ? TRUE : FALSE);
            break;
        case WKE_BROWSER_NEW_WINDOW: {
            BOOL cancel = FALSE;
            self->OnNewWindow3(value, &cancel);
            return cancel == FALSE;
        }
        case WKE_BROWSER_FILE_DOWNLOAD: {
            BOOL cancel = FALSE;
            self->OnFileDownload(value, &cancel);
            return cancel == FALSE;
        }
        case WKE_BROWSER_CLOSE:
            self->OnQuit();
            break;
        default:
            break;
    }
    return false;
}

void CHtmlView::OnLoadingFinish(wkeWebView, void* param, const wkeString url, int result, const wkeString) {
    auto* self = static_cast<CHtmlView*>(param);
    const CString address = g_library->Text(url);
    // Success raises both completion handlers, in this order. A result that is neither success nor
    // failure raises none.
    if (result == WKE_LOADING_SUCCEEDED) {
        self->OnNavigateComplete2(address);
        self->OnDocumentComplete(address);
    } else if (result == WKE_LOADING_FAILED) {
        BOOL cancel = FALSE;
        self->OnNavigateError(address, L"", 0, &cancel);
    }
}

// ---- The window ------------------------------------------------------------------

LRESULT CHtmlView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pWebView != nullptr) {
        // The key range also holds messages such as WM_SYSKEYDOWN that DeliverInput declines;
        // those go on to the base class, which keeps the system's own key handling working.
        const bool input = (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
                           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
                           message == WM_CONTEXTMENU || message == kImeCharMessage;
        if (input) {
            // Messages sent straight to the window get the same filters as
            // those that came through the message loop.
            MSG msg{m_hWnd, message, wParam, lParam, 0, {}};
            if (PreTranslateMessage(&msg)) {
                return 0;
            }
            if (DeliverInput(message, wParam, lParam)) {
                return 0;
            }
        }
        // Focus changes are reported to the engine and still reach the base class, unlike
        // delivered input, which ends above with 0.
        if (message == WM_SETFOCUS) {
            g_library->setFocus(m_pWebView);
        } else if (message == WM_KILLFOCUS) {
            g_library->killFocus(m_pWebView);
        }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// True when the message went to the page.
bool CHtmlView::DeliverInput(UINT message, WPARAM wParam, LPARAM lParam) {
    platform::WkeLibrary& library = *g_library;
    // The halves are read as signed because a captured mouse can be left of or above the client
    // area: a low word of 0xFFFB is -5, not 65531.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (library.setScreenPosition != nullptr) {
                // The engine's menu opens where the press is on the screen.
                POINT origin{0, 0};
                ::ClientToScreen(m_hWnd, &origin);
                library.setScreenPosition(m_pWebView, origin.x, origin.y);
            }
            // SetFocus sends WM_SETFOCUS through WindowProc at once, so the page has the focus
            // before it gets the press. The capture that follows keeps moves and the release
            // coming here when the pointer leaves the window.
            if (::GetFocus() != m_hWnd) {
                ::SetFocus(m_hWnd);
            }
            ::SetCapture(m_hWnd);
            library.fireMouseEvent(m_pWebView, message, x, y, MouseFlags(wParam));
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            // Released only if this window still holds the capture, so that another window's
            // capture is left alone.
            if (::GetCapture() == m_hWnd) {
                ::ReleaseCapture();
            }
            library.fireMouseEvent(m_pWebView, message, x, y, MouseFlags(wParam));
            break;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            library.fireMouseEvent(m_pWebView, message, x, y, MouseFlags(wParam));
            break;
        case WM_MOUSEWHEEL: {
            // Wheel messages give the pointer in screen coordinates, unlike the other mouse
            // messages here, so the point is converted before the engine sees it.
            POINT point{x, y};
            ::ScreenToClient(m_hWnd, &point);
            library.fireMouseWheelEvent(m_pWebView, point.x, point.y, static_cast<short>(HIWORD(wParam)),
                                        MouseFlags(wParam));
            break;
        }
        case WM_KEYDOWN:
            library.fireKeyDownEvent(m_pWebView, static_cast<UINT>(wParam), KeyFlags(lParam), false);
            break;
        case WM_KEYUP:
            library.fireKeyUpEvent(m_pWebView, static_cast<UINT>(wParam), KeyFlags(lParam), false);
            break;
        case WM_CHAR:
        case kImeCharMessage:
            library.fireKeyPressEvent(m_pWebView, static_cast<UINT>(wParam), KeyFlags(lParam), false);
            break;
        case WM_CONTEXTMENU:
            break;  // the engine's menu, when allowed, came with the right press
        default:
            // Declined messages go on to the base class and cause no repaint check.
            return false;
    }
    // Lets the page's reaction to the input show at once instead of at the next tick.
    RenderIfDirty();
    return true;
}

void CHtmlView::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // An empty size, as when minimised, leaves the last page size and pixels in place.
    if (m_pWebView == nullptr || cx <= 0 || cy <= 0) {
        return;
    }
    g_library->resize(m_pWebView, cx, cy);
    m_nWidth = cx;
    m_nHeight = cy;
    // The old pixels no longer match the new width and height. OnPaint relies on m_pixels being
    // either empty or exactly width times height, and draws white until the next frame.
    m_pixels.clear();
    // Forces a new frame, since the buffer was just emptied and must be filled again.
    g_library->setDirty(m_pWebView, true);
}

void CHtmlView::RenderIfDirty() {
    if (m_pWebView == nullptr || m_nWidth <= 0 || m_nHeight <= 0 || !g_library->isDirty(m_pWebView)) {
        return;
    }
    // Sized before its address is passed on, because paint2 writes into it. Widening before the
    // product avoids int overflow; 800 by 600 gives 480000 pixels.
    m_pixels.resize(static_cast<std::size_t>(m_nWidth) * static_cast<std::size_t>(m_nHeight));
    g_library->paint2(m_pWebView, m_pixels.data(), 0);
    // No erase is requested, because the next paint covers the area anyway and erasing would
    // flicker.
    Invalidate(FALSE);
}

void CHtmlView::OnTimer(UINT_PTR id) {
    if (id == kEngineTimerId) {
        RenderIfDirty();
        return;
    }
    // Timers with other ids, such as those of a derived class, are left to the base.
    CWnd::OnTimer(id);
}

BOOL CHtmlView::OnEraseBkgnd(HDC) {
    return TRUE;  // the page covers the window
}

void CHtmlView::OnPaint() {
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    if (dc != nullptr && m_pixels.empty()) {
        // No page (yet, or no engine): an empty white page.
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &paint.rcPaint, white);
        DeleteObject(white);
    } else if (dc != nullptr) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = m_nWidth;
        // A negative height makes the bitmap top-down, so its first row is the first row of
        // m_pixels; a positive one would show the page upside down.
        info.bmiHeader.biHeight = -m_nHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        HDC memory = CreateCompatibleDC(dc);
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap != nullptr && bits != nullptr) {
            // One copy is enough because 32-bit rows need no padding: a DIB row is exactly
            // m_nWidth times 4 bytes.
            std::memcpy(bits, m_pixels.data(), m_pixels.size() * sizeof(std::uint32_t));
            HGDIOBJ previous = SelectObject(memory, bitmap);
            BitBlt(dc, 0, 0, m_nWidth, m_nHeight, memory, 0, 0, SRCCOPY);
            // The bitmap must be out of the memory DC before DeleteObject, which fails on a
            // selected bitmap.
            SelectObject(memory, previous);
        }
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
        DeleteDC(memory);
    }
    ::EndPaint(m_hWnd, &paint);
}

void CHtmlView::OnDestroy() {
    // The timer stops first so that no tick follows the page's release, and both happen while
    // m_hWnd is still valid.
    KillTimer(kEngineTimerId);
    DestroyBrowser();
    CWnd::OnDestroy();
}
