#include "startup/ServerFileName.h"

#include <filesystem>
#include <system_error>

#include "core/system/AppFolder.h"
#include "platform/file/Path.h"
#include "platform/string/Encoding.h"
#include "startup/StageRequest.h"

namespace {

std::filesystem::path Canonical(const std::string& path) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (error)
        return {};
    return resolved.lexically_normal();
}

}  // namespace

bool IsSafeServerName(const CString& name) {
    const std::wstring& text = name.Std();
    if (text.empty() || text.front() == L'/')
        return false;
    if (text.find(L"..") != std::wstring::npos)
        return false;
    if (text.find_first_of(std::wstring(L"\\:\0", 3)) != std::wstring::npos)
        return false;
    // A control character would also break the name's line in UpdateNote.ini.
    for (wchar_t c : text) {
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    // The name is the key of its version in UpdateNote.ini: a key holding "="
    // or read as a section header or a comment could never be found again,
    // and the file would be fetched at every start.
    const std::size_t first = text.find_first_not_of(L" \t");
    return text.find(L'=') == std::wstring::npos && first != std::wstring::npos && text[first] != L'[' &&
           text[first] != L';';
}

bool IsPlainServerFileName(const CString& name) {
    return IsSafeServerName(name) && name.Find(L'/') < 0;
}

bool IsUnderProgramFolder(const std::string& path) {
    const std::filesystem::path root = Canonical(platform::ResolvePath(GetAppFolder()));
    const std::filesystem::path target = Canonical(path);
    if (root.empty() || target.empty())
        return false;
    const std::filesystem::path relative = target.lexically_relative(root);
    if (relative.empty() || relative == ".")
        return false;
    return *relative.begin() != "..";
}

void LogRefusedServerName(const CString& name) {
    std::wstring shown;
    for (wchar_t c : name.Std()) {
        if (c == L'\0')
            shown += L"\\0";
        else
            shown += c;
    }
    PatchLog(L"refused server file name: " + CString(shown), L'E');
}

CString ServerNameText(const char* text, std::size_t length) {
    return CString(platform::FromUtf8(std::string_view(text, length)));
}
