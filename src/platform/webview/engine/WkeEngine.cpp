// libwke: the web-view library contract over WebKitGTK, rendering offscreen.
// Each view is a WebKitWebView inside a GtkOffscreenWindow; painting copies
// the offscreen surface into the caller's 32-bit top-down buffer. GTK's main
// context is run from inside every call, on the caller's (UI) thread, so the
// engine's events and the callbacks arrive there.

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/webview/WkeApi.h"

struct WkeText {
    std::wstring text;
};

namespace {

bool g_initialised = false;
bool g_failed = false;

struct Callbacks {
    wkeTitleChangedCallback title = nullptr;
    void* titleParam = nullptr;
    wkeURLChangedCallback url = nullptr;
    void* urlParam = nullptr;
    wkeNavigationCallback navigation = nullptr;
    void* navigationParam = nullptr;
    wkePaintUpdatedCallback paint = nullptr;
    void* paintParam = nullptr;
    wkeConsoleMessageCallback console = nullptr;
    void* consoleParam = nullptr;
    wkeDocumentReadyCallback ready = nullptr;
    void* readyParam = nullptr;
    wkeLoadingFinishCallback finish = nullptr;
    void* finishParam = nullptr;
    wkeBrowserEventCallback browser = nullptr;
    void* browserParam = nullptr;
};

}  // namespace

struct WkeView {
    GtkWidget* window = nullptr;  // the GtkOffscreenWindow
    WebKitWebView* web = nullptr;
    Callbacks callbacks;
    int width = 1;
    int height = 1;
    bool dirty = true;
    bool transparent = false;
    guint modifiers = 0;       // GDK modifier mask kept from key downs and ups
    gunichar pendingChar = 0;  // the character the last key down already typed
    void* hostWindow = nullptr;
    bool contextMenu = false;  // the engine's own menu on a right click
    bool scrollBars = true;    // pages show their scroll bars
    int screenX = 0;           // where the view's top-left corner is on the screen
    int screenY = 0;
    std::string statusText;  // the link under the pointer, last reported
    bool canGoBack = false;  // history commands, last reported
    bool canGoForward = false;
    wkeRect caret{0, 0, 0, 0};  // where the page's caret was last found
};

namespace {

std::wstring Widen(const char* utf8) {
    std::wstring out;
    if (utf8 == nullptr) {
        return out;
    }
    glong count = 0;
    gunichar* chars = g_utf8_to_ucs4(utf8, -1, nullptr, &count, nullptr);
    if (chars != nullptr) {
        out.assign(chars, chars + count);
        g_free(chars);
    }
    return out;
}

std::string Narrow(const wchar_t* text) {
    if (text == nullptr) {
        return {};
    }
    const std::wstring wide(text);
    std::u32string chars(wide.begin(), wide.end());
    gchar* utf8 = g_ucs4_to_utf8(reinterpret_cast<const gunichar*>(chars.data()),
                                 static_cast<glong>(chars.size()), nullptr, nullptr, nullptr);
    std::string out = utf8 != nullptr ? utf8 : "";
    g_free(utf8);
    return out;
}

// Finds the page's caret as "x,y,width,height" in view pixels, or "" when
// nothing editable has the selection.
constexpr const char* kCaretScript = R"JS((function () {
  var e = document.activeElement;
  if (e && (e.tagName == 'INPUT' || e.tagName == 'TEXTAREA') && typeof e.selectionStart == 'number') {
    var box = e.getBoundingClientRect(), s = getComputedStyle(e);
    var pen = document.createElement('canvas').getContext('2d');
    pen.font = s.font;
    var before = e.value.substring(0, e.selectionStart);
    var line = before.substring(before.lastIndexOf('\n') + 1);
    var lineHeight = parseFloat(s.lineHeight);
    if (isNaN(lineHeight)) lineHeight = parseFloat(s.fontSize) * 1.2;
    var x = box.left + parseFloat(s.borderLeftWidth) + parseFloat(s.paddingLeft) + pen.measureText(line).width - e.scrollLeft;
    var y = e.tagName == 'INPUT' ? box.top + (box.height - lineHeight) / 2
          : box.top + parseFloat(s.borderTopWidth) + parseFloat(s.paddingTop) +
            (before.split('\n').length - 1) * lineHeight - e.scrollTop;
    return [x, y, 1, lineHeight].map(Math.round).join(',');
  }
  var selection = getSelection();
  if (!selection || !selection.rangeCount) return '';
  var range = selection.getRangeAt(0).cloneRange();
  range.collapse(true);
  var rects = range.getClientRects();
  var r = rects.length ? rects[0] : range.getBoundingClientRect();
  if (!r || r.height == 0) {
    var node = selection.focusNode;
    var holder = node && (node.nodeType == 1 ? node : node.parentElement);
    if (!holder) return '';
    r = holder.getBoundingClientRect();
  }
  return [r.left, r.top, Math.max(1, r.width), r.height].map(Math.round).join(',');
})())JS";
// How long the caret's place may take to come back.
constexpr gint64 kCaretWaitMicroseconds = 300000;

// Runs the engine's pending work without blocking; bounded so that a busy
// page cannot hold the UI thread.
void Pump() {
    for (int i = 0; i < 200 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

// The folder this library lives in: the program folder, from which the
// shell's own pages are loaded.
std::string ProgramFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ProgramFolder), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    char* real = realpath(info.dli_fname, nullptr);
    std::string path = real != nullptr ? real : info.dli_fname;
    free(real);
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A file: address may only name something inside the program folder.
bool FileUriAllowed(const char* uri) {
    gchar* file = g_filename_from_uri(uri, nullptr, nullptr);
    if (file == nullptr) {
        return false;
    }
    char* real = realpath(file, nullptr);
    g_free(file);
    if (real == nullptr) {
        return false;
    }
    const std::string path = real;
    free(real);
    const std::string folder = ProgramFolder();
    return !folder.empty() && path.compare(0, folder.size(), folder) == 0;
}

void EmitText(WkeView* view, void (*call)(WkeView*, const wkeString), const char* utf8) {
    WkeText text{Widen(utf8)};
    call(view, &text);
}

void OnTitle(WebKitWebView* web, GParamSpec*, gpointer data) {
    auto* view = static_cast<WkeView*>(data);
    if (view->callbacks.title == nullptr) {
        return;
    }
    EmitText(
        view, [](WkeView* v, const wkeString t) { v->callbacks.title(v, v->callbacks.titleParam, t); },
        webkit_web_view_get_title(web));
}

void OnUri(WebKitWebView* web, GParamSpec*, gpointer data) {
    auto* view = static_cast<WkeView*>(data);
    if (view->callbacks.url == nullptr) {
        return;
    }
    EmitText(
        view, [](WkeView* v, const wkeString t) { v->callbacks.url(v, v->callbacks.urlParam, t); },
        webkit_web_view_get_uri(web));
}

// Hands a browser event to the host; false without one.
bool EmitBrowser(WkeView* view, wkeBrowserEvent event, int a = 0, int b = 0, const char* utf8 = nullptr) {
    if (view->callbacks.browser == nullptr) {
        return false;
    }
    WkeText text{Widen(utf8)};
    return view->callbacks.browser(view, view->callbacks.browserParam, event, a, b, &text);
}

// The back and forward commands whose state changed since last reported.
void ReportCommandState(WkeView* view) {
    const bool back = webkit_web_view_can_go_back(view->web) != FALSE;
    const bool forward = webkit_web_view_can_go_forward(view->web) != FALSE;
    if (forward != view->canGoForward) {
        view->canGoForward = forward;
        EmitBrowser(view, WKE_BROWSER_COMMAND_STATE, 1, forward ? 1 : 0);
    }
    if (back != view->canGoBack) {
        view->canGoBack = back;
        EmitBrowser(view, WKE_BROWSER_COMMAND_STATE, 2, back ? 1 : 0);
    }
}

void OnHistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer data) {
    ReportCommandState(static_cast<WkeView*>(data));
}

// Load progress in ten-thousandths.
constexpr int kProgressMax = 10000;

void OnProgress(WebKitWebView* web, GParamSpec*, gpointer data) {
    const double done = webkit_web_view_get_estimated_load_progress(web);
    EmitBrowser(static_cast<WkeView*>(data), WKE_BROWSER_PROGRESS, static_cast<int>(done * kProgressMax),
                kProgressMax);
}

void OnMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer data) {
    auto* view = static_cast<WkeView*>(data);
    const char* link =
        webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
    const std::string status = link != nullptr ? link : "";
    if (status != view->statusText) {
        view->statusText = status;
        EmitBrowser(view, WKE_BROWSER_STATUS_TEXT, 0, 0, status.c_str());
    }
}

// A navigation refused before it starts never loads, so its end is
// reported here.
void ReportRefused(WkeView* view, const char* uri) {
    if (view->callbacks.finish != nullptr) {
        WkeText url{Widen(uri)};
        WkeText reason{L"navigation refused"};
        view->callbacks.finish(view, view->callbacks.finishParam, &url, WKE_LOADING_CANCELED, &reason);
    }
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
    auto* view = static_cast<WkeView*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // Pages open no windows of their own: the host may let the address
        // open in this view instead.
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        webkit_policy_decision_ignore(decision);
        if (!uri.empty() && EmitBrowser(view, WKE_BROWSER_NEW_WINDOW, 0, 0, uri.c_str())) {
            webkit_web_view_load_uri(view->web, uri.c_str());
        }
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
            // Content the view cannot show becomes a download, which the
            // host allows or refuses when it starts (OnDownloadStarted).
            webkit_policy_decision_download(decision);
            return TRUE;
        }
        return FALSE;
    }
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    // The host sees every navigation first: links of its own pseudo-URLs are
    // taken (and refused) there, whatever address they resolve to.
    if (view->callbacks.navigation != nullptr) {
        const int kind =
            webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED
                ? WKE_NAVIGATION_TYPE_LINKCLICK
                : WKE_NAVIGATION_TYPE_OTHER;
        WkeText text{Widen(uri)};
        if (!view->callbacks.navigation(view, view->callbacks.navigationParam, kind, &text)) {
            webkit_policy_decision_ignore(decision);
            ReportRefused(view, uri);
            return TRUE;
        }
    }
    if (uri != nullptr && g_ascii_strncasecmp(uri, "file:", 5) == 0 && !FileUriAllowed(uri)) {
        webkit_policy_decision_ignore(decision);
        ReportRefused(view, uri);
        return TRUE;
    }
    webkit_policy_decision_use(decision);
    return TRUE;
}

void OnLoadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer data) {
    auto* view = static_cast<WkeView*>(data);
    if (event == WEBKIT_LOAD_STARTED) {
        EmitBrowser(view, WKE_BROWSER_DOWNLOAD_BEGIN);
    }
    if (event == WEBKIT_LOAD_COMMITTED) {
        ReportCommandState(view);
    }
    if (event != WEBKIT_LOAD_FINISHED) {
        return;
    }
    view->dirty = true;
    EmitBrowser(view, WKE_BROWSER_DOWNLOAD_COMPLETE);
    if (view->callbacks.ready != nullptr) {
        view->callbacks.ready(view, view->callbacks.readyParam, webkit_web_view_get_main_resource(web));
    }
    if (view->callbacks.finish != nullptr) {
        WkeText url{Widen(webkit_web_view_get_uri(web))};
        WkeText reason;
        view->callbacks.finish(view, view->callbacks.finishParam, &url, WKE_LOADING_SUCCEEDED, &reason);
    }
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* view = static_cast<WkeView*>(data);
    if (view->callbacks.finish != nullptr) {
        const bool cancelled = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                               g_error_matches(error, WEBKIT_POLICY_ERROR,
                                               WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
        WkeText url{Widen(uri)};
        WkeText reason{Widen(error != nullptr ? error->message : "")};
        view->callbacks.finish(view, view->callbacks.finishParam, &url,
                               cancelled ? WKE_LOADING_CANCELED : WKE_LOADING_FAILED, &reason);
    }
    return FALSE;  // the engine's own error page may still show
}

// ---- Downloads ---------------------------------------------------------------
// A download goes ahead only when its view's host answers the file-download
// event; it is saved into the user's download folder (the home folder when
// there is none) under the server's name made safe, never over an existing
// file, and never opened.

constexpr const char* kViewKey = "wke-view";

// One download of a view; the view may go before the download ends.
struct Download {
    WkeView* view = nullptr;
    std::string uri;
};

// The downloads of views still alive, to be told apart from those of
// destroyed views.
std::vector<Download*>& Downloads() {
    static std::vector<Download*> downloads;
    return downloads;
}

std::string DownloadFolder() {
    const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (folder != nullptr && g_file_test(folder, G_FILE_TEST_IS_DIR)) {
        return folder;
    }
    return g_get_home_dir();
}

// The suggested name reduced to a plain file name of the folder: its last
// path part, control characters replaced, never empty, "." or "..".
std::string SafeDownloadName(const char* suggested) {
    std::string name = suggested != nullptr ? suggested : "";
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '_';
        }
    }
    if (name.empty() || name == "." || name == "..") {
        name = "download";
    }
    return name;
}

// `name` in `folder`, or with " (1)", " (2)"... before its extension when
// that file exists already.
std::string FreePath(const std::string& folder, const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    const bool extension = dot != std::string::npos && dot > 0;
    const std::string stem = extension ? name.substr(0, dot) : name;
    const std::string tail = extension ? name.substr(dot) : std::string();
    std::string path = folder + "/" + name;
    for (int n = 1; g_file_test(path.c_str(), G_FILE_TEST_EXISTS) && n < 10000; ++n) {
        path = folder + "/" + stem + " (" + std::to_string(n) + ")" + tail;
    }
    return path;
}

gboolean OnDecideDestination(WebKitDownload* download, gchar* suggested, gpointer) {
    const std::string path = FreePath(DownloadFolder(), SafeDownloadName(suggested));
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (uri == nullptr) {
        std::fprintf(stderr, "wke: no place to save the download as \"%s\"\n", path.c_str());
        webkit_download_cancel(download);
        return TRUE;
    }
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, uri);
    g_free(uri);
    return TRUE;
}

void OnDownloadFailed(WebKitDownload*, GError* error, gpointer data) {
    auto* record = static_cast<Download*>(data);
    if (!g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
        std::fprintf(stderr, "wke: the download of %s failed: %s\n", record->uri.c_str(),
                     error != nullptr ? error->message : "");
    }
}

void OnDownloadFinished(WebKitDownload* download, gpointer data) {
    auto* record = static_cast<Download*>(data);
    g_signal_handlers_disconnect_by_data(download, record);
    auto& downloads = Downloads();
    downloads.erase(std::remove(downloads.begin(), downloads.end(), record), downloads.end());
    if (record->view != nullptr) {
        EmitBrowser(record->view, WKE_BROWSER_DOWNLOAD_COMPLETE);
    }
    delete record;
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
    WebKitWebView* web = webkit_download_get_web_view(download);
    auto* view = web != nullptr ? static_cast<WkeView*>(g_object_get_data(G_OBJECT(web), kViewKey)) : nullptr;
    const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    // Nothing is saved unless the view's host says so.
    if (view == nullptr || !EmitBrowser(view, WKE_BROWSER_FILE_DOWNLOAD, 0, 0, uri)) {
        webkit_download_cancel(download);
        return;
    }
    auto* record = new Download{view, uri != nullptr ? uri : ""};
    Downloads().push_back(record);
    g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), record);
    g_signal_connect(download, "failed", G_CALLBACK(OnDownloadFailed), record);
    g_signal_connect(download, "finished", G_CALLBACK(OnDownloadFinished), record);
    EmitBrowser(view, WKE_BROWSER_DOWNLOAD_BEGIN);
}

gboolean OnDamage(GtkWidget*, GdkEventExpose* event, gpointer data) {
    auto* view = static_cast<WkeView*>(data);
    view->dirty = true;
    if (view->callbacks.paint != nullptr) {
        const GdkRectangle& area = event->area;
        view->callbacks.paint(view, view->callbacks.paintParam, nullptr, area.x, area.y, area.width,
                              area.height);
    }
    return FALSE;
}

gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer data) {
    // Unless the host asked for them, no engine menus.
    return static_cast<WkeView*>(data)->contextMenu ? FALSE : TRUE;
}

// The offscreen window stands on the screen where the host's window shows
// the page, so the engine's own pop-ups (its menu) open at the pointer.
void OnToEmbedder(GdkWindow*, double x, double y, double* screenX, double* screenY, gpointer data) {
    const auto* view = static_cast<const WkeView*>(data);
    *screenX = x + view->screenX;
    *screenY = y + view->screenY;
}

void OnFromEmbedder(GdkWindow*, double screenX, double screenY, double* x, double* y, gpointer data) {
    const auto* view = static_cast<const WkeView*>(data);
    *x = screenX - view->screenX;
    *y = screenY - view->screenY;
}

// Hides the scroll bars of the pages' frames (of the main page and of every
// frame in it); elements scrolling inside a page keep theirs, and the pages
// still scroll by wheel and keys. A page's frame makes its scroll bars when
// it is laid out first, so the sheet counts for pages loaded after it.
const char kNoScrollBars[] =
    "html { scrollbar-width: none !important; }"
    "html::-webkit-scrollbar, body::-webkit-scrollbar { display: none !important; }";

void OnClose(WebKitWebView*, gpointer data) {
    EmitBrowser(static_cast<WkeView*>(data), WKE_BROWSER_CLOSE);
}

GdkDevice* Pointer() {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    return seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
}

GdkDevice* Keyboard() {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    return seat != nullptr ? gdk_seat_get_keyboard(seat) : nullptr;
}

GdkWindow* EventWindow(WkeView* view) {
    return gtk_widget_get_window(GTK_WIDGET(view->web));
}

guint MouseState(unsigned flags) {
    guint state = 0;
    if (flags & 0x01)
        state |= GDK_BUTTON1_MASK;
    if (flags & 0x02)
        state |= GDK_BUTTON3_MASK;
    if (flags & 0x04)
        state |= GDK_SHIFT_MASK;
    if (flags & 0x08)
        state |= GDK_CONTROL_MASK;
    if (flags & 0x10)
        state |= GDK_BUTTON2_MASK;
    return state;
}

// Input reaches the offscreen view without an X window of its own, so the
// pointer grabs that a press asks for fail at the X server; those errors are
// expected and ignored instead of ending the process.
bool Deliver(WkeView* view, GdkEvent* event) {
    GdkDisplay* display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(display);
    const bool handled = gtk_widget_event(GTK_WIDGET(view->web), event) != FALSE;
    gdk_event_free(event);
    Pump();
    gdk_display_sync(display);
    gdk_x11_display_error_trap_pop_ignored(display);
    return handled;
}

bool SendButton(WkeView* view, GdkEventType type, guint button, int x, int y, unsigned flags) {
    GdkWindow* window = EventWindow(view);
    if (window == nullptr) {
        return false;
    }
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = y;
    event->button.x_root = x + view->screenX;
    event->button.y_root = y + view->screenY;
    event->button.button = button;
    event->button.state = MouseState(flags);
    gdk_event_set_device(event, Pointer());
    return Deliver(view, event);
}

bool SendMotion(WkeView* view, int x, int y, unsigned flags) {
    GdkWindow* window = EventWindow(view);
    if (window == nullptr) {
        return false;
    }
    GdkEvent* event = gdk_event_new(GDK_MOTION_NOTIFY);
    event->motion.window = GDK_WINDOW(g_object_ref(window));
    event->motion.time = GDK_CURRENT_TIME;
    event->motion.x = x;
    event->motion.y = y;
    event->motion.x_root = x + view->screenX;
    event->motion.y_root = y + view->screenY;
    event->motion.state = MouseState(flags);
    gdk_event_set_device(event, Pointer());
    return Deliver(view, event);
}

guint ModifierOf(unsigned virtualKey) {
    switch (virtualKey) {
        case 0x10:
            return GDK_SHIFT_MASK;
        case 0x11:
            return GDK_CONTROL_MASK;
        case 0x12:
            return GDK_MOD1_MASK;
        default:
            return 0;
    }
}

// What a letter or digit key gives in the keyboard's active layout: the key
// is the one whose symbols hold the letter or digit the code names (the
// host names such keys so); 0 when the keyboard has no such key.
guint LayoutKeyvalOf(guint named, guint state) {
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    guint keyval = 0;
    if (keymap != nullptr && gdk_keymap_get_entries_for_keyval(keymap, named, &keys, &count) && count > 0) {
        // The first level's entry first: a digit may sit on the second.
        gint best = 0;
        for (gint i = 0; i < count; ++i) {
            if (keys[i].level < keys[best].level) {
                best = i;
            }
        }
        const auto modifiers = static_cast<GdkModifierType>(state & (GDK_SHIFT_MASK | GDK_LOCK_MASK));
        if (!gdk_keymap_translate_keyboard_state(keymap, keys[best].keycode, modifiers, keys[best].group,
                                                 &keyval, nullptr, nullptr, nullptr)) {
            keyval = 0;
        }
    }
    g_free(keys);
    return keyval;
}

// The GDK key symbol of a virtual-key code; 0 for keys the engine has no use for.
guint KeyvalOf(unsigned virtualKey, guint state) {
    const bool shift = (state & GDK_SHIFT_MASK) != 0;
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) {
        const guint named = virtualKey >= 'A' ? virtualKey - 'A' + 'a' : virtualKey;
        if (const guint keyval = LayoutKeyvalOf(named, state)) {
            return keyval;
        }
    }
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        return shift ? virtualKey : virtualKey - 'A' + 'a';
    }
    if (virtualKey >= '0' && virtualKey <= '9') {
        static const char shifted[] = ")!@#$%^&*(";
        return shift ? static_cast<guint>(shifted[virtualKey - '0']) : virtualKey;
    }
    if (virtualKey >= 0x70 && virtualKey <= 0x87) {
        return GDK_KEY_F1 + (virtualKey - 0x70);
    }
    switch (virtualKey) {
        case 0x08:
            return GDK_KEY_BackSpace;
        case 0x09:
            return GDK_KEY_Tab;
        case 0x0D:
            return GDK_KEY_Return;
        case 0x10:
            return GDK_KEY_Shift_L;
        case 0x11:
            return GDK_KEY_Control_L;
        case 0x12:
            return GDK_KEY_Alt_L;
        case 0x1B:
            return GDK_KEY_Escape;
        case 0x20:
            return GDK_KEY_space;
        case 0x21:
            return GDK_KEY_Page_Up;
        case 0x22:
            return GDK_KEY_Page_Down;
        case 0x23:
            return GDK_KEY_End;
        case 0x24:
            return GDK_KEY_Home;
        case 0x25:
            return GDK_KEY_Left;
        case 0x26:
            return GDK_KEY_Up;
        case 0x27:
            return GDK_KEY_Right;
        case 0x28:
            return GDK_KEY_Down;
        case 0x2D:
            return GDK_KEY_Insert;
        case 0x2E:
            return GDK_KEY_Delete;
        default:
            return 0;
    }
}

bool SendKey(WkeView* view, GdkEventType type, guint keyval) {
    GdkWindow* window = EventWindow(view);
    if (window == nullptr || keyval == 0) {
        return false;
    }
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.state = view->modifiers;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval,
                                          &keys, &count) &&
        count > 0) {
        event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    }
    g_free(keys);
    event->key.is_modifier =
        keyval == GDK_KEY_Shift_L || keyval == GDK_KEY_Control_L || keyval == GDK_KEY_Alt_L;
    gdk_event_set_device(event, Keyboard());
    return Deliver(view, event);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) bool wkeInitialize() {
    if (g_initialised) {
        return true;
    }
    if (g_failed) {
        return false;
    }
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) {
        g_failed = true;
        std::fprintf(stderr, "wke: the web engine cannot start: no display\n");
        return false;
    }
    // The offscreen views have no X windows: the engine's pointer queries on
    // them fail at the server, which must not end the process.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    WebKitWebContext* context = webkit_web_context_get_default();
    // The engine's own sandbox stays on wherever the system has one; a test
    // environment without user namespaces turns it off with this variable.
    const char* sandbox = std::getenv("LUMORA_WEB_SANDBOX");
    const bool wanted = sandbox == nullptr || std::strcmp(sandbox, "0") != 0;
    if (wanted && g_file_test("/usr/bin/bwrap", G_FILE_TEST_IS_EXECUTABLE)) {
        webkit_web_context_set_sandbox_enabled(context, TRUE);
    }
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
    g_initialised = true;
    return true;
}

__attribute__((visibility("default"))) void wkeConfigure(const wkeSettings*) {}

__attribute__((visibility("default"))) void wkeFinalize() {
    Pump();
    g_initialised = false;
}

__attribute__((visibility("default"))) wkeWebView wkeCreateWebView() {
    if (!g_initialised) {
        return nullptr;
    }
    auto view = std::make_unique<WkeView>();
    view->window = gtk_offscreen_window_new();
    WebKitSettings* settings = webkit_settings_new_with_settings(
        "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically", FALSE,
        "enable-write-console-messages-to-stdout", FALSE, nullptr);
    view->web = WEBKIT_WEB_VIEW(webkit_web_view_new_with_settings(settings));
    g_object_unref(settings);
    gtk_widget_set_size_request(GTK_WIDGET(view->web), view->width, view->height);
    gtk_container_add(GTK_CONTAINER(view->window), GTK_WIDGET(view->web));
    WkeView* raw = view.get();
    g_object_set_data(G_OBJECT(view->web), kViewKey, raw);
    g_signal_connect(view->web, "notify::title", G_CALLBACK(OnTitle), raw);
    g_signal_connect(view->web, "notify::uri", G_CALLBACK(OnUri), raw);
    g_signal_connect(view->web, "decide-policy", G_CALLBACK(OnDecidePolicy), raw);
    g_signal_connect(view->web, "load-changed", G_CALLBACK(OnLoadChanged), raw);
    g_signal_connect(view->web, "load-failed", G_CALLBACK(OnLoadFailed), raw);
    g_signal_connect(view->web, "context-menu", G_CALLBACK(OnContextMenu), raw);
    g_signal_connect(view->web, "close", G_CALLBACK(OnClose), raw);
    g_signal_connect(view->web, "notify::estimated-load-progress", G_CALLBACK(OnProgress), raw);
    g_signal_connect(view->web, "mouse-target-changed", G_CALLBACK(OnMouseTarget), raw);
    g_signal_connect(webkit_web_view_get_back_forward_list(view->web), "changed",
                     G_CALLBACK(OnHistoryChanged), raw);
    g_signal_connect(view->window, "damage-event", G_CALLBACK(OnDamage), raw);
    gtk_widget_show_all(view->window);
    GdkWindow* offscreen = gtk_widget_get_window(view->window);
    if (offscreen != nullptr) {
        gdk_offscreen_window_set_embedder(offscreen, gdk_get_default_root_window());
        g_signal_connect(offscreen, "to-embedder", G_CALLBACK(OnToEmbedder), raw);
        g_signal_connect(offscreen, "from-embedder", G_CALLBACK(OnFromEmbedder), raw);
    }
    Pump();
    return view.release();
}

__attribute__((visibility("default"))) void wkeDestroyWebView(wkeWebView view) {
    if (view == nullptr) {
        return;
    }
    g_object_set_data(G_OBJECT(view->web), kViewKey, nullptr);
    for (Download* download : Downloads()) {
        if (download->view == view) {
            download->view = nullptr;  // it goes on, unreported
        }
    }
    g_signal_handlers_disconnect_by_data(view->web, view);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view->web), view);
    g_signal_handlers_disconnect_by_data(view->window, view);
    if (GdkWindow* offscreen = gtk_widget_get_window(view->window); offscreen != nullptr) {
        gdk_offscreen_window_set_embedder(offscreen, nullptr);
        g_signal_handlers_disconnect_by_data(offscreen, view);
    }
    gtk_widget_destroy(view->window);
    delete view;
    Pump();
}

__attribute__((visibility("default"))) void wkeSetTransparent(wkeWebView view, bool transparent) {
    if (view == nullptr) {
        return;
    }
    view->transparent = transparent;
    GdkRGBA colour{1, 1, 1, transparent ? 0.0 : 1.0};
    webkit_web_view_set_background_color(view->web, &colour);
}

#define WKE_ON(name, type, field)                                                                   \
    __attribute__((visibility("default"))) void name(wkeWebView view, type callback, void* param) { \
        if (view != nullptr) {                                                                      \
            view->callbacks.field = callback;                                                       \
            view->callbacks.field##Param = param;                                                   \
        }                                                                                           \
    }
WKE_ON(wkeOnTitleChanged, wkeTitleChangedCallback, title)
WKE_ON(wkeOnURLChanged, wkeURLChangedCallback, url)
WKE_ON(wkeOnNavigation, wkeNavigationCallback, navigation)
WKE_ON(wkeOnPaintUpdated, wkePaintUpdatedCallback, paint)
WKE_ON(wkeOnConsoleMessage, wkeConsoleMessageCallback, console)
WKE_ON(wkeOnDocumentReady, wkeDocumentReadyCallback, ready)
WKE_ON(wkeOnLoadingFinish, wkeLoadingFinishCallback, finish)
WKE_ON(wkeOnBrowserEvent, wkeBrowserEventCallback, browser)
#undef WKE_ON

__attribute__((visibility("default"))) const wchar_t* wkeGetStringW(const wkeString text) {
    return text != nullptr ? text->text.c_str() : L"";
}

__attribute__((visibility("default"))) void wkeSetContextMenuEnabled(wkeWebView view, bool enabled) {
    if (view != nullptr) {
        view->contextMenu = enabled;
    }
}

// Takes effect from the next page loaded: a page shown keeps the scroll
// bars it has.
__attribute__((visibility("default"))) void wkeSetScrollBarsVisible(wkeWebView view, bool visible) {
    if (view == nullptr || view->scrollBars == visible) {
        return;
    }
    view->scrollBars = visible;
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view->web);
    if (visible) {
        webkit_user_content_manager_remove_all_style_sheets(content);
        return;
    }
    WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(
        kNoScrollBars, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content, sheet);
    webkit_user_style_sheet_unref(sheet);
}

__attribute__((visibility("default"))) void wkeSetScreenPosition(wkeWebView view, int x, int y) {
    if (view != nullptr) {
        view->screenX = x;
        view->screenY = y;
    }
}

__attribute__((visibility("default"))) void wkeSetHostWindow(wkeWebView view, void* window) {
    if (view != nullptr) {
        view->hostWindow = window;
    }
}

__attribute__((visibility("default"))) void wkeLoadURLW(wkeWebView view, const wchar_t* url) {
    if (view == nullptr || url == nullptr) {
        return;
    }
    webkit_web_view_load_uri(view->web, Narrow(url).c_str());
    Pump();
}

__attribute__((visibility("default"))) void wkeLoadFileW(wkeWebView view, const wchar_t* path) {
    if (view == nullptr || path == nullptr) {
        return;
    }
    std::string file = Narrow(path);
    for (char& c : file) {
        if (c == '\\') {
            c = '/';
        }
    }
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    if (uri != nullptr) {
        webkit_web_view_load_uri(view->web, uri);
        g_free(uri);
    }
    Pump();
}

__attribute__((visibility("default"))) void wkeLoadHTMLW(wkeWebView view, const wchar_t* html) {
    if (view == nullptr || html == nullptr) {
        return;
    }
    // Inline pages get no origin of their own, so they reach no files.
    webkit_web_view_load_html(view->web, Narrow(html).c_str(), "about:blank");
    Pump();
}

#define WKE_ACTION(name, call)                                          \
    __attribute__((visibility("default"))) void name(wkeWebView view) { \
        if (view != nullptr) {                                          \
            call(view->web);                                            \
            Pump();                                                     \
        }                                                               \
    }
WKE_ACTION(wkeStopLoading, webkit_web_view_stop_loading)
WKE_ACTION(wkeReload, webkit_web_view_reload)
WKE_ACTION(wkeGoBack, webkit_web_view_go_back)
WKE_ACTION(wkeGoForward, webkit_web_view_go_forward)
#undef WKE_ACTION

__attribute__((visibility("default"))) bool wkeCanGoBack(wkeWebView view) {
    Pump();
    return view != nullptr && webkit_web_view_can_go_back(view->web);
}

__attribute__((visibility("default"))) bool wkeCanGoForward(wkeWebView view) {
    Pump();
    return view != nullptr && webkit_web_view_can_go_forward(view->web);
}

__attribute__((visibility("default"))) void wkeResize(wkeWebView view, int width, int height) {
    if (view == nullptr || width <= 0 || height <= 0) {
        return;
    }
    view->width = width;
    view->height = height;
    gtk_widget_set_size_request(GTK_WIDGET(view->web), width, height);
    gtk_window_resize(GTK_WINDOW(view->window), width, height);
    view->dirty = true;
    Pump();
}

__attribute__((visibility("default"))) void wkeSetDirty(wkeWebView view, bool dirty) {
    if (view != nullptr) {
        view->dirty = dirty;
    }
}

__attribute__((visibility("default"))) bool wkeIsDirty(wkeWebView view) {
    Pump();
    return view != nullptr && view->dirty;
}

// Copies the page into a 32-bit top-down buffer of the view's size (bytes
// B, G, R, A per pixel, rows of width * 4 bytes).
__attribute__((visibility("default"))) void wkePaint2(wkeWebView view, void* bits, int) {
    if (view == nullptr || bits == nullptr) {
        return;
    }
    Pump();
    cairo_surface_t* target = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(bits), CAIRO_FORMAT_ARGB32, view->width, view->height, view->width * 4);
    cairo_t* cr = cairo_create(target);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 1, 1, 1, view->transparent ? 0 : 1);
    cairo_paint(cr);
    cairo_surface_t* page = gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(view->window));
    if (page != nullptr) {
        cairo_set_operator(cr, view->transparent ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
        cairo_set_source_surface(cr, page, 0, 0);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    view->dirty = false;
}

__attribute__((visibility("default"))) void wkeSetFocus(wkeWebView view) {
    if (view == nullptr) {
        return;
    }
    gtk_widget_grab_focus(GTK_WIDGET(view->web));
    GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
    GdkWindow* window = EventWindow(view);
    if (window == nullptr) {
        gdk_event_free(event);
        return;
    }
    event->focus_change.window = GDK_WINDOW(g_object_ref(window));
    event->focus_change.in = TRUE;
    gdk_event_set_device(event, Keyboard());
    gtk_window_set_focus(GTK_WINDOW(view->window), GTK_WIDGET(view->web));
    gtk_widget_send_focus_change(view->window, event);
    gdk_event_free(event);
    Pump();
}

__attribute__((visibility("default"))) void wkeKillFocus(wkeWebView view) {
    if (view == nullptr) {
        return;
    }
    GdkWindow* window = EventWindow(view);
    if (window == nullptr) {
        return;
    }
    GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
    event->focus_change.window = GDK_WINDOW(g_object_ref(window));
    event->focus_change.in = FALSE;
    gdk_event_set_device(event, Keyboard());
    gtk_widget_send_focus_change(view->window, event);
    gdk_event_free(event);
    Pump();
}

__attribute__((visibility("default"))) bool wkeFireMouseEvent(wkeWebView view, unsigned message, int x, int y,
                                                              unsigned flags) {
    if (view == nullptr) {
        return false;
    }
    switch (message) {
        case 0x0200:
            return SendMotion(view, x, y, flags);  // WM_MOUSEMOVE
        case 0x0201:
            return SendButton(view, GDK_BUTTON_PRESS, 1, x, y, flags);  // WM_LBUTTONDOWN
        case 0x0202:
            return SendButton(view, GDK_BUTTON_RELEASE, 1, x, y, flags);  // WM_LBUTTONUP
        case 0x0203:
            return SendButton(view, GDK_2BUTTON_PRESS, 1, x, y, flags);  // WM_LBUTTONDBLCLK
        case 0x0204:
            return SendButton(view, GDK_BUTTON_PRESS, 3, x, y, flags);  // WM_RBUTTONDOWN
        case 0x0205:
            return SendButton(view, GDK_BUTTON_RELEASE, 3, x, y, flags);  // WM_RBUTTONUP
        case 0x0206:
            return SendButton(view, GDK_2BUTTON_PRESS, 3, x, y, flags);  // WM_RBUTTONDBLCLK
        case 0x0207:
            return SendButton(view, GDK_BUTTON_PRESS, 2, x, y, flags);  // WM_MBUTTONDOWN
        case 0x0208:
            return SendButton(view, GDK_BUTTON_RELEASE, 2, x, y, flags);  // WM_MBUTTONUP
        case 0x0209:
            return SendButton(view, GDK_2BUTTON_PRESS, 2, x, y, flags);  // WM_MBUTTONDBLCLK
        default:
            return false;
    }
}

__attribute__((visibility("default"))) bool wkeFireMouseWheelEvent(wkeWebView view, int x, int y, int delta,
                                                                   unsigned flags) {
    GdkWindow* window = view != nullptr ? EventWindow(view) : nullptr;
    if (window == nullptr) {
        return false;
    }
    GdkEvent* event = gdk_event_new(GDK_SCROLL);
    event->scroll.window = GDK_WINDOW(g_object_ref(window));
    event->scroll.time = GDK_CURRENT_TIME;
    event->scroll.x = x;
    event->scroll.y = y;
    event->scroll.state = MouseState(flags);
    event->scroll.direction = GDK_SCROLL_SMOOTH;
    event->scroll.delta_y = -static_cast<double>(delta) / 120.0;
    gdk_event_set_device(event, Pointer());
    return Deliver(view, event);
}

__attribute__((visibility("default"))) bool wkeFireContextMenuEvent(wkeWebView, int, int, unsigned) {
    return true;  // the engine's menu, when allowed, comes with the right press itself
}

__attribute__((visibility("default"))) bool wkeFireKeyDownEvent(wkeWebView view, unsigned virtualKey,
                                                                unsigned, bool) {
    if (view == nullptr) {
        return false;
    }
    view->modifiers |= ModifierOf(virtualKey);
    Pump();  // a change of keyboard layout comes in first
    const guint keyval = KeyvalOf(virtualKey, view->modifiers);
    // The engine types the key's character itself; the key press that
    // follows for the same character is then already done.
    const gunichar typed = gdk_keyval_to_unicode(keyval);
    view->pendingChar = (view->modifiers & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) == 0 ? typed : 0;
    return SendKey(view, GDK_KEY_PRESS, keyval);
}

__attribute__((visibility("default"))) bool wkeFireKeyUpEvent(wkeWebView view, unsigned virtualKey, unsigned,
                                                              bool) {
    if (view == nullptr) {
        return false;
    }
    const guint keyval = KeyvalOf(virtualKey, view->modifiers);
    const bool handled = SendKey(view, GDK_KEY_RELEASE, keyval);
    view->modifiers &= ~ModifierOf(virtualKey);
    return handled;
}

__attribute__((visibility("default"))) bool wkeFireKeyPressEvent(wkeWebView view, unsigned charCode, unsigned,
                                                                 bool) {
    if (view == nullptr || charCode == 0) {
        return false;
    }
    if (view->pendingChar != 0 && view->pendingChar == charCode) {
        view->pendingChar = 0;
        return true;
    }
    view->pendingChar = 0;
    const guint keyval = charCode == '\r' ? GDK_KEY_Return : gdk_unicode_to_keyval(charCode);
    const bool handled = SendKey(view, GDK_KEY_PRESS, keyval);
    SendKey(view, GDK_KEY_RELEASE, keyval);
    return handled;
}

__attribute__((visibility("default"))) wkeRect wkeGetCaretRect(wkeWebView view) {
    wkeRect rect{0, 0, 0, 0};
    if (view == nullptr) {
        return rect;
    }
    // The page is asked where its caret is: in a text field, after the text
    // before the selection in the field's own font; elsewhere, at the start
    // of the selection. The answer comes back through the main context.
    // Shared with the callback: when the page takes longer than we wait,
    // the callback frees it.
    struct Answer {
        bool done = false;
        bool abandoned = false;
        std::string text;
    };
    auto* answer = new Answer;
    webkit_web_view_evaluate_javascript(
        view->web, kCaretScript, -1, "lumora-caret", nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* answer = static_cast<Answer*>(data);
            JSCValue* value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            if (value != nullptr) {
                if (jsc_value_is_string(value)) {
                    char* text = jsc_value_to_string(value);
                    answer->text = text != nullptr ? text : "";
                    g_free(text);
                }
                g_object_unref(value);
            }
            if (answer->abandoned) {
                delete answer;
            } else {
                answer->done = true;
            }
        },
        answer);
    // Bounded: a page busy with its own script keeps the caret it had.
    const gint64 deadline = g_get_monotonic_time() + kCaretWaitMicroseconds;
    while (!answer->done && g_get_monotonic_time() < deadline) {
        if (!g_main_context_iteration(nullptr, FALSE)) {
            g_usleep(1000);
        }
    }
    if (!answer->done) {
        answer->abandoned = true;
        return view->caret;
    }
    const std::string text = answer->text;
    delete answer;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &x, &y, &width, &height) == 4 && height > 0) {
        view->caret = wkeRect{x, y, width, height};
    }
    return view->caret;
}

}  // extern "C"
