#pragma once
// The web-view library ("wke.dll", libwke.so in the program folder) bound
// once per process: every control that shows web content goes through this
// one binding to the one engine. A library that cannot be loaded, lacks a
// function or whose engine cannot start (no display) leaves Ready() false
// and says why in FailureReason(). UI thread only.

#include <string>

#include "platform/string/String.h"
#include "platform/webview/WkeApi.h"

namespace platform {

struct WkeLibrary {
    wke::Initialize initialize = nullptr;
    wke::Configure configure = nullptr;
    wke::Finalize finalize = nullptr;
    wke::CreateWebView createWebView = nullptr;
    wke::DestroyWebView destroyWebView = nullptr;
    wke::SetTransparent setTransparent = nullptr;
    wke::OnTitleChanged onTitleChanged = nullptr;
    wke::OnURLChanged onURLChanged = nullptr;
    wke::OnNavigation onNavigation = nullptr;
    wke::OnPaintUpdated onPaintUpdated = nullptr;
    wke::OnConsoleMessage onConsoleMessage = nullptr;
    wke::OnDocumentReady onDocumentReady = nullptr;
    wke::OnLoadingFinish onLoadingFinish = nullptr;
    wke::GetStringW getStringW = nullptr;
    wke::SetHostWindow setHostWindow = nullptr;
    wke::LoadText loadURLW = nullptr;
    wke::LoadText loadFileW = nullptr;
    wke::LoadText loadHTMLW = nullptr;
    wke::ViewAction stopLoading = nullptr;
    wke::ViewAction reload = nullptr;
    wke::ViewAction goBack = nullptr;
    wke::ViewAction goForward = nullptr;
    wke::ViewQuery canGoBack = nullptr;
    wke::ViewQuery canGoForward = nullptr;
    wke::Resize resize = nullptr;
    wke::SetDirty setDirty = nullptr;
    wke::ViewQuery isDirty = nullptr;
    wke::Paint2 paint2 = nullptr;
    wke::ViewAction setFocus = nullptr;
    wke::ViewAction killFocus = nullptr;
    wke::FireMouseEvent fireMouseEvent = nullptr;
    wke::FireMouseWheelEvent fireMouseWheelEvent = nullptr;
    wke::FireContextMenuEvent fireContextMenuEvent = nullptr;
    wke::FireKeyEvent fireKeyDownEvent = nullptr;
    wke::FireKeyEvent fireKeyUpEvent = nullptr;
    wke::FireKeyEvent fireKeyPressEvent = nullptr;
    wke::GetCaretRect getCaretRect = nullptr;
    // The browser's extras; null when the library has none.
    wke::OnBrowserEvent onBrowserEvent = nullptr;
    wke::SetViewFlag setContextMenuEnabled = nullptr;
    wke::SetViewFlag setScrollBarsVisible = nullptr;
    // Where the view's top-left corner is on the screen: the engine's own
    // pop-ups open there.
    wke::SetScreenPosition setScreenPosition = nullptr;

    // The process's binding, loaded from `folder` (ending in a separator)
    // by the first call; later calls return it as it is.
    static WkeLibrary& Instance(const CString& folder);

    bool Ready() const { return m_ready; }
    // The folder the library was loaded from: the program folder whose pages
    // the engine serves.
    const CString& Folder() const { return m_folder; }
    const std::string& FailureReason() const { return m_failure; }
    // A text the library handed over, copied.
    CString Text(const wkeString text) const;
    // Finalises the engine when it was started; the next Instance() starts
    // it again (a toolkit released and made anew).
    void Shutdown();

private:
    void Load(const CString& folder);
    void Restart();

    bool m_ready = false;
    bool m_shutDown = false;
    std::string m_failure;
    CString m_folder;
};

}  // namespace platform
