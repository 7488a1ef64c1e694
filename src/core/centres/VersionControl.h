#pragma once
// The feature keys switched on for this installation ("http",
// "behavioranalysis", "aibot", ...), filled from "trade_config.ini" and
// "switch.ini" and tested by plain lookups. Keys compare exactly, with case.
// Written on the UI thread during start-up only; read without a lock after.

#include <set>

#include "platform/string/String.h"

namespace dbquery {
class CDBQueryManager;
}

class CVersionControl {
public:
    // The keys that hold before the tables are read.
    void AddDefaultKeys();

    // Adds the enabled keys of the trade configuration and the switch table
    // (ascending key order), then the derived and OS-dependent keys.
    void Init();
    void Init(dbquery::CDBQueryManager& tables);

    bool IsEnabled(const CString& key) const;

    // Adds at most one key derived from others.
    void AddDerivedKeys();
    // Systems before Windows 10 take the older news-feed keys.
    void AddOsDependentKeys();
    void AddOsDependentKeys(bool windows10OrLater);

    std::set<CString> m_setKeys;
};
