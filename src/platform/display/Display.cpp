/*
 * Picks the display backend from the environment and keeps the process's single instance of it.
 * CurrentDisplay creates it on the first call and afterwards answers from an atomic pointer
 * without locking. InstallDisplay swaps both the owner and that pointer under the same mutex.
 */
#include "platform/display/Display.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/x11/X11Display.h"

namespace platform {
namespace {

std::mutex g_displayLock;
std::unique_ptr<IDisplay> g_display;        // guarded by g_displayLock
std::atomic<IDisplay*> g_current{nullptr};  // read without the lock once set

std::unique_ptr<IDisplay> CreateX11OrFallback() {
    if (auto display = X11Display::Open()) {
        return display;
    }
    // Without a reachable X server windows still work, just unseen.
    const char* name = std::getenv("DISPLAY");
    std::fprintf(stderr, "lumora: cannot open the X display \"%s\", using headless\n", name ? name : "");
    return std::make_unique<HeadlessDisplay>();
}

}  // namespace

std::unique_ptr<IDisplay> CreateDisplayFromEnvironment() {
    const char* choice = std::getenv("LUMORA_DISPLAY");
    if (choice && std::strcmp(choice, "headless") == 0) {
        return std::make_unique<HeadlessDisplay>();
    }
    if (choice && std::strcmp(choice, "x11") == 0) {
        return CreateX11OrFallback();
    }
    // An unknown value is reported and then treated like an unset one: DISPLAY decides.
    if (choice && *choice) {
        std::fprintf(stderr, "lumora: unknown LUMORA_DISPLAY \"%s\" (headless or x11)\n", choice);
    }
    const char* x11 = std::getenv("DISPLAY");
    if (x11 && *x11) {
        return CreateX11OrFallback();
    }
    return std::make_unique<HeadlessDisplay>();
}

IDisplay& CurrentDisplay() {
    // The acquire load pairs with the release stores below, so a thread that sees the pointer also
    // sees the finished backend.
    if (IDisplay* display = g_current.load(std::memory_order_acquire)) {
        return *display;
    }
    std::lock_guard lock(g_displayLock);
    // Checked again under the lock, since another thread may have created the backend meanwhile.
    if (!g_display) {
        g_display = CreateDisplayFromEnvironment();
        g_current.store(g_display.get(), std::memory_order_release);
    }
    return *g_display;
}

// References taken from CurrentDisplay earlier die here; a null display makes the next
// CurrentDisplay choose from the environment again.
void InstallDisplay(std::unique_ptr<IDisplay> display) {
    std::lock_guard lock(g_displayLock);
    g_display = std::move(display);
    g_current.store(g_display.get(), std::memory_order_release);
}

}  // namespace platform
