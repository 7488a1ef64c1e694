#pragma once
// The process's one registry of shared service objects. Every shared service
// (user settings, the log, feature switches, colours, parameters and the other
// centres) is created through it at most once and reached through it by the
// shell and by both plug-ins.
//
// Entries are keyed by the type's decorated name text, never by the address of
// its type record: the plug-ins are separate modules with their own copies of
// the type records, and a plug-in that declares a type identically must meet
// the shell's object. Types kept here must therefore have external linkage.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <typeinfo>

#include <boost/any.hpp>

class CUserSetting;
class CLog_File;
class CVersionControl;
class CBroadCastCenter;
class CSystemInfo;
class CConnectEnvironment;
class CColorCenter;
class CParamCenter;
class CBehaviorAnalysis;
class CMFCObjectFactory;
class CRZBCenter;
class CDebugManager;
class CActiveReportCenter;
class CRightClickMenuCenter;
class CGdiObjectManager;
namespace RZB {
struct _RZB;
}

// How the registry builds the object of a type on its first use. A type whose
// creation does more than value-initialisation specialises this next to its
// own declaration, so every module that asks for it builds it the same way.
template <typename T>
struct SingletonFactory {
    static std::shared_ptr<T> Create() { return std::make_shared<T>(); }
};

class CSingletonManager {
public:
    // The registry, allocated on the first call and never freed.
    static CSingletonManager* Instance();

    // The one object of type T, created on first use. Creation of a type is
    // serialised by that type's own lock; the constructor may ask the registry
    // for other types. Throws boost::bad_any_cast when the entry of T's name
    // holds a value of another type, and std::logic_error when T's constructor
    // asks for T itself.
    template <typename T>
    static std::shared_ptr<T> GetInstance();

    // Fills the sixteen cached slots in slot order, 0 to 15, each from
    // GetInstance, so that the centres' construction side effects come in
    // that order. The slots of the subsystems above this floor (5 the connect
    // environment, 8 the behaviour-analysis collector, 10 the server-centre,
    // 12 the server record) are filled, in their turn, by the fillers the
    // application set; a slot without one stays as it is. Called once at
    // start-up on the UI thread, before the log is started.
    void InitCentres();

    // The slot numbers whose centres this floor cannot name.
    static constexpr int kConnectEnvironmentSlot = 5;
    static constexpr int kBehaviorAnalysisSlot = 8;
    static constexpr int kRZBCenterSlot = 10;
    static constexpr int kRZBSlot = 12;
    // Sets how InitCentres fills one of those slots (the filler assigns the
    // slot's member); UI thread, before InitCentres. Other slots are ignored.
    void SetCentreFiller(int slot, std::function<void(CSingletonManager&)> filler);

    // The cached centres, read directly on hot paths. Written only at start-up
    // (see InitCentres); slots whose centre is not part of this build stay empty.
    std::shared_ptr<CUserSetting> m_spUserSetting;
    std::shared_ptr<CLog_File> m_spLog;
    std::shared_ptr<CVersionControl> m_spVersionControl;
    std::shared_ptr<CBroadCastCenter> m_spBroadCastCenter;
    std::shared_ptr<CSystemInfo> m_spSystemInfo;
    std::shared_ptr<CConnectEnvironment> m_spConnectEnvironment;
    std::shared_ptr<CColorCenter> m_spColorCenter;
    std::shared_ptr<CParamCenter> m_spParamCenter;
    std::shared_ptr<CBehaviorAnalysis> m_spBehaviorAnalysis;
    std::shared_ptr<CMFCObjectFactory> m_spMFCObjectFactory;
    std::shared_ptr<CRZBCenter> m_spRZBCenter;
    std::shared_ptr<CDebugManager> m_spDebugManager;
    std::shared_ptr<RZB::_RZB> m_spRZB;
    std::shared_ptr<CActiveReportCenter> m_spActiveReportCenter;
    std::shared_ptr<CRightClickMenuCenter> m_spRightClickMenuCenter;
    std::shared_ptr<CGdiObjectManager> m_spGdiObjectManager;

    CSingletonManager(const CSingletonManager&) = delete;
    CSingletonManager& operator=(const CSingletonManager&) = delete;

private:
    // One entry per type name. Entries are never removed, so a reference to
    // one stays valid without the map lock.
    struct Entry {
        boost::any value;         // std::shared_ptr<T>, empty until created
        std::mutex creationLock;  // serialises the creation of this type
    };
    using MakeFunction = boost::any (*)();

    CSingletonManager() = default;
    ~CSingletonManager() = default;

    template <typename T>
    static boost::any MakeErased() {
        return boost::any(SingletonFactory<T>::Create());
    }
    template <typename T>
    bool Find(std::string_view key, std::shared_ptr<T>& found) const;
    void Create(std::string_view key, MakeFunction make);

    void FillFromApplication(int slot);

    // Every thread may ask: lookups share the lock, insertions take it alone.
    mutable std::shared_mutex m_mapLock;
    std::map<std::string, Entry, std::less<>> m_mapInstances;
    // The application's fillers of the upper floors' slots, by slot number.
    std::map<int, std::function<void(CSingletonManager&)>> m_centreFillers;
};

template <typename T>
bool CSingletonManager::Find(std::string_view key, std::shared_ptr<T>& found) const {
    std::shared_lock lock(m_mapLock);
    const auto it = m_mapInstances.find(key);
    if (it == m_mapInstances.end() || it->second.value.empty()) {
        return false;
    }
    // A type of an anonymous namespace is its file's own, whatever its name:
    // an entry that another module's type of the same name made is not it.
    // gcc marks such types so that the cast below tells them apart; clang
    // gives them plain names, which the standard library compares as text.
    if (key.find("_GLOBAL__N_") != std::string_view::npos &&
        &it->second.value.type() != &typeid(std::shared_ptr<T>)) {
        throw boost::bad_any_cast();
    }
    found = boost::any_cast<const std::shared_ptr<T>&>(it->second.value);
    return true;
}

template <typename T>
std::shared_ptr<T> CSingletonManager::GetInstance() {
    CSingletonManager& registry = *Instance();
    const std::string_view key = typeid(T).name();
    std::shared_ptr<T> found;
    if (!registry.Find(key, found)) {
        registry.Create(key, &MakeErased<T>);
        registry.Find(key, found);
    }
    return found;
}
