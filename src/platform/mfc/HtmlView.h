#pragma once
// MFC's CHtmlView: a child window that shows web pages. The page runs on the
// process's one web engine (the web-view library, rendering offscreen); the
// window keeps the engine's pixels in a 32-bit buffer, paints them, and
// hands its mouse, wheel, key, character and focus messages to the page.
// The engine's events arrive through the overridable handlers below, on the
// UI thread; GTK's main context is run from the window's timer and from
// every call into the engine. Without the library or a display the window
// still exists and paints nothing; HasBrowser() says so. UI thread only.

#include <cstdint>
#include <vector>

#include "platform/base/Guid.h"
#include "platform/mfc/Wnd.h"
#include "platform/webview/WkeApi.h"

class CHtmlView : public CWnd {
public:
    // The window timer that runs the engine and repaints a changed page.
    static constexpr UINT_PTR kEngineTimerId = 0x4854;
    static constexpr UINT kEngineTimerMs = 30;

    CHtmlView();
    ~CHtmlView() override;

    // The folder holding the web-view library; the first view of the process
    // that starts the engine decides it.
    void SetEngineFolder(const CString& folder) { m_strEngineFolder = folder; }

    // Creates the window (a class of its own; the given class name is not
    // used) and the page view behind it.
    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                LPVOID context = nullptr) override;

    // ---- Navigation --------------------------------------------------------------
    // An address to load: http(s), file: (or a plain path) and about:.
    void Navigate2(LPCTSTR url, DWORD flags = 0, LPCTSTR targetFrameName = nullptr, LPCTSTR headers = nullptr,
                   LPVOID postData = nullptr, DWORD postDataLength = 0);
    void GoBack();
    void GoForward();
    void Refresh();
    void Stop();
    BOOL CanGoBack();
    BOOL CanGoForward();
    // The address and title of the page shown now.
    CString GetLocationURL() const { return m_strLocationURL; }
    CString GetLocationName() const { return m_strLocationName; }

    bool HasBrowser() const { return m_pWebView != nullptr; }
    // The page as last painted (0x00RRGGBB, top-down, GetPixelWidth() per
    // row); empty until the first frame.
    const std::vector<std::uint32_t>& GetPixels() const { return m_pixels; }
    int GetPixelWidth() const { return m_nWidth; }
    int GetPixelHeight() const { return m_nHeight; }

    BOOL PreTranslateMessage(MSG* msg) override;

    // ---- The browser's events --------------------------------------------------
    // Before any navigation of the page; setting *cancel stops it.
    virtual void OnBeforeNavigate2(LPCTSTR url, DWORD flags, LPCTSTR targetFrameName,
                                   const std::vector<BYTE>& postedData, LPCTSTR headers, BOOL* cancel);
    virtual void OnNavigateComplete2(LPCTSTR url);
    virtual void OnNavigateError(LPCTSTR url, LPCTSTR frame, DWORD statusCode, BOOL* cancel);
    virtual void OnDocumentComplete(LPCTSTR url);
    virtual void OnTitleChange(LPCTSTR text);
    // The link under the pointer (empty when none).
    virtual void OnStatusTextChange(LPCTSTR text);
    virtual void OnProgressChange(long progress, long progressMax);
    virtual void OnDownloadBegin();
    virtual void OnDownloadComplete();
    // `command` 1: forward, 2: back; `enable`: now possible.
    virtual void OnCommandStateChange(long command, BOOL enable);
    // A page asks for a new window on `url`; unless *cancel is set the
    // address opens in this view. The base sets it: no new windows.
    virtual void OnNewWindow3(LPCTSTR url, BOOL* cancel);
    // Content the view cannot show; unless *cancel is set it is saved into
    // the user's download folder. The base sets it: nothing is saved.
    virtual void OnFileDownload(LPCTSTR url, BOOL* cancel);
    // A script closed the page's window; the view stays.
    virtual void OnQuit();
    // Whether the engine's own menu shows on a right click (no by default)
    // and whether pages show scroll bars (yes by default; a change counts
    // from the next page loaded).
    void SetContextMenuEnabled(bool enabled);
    void SetScrollBarsVisible(bool visible);
    // A key message before the page gets it: S_OK swallows it.
    virtual HRESULT OnTranslateAccelerator(LPMSG msg, const GUID* commandGroup, DWORD commandId);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(HDC dc) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;

private:
    bool CreateBrowser();
    void ApplyViewFlags();
    void DestroyBrowser();
    bool DeliverInput(UINT message, WPARAM wParam, LPARAM lParam);
    // Copies the page into the buffer when the engine changed it.
    void RenderIfDirty();

    static void OnTitleChanged(wkeWebView, void* param, const wkeString title);
    static void OnUrlChanged(wkeWebView, void* param, const wkeString url);
    static bool OnNavigation(wkeWebView, void* param, int type, const wkeString url);
    static bool OnBrowserEvent(wkeWebView, void* param, int event, int a, int b, const wkeString text);
    static void OnLoadingFinish(wkeWebView, void* param, const wkeString url, int result,
                                const wkeString reason);

    CString m_strEngineFolder;
    wkeWebView m_pWebView = nullptr;
    CString m_strLocationURL;
    CString m_strLocationName;
    bool m_bContextMenu = false;
    bool m_bScrollBars = true;
    std::vector<std::uint32_t> m_pixels;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
