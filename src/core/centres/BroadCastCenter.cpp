/*
 * Maintains the observer list; an observer added twice is listed twice until removed.
 */
#include "core/centres/BroadCastCenter.h"

#include <algorithm>

void CBroadCastCenter::AddObserver(CObserver* observer) {
    m_vecObservers.push_back(observer);
}

void CBroadCastCenter::RemoveObserver(CObserver* observer) {
    std::erase(m_vecObservers, observer);
}
