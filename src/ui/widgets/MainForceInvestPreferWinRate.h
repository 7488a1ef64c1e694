#pragma once
// CMainForceInvestPreferWinRate ("main_force_invest_prefer_win_rate"): a
// bubble chart of investors: each a translucent circle placed by its win
// count (across) and win rate in percent (up), sized by a weight, coloured
// by whether the rate is above, at or below 50 %, and labelled with its
// name. The owner fills the data members and clears the up-to-date flag;
// between rebuilds the kept picture is repainted. UI thread only.

#include <map>
#include <vector>

#include "ui/toolkit/ControlBaseFont.h"

namespace Gdiplus {
class Graphics;
}
struct WinRateLabel;

// One investor.
struct SWinRateRecord {
    CString strName;
    int nWinRate = 0;   // percent
    int nWinCount = 0;  // across
    int nWeight = 0;    // circle size
};

class CMainForceInvestPreferWinRate : public CControlBaseFont {
public:
    CMainForceInvestPreferWinRate(HWND hWnd, CDuiObject* parent);
    ~CMainForceInvestPreferWinRate() override = default;

    static LPCTSTR GetClassNameStatic() { return L"main_force_invest_prefer_win_rate"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"main_force_invest_prefer_win_rate"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    // Places the chart as any control (both places repaint, the picture is
    // drawn again); the first width becomes the base of the scale.
    void SetRect(int left, int top, int right, int bottom) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;

    // ---- The owner's data ---------------------------------------------------------
    std::vector<SWinRateRecord*> m_vecPlotted;  // drawn in order; not owned, null skipped
    std::vector<SWinRateRecord> m_vecRecords;   // storage kept for the owner
    int m_nWinCountMin = 0;
    int m_nWinCountSpan = 0;
    int m_nWeightMax = 0;
    int m_nWeightMin = 0;
    int m_nWinRateLower = 0;
    int m_nWinRateUpper = 0;
    std::map<int, int> m_mapTicks;  // keys: the percentages labelled up the side

    int GetBaseWidth() const { return m_nBaseWidth; }
    float GetScale() const { return m_fScale; }
    // The radius a record's circle gets.
    float BubbleRadius(const SWinRateRecord& record) const;

protected:
    // The y of a percentage inside the plot of the height.
    float RateY(int rate, float plotHeight) const;
    void DrawBubble(Gdiplus::Graphics& graphics, const SWinRateRecord& record, float plotWidth,
                    float plotHeight, WinRateLabel& label);

    int m_nBaseWidth = 0;
    float m_fScale = 1.0f;
};
