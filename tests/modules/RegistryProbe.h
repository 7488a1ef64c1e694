#pragma once
// Types and entry points shared by the registry tests and the probe module
// that they load with dlopen, the way the shell loads its plug-ins.

// Asked for first by the test program, then by the module.
struct CRegistryProbeShared {
    int marker = 0;
};

// Created by the module first, with its marker set, then asked for by the
// test program.
struct CRegistryProbeModuleFirst {
    int marker = 0;
};

constexpr int kModuleFirstMarker = 42;

// Entry points of the module (extern "C", looked up with dlsym).
using RegistryProbeGetFunction = void* (*)();  // returns the object's address
using RegistryProbeAskFunction = int (*)();    // returns one of RegistryProbeAnswer

enum RegistryProbeAnswer { kProbeGotObject = 1, kProbeBadAnyCast = 2, kProbeOtherError = 3 };

constexpr const char* kProbeGetRegistry = "RegistryProbe_GetRegistry";
constexpr const char* kProbeGetShared = "RegistryProbe_GetShared";
constexpr const char* kProbeGetModuleFirst = "RegistryProbe_GetModuleFirst";
// Asks for the module's own type in an anonymous namespace named
// RegistryProbeClash.
constexpr const char* kProbeAskForClash = "RegistryProbe_AskForClash";
