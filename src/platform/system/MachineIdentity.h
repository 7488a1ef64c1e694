#pragma once
// The identity of this machine as the shell reports it to its servers. All
// sources are read under the root of SystemRoot.h.
//
// The machine id (/etc/machine-id) is never handed out as it is: the machine
// GUID is a one-way hash of it under this application's own label, so other
// programs' uses of the id cannot be linked to ours.

#include <string>
#include <vector>

#include "platform/base/WinDef.h"

namespace platform {

// The machine GUID: SHA-256 of the application label and the machine id
// (/etc/machine-id, else /var/lib/dbus/machine-id), its first 16 bytes as
// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in lower case. Empty when neither
// file holds a valid id (32 hexadecimal digits).
std::wstring ReadMachineGuid();

// The product UUID of the computer, as firmware reports it: the DMI product
// UUID (/sys/class/dmi/id/product_uuid, usually readable by root only) in
// upper case. When it cannot be read or is not a usable UUID (malformed, all
// zeros or all ones), a stand-in derived from the machine GUID, stable for
// the machine and in the same form. Empty when there is no machine GUID
// either.
std::wstring GetComputerSystemProductUuid();

// One network interface with a hardware address (/sys/class/net).
struct NetworkAdapter {
    std::string name;
    DWORD index = 0;  // the interface index
    BYTE address[8] = {};
    DWORD addressLength = 0;
    bool physical = false;  // backed by a device, not a bridge, tunnel or veth
};

// The adapters in the order the shell takes "the first adapter" from:
// physical adapters first, then virtual ones, each group by interface index.
// Loopback adapters and adapters without a hardware address (missing, all
// zeros or longer than 8 bytes) are left out.
std::vector<NetworkAdapter> ListNetworkAdapters();

}  // namespace platform
