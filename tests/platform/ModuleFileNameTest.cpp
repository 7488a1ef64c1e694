/*
 * Checks which path GetModuleFileNameW gives for a null handle, for an address inside a loaded
 * module and for an address in none. The executable's path is compared with the /proc/self/exe
 * link, and later tests reuse that result through the Name helper. The error and short-buffer
 * tests call the function directly, since they need the raw return value, the last error and the
 * buffer.
 */
#include "platform/system/ModuleFileName.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/base/LastError.h"
#include "platform/string/Encoding.h"

namespace {

// Only its address matters: it lies in the test executable.
void FunctionInTheExecutable() {}

std::wstring Name(HMODULE module) {
    wchar_t buffer[4096];
    const DWORD length = GetModuleFileNameW(module, buffer, 4096);
    // Built from the returned length, so a failed call gives an empty string.
    return std::wstring(buffer, length);
}

TEST(ModuleFileNameTest, NullNamesTheRunningExecutable) {
    const std::wstring path = Name(nullptr);
    EXPECT_EQ(path, platform::FromUtf8(std::filesystem::read_symlink("/proc/self/exe").string()));
    EXPECT_EQ(path.front(), L'/');
}

TEST(ModuleFileNameTest, AnAddressNamesTheModuleThatHoldsIt) {
    const std::wstring executable = Name(nullptr);
    EXPECT_EQ(Name(reinterpret_cast<HMODULE>(&FunctionInTheExecutable)), executable);

    // A function of the shell's shared library.
    const std::wstring library = Name(reinterpret_cast<HMODULE>(&platform::ToUtf8));
    const std::filesystem::path path(platform::ToUtf8(library));
    EXPECT_EQ(path.filename(), "liblumora.so");
    EXPECT_TRUE(path.is_absolute());
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(ModuleFileNameTest, AnAddressOutsideEveryModuleFails) {
    // The old text makes it visible that a failure empties the buffer.
    wchar_t buffer[64] = L"old";
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(0x10), buffer, 64), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(buffer[0], L'\0');
}

TEST(ModuleFileNameTest, ASmallBufferGetsATerminatedCutPath) {
    const std::wstring full = Name(nullptr);
    ASSERT_GT(full.size(), 5u);
    // Room for five characters and the terminator; the call still returns 6, the buffer's size.
    wchar_t buffer[6];
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 6), 6u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::wstring(buffer), full.substr(0, 5));

    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 0), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace
