// An ini file: parsed as a document, read back through the profile calls
// (with small buffers, so truncation is exercised), edited and written.

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/profile/IniDocument.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"

namespace {

// Caps the sections visited in both passes, so an input with very many headers can't make one run
// crawl. The keys inside a section are not capped.
constexpr std::size_t kMostSections = 16;

// The names of a double-null-terminated list.
std::vector<std::wstring> NameList(const wchar_t* buffer, DWORD length) {
    std::vector<std::wstring> names;
    // Stops at the reported length or at an empty name, whichever comes first. For "a", null,
    // "bc", null, null the index goes 0, 2, 5 and ends there.
    for (DWORD at = 0; at < length && buffer[at] != L'\0';) {
        std::wstring name(buffer + at);
        // Advance before the move below, since the name's size can't be relied on once it has been
        // moved from.
        at += static_cast<DWORD>(name.size()) + 1;
        names.push_back(std::move(name));
    }
    return names;
}

// Works in memory only, so its edits never reach the file that ReadThroughProfileCalls reads.
void ReadDocument(const std::string& bytes) {
    platform::CIniDocument document = platform::CIniDocument::Parse(bytes);
    std::vector<std::wstring> sections = document.SectionNames();
    if (sections.size() > kMostSections) {
        sections.resize(kMostSections);
    }
    for (const std::wstring& section : sections) {
        for (const std::wstring& key : document.KeyNames(section)) {
            std::wstring value;
            document.FindValue(section, key, value);
        }
        document.SectionEntries(section);
    }
    const std::wstring first = sections.empty() ? L"added" : sections.front();
    document.SetValue(first, L"key", L"value");
    document.SetValue(L"new", L"k", L"v");
    // Removes the key set just above, so Serialize sees a section that was changed and then
    // changed again.
    document.DeleteKey(first, L"key");
    document.Serialize();
    if (sections.size() > 1) {
        document.DeleteSection(sections[1]);
        document.Serialize();
    }
}

void ReadThroughProfileCalls(const std::uint8_t* data, std::size_t size) {
    // Written afresh for each input, because the calls at the end edit the file.
    fuzzsupport::WriteProgramFile("USER/fuzz.ini", data, size);
    const std::wstring file = platform::FromUtf8(fuzzsupport::ProgramFolder() + "/USER/fuzz.ini");
    wchar_t names[512];
    // A null section name asks for the list of section names, and a null key further down for the
    // key names.
    const DWORD length = GetPrivateProfileStringW(nullptr, nullptr, L"", names, 512, file.c_str());
    std::vector<std::wstring> sections = NameList(names, length);
    if (sections.size() > kMostSections) {
        sections.resize(kMostSections);
    }
    for (const std::wstring& section : sections) {
        wchar_t keys[256];
        const DWORD keyLength =
            GetPrivateProfileStringW(section.c_str(), nullptr, L"", keys, 256, file.c_str());
        for (const std::wstring& key : NameList(keys, keyLength)) {
            // Room for seven characters and the null: "default" just fits, and a longer value is
            // cut.
            wchar_t small[8];
            GetPrivateProfileStringW(section.c_str(), key.c_str(), L"default", small, 8, file.c_str());
            GetPrivateProfileIntW(section.c_str(), key.c_str(), 7, file.c_str());
        }
        wchar_t entries[64];
        GetPrivateProfileSectionW(section.c_str(), entries, 64, file.c_str());
    }
    WritePrivateProfileStringW(sections.empty() ? L"added" : sections.front().c_str(), L"key", L"'quoted'",
                               file.c_str());
    // A null key deletes the whole section, including the one just created when the input had
    // none.
    WritePrivateProfileStringW(L"added", nullptr, nullptr, file.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::ProgramFolder();
    ReadDocument(fuzzsupport::Bytes(data, size));
    ReadThroughProfileCalls(data, size);
    return 0;
}
