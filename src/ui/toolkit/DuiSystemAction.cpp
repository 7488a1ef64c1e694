// Running queued actions: links and programs.
//
// Programs start in a narrow form: never elevated (an "admin@" request is
// refused), only from inside the program folder, and with an argument vector,
// never through a shell, so that the text of a layout cannot start an
// arbitrary program or change what a command does.

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file/Path.h"
#include "platform/string/Encoding.h"
#include "platform/system/OpenUrl.h"
#include "ui/toolkit/DuiActionParse.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

extern char** environ;

namespace {

// Programs started without waiting, not yet reaped. Each start first collects
// those that ended, so finished programs do not pile up as zombies.
std::mutex g_childrenLock;
std::vector<pid_t> g_children;

void ReapEndedChildren() {
    std::erase_if(g_children, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool IsExecutableFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The real path (symbolic links and "." and ".." resolved); empty when the
// file does not exist.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

bool EndsWithExe(const CString& program) {
    return program.GetLength() > 4 && program.Right(4).CompareNoCase(L".exe") == 0;
}

// The Linux file of a program name. Programs are built here without the
// Windows ".exe" suffix, so "tool.exe" names the executable file "tool" of
// the same folder when that exists; otherwise the name is taken as written.
std::string ProgramFile(const CString& program) {
    if (EndsWithExe(program)) {
        const std::string plain = platform::ResolvePath(program.Left(program.GetLength() - 4));
        if (IsExecutableFile(plain)) {
            return plain;
        }
    }
    return platform::ResolvePath(program);
}

bool IsInsideFolder(const std::string& path, const std::string& folder) {
    if (path.empty() || folder.empty()) {
        return false;
    }
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

bool SpawnProgram(const std::string& path, const CString& arguments, pid_t& pid) {
    std::vector<std::string> argv{path};
    for (const CString& argument : SplitArgumentText(arguments)) {
        argv.push_back(platform::ToUtf8(argument.View()));
    }
    std::vector<char*> pointers;
    for (std::string& argument : argv) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program inherits no descriptor beyond the standard three.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const int error = posix_spawn(&pid, path.c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0;
}

void WaitForChild(pid_t pid) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

void DuiSystem::ExecuteAction(CDuiActionTask* task) {
    if (task == nullptr) {
        return;
    }
    // A window closed while the task waited is gone with its object: its
    // action runs without it (a dialog opens without a parent).
    CDuiObject* owner = task->GetLiveOwner();
    if (!task->GetAction().IsEmpty()) {
        const DuiActionMatch match = MatchActionPrefix(task->GetAction(), task->GetControlMessage());
        RunActionMatch(match, owner);
        return;
    }
    // No action: the event goes to the control that raised it, or, when it
    // is gone, to every global handler.
    CControlBase* control = nullptr;
    const UINT id = task->GetControlId();
    if (owner != nullptr) {
        control = FindControlById(owner, id);
    }
    if (control != nullptr) {
        control->CallDuiHandler(task->GetControlMessage(), task->GetWParam(), task->GetLParam());
        return;
    }
    CallDuiHandler(id, task->GetControlName(), task->GetControlMessage(), task->GetWParam(), task->GetLParam());
}

void DuiSystem::RunActionMatch(const DuiActionMatch& match, CDuiObject* owner) {
    switch (match.kind) {
        case DuiActionKind::Dialog:
            if (!match.value.IsEmpty()) {
                ShowDuiDialog(match.value, owner, CString(), TRUE, 999);
            }
            break;
        case DuiActionKind::Window:
            ShowDuiDialog(match.value, match.noParent ? nullptr : owner, CString(), FALSE, 999);
            break;
        case DuiActionKind::Link:
            OpenLink(match.value);
            break;
        case DuiActionKind::Run:
            RunProgramAction(match.value);
            break;
        case DuiActionKind::CloseWindow:
            if (CDlgBase* dialog = GetDuiDialogByName(match.value)) {
                dialog->DoClose();
            }
            break;
        case DuiActionKind::ShowWindow:
            if (CDlgBase* dialog = GetDuiDialogByName(match.value)) {
                dialog->SetForegroundWindow();
                dialog->ShowWindow(SW_SHOWNORMAL);
                dialog->ShowWindow(SW_SHOW);
                dialog->UpdateWindow();
                dialog->BringWindowToTop();
            }
            break;
        case DuiActionKind::None:
            break;
    }
}

BOOL DuiSystem::OpenLink(const CString& url) {
    if (url.IsEmpty()) {
        return FALSE;
    }
    if (!platform::IsOpenableUrl(url)) {
        LogEvent(DuiLogger::LevelError, L"DuiSystem::OpenLink refused %s: only http and https links open",
                 url);
        return FALSE;
    }
    return platform::OpenUrl(url);
}

BOOL DuiSystem::RunProgramAction(const CString& value) {
    const DuiRunCommand command = ParseRunAction(value);
    return RunProcess(command.program, command.arguments, command.elevated, command.wait);
}

// Refused, and logged: elevation, and a program outside the program folder.
// A program that is not there, or that does not start, fails quietly. With
// `wait`, the caller (the UI thread, in a control's event handling or the
// main dialog's handling of a queued action) blocks until the program ends,
// and the windows do not repaint meanwhile; layouts ask for it only for
// short helpers.
BOOL DuiSystem::RunProcess(const CString& program, const CString& arguments, BOOL elevated, BOOL wait) {
    if (elevated) {
        LogEvent(DuiLogger::LevelError, L"DuiSystem::RunProcess refused to start %s elevated", program);
        return FALSE;
    }
    const std::string file = RealPath(ProgramFile(program));
    if (file.empty()) {
        return FALSE;
    }
    if (!IsInsideFolder(file, RealPath(platform::ResolvePath(GetExePath())))) {
        LogEvent(DuiLogger::LevelError,
                 L"DuiSystem::RunProcess refused to start %s: outside the program folder", program);
        return FALSE;
    }
    {
        std::lock_guard lock(g_childrenLock);
        ReapEndedChildren();
    }
    pid_t pid = 0;
    if (!SpawnProgram(file, arguments, pid)) {
        return FALSE;
    }
    if (wait) {
        WaitForChild(pid);
    } else {
        std::lock_guard lock(g_childrenLock);
        g_children.push_back(pid);
    }
    return TRUE;
}
