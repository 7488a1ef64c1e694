/*
 * Checks the broadcast centre's list of observers: removal, order, and delivery by code that
 * reaches the list through the registry. The sender walks the list itself, asks each observer
 * whether it accepts the kind, and only then hands over the message.
 */
#include "core/centres/BroadCastCenter.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/centres/SingletonManager.h"

namespace {

// Keeps the value of each message it is given. OnBroadcast does not check the kind, so the sender
// has to ask Accepts first.
class RecordingObserver : public CObserver {
public:
    void OnBroadcast(const BroadcastMessage* message) override { values.push_back(message->dwValue); }
    bool Accepts(int kind) override { return kind == 2; }

    std::vector<DWORD> values;
};

TEST(BroadCastCenterTest, RemovingAnObserverTakesEveryOccurrenceAndKeepsTheOrder) {
    CBroadCastCenter center;
    RecordingObserver a;
    RecordingObserver b;
    RecordingObserver c;
    center.AddObserver(&a);
    center.AddObserver(&b);
    center.AddObserver(&a);
    center.AddObserver(&c);
    center.AddObserver(&a);

    // The list a, b, a, c, a becomes b, c.
    center.RemoveObserver(&a);
    EXPECT_EQ(center.m_vecObservers, (std::vector<CObserver*>{&b, &c}));
    center.RemoveObserver(&a);  // no longer there: nothing changes
    EXPECT_EQ(center.m_vecObservers, (std::vector<CObserver*>{&b, &c}));
}

TEST(BroadCastCenterTest, PlugInsReachTheObserversThroughTheSharedCentre) {
    CSingletonManager* registry = CSingletonManager::Instance();
    registry->InitCentres();
    const auto center = CSingletonManager::GetInstance<CBroadCastCenter>();
    ASSERT_EQ(registry->m_spBroadCastCenter, center);

    RecordingObserver observer;
    center->AddObserver(&observer);
    // What a plug-in does with a broadcast of kind 2 carrying the value 1.
    const BroadcastMessage message{2, 1};
    for (CObserver* receiver : registry->m_spBroadCastCenter->m_vecObservers) {
        if (receiver->Accepts(message.nKind)) {
            receiver->OnBroadcast(&message);
        }
    }
    // The shared centre outlives this test and holds plain pointers, so the local observer must
    // leave before it is destroyed.
    center->RemoveObserver(&observer);
    EXPECT_EQ(observer.values, (std::vector<DWORD>{1}));
    EXPECT_TRUE(center->m_vecObservers.empty());
}

}  // namespace
