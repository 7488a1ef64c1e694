/*
 * Turns the attributes of a small quote box into a table of shown parts and a few plain settings.
 * Reading "inittyps" fills the table through AddItemType and then asks the parent dialog for the
 * handler that works with this control. Parts are only ever switched on here, so a repeated
 * "inittyps" adds to the earlier one.
 */
#include "ui/widgets/DuiStkMini.h"

#include "core/centres/SingletonManager.h"
#include "core/centres/UserSetting.h"
#include "platform/string/Numeric.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

DuiControlRegistration<CDuiStkMini> g_stkMiniSlot(DuiControlTable::Application);

// The named parts; "bigger" and "all" are handled apart.
struct NamedItem {
    const wchar_t* name;
    int type;
};
constexpr NamedItem kNamedItems[] = {
    {L"addbtn", CDuiStkMini::ItemAddButton},   {L"infobtn", CDuiStkMini::ItemInfoButton},
    {L"updntxt", CDuiStkMini::ItemUpDownText}, {L"volumetxt", CDuiStkMini::ItemVolumeText},
    {L"totaltxt", CDuiStkMini::ItemTotalText}, {L"timetxt", CDuiStkMini::ItemTimeText},
};

}  // namespace

// Types 1, 3 and 4 are shown from the start and have no name in the table above; the others wait
// to be named. Type 7 has no entry until "bigger" adds it.
CDuiStkMini::CDuiStkMini(HWND hWnd, CDuiObject* parent)
    : CDuiPanel(hWnd, parent), m_mapItemTypes{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 1},
                                              {5, 0}, {6, 0}, {8, 0}, {9, 0}} {}

BOOL CDuiStkMini::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"stkmini") {
        return TRUE;
    }
    return CDuiPanel::IsClassName(className);
}

HRESULT CDuiStkMini::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CDuiPanel::SetAttribute(name, value, loading);
    if (hr != E_FAIL) {
        return hr;
    }
    if (name == L"inittyps") {
        // Pieces between "|" in order, empty ones included; the rest after
        // the last "|" only when it is not empty.
        const std::wstring text(value.GetString());
        std::size_t start = 0;
        // "addbtn|timetxt" yields one piece in the loop and "timetxt" after it, which turns on
        // types 0 and 9.
        for (std::size_t bar = text.find(L'|'); bar != std::wstring::npos; bar = text.find(L'|', start)) {
            AddItemType(CString(text.substr(start, bar - start).c_str()));
            start = bar + 1;
        }
        if (start < text.size()) {
            AddItemType(CString(text.substr(start).c_str()));
        }
        // Requested after the pieces are recorded, so the handler finds the table filled. No other
        // attribute requests it.
        AttachHandler();
    } else if (name == L"shares") {
        m_nShares = StrToIntW(value.GetString());
    } else if (name == L"id_response") {
        m_nIdResponse = StrToIntW(value.GetString());
    } else if (name == L"win_bigger") {
        m_nWinBigger = StrToIntW(value.GetString());
    } else if (name == L"stkmini_font") {
        // ParseDuiString works on its argument in place, hence the copy of the const value.
        CString key = value;
        ParseDuiString(key);
        m_strFontKey = key;
    } else if (name == L"editid_width") {
        m_nEditIdWidth = ParseLayoutNumber(value);
    } else {
        return E_FAIL;
    }
    return loading ? 1 : 0;
}

void CDuiStkMini::AddItemType(const CString& piece) {
    if (piece == L"all") {
        // Reaches only the entries already in the map, so "all" by itself does not bring in type
        // 7.
        for (auto& entry : m_mapItemTypes) {
            entry.second = 1;
        }
        return;
    }
    if (piece == L"bigger") {
        const std::shared_ptr<CUserSetting> setting = CSingletonManager::GetInstance<CUserSetting>();
        // The user's setting has the last word: unless it is 1, or if there is no setting object,
        // the piece has no effect.
        if (setting && setting->m_nLargeNoteD == 1) {
            m_mapItemTypes[ItemBigger] = 1;
        }
        return;
    }
    for (const NamedItem& item : kNamedItems) {
        if (piece == item.name) {
            m_mapItemTypes[item.type] = 1;
            return;
        }
    }
}

void CDuiStkMini::AttachHandler() {
    // With no parent dialog, or one that is not a CDlgBase, the cast gives null and the box stays
    // without a handler.
    if (auto* dialog = dynamic_cast<CDlgBase*>(GetParentDialog(TRUE))) {
        dialog->CreatePanelHandler(this, L"DuiHandlerStkMini");
    }
}
