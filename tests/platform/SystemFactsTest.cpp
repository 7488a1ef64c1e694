/*
 * Checks how system facts are read from text files such as /etc/os-release and /proc/cpuinfo, and
 * how they reach Windows-style records. Each file-based test opens a SystemRootScope and places
 * fixtures or literal text at absolute paths, which the platform readers then see in place of the
 * machine's own files. Leaving a path empty exercises the fallback, and there the expected value
 * comes from uname or sysconf on the machine running the test. The screen size needs no files; it
 * is state shared by the whole process.
 */
#include "platform/system/SystemFacts.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/base/LastError.h"
#include "platform/system/Screen.h"
#include "support/SystemRootScope.h"

namespace {

// The last three members are the expected results; an empty string means the field is absent from
// the result, not that it goes unchecked.
struct OsReleaseCase {
    const char* fixture;
    const wchar_t* prettyName;
    const wchar_t* name;
    const wchar_t* versionId;
};

class OsReleaseTest : public ::testing::TestWithParam<OsReleaseCase> {};

TEST_P(OsReleaseTest, ReadsTheFieldsAsTheShellWould) {
    const OsReleaseCase& c = GetParam();
    SystemRootScope root;
    root.CopyFixture(std::string("os-release/") + c.fixture, "/etc/os-release");
    const platform::OsRelease release = platform::ReadOsRelease();
    EXPECT_EQ(release.prettyName, c.prettyName);
    EXPECT_EQ(release.name, c.name);
    EXPECT_EQ(release.versionId, c.versionId);
}

// A missing pretty name stays empty and is not put together from the name and version, as the
// "name-and-version" row shows. A quote that is never closed still yields its text, and the fields
// after it are still read.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, OsReleaseTest,
    ::testing::Values(OsReleaseCase{"debian", L"Debian GNU/Linux 12 (bookworm)", L"Debian GNU/Linux", L"12"},
                      // Blanks around keys and "=", CRLF, single quotes, escapes in double
                      // quotes, comments, a stray line, and a key given twice (the last wins).
                      OsReleaseCase{"odd-spacing", L"Fedora \"Workstation\" 39 \\ $HOME", L"Fedora Linux",
                                    L"40"},
                      OsReleaseCase{"name-and-version", L"", L"Alpine Linux", L"3.19.1"},
                      OsReleaseCase{"name-only", L"", L"NixOS", L""},
                      OsReleaseCase{"no-names", L"", L"", L""},
                      OsReleaseCase{"unterminated-quote", L"Broken Linux 1", L"", L"1"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "odd-spacing" becomes
        // "odd_spacing".
        std::string name = info.param.fixture;
        for (char& c : name) {
            if (c == '-')
                c = '_';
        }
        return name;
    });

// The vendor file is placed first and must be used while it is alone; once the /etc file appears
// in the same root it takes over. The second call therefore has to read the files afresh rather
// than return an earlier result.
TEST(OsReleaseFileTest, TheVendorFileStandsInOnlyWhenEtcHasNone) {
    SystemRootScope root;
    root.CopyFixture("os-release/name-only", "/usr/lib/os-release");
    EXPECT_EQ(platform::ReadOsRelease().name, L"NixOS");

    root.CopyFixture("os-release/debian", "/etc/os-release");
    EXPECT_EQ(platform::ReadOsRelease().name, L"Debian GNU/Linux");
}

TEST(OsReleaseFileTest, NoFileGivesEmptyFields) {
    SystemRootScope root;
    const platform::OsRelease release = platform::ReadOsRelease();
    EXPECT_TRUE(release.prettyName.empty());
    EXPECT_TRUE(release.name.empty());
    EXPECT_TRUE(release.versionId.empty());
}

// An empty optional means the file gave no usable value, which is kept apart from an empty name or
// a speed of 0.
struct ProcessorFactsCase {
    const char* fixture;
    std::optional<std::wstring> modelName;
    std::optional<DWORD> megahertz;
    DWORD logicalCount;
};

class ProcessorFactsTest : public ::testing::TestWithParam<ProcessorFactsCase> {};

TEST_P(ProcessorFactsTest, DescribesTheFirstProcessorAndCountsThemAll) {
    const ProcessorFactsCase& c = GetParam();
    SystemRootScope root;
    root.CopyFixture(std::string("cpuinfo/") + c.fixture, "/proc/cpuinfo");
    const platform::ProcessorFacts facts = platform::ReadProcessorFacts();
    EXPECT_EQ(facts.modelName, c.modelName);
    EXPECT_EQ(facts.megahertz, c.megahertz);
    EXPECT_EQ(facts.logicalCount, c.logicalCount);
}

// The fields fail independently: "bad-mhz" keeps its model name although the speed is unusable,
// and "arm-no-model" still counts three processors with neither name nor speed.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ProcessorFactsTest,
    ::testing::Values(ProcessorFactsCase{"intel-4", L"Intel(R) Core(TM) i7-10700K CPU @ 3.80GHz", 3793, 4},
                      ProcessorFactsCase{"odd-spacing", L"Virtual CPU", 2401, 2},
                      ProcessorFactsCase{"arm-no-model", std::nullopt, std::nullopt, 3},
                      ProcessorFactsCase{"bad-mhz", L"QEMU Virtual CPU version 2.5+", std::nullopt, 1}),
    [](const auto& info) {
        std::string name = info.param.fixture;
        for (char& c : name) {
            if (c == '-')
                c = '_';
        }
        return name;
    });

// The name and speed have no substitute and stay empty, but a count is still given, taken from the
// system's number of online processors.
TEST(ProcessorFactsFileTest, WithoutTheFileTheOnlineProcessorsAreCounted) {
    SystemRootScope root;
    const platform::ProcessorFacts facts = platform::ReadProcessorFacts();
    EXPECT_FALSE(facts.modelName);
    EXPECT_FALSE(facts.megahertz);
    EXPECT_EQ(facts.logicalCount, static_cast<DWORD>(sysconf(_SC_NPROCESSORS_ONLN)));
}

struct MemInfoCase {
    const char* fixture;
    std::optional<ULONGLONG> totalBytes;
};

class MemInfoTest : public ::testing::TestWithParam<MemInfoCase> {};

TEST_P(MemInfoTest, ReadsMemTotalInBytes) {
    const MemInfoCase& c = GetParam();
    SystemRootScope root;
    root.CopyFixture(std::string("meminfo/") + c.fixture, "/proc/meminfo");
    EXPECT_EQ(platform::ReadMemTotalBytes(), c.totalBytes);

    // The memory status falls back to the system's own page count.
    MEMORYSTATUSEX status;
    // The caller must fill in the record size before the call; without it the call fails, as
    // MemoryStatusTest shows.
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    // The cast makes the product unsigned and 64 bits wide, the type of the field it is compared
    // with.
    const ULONGLONG pages = static_cast<ULONGLONG>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
    EXPECT_EQ(status.ullTotalPhys, c.totalBytes.value_or(pages));
}

// The file counts in units of 1024 bytes, so 2097152 becomes 2147483648 bytes, or 2 GiB; the ull
// suffix keeps that product from overflowing an int. A number without its unit is rejected rather
// than guessed at.
INSTANTIATE_TEST_SUITE_P(Fixtures, MemInfoTest,
                         ::testing::Values(MemInfoCase{"normal", 16318480ull * 1024},
                                           MemInfoCase{"odd-spacing", 2097152ull * 1024},
                                           MemInfoCase{"missing-total", std::nullopt},
                                           MemInfoCase{"malformed-total", std::nullopt},
                                           MemInfoCase{"no-unit", std::nullopt}),
                         [](const auto& info) {
                             std::string name = info.param.fixture;
                             for (char& c : name) {
                                 if (c == '-')
                                     c = '_';
                             }
                             return name;
                         });

TEST(MemoryStatusTest, TheRecordSizeMustBeSet) {
    MEMORYSTATUSEX status;
    status.dwLength = 0;
    SetLastError(0);
    EXPECT_FALSE(GlobalMemoryStatusEx(&status));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(KernelVersionTest, TakesTheLeadingNumbersOfTheRelease) {
    struct Case {
        const char* release;
        DWORD major, minor, patch;
    };
    const Case cases[] = {
        {"6.1.0-18-amd64\n", 6, 1, 0}, {"5.15.133.1-microsoft-standard-WSL2\n", 5, 15, 133},
        {"4.19\n", 4, 19, 0},          {"6.8.0rc1\n", 6, 8, 0},
        {"weird\n", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A new root for each row keeps one row's release file from being seen by the next.
        SystemRootScope root;
        root.Write("/proc/sys/kernel/osrelease", c.release);
        const platform::KernelVersion version = platform::ReadKernelVersion();
        EXPECT_EQ(version.major, c.major) << c.release;
        EXPECT_EQ(version.minor, c.minor) << c.release;
        EXPECT_EQ(version.patch, c.patch) << c.release;
    }
}

TEST(KernelVersionTest, WithoutTheFileUnameAnswers) {
    SystemRootScope root;
    struct utsname names;
    ASSERT_EQ(uname(&names), 0);
    // std::stoul stops at the first character that is not a digit, so a release such as "6.1.0"
    // gives just the major number.
    EXPECT_EQ(platform::ReadKernelVersion().major, static_cast<DWORD>(std::stoul(names.release)));
}

TEST(VersionRecordTest, DescribesTheKernelAsAModernWorkstation) {
    SystemRootScope root;
    root.Write("/proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
    OSVERSIONINFOEXW record;
    record.dwOSVersionInfoSize = sizeof record;
    ASSERT_TRUE(GetVersionExW(&record));
    EXPECT_EQ(record.dwMajorVersion, 6u);
    EXPECT_EQ(record.dwMinorVersion, 1u);
    EXPECT_EQ(record.dwBuildNumber, 0u);
    EXPECT_EQ(record.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(record.wProductType, VER_NT_WORKSTATION);
    EXPECT_EQ(record.wServicePackMajor, 0);
    EXPECT_EQ(record.szCSDVersion[0], L'\0');

    OSVERSIONINFOW basic;
    basic.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);  // the wrong size for this record
    SetLastError(0);
    EXPECT_FALSE(GetVersionExW(&basic));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// The processor count follows the fixture, while the page size is the real one of the running
// machine.
TEST(SystemInfoRecordTest, CountsProcessorsAndNamesTheArchitecture) {
    SystemRootScope root;
    root.CopyFixture("cpuinfo/intel-4", "/proc/cpuinfo");
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_EQ(info.dwNumberOfProcessors, 4u);
    EXPECT_EQ(info.dwPageSize, static_cast<DWORD>(sysconf(_SC_PAGESIZE)));
    struct utsname names;
    ASSERT_EQ(uname(&names), 0);
    // The architecture comes from the machine running the test, so these values are checked only
    // on x86_64.
    if (std::string(names.machine) == "x86_64") {
        EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
        EXPECT_EQ(info.dwProcessorType, PROCESSOR_AMD_X8664);
    }
}

TEST(ScreenTest, HeadlessDefaultUntilTheDisplaySetsASize) {
    // The size is process-wide and the default is expected here, so any other test that changes it
    // must put it back, as this one does in its last line.
    const SIZE original = platform::GetPrimaryScreenSize();
    EXPECT_EQ(original.cx, 1920);
    EXPECT_EQ(original.cy, 1080);

    platform::SetPrimaryScreenSize(SIZE{2560, 1440});
    EXPECT_EQ(platform::GetPrimaryScreenSize().cx, 2560);
    EXPECT_EQ(platform::GetPrimaryScreenSize().cy, 1440);

    // One zero side is enough for the call to be ignored, even though the height is valid, so the
    // width stays 2560.
    platform::SetPrimaryScreenSize(SIZE{0, 900});  // ignored
    EXPECT_EQ(platform::GetPrimaryScreenSize().cx, 2560);
    platform::SetPrimaryScreenSize(original);
}

}  // namespace
