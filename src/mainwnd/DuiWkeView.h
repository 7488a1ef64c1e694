#pragma once
// CDuiWkeView ("wkeview"): web content inside a layout through the web-view
// library ("wke.dll", loaded on first use). The control owns one child window
// of class "class::wkeWebView" on its rectangle, feeds that window's mouse,
// key and focus messages to the library, copies the library's pixels to it
// whenever the page is dirty, and reports the page's events to its parent as
// control message 14. Where the library cannot be loaded or its engine
// cannot start (no display), the control stays without a view: every
// operation does nothing, and the reason is logged once. UI thread only.

#include <cstdint>

#include "platform/webview/WkeApi.h"
#include "ui/toolkit/ControlBase.h"

// Owns the pixel buffer that the library paints into and copies it to the
// view's window.
class CRenderGDI {
public:
    virtual void Init(HWND window);
    virtual ~CRenderGDI();
    virtual void Resize(int width, int height);
    virtual void Render(wkeWebView view);

    // The buffer's pixels (0x00RRGGBB, top-down), null until the first frame.
    const std::uint32_t* GetPixels() const { return m_pixels; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void Release();

private:
    HWND m_hWnd = nullptr;
    HDC m_hDC = nullptr;
    HBITMAP m_hBitmap = nullptr;
    std::uint32_t* m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
};

// The lParam of notification 103, allocated with malloc by the control and
// released by the receiver with free: one block, its texts copied behind
// the record so that they outlive the call.
struct WkeLoadResult {
    const wchar_t* url;
    int result;
    const wchar_t* failedReason;
};

class CDuiWkeView : public CControlBase {
public:
    // wParam values of control message 14.
    enum Notification {
        kUrlChanged = 100,
        kTitleChanged = 101,
        kDocumentReady = 102,
        kLoadingFinished = 103,
        kNavigation = 104,
    };
    static constexpr UINT kWebViewMessage = 14;

    CDuiWkeView(HWND hWnd, CDuiObject* parent);
    ~CDuiWkeView() override;

    static LPCTSTR GetClassNameStatic() { return L"wkeview"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"wkeview"; }
    LPCTSTR GetBaseClassName() override { return L"control"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(int left, int top, int right, int bottom) override;
    void SetWindowVisible(BOOL show) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT flags) override;
    BOOL OnControlTimer() override;

    virtual void LoadUrl(const CString& url);
    virtual void LoadHtml(const CString& html);
    virtual void LoadFile(const CString& path);
    virtual void StopLoading();
    virtual bool CanGoBack();
    virtual void GoBack();
    virtual bool CanGoForward();
    virtual void GoForward();
    virtual bool Reload();
    virtual LRESULT HandleViewMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    bool CreateWebView();
    // The factory entry's shut-down: finalises the library when it was ever
    // initialised.
    static void Shutdown();

    HWND GetViewHwnd() const { return m_hwndView; }
    bool HasWebView() const { return m_pWebView != nullptr; }
    const CString& GetUrl() const { return m_strUrl; }
    const CRenderGDI& GetRender() const { return m_render; }

private:
    static LRESULT CALLBACK ViewWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnViewKeyDown(HWND hwnd, UINT key, LPARAM lParam);
    void Render();
    void RegisterCallbacks(bool on);
    void ClearFocusIfMine();

    static void OnTitleChanged(wkeWebView, void* param, const wkeString title);
    static void OnUrlChanged(wkeWebView, void* param, const wkeString url);
    static bool OnNavigation(wkeWebView, void* param, int type, const wkeString url);
    static void OnPaintUpdated(wkeWebView, void* param, void*, int x, int y, int cx, int cy);
    static void OnConsoleMessage(wkeWebView, void*, int, const wkeString, const wkeString, unsigned) {}
    static void OnDocumentReady(wkeWebView, void* param, void* frame);
    static void OnLoadingFinish(wkeWebView, void* param, const wkeString url, int result,
                                const wkeString reason);

    WNDPROC m_pOldWndProc = nullptr;
    bool m_bCreated = false;
    bool m_bCreating = false;
    bool m_bDelayCreate = false;
    bool m_bTransparent = false;
    wkeWebView m_pWebView = nullptr;
    HWND m_hwndView = nullptr;
    CRenderGDI m_render;
    CString m_strUrl;
    CString m_strHtml;
    bool m_bDispatchingChar = false;  // inside the key down's own WM_CHAR
    wchar_t m_chQueuedDuplicate = 0;  // the key down's character, until its queued WM_CHAR
};
