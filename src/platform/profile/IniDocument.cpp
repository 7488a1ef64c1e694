#include "platform/profile/IniDocument.h"

#include <algorithm>

#include "platform/file/Path.h"
#include "platform/string/Encoding.h"

namespace platform {
namespace {

constexpr std::wstring_view kBlanks = L" \t\r\v\f";

thread_local std::uint64_t t_linesClassified = 0;

std::wstring_view Trim(std::wstring_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::wstring_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// FNV-1a over the name as EqualNoCase compares it.
std::uint64_t FoldedHash(std::wstring_view name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const wchar_t c : name) {
        hash ^= static_cast<std::uint64_t>(static_cast<std::uint32_t>(FoldCase(c)));
        hash *= 1099511628211ull;
    }
    return hash;
}

bool StartsWithUtf16Bom(std::string_view bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xFE;
}

}  // namespace

CIniDocument CIniDocument::Parse(std::string_view bytes) {
    CIniDocument document;
    const bool utf16 = StartsWithUtf16Bom(bytes);
    document.m_encoding = utf16 ? Encoding::Utf16Le : Encoding::Ansi;
    if (utf16)
        bytes.remove_prefix(2);
    const std::size_t unit = utf16 ? 2 : 1;

    std::size_t start = 0;
    while (start < bytes.size()) {
        // The next line feed on a unit boundary.
        std::size_t end = start;
        while (end + unit <= bytes.size() && !(bytes[end] == '\n' && (unit == 1 || bytes[end + 1] == '\0'))) {
            end += unit;
        }
        if (end + unit > bytes.size())
            end = bytes.size();
        std::string_view raw = bytes.substr(start, end - start);
        if (raw.size() >= unit && raw[raw.size() - unit] == '\r' && (unit == 1 || raw.back() == '\0')) {
            raw.remove_suffix(unit);
        }
        Line line;
        line.raw.assign(raw);
        line.hasRaw = true;
        line.text = utf16 ? FromUtf16LeBytes(raw.data(), raw.size()) : FromAnsi(raw);
        document.m_lines.push_back(std::move(line));
        start = end + unit;
    }
    document.BuildIndex();
    return document;
}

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
    if (line.hasRaw)
        return line.raw;
    return m_encoding == Encoding::Utf16Le ? ToUtf16LeBytes(line.text) : ToAnsi(line.text);
}

std::uint64_t CIniDocument::GetLinesClassifiedForTesting() {
    return t_linesClassified;
}

CIniDocument::LineInfo CIniDocument::Classify(const std::wstring& text) {
    ++t_linesClassified;
    LineInfo info;
    const std::wstring_view line = Trim(text);
    if (line.empty())
        return info;
    if (line.front() == L';') {
        info.kind = Kind::Comment;
        return info;
    }
    if (line.front() == L'[') {
        info.kind = Kind::Section;
        const std::size_t close = line.find(L']', 1);
        info.name =
            Trim(line.substr(1, close == std::wstring_view::npos ? std::wstring_view::npos : close - 1));
        return info;
    }
    info.kind = Kind::Entry;
    const std::size_t equals = line.find(L'=');
    if (equals == std::wstring_view::npos) {
        info.name = line;
        return info;
    }
    info.hasEquals = true;
    info.name = Trim(line.substr(0, equals));
    info.value = Trim(line.substr(equals + 1));
    return info;
}

void CIniDocument::BuildIndex() {
    m_sections.clear();
    m_sectionNames.clear();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const LineInfo info = Classify(m_lines[i].text);
        if (info.kind == Kind::Section) {
            if (!m_sections.empty())
                m_sections.back().end = i;
            m_sectionNames.emplace_back(FoldedHash(info.name), m_sections.size());
            m_sections.push_back(SectionIndex{i, m_lines.size(), {}});
        } else if (info.kind == Kind::Entry && !m_sections.empty()) {
            m_sections.back().keys.emplace_back(FoldedHash(info.name), i);
        }
    }
    std::sort(m_sectionNames.begin(), m_sectionNames.end());
    for (SectionIndex& section : m_sections)
        std::sort(section.keys.begin(), section.keys.end());
}

const CIniDocument::SectionIndex* CIniDocument::FindSection(std::wstring_view section) const {
    section = Trim(section);
    const std::uint64_t hash = FoldedHash(section);
    for (auto at = std::lower_bound(m_sectionNames.begin(), m_sectionNames.end(),
                                    std::make_pair(hash, std::size_t{0}));
         at != m_sectionNames.end() && at->first == hash; ++at) {
        const SectionIndex& found = m_sections[at->second];
        if (EqualNoCase(Classify(m_lines[found.header].text).name, section))
            return &found;
    }
    return nullptr;
}

std::size_t CIniDocument::FindEntry(const SectionIndex& section, std::wstring_view key) const {
    key = Trim(key);
    const std::uint64_t hash = FoldedHash(key);
    for (auto at =
             std::lower_bound(section.keys.begin(), section.keys.end(), std::make_pair(hash, std::size_t{0}));
         at != section.keys.end() && at->first == hash; ++at) {
        if (EqualNoCase(Classify(m_lines[at->second].text).name, key))
            return at->second;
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
    value.assign(Classify(m_lines[entry].text).value);
    return true;
}

std::vector<std::wstring> CIniDocument::SectionNames() const {
    std::vector<std::wstring> names;
    names.reserve(m_sections.size());
    for (const SectionIndex& section : m_sections)
        names.emplace_back(Classify(m_lines[section.header].text).name);
    return names;
}

std::vector<std::wstring> CIniDocument::KeyNames(std::wstring_view section) const {
    std::vector<std::wstring> names;
    const SectionIndex* found = FindSection(section);
    if (found == nullptr)
        return names;
    for (std::size_t i = found->header + 1; i < found->end; ++i) {
        const LineInfo info = Classify(m_lines[i].text);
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
    for (std::size_t i = found->header + 1; i < found->end; ++i) {
        const LineInfo info = Classify(m_lines[i].text);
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

void CIniDocument::InsertLine(std::size_t index, std::wstring text) {
    Line line;
    line.text = std::move(text);
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
}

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

bool CIniDocument::SetValue(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
    if (!IsStorable(section, key, value))
        return false;
    section = Trim(section);
    key = Trim(key);
    const SectionIndex* found = FindSection(section);
    if (found == nullptr) {
        InsertLine(m_lines.size(), L"[" + std::wstring(section) + L"]");
        InsertLine(m_lines.size(), std::wstring(key) + L"=" + std::wstring(value));
        BuildIndex();
        return true;
    }
    const std::size_t entry = FindEntry(*found, key);
    if (entry != std::wstring_view::npos) {
        // The key keeps its spelling and its line: the index stays right.
        const LineInfo info = Classify(m_lines[entry].text);
        if (info.hasEquals && info.value == Trim(value))
            return false;
        Line& line = m_lines[entry];
        line.text = std::wstring(info.name) + L"=" + std::wstring(value);
        line.raw.clear();
        line.hasRaw = false;
        return true;
    }
    // After the section's last entry, so trailing comments and blank lines
    // stay with whatever follows them.
    std::size_t insertAt = found->header + 1;
    for (const auto& entry : found->keys)
        insertAt = std::max(insertAt, entry.second + 1);
    InsertLine(insertAt, std::wstring(key) + L"=" + std::wstring(value));
    BuildIndex();
    return true;
}

bool CIniDocument::DeleteKey(std::wstring_view section, std::wstring_view key) {
    const SectionIndex* found = FindSection(section);
    if (found == nullptr)
        return false;
    // Every entry of the key in the first section of the name, last first.
    key = Trim(key);
    std::vector<std::size_t> entries;
    for (std::size_t i = found->header + 1; i < found->end; ++i) {
        const LineInfo info = Classify(m_lines[i].text);
        if (info.kind == Kind::Entry && EqualNoCase(info.name, key))
            entries.push_back(i);
    }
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
    bool dropping = false;
    bool changed = false;
    std::vector<Line> kept;
    kept.reserve(m_lines.size());
    for (Line& line : m_lines) {
        const LineInfo info = Classify(line.text);
        if (info.kind == Kind::Section)
            dropping = EqualNoCase(info.name, section);
        if (dropping) {
            changed = true;
            continue;
        }
        kept.push_back(std::move(line));
    }
    m_lines = std::move(kept);
    if (changed)
        BuildIndex();
    return changed;
}

}  // namespace platform
