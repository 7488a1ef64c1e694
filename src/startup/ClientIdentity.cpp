/*
 * Collects the texts that identify this client and its machine in one process-wide structure and
 * copies part of them into the server record. InitClientIdentity does the work in a fixed order:
 * the base folder comes first because the ini paths are built on it, and the hardware id and
 * product UUID come before the machine id that joins them. For these two and the computer name, a
 * non-empty setting wins over the value read from the machine. Nothing here locks the structure,
 * so readers depend on the initialisation having finished.
 */
#include "startup/ClientIdentity.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "core/centres/SingletonManager.h"
#include "core/centres/VersionControl.h"
#include "core/system/AppFolder.h"
#include "core/system/ComputerKey.h"
#include "core/system/SystemInfo.h"
#include "platform/base/LastError.h"
#include "platform/file/FileSystem.h"
#include "platform/profile/Profile.h"
#include "platform/system/IpHelper.h"
#include "platform/system/MachineIdentity.h"
#include "platform/system/SystemFacts.h"
#include "startup/ConnectEnvironment.h"
#include "startup/RZB.h"
#include "startup/StartupSettings.h"

namespace {

SClientIdentity g_identity;

// Counted in characters and including the terminating null. A name that does not fit makes the
// call fail, and the computer name is then empty.
constexpr DWORD kComputerNameLength = 32;

// The first adapter's address as 12 upper-case hex digits; empty without one.
CString ReadHardwareId() {
    ULONG size = 4;
    // The first call passes no buffer and only asks for the size needed, so the overflow error is
    // the expected answer. Any other result, such as no adapter data, ends with an empty id.
    if (GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW || size == 0)
        return CString();
    std::vector<BYTE> buffer;
    try {
        buffer.resize(size);
    } catch (const std::bad_alloc&) {
        std::printf("Error allocating memory needed to call GetAdaptersinfo\n");
        return CString();
    }
    auto* adapters = reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data());
    // The adapter list can grow between the two calls; the second then fails and the id stays
    // empty, as there is no retry.
    if (GetAdaptersInfo(adapters, &size) != ERROR_SUCCESS)
        return CString();
    CString hid;
    // Only the first entry of the list is used. Address bytes 00 1A 2B 3C 4D 5E give
    // "001A2B3C4D5E"; the zero padding keeps the text at 12 digits.
    hid.Format(L"%02X%02X%02X%02X%02X%02X", adapters->Address[0], adapters->Address[1], adapters->Address[2],
               adapters->Address[3], adapters->Address[4], adapters->Address[5]);
    return hid;
}

CString ReadComputerName() {
    WCHAR name[kComputerNameLength] = {};
    DWORD size = kComputerNameLength;
    if (!GetComputerNameW(name, &size))
        return CString();
    return CString(name);
}

// Stored 0 gives 2, stored 2 gives 1, anything else 0.
int ReadSelfPlatform(const CString& baseFolder) {
    CString file;
    file.Format(L"%s\\USER\\SET\\USER_SET.ini", baseFolder.GetString());
    // A missing file or key yields -1, which ends up as 0 below, like any other value that is not
    // mapped.
    const int stored = static_cast<int>(GetPrivateProfileIntW(L"SYS", L"SETTING_SELF_PLATFORM", -1, file));
    if (stored == 0)
        return 2;
    if (stored == 2)
        return 1;
    return 0;
}

CString RunningSystemName(const RZB::_RZB& record) {
    // A name already in the record takes precedence over asking the system. The version that
    // GetOsName also delivers is not used.
    if (!record.platform_os.IsEmpty())
        return record.platform_os;
    CString name;
    CString version;
    GetOsName(name, version);
    return name;
}

}  // namespace

const SClientIdentity& GetClientIdentity() {
    return g_identity;
}

// For hid "001A2B3C4D5E" and a UUID that begins "12345" and ends "ABCDE" the result is
// "001A2B3C4D5E_12345ABCDE". A UUID under 10 characters is appended whole, since its first and
// last five would overlap and repeat characters. The UUID is cut with its dashes still in place.
CString MakeMachineId(const CString& hid, const CString& productUuid) {
    CString id = hid + L"_";
    if (productUuid.GetLength() >= 10)
        id += productUuid.Left(5) + productUuid.Right(5);
    else
        id += productUuid;
    return id;
}

// Both texts are emptied first and then set from one source, so they cannot come from different
// UUIDs.
void GetComputerProductUuid() {
    g_identity.productUuid.Empty();
    g_identity.productUuidNoDash.Empty();
    CString uuid = ReadIdentitySettings().productUuid;
    if (uuid.IsEmpty())
        uuid = CString(platform::GetComputerSystemProductUuid().c_str());
    g_identity.productUuid = uuid;  // as read: the machine id carries it so
    uuid.Remove(L'-');
    g_identity.productUuidNoDash = uuid;
}

int InitClientIdentity() {
    const SIdentitySettings settings = ReadIdentitySettings();
    CSingletonManager* registry = CSingletonManager::Instance();
    const auto record = CSingletonManager::GetInstance<RZB::_RZB>();

    // 1. The program base folder.
    g_identity.baseFolder = GetAppFolder();
    g_strProgramFolder = g_identity.baseFolder;
    // 2. The connect-environment lists.
    CString envir;
    envir.Format(L"%s\\SYS\\SET\\CoverEnvir.ini", g_identity.baseFolder.GetString());
    CSingletonManager::GetInstance<CConnectEnvironment>()->LoadEnvirLists(envir);
    // 3. The user folders.
    CString folder;
    folder.Format(L"%s\\USER", g_identity.baseFolder.GetString());
    // CreateDirectoryW makes one level at a time, so USER has to be created before USER\UPDATE.
    // The results are ignored because the call also fails when the folder already exists.
    CreateDirectoryW(folder, nullptr);
    folder += L"\\UPDATE";
    CreateDirectoryW(folder, nullptr);
    // 4. The portfolio platform choice.
    const auto versions = registry->m_spVersionControl ? registry->m_spVersionControl
                                                       : CSingletonManager::GetInstance<CVersionControl>();
    // With the feature switched off the record's self_platform keeps the value it had.
    if (versions->IsEnabled(L"SelfSelectedPlatformSync"))
        record->self_platform = ReadSelfPlatform(g_identity.baseFolder);
    // 5. Protocol version.
    g_identity.protocolVersion = settings.appVer;
    // 6. Hardware id.
    g_identity.hid = settings.hid.IsEmpty() ? ReadHardwareId() : settings.hid;
    g_strHardwareId = g_identity.hid;
    record->hid = g_identity.hid;
    // 7. Product UUID.
    GetComputerProductUuid();
    // 8. Computer name.
    g_identity.computerName = settings.computerName.IsEmpty() ? ReadComputerName() : settings.computerName;
    // 9. The record's identity texts and the fixed texts.
    g_identity.pid = settings.pid;
    g_identity.appKey = settings.appKey;
    g_identity.platform = settings.platform;
    g_identity.device = settings.device;
    g_identity.deviceUid = settings.deviceUid;
    // Needs the hardware id and the product UUID from the steps above; run earlier, it would join
    // empty texts.
    record->machine_id = MakeMachineId(g_identity.hid, g_identity.productUuid);
    record->pid = g_identity.pid;
    record->app_key = g_identity.appKey;
    record->app_ver = g_identity.protocolVersion;
    g_identity.osName = RunningSystemName(*record);
    // Writing the name back makes the record and the identity agree, and a later call of
    // RunningSystemName then returns this same name.
    if (record->platform_os.IsEmpty())
        record->platform_os = g_identity.osName;
    g_identity.memberOsName = g_identity.osName;
    return 1;
}

// The version is held in two places, and both change together here. Call it after
// InitClientIdentity, which sets both from the settings and would undo the change.
void SetClientProtocolVersion(const CString& version) {
    g_identity.protocolVersion = version;
    CSingletonManager::GetInstance<RZB::_RZB>()->app_ver = version;
}
