#pragma once
// The operator's diagnostic switches from "debug.ini": the log level,
// whether several instances may run, extra logs, and switches only the
// plug-ins read. Set once on the UI thread at start-up; read without a lock
// after.

#include "platform/string/String.h"

namespace dbquery {
class CDebugQuery;
}

class CDebugManager {
public:
    // Reads the switches from "debug.ini" (names compare with case); an
    // absent name leaves its field and the log level as they are.
    void Init();
    void Init(const dbquery::CDebugQuery& table);

    bool m_bCommon = false;
    int m_nPikeTimeOutReset = 1;
    bool m_bCaDoubleCheck = false;
    bool m_bBehaviorJsonLog = false;
    bool m_bMultiOpen = false;
    bool m_bInstantTickLog = false;
};
