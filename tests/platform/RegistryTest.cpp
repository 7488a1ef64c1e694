#include "platform/system/Registry.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/LastError.h"
#include "platform/system/MachineIdentity.h"
#include "support/SystemRootScope.h"

namespace {

const wchar_t kProcessorKey[] = L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

// A fake system and a user store for one test.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root.Write("/etc/machine-id", "4f1c6a2be07d4e9b8a1f0c3d5e7b9a21\n");
        m_root.CopyFixture("cpuinfo/intel-4", "/proc/cpuinfo");
        platform::SetRegistryStoreForTesting(m_store.Native("registry.ini"));
    }
    void TearDown() override { platform::SetRegistryStoreForTesting(std::string()); }

    void WriteStore(const std::string& text) { m_store.WriteFile("registry.ini", text); }

    SystemRootScope m_root;
    ScratchFolder m_store;
};

// The value's text, or the error code as text.
std::wstring ReadText(HKEY root, const wchar_t* subKey, const wchar_t* name) {
    HKEY key = nullptr;
    LSTATUS result = RegOpenKeyExW(root, subKey, 0, KEY_READ, &key);
    if (result != ERROR_SUCCESS) {
        return L"open error " + std::to_wstring(result);
    }
    wchar_t text[256] = {};
    DWORD type = REG_NONE;
    DWORD size = sizeof text;
    result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    if (result != ERROR_SUCCESS) {
        return L"query error " + std::to_wstring(result);
    }
    if (type != REG_SZ) {
        return L"type " + std::to_wstring(type);
    }
    EXPECT_EQ(size, (std::wcslen(text) + 1) * sizeof(wchar_t));
    return text;
}

TEST_F(RegistryTest, TheMachineDescribesItself) {
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid"),
              platform::ReadMachineGuid());
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, L"software\\microsoft\\CRYPTOGRAPHY", L"machineguid"),
              platform::ReadMachineGuid());
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kProcessorKey, L"ProcessorNameString"),
              L"Intel(R) Core(TM) i7-10700K CPU @ 3.80GHz");

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProcessorKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD clock = 0;
    DWORD type = REG_NONE;
    DWORD size = sizeof clock;
    EXPECT_EQ(RegQueryValueExW(key, L"~MHz", nullptr, &type, reinterpret_cast<LPBYTE>(&clock), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, sizeof(DWORD));
    EXPECT_EQ(clock, 3793u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ValuesTheSystemLacksAreNotFound) {
    m_root.CopyFixture("cpuinfo/arm-no-model", "/proc/cpuinfo");
    m_root.Write("/etc/machine-id", "uninitialized\n");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kProcessorKey, L"ProcessorNameString"),
              L"query error " + std::to_wstring(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid"),
              L"query error " + std::to_wstring(ERROR_FILE_NOT_FOUND));
    // No licence key is kept anywhere.
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE,
                       L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SoftwareProtectionPlatform",
                       L"BackupProductKeyDefault"),
              L"open error " + std::to_wstring(ERROR_FILE_NOT_FOUND));
}

TEST_F(RegistryTest, BufferSizesFollowTheWindowsRules) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProcessorKey, 0, KEY_READ | KEY_WOW64_64KEY, &key),
              ERROR_SUCCESS);
    const std::wstring name = L"Intel(R) Core(TM) i7-10700K CPU @ 3.80GHz";
    const DWORD needed = static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t));

    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"ProcessorNameString", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, needed);

    wchar_t small[10] = L"untouched";
    size = sizeof small;
    DWORD type = REG_NONE;
    EXPECT_EQ(
        RegQueryValueExW(key, L"ProcessorNameString", nullptr, &type, reinterpret_cast<LPBYTE>(small), &size),
        ERROR_MORE_DATA);
    EXPECT_EQ(size, needed);
    EXPECT_EQ(type, REG_SZ);

    wchar_t exact[64] = {};
    size = needed;
    EXPECT_EQ(RegQueryValueExW(key, L"ProcessorNameString", nullptr, nullptr, reinterpret_cast<LPBYTE>(exact),
                               &size),
              ERROR_SUCCESS);
    EXPECT_EQ(exact, name);

    EXPECT_EQ(RegQueryValueExW(key, L"ProcessorNameString", nullptr, nullptr, reinterpret_cast<LPBYTE>(exact),
                               nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, OtherValuesComeFromTheUsersStore) {
    WriteStore(
        "[HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\."
        "html\\UserChoice]\r\n"
        "ProgId=ChromeHTML\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Tool]\r\n"
        "Count=dword:0000002a\r\n"
        "Label=dword:not a number\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Cryptography]\r\n"
        "MachineGuid=00000000-1111-2222-3333-444444444444\r\n"
        "Extra=kept out\r\n");

    EXPECT_EQ(ReadText(HKEY_CURRENT_USER,
                       L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.html\\UserChoice",
                       L"progid"),
              L"ChromeHTML");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Vendor\\Tool", L"Label"), L"dword:not a number");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Vendor\\Tool", L"Missing"),
              L"query error " + std::to_wstring(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, L"Software\\Nobody", L"Value"),
              L"open error " + std::to_wstring(ERROR_FILE_NOT_FOUND));

    // The store cannot stand in for the machine's own values.
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid"),
              platform::ReadMachineGuid());
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", L"Extra"),
              L"query error " + std::to_wstring(ERROR_FILE_NOT_FOUND));

    // A key on the way to a stored one opens, and opens further from there.
    HKEY software = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_READ, &software), ERROR_SUCCESS);
    HKEY tool = nullptr;
    ASSERT_EQ(RegOpenKeyExW(software, L"Vendor\\Tool\\", 0, KEY_QUERY_VALUE, &tool), ERROR_SUCCESS);
    DWORD count = 0;
    DWORD type = REG_NONE;
    DWORD size = sizeof count;
    EXPECT_EQ(RegQueryValueExW(tool, L"Count", nullptr, &type, reinterpret_cast<LPBYTE>(&count), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(count, 42u);
    RegCloseKey(tool);
    RegCloseKey(software);
}

TEST_F(RegistryTest, KeysOpenForReadingOnly) {
    constexpr REGSAM kSetValue = 0x0002;
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProcessorKey, 0, KEY_READ | kSetValue, &key),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegOpenKeyExW(reinterpret_cast<HKEY>(0x1234), L"x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, WithoutAStoreOnlyTheSystemAnswers) {
    platform::SetRegistryStoreForTesting(m_store.Native("missing/registry.ini"));
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, L"Software\\Anything", L"Value"),
              L"open error " + std::to_wstring(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid"),
              platform::ReadMachineGuid());
}

TEST(RegistryStorePathTest, LivesInTheUsersConfigFolder) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = config ? config : "";
    setenv("XDG_CONFIG_HOME", "/home/someone/.cfg", 1);
    EXPECT_EQ(platform::RegistryStorePath(), "/home/someone/.cfg/lumora/registry.ini");
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        EXPECT_EQ(platform::RegistryStorePath(), std::string(home) + "/.config/lumora/registry.ini");
    }
    if (config) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace
