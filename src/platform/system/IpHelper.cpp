/*
 * Turns the adapters listed by MachineIdentity into an array of linked records in the caller's
 * buffer. A caller usually asks twice, first for the size and then with a buffer that large. The
 * list is read afresh on each call, so the second call can still give ERROR_BUFFER_OVERFLOW when
 * an adapter has appeared in between.
 */
#include "platform/system/IpHelper.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/system/MachineIdentity.h"

namespace {

template <std::size_t N>
void CopyName(char (&target)[N], const std::string& name) {
    // Cuts the name to N - 1 bytes to leave room for the terminator: a 140-byte name keeps 131 in
    // Description.
    const std::size_t count = std::min(name.size(), N - 1);
    std::memcpy(target, name.data(), count);
    target[count] = '\0';
}

}  // namespace

DWORD GetAdaptersInfo(PIP_ADAPTER_INFO adapterInfo, PULONG size) {
    if (!size) {
        return ERROR_INVALID_PARAMETER;
    }
    const std::vector<platform::NetworkAdapter> adapters = platform::ListNetworkAdapters();
    if (adapters.empty()) {
        return ERROR_NO_DATA;
    }
    const ULONG needed = static_cast<ULONG>(adapters.size() * sizeof(IP_ADAPTER_INFO));
    if (!adapterInfo || *size < needed) {
        *size = needed;
        return ERROR_BUFFER_OVERFLOW;
    }
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        const platform::NetworkAdapter& adapter = adapters[i];
        // The caller's buffer is raw memory: each record starts its life here.
        IP_ADAPTER_INFO& entry = *new (&adapterInfo[i]) IP_ADAPTER_INFO{};
        entry.Next = i + 1 < adapters.size() ? &adapterInfo[i + 1] : nullptr;
        entry.ComboIndex = adapter.index;
        CopyName(entry.AdapterName, adapter.name);
        CopyName(entry.Description, adapter.name);
        entry.AddressLength = adapter.addressLength;
        // The copy fits because ParseHardwareAddress accepts no more than 8 bytes, the size of
        // Address.
        std::memcpy(entry.Address, adapter.address, adapter.addressLength);
        entry.Index = adapter.index;
        entry.Type = adapter.addressLength == 6 ? MIB_IF_TYPE_ETHERNET : MIB_IF_TYPE_OTHER;
    }
    return ERROR_SUCCESS;
}
