/*
 * Holds an INI file as its original bytes plus a list of lines, each pointing into those bytes or,
 * once changed, at a text of its own, so the content of untouched lines is written back byte for
 * byte. Parse cuts the lines and BuildIndex notes the sections and the hashes of section and key
 * names. Lookups go through the sorted hashes to candidate lines, which are decoded and compared
 * by name. Edits change the line list first and then, where lines moved, the index: an insertion
 * adjusts it, a deletion rebuilds it. Pointers from FindSection hold only until the index changes.
 */
#include "platform/profile/IniDocument.h"

#include <algorithm>
#include <array>

#include "platform/file/Path.h"
#include "platform/string/Encoding.h"

namespace platform {
namespace {

thread_local std::uint64_t t_linesClassified = 0;

std::wstring_view Trim(std::wstring_view text) {
    return TrimIniBlanks(text);
}

// FNV-1a over the name as EqualNoCase compares it; equal hashes are told
// apart by the names themselves.
std::uint32_t FoldedHash(std::wstring_view name) {
    std::uint32_t hash = 2166136261u;
    for (const wchar_t c : name) {
        hash ^= static_cast<std::uint32_t>(FoldCase(c));
        hash *= 16777619u;
    }
    return hash;
}

// The same hash over ASCII bytes, folded as FoldCase folds them.
std::uint32_t FoldedHash(std::string_view name) {
    // Names hashed here while indexing are looked up through the wide overload, so both must fold
    // and mix alike; a difference would hide the keys of ASCII lines.
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        const char folded = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        hash ^= static_cast<std::uint32_t>(static_cast<unsigned char>(folded));
        hash *= 16777619u;
    }
    return hash;
}

// Sorts a run of names by hash, keeping the order of equal hashes (runs are
// filled in the file's order, so this is their order by hash and index);
// a long run by its hash's four bytes in turn, counted in one pass, so that
// a section of millions of keys costs five passes over it, each writing to
// no more places at once than the caches hold, rather than a comparison
// sort.
template <typename NameHash, typename Scratch>
void SortByHash(NameHash* first, NameHash* last, Scratch& scratch) {
    const auto count = static_cast<std::size_t>(last - first);
    if (count < 4096) {
        std::sort(first, last);
        return;
    }
    scratch.resize(count);
    constexpr unsigned kDigits = 4;
    std::array<std::array<std::size_t, 256>, kDigits> places{};
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t hash = first[i].hash;
        for (unsigned digit = 0; digit < kDigits; ++digit)
            ++places[digit][(hash >> (8 * digit)) & 0xFFu];
    }
    for (auto& digitPlaces : places) {
        // Turns counts into the first place of each bucket: counts 3, 0, 2 become 0, 3, 3.
        std::size_t place = 0;
        for (std::size_t& bucket : digitPlaces) {
            const std::size_t size = bucket;
            bucket = place;
            place += size;
        }
    }
    NameHash* from = first;
    NameHash* to = scratch.data();
    // The lowest byte goes first and each pass keeps the order of equal bytes, so after the
    // highest byte the run is sorted by the whole hash. The bucket's place steps on with each name
    // written, so two names with the same byte land side by side in the order they were read.
    for (unsigned digit = 0; digit < kDigits; ++digit) {
        auto& digitPlaces = places[digit];
        for (std::size_t i = 0; i < count; ++i)
            to[digitPlaces[(from[i].hash >> (8 * digit)) & 0xFFu]++] = from[i];
        std::swap(from, to);
    }
    // An even count of passes leaves the run where it started.
}

}  // namespace

CIniDocument CIniDocument::Parse(std::string bytes) {
    return Parse(LargeByteString(bytes));
}

CIniDocument CIniDocument::Parse(LargeByteString bytes) {
    CIniDocument document;
    // A Line keeps its offset and size in 32 bits and uses the size kEdited as a mark, so bytes of
    // that length or more give an empty document rather than offsets that do not fit.
    if (bytes.size() >= kEdited)
        return document;
    const bool utf16 = StartsWithUtf16Bom(bytes);
    document.m_encoding = utf16 ? Encoding::Utf16Le : Encoding::Ansi;
    document.m_asciiReadsAsItself = utf16 || AnsiReadsAsciiAsItself();
    document.m_bytes = std::move(bytes);
    const std::string_view all = document.m_bytes;
    const std::size_t unit = utf16 ? 2 : 1;

    // Room for every line at once: a line feed per line, one more for the last.
    document.m_lines.reserve(static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) + 1);
    std::size_t start = utf16 ? 2 : 0;
    while (start < all.size()) {
        // The next line feed on a unit boundary.
        std::size_t end = start;
        if (unit == 1) {
            end = all.find('\n', start);
            if (end == std::string_view::npos)
                end = all.size();
        } else {
            // Stepping by whole units keeps the test on unit boundaries. In the bytes 41 0A 00 42,
            // which are two characters, the 0A 00 in the middle straddles both and is not a line
            // feed.
            while (end + unit <= all.size() && !(all[end] == '\n' && all[end + 1] == '\0'))
                end += unit;
            if (end + unit > all.size())
                end = all.size();
        }
        std::size_t size = end - start;
        // Only one carriage return before the line feed is dropped. For "a=1\r\nb" the first line
        // is begin 0, size 3 and the second begin 5, size 1.
        if (size >= unit && all[start + size - unit] == '\r' && (unit == 1 || all[start + size - 1] == '\0'))
            size -= unit;
        document.m_lines.push_back(Line{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(size)});
        start = end + unit;
    }
    document.BuildIndex();
    return document;
}

// Ends each line with CR LF whatever ended it before, so a last line without a line end gains one
// and bare line feeds become pairs.
std::string CIniDocument::Serialize() const {
    std::string bytes;
    const std::string lineEnd =
        m_encoding == Encoding::Utf16Le ? std::string("\r\0\n\0", 4) : std::string("\r\n");
    if (m_encoding == Encoding::Utf16Le)
        bytes.append("\xFF\xFE");
    for (const auto& line : m_lines) {
        bytes += EncodeLine(line);
        bytes += lineEnd;
    }
    return bytes;
}

std::string CIniDocument::EncodeLine(const Line& line) const {
    if (line.size != kEdited)
        return std::string(std::string_view(m_bytes).substr(line.begin, line.size));
    const std::wstring& text = m_editedLines[line.begin];
    return m_encoding == Encoding::Utf16Le ? ToUtf16LeBytes(text) : ToAnsi(text);
}

// Fills the caller's string so that loops over many lines can reuse its buffer. Edited text is
// copied, UTF-16 converted, and ASCII bytes widened one by one where they read as themselves;
// other bytes go through FromAnsi.
void CIniDocument::DecodeLine(std::size_t index, std::wstring& text) const {
    const Line& line = m_lines[index];
    if (line.size == kEdited) {
        text = m_editedLines[line.begin];
        return;
    }
    const std::string_view raw = std::string_view(m_bytes).substr(line.begin, line.size);
    if (m_encoding == Encoding::Utf16Le) {
        text = FromUtf16LeBytes(raw.data(), raw.size());
        return;
    }
    if (!m_asciiReadsAsItself || !IsAsciiBytes(raw)) {
        text = FromAnsi(raw);
        return;
    }
    text.resize(raw.size());
    std::copy(raw.begin(), raw.end(), text.begin());
}

std::wstring CIniDocument::LineText(std::size_t index) const {
    std::wstring text;
    DecodeLine(index, text);
    return text;
}

std::size_t CIniDocument::GetHeldBytes() const {
    std::size_t bytes = sizeof(*this) + m_bytes.capacity() + m_lines.capacity() * sizeof(Line) +
                        m_editedLines.capacity() * sizeof(std::wstring) +
                        m_sections.capacity() * sizeof(SectionIndex) +
                        (m_sectionNames.capacity() + m_keys.capacity()) * sizeof(NameHash);
    for (const std::wstring& text : m_editedLines)
        bytes += (text.capacity() + 1) * sizeof(wchar_t);
    return bytes;
}

std::uint64_t CIniDocument::GetLinesClassifiedForTesting() {
    return t_linesClassified;
}

CIniDocument::LineInfo CIniDocument::Classify(std::wstring_view text) {
    ++t_linesClassified;
    return SplitIniLine(text);
}

// Rebuilds the index from the line list. The keys of a section form one run of m_keys, from
// firstKey up to but excluding endKey, sorted on its own. For the lines "[A]", "x=1", "[B]",
// "y=2", A gets header 0, end 2 and keys 0 to 1, and B gets header 2, end 4 and keys 1 to 2.
void CIniDocument::BuildIndex() {
    m_sections.clear();
    m_sectionNames.clear();
    m_keys.clear();
    std::wstring text;
    // A line whose bytes read as themselves is read from its bytes; in a
    // file all ASCII, every line read is.
    const bool bytesReadAsText = m_encoding == Encoding::Ansi && m_asciiReadsAsItself;
    const bool allAscii = bytesReadAsText && IsAsciiBytes(m_bytes);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line& raw = m_lines[i];
        Kind kind;
        std::uint32_t hash = 0;
        if (raw.size != kEdited && bytesReadAsText &&
            (allAscii || IsAsciiBytes(std::string_view(m_bytes).substr(raw.begin, raw.size)))) {
            ++t_linesClassified;
            const IniLineParts<char> info =
                SplitIniLine(std::string_view(m_bytes).substr(raw.begin, raw.size));
            kind = info.kind;
            if (kind == Kind::Section || kind == Kind::Entry)
                hash = FoldedHash(info.name);
        } else {
            DecodeLine(i, text);
            const LineInfo info = Classify(text);
            kind = info.kind;
            if (kind == Kind::Section || kind == Kind::Entry)
                hash = FoldedHash(info.name);
        }
        const auto line = static_cast<std::uint32_t>(i);
        // Until another header shows up, a section reaches to the end of the file; the header
        // found now cuts the one before it short.
        if (kind == Kind::Section) {
            if (!m_sections.empty())
                m_sections.back().end = line;
            const auto keys = static_cast<std::uint32_t>(m_keys.size());
            m_sectionNames.push_back(NameHash{hash, static_cast<std::uint32_t>(m_sections.size())});
            m_sections.push_back(SectionIndex{line, static_cast<std::uint32_t>(m_lines.size()), keys, keys});
        } else if (kind == Kind::Entry && !m_sections.empty()) {
            // One block for every line that may still be an entry, rather
            // than one doubled as it fills.
            if (m_keys.capacity() == 0)
                m_keys.reserve(m_lines.size() - i);
            // Entries before the first header belong to no section and stay unindexed, so lookups
            // never find them.
            m_keys.push_back(NameHash{hash, line});
            m_sections.back().endKey = static_cast<std::uint32_t>(m_keys.size());
        }
    }
    Blocks<NameHash> scratch;
    // Sorting waits until all lines are read: each run is then complete, and the file order it was
    // filled in is what lets the long sort put equal hashes in line order.
    SortByHash(m_sectionNames.data(), m_sectionNames.data() + m_sectionNames.size(), scratch);
    for (const SectionIndex& section : m_sections)
        SortByHash(m_keys.data() + section.firstKey, m_keys.data() + section.endKey, scratch);
}

// Adjusts the index for one entry already put into m_lines, so a new key does not cost reading the
// whole file again. Section names need no change, as they refer to sections by number and not by
// line.
void CIniDocument::IndexInsertedEntry(std::size_t sectionIndex, std::size_t line, std::wstring_view key) {
    // Every line from the new one on moved down by one.
    const auto at = static_cast<std::uint32_t>(line);
    for (NameHash& entry : m_keys) {
        if (entry.index >= at)
            ++entry.index;
    }
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        SectionIndex& section = m_sections[i];
        if (section.header >= at)
            ++section.header;
        if (section.end >= at && i >= sectionIndex)
            ++section.end;
        if (i > sectionIndex) {
            ++section.firstKey;
            ++section.endKey;
        }
    }
    // The new name in its section's run, among equal hashes by its line.
    SectionIndex& section = m_sections[sectionIndex];
    const NameHash added{FoldedHash(key), at};
    const auto first = m_keys.begin() + section.firstKey;
    const auto last = m_keys.begin() + section.endKey;
    m_keys.insert(std::lower_bound(first, last, added), added);
    ++section.endKey;
}

// Nothing already indexed moves: both lines stand behind all others, the former last section
// already ends where the new header begins, and a run of one key is sorted as it is.
void CIniDocument::IndexAppendedSection(std::wstring_view section, std::wstring_view key) {
    // The header and its one entry are the last two lines.
    const auto header = static_cast<std::uint32_t>(m_lines.size() - 2);
    const auto keys = static_cast<std::uint32_t>(m_keys.size());
    const NameHash name{FoldedHash(section), static_cast<std::uint32_t>(m_sections.size())};
    m_sectionNames.insert(std::lower_bound(m_sectionNames.begin(), m_sectionNames.end(), name), name);
    m_sections.push_back(SectionIndex{header, header + 2, keys, keys + 1});
    m_keys.push_back(NameHash{FoldedHash(key), header + 1});
}

const CIniDocument::SectionIndex* CIniDocument::FindSection(std::wstring_view section) const {
    section = Trim(section);
    // With index 0 the search starts at the first of the equal hashes in file order, so the
    // earliest of several sections with one name wins.
    const NameHash wanted{FoldedHash(section), 0};
    std::wstring text;
    for (auto at = std::lower_bound(m_sectionNames.begin(), m_sectionNames.end(), wanted);
         at != m_sectionNames.end() && at->hash == wanted.hash; ++at) {
        const SectionIndex& found = m_sections[at->index];
        DecodeLine(found.header, text);
        if (EqualNoCase(Classify(text).name, section))
            return &found;
    }
    return nullptr;
}

// As in FindSection, the earliest line wins when a key stands twice in the section. Searching only
// this section's run keeps equal names of other sections out.
std::size_t CIniDocument::FindEntry(const SectionIndex& section, std::wstring_view key) const {
    key = Trim(key);
    const NameHash wanted{FoldedHash(key), 0};
    const auto first = m_keys.begin() + section.firstKey;
    const auto last = m_keys.begin() + section.endKey;
    std::wstring text;
    for (auto at = std::lower_bound(first, last, wanted); at != last && at->hash == wanted.hash; ++at) {
        DecodeLine(at->index, text);
        if (EqualNoCase(Classify(text).name, key))
            return at->index;
    }
    return std::wstring_view::npos;
}

bool CIniDocument::FindValue(std::wstring_view section, std::wstring_view key, std::wstring& value) const {
    const SectionIndex* found = FindSection(section);
    if (found == nullptr)
        return false;
    const std::size_t entry = FindEntry(*found, key);
    if (entry == std::wstring_view::npos)
        return false;
    const std::wstring text = LineText(entry);
    value.assign(Classify(text).value);
    return true;
}

std::vector<std::wstring> CIniDocument::SectionNames() const {
    std::vector<std::wstring> names;
    names.reserve(m_sections.size());
    std::wstring text;
    for (const SectionIndex& section : m_sections) {
        DecodeLine(section.header, text);
        names.emplace_back(Classify(text).name);
    }
    return names;
}

// Walks the lines instead of the key run, since the run is in hash order and this gives file
// order. A key that stands twice is listed twice.
std::vector<std::wstring> CIniDocument::KeyNames(std::wstring_view section) const {
    std::vector<std::wstring> names;
    const SectionIndex* found = FindSection(section);
    if (found == nullptr)
        return names;
    std::wstring text;
    for (std::size_t i = found->header + 1; i < found->end; ++i) {
        DecodeLine(i, text);
        const LineInfo info = Classify(text);
        if (info.kind == Kind::Entry)
            names.emplace_back(info.name);
    }
    return names;
}

std::vector<std::wstring> CIniDocument::SectionEntries(std::wstring_view section) const {
    std::vector<std::wstring> entries;
    const SectionIndex* found = FindSection(section);
    if (found == nullptr)
        return entries;
    std::wstring text;
    for (std::size_t i = found->header + 1; i < found->end; ++i) {
        DecodeLine(i, text);
        const LineInfo info = Classify(text);
        if (info.kind != Kind::Entry)
            continue;
        std::wstring entry(info.name);
        if (info.hasEquals) {
            entry += L'=';
            entry += info.value;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The caller has to bring the index into step afterwards. Texts in m_editedLines are added or
// overwritten but never removed, because lines refer to them by position.
void CIniDocument::InsertLine(std::size_t index, std::wstring text) {
    m_editedLines.push_back(std::move(text));
    const Line line{static_cast<std::uint32_t>(m_editedLines.size() - 1), kEdited};
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(index), line);
}

// Refuses parts that would not read back the same. A line break would make two lines of one, and
// key "a=b" with value "c" would give "a=b=c", the same line as key "a" with value "b=c".
bool CIniDocument::IsStorable(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
    constexpr std::wstring_view kLineBreaks = L"\r\n";
    if (section.find_first_of(kLineBreaks) != std::wstring_view::npos ||
        key.find_first_of(kLineBreaks) != std::wstring_view::npos ||
        value.find_first_of(kLineBreaks) != std::wstring_view::npos)
        return false;
    if (section.find(L']') != std::wstring_view::npos || key.find(L'=') != std::wstring_view::npos)
        return false;
    const std::wstring_view name = Trim(key);
    return name.empty() || (name.front() != L'[' && name.front() != L';');
}

// Returns true only if the document changed, so false covers both a refused text and a value that
// is already there.
bool CIniDocument::SetValue(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
    if (!IsStorable(section, key, value))
        return false;
    section = Trim(section);
    key = Trim(key);
    const SectionIndex* found = FindSection(section);
    if (found == nullptr) {
        InsertLine(m_lines.size(), L"[" + std::wstring(section) + L"]");
        InsertLine(m_lines.size(), std::wstring(key) + L"=" + std::wstring(value));
        IndexAppendedSection(section, key);
        return true;
    }
    const std::size_t entry = FindEntry(*found, key);
    if (entry != std::wstring_view::npos) {
        // The key keeps its spelling and its line: the index stays right.
        const std::wstring text = LineText(entry);
        const LineInfo info = Classify(text);
        // Blanks around the new value do not count as a change: setting " 5 " over "5" leaves the
        // line alone. A bare "key" without an equals sign is rewritten even for an empty value.
        if (info.hasEquals && info.value == Trim(value))
            return false;
        Line& line = m_lines[entry];
        std::wstring edited = std::wstring(info.name) + L"=" + std::wstring(value);
        if (line.size == kEdited) {
            m_editedLines[line.begin] = std::move(edited);
        } else {
            m_editedLines.push_back(std::move(edited));
            line = Line{static_cast<std::uint32_t>(m_editedLines.size() - 1), kEdited};
        }
        return true;
    }
    // After the section's last entry, so trailing comments and blank lines
    // stay with whatever follows them.
    std::size_t insertAt = found->header + 1;
    for (std::uint32_t at = found->firstKey; at < found->endKey; ++at)
        insertAt = std::max<std::size_t>(insertAt, m_keys[at].index + 1);
    InsertLine(insertAt, std::wstring(key) + L"=" + std::wstring(value));
    IndexInsertedEntry(static_cast<std::size_t>(found - m_sections.data()), insertAt, key);
    return true;
}

bool CIniDocument::DeleteKey(std::wstring_view section, std::wstring_view key) {
    const SectionIndex* found = FindSection(section);
    if (found == nullptr)
        return false;
    // Every entry of the key in the first section of the name, last first.
    key = Trim(key);
    std::vector<std::size_t> entries;
    std::wstring text;
    for (std::size_t i = found->header + 1; i < found->end; ++i) {
        DecodeLine(i, text);
        const LineInfo info = Classify(text);
        if (info.kind == Kind::Entry && EqualNoCase(info.name, key))
            entries.push_back(i);
    }
    // Going backwards keeps the smaller numbers valid: of 4 and 6, erasing 6 first leaves 4 in
    // place.
    for (auto at = entries.rbegin(); at != entries.rend(); ++at)
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*at));
    if (entries.empty())
        return false;
    BuildIndex();
    return true;
}

bool CIniDocument::DeleteSection(std::wstring_view section) {
    section = Trim(section);
    // Every section of the name, from its header to the next header.
    std::vector<bool> dropped(m_lines.size(), false);
    bool changed = false;
    std::wstring text;
    for (const SectionIndex& found : m_sections) {
        DecodeLine(found.header, text);
        if (!EqualNoCase(Classify(text).name, section))
            continue;
        std::fill(dropped.begin() + found.header, dropped.begin() + found.end, true);
        changed = true;
    }
    if (!changed)
        return false;
    std::size_t kept = 0;
    // The section ranges are in old line numbers, so lines move only after all marks are set. kept
    // never runs ahead of i, so no line is overwritten before it is read.
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (!dropped[i])
            m_lines[kept++] = m_lines[i];
    }
    m_lines.resize(kept);
    BuildIndex();
    return true;
}

}  // namespace platform
