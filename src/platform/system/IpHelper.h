#pragma once
// The adapter list of the IP helper, over the adapters of
// MachineIdentity.h: the first entry is the adapter the shell takes its
// hardware id from.

#include "platform/base/WinDef.h"

constexpr int MAX_ADAPTER_NAME_LENGTH = 256;
constexpr int MAX_ADAPTER_DESCRIPTION_LENGTH = 128;
constexpr int MAX_ADAPTER_ADDRESS_LENGTH = 8;
constexpr UINT MIB_IF_TYPE_OTHER = 1;
constexpr UINT MIB_IF_TYPE_ETHERNET = 6;

// The fields the shell reads; the address lists of the Windows record are
// not kept.
struct IP_ADAPTER_INFO {
    IP_ADAPTER_INFO* Next = nullptr;
    DWORD ComboIndex = 0;
    char AdapterName[MAX_ADAPTER_NAME_LENGTH + 4] = {};         // the interface name
    char Description[MAX_ADAPTER_DESCRIPTION_LENGTH + 4] = {};  // the interface name too
    UINT AddressLength = 0;
    BYTE Address[MAX_ADAPTER_ADDRESS_LENGTH] = {};
    DWORD Index = 0;
    UINT Type = 0;  // MIB_IF_TYPE_ETHERNET for a six-byte address, else MIB_IF_TYPE_OTHER
    UINT DhcpEnabled = 0;
};
using PIP_ADAPTER_INFO = IP_ADAPTER_INFO*;
using PULONG = ULONG*;

// Fills the buffer with the adapter list, linked through Next. A null size
// gives ERROR_INVALID_PARAMETER; no adapter gives ERROR_NO_DATA; a buffer
// smaller than the list (or none) gives ERROR_BUFFER_OVERFLOW with the size
// needed in *size.
DWORD GetAdaptersInfo(PIP_ADAPTER_INFO adapterInfo, PULONG size);
