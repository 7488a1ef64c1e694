/*
 * Holds the registry's single instance, the ordered filling of the cached centres and the locked
 * creation of entries. GetInstance looks a type up and on a miss calls Create, which adds an empty
 * entry, builds the object under that entry's lock and publishes it under the exclusive map lock.
 * A filler has to be set before InitCentres runs, since it is looked up only when its slot's turn
 * comes.
 */
#include "core/centres/SingletonManager.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/centres/ActiveReportCenter.h"
#include "core/centres/BroadCastCenter.h"
#include "core/centres/ColorCenter.h"
#include "core/centres/DebugManager.h"
#include "core/centres/GdiObjectManager.h"
#include "core/centres/MFCObjectFactory.h"
#include "core/centres/ParamCenter.h"
#include "core/centres/RightClickMenuCenter.h"
#include "core/centres/UserSetting.h"
#include "core/centres/VersionControl.h"
#include "core/log/Log_File.h"
#include "core/system/SystemInfo.h"

namespace {

// The type names this thread is constructing right now. A constructor that
// asks for its own type would otherwise wait for itself forever.
thread_local std::vector<std::string_view> t_typesInCreation;

// Keeps a type on the thread's list while it is built. If A's constructor asks for B and B's asks
// for A, the list holds A and B, and the second A throws before it reaches the creation lock this
// thread already holds.
class CreationMark {
public:
    explicit CreationMark(std::string_view key) : m_key(key) {
        if (std::find(t_typesInCreation.begin(), t_typesInCreation.end(), key) != t_typesInCreation.end()) {
            throw std::logic_error("CSingletonManager: the constructor of " + std::string(key) +
                                   " asks the registry for its own type");
        }
        t_typesInCreation.push_back(key);
    }
    // Marks nest as the constructors do, so the last name is this mark's own. A mark that threw
    // has pushed nothing, and its destructor does not run.
    ~CreationMark() { t_typesInCreation.pop_back(); }
    CreationMark(const CreationMark&) = delete;
    CreationMark& operator=(const CreationMark&) = delete;

private:
    std::string_view m_key;
};

}  // namespace

CSingletonManager* CSingletonManager::Instance() {
    static CSingletonManager* const registry = new CSingletonManager();
    return registry;
}

void CSingletonManager::InitCentres() {
    m_spUserSetting = GetInstance<CUserSetting>();
    m_spLog = GetInstance<CLog_File>();
    m_spVersionControl = GetInstance<CVersionControl>();
    m_spBroadCastCenter = GetInstance<CBroadCastCenter>();
    m_spSystemInfo = GetInstance<CSystemInfo>();
    FillFromApplication(kConnectEnvironmentSlot);
    m_spColorCenter = GetInstance<CColorCenter>();  // reads the colour table
    m_spParamCenter = GetInstance<CParamCenter>();
    FillFromApplication(kBehaviorAnalysisSlot);
    m_spMFCObjectFactory = GetInstance<CMFCObjectFactory>();
    FillFromApplication(kRZBCenterSlot);
    m_spDebugManager = GetInstance<CDebugManager>();
    FillFromApplication(kRZBSlot);
    m_spActiveReportCenter = GetInstance<CActiveReportCenter>();
    m_spRightClickMenuCenter = GetInstance<CRightClickMenuCenter>();
    m_spGdiObjectManager = GetInstance<CGdiObjectManager>();
}

void CSingletonManager::SetCentreFiller(int slot, std::function<void(CSingletonManager&)> filler) {
    if (slot == kConnectEnvironmentSlot || slot == kBehaviorAnalysisSlot || slot == kRZBCenterSlot ||
        slot == kRZBSlot) {
        m_centreFillers[slot] = std::move(filler);
    }
}

void CSingletonManager::FillFromApplication(int slot) {
    const auto it = m_centreFillers.find(slot);
    if (it != m_centreFillers.end() && it->second) {
        it->second(*this);
    }
}

void CSingletonManager::Create(std::string_view key, MakeFunction make) {
    Entry* entry = nullptr;
    {
        std::unique_lock lock(m_mapLock);
        auto it = m_mapInstances.find(key);
        if (it == m_mapInstances.end()) {
            // Find treats an empty value as missing, so threads that ask meanwhile also come to
            // Create and wait on the entry's lock.
            it = m_mapInstances.try_emplace(std::string(key)).first;
        }
        entry = &it->second;
    }

    // Only this type's lock is held while its object is built, so the
    // constructor may ask for other types; lookups of other threads go on.
    CreationMark mark(key);
    std::lock_guard creation(entry->creationLock);
    {
        std::shared_lock lock(m_mapLock);
        if (!entry->value.empty()) {
            return;  // another thread or module built it while we waited
        }
    }
    // If this throws, the entry stays empty and the next request tries again.
    boost::any made = make();
    std::unique_lock lock(m_mapLock);
    entry->value = std::move(made);
}
