#include "core/system/ComputerKey.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/system/AppFolder.h"
#include "platform/base/LastError.h"
#include "platform/file/Path.h"
#include "platform/profile/Profile.h"
#include "platform/system/Registry.h"

CString g_strComputerKey;
CString g_strHardwareId;
CString g_strProgramFolder;

namespace {

// A string value of a key, or empty when the key or the value cannot be read
// or the value is longer than 1023 characters.
CString ReadRegistryText(HKEY root, const wchar_t* subKey, const wchar_t* valueName) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
        return CString();
    }
    wchar_t text[1024] = {};
    DWORD type = REG_NONE;
    DWORD size = sizeof text;
    const LSTATUS result =
        RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) {
        return CString();
    }
    return CString(text);
}

// Creates the file for its owner only, or takes the rights of everyone else
// away from an existing one, before the key is written into it. The profile
// writer keeps these bits when it replaces the file.
void RestrictToOwner(const CString& fileName) {
    const std::string path = platform::ResolvePath(fileName);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        return;
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
}

void WriteUserEnvironment(const CString& key) {
    const CString base = g_strProgramFolder.IsEmpty() ? GetAppFolder() : g_strProgramFolder;
    CString fileName;
    fileName.Format(L"%s\\USER\\SET\\UserEnvir.ini", base.GetString());
    RestrictToOwner(fileName);
    WritePrivateProfileStringW(L"ComputerKey", L"key", key, fileName);
}

}  // namespace

void MakeComputerKey() {
    // The key is wide text from end to end, so the runtime's locale plays no
    // part in it and is left as it is.
    // The licence-key part stays empty: there is none to read here.
    CString key = L"^^";
    key += g_strHardwareId;
    key += L"^!^";
    key += ReadRegistryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid");

    g_strComputerKey = key;
    WriteUserEnvironment(key);
}
