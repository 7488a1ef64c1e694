#pragma once
// The web-view library's contract: the C functions the web view control
// looks up in "wke.dll" (libwke.so beside the executable) on first use.
// Every function is called on the UI thread only; callbacks arrive on that
// thread, from inside a library call (the library runs its engine's event
// loop there). Texts are the platform's wide strings.

#include <cstdint>

extern "C" {

typedef struct WkeView* wkeWebView;
typedef struct WkeText* wkeString;

// Loading results of the loading-finished callback.
enum wkeLoadingResult { WKE_LOADING_SUCCEEDED = 0, WKE_LOADING_FAILED = 1, WKE_LOADING_CANCELED = 2 };

// What started a navigation (the navigation callback's type argument).
enum wkeNavigationType { WKE_NAVIGATION_TYPE_LINKCLICK = 0, WKE_NAVIGATION_TYPE_OTHER = 5 };

// The settings block of wkeConfigure; all zero means the defaults.
struct wkeSettings {
    unsigned char reserved[1236];
};

typedef void (*wkeTitleChangedCallback)(wkeWebView view, void* param, const wkeString title);
typedef void (*wkeURLChangedCallback)(wkeWebView view, void* param, const wkeString url);
// Answer true to let the navigation go on.
typedef bool (*wkeNavigationCallback)(wkeWebView view, void* param, int navigationType, const wkeString url);
typedef void (*wkePaintUpdatedCallback)(wkeWebView view, void* param, void* hdc, int x, int y, int cx,
                                        int cy);
typedef void (*wkeConsoleMessageCallback)(wkeWebView view, void* param, int level, const wkeString message,
                                          const wkeString sourceName, unsigned line);
// The argument is the view's main frame (an opaque handle).
typedef void (*wkeDocumentReadyCallback)(wkeWebView view, void* param, void* frame);
typedef void (*wkeLoadingFinishCallback)(wkeWebView view, void* param, const wkeString url, int result,
                                         const wkeString failedReason);

// Events of a browser beyond loading (wkeOnBrowserEvent): what `a`, `b`
// and the text carry, and what the answer means.
enum wkeBrowserEvent {
    WKE_BROWSER_STATUS_TEXT = 1,        // text: the address of the link under the pointer, or empty
    WKE_BROWSER_PROGRESS = 2,           // a: progress of the load, b: its maximum
    WKE_BROWSER_DOWNLOAD_BEGIN = 3,     // a load started
    WKE_BROWSER_DOWNLOAD_COMPLETE = 4,  // a load ended, done or not
    WKE_BROWSER_COMMAND_STATE = 5,      // a: 1 forward, 2 back; b: 1 when now possible
    WKE_BROWSER_NEW_WINDOW = 6,         // text: the address; true opens it in this view
    WKE_BROWSER_FILE_DOWNLOAD = 7,      // text: the address of content the view cannot show; true saves it
    WKE_BROWSER_CLOSE = 8,              // a script closed the page's window
};

typedef bool (*wkeBrowserEventCallback)(wkeWebView view, void* param, int event, int a, int b,
                                        const wkeString text);

struct wkeRect {
    int x;
    int y;
    int w;
    int h;
};

}  // extern "C"

// Function types of the exports, for GetProcAddress.
namespace wke {
using Initialize = bool (*)();
using Configure = void (*)(const wkeSettings*);
using Finalize = void (*)();
using CreateWebView = wkeWebView (*)();
using DestroyWebView = void (*)(wkeWebView);
using SetTransparent = void (*)(wkeWebView, bool);
using OnTitleChanged = void (*)(wkeWebView, wkeTitleChangedCallback, void*);
using OnURLChanged = void (*)(wkeWebView, wkeURLChangedCallback, void*);
using OnNavigation = void (*)(wkeWebView, wkeNavigationCallback, void*);
using OnPaintUpdated = void (*)(wkeWebView, wkePaintUpdatedCallback, void*);
using OnConsoleMessage = void (*)(wkeWebView, wkeConsoleMessageCallback, void*);
using OnDocumentReady = void (*)(wkeWebView, wkeDocumentReadyCallback, void*);
using OnLoadingFinish = void (*)(wkeWebView, wkeLoadingFinishCallback, void*);
using GetStringW = const wchar_t* (*)(const wkeString);
using SetHostWindow = void (*)(wkeWebView, void*);
using LoadText = void (*)(wkeWebView, const wchar_t*);
using ViewAction = void (*)(wkeWebView);
using ViewQuery = bool (*)(wkeWebView);
using Resize = void (*)(wkeWebView, int, int);
using SetDirty = void (*)(wkeWebView, bool);
using Paint2 = void (*)(wkeWebView, void*, int);
using FireMouseEvent = bool (*)(wkeWebView, unsigned, int, int, unsigned);
using FireMouseWheelEvent = bool (*)(wkeWebView, int, int, int, unsigned);
using FireContextMenuEvent = bool (*)(wkeWebView, int, int, unsigned);
using FireKeyEvent = bool (*)(wkeWebView, unsigned, unsigned, bool);
using GetCaretRect = wkeRect (*)(wkeWebView);
using OnBrowserEvent = void (*)(wkeWebView, wkeBrowserEventCallback, void*);
using SetViewFlag = void (*)(wkeWebView, bool);
using SetScreenPosition = void (*)(wkeWebView, int, int);
}  // namespace wke
