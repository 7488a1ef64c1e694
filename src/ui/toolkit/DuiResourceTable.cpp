#include "ui/toolkit/DuiResourceTable.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/system/AppFolder.h"
#include "platform/file/BoundedFile.h"
#include "platform/file/CrtFile.h"
#include "platform/file/Path.h"
#include "platform/string/Encoding.h"

namespace {

constexpr int kMaxTypeLength = 16;

// A type names a folder: nothing in it may lead elsewhere.
bool IsPlainTypeName(const CString& type) {
    if (type.IsEmpty() || type.GetLength() > kMaxTypeLength) {
        return false;
    }
    for (int i = 0; i < type.GetLength(); ++i) {
        const wchar_t c = type[i];
        const bool plain =
            (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_';
        if (!plain) {
            return false;
        }
    }
    return true;
}

// Whether a file name is the number itself or the number and an extension.
bool NamesNumber(const std::wstring& fileName, const std::wstring& number) {
    if (fileName.compare(0, number.size(), number) != 0) {
        return false;
    }
    return fileName.size() == number.size() || fileName[number.size()] == L'.';
}

}  // namespace

CString FindProgramResource(const CString& type, UINT number) {
    if (!IsPlainTypeName(type) || number == 0) {
        return CString();
    }
    const CString folder = GetAppFolder() + L"\\SYS\\RES\\" + type;
    CString numberText;
    numberText.Format(L"%u", number);
    const std::wstring wanted(numberText.GetString());

    // Several files may carry the number with different extensions: the
    // first name in order wins, so the choice does not depend on the disk.
    std::error_code error;
    std::filesystem::directory_iterator entries(platform::ResolvePath(folder), error);
    std::wstring chosen;
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (!entries->is_regular_file(error)) {
            continue;
        }
        const std::wstring name = platform::FromUtf8(entries->path().filename().string());
        if (NamesNumber(name, wanted) && (chosen.empty() || name < chosen)) {
            chosen = name;
        }
    }
    if (chosen.empty()) {
        return CString();
    }
    return folder + L"\\" + CString(chosen.c_str());
}

bool ReadProgramResource(const CString& type, UINT number, std::vector<BYTE>& bytes) {
    bytes.clear();
    const CString path = FindProgramResource(type, number);
    if (path.IsEmpty()) {
        return false;
    }
    return platform::ReadBoundedFile(path, kMaxProgramResourceBytes, bytes) == platform::FileReadResult::Read;
}
