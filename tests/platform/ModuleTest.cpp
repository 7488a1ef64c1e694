// Libraries loaded the Windows way: the Linux file of a Windows name, module
// handles that name the library, exports by plain or decorated name, counted
// loads, and the errors of each failure.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/LastError.h"
#include "platform/module/Module.h"
#include "platform/string/Encoding.h"
#include "platform/system/ModuleFileName.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(LUMORA_VERSION_PROBE, m_folder.Native("libProbe.so"));
        m_folder.WriteFile("libText.so", "not a library");
    }
    std::wstring Win(const std::string& relative) const {
        return platform::FromUtf8(m_folder.Native(relative));
    }

    ScratchFolder m_folder;
};

TEST(ModuleNamesTest, WindowsNamesMapToTheLinuxFileBesideThem) {
    struct Case {
        const char* path;
        const char* file;
    };
    for (const Case& c : {Case{"/p/SYS/DLL/QXQuote.dll", "/p/SYS/DLL/libQXQuote.so"},
                          Case{"/p/PQTRADE.DLL", "/p/libPQTRADE.so"}, Case{"Probe.dll", "libProbe.so"},
                          Case{"/p/libQXQuote.so", "/p/libQXQuote.so"}, Case{"/p/.dll", "/p/lib.so"}}) {
        EXPECT_EQ(platform::LinuxLibraryFile(c.path), c.file) << c.path;
    }
    EXPECT_EQ(platform::PlainExportName("?QXDlg_Init@@YAXPAVCWnd@@@Z"), "QXDlg_Init");
    EXPECT_EQ(platform::PlainExportName("QXDlg_Init"), "QXDlg_Init");
    EXPECT_EQ(platform::PlainExportName("?NoAt"), "NoAt");
    EXPECT_EQ(platform::PlainExportName(nullptr), "");
}

TEST_F(ModuleTest, ALibraryLoadsByItsWindowsNameAndItsHandleNamesIt) {
    const HMODULE module = LoadLibraryW(Win("PROBE.DLL").c_str());
    ASSERT_NE(module, nullptr) << platform::LastLoaderError();
    wchar_t path[4096];
    ASSERT_GT(GetModuleFileNameW(module, path, 4096), 0u);
    EXPECT_EQ(fs::path(path).filename(), "libProbe.so");

    const FARPROC plain = GetProcAddress(module, "VersionProbe_Function");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(GetProcAddress(module, "?VersionProbe_Function@@YAXXZ"), plain);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

    // Loads are counted: the second load gives the same handle and needs its own free.
    EXPECT_EQ(LoadLibraryW(Win("libProbe.so").c_str()), module);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_NE(GetProcAddress(module, "VersionProbe_Function"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
    SetLastError(0);
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetProcAddress(module, "VersionProbe_Function"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(ModuleTest, EachFailureSetsItsError) {
    struct Case {
        std::wstring path;
        DWORD error;
    };
    const Case cases[] = {
        {Win("Missing.dll"), ERROR_MOD_NOT_FOUND},
        {L"", ERROR_MOD_NOT_FOUND},
        {L"libc.so.6", ERROR_MOD_NOT_FOUND},  // no search of the system's folders
        {Win("Text.dll"), ERROR_BAD_EXE_FORMAT},
        {platform::FromUtf8(m_folder.Path()), ERROR_MOD_NOT_FOUND},  // a folder
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryW(c.path.c_str()), nullptr) << platform::ToUtf8(c.path);
        EXPECT_EQ(GetLastError(), c.error) << platform::ToUtf8(c.path);
        // The loader's own text is kept for a file it refused.
        EXPECT_EQ(platform::LastLoaderError().empty(), c.error != ERROR_BAD_EXE_FORMAT);
    }
}

}  // namespace
