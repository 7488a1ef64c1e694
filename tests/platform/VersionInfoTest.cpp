/*
 * Checks that version queries answer for loaded modules with a compiled-in version and fail for
 * other files. The tests turn an address into a module path, fetch that module's version block
 * with the size and data calls, and look values up in it with VerQueryValueW. The values point
 * into the block, so it has to outlive them. The modules tried are the test program, the library
 * that holds ToUtf8, the C library, and a plug-in that is loaded and unloaded during its test.
 */
#include "platform/system/VersionInfo.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/string/Encoding.h"
#include "platform/system/ModuleFileName.h"
#include "support/ScratchFolder.h"
#include "support/TestProductVersion.h"

namespace {

// A null address stands for the test program itself.
std::wstring ModulePath(const void* address) {
    return platform::ModuleFileName(address);
}

// Returns an empty vector when the file has no version data. The handle starts at 1 to show that
// the size call sets it to zero.
std::vector<BYTE> VersionBlock(const std::wstring& file) {
    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    std::vector<BYTE> block(size);
    if (size > 0) {
        EXPECT_TRUE(GetFileVersionInfoW(file.c_str(), handle, size, block.data()));
    }
    return block;
}

TEST(VersionInfoTest, AModuleAnswersWithItsCompiledInVersion) {
    const std::vector<BYTE> block = VersionBlock(ModulePath(nullptr));
    ASSERT_FALSE(block.empty());

    LPVOID value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
    // The length is in bytes here: two WORDs, whose hex digits 0404 and 04B0 form the 040404b0 of
    // the string paths below.
    ASSERT_EQ(length, 4u);
    WORD pair[2];
    std::memcpy(pair, value, sizeof pair);
    EXPECT_EQ(pair[0], 0x0404);
    EXPECT_EQ(pair[1], 0x04B0);

    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040404b0\\ProductVersion", &value, &length));
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), kTestProductVersion);
    // For strings the length is in characters and includes the terminator.
    EXPECT_EQ(length, std::wcslen(kTestProductVersion) + 1);
    // Key names are matched without regard to case. A language or a name that was not stored is
    // refused, as the checks below show.
    EXPECT_TRUE(VerQueryValueW(block.data(), L"\\stringfileinfo\\040404B0\\productversion", &value, &length));

    EXPECT_FALSE(
        VerQueryValueW(block.data(), L"\\StringFileInfo\\040904b0\\ProductVersion", &value, &length));
    EXPECT_FALSE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040404b0\\FileVersion", &value, &length));
    EXPECT_FALSE(VerQueryValueW(block.data(), L"\\", &value, &length));
}

TEST(VersionInfoTest, TheShellLibraryCarriesTheBuildVersion) {
    // The address of a function inside the library leads to the library's file.
    const std::vector<BYTE> block =
        VersionBlock(ModulePath(reinterpret_cast<const void*>(&platform::ToUtf8)));
    LPVOID value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040404b0\\ProductVersion", &value, &length));
    EXPECT_EQ(platform::ToUtf8(static_cast<const wchar_t*>(value)), LUMORA_VERSION_TEXT);
}

TEST(VersionInfoTest, FilesWithoutARegistrationHaveNone) {
    // A library of the system: it exists but compiled nothing in. Its own
    // strlen: a sanitizer's runtime linked into the test program puts its
    // interceptor there under that name.
    void* const libcHandle = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD gives a handle only if the library is already loaded.
    ASSERT_NE(libcHandle, nullptr) << dlerror();
    const std::wstring libc = ModulePath(dlsym(libcHandle, "strlen"));
    ASSERT_FALSE(libc.empty());
    DWORD handle = 0;
    SetLastError(0);
    EXPECT_EQ(GetFileVersionInfoSizeW(libc.c_str(), &handle), 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);

    SetLastError(0);
    EXPECT_EQ(GetFileVersionInfoSizeW(L"/nonexistent/module.so", &handle), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    BYTE block[64] = {};
    EXPECT_FALSE(GetFileVersionInfoW(libc.c_str(), 0, sizeof block, block));
    LPVOID value = nullptr;
    UINT length = 0;
    EXPECT_FALSE(VerQueryValueW(block, L"\\VarFileInfo\\Translation", &value, &length));
}

TEST(VersionInfoTest, ACutBlockNeverHandsOutTheMissingText) {
    const std::wstring self = ModulePath(nullptr);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(self.c_str(), &handle);
    ASSERT_GT(size, 20u);
    std::vector<BYTE> block(size);
    // Asks for four bytes less than the full size. The translation pair still answers, while the
    // product version, whose text is no longer complete, is refused rather than returned in part.
    ASSERT_TRUE(GetFileVersionInfoW(self.c_str(), handle, size - 4, block.data()));
    LPVOID value = nullptr;
    UINT length = 0;
    EXPECT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
    EXPECT_FALSE(
        VerQueryValueW(block.data(), L"\\StringFileInfo\\040404b0\\ProductVersion", &value, &length));

    SetLastError(0);
    // With room for only eight bytes the call itself fails instead of giving a cut block.
    EXPECT_FALSE(GetFileVersionInfoW(self.c_str(), handle, 8, block.data()));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(VersionInfoTest, APlugInRegistersWhileLoaded) {
    void* module = dlopen(LUMORA_VERSION_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    void* function = dlsym(module, "VersionProbe_Function");
    ASSERT_NE(function, nullptr);
    // Taken while the plug-in is loaded, because the function's address is not valid after
    // dlclose.
    const std::wstring path = ModulePath(function);
    EXPECT_EQ(path, platform::FromUtf8(LUMORA_VERSION_PROBE));

    const std::vector<BYTE> block = VersionBlock(path);
    LPVOID value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040404b0\\ProductVersion", &value, &length));
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), L"9.8.7.6");

    ASSERT_EQ(dlclose(module), 0);
    DWORD handle = 0;
    // The path is the same as before, but the version went with the unloading.
    EXPECT_EQ(GetFileVersionInfoSizeW(path.c_str(), &handle), 0u);
}

}  // namespace
