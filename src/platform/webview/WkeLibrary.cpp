/*
 * Resolves the web-view library's exports into function pointers and starts the engine behind
 * them. The first Instance() call runs Load, which loads the module, binds the names, initialises
 * and then configures; the first step that fails leaves m_ready false with its reason in
 * m_failure. Shutdown finalises a running engine but keeps the pointers, so the next Instance()
 * only has to start the engine again through Restart.
 */
#include "platform/webview/WkeLibrary.h"

#include "platform/module/Module.h"

namespace platform {
namespace {

// Stores the lookup's result even when it is null, so a missing export overwrites the slot and
// yields false.
template <typename T>
bool Bind(HMODULE module, T& slot, const char* name) {
    slot = reinterpret_cast<T>(GetProcAddress(module, name));
    return slot != nullptr;
}

}  // namespace

WkeLibrary& WkeLibrary::Instance(const CString& folder) {
    // The static is initialised once, so `folder` counts on the first call only and a failed load
    // is not tried again.
    static WkeLibrary library = [&] {
        WkeLibrary loaded;
        loaded.Load(folder);
        return loaded;
    }();
    if (library.m_shutDown) {
        library.Restart();
    }
    return library;
}

void WkeLibrary::Load(const CString& folder) {
    m_folder = folder;
    HMODULE module = LoadLibraryW(folder + L"wke.dll");
    if (module == nullptr) {
        m_failure = "wke.dll cannot be loaded: " + LastLoaderError();
        return;
    }
    // The chain stops at the first missing name: slots before it stay set, later ones stay null. A
    // non-null pointer therefore does not mean the engine is usable; m_ready does.
    const bool bound =
        Bind(module, initialize, "wkeInitialize") && Bind(module, configure, "wkeConfigure") &&
        Bind(module, finalize, "wkeFinalize") && Bind(module, createWebView, "wkeCreateWebView") &&
        Bind(module, destroyWebView, "wkeDestroyWebView") &&
        Bind(module, setTransparent, "wkeSetTransparent") &&
        Bind(module, onTitleChanged, "wkeOnTitleChanged") && Bind(module, onURLChanged, "wkeOnURLChanged") &&
        Bind(module, onNavigation, "wkeOnNavigation") && Bind(module, onPaintUpdated, "wkeOnPaintUpdated") &&
        Bind(module, onConsoleMessage, "wkeOnConsoleMessage") &&
        Bind(module, onDocumentReady, "wkeOnDocumentReady") &&
        Bind(module, onLoadingFinish, "wkeOnLoadingFinish") && Bind(module, getStringW, "wkeGetStringW") &&
        Bind(module, setHostWindow, "wkeSetHostWindow") && Bind(module, loadURLW, "wkeLoadURLW") &&
        Bind(module, loadFileW, "wkeLoadFileW") && Bind(module, loadHTMLW, "wkeLoadHTMLW") &&
        Bind(module, stopLoading, "wkeStopLoading") && Bind(module, reload, "wkeReload") &&
        Bind(module, goBack, "wkeGoBack") && Bind(module, goForward, "wkeGoForward") &&
        Bind(module, canGoBack, "wkeCanGoBack") && Bind(module, canGoForward, "wkeCanGoForward") &&
        Bind(module, resize, "wkeResize") && Bind(module, setDirty, "wkeSetDirty") &&
        Bind(module, isDirty, "wkeIsDirty") && Bind(module, paint2, "wkePaint2") &&
        Bind(module, setFocus, "wkeSetFocus") && Bind(module, killFocus, "wkeKillFocus") &&
        Bind(module, fireMouseEvent, "wkeFireMouseEvent") &&
        Bind(module, fireMouseWheelEvent, "wkeFireMouseWheelEvent") &&
        Bind(module, fireContextMenuEvent, "wkeFireContextMenuEvent") &&
        Bind(module, fireKeyDownEvent, "wkeFireKeyDownEvent") &&
        Bind(module, fireKeyUpEvent, "wkeFireKeyUpEvent") &&
        Bind(module, fireKeyPressEvent, "wkeFireKeyPressEvent") &&
        Bind(module, getCaretRect, "wkeGetCaretRect");
    // These results are ignored, so a library without the extras still becomes ready; test each of
    // these pointers before calling it.
    if (bound) {
        Bind(module, onBrowserEvent, "wkeOnBrowserEvent");
        Bind(module, setContextMenuEnabled, "wkeSetContextMenuEnabled");
        Bind(module, setScrollBarsVisible, "wkeSetScrollBarsVisible");
        Bind(module, setScreenPosition, "wkeSetScreenPosition");
    }
    if (!bound) {
        m_failure = "wke.dll lacks a function of the web view";
        return;
    }
    if (!initialize()) {
        m_failure = "the web engine cannot start (no display)";
        return;
    }
    static const wkeSettings settings{};
    configure(&settings);
    m_ready = true;
}

// Gives an empty string when getStringW was not bound. The copy matters inside callbacks, where
// the engine's text object lives only until the callback returns.
CString WkeLibrary::Text(const wkeString text) const {
    if (getStringW == nullptr) {
        return CString();
    }
    const wchar_t* chars = getStringW(text);
    return chars != nullptr ? CString(chars) : CString();
}

void WkeLibrary::Shutdown() {
    if (m_ready) {
        finalize();
        m_ready = false;
        // Set only after a running engine was finalised, so a failed load never leads to Restart
        // and a second Shutdown does nothing.
        m_shutDown = true;
    }
}

void WkeLibrary::Restart() {
    // Cleared before the attempt, so each Shutdown is followed by at most one restart.
    m_shutDown = false;
    if (initialize()) {
        static const wkeSettings settings{};
        configure(&settings);
        m_ready = true;
    }
}

}  // namespace platform
