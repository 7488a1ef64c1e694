#pragma once
// System identification: the product versions of the program's modules, the
// name of the running system, the processor and the memory, as the program
// reports them to the operator's servers and in crash reports.

#include <list>
#include <memory>

#include "core/centres/SingletonManager.h"
#include "platform/string/String.h"
#include "platform/system/ModuleFileName.h"
#include "platform/system/SystemFacts.h"

// The shared description of the running system, held by the service
// registry; its factory runs Init once.
class CSystemInfo {
public:
    // Fills the version record and, when the extended record was read, the
    // service-pack text.
    void Init();

    std::list<CString> m_listText;  // empty; nothing in the program fills it
    std::list<DWORD> m_listFirst;   // empty; nothing in the program fills it
    std::list<DWORD> m_listSecond;  // empty; nothing in the program fills it
    OSVERSIONINFOEXW m_osvi{};      // the running system's version record
    CString m_strOsName;            // stays empty: the extended record is always read
    CString m_strServicePack;       // "Service Pack %d"
    // The available physical memory in GB, as the behaviour-analysis profile
    // last measured it (0 until then).
    double m_dAvailableMemoryGb = 0.0;
};

// The registry's factory: a new record, filled by Init.
std::shared_ptr<CSystemInfo> CreateSystemInfo();

template <>
struct SingletonFactory<CSystemInfo> {
    static std::shared_ptr<CSystemInfo> Create() { return CreateSystemInfo(); }
};

// The module's product version (null: the executable), or empty when the
// module has no version information.
CString GetProductVersion(HMODULE module);

// The name of the running system (PRETTY_NAME of the os-release file, else
// NAME and VERSION_ID, else "Linux") and its version (VERSION_ID, or empty).
void GetOsName(CString& name, CString& version);

// The processor: its name (left as passed when the system does not name it
// or the name is longer than 49 characters), its type text, the count of
// logical processors and its clock in MHz (left as passed when unknown).
// Nothing is set when the system does not describe its processor.
void GetCpuInfo(CString& name, CString& type, DWORD& count, DWORD& megahertz);

// The physical memory as "%d MB".
void GetMemorySize(CString& text);

// Whether the running system is current enough for the program's newer
// features. Every system this program builds on is.
bool IsWindows10OrLater();
