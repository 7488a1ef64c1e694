/*
 * Gives a toolkit test a program folder of its own and clears the toolkit's process-wide state on
 * both sides of it. Construction releases the toolkit object and the log, then redirects the
 * program folder; destruction releases them again, sets 96 DPI and clears the redirection. The
 * writers fill the folder with plain files or zip archives.
 */
#include "support/ToolkitProgramFolder.h"

#include <minizip/zip.h>

#include <filesystem>
#include <stdexcept>

#include "core/system/AppFolder.h"
#include "platform/string/Encoding.h"
#include "ui/toolkit/Dpi.h"
#include "ui/toolkit/DuiLogger.h"
#include "ui/toolkit/DuiSystem.h"

ToolkitProgramFolder::ToolkitProgramFolder() {
    // Whatever toolkit an earlier test of the process left goes first.
    DuiSystem::Release();
    DuiLogger::Destroy();
    SetAppFolderForTesting(CString(platform::FromUtf8(Path()).c_str()));
}

ToolkitProgramFolder::~ToolkitProgramFolder() {
    // The base class that owns the folder is destroyed only after this body, so the folder still
    // exists while the toolkit and the log go.
    DuiSystem::Release();
    DuiLogger::Destroy();
    InitDpi(96, 96);
    SetAppFolderForTesting(CString());
}

void ToolkitProgramFolder::Write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(Native(relative)).parent_path());
    WriteFile(relative, bytes);
}

void ToolkitProgramFolder::WriteZip(const std::string& relative, const Members& members) const {
    std::filesystem::create_directories(std::filesystem::path(Native(relative)).parent_path());
    zipFile zip = zipOpen64(Native(relative).c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        throw std::runtime_error("cannot create " + relative);
    }
    for (const auto& [name, bytes] : members) {
        zip_fileinfo info{};
        if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0) != ZIP_OK ||
            zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK) {
            // Closed before throwing, since nothing else frees the handle.
            zipClose(zip, nullptr);
            throw std::runtime_error("cannot write " + name + " into " + relative);
        }
    }
    zipClose(zip, nullptr);
}
