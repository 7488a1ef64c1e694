#include "platform/system/MachineIdentity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/string/Encoding.h"
#include "platform/system/IpHelper.h"
#include "support/SystemRootScope.h"

namespace {

// 32 hex digits without a newline; the tests add the line end where they write the file.
const char kMachineId[] = "4f1c6a2be07d4e9b8a1f0c3d5e7b9a21";
// The same digits grouped 8-4-4-4-12, which is what merely putting dashes into the id would give.
// No reported identifier may equal it.
const wchar_t kMachineIdAsGuid[] = L"4f1c6a2b-e07d-4e9b-8a1f-0c3d5e7b9a21";

// Accepts exactly 32 hex digits and 4 dashes, 36 characters in all, with the dashes at 8, 13, 18
// and 23. Letters must have the case asked for, while the digits 0 to 9 pass under either.
bool IsGuidText(const std::wstring& text, bool upperCase) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != L'-')
                return false;
        } else if (!std::iswxdigit(c) ||
                   (std::iswalpha(c) && (upperCase ? !std::iswupper(c) : !std::iswlower(c)))) {
            return false;
        }
    }
    return true;
}

std::wstring Upper(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towupper(c); });
    return text;
}

TEST(MachineGuidTest, IsAStableGuidThatNeverShowsTheMachineId) {
    SystemRootScope root;
    root.Write("/etc/machine-id", std::string(kMachineId) + "\n");
    const std::wstring guid = platform::ReadMachineGuid();
    EXPECT_TRUE(IsGuidText(guid, false)) << platform::ToUtf8(guid);
    EXPECT_EQ(platform::ReadMachineGuid(), guid);

    const std::wstring rawId = platform::FromUtf8(kMachineId);
    EXPECT_NE(guid, kMachineIdAsGuid);
    std::wstring compact = guid;
    // Without its dashes the GUID compares digit for digit with the id, so a run that crosses a
    // dash is found too.
    std::erase(compact, L'-');
    EXPECT_NE(compact, rawId);
    // Not even a run of the id's digits survives.
    for (std::size_t at = 0; at + 8 <= rawId.size(); ++at) {
        // A 32-digit id has 25 runs of eight, starting at 0 through 24; the first is 4f1c6a2b.
        EXPECT_EQ(compact.find(rawId.substr(at, 8)), std::wstring::npos) << at;
    }
}

TEST(MachineGuidTest, FollowsTheIdAndIgnoresItsSpelling) {
    SystemRootScope root;
    root.Write("/etc/machine-id", std::string(kMachineId) + "\n");
    const std::wstring guid = platform::ReadMachineGuid();

    std::string upper = kMachineId;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    // Leading blanks, capitals and a CRLF line end change the spelling but not the id.
    root.Write("/etc/machine-id", "  " + upper + "\r\n");
    EXPECT_EQ(platform::ReadMachineGuid(), guid);

    // Only the first digit differs, 5 for 4, and that must be enough to change the GUID.
    root.Write("/etc/machine-id", "5f1c6a2be07d4e9b8a1f0c3d5e7b9a21\n");
    EXPECT_NE(platform::ReadMachineGuid(), guid);
}

TEST(MachineGuidTest, UnusableIdsGiveNoGuidAndDbusStandsIn) {
    // In turn: nothing, a word, 31 digits, 34 digits, and the right length with two characters
    // that are not hex.
    const char* const unusable[] = {"", "uninitialized\n", "4f1c6a2be07d4e9b8a1f0c3d5e7b9a2\n",
                                    "4f1c6a2be07d4e9b8a1f0c3d5e7b9a21ff\n",
                                    "zz1c6a2be07d4e9b8a1f0c3d5e7b9a21\n"};
    for (const char* id : unusable) {
        // A new scope for each id, since the D-Bus file written at the end of one round would give
        // the next round a GUID where it expects none.
        SystemRootScope root;
        root.Write("/etc/machine-id", id);
        EXPECT_EQ(platform::ReadMachineGuid(), L"") << id;

        // The unusable /etc/machine-id is still in place here, so the GUID can only come from the
        // D-Bus copy.
        root.Write("/var/lib/dbus/machine-id", std::string(kMachineId) + "\n");
        EXPECT_TRUE(IsGuidText(platform::ReadMachineGuid(), false)) << id;
    }
    SystemRootScope empty;
    EXPECT_EQ(platform::ReadMachineGuid(), L"");
}

TEST(ProductUuidTest, TheFirmwareUuidIsReportedInUpperCase) {
    SystemRootScope root;
    root.Write("/etc/machine-id", std::string(kMachineId) + "\n");
    root.Write("/sys/class/dmi/id/product_uuid", "4c4c4544-0042-3510-8052-b4c04f4e3632\n");
    EXPECT_EQ(platform::GetComputerSystemProductUuid(), L"4C4C4544-0042-3510-8052-B4C04F4E3632");
}

TEST(ProductUuidTest, AnUnreadableOrUnsetUuidGetsAStableStandIn) {
    // Besides the missing file: all zeros, all Fs, plain words, a last group one digit short, and
    // an x where the first dash belongs.
    const char* const unusable[] = {nullptr,  // file missing (root only on most systems)
                                    "00000000-0000-0000-0000-000000000000\n",
                                    "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF\n",
                                    "Not Settable\n",
                                    "4c4c4544-0042-3510-8052-b4c04f4e363\n",
                                    "4c4c4544x0042-3510-8052-b4c04f4e3632\n"};
    std::wstring first;
    for (const char* uuid : unusable) {
        SystemRootScope root;
        root.Write("/etc/machine-id", std::string(kMachineId) + "\n");
        if (uuid) {
            root.Write("/sys/class/dmi/id/product_uuid", uuid);
        }
        const std::wstring standIn = platform::GetComputerSystemProductUuid();
        EXPECT_TRUE(IsGuidText(standIn, true)) << platform::ToUtf8(standIn);
        EXPECT_EQ(platform::GetComputerSystemProductUuid(), standIn);
        // Both sides are in upper case, so the two must differ in their digits and not just in
        // their spelling.
        EXPECT_NE(standIn, Upper(platform::ReadMachineGuid()));
        EXPECT_NE(standIn, Upper(kMachineIdAsGuid));
        if (first.empty()) {
            first = standIn;
        }
        EXPECT_EQ(standIn, first) << (uuid ? uuid : "(missing)");
    }
}

TEST(ProductUuidTest, NothingToGoOnGivesAnEmptyUuid) {
    SystemRootScope root;
    EXPECT_EQ(platform::GetComputerSystemProductUuid(), L"");
}

// One interface of /sys/class/net.
struct Interface {
    const char* name;
    int index;
    int type;  // 1 Ethernet, 772 loopback
    // Null writes no address file at all, which is a different case from an address of zeros.
    const char* address;
    // Shown in the tree by a "device" folder inside the interface's own folder.
    bool physical;
};

void AddInterfaces(const SystemRootScope& root, const std::vector<Interface>& interfaces) {
    root.MakeFolder("/sys/class/net");
    for (const Interface& i : interfaces) {
        const std::string folder = std::string("/sys/class/net/") + i.name;
        root.Write(folder + "/ifindex", std::to_string(i.index) + "\n");
        root.Write(folder + "/type", std::to_string(i.type) + "\n");
        if (i.address) {
            root.Write(folder + "/address", std::string(i.address) + "\n");
        }
        if (i.physical) {
            root.MakeFolder(folder + "/device");
        }
    }
}

// The adapter names in the order GetAdaptersInfo lists them.
std::vector<std::string> ListedNames() {
    // Four bytes cannot hold an entry, so the first call only reports the size needed, or
    // ERROR_NO_DATA when there is no adapter to list. The second call fills a buffer of that size.
    ULONG size = 4;
    std::vector<unsigned char> probe(4);
    const DWORD first = GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(probe.data()), &size);
    if (first == ERROR_NO_DATA) {
        return {};
    }
    EXPECT_EQ(first, ERROR_BUFFER_OVERFLOW);
    std::vector<IP_ADAPTER_INFO> buffer(size / sizeof(IP_ADAPTER_INFO));
    EXPECT_EQ(GetAdaptersInfo(buffer.data(), &size), ERROR_SUCCESS);
    std::vector<std::string> names;
    // Follows the Next pointers, because the order under test is that of the linked list.
    for (const IP_ADAPTER_INFO* adapter = buffer.data(); adapter; adapter = adapter->Next) {
        names.emplace_back(adapter->AdapterName);
    }
    return names;
}

struct AdapterCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* label;
    std::vector<Interface> interfaces;
    std::vector<std::string> listed;
};

class AdapterOrderTest : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(AdapterOrderTest, ListsTheHardwareIdSourceFirst) {
    SystemRootScope root;
    AddInterfaces(root, GetParam().interfaces);
    EXPECT_EQ(ListedNames(), GetParam().listed);
}

// Physical adapters come first, and within each group the lower index wins: wlp2s0 (4), enp3s0
// (5), then the virtual docker0 although its index is 3. Loopback is left out by its type, not its
// name. An address that is missing, all zeros or malformed drops the adapter, whereas a
// well-formed one of five bytes keeps it.
INSTANTIATE_TEST_SUITE_P(
    Machines, AdapterOrderTest,
    ::testing::Values(
        AdapterCase{"loopback_then_ethernet",
                    {{"lo", 1, 772, "00:00:00:00:00:00", false}, {"eth0", 2, 1, "0a:1b:2c:3d:4e:5f", true}},
                    {"eth0"}},
        AdapterCase{"loopback_only", {{"lo", 1, 772, "00:00:00:00:00:00", false}}, {}},
        AdapterCase{"loopback_by_type_under_another_name",
                    {{"lo0", 1, 772, "02:00:00:00:00:01", false}, {"eth0", 2, 1, "0a:1b:2c:3d:4e:5f", true}},
                    {"eth0"}},
        AdapterCase{"physical_before_virtual_of_lower_index",
                    {{"docker0", 3, 1, "02:42:ac:11:00:01", false},
                     {"enp3s0", 5, 1, "3c:7c:3f:00:11:22", true},
                     {"wlp2s0", 4, 1, "a4:c3:f0:85:ac:2d", true}},
                    {"wlp2s0", "enp3s0", "docker0"}},
        AdapterCase{"virtual_only_machine",
                    {{"lo", 1, 772, "00:00:00:00:00:00", false},
                     {"veth9", 9, 1, "6e:11:22:33:44:55", false},
                     {"eth0", 7, 1, "02:42:ac:11:00:02", false}},
                    {"eth0", "veth9"}},
        AdapterCase{"adapters_without_a_usable_address",
                    {{"tun0", 2, 65534, nullptr, false},
                     {"zero0", 3, 1, "00:00:00:00:00:00", true},
                     {"ib0", 4, 32, "80:00:02:08:fe:80:00:00:00:00:00:00:00:02:c9:03:00:0a:bc:de", true},
                     {"short0", 5, 1, "0a:1b:2c:3d:4e", true},
                     {"bad0", 6, 1, "0a:1b:2c:3d:4e:5", true},
                     {"eth1", 8, 1, "0a:1b:2c:3d:4e:60", true}},
                    {"short0", "eth1"}},
        AdapterCase{"no_network_folder", {}, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(AdapterInfoTest, FillsALinkedListWithTheAddressBytes) {
    SystemRootScope root;
    AddInterfaces(root,
                  {{"eth0", 2, 1, "0A:1b:2c:3d:4e:5f", true}, {"docker0", 3, 1, "02:42:ac:11:00:01", false}});

    ULONG size = 0;
    // A null buffer with a size of 0 is a plain question for the size: two adapters, two entries.
    ASSERT_EQ(GetAdaptersInfo(nullptr, &size), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(size, 2 * sizeof(IP_ADAPTER_INFO));
    EXPECT_EQ(GetAdaptersInfo(nullptr, nullptr), ERROR_INVALID_PARAMETER);

    std::vector<unsigned char> bytes(size);
    auto* list = reinterpret_cast<PIP_ADAPTER_INFO>(bytes.data());
    ASSERT_EQ(GetAdaptersInfo(list, &size), ERROR_SUCCESS);
    const IP_ADAPTER_INFO& first = list[0];
    ASSERT_EQ(first.AddressLength, 6u);
    // Six bytes at two digits each and the terminating null make 13.
    char hardwareId[13];
    std::snprintf(hardwareId, sizeof hardwareId, "%02X%02X%02X%02X%02X%02X", first.Address[0],
                  first.Address[1], first.Address[2], first.Address[3], first.Address[4], first.Address[5]);
    EXPECT_STREQ(hardwareId, "0A1B2C3D4E5F");
    EXPECT_EQ(first.Index, 2u);
    EXPECT_EQ(first.Type, MIB_IF_TYPE_ETHERNET);
    // Next points into the caller's own buffer, at the entry right behind, so the list is valid
    // only as long as the bytes are.
    ASSERT_EQ(first.Next, &list[1]);
    EXPECT_STREQ(first.Next->AdapterName, "docker0");
    EXPECT_EQ(first.Next->Next, nullptr);
}

}  // namespace
