/*
 * Builds, on first use, the process-wide state that fuzz inputs run against, and clears windows
 * away between inputs. NewToolkit calls Headless, which calls ProgramFolder, so the folder exists
 * before the display and both exist before the toolkit. Folder and display then stay for the whole
 * process, while each NewToolkit call replaces the toolkit. The log-file checks only search text;
 * skipping the input is left to the caller.
 */
#include "FuzzSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <minizip/unzip.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/system/AppFolder.h"
#include "platform/base/Clock.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/string/Encoding.h"
#include "platform/window/WinUser.h"
#include "platform/window/Window.h"
#include "ui/toolkit/DuiLogger.h"
#include "ui/toolkit/DuiSystem.h"

namespace fuzzsupport {
namespace {

struct Folder {
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumora-fuzz-XXXXXX").string();
        // mkdtemp writes the chosen name over the XXXXXX in place, so the pattern is the real path
        // afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path = pattern;
        for (const char* sub : {"SYS/SET", "SYS/UPDATE", "USER", "DAT", "Log", "xml"}) {
            std::filesystem::create_directories(std::filesystem::path(path) / sub);
        }
        SetAppFolderForTesting(CString(platform::FromUtf8(path).c_str()));
    }
    ~Folder() {
        // The error_code overload does not throw on a failed removal; an exception leaving a
        // destructor would end the process.
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::string path;
};

}  // namespace

const std::string& ProgramFolder() {
    static Folder folder;
    return folder.path;
}

// The path must be relative: joining an absolute one with operator/ would discard the program
// folder. An existing file is replaced whole.
void WriteProgramFile(const std::string& relative, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = std::filesystem::path(ProgramFolder()) / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WriteProgramFile(const std::string& relative, const std::string& bytes) {
    WriteProgramFile(relative, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void RemoveProgramFile(const std::string& relative) {
    std::error_code error;
    std::filesystem::remove(std::filesystem::path(ProgramFolder()) / relative, error);
}

platform::HeadlessDisplay& Headless() {
    // Static because the display goes on using the clock by address after this call returns.
    static platform::ManualClock clock;
    static platform::HeadlessDisplay* display = [] {
        ::setenv("LUMORA_DISPLAY", "headless", 1);
        ProgramFolder();
        platform::HeadlessDisplay* current = platform::HeadlessDisplay::Current();
        if (current == nullptr) {
            std::abort();
        }
        current->SetScreen(1920, 1080, 96);
        current->SetWorkArea(RECT{0, 0, 1920, 1040});
        current->UseClock(&clock, false);
        return current;
    }();
    return *display;
}

DuiSystem* NewToolkit() {
    Headless();
    DuiSystem::Release();
    return new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
}

void CloseWindows() {
    DuiSystem::ClearDialogsAndHandlers();
    // The handles are gathered before any is destroyed, so the enumeration never runs over a
    // changing list. IsWindow is asked again for each, since destroying one window can take others
    // with it.
    std::vector<HWND> windows;
    EnumWindows(
        [](HWND hwnd, LPARAM param) {
            reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    for (HWND hwnd : windows) {
        if (IsWindow(hwnd)) {
            DestroyWindow(hwnd);
        }
    }
    Headless().RunUntilIdle();
}

// Deliberately broad: a character reference can spell any letter, so "&#65;" alone counts although
// it is only an A.
bool MayNameLogFile(const std::string& text) {
    return text.find("logfile") != std::string::npos || text.find("&#") != std::string::npos;
}

bool PackageMayNameLogFile(const std::string& zipPath) {
    unzFile zip = unzOpen64(zipPath.c_str());
    if (zip == nullptr) {
        return false;
    }
    bool found = false;
    std::vector<char> buffer(1u << 16);
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK && !found; status = unzGoToNextFile(zip)) {
        if (unzOpenCurrentFile(zip) != UNZ_OK) {
            continue;
        }
        std::string content;
        int count = 0;
        // Reads in pieces of up to 64 KiB and stops once 8 MiB are held, so a highly compressed
        // member cannot exhaust memory.
        while ((count = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0 &&
               content.size() < (8u << 20)) {
            content.append(buffer.data(), static_cast<std::size_t>(count));
        }
        unzCloseCurrentFile(zip);
        // A member that does not read to its end is judged by what it gave.
        found = MayNameLogFile(content);
    }
    unzClose(zip);
    return found;
}

// Passing through c_str() ends the text at the first zero character, whereas Bytes keeps zero
// bytes because it is given the length.
CString Text(const std::uint8_t* data, std::size_t size) {
    return CString(platform::FromUtf8(Bytes(data, size)).c_str());
}

std::string Bytes(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzzsupport
