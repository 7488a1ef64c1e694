#include "platform/system/OpenUrl.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/base/LastError.h"
#include "platform/string/Encoding.h"

extern char** environ;

namespace platform {
namespace {

// Openers started and not yet reaped. Nobody waits for an opener (it may
// run the browser in the foreground), so each start first collects the ones
// that ended, which keeps finished openers from piling up as zombies.
std::mutex g_openersLock;
std::vector<pid_t> g_openers;

void ReapEndedOpeners() {
    std::erase_if(g_openers, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool SpawnOpener(const std::vector<std::string>& argv) {
    std::vector<char*> arguments;
    for (const std::string& argument : argv) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener inherits no descriptor beyond the standard three.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::lock_guard lock(g_openersLock);
    ReapEndedOpeners();
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return false;
    }
    g_openers.push_back(pid);
    return true;
}

std::atomic<UrlOpenerSpawner> g_spawner{nullptr};

bool IsAsciiLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

wchar_t AsciiLower(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// The scheme before "://", lower-cased; empty when there is none.
std::wstring SchemeOf(std::wstring_view url) {
    const std::size_t colon = url.find(L"://");
    if (colon == std::wstring_view::npos || colon == 0) {
        return std::wstring();
    }
    std::wstring scheme;
    for (wchar_t c : url.substr(0, colon)) {
        if (!IsAsciiLetter(c)) {
            return std::wstring();
        }
        scheme += AsciiLower(c);
    }
    return scheme;
}

}  // namespace

bool IsOpenableUrl(const CString& url) {
    const std::wstring_view text = url.View();
    const std::wstring scheme = SchemeOf(text);
    if (scheme != L"http" && scheme != L"https") {
        return false;
    }
    if (text.size() <= scheme.size() + 3) {
        return false;  // nothing after "//"
    }
    return std::none_of(text.begin(), text.end(), [](wchar_t c) { return c <= L' ' || c == 0x7F; });
}

std::vector<std::string> BuildOpenUrlArguments(const CString& url) {
    return {"xdg-open", ToUtf8(url.View())};
}

BOOL OpenUrl(const CString& url) {
    if (!IsOpenableUrl(url)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    UrlOpenerSpawner spawner = g_spawner.load();
    if (!(spawner != nullptr ? spawner : SpawnOpener)(BuildOpenUrlArguments(url))) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

UrlOpenerSpawner SetUrlOpenerSpawnerForTesting(UrlOpenerSpawner spawner) {
    return g_spawner.exchange(spawner);
}

}  // namespace platform
