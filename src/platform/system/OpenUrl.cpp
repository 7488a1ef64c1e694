#include "platform/system/OpenUrl.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cwctype>
#include <mutex>

#include "platform/string/Encoding.h"

extern char** environ;

namespace platform {

namespace {

std::mutex& StarterLock() {
    static std::mutex lock;
    return lock;
}

ProcessStarter& Starter() {
    static ProcessStarter starter;
    return starter;
}

// Openers already started; each is reaped once it has ended, at the next
// start, so none stays a zombie for long and no thread waits for them.
std::vector<pid_t>& StartedOpeners() {
    static std::vector<pid_t> pids;
    return pids;
}

void ReapEndedOpeners() {
    auto& pids = StartedOpeners();
    for (auto it = pids.begin(); it != pids.end();) {
        int status = 0;
        const pid_t result = waitpid(*it, &status, WNOHANG);
        it = (result == 0) ? it + 1 : pids.erase(it);
    }
}

bool SpawnProcess(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        return false;
    }
    StartedOpeners().push_back(pid);
    return true;
}

bool HasPrefixIgnoringCase(const std::wstring& text, const wchar_t* prefix) {
    std::size_t i = 0;
    for (; prefix[i] != L'\0'; ++i) {
        if (i >= text.size() ||
            static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[i]))) != prefix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool IsOpenableUrl(const std::wstring& url) {
    std::size_t schemeLength = 0;
    if (HasPrefixIgnoringCase(url, L"https://")) {
        schemeLength = 8;
    } else if (HasPrefixIgnoringCase(url, L"http://")) {
        schemeLength = 7;
    } else {
        return false;
    }
    if (url.size() <= schemeLength) {
        return false;
    }
    for (const wchar_t c : url) {
        if (c <= L' ' || c == 0x7F) {
            return false;
        }
    }
    return true;
}

bool OpenUrl(const std::wstring& url) {
    if (!IsOpenableUrl(url)) {
        return false;
    }
    const std::vector<std::string> argv{"xdg-open", ToUtf8(url)};
    std::lock_guard lock(StarterLock());
    if (Starter()) {
        return Starter()(argv);
    }
    ReapEndedOpeners();
    return SpawnProcess(argv);
}

void SetUrlOpenerStarterForTesting(ProcessStarter starter) {
    std::lock_guard lock(StarterLock());
    Starter() = std::move(starter);
}

}  // namespace platform
