// Name lookups into the tables of the resource index, string substitution,
// the language, OS and default-font rules, and the loaders that look for a
// file on disk before the package zip.

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/centres/ColorCenter.h"
#include "platform/file/BoundedFile.h"
#include "platform/file/FileSystem.h"
#include "platform/file/Path.h"
#include "platform/string/Encoding.h"
#include "ui/toolkit/DuiExternal.h"
#include "ui/toolkit/DuiImageLoad.h"
#include "ui/toolkit/DuiResourceMisses.h"
#include "ui/toolkit/DuiSharedFileResults.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiSystemInternal.h"
#include "ui/toolkit/DuiXmlDocument.h"
#include "ui/toolkit/DuiXmlInclude.h"

namespace {

// Bounds of the string substitution: a string that refers to itself, or a
// ring of strings, would otherwise be replaced without end.
constexpr int kMaxSubstitutions = 64;
// A result of exactly 65536 characters still passes, since ParseDuiString stops only above it.
constexpr int kMaxSubstitutedLength = 65536;

// The length of the text once every reference is replaced by the value,
// counted before replacing: one replacement of a value that holds many
// references to itself would otherwise multiply the text at once.
std::int64_t SubstitutedLength(const CString& text, const CString& reference, const CString& value) {
    // Counted in 64 bits, because the count times the growth of one replacement can pass the range
    // of an int before the limit is checked.
    std::int64_t count = 0;
    // The search goes on behind the whole match, so matches never overlap. The caller's reference
    // holds at least its two brackets, so the position moves forward each time.
    for (int at = text.Find(reference); at >= 0; at = text.Find(reference, at + reference.GetLength())) {
        ++count;
    }
    // For "[A][A]" and a value of 10 characters this gives 6 + 2 * (10 - 3) = 20. A value shorter
    // than its reference makes the sum smaller than the text.
    return text.GetLength() + count * (std::int64_t{value.GetLength()} - reference.GetLength());
}

// The last "[" before `end`, or -1.
int LastOpenBefore(const CString& text, int end) {
    // With `end` at 0 the loop does not run and the answer is -1.
    for (int at = end - 1; at >= 0; --at) {
        if (text[at] == L'[') {
            return at;
        }
    }
    return -1;
}

// A missing name and a name mapped to an empty value give the same empty answer. Callers that must
// tell them apart search the table themselves, as GetString does.
CString TableValue(const std::map<CString, CString>& table, const CString& name) {
    const auto found = table.find(name);
    return found != table.end() ? found->second : CString();
}

// Whether a bracketed text reads as a string name ("APP_NAME"), not as other
// text in brackets ("[1]", "[公告]").
bool LooksLikeStringName(const CString& name) {
    // The answer only decides whether ParseDuiString records a miss; the bracketed text stays in
    // place either way.
    if (name.IsEmpty()) {
        return false;
    }
    const auto letter = [](wchar_t c) {
        return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_';
    };
    // Digits and dots are accepted only after the first character: "TIP.2" passes, "2.TIP" does
    // not.
    if (!letter(name[0])) {
        return false;
    }
    for (int i = 0; i < name.GetLength(); ++i) {
        const wchar_t c = name[i];
        if (!letter(c) && !(c >= L'0' && c <= L'9') && c != L'.') {
            return false;
        }
    }
    return true;
}

// The lock guards both fields. `count` goes on rising once `kept` is full, so the two can differ.
struct MissRecord {
    std::mutex lock;
    std::vector<duimisses::Miss> kept;
    std::size_t count = 0;
};

// Built on first use, which the language makes safe between threads and independent of the order
// in which static objects are set up.
MissRecord& Misses() {
    static MissRecord record;
    return record;
}

}  // namespace

namespace duimisses {

// The same name is recorded again each time it is missed. Past kMaxKept only the count grows,
// which bounds the memory a repeated miss can take.
void Record(Kind kind, const CString& name) {
    MissRecord& record = Misses();
    const std::lock_guard<std::mutex> hold(record.lock);
    ++record.count;
    if (record.kept.size() < kMaxKept) {
        record.kept.push_back(Miss{kind, name});
    }
}

// The list is emptied and the count reset under one lock, so a miss recorded by another thread
// meanwhile falls wholly into this batch or wholly into the next.
std::vector<Miss> Take() {
    MissRecord& record = Misses();
    const std::lock_guard<std::mutex> hold(record.lock);
    std::vector<Miss> taken;
    taken.swap(record.kept);
    record.count = 0;
    return taken;
}

// Counts the misses since the last Take, including those too many to be kept.
std::size_t Count() {
    MissRecord& record = Misses();
    const std::lock_guard<std::mutex> hold(record.lock);
    return record.count;
}

}  // namespace duimisses

// Unlike a skin, string or font lookup, a missing configuration name leaves no miss behind.
CString DuiSystem::GetConfig(const CString& name) const {
    return TableValue(m_mapConfig, name);
}

// A value without the "skin:" prefix is handed back as it is and counts as resolved, even when
// empty. With the prefix, success means that the skin table names a file; otherwise `reference`
// ends up empty.
bool DuiSystem::ResolveImageReference(const CString& value, CString& reference) {
    if (value.Left(5) != L"skin:") {
        reference = value;
        return true;
    }
    reference = Instance()->GetSkin(value);
    return !reference.IsEmpty();
}

// Takes the name with or without its prefix: "skin:close" and "close" both look up "close". A bare
// "skin:" leaves an empty key, which gives an empty answer and no miss.
CString DuiSystem::GetSkin(const CString& name) const {
    const CString key = name.Left(5) == L"skin:" ? name.Mid(5) : name;
    CString file = TableValue(m_mapSkin, key);
    // An entry whose file is empty counts as a miss too, since there is no picture to show for it.
    if (file.IsEmpty() && !key.IsEmpty()) {
        duimisses::Record(duimisses::Kind::Image, key);
    }
    return file;
}

// A plain lookup that records no miss; an unknown name comes back empty.
CString DuiSystem::GetXmlFile(const CString& name) const {
    return TableValue(m_mapXml, name);
}

// The table keeps the raw text and references are replaced in a copy at each call. An empty name
// is answered with an empty text and not recorded as a miss.
CString DuiSystem::GetString(const CString& name) const {
    const auto found = m_mapString.find(name);
    if (found == m_mapString.end()) {
        if (!name.IsEmpty()) {
            duimisses::Record(duimisses::Kind::String, name);
        }
        return CString();
    }
    CString text = found->second;
    ParseDuiString(text);
    return text;
}

// Picks the "[" that starts the reference ending at `close`. Normally that is the last one, but a
// name may itself hold a "[". For "[A[B]", with open 0, lastOpen 2 and close 4, the answer is 0 if
// "A[B" is among the bracket names, and otherwise 2, which makes the name "B".
int DuiSystem::NextStringReference(const CString& text, int open, int close, int lastOpen) const {
    if (open >= lastOpen) {
        return open;
    }
    // Between `open` and the last "[" before the "]", every name holds a "["
    // and names a string only when the table has such a name.
    int first = lastOpen;
    // The leftmost match is kept, so the longest fitting name wins whatever the order of the list.
    for (const CString& name : m_vecBracketStringNames) {
        // Where the "[" would stand if this name ended right before the "]". A name longer than
        // the text before it gives a negative position, which the comparison with `open` rejects
        // before the text is read there.
        const int at = close - name.GetLength() - 1;
        if (at >= open && at < first && text[at] == L'[' &&
            std::wstring_view(text.GetString() + at + 1, static_cast<size_t>(name.GetLength())) ==
                std::wstring_view(name.GetString(), static_cast<size_t>(name.GetLength()))) {
            first = at;
        }
    }
    return first;
}

// A cheap test that spares most plain texts the copy and the loop of ParseDuiString. It looks at
// the first "]" and the first "[" only, the same "]" at which the loop would end its first name.
bool DuiSystem::MayReferToStrings(const CString& text) {
    const int close = text.Find(L']');
    // The shortest reference, "[a]", has its "]" at position 2.
    if (close < 2) {
        return false;
    }
    const int open = text.Find(L'[');
    return open >= 0 && open + 1 < close;
}

// Replaces "[NAME]" by the table's text, working on a copy that is written back at the end. With A
// as "x[B]" and B as "y", "[A]!" becomes "x[B]!" and then "xy!".
void DuiSystem::ParseDuiString(CString& text) const {
    // The name of a reference ends at the first "]" of the whole text, so
    // after a reference to a missing name the later references stay as they
    // are; references inside a replaced value are replaced in turn. That "]"
    // and the last "[" before it only move when the text changes.
    if (!MayReferToStrings(text)) {
        return;
    }
    CString work = text;
    int substitutions = 0;
    int close = work.Find(L']');
    int lastOpen = close > 0 ? LastOpenBefore(work, close) : -1;
    for (int open = work.Find(L'['); open >= 0; open = work.Find(L'[', open + 1)) {
        // This also ends the loop at an empty pair "[]" and when no "]" is left, as `close` is
        // then -1.
        if (close <= open + 1) {
            break;  // every later "[" lies past the "]" too
        }
        // `open` may jump forward here, and the loop goes on from the new place: in "[see [APP]"
        // it moves from 0 to 5, and the first bracket stays as plain text.
        open = NextStringReference(work, open, close, lastOpen);
        const CString name = work.Mid(open + 1, close - open - 1);
        const auto found = m_mapString.find(name);
        if (found == m_mapString.end()) {
            // Ordinary bracketed text such as "[1]" is left out of the misses, so that they list
            // only what looks like a forgotten string.
            if (LooksLikeStringName(name)) {
                duimisses::Record(duimisses::Kind::String, name);
            }
            continue;
        }
        const CString reference = L"[" + name + L"]";
        // The 64th substitution is still made and the 65th is refused. Both bounds are tested
        // before replacing, so on a stop the text keeps what was replaced so far, with the current
        // reference still in brackets.
        if (++substitutions > kMaxSubstitutions ||
            SubstitutedLength(work, reference, found->second) > kMaxSubstitutedLength) {
            LogEvent(DuiLogger::LevelError,
                     L"DuiSystem::ParseDuiString stopped at [%s], too many string references", name);
            break;
        }
        // All occurrences are replaced at once and count as one substitution. Nothing before
        // `open` changes, because the first "]" of the text ended this very reference, so `open`
        // remains a valid place to go on from.
        work.Replace(reference, found->second);
        // Both positions belong to the text before the replacement and must be found anew.
        close = work.Find(L']');
        lastOpen = close > 0 ? LastOpenBefore(work, close) : -1;
    }
    text = work;
}

// On FALSE `fontInfo` is left untouched, so the caller's earlier values remain.
BOOL DuiSystem::GetFontInfo(const CString& name, DuiFontInfo& fontInfo) const {
    const auto found = m_mapFont.find(name);
    if (found == m_mapFont.end()) {
        if (!name.IsEmpty()) {
            duimisses::Record(duimisses::Kind::Font, name);
        }
        return FALSE;
    }
    fontInfo = found->second;
    return TRUE;
}

// An empty face depends on the language: the general face for zh-tw, "Segoe UI" otherwise.
// "general" gives the general face in any language, and other names pass through unchanged.
CString DuiSystem::GetDefaultFont(const CString& face) {
    if (face == L"general") {
        return duiexternal::GeneralFontFace();
    }
    if (face.IsEmpty()) {
        return GetLanguage() == L"zh-tw" ? duiexternal::GeneralFontFace() : CString(L"Segoe UI");
    }
    return face;
}

CString DuiSystem::GetLanguage() {
    LANGID language = Instance()->GetLanguageId();
    // Zero means that no language was set, and the system's own is asked for instead.
    if (language == 0) {
        language = duiexternal::SystemUiLanguage();
    }
    // Three identifiers share one name, so resources and the default font treat them alike.
    // Identifiers not listed here or below end as en-us, which keeps the answer from ever being
    // empty.
    if (language == 1028 || language == 3076 || language == 4100) {
        return L"zh-tw";
    }
    if (language == 2052) {
        return L"zh-cn";
    }
    return L"en-us";
}

// Gives an empty name for a version it does not know. Platform 2 with 6.1 gives "win7"; 6.3 or
// 10.0 gives nothing.
CString DuiSystem::OsNameForVersion(DWORD platformId, DWORD major, DWORD minor) {
    constexpr DWORD kWindows9x = 1;
    constexpr DWORD kWindowsNt = 2;
    if (platformId == kWindows9x && major == 4) {
        if (minor == 0) {
            return L"win95";
        }
        if (minor == 10) {
            return L"win98";
        }
        if (minor == 90) {
            return L"winme";
        }
        return CString();
    }
    // Platform 1 with a major version other than 4 also arrives here and gets no name.
    if (platformId != kWindowsNt) {
        return CString();
    }
    // The minor version plays no part for these; from 5 on, both numbers must match a row of the
    // table.
    if (major <= 4) {
        return L"winnt";
    }
    static const struct {
        DWORD major;
        DWORD minor;
        const wchar_t* name;
    } releases[] = {{5, 0, L"win2000"}, {5, 1, L"winxp"}, {5, 2, L"win2003"},
                    {6, 0, L"vista"},   {6, 1, L"win7"},  {6, 2, L"win8"}};
    for (const auto& release : releases) {
        if (release.major == major && release.minor == minor) {
            return release.name;
        }
    }
    return CString();
}

CString DuiSystem::GetOSName() const {
    DWORD platformId = 0;
    DWORD major = 0;
    DWORD minor = 0;
    if (!duiexternal::SystemVersion(platformId, major, minor)) {
        return CString();
    }
    return OsNameForVersion(platformId, major, minor);
}

// The answer is one of three things: layout text given inline, a file from the layout table (empty
// if the name is unknown), or a reference with a prefix. "main.xml" becomes "xml:main.xml", whose
// prefix LocateXmlFile takes off again.
CString DuiSystem::ResolveDialogXml(const CString& reference) const {
    if (reference.Left(5) == L"<?xml") {
        return reference;
    }
    if (reference.Find(L".xml") < 0) {
        return GetXmlFile(reference);
    }
    // A colon means that the reference already carries a prefix or a drive, so none is added.
    if (reference.Find(L':') >= 0) {
        return reference;
    }
    return L"xml:" + reference;
}

// Answers with either `diskPath` or `member` set, or with neither when nothing was found. `file`
// is filled in all cases, as LoadXmlFile names it in its log.
DuiSystem::XmlFileSource DuiSystem::LocateXmlFile(const CString& name) const {
    XmlFileSource source;
    const CString layout = name.Left(4) == L"xml:" ? name.Mid(4) : name;
    source.file = layout;
    if (layout.Find(L".xml") < 0) {
        const auto mapped = m_mapXml.find(layout);
        if (mapped != m_mapXml.end()) {
            source.file = mapped->second;
        }
    }
    const CString exePath = GetExePath();
    // Disk comes before the package, so a file beside the program takes the place of the packaged
    // one. The parts are joined without a separator, so the program's path has to end in one.
    for (const CString& candidate : {exePath + source.file, exePath + L"xml\\" + source.file}) {
        if (IsFile(candidate)) {
            source.diskPath = candidate;
            return source;
        }
    }
    if (IsAbsolute(source.file) && IsFile(source.file)) {
        source.diskPath = source.file;
        return source;
    }
    if (m_resourceZip.IsOpen()) {
        // The name is tried as given first, then under "xml\". The member is set only if the
        // package holds it, so an empty member later means not found.
        const CString member = IsZipMember(source.file) ? source.file : L"xml\\" + source.file;
        if (IsZipMember(member)) {
            source.member = member;
        }
    }
    return source;
}

namespace {

// Parsed layout files, shared by every control, dialog and menu that names
// one: 16 MB, far above every layout of the program together (about 100 KB
// of files), so that only layouts of unusual size are parsed again.
constexpr std::size_t kMaxKeptLayoutBytes = std::size_t{16} << 20;

// A parsed layout file and the heap its tree takes (its text and its nodes:
// for dense elements many times the file's bytes).
struct ParsedLayoutFile {
    // Owned together with its size; LoadXmlFile hands out pointers to the tree that keep this
    // whole object alive.
    pugi::xml_document tree;
    std::size_t bytes = 0;
};

using SharedLayoutTree = CDuiSharedFileResults<ParsedLayoutFile>;

SharedLayoutTree& SharedLayouts() {
    static SharedLayoutTree layouts(kMaxKeptLayoutBytes);
    return layouts;
}

// The parsed tree, or none when the text does not parse.
SharedLayoutTree::Made ParsedLayout(const void* bytes, std::size_t length, int encoding) {
    // ParseBytes reports the heap taken through its last argument; the object's own size is added
    // afterwards.
    auto parsed = std::make_shared<ParsedLayoutFile>();
    if (!DuiXmlDocument::ParseBytes(parsed->tree, bytes, length, encoding, parsed->bytes)) {
        return SharedLayoutTree::Made{};
    }
    parsed->bytes += sizeof(ParsedLayoutFile);
    // Read before the return, because the pointer is moved from there and could no longer be
    // followed.
    const std::size_t charged = parsed->bytes;
    return SharedLayoutTree::Made{std::move(parsed), charged};
}

// Files read whole for their bytes (a rich edit's text), read once per
// version of the file: 16 MB.
constexpr std::size_t kMaxKeptFileBytes = std::size_t{16} << 20;

using SharedBytes = CDuiSharedFileResults<std::vector<BYTE>>;

// Kept apart from the parsed layouts, with a limit of its own, so that file texts and layouts do
// not compete for the same room.
SharedBytes& SharedFileBytes() {
    static SharedBytes files(kMaxKeptFileBytes);
    return files;
}

}  // namespace

// Finds the layout, gets its tree from the shared store or parses it there, and lets the document
// refer to that tree. A file that is refused or not found leaves the document as it was; one that
// gives no tree clears it.
BOOL DuiSystem::LoadXmlFile(DuiXmlDocument& document, const CString& name) {
    const XmlFileSource source = LocateXmlFile(name);
    const CString& file = source.file;
    std::shared_ptr<const ParsedLayoutFile> parsed;
    if (!source.diskPath.IsEmpty()) {
        if (!IsReadableDiskFile(L"DuiSystem::LoadXmlFile", source.diskPath)) {
            return FALSE;
        }
        platform::FileReadResult read = platform::FileReadResult::Read;
        parsed = SharedLayouts().FromFile(
            source.diskPath,
            [](const BYTE* bytes, std::size_t length) {
                return ParsedLayout(bytes, length, pugi::encoding_auto);
            },
            read);
    } else {
        if (!m_resourceZip.IsOpen()) {
            LogEvent(DuiLogger::LevelError, L"DuiSystem::LoadXmlFile %s failed, not found xml file", file);
            return FALSE;
        }
        UINT size = 0;
        const BYTE* bytes = source.member.IsEmpty() ? nullptr : ReadZipFile(source.member, size);
        if (!bytes) {
            LogEvent(DuiLogger::LevelError, L"DuiSystem::LoadXmlFile %s failed, not found xml in zip file",
                     file);
            return FALSE;
        }
        // The package's generation goes with the member name, since the name alone would not tell
        // members of two packages apart. Packaged text is always read as UTF-8, while for a disk
        // file the parser detects the encoding.
        parsed = SharedLayouts().FromPackage(
            source.member, m_resourceZip.Generation(), bytes, size, [](const BYTE* data, std::size_t length) {
                const std::wstring text =
                    platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), length));
                // Parsed up to its first zero, as any wide text.
                return ParsedLayout(text.c_str(), std::wcslen(text.c_str()) * sizeof(wchar_t),
                                    pugi::encoding_wchar);
            });
    }
    if (!parsed) {
        document.LoadShared(nullptr);
        return FALSE;
    }
    // This pointer aims at the tree but shares ownership of the whole ParsedLayoutFile, so the
    // tree cannot be freed while a document uses it.
    std::shared_ptr<const pugi::xml_document> tree(parsed, &parsed->tree);
    // Must come before the next line, which moves the pointer away.
    CDuiXmlLoad::Hold(tree, parsed->bytes);
    document.LoadShared(std::move(tree));
    return TRUE;
}

// On success exactly one source is set: `diskPath` for a file on disk, or `memory` with its size
// for a package member. Callers choose their branch by whether `memory` is null. The outputs are
// reset first, so nothing from an earlier call remains.
bool DuiSystem::LocateResourceFile(const CString& name, CString& diskPath, const BYTE*& memory,
                                   UINT& memorySize, platform::JudgedPath* judged) {
    diskPath.Empty();
    memory = nullptr;
    memorySize = 0;
    if (judged != nullptr) {
        *judged = platform::JudgedPath{};
    }
    CString beside = GetExePath() + name;
    if (IsFile(beside, judged)) {
        diskPath = std::move(beside);
        return true;
    }
    if (IsAbsolute(name) && IsFile(name, judged)) {
        diskPath = name;
        return true;
    }
    if (!m_resourceZip.IsOpen()) {
        return false;
    }
    // "a.png" is looked for as "skins\a.png" unless the package has a member of the plain name.
    // TakeThemedPackagePicture builds the name by the same rule and must stay in step with it.
    const CString member = IsZipMember(name) ? name : L"skins\\" + name;
    memory = IsZipMember(member) ? ReadZipFile(member, memorySize) : nullptr;
    return memory != nullptr;
}

// Called after a failed search to explain one case: the name exists on disk but is no regular
// file, such as a folder. A name that is simply absent is not logged here.
void DuiSystem::LogUnreadableName(const wchar_t* reader, const CString& name) {
    if (name.IsEmpty()) {
        return;
    }
    // The same two disk places that LocateResourceFile tries; the empty text stands for "no second
    // place".
    for (const CString& candidate : {GetExePath() + name, IsAbsolute(name) ? name : CString()}) {
        if (candidate.IsEmpty()) {
            continue;
        }
        platform::FileIdentity identity;
        const platform::FileReadResult judged = platform::StatBoundedFile(
            platform::ResolvePath(candidate), platform::kMaxReadFileBytes, identity);
        if (judged == platform::FileReadResult::NotRegular) {
            LogFileRefusal(reader, candidate, judged);
            return;
        }
    }
}

// Gives the caller a private copy of the shared bytes that it may change. One zero byte follows
// the data and is not counted in `size`, so even an empty file yields a valid buffer.
BOOL DuiSystem::LoadFileData(const CString& name, std::unique_ptr<BYTE[]>& data, UINT& size) {
    data.reset();
    size = 0;
    std::shared_ptr<const std::vector<BYTE>> shared;
    if (!LoadFileData(name, shared)) {
        return FALSE;
    }
    const UINT sharedSize = static_cast<UINT>(shared->size());
    data.reset(new BYTE[sharedSize + 1]);
    // An empty vector may have a null data pointer, which memcpy must not be given even for a
    // length of 0.
    if (sharedSize > 0) {
        std::memcpy(data.get(), shared->data(), sharedSize);
    }
    data[sharedSize] = 0;
    size = sharedSize;
    return TRUE;
}

BOOL DuiSystem::LoadFileData(const CString& name, std::shared_ptr<const std::vector<BYTE>>& data) {
    data.reset();
    CString diskPath;
    const BYTE* memory = nullptr;
    UINT memorySize = 0;
    if (!LocateResourceFile(name, diskPath, memory, memorySize)) {
        LogUnreadableName(L"DuiSystem::LoadFileData", name);
        return FALSE;
    }
    if (memory) {
        // Bytes from the package are copied afresh at each call; only disk files go through the
        // shared store.
        data = std::make_shared<const std::vector<BYTE>>(memory, memory + memorySize);
        return TRUE;
    }
    // A disk file's bytes are read once per version of the file.
    platform::FileReadResult read = platform::FileReadResult::Read;
    data = SharedFileBytes().FromFile(
        diskPath,
        [](const BYTE* bytes, std::size_t length) {
            return SharedBytes::Made{std::make_shared<const std::vector<BYTE>>(bytes, bytes + length),
                                     length};
        },
        read);
    // Both are checked, so that success always comes with data. A failure is logged with the
    // reader's result.
    if (read != platform::FileReadResult::Read || !data) {
        LogFileRefusal(L"DuiSystem::LoadFileData", diskPath, read);
        data.reset();
        return FALSE;
    }
    return TRUE;
}

// Finds the data without reading a disk file's contents. `package` is the generation for a package
// member and 0 for a disk file. If the disk file is refused, `diskPath` stays set, so callers must
// go by the return value.
BOOL DuiSystem::LocateFileData(const CString& name, CString& diskPath, const BYTE*& memory, UINT& size,
                               std::uint64_t& package) {
    package = 0;
    if (!LocateResourceFile(name, diskPath, memory, size)) {
        LogUnreadableName(L"DuiSystem::LoadFileData", name);
        return FALSE;
    }
    if (memory) {
        package = m_resourceZip.Generation();
        return TRUE;
    }
    return IsReadableDiskFile(L"DuiSystem::LoadFileData", diskPath) ? TRUE : FALSE;
}

namespace {

// A picture of the package follows the theme as one on disk does: under the
// light theme "skins\" is read from "skins_Light\". A package without the
// light picture shows the standard one (the bytes stay as found). Answers
// the member whose bytes are taken.
CString TakeThemedPackagePicture(DuiSystem& ui, const CString& name, const BYTE*& memory, UINT& memorySize) {
    const CString member = ui.IsZipMember(name) ? name : L"skins\\" + name;
    CString themed = member;
    GetColorCenter().ApplyThemeToPath(themed);
    // An unchanged path means that the theme has no other picture for this name, and the bytes
    // already found are right.
    if (themed == member) {
        return member;
    }
    UINT themedSize = 0;
    const BYTE* themedBytes = ui.IsZipMember(themed) ? ui.ReadZipFile(themed, themedSize) : nullptr;
    // The missing themed picture is recorded, yet the caller's bytes stay as they are and the
    // standard member is answered.
    if (!themedBytes) {
        duimisses::Record(duimisses::Kind::Image, themed);
        return member;
    }
    // Bytes, size and the answered member change together, because LoadLocatedPicture shares the
    // decoded copy under that member's name.
    memory = themedBytes;
    memorySize = themedSize;
    return themed;
}

}  // namespace

// Judges the file by its status alone, without reading it. A refusal is logged under the name of
// the calling reader, so callers only need to return.
bool DuiSystem::IsReadableDiskFile(const wchar_t* reader, const CString& path) {
    platform::FileIdentity identity;
    const platform::FileReadResult judged =
        platform::StatBoundedFile(platform::ResolvePath(path), platform::kMaxReadFileBytes, identity);
    if (judged != platform::FileReadResult::Read) {
        LogFileRefusal(reader, path, judged);
        return false;
    }
    return true;
}

BOOL DuiSystem::LoadBitmapFile(const CString& name, CBitmap& bitmap, SIZE& size) {
    CString diskPath;
    const BYTE* memory = nullptr;
    UINT memorySize = 0;
    if (!LocateResourceFile(name, diskPath, memory, memorySize)) {
        return FALSE;
    }
    if (memory) {
        // The answered member is not needed here, as the bitmap is decoded for this caller and not
        // shared.
        TakeThemedPackagePicture(*this, name, memory, memorySize);
        return LoadBitmapFromMemory(memory, memorySize, bitmap, size);
    }
    return IsReadableDiskFile(L"DuiSystem::LoadBitmapFile", diskPath)
               ? LoadBitmapFromFile(diskPath, bitmap, size)
               : FALSE;
}

// The icon is null after any failure to find the file or a refusal. Package icons are used as
// found, without the theme step that pictures get.
BOOL DuiSystem::LoadIconFile(const CString& name, HICON& icon) {
    icon = nullptr;
    CString diskPath;
    const BYTE* memory = nullptr;
    UINT memorySize = 0;
    if (!LocateResourceFile(name, diskPath, memory, memorySize)) {
        return FALSE;
    }
    if (memory) {
        return LoadIconFromMemory(memory, memorySize, icon);
    }
    return IsReadableDiskFile(L"DuiSystem::LoadIconFile", diskPath) ? LoadIconFromFile(diskPath, icon)
                                                                    : FALSE;
}

// The BOOL has no effect. A picture that is not found is recorded as a miss, and the log is told
// if the name turns out to be something other than a regular file.
BOOL DuiSystem::LoadImageFile(const CString& name, BOOL, Gdiplus::Image*& image) {
    image = nullptr;
    CString diskPath;
    const BYTE* memory = nullptr;
    UINT memorySize = 0;
    platform::JudgedPath judged;
    if (!LocateResourceFile(name, diskPath, memory, memorySize, &judged)) {
        if (!name.IsEmpty()) {
            duimisses::Record(duimisses::Kind::Image, name);
        }
        LogUnreadableName(L"DuiSystem::LoadImageFile", name);
        return FALSE;
    }
    return LoadLocatedPicture(name, diskPath, judged, memory, memorySize, true, L"DuiSystem::LoadImageFile",
                              image);
}

// Differs from LoadImageFile in two ways: a picture not found is neither recorded nor logged, and
// a disk file is loaded through LoadSharedImageFromNamedFile. A package picture still follows the
// theme.
BOOL DuiSystem::LoadSharedPictureFile(const CString& name, Gdiplus::Image*& image) {
    image = nullptr;
    CString diskPath;
    const BYTE* memory = nullptr;
    UINT memorySize = 0;
    platform::JudgedPath judged;
    if (!LocateResourceFile(name, diskPath, memory, memorySize, &judged)) {
        return FALSE;
    }
    return LoadLocatedPicture(name, diskPath, judged, memory, memorySize, false,
                              L"DuiSystem::LoadSharedPictureFile", image);
}

BOOL DuiSystem::LoadLocatedPicture(const CString& name, const CString& diskPath,
                                   const platform::JudgedPath& judged, const BYTE* memory, UINT memorySize,
                                   bool themed, const wchar_t* reader, Gdiplus::Image*& image) {
    // Every user naming the picture shares one decoded copy.
    if (memory) {
        // `memory` and `memorySize` are this method's own copies, so switching them to the themed
        // bytes does not reach the caller.
        const CString member = TakeThemedPackagePicture(*this, name, memory, memorySize);
        return LoadSharedPackageImage(member, m_resourceZip.Generation(), memory, memorySize, image);
    }
    platform::FileReadResult read = platform::FileReadResult::Read;
    // `judged` carries what the search already learnt about the file; `themed` matters only in
    // this disk branch.
    const BOOL loaded = themed ? LoadSharedImageFromFile(diskPath, image, &read, &judged)
                               : LoadSharedImageFromNamedFile(diskPath, image, &read, &judged);
    if (loaded) {
        return TRUE;
    }
    // Only a failed read is logged here. A file that was read but gave no picture returns FALSE
    // without an entry from this method.
    if (read != platform::FileReadResult::Read) {
        LogFileRefusal(reader, diskPath, read);
    }
    return FALSE;
}
