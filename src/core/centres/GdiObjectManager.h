#pragma once
// Pens shared by the plug-ins' drawing code, one per style, width and
// colour. The shell only creates the manager.

#include <compare>
#include <map>
#include <memory>

#include "platform/base/WinDef.h"

class CPen;

struct PenKey {
    int nStyle = 0;
    int nWidth = 0;
    COLORREF crColor = 0;

    friend auto operator<=>(const PenKey&, const PenKey&) = default;
};
static_assert(sizeof(PenKey) == 12);

class CGdiObjectManager {
public:
    std::map<PenKey, std::shared_ptr<CPen>> m_mapPens;
};
