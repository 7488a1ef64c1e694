#include "platform/gdi/FontFaces.h"

#include <algorithm>
#include <array>
#include <cwctype>

#include "platform/string/Encoding.h"

namespace platform::gdi {
namespace {

constexpr const char* kSans = "Noto Sans CJK TC,DejaVu Sans";
constexpr const char* kMono = "Noto Sans Mono CJK TC,DejaVu Sans Mono,Noto Sans CJK TC";
constexpr const char* kSerif = "Noto Serif CJK TC,DejaVu Serif,Noto Sans CJK TC";

struct FaceEntry {
    const wchar_t* face;
    const char* families;
};

// Faces of Traditional Chinese Windows and the Western faces the layouts
// use. Proportional faces, Ming faces included, read best as the sans CJK
// family on screen; fixed-pitch faces go to its mono sibling.
constexpr std::array<FaceEntry, 31> kFaces = {{
    {L"微軟正黑體", kSans},
    {L"Microsoft JhengHei", kSans},
    {L"Microsoft JhengHei UI", kSans},
    {L"微软雅黑", kSans},
    {L"Microsoft YaHei", kSans},
    {L"Microsoft YaHei UI", kSans},
    {L"新細明體", kSans},
    {L"PMingLiU", kSans},
    {L"宋体", kSans},
    {L"SimSun", kSans},
    {L"標楷體", kSerif},
    {L"DFKai-SB", kSerif},
    {L"Segoe UI", kSans},
    {L"Arial", kSans},
    {L"Tahoma", kSans},
    {L"Verdana", kSans},
    {L"Calibri", kSans},
    {L"Helvetica", kSans},
    {L"MS Shell Dlg", kSans},
    {L"MS Shell Dlg 2", kSans},
    {L"MS Sans Serif", kSans},
    {L"System", kSans},
    {L"細明體", kMono},
    {L"MingLiU", kMono},
    {L"Consolas", kMono},
    {L"Courier New", kMono},
    {L"Lucida Console", kMono},
    {L"Times New Roman", kSerif},
    {L"Georgia", kSerif},
    {L"Noto Sans CJK TC", kSans},
    {L"DejaVu Sans", "DejaVu Sans,Noto Sans CJK TC"},
}};

bool EqualsIgnoreCase(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

std::wstring_view Trim(std::wstring_view face) {
    while (!face.empty() && (face.front() == L' ' || face.front() == L'@'))
        face.remove_prefix(1);
    while (!face.empty() && face.back() == L' ')
        face.remove_suffix(1);
    return face;
}

}  // namespace

std::string ResolveFontFamily(std::wstring_view face) {
    face = Trim(face);
    if (face.empty())
        return kSans;
    for (const FaceEntry& entry : kFaces) {
        if (EqualsIgnoreCase(face, entry.face))
            return entry.families;
    }
    // An unknown face is tried as it is; the CJK family stands behind it.
    std::string name = ToUtf8(face);
    name.erase(std::remove(name.begin(), name.end(), ','), name.end());
    return name + "," + kSans;
}

}  // namespace platform::gdi
