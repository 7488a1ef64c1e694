#pragma once
// The stock-key map: the tick-size rules of the jump points by stock key,
// rebuilt whenever the jump points are parsed. A centre of the service
// registry; the shell builds it and the plug-ins read it.

#include <map>
#include <vector>

#include "platform/string/String.h"

// One rule of a jump-point record: a price band and its tick.
struct JumpPointRule {
    CString s;
    int c = 0;  // "less" 0, "more" 1, "equal" 2
    double v = 0;
    double u = 0;
};

// One jump-point record of a market and product type.
struct JumpPointRecord {
    CString market;
    CString id;
    CString type;
    std::vector<JumpPointRule> rules;
};

class CRZBCenter {
public:
    virtual ~CRZBCenter() = default;

    // Empties the map, then adds each record's rules under its key (the id;
    // else market + "07" for an "ETF" of market "03" or "04"; else the
    // market). The first record of a key wins.
    void BuildStockKeyMap(const std::vector<JumpPointRecord>& records);

    static CString MakeStockKey(const JumpPointRecord& record);

    std::map<CString, std::vector<JumpPointRule>> m_mapStockKey;
};
