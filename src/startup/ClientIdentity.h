#pragma once
// The identity texts that every request to the operator's servers carries,
// computed once when the update window opens. The hardware id, the product
// UUID and the computer name come from this machine (stable across runs: the
// first physical adapter, the firmware UUID or its stable fallback, the host
// name) unless a setting replaces them; the fixed texts are settings with
// the built-in values as defaults (StartupSettings.h).
//
// Written on the UI thread before the first stage; read by every stage and
// by the sign-in afterwards.

#include "platform/string/String.h"

struct SClientIdentity {
    CString baseFolder;       // the program base folder
    CString pid;              // "ZEP"
    CString appKey;           // "com.vornel.qxzep"
    CString protocolVersion;  // "6"
    CString platform;         // "WINDOWS"
    CString device;           // "PC"
    CString deviceUid;        // the fixed 15-digit device identifier
    CString hid;              // first adapter's address, 12 upper-case hex digits
    CString computerName;
    CString productUuid;        // upper case, with its "-"
    CString productUuidNoDash;  // the same without "-"
    CString osName;             // the running system's name ("platform_os")
    CString memberOsName;       // the copy the member telegrams send
};

// The identity in force; empty texts until InitClientIdentity ran.
const SClientIdentity& GetClientIdentity();

// Base folder, connect-environment lists, user folders, then the identity
// texts, copied into the server-configuration record. Returns 1.
int InitClientIdentity();

// After an executable update: the version that the following requests name.
void SetClientProtocolVersion(const CString& version);

// Fills the two product-UUID texts of the identity.
void GetComputerProductUuid();

// hid + "_" + the first five and the last five characters of the UUID.
CString MakeMachineId(const CString& hid, const CString& productUuid);
