#pragma once
// CDuiStkMini ("stkmini"): the layout container of a small quote box for
// one stock. It records from its attributes which parts the box shows and a
// few display settings, then asks its dialog for the panel handler
// "DuiHandlerStkMini" (supplied by a plug-in), which builds and fills the
// box from these members. The control itself draws only as a panel does.
// UI thread only.

#include <map>

#include "ui/toolkit/DuiPanel.h"

class CDuiStkMini : public CDuiPanel {
public:
    // The parts of the box, by type code.
    enum ItemType {
        ItemAddButton = 0,
        ItemInfoButton = 2,
        ItemUpDownText = 5,
        ItemVolumeText = 6,
        ItemBigger = 7,
        ItemTotalText = 8,
        ItemTimeText = 9,
    };

    CDuiStkMini(HWND hWnd, CDuiObject* parent);
    ~CDuiStkMini() override = default;

    static LPCTSTR GetClassNameStatic() { return L"stkmini"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"stkmini"; }
    LPCTSTR GetBaseClassName() override { return L"div"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // Turns on the part an "inittyps" piece names; other pieces are ignored.
    void AddItemType(const CString& piece);

    // ---- What the box's handler reads ------------------------------------------
    // Type code -> 1 shown, 0 hidden.
    const std::map<int, int>& GetItemTypes() const { return m_mapItemTypes; }
    int GetShares() const { return m_nShares; }
    int GetIdResponse() const { return m_nIdResponse; }
    int GetWinBigger() const { return m_nWinBigger; }
    const CString& GetFontKey() const { return m_strFontKey; }
    int GetEditIdWidth() const { return m_nEditIdWidth; }

protected:
    // Asks the nearest dialog for the box's handler.
    void AttachHandler();

    std::map<int, int> m_mapItemTypes;
    int m_nShares = 0;
    int m_nIdResponse = 1;
    int m_nWinBigger = 0;
    CString m_strFontKey = L"big-16";
    int m_nEditIdWidth = 64;
};
