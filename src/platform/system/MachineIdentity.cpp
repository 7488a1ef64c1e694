/*
 * Derives stable identifiers for the machine from system files and lists its network adapters. The
 * machine GUID is a hash of the machine id; the product UUID is the firmware's when usable, else a
 * second hash taken over the text of the GUID. Labels, letter case and GUID layout are therefore
 * all hash input, and changing any of them changes the derived ids. Missing or malformed sources
 * show up as empty results, not as errors.
 */
#include "platform/system/MachineIdentity.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/string/Encoding.h"
#include "platform/system/SystemRoot.h"

namespace platform {
namespace {

// Hashed in front of the input, so the two kinds of id differ even for equal input; the newline is
// part of the label.
constexpr std::string_view kMachineGuidLabel = "Lumora machine GUID\n";
constexpr std::string_view kProductUuidLabel = "Lumora product UUID\n";
constexpr int kArphrdLoopback = 772;

std::string_view TrimBlanks(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // The last search cannot fail, as a character that is not blank was found above.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool IsHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The machine id in lower case, or nothing for a missing, empty or
// "uninitialized" file.
std::optional<std::string> ReadMachineId() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        const auto text = ReadSystemFile(path, 4096);
        if (!text) {
            continue;
        }
        const std::string_view id = TrimBlanks(*text);
        // A file that fails this test does not end the search: the second path is still tried.
        // Lower case makes the hash independent of how the digits are written.
        if (id.size() == 32 && std::all_of(id.begin(), id.end(), IsHexDigit)) {
            return Lower(id);
        }
    }
    return std::nullopt;
}

std::wstring GuidText(const unsigned char* bytes, bool upperCase) {
    const char* format = upperCase ? "%02X" : "%02x";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits, 36
        // characters in all. The bytes are printed in order, with no version or variant bits set.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        char pair[3];
        std::snprintf(pair, sizeof pair, format, bytes[i]);
        text += pair;
    }
    return FromUtf8(text);
}

std::wstring HashedGuid(std::string_view label, std::string_view input, bool upperCase) {
    std::string message(label);
    message += input;
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(message.data(), message.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length < 16) {
        return std::wstring();
    }
    return GuidText(digest.data(), upperCase);
}

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" with hexadecimal digits, and not
// one of the placeholder values firmware leaves unset.
bool IsUsableUuid(std::string_view text) {
    if (text.size() != 36) {
        return false;
    }
    // Both flags start true and each digit may clear them, so only 32 zeros or 32 f's are refused.
    bool allZero = true;
    bool allOnes = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') {
                return false;
            }
            continue;
        }
        if (!IsHexDigit(c)) {
            return false;
        }
        allZero = allZero && c == '0';
        allOnes = allOnes && (c == 'f' || c == 'F');
    }
    return !allZero && !allOnes;
}

std::optional<long> ReadNumberFile(const std::string& path) {
    const auto text = ReadSystemFile(path, 256);
    if (!text) {
        return std::nullopt;
    }
    const std::string trimmed(TrimBlanks(*text));
    char* end = nullptr;
    const long value = std::strtol(trimmed.c_str(), &end, 10);
    // The whole text must be a number: "772" passes, "772x" stops at the x and gives nothing.
    // Empty text needs its own test, because strtol leaves end at the terminator there too.
    if (trimmed.empty() || *end != '\0') {
        return std::nullopt;
    }
    return value;
}

// "aa:bb:cc:dd:ee:ff" into bytes; false when malformed or longer than 8.
bool ParseHardwareAddress(std::string_view text, NetworkAdapter& adapter) {
    text = TrimBlanks(text);
    // On failure the adapter may be left with part of an address; ListNetworkAdapters then drops
    // it.
    adapter.addressLength = 0;
    while (!text.empty()) {
        // Each round takes two digits; a ninth byte is refused here, before it could be written
        // past the array.
        if (text.size() < 2 || !IsHexDigit(text[0]) || !IsHexDigit(text[1]) || adapter.addressLength == 8) {
            return false;
        }
        adapter.address[adapter.addressLength++] =
            static_cast<BYTE>(std::stoi(std::string(text.substr(0, 2)), nullptr, 16));
        text.remove_prefix(2);
        if (!text.empty()) {
            // A colon must be followed by another byte, so "aa:" is malformed.
            if (text.front() != ':' || text.size() == 1) {
                return false;
            }
            text.remove_prefix(1);
        }
    }
    return adapter.addressLength > 0 && std::any_of(adapter.address, adapter.address + adapter.addressLength,
                                                    [](BYTE b) { return b != 0; });
}

}  // namespace

std::wstring ReadMachineGuid() {
    const auto id = ReadMachineId();
    return id ? HashedGuid(kMachineGuidLabel, *id, false) : std::wstring();
}

std::wstring GetComputerSystemProductUuid() {
    if (const auto text = ReadSystemFile("/sys/class/dmi/id/product_uuid", 4096)) {
        const std::string_view uuid = TrimBlanks(*text);
        if (IsUsableUuid(uuid)) {
            std::wstring upper = FromUtf8(uuid);
            // After IsUsableUuid the only letters are hexadecimal digits, so subtracting 32 is
            // enough: 'a' (97) becomes 'A' (65).
            std::transform(upper.begin(), upper.end(), upper.begin(), [](wchar_t c) {
                return c >= L'a' && c <= L'f' ? static_cast<wchar_t>(c - 32) : c;
            });
            return upper;
        }
    }
    const std::wstring machineGuid = ReadMachineGuid();
    if (machineGuid.empty()) {
        return std::wstring();
    }
    return HashedGuid(kProductUuidLabel, ToUtf8(machineGuid), true);
}

std::vector<NetworkAdapter> ListNetworkAdapters() {
    std::vector<NetworkAdapter> adapters;
    std::error_code error;
    std::filesystem::directory_iterator entries(SystemFilePath("/sys/class/net"), error);
    if (error) {
        return adapters;
    }
    for (const auto& entry : entries) {
        NetworkAdapter adapter;
        adapter.name = entry.path().filename().string();
        const std::string folder = "/sys/class/net/" + adapter.name;
        const auto type = ReadNumberFile(folder + "/type");
        // The name is tested as well, so lo is skipped even when its type file cannot be read.
        if (adapter.name == "lo" || (type && *type == kArphrdLoopback)) {
            continue;
        }
        const auto address = ReadSystemFile(folder + "/address", 256);
        if (!address || !ParseHardwareAddress(*address, adapter)) {
            continue;
        }
        const auto index = ReadNumberFile(folder + "/ifindex");
        // An unreadable or non-positive index becomes 0, which sorts ahead of the known indexes in
        // its group.
        adapter.index = index && *index > 0 ? static_cast<DWORD>(*index) : 0;
        adapter.physical = SystemPathExists(folder + "/device");
        adapters.push_back(adapter);
    }
    // Directory order is unspecified. Names are unique within the folder, so comparing them last
    // makes the order total and repeatable.
    std::sort(adapters.begin(), adapters.end(), [](const NetworkAdapter& a, const NetworkAdapter& b) {
        if (a.physical != b.physical) {
            return a.physical;
        }
        if (a.index != b.index) {
            return a.index < b.index;
        }
        return a.name < b.name;
    });
    return adapters;
}

}  // namespace platform
