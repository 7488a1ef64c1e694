/*
 * Checks that the singleton registry gives out a single shared object for a type, whether the
 * requests come from racing threads, from constructors or from a module opened with dlopen. The
 * test types count their own constructions, so a second build shows up even when the returned
 * pointers agree. ProbeEntry looks up functions in the loaded module, and the addresses they
 * return are compared with those the program gets. The InitCentres tests work on the registry's
 * own slot members, which outlive a test, so the slot-order test empties them before it starts and
 * removes its fillers before it ends.
 */
#include "core/centres/SingletonManager.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <boost/any.hpp>

#include "core/log/Log_File.h"
#include "modules/RegistryProbe.h"

// Types kept in the registry need external linkage (their names are the
// keys), so the test types live at namespace scope.
struct CRegistryTestRacer {
    // Atomic because a registry that wrongly lets two threads build the type would run this
    // constructor concurrently, and the count must still be right then.
    static inline std::atomic<int> constructed{0};
    CRegistryTestRacer() {
        ++constructed;
        // Widen the window in which a second thread could build another one.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

struct CRegistryTestDependency {
    static inline std::atomic<int> constructed{0};
    CRegistryTestDependency() {
        ++constructed;
        // The pause keeps the dependency under construction for a while, so that threads asking
        // for it directly and through the dependent type overlap.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

struct CRegistryTestDependent {
    static inline std::atomic<int> constructed{0};
    // This request runs while the registry is still creating the dependent type. A non-recursive
    // lock held across construction would hang here.
    CRegistryTestDependent() : dependency(CSingletonManager::GetInstance<CRegistryTestDependency>()) {
        ++constructed;
    }
    // Keeps the pointer the constructor received, so the test can compare it with what the
    // registry returns later.
    std::shared_ptr<CRegistryTestDependency> dependency;
};

struct CRegistryTestSelfAsking {
    // The type is asked for while its first object is still being built, so there is no finished
    // object to return. The exception has to leave this constructor and then the outer GetInstance
    // call.
    CRegistryTestSelfAsking() { CSingletonManager::GetInstance<CRegistryTestSelfAsking>(); }
};

namespace {

// Same decorated name as the probe module's own type in its anonymous
// namespace: the registry cannot tell them apart by name.
struct RegistryProbeClash {
    int value = 7;
};

// Opens the module on the first call and keeps the result, even a null one, for the life of the
// process. The handle is not closed here, so objects and code that came from the module stay
// mapped while the registry may still refer to them. RTLD_LOCAL keeps the module's symbols out of
// the lookup for libraries loaded later.
void* ProbeModule() {
    static void* const handle = dlopen(LUMORA_REGISTRY_PROBE, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// Returns null both when the module did not load and when it lacks the symbol, so callers assert
// the result before calling it. The cast is unchecked: Function must match the signature of the
// entry.
template <typename Function>
Function ProbeEntry(const char* name) {
    void* module = ProbeModule();
    return module ? reinterpret_cast<Function>(dlsym(module, name)) : nullptr;
}

}  // namespace

TEST(SingletonManagerTest, InstanceIsOneRegistry) {
    CSingletonManager* registry = CSingletonManager::Instance();
    ASSERT_NE(nullptr, registry);
    EXPECT_EQ(registry, CSingletonManager::Instance());
}

TEST(SingletonManagerTest, ThreadsRacingForANewTypeShareOneObject) {
    constexpr int kThreads = 8;
    // The latch opens when the eighth thread arrives, so the first requests for the new type fall
    // close together. Its count must equal the number of threads started, or they would wait for
    // ever.
    std::latch start(kThreads);
    // Sized before the threads start: each thread writes its own element and the vector does not
    // reallocate, so no lock is needed.
    std::vector<std::shared_ptr<CRegistryTestRacer>> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop changes it while the thread runs. The
        // locals captured by reference stay alive until the joins.
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            results[i] = CSingletonManager::GetInstance<CRegistryTestRacer>();
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(1, CRegistryTestRacer::constructed.load());
    for (const auto& result : results) {
        ASSERT_NE(nullptr, result);
        EXPECT_EQ(results[0], result);
    }
    EXPECT_EQ(results[0], CSingletonManager::GetInstance<CRegistryTestRacer>());
}

TEST(SingletonManagerTest, ConstructorMayAskForAnotherTypeWhileOthersRace) {
    // Half the threads start from the dependent type, half from its
    // dependency: nothing may deadlock and each is built once.
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            // Threads 0, 2, 4 and 6 take the dependent type and the odd ones its dependency, so
            // the nested request can meet a direct one that is still building the object.
            if (i % 2 == 0) {
                CSingletonManager::GetInstance<CRegistryTestDependent>();
            } else {
                CSingletonManager::GetInstance<CRegistryTestDependency>();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(1, CRegistryTestDependent::constructed.load());
    EXPECT_EQ(1, CRegistryTestDependency::constructed.load());
    EXPECT_EQ(CSingletonManager::GetInstance<CRegistryTestDependency>(),
              CSingletonManager::GetInstance<CRegistryTestDependent>()->dependency);
}

TEST(SingletonManagerTest, ConstructorAskingForItsOwnTypeFailsInsteadOfHanging) {
    // EXPECT_THROW also accepts a class derived from std::logic_error.
    EXPECT_THROW(CSingletonManager::GetInstance<CRegistryTestSelfAsking>(), std::logic_error);
    // The failed creation leaves no entry behind: asking again fails the same way.
    EXPECT_THROW(CSingletonManager::GetInstance<CRegistryTestSelfAsking>(), std::logic_error);
}

TEST(SingletonManagerTest, InitCentresCachesTheRegistrysLog) {
    CSingletonManager* registry = CSingletonManager::Instance();
    registry->InitCentres();
    ASSERT_NE(nullptr, registry->m_spLog);
    EXPECT_EQ(CSingletonManager::GetInstance<CLog_File>(), registry->m_spLog);
    // Remembers the address without becoming an owner, to show that the second InitCentres keeps
    // the log it already has.
    const CLog_File* first = registry->m_spLog.get();
    registry->InitCentres();
    EXPECT_EQ(first, registry->m_spLog.get());
}

TEST(SingletonManagerTest, InitCentresFillsEverySlotInSlotOrder) {
    CSingletonManager* registry = CSingletonManager::Instance();
    // Which slots of this floor hold a centre, by slot number.
    auto filledSlots = [registry] {
        std::vector<int> filled;
        // Read anew at each call, so the fillers can take a snapshot halfway through InitCentres.
        // Numbers 5, 8, 10 and 12 are absent because those slots are the ones given to fillers
        // below.
        const std::pair<int, bool> slots[] = {
            {0, registry->m_spUserSetting != nullptr},
            {1, registry->m_spLog != nullptr},
            {2, registry->m_spVersionControl != nullptr},
            {3, registry->m_spBroadCastCenter != nullptr},
            {4, registry->m_spSystemInfo != nullptr},
            {6, registry->m_spColorCenter != nullptr},
            {7, registry->m_spParamCenter != nullptr},
            {9, registry->m_spMFCObjectFactory != nullptr},
            {11, registry->m_spDebugManager != nullptr},
            {13, registry->m_spActiveReportCenter != nullptr},
            {14, registry->m_spRightClickMenuCenter != nullptr},
            {15, registry->m_spGdiObjectManager != nullptr},
        };
        for (const auto& [slot, held] : slots) {
            if (held)
                filled.push_back(slot);
        }
        return filled;
    };
    // An earlier InitCentres in the same process may have filled these members. Left in place,
    // they would appear in the first snapshot and hide the order.
    registry->m_spUserSetting.reset();
    registry->m_spLog.reset();
    registry->m_spVersionControl.reset();
    registry->m_spBroadCastCenter.reset();
    registry->m_spSystemInfo.reset();
    registry->m_spColorCenter.reset();
    registry->m_spParamCenter.reset();
    registry->m_spMFCObjectFactory.reset();
    registry->m_spDebugManager.reset();
    registry->m_spActiveReportCenter.reset();
    registry->m_spRightClickMenuCenter.reset();
    registry->m_spGdiObjectManager.reset();
    std::vector<std::pair<int, std::vector<int>>> seen;
    const int upper[] = {CSingletonManager::kConnectEnvironmentSlot, CSingletonManager::kBehaviorAnalysisSlot,
                         CSingletonManager::kRZBCenterSlot, CSingletonManager::kRZBSlot};
    for (int slot : upper) {
        // Entries are appended as InitCentres reaches the fillers, so the list records both their
        // order and what was held at each point.
        registry->SetCentreFiller(slot, [slot, &seen, &filledSlots](CSingletonManager&) {
            seen.emplace_back(slot, filledSlots());
        });
    }
    registry->InitCentres();
    // The fillers refer to locals of this test. They are removed before it returns, or a later
    // InitCentres would call into variables that no longer exist.
    for (int slot : upper)
        registry->SetCentreFiller(slot, nullptr);

    // For example, when slot 8 is reached, 6 and 7 are held and 9 is not yet. Slot 5 does not
    // appear because its filler only records.
    const std::vector<std::pair<int, std::vector<int>>> expected = {
        {5, {0, 1, 2, 3, 4}},
        {8, {0, 1, 2, 3, 4, 6, 7}},
        {10, {0, 1, 2, 3, 4, 6, 7, 9}},
        {12, {0, 1, 2, 3, 4, 6, 7, 9, 11}},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(filledSlots(), (std::vector<int>{0, 1, 2, 3, 4, 6, 7, 9, 11, 13, 14, 15}));
}

TEST(SingletonManagerTest, LoadedModuleSharesTheRegistry) {
    ASSERT_NE(nullptr, ProbeModule()) << dlerror();
    auto getRegistry = ProbeEntry<RegistryProbeGetFunction>(kProbeGetRegistry);
    ASSERT_NE(nullptr, getRegistry);
    // Equal addresses show that module and program use one registry rather than a copy each.
    EXPECT_EQ(static_cast<void*>(CSingletonManager::Instance()), getRegistry());
}

TEST(SingletonManagerTest, LoadedModuleGetsTheProgramsObject) {
    auto getShared = ProbeEntry<RegistryProbeGetFunction>(kProbeGetShared);
    ASSERT_NE(nullptr, getShared) << dlerror();
    const auto programs = CSingletonManager::GetInstance<CRegistryProbeShared>();
    EXPECT_EQ(static_cast<void*>(programs.get()), getShared());
}

TEST(SingletonManagerTest, ProgramGetsTheObjectALoadedModuleCreatedFirst) {
    auto getModuleFirst = ProbeEntry<RegistryProbeGetFunction>(kProbeGetModuleFirst);
    ASSERT_NE(nullptr, getModuleFirst) << dlerror();
    // The module has to ask before the program does, otherwise the object would come from the
    // program and the test would repeat the one above.
    void* modules = getModuleFirst();
    const auto programs = CSingletonManager::GetInstance<CRegistryProbeModuleFirst>();
    EXPECT_EQ(modules, static_cast<void*>(programs.get()));
    // Reading the marker shows that the program can use the contents of the object, beyond having
    // the same address.
    EXPECT_EQ(kModuleFirstMarker, programs->marker);
}

TEST(SingletonManagerTest, EntryHoldingAnotherTypeThrowsBadAnyCast) {
    auto askForClash = ProbeEntry<RegistryProbeAskFunction>(kProbeAskForClash);
    ASSERT_NE(nullptr, askForClash) << dlerror();
    // The program's type takes the name first; the module's different type of
    // the same name must not receive it.
    const auto programs = CSingletonManager::GetInstance<RegistryProbeClash>();
    ASSERT_NE(nullptr, programs);
    EXPECT_EQ(kProbeBadAnyCast, askForClash());
    // The refused request must leave the program's entry as it was.
    EXPECT_EQ(programs, CSingletonManager::GetInstance<RegistryProbeClash>());
}
