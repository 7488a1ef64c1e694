// The resource package and its index: opening the package (zip file, zip
// resource or folder), reading the index files into the tables, and reading
// members of the package zip.

#include <cstdio>
#include <vector>

#include "platform/file/BoundedFile.h"
#include "platform/file/CrtFile.h"
#include "platform/file/FileSystem.h"
#include "platform/file/Path.h"
#include "platform/string/Encoding.h"
#include "platform/string/Numeric.h"
#include "ui/toolkit/Dpi.h"
#include "ui/toolkit/DuiExternal.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiSystemInternal.h"
#include "ui/toolkit/DuiXmlDocument.h"
#include "ui/toolkit/IDuiLoadCallback.h"

namespace {

// Fills the toolkit's lookup tables from XML index files and hands out unpacked package members.
// LoadResource empties the tables, settles where the index lives and calls LoadResourceXml, which
// feeds the entries to ReadIndexEntry; a "res" entry leads back into LoadResourceXml for a nested
// index. Entries share m_strStyle, which some of them set and others are filtered by, so their
// order in the index matters. Where two accepted entries of a kind have the same name, the later
// one wins. ReadZipFile serves members from a cache that owns the bytes.
const wchar_t kIndexPath[] = L"xml\\resource.xml";
// The edition whose package needs no overlay.
const wchar_t kBaseEdition[] = L"VRX";
// Deepest nesting of index files; an index that names itself stops here.
constexpr int kMaxIndexDepth = 8;
// Most index files read under one outermost index: an index that names
// itself several times would otherwise be read that many times to the power
// of the depth.
constexpr int kMaxIndexLoads = 256;
// Largest zip member read.
constexpr std::uint64_t kMaxZipMember = 4194304;
// Largest package file read (it is held in memory whole).
constexpr std::size_t kMaxPackageFileBytes = std::size_t{1} << 30;
constexpr std::size_t kMaxEditionCode = 16;

// The library paths named by "api" entries; written on the UI thread while
// the index is read.
std::map<CString, CString>& ApiLibraryPaths() {
    // ClearTables leaves this map alone, so a path from an earlier load stays until an entry of
    // the same name replaces it.
    static std::map<CString, CString> paths;
    return paths;
}

bool IsApiLibraryName(const CString& name) {
    return name == L"dwmapi" || name == L"msftedit" || name == L"riched20" || name == L"qxquote";
}

}  // namespace

platform::FileReadResult DuiSystem::ReadDiskFile(const CString& path, std::size_t maxBytes,
                                                 std::vector<BYTE>& bytes) {
    return platform::ReadBoundedFile(path, maxBytes, bytes);
}

void DuiSystem::LogFileRefusal(const wchar_t* reader, const CString& path, platform::FileReadResult result) {
    if (result == platform::FileReadResult::TooLarge) {
        LogEvent(DuiLogger::LevelError, L"%s %s failed, file larger than %u bytes", reader, path,
                 static_cast<unsigned>(platform::kMaxReadFileBytes));
        return;
    }
    LogEvent(DuiLogger::LevelError, L"%s %s failed, %s", reader, path, platform::FileReadFailureText(result));
}

namespace {

// The DPI suffix of the style for "dpiAware" mode 3.
const wchar_t* DpiStyleSuffix(int dpiX) {
    // Tested from the largest down, so the first hit is the highest step reached: 160 misses 192
    // and 168, reaches 144 and gives "2x". The digits count steps, not scale: 144 is 150 percent
    // of the standard 96.
    if (dpiX >= 192) {
        return L"4x";
    }
    if (dpiX >= 168) {
        return L"3x";
    }
    if (dpiX >= 144) {
        return L"2x";
    }
    if (dpiX >= 120) {
        return L"1x";
    }
    return L"";
}

// Whether the OS list of a font entry names the running system: items are
// compared ignoring case and untrimmed; an empty text behind the last comma
// is not an item.
bool OsListMatches(const CString& list, const CString& osName) {
    // For the list "A,B" and the system "b", the first pass compares "A" and moves start to 2; the
    // second finds no comma and matches the rest, "B".
    int start = 0;
    for (;;) {
        const int comma = list.Find(L',', start);
        if (comma < 0) {
            const CString last = list.Mid(start);
            return !last.IsEmpty() && platform::EqualNoCase(last.View(), osName.View());
        }
        if (platform::EqualNoCase(list.Mid(start, comma - start).View(), osName.View())) {
            return true;
        }
        start = comma + 1;
    }
}

}  // namespace

// This also frees the unpacked members, so pointers that ReadZipFile returned earlier must not be
// used after this call.
void DuiSystem::ClearTables() {
    m_mapConfig.clear();
    m_mapStyle.clear();
    m_mapXml.clear();
    m_mapSkin.clear();
    m_mapString.clear();
    m_vecBracketStringNames.clear();
    m_mapFont.clear();
    m_mapZipFiles.clear();
}

// The code becomes part of a folder name, so only 1 to 16 ASCII letters or digits pass; a
// separator or dot would change which folder is meant.
bool DuiSystem::IsUsableEditionCode(const CString& code) {
    if (code.IsEmpty() || code.GetLength() > static_cast<int>(kMaxEditionCode)) {
        return false;
    }
    for (int i = 0; i < code.GetLength(); ++i) {
        const wchar_t c = code[i];
        const bool letterOrDigit =
            (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
        if (!letterOrDigit) {
            return false;
        }
    }
    return true;
}

CString DuiSystem::GetApiLibraryPath(const CString& name) {
    const auto found = ApiLibraryPaths().find(name);
    return found != ApiLibraryPaths().end() ? found->second : CString();
}

BOOL DuiSystem::LoadResource() {
    ClearTables();
    const CString packagePath = GetExePath() + m_strResourceFile;
    CString indexPath = m_strResourceFile;
    if (packagePath.Find(L".ui") >= 0) {
        // Without the package file the index is looked up as a loose file, and m_strResourceFile
        // is changed to match. A package that exists but cannot be opened leaves indexPath as it
        // was, with no switch to loose files.
        if (!IsFile(packagePath)) {
            m_strResourceFile = kIndexPath;
            indexPath = kIndexPath;
        } else if (OpenPackageFile(packagePath)) {
            indexPath = kIndexPath;
        }
    } else if (m_strResourceFile.Left(4) == L"res:") {
        // "res:101" yields 101. Text that is not a number yields 0, which takes the same fallback
        // as a missing resource: the loose index file.
        const unsigned number = static_cast<unsigned>(_wtoi(m_strResourceFile.Mid(4)));
        std::vector<BYTE> bytes;
        if (number != 0 && duiexternal::ReadExecutableResource(L"UI", number, bytes)) {
            if (m_resourceZip.Open(std::move(bytes))) {
                indexPath = kIndexPath;
            }
        } else {
            m_strResourceFile = kIndexPath;
            indexPath = kIndexPath;
        }
    }

    if (!m_strEditionCode.IsEmpty() && m_strEditionCode != kBaseEdition) {
        if (IsUsableEditionCode(m_strEditionCode)) {
            // The base index is read first and its result ignored; entries of the overlay then
            // replace those of the same name. The code "AB1" leads to xml_AB1\resource.xml, and
            // the overlay's result is the one returned.
            LoadResourceXml(indexPath, m_strStyle);
            indexPath.Format(L"xml_%s\\resource.xml", m_strEditionCode.GetString());
        } else {
            LogEvent(DuiLogger::LevelError,
                     L"DuiSystem::LoadResource edition code %s refused, no overlay read", m_strEditionCode);
        }
    }
    return LoadResourceXml(indexPath, m_strStyle);
}

bool DuiSystem::OpenPackageFile(const CString& packagePath) {
    // Closed first, so that a failed read leaves no earlier package open for ReadZipFile to serve
    // from.
    m_resourceZip.Close();
    std::vector<BYTE> bytes;
    const platform::FileReadResult read = ReadDiskFile(packagePath, kMaxPackageFileBytes, bytes);
    if (read != platform::FileReadResult::Read) {
        LogFileRefusal(L"DuiSystem::OpenPackageFile", packagePath, read);
        return false;
    }
    return m_resourceZip.Open(std::move(bytes));
}

bool DuiSystem::LoadIndexDocument(DuiXmlDocument& document, const CString& indexPath) {
    const CString exePath = GetExePath();
    // The first file that exists decides: if it cannot be read or parsed, the lookup ends there.
    // Disk files come before the package, so a loose index hides a packaged one of the same path.
    for (const CString& candidate : {exePath + indexPath, exePath + L"xml\\" + indexPath}) {
        if (IsFile(candidate)) {
            return IsReadableDiskFile(L"DuiSystem::LoadResourceXml", candidate) &&
                   static_cast<bool>(document.LoadFile(candidate));
        }
    }
    // Nested indexes of a loose folder normally arrive here: ReadIndexEntry has already put
    // GetExePath() in front, so joining it a second time above names no file.
    if (IsAbsolute(indexPath) && IsFile(indexPath)) {
        return IsReadableDiskFile(L"DuiSystem::LoadResourceXml", indexPath) &&
               static_cast<bool>(document.LoadFile(indexPath));
    }
    if (!m_resourceZip.IsOpen()) {
        return false;
    }
    UINT size = 0;
    const BYTE* bytes = ReadZipFile(indexPath, size);
    if (!bytes) {
        return false;
    }
    const std::wstring text =
        platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes), size));
    return static_cast<bool>(document.LoadText(text.c_str(), 0));
}

BOOL DuiSystem::LoadResourceXml(const CString& indexPath, const CString& style) {
    // The outermost index has depth 0, so eight levels, 0 to 7, are read and a ninth is refused.
    if (m_nIndexDepth >= kMaxIndexDepth) {
        LogEvent(DuiLogger::LevelError,
                 L"DuiSystem::LoadResourceXml %s skipped, index files nested too deeply", indexPath);
        return FALSE;
    }
    // Reset for each outermost index, so the base index and an edition overlay have 256 loads
    // each. Files that fail to load count as well.
    if (m_nIndexDepth == 0) {
        m_nIndexLoads = 0;
    }
    if (++m_nIndexLoads > kMaxIndexLoads) {
        LogEvent(DuiLogger::LevelError, L"DuiSystem::LoadResourceXml %s skipped, too many index files",
                 indexPath);
        return FALSE;
    }
    m_strStyle = style;
    DuiXmlDocument document;
    if (!LoadIndexDocument(document, indexPath)) {
        return FALSE;
    }
    // Raised only once the document has loaded, so the failure return above needs no matching
    // decrement.
    ++m_nIndexDepth;
    const DuiXmlNode root = document.Child(L"root");
    for (DuiXmlNode entry = root.Child(L"res"); entry.IsValid(); entry = entry.NextSibling(L"res")) {
        ReadIndexEntry(entry);
    }
    --m_nIndexDepth;
    return TRUE;
}

void DuiSystem::ReadIndexEntry(const DuiXmlNode& entry) {
    const CString type = entry.Attribute(L"type").Value();
    const CString version = entry.Attribute(L"version").Value();
    if (!version.IsEmpty() && !duiexternal::IsFeatureKeyEnabled(version)) {
        return;
    }
    const auto attribute = [&entry](const wchar_t* name) { return CString(entry.Attribute(name).Value()); };
    if (type == L"res") {
        const CString lang = attribute(L"lang");
        if (lang.IsEmpty() || lang == GetLanguage()) {
            const CString file = attribute(L"file");
            LoadResourceXml(m_resourceZip.IsOpen() ? file : GetExePath() + file, m_strStyle);
        }
    } else if (type == L"api") {
        const CString name = attribute(L"name");
        const CString file = attribute(L"file");
        // Only the names IsApiLibraryName accepts are kept for GetApiLibraryPath, while the
        // callback also hears of the others.
        if (IsApiLibraryName(name)) {
            ApiLibraryPaths()[name] = file;
        }
        if (m_pLoadCallback) {
            m_pLoadCallback->OnLoadValue(name, file);
        }
    } else if (type == L"cfg") {
        const CString name = attribute(L"name");
        const CString value = attribute(L"value");
        m_mapConfig[name] = value;
        // Applies only while no style is set: one passed in by the caller, or formed by an earlier
        // "dpiAware" entry, stays.
        if (m_strStyle.IsEmpty() && name == L"defaultStyle") {
            m_strStyle = value;
        }
        // The value has to be stored before this call, because InitDpiMode fetches it through
        // GetConfig instead of taking it as an argument.
        if (name == L"dpiAware") {
            InitDpiMode(_wtoi(attribute(L"dpix")), _wtoi(attribute(L"dpiy")));
        }
    } else if (type == L"style") {
        m_mapStyle[attribute(L"name")] = attribute(L"value");
    } else if (type == L"xml" || type == L"img") {
        const CString style = attribute(L"style");
        // A styled entry must follow the unstyled one of the same name to override it; in the
        // reverse order the unstyled file replaces it.
        if (style.IsEmpty() || style == m_strStyle) {
            (type == L"xml" ? m_mapXml : m_mapSkin)[attribute(L"name")] = attribute(L"file");
        }
    } else if (type == L"str") {
        const CString lang = attribute(L"lang");
        const CString style = attribute(L"style");
        if ((lang.IsEmpty() || lang == GetLanguage()) && (style.IsEmpty() || style == m_strStyle)) {
            const CString name = attribute(L"name");
            // Tested before the assignment below, which would make the name look known already; a
            // string defined twice is thus listed once.
            if (name.Find(L'[') >= 0 && m_mapString.find(name) == m_mapString.end()) {
                m_vecBracketStringNames.push_back(name);
            }
            m_mapString[name] = attribute(L"value");
        }
    } else if (type == L"font") {
        ReadFontEntry(entry);
    }
}

void DuiSystem::ReadFontEntry(const DuiXmlNode& entry) {
    const auto attribute = [&entry](const wchar_t* name) { return CString(entry.Attribute(name).Value()); };
    DuiFontInfo font;
    font.strName = attribute(L"name");
    font.strFont = GetDefaultFont(attribute(L"font"));
    font.nSize = _wtoi(attribute(L"size"));
    DpiScale(font.nSize);
    const std::pair<const wchar_t*, int> styles[] = {
        {L"bold", 1}, {L"italic", 2}, {L"underline", 4}, {L"strikeout", 8}};
    // The flags combine: bold with underline gives 1 | 4 = 5.
    for (const auto& [name, flag] : styles) {
        if (attribute(name) == L"true") {
            font.nStyle |= flag;
        }
    }
    font.strOS = attribute(L"os");
    // A font name may be listed once per system; entries for other systems are dropped here, so
    // they cannot overwrite the fitting one.
    if (font.strOS.IsEmpty() || OsListMatches(font.strOS, GetOSName())) {
        m_mapFont[font.strName] = font;
    }
}

void DuiSystem::InitDpiMode(int dpix, int dpiy) {
    m_nDpiAwareType = _wtoi(GetConfig(L"dpiAware"));
    // Mode 1 only declares the process DPI aware, mode 2 also sets up scaling, and mode 3 also
    // derives the style from the DPI. Other values change nothing further.
    if (m_nDpiAwareType < 1 || m_nDpiAwareType > 3) {
        return;
    }
    // Windows reports 96 DPI to a process that is not DPI aware, so this comes before the DPI is
    // set up.
    SetProcessDpiAware();
    if (m_nDpiAwareType == 1) {
        return;
    }
    InitDpi(dpix, dpiy);
    if (m_nDpiAwareType == 3) {
        int dpiX = 0;
        int dpiY = 0;
        GetDpi(dpiX, dpiY);
        if (m_strStyle.IsEmpty()) {
            m_strStyle = L"default";
        }
        // An empty style at 144 DPI becomes "default2x", and below 120 plain "default". Entries
        // read from here on are matched against the result.
        m_strStyle += DpiStyleSuffix(dpiX);
    }
}

const BYTE* DuiSystem::ReadZipFile(const CString& path, UINT& size) {
    size = 0;
    if (!m_resourceZip.IsOpen()) {
        return nullptr;
    }
    CString memberPath = path;
    memberPath.Replace(L'\\', L'/');
    // Formed after the slashes are unified, so both spellings of a path share one cached member.
    const CString key = DuiResourceZip::MemberKey(memberPath);
    const auto cached = m_mapZipFiles.find(key);
    if (cached != m_mapZipFiles.end()) {
        size = static_cast<UINT>(cached->second.size() - 1);
        return cached->second.data();
    }
    DuiResourceZip::Member member;
    if (!m_resourceZip.Find(memberPath, member)) {
        LogEvent(DuiLogger::LevelError, L"Load zip file %s failed, not found file", memberPath);
        return nullptr;
    }
    // Set before the checks below, so a null return can come with a non-zero size: callers must
    // test the pointer. The clamp keeps a 64-bit size from wrapping in the UINT.
    size = static_cast<UINT>(std::min<std::uint64_t>(member.size, 0xFFFFFFFFu));
    if (member.size == 0) {
        LogEvent(DuiLogger::LevelError, L"Load zip file %s failed, file is empty", memberPath);
        return nullptr;
    }
    if (member.size > kMaxZipMember) {
        LogEvent(DuiLogger::LevelError, L"Load zip file %s failed, file too large", memberPath);
        return nullptr;
    }
    // The extra zero byte ends the data for use as a byte string; it is not part of the reported
    // size, hence the "- 1" on a cache hit.
    std::vector<BYTE> buffer(static_cast<std::size_t>(member.size) + 1, 0);
    if (m_resourceZip.Unzip(member, buffer.data(), static_cast<std::size_t>(member.size)) != 0) {
        LogEvent(DuiLogger::LevelError, L"Load zip file %s failed, could not unzip file", memberPath);
        return nullptr;
    }
    // The cache takes over the buffer, and the returned pointer stays good until ClearTables
    // empties the map.
    const auto stored = m_mapZipFiles.emplace(key, std::move(buffer)).first;
    return stored->second.data();
}

// Asks the open package alone; loose files, which LoadIndexDocument prefers, do not count.
BOOL DuiSystem::IsZipMember(const CString& path) const {
    return m_resourceZip.IsOpen() && m_resourceZip.Contains(path);
}
