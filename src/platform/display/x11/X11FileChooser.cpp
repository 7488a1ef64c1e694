#include "platform/display/x11/X11FileChooser.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/display/x11/X11ModalPump.h"
#include "platform/string/Encoding.h"

// GTK's declarations give the types of the functions looked up below; the
// library itself is loaded only when a chooser opens. Last: they bring Xlib.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace platform {
namespace {

// clang-format off
#define LUMORA_GTK_FUNCTIONS(X)                                                                        \
    X(gtk_init_check) X(gtk_file_chooser_native_new) X(gtk_native_dialog_show)                        \
    X(gtk_native_dialog_set_modal) X(gtk_native_dialog_destroy) X(gtk_file_chooser_get_filename)      \
    X(gtk_file_chooser_add_filter) X(gtk_file_chooser_set_filter) X(gtk_file_filter_new)              \
    X(gtk_file_filter_set_name) X(gtk_file_filter_add_pattern) X(gtk_window_new)                      \
    X(gtk_window_set_screen) X(gtk_window_move) X(gtk_window_get_size) X(gtk_window_get_transient_for) \
    X(gtk_window_list_toplevels) X(gtk_widget_realize) X(gtk_widget_destroy) X(gtk_widget_get_window)  \
    X(gdk_set_allowed_backends) X(gdk_display_get_default) X(gdk_display_get_name) X(gdk_display_open) \
    X(gdk_display_flush) X(gdk_display_get_default_screen) X(gdk_x11_display_get_xdisplay)            \
    X(gdk_x11_window_get_xid) X(g_main_context_default) X(g_main_context_acquire)                     \
    X(g_main_context_release) X(g_main_context_iteration) X(g_timeout_add) X(g_source_remove)         \
    X(g_signal_connect_data) X(g_object_unref) X(g_free) X(g_list_free)
// clang-format on

// The functions of GTK 3 (and of GDK, GObject and GLib, which it brings)
// that the chooser calls.
struct GtkApi {
#define LUMORA_GTK_POINTER(name) decltype(&::name) name = nullptr;
    LUMORA_GTK_FUNCTIONS(LUMORA_GTK_POINTER)
#undef LUMORA_GTK_POINTER
};

// Bounds the work one look at GTK's main context may do.
constexpr int kMaxDispatches = 200;

std::once_flag g_gtkOnce;
GtkApi* g_gtk = nullptr;      // set once, never freed: GTK stays loaded
std::thread::id g_gtkThread;  // the thread that started GTK; the only one that uses it

// Loads GTK and starts it on the calling thread, once per process. The web
// engine library starts the same GTK on the UI thread too: whichever comes
// first initialises it, the other finds it running.
GtkApi* StartGtk(const char* displayName) {
    std::call_once(g_gtkOnce, [displayName] {
        void* library = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            std::fprintf(stderr, "lumora x11: GTK 3 cannot be loaded: %s\n", dlerror());
            return;
        }
        auto api = std::make_unique<GtkApi>();
        bool complete = true;
#define LUMORA_GTK_LOOKUP(name)                                             \
    api->name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    if (api->name == nullptr) {                                             \
        std::fprintf(stderr, "lumora x11: GTK 3 lacks %s\n", #name);        \
        complete = false;                                                   \
    }
        LUMORA_GTK_FUNCTIONS(LUMORA_GTK_LOOKUP)
#undef LUMORA_GTK_LOOKUP
        if (!complete) {
            return;
        }
        // GDK sets the process's X I/O error handler (Xlib has one per
        // process); the display backend's own, which ends the program at
        // once when the server is gone, stays in force.
        const XIOErrorHandler kept = XSetIOErrorHandler(nullptr);
        XSetIOErrorHandler(kept);
        api->gdk_set_allowed_backends("x11");
        std::string display = displayName != nullptr ? displayName : "";
        char program[] = "lumora";
        char option[] = "--display";
        char* arguments[] = {program, option, display.data(), nullptr};
        int count = display.empty() ? 1 : 3;
        char** vector = arguments;
        const bool started = api->gtk_init_check(&count, &vector);
        XSetIOErrorHandler(kept);
        if (!started) {
            std::fprintf(stderr, "lumora x11: GTK 3 cannot start on the display\n");
            return;
        }
        g_gtkThread = std::this_thread::get_id();
        g_gtk = api.release();
    });
    return g_gtk;
}

// "host:1.0" and "host:1" name the same server.
std::string ServerOf(const char* name) {
    std::string server = name != nullptr ? name : "";
    const std::size_t colon = server.rfind(':');
    const std::size_t dot = server.find('.', colon == std::string::npos ? 0 : colon);
    if (colon != std::string::npos && dot != std::string::npos) {
        server.erase(dot);
    }
    return server;
}

// GTK's display for the X server the backend shows its windows on: its
// default one, else one opened for it (kept for the process).
GdkDisplay* DisplayFor(const GtkApi& gtk, const char* displayName) {
    GdkDisplay* fallback = gtk.gdk_display_get_default();
    if (displayName == nullptr || fallback == nullptr ||
        ServerOf(gtk.gdk_display_get_name(fallback)) == ServerOf(displayName)) {
        return fallback;
    }
    static GdkDisplay* opened = nullptr;
    if (opened == nullptr || ServerOf(gtk.gdk_display_get_name(opened)) != ServerOf(displayName)) {
        opened = gtk.gdk_display_open(displayName);
    }
    return opened;
}

struct ChooserState {
    bool done = false;
    int response = GTK_RESPONSE_CANCEL;
};

void OnResponse(GtkNativeDialog*, gint response, gpointer data) {
    auto* state = static_cast<ChooserState*>(data);
    state->response = response;
    state->done = true;
}

gboolean KeepTurning(gpointer) {
    return G_SOURCE_CONTINUE;
}

// GTK's own dialog behind the native chooser (none when a portal shows it):
// the top-level window transient for the chooser's stand-in parent.
GtkWindow* ChooserWindow(const GtkApi& gtk, GtkWindow* parent) {
    GList* windows = gtk.gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* item = windows; item != nullptr; item = item->next) {
        auto* window = static_cast<GtkWindow*>(item->data);
        if (gtk.gtk_window_get_transient_for(window) == parent) {
            found = window;
        }
    }
    gtk.g_list_free(windows);
    return found;
}

// Keeps the chooser above the owner's window (which GTK does not know) and
// centres it there, its corner inside the work area.
void PlaceOverOwner(const GtkApi& gtk, GdkDisplay* display, GtkWindow* chooser, unsigned long owner,
                    const RECT* ownerRect, const RECT& workArea) {
    int width = 0;
    int height = 0;
    gtk.gtk_window_get_size(chooser, &width, &height);
    const RECT& centre = ownerRect != nullptr ? *ownerRect : workArea;
    int x = static_cast<int>((centre.left + centre.right) / 2) - width / 2;
    int y = static_cast<int>((centre.top + centre.bottom) / 2) - height / 2;
    x = std::max(static_cast<int>(workArea.left), std::min(x, static_cast<int>(workArea.right) - width));
    y = std::max(static_cast<int>(workArea.top), std::min(y, static_cast<int>(workArea.bottom) - height));
    gtk.gtk_window_move(chooser, x, y);
    // The owner is no window of GTK's: its X window is named directly.
    GdkWindow* native = gtk.gtk_widget_get_window(reinterpret_cast<GtkWidget*>(chooser));
    if (owner != 0 && native != nullptr) {
        XSetTransientForHint(gtk.gdk_x11_display_get_xdisplay(display), gtk.gdk_x11_window_get_xid(native),
                             owner);
    }
}

// Runs GTK's main context and the thread's messages until the person answered.
void WaitForAnswer(const GtkApi& gtk, GMainContext* context, const ChooserState& state) {
    X11ModalPump pump;
    // Wakes GTK's wait so that the thread's own messages are looked at too.
    const guint tick = gtk.g_timeout_add(X11ModalPump::kTurnMs, KeepTurning, nullptr);
    while (!state.done) {
        for (int i = 0; i < kMaxDispatches && !state.done && gtk.g_main_context_iteration(context, FALSE);
             ++i) {
        }
        if (state.done) {
            break;
        }
        pump.HandleThreadMessages();
        if (!state.done) {
            gtk.g_main_context_iteration(context, TRUE);
        }
    }
    gtk.g_source_remove(tick);
}

}  // namespace

std::vector<X11FileChooser::Filter> X11FileChooser::ParseFilters(const std::wstring& joined) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    while (start <= joined.size()) {
        const std::size_t bar = joined.find(L'|', start);
        const std::size_t end = bar == std::wstring::npos ? joined.size() : bar;
        parts.push_back(joined.substr(start, end - start));
        if (bar == std::wstring::npos) {
            break;
        }
        start = bar + 1;
    }
    std::vector<Filter> filters;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty()) {
            break;  // the list's end
        }
        Filter filter{parts[i], {}};
        const std::wstring& patterns = parts[i + 1];
        std::size_t from = 0;
        while (from <= patterns.size()) {
            const std::size_t semicolon = patterns.find(L';', from);
            const std::size_t to = semicolon == std::wstring::npos ? patterns.size() : semicolon;
            std::wstring pattern = patterns.substr(from, to - from);
            while (!pattern.empty() && pattern.front() == L' ') {
                pattern.erase(pattern.begin());
            }
            if (!pattern.empty()) {
                filter.patterns.push_back(pattern);
            }
            if (semicolon == std::wstring::npos) {
                break;
            }
            from = semicolon + 1;
        }
        if (!filter.patterns.empty()) {
            filters.push_back(std::move(filter));
        }
    }
    return filters;
}

std::string X11FileChooser::AnyCasePattern(const std::wstring& pattern) {
    std::wstring glob;
    for (const wchar_t c : pattern) {
        const wchar_t lower = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        const wchar_t upper = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
        if (lower != upper) {
            glob += L'[';
            glob += lower;
            glob += upper;
            glob += L']';
        } else {
            glob += c;
        }
    }
    return ToUtf8(glob);
}

std::optional<std::wstring> X11FileChooser::Choose(const char* displayName, const OpenFileRequest& request,
                                                   unsigned long owner, const RECT* ownerRect,
                                                   const RECT& workArea) {
    const GtkApi* gtk = StartGtk(displayName);
    if (gtk == nullptr) {
        return std::nullopt;
    }
    GMainContext* context = gtk->g_main_context_default();
    if (std::this_thread::get_id() != g_gtkThread || !gtk->g_main_context_acquire(context)) {
        std::fprintf(stderr, "lumora x11: the file chooser opens only on the thread that runs GTK\n");
        return std::nullopt;
    }
    GdkDisplay* display = DisplayFor(*gtk, displayName);
    if (display == nullptr) {
        gtk->g_main_context_release(context);
        std::fprintf(stderr, "lumora x11: GTK cannot open the display for the file chooser\n");
        return std::nullopt;
    }

    // GTK places and stacks its dialog by a GTK parent: this stand-in, never
    // shown, on the right screen; the owner's own window takes over below.
    GtkWidget* parent = gtk->gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk->gtk_window_set_screen(reinterpret_cast<GtkWindow*>(parent),
                               gtk->gdk_display_get_default_screen(display));
    gtk->gtk_widget_realize(parent);

    const std::string title = ToUtf8(request.title.empty() ? std::wstring(L"Open") : request.title);
    GtkFileChooserNative* native = gtk->gtk_file_chooser_native_new(
        title.c_str(), reinterpret_cast<GtkWindow*>(parent), GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    auto* chooser = reinterpret_cast<GtkFileChooser*>(native);
    bool first = true;
    for (const Filter& filter : ParseFilters(request.filter)) {
        GtkFileFilter* gtkFilter = gtk->gtk_file_filter_new();
        gtk->gtk_file_filter_set_name(gtkFilter, ToUtf8(filter.name).c_str());
        for (const std::wstring& pattern : filter.patterns) {
            gtk->gtk_file_filter_add_pattern(gtkFilter, AnyCasePattern(pattern).c_str());
        }
        gtk->gtk_file_chooser_add_filter(chooser, gtkFilter);
        if (first) {
            gtk->gtk_file_chooser_set_filter(chooser, gtkFilter);  // the first filter is in force
            first = false;
        }
    }
    gtk->gtk_native_dialog_set_modal(reinterpret_cast<GtkNativeDialog*>(native), TRUE);
    ChooserState state;
    gtk->g_signal_connect_data(native, "response", G_CALLBACK(OnResponse), &state, nullptr, GConnectFlags(0));
    gtk->gtk_native_dialog_show(reinterpret_cast<GtkNativeDialog*>(native));
    if (GtkWindow* window = ChooserWindow(*gtk, reinterpret_cast<GtkWindow*>(parent))) {
        PlaceOverOwner(*gtk, display, window, owner, ownerRect, workArea);
    }

    WaitForAnswer(*gtk, context, state);

    std::optional<std::wstring> chosen;
    if (state.response == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk->gtk_file_chooser_get_filename(chooser)) {
            chosen = FromUtf8(name);
            gtk->g_free(name);
        }
    }
    gtk->gtk_native_dialog_destroy(reinterpret_cast<GtkNativeDialog*>(native));
    gtk->g_object_unref(native);
    gtk->gtk_widget_destroy(parent);
    gtk->gdk_display_flush(display);
    for (int i = 0; i < kMaxDispatches && gtk->g_main_context_iteration(context, FALSE); ++i) {
    }
    gtk->g_main_context_release(context);
    return chosen;
}

}  // namespace platform
