/*
 * Loads the colour table into two parallel sets of theme maps, one of COLORREF and one of ARGB
 * values. The singleton factory loads the centre before handing it out. Loading empties both sets,
 * then passes each record to AddColor, which parses its two colour texts; without a table the maps
 * stay empty.
 */
#include "core/centres/ColorCenter.h"

#include <cwchar>
#include <sstream>

#include "core/tables/ColorQuery.h"
#include "core/tables/DBQueryManager.h"

namespace {

bool IsHexDigit(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

// Characters at index and index + 1 as one hexadecimal byte; 0 when the pair
// is missing or does not start with a hexadecimal digit.
BYTE ReadHexPair(const CString& hex, int index) {
    const CString pair = hex.Mid(index, 2);
    // Checking the first character keeps out the leading blanks and signs that wcstol would
    // accept. A bad second character only ends the number: "1G" gives 1.
    if (pair.IsEmpty() || !IsHexDigit(pair[0])) {
        return 0;
    }
    return static_cast<BYTE>(std::wcstol(pair.GetString(), nullptr, 16));
}

}  // namespace

std::shared_ptr<CColorCenter> SingletonFactory<CColorCenter>::Create() {
    auto center = std::make_shared<CColorCenter>();
    center->Load();
    return center;
}

CColorCenter& GetColorCenter() {
    CSingletonManager* registry = CSingletonManager::Instance();
    if (registry->m_spColorCenter) {
        return *registry->m_spColorCenter;
    }
    // The registry keeps its objects for the life of the process.
    return *CSingletonManager::GetInstance<CColorCenter>();
}

void CColorCenter::Load() {
    Load(*CSingletonManager::GetInstance<dbquery::CDBQueryManager>());
}

void CColorCenter::Load(dbquery::CDBQueryManager& tables) {
    m_mapColorRef.clear();
    m_mapColor.clear();
    const std::shared_ptr<dbquery::CColorQuery> table = tables.GetQuery<dbquery::CColorQuery>();
    if (!table) {
        return;
    }
    for (const auto& [id, record] : *table) {
        AddColor(id, record);
    }
}

void CColorCenter::AddColor(unsigned int id, const dbquery::CColorData& record) {
    CString idText;
    idText.Format(L"%u", id);
    const CString* texts[] = {&record.m_strColor1, &record.m_strColor2};
    const int themes[] = {kStandardTheme, kLightTheme};
    for (int i = 0; i < 2; ++i) {
        const COLORREF gdi = ParseColorRef(*texts[i]);
        // The first colour text belongs to the standard theme, the second to the light one.
        // emplace keeps the earlier entry when a name or id text repeats.
        m_mapColorRef[themes[i]].emplace(record.m_strName, gdi);
        m_mapColorRef[themes[i]].emplace(idText, gdi);
    }
    for (int i = 0; i < 2; ++i) {
        const DWORD argb = ParseArgb(*texts[i]);
        m_mapColor[themes[i]].emplace(record.m_strName, argb);
        m_mapColor[themes[i]].emplace(idText, argb);
    }
}

COLORREF CColorCenter::ParseColorRef(const CString& hex) {
    if (hex.IsEmpty()) {
        return 0;
    }
    // COLORREF holds red in its lowest byte, so "112233" becomes 0x00332211.
    return RGB(ReadHexPair(hex, 0), ReadHexPair(hex, 2), ReadHexPair(hex, 4));
}

DWORD CColorCenter::ParseArgb(const CString& hex) {
    std::wistringstream in(std::wstring(hex.View()));
    unsigned int number = 0;
    in >> std::hex >> number;  // stops at the first non-digit; 0 when nothing is readable
    if (hex.GetLength() == 8) {
        // Moves the alpha from the last byte to the first: "11223380" reads as 0x11223380 and
        // becomes 0x80112233.
        return (number >> 8) | (number << 24);
    }
    // Any other length is made opaque: "112233" becomes 0xFF112233.
    return (number & 0xFFFFFF) | 0xFF000000;
}

CString CColorCenter::GetDefaultHex(const CString& key) const {
    const auto found = m_mapDefaultHex.find(key);
    return found != m_mapDefaultHex.end() ? found->second : CString(L"000000");
}

void CColorCenter::ApplyThemeToPath(CString& path) const {
    if (m_nTheme == kLightTheme) {
        // A second call changes nothing more, as "skins_Light\" does not contain "skins\".
        path.Replace(L"skins\\", L"skins_Light\\");
    }
}
