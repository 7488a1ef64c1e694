#pragma once
// Broadcasts between the plug-ins and the windows that listen to them. The
// shell only registers receivers (the main window's AI-bot observer); the
// plug-ins, which share the centre through the service registry, call them.

#include <vector>

#include "platform/base/WinDef.h"

// One broadcast: its kind, then the value it carries.
struct BroadcastMessage {
    int nKind = 0;
    DWORD dwValue = 0;
};

// A receiver of broadcasts. The plug-ins call these through the table, so
// the order of the virtual functions is fixed.
class CObserver {
public:
    virtual void OnBroadcast(const BroadcastMessage* message) = 0;
    // Whether the observer wants broadcasts of this kind.
    virtual bool Accepts(int kind) = 0;
    virtual ~CObserver() = default;
};

class CBroadCastCenter {
public:
    void AddObserver(CObserver* observer);
    // Removes every occurrence of the observer; the others keep their order.
    void RemoveObserver(CObserver* observer);

    std::vector<CObserver*> m_vecObservers;  // not owned
};
