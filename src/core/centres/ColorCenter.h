#pragma once
// The colour table in memory: for every theme, each colour under its name
// and under the decimal text of its id, as a GDI value and as an ARGB value.
// Filled on the UI thread at start-up, read without a lock after.

#include <map>
#include <memory>

#include "core/centres/SingletonManager.h"
#include "platform/base/WinDef.h"
#include "platform/string/String.h"
#include "platform/window/WinUser.h"

namespace dbquery {
class CDBQueryManager;
struct CColorData;
}  // namespace dbquery

class CColorCenter {
public:
    static constexpr int kStandardTheme = 1;
    static constexpr int kLightTheme = 2;

    // Refills both theme maps from "color.ini", in ascending id order.
    void Load();
    void Load(dbquery::CDBQueryManager& tables);

    // Adds one record under its name and id text, in both themes; an entry
    // already present is never replaced.
    void AddColor(unsigned int id, const dbquery::CColorData& record);

    // "RRGGBB" to COLORREF; empty text gives 0.
    static COLORREF ParseColorRef(const CString& hex);
    // "RRGGBBAA" (exactly eight characters) or "RRGGBB" to ARGB 0xAARRGGBB.
    static DWORD ParseArgb(const CString& hex);

    // The fallback text of a key missing from the theme maps; "000000" when
    // none is set.
    CString GetDefaultHex(const CString& key) const;

    // With the light theme, every "skins\" in the path becomes "skins_Light\".
    void ApplyThemeToPath(CString& path) const;

    int m_nTheme = kStandardTheme;  // 2 selects the light theme
    // Theme -> key -> value. Both maps always hold the same keys.
    std::map<int, std::map<CString, COLORREF>> m_mapColorRef;
    std::map<int, std::map<CString, DWORD>> m_mapColor;  // ARGB; missing reads as 0xFF000000
    std::map<CString, CString> m_mapDefaultHex;
    // The main window, once the application made its main dialog; nothing
    // here reads it.
    HWND m_hMainDlgWnd = nullptr;
};

// The process's colour centre for resolving colours: the registry's cached
// slot once start-up filled it, else the registry entry.
CColorCenter& GetColorCenter();

// The entry of a key in one theme of a theme map; null when the theme or the
// key is missing.
template <typename Value>
const Value* FindThemeColor(const std::map<int, std::map<CString, Value>>& themes, int theme,
                            const CString& key) {
    const auto inTheme = themes.find(theme);
    if (inTheme == themes.end()) {
        return nullptr;
    }
    const auto entry = inTheme->second.find(key);
    return entry != inTheme->second.end() ? &entry->second : nullptr;
}

// The colour centre is built with theme 1 and reads the colour table once.
template <>
struct SingletonFactory<CColorCenter> {
    static std::shared_ptr<CColorCenter> Create();
};
