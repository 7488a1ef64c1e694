/*
 * Checks the queries about product version, operating system, processor and memory, and the
 * CSystemInfo record that gathers some of them. Most tests put a SystemRootScope in place and fill
 * it with fixture files before the query, so the results do not depend on the machine. The queries
 * write through output parameters, so several tests preset those to see which ones are
 * overwritten.
 */
#include "core/system/SystemInfo.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/centres/SingletonManager.h"
#include "platform/string/Encoding.h"
#include "support/SystemRootScope.h"
#include "support/TestProductVersion.h"

namespace {

TEST(ProductVersionTest, EachModuleReportsItsOwnVersion) {
    // Null stands for the test program itself. Otherwise the address of any function in a module
    // picks that module, so the casts below pass function addresses instead of real handles.
    EXPECT_EQ(GetProductVersion(nullptr), CString(kTestProductVersion));
    EXPECT_EQ(GetProductVersion(reinterpret_cast<HMODULE>(&GetProductVersion)), CString(LUMORA_VERSION_TEXT));

    void* plugin = dlopen(LUMORA_VERSION_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(plugin, nullptr) << dlerror();
    void* function = dlsym(plugin, "VersionProbe_Function");
    ASSERT_NE(function, nullptr);
    // The probe has to stay loaded until its version has been read, since the lookup goes by an
    // address inside it.
    EXPECT_EQ(GetProductVersion(static_cast<HMODULE>(function)), CString(L"9.8.7.6"));
    dlclose(plugin);
}

TEST(ProductVersionTest, AModuleWithoutVersionInformationGivesEmptyText) {
    // The C library's own strlen (a sanitizer's runtime linked into the test
    // program puts its interceptor there under that name).
    void* const libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(libc, nullptr) << dlerror();
    EXPECT_EQ(GetProductVersion(static_cast<HMODULE>(dlsym(libc, "strlen"))), CString());
    // An address that belongs to no module gives empty text rather than a crash.
    EXPECT_EQ(GetProductVersion(reinterpret_cast<HMODULE>(0x10)), CString());
}

struct OsNameCase {
    const char* fixture;  // null: no os-release file at all
    const wchar_t* name;
    const wchar_t* version;
};

class OsNameTest : public ::testing::TestWithParam<OsNameCase> {};

TEST_P(OsNameTest, NamesTheSystemFromItsReleaseFile) {
    const OsNameCase& c = GetParam();
    SystemRootScope root;
    if (c.fixture) {
        root.CopyFixture(std::string("os-release/") + c.fixture, "/etc/os-release");
    }
    // Both outputs start with a stale value, so a case that expects an empty version proves that
    // it was cleared and not just left alone.
    CString name = L"previous";
    CString version = L"previous";
    GetOsName(name, version);
    EXPECT_EQ(name, CString(c.name));
    EXPECT_EQ(version, CString(c.version));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OsNameTest,
                         ::testing::Values(OsNameCase{"debian", L"Debian GNU/Linux 12 (bookworm)", L"12"},
                                           OsNameCase{"name-and-version", L"Alpine Linux 3.19.1", L"3.19.1"},
                                           OsNameCase{"name-only", L"NixOS", L""},
                                           OsNameCase{"no-names", L"Linux", L""},
                                           OsNameCase{nullptr, L"Linux", L""}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in parameter
                             // names, so "name-only" becomes "name_only".
                             std::string name = info.param.fixture ? info.param.fixture : "no-file";
                             for (char& c : name) {
                                 if (c == '-')
                                     c = '_';
                             }
                             return name;
                         });

bool IsX86_64() {
    struct utsname names;
    return uname(&names) == 0 && std::string(names.machine) == "x86_64";
}

TEST(GetCpuInfoTest, DescribesTheProcessor) {
    SystemRootScope root;
    root.CopyFixture("cpuinfo/intel-4", "/proc/cpuinfo");
    CString name;
    CString type;
    DWORD count = 0;
    DWORD megahertz = 0;
    GetCpuInfo(name, type, count, megahertz);
    EXPECT_EQ(name, CString(L"Intel(R) Core(TM) i7-10700K CPU @ 3.80GHz"));
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(megahertz, 3793u);
    // The type describes the real machine, not the cpuinfo fixture, so the exact text is checked
    // on x86-64 only.
    if (IsX86_64()) {
        EXPECT_EQ(type, CString(L"AMD X8664 Processor"));
    }
}

TEST(GetCpuInfoTest, NamesTooLongOrMissingLeaveTheCallersValues) {
    struct Case {
        const char* fixture;
        const wchar_t* name;  // what the name output holds afterwards
        DWORD megahertz;
        DWORD count;
    };
    // A name of 49 characters is still delivered, while one of 50 leaves the caller's text
    // untouched. In the last case the speed stays at the preset 1234 as well, but the processors
    // are still counted.
    const Case cases[] = {
        {"cpuinfo/name-49-chars", L"AMD Ryzen Threadripper PRO 5995WX 64-Cores Proc 0", 2700, 1},
        {"cpuinfo/name-50-chars", L"caller's name", 2700, 2},
        {"cpuinfo/arm-no-model", L"caller's name", 1234, 3},
    };
    for (const Case& c : cases) {
        SystemRootScope root;
        root.CopyFixture(c.fixture, "/proc/cpuinfo");
        CString name = L"caller's name";
        CString type;
        DWORD count = 0;
        DWORD megahertz = 1234;
        GetCpuInfo(name, type, count, megahertz);
        EXPECT_EQ(name, CString(c.name)) << c.fixture;
        EXPECT_EQ(megahertz, c.megahertz) << c.fixture;
        EXPECT_EQ(count, c.count) << c.fixture;
        EXPECT_FALSE(type.IsEmpty()) << c.fixture;
    }
}

TEST(MemorySizeTest, WholeMebibytes) {
    struct Case {
        const char* fixture;
        const wchar_t* text;
    };
    const Case cases[] = {{"meminfo/normal", L"15936 MB"}, {"meminfo/odd-spacing", L"2048 MB"}};
    for (const Case& c : cases) {
        SystemRootScope root;
        root.CopyFixture(c.fixture, "/proc/meminfo");
        CString text;
        GetMemorySize(text);
        EXPECT_EQ(text, CString(c.text)) << c.fixture;
    }

    // Without a total in the file, the size comes from the real machine's page count and page
    // size.
    SystemRootScope root;
    root.CopyFixture("meminfo/missing-total", "/proc/meminfo");
    CString text;
    GetMemorySize(text);
    CString expected;
    // The cast makes the product 64 bits wide before the division, which rounds down to whole
    // mebibytes: 4194304 pages of 4096 bytes give 16384 MB.
    expected.Format(L"%d MB", static_cast<int>(static_cast<unsigned long long>(sysconf(_SC_PHYS_PAGES)) *
                                               sysconf(_SC_PAGESIZE) / 1048576));
    EXPECT_EQ(text, expected);
}

TEST(SystemInfoTest, InitFillsTheVersionRecordAndServicePack) {
    SystemRootScope root;
    root.Write("/proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
    CSystemInfo info;
    info.Init();
    // Major and minor are the first two numbers of the kernel release; the rest of
    // "6.1.0-18-amd64" does not affect them.
    EXPECT_EQ(info.m_osvi.dwMajorVersion, 6u);
    EXPECT_EQ(info.m_osvi.dwMinorVersion, 1u);
    EXPECT_EQ(info.m_osvi.dwOSVersionInfoSize, sizeof(OSVERSIONINFOEXW));
    EXPECT_EQ(info.m_strServicePack, CString(L"Service Pack 0"));
    // Init leaves the system name and the text list empty.
    EXPECT_TRUE(info.m_strOsName.IsEmpty());
    EXPECT_TRUE(info.m_listText.empty());
    // Holds although the record reads 6.1, so the answer cannot come from comparing that major
    // number with 10.
    EXPECT_TRUE(IsWindows10OrLater());
}

TEST(SystemInfoTest, TheRegistryBuildsItFilledAndCachesIt) {
    CSingletonManager* registry = CSingletonManager::Instance();
    registry->InitCentres();
    const auto info = CSingletonManager::GetInstance<CSystemInfo>();
    ASSERT_NE(info, nullptr);
    // The registry keeps the object it handed out, so both pointers are the same. The test never
    // calls Init itself, so the filled fields below show that the registry did the filling.
    EXPECT_EQ(registry->m_spSystemInfo, info);
    EXPECT_EQ(info->m_strServicePack, CString(L"Service Pack 0"));
    EXPECT_EQ(info->m_osvi.dwPlatformId, VER_PLATFORM_WIN32_NT);
}

}  // namespace
