#include "platform/profile/IniDocument.h"

#include "platform/file/Path.h"
#include "platform/string/Encoding.h"

namespace platform {
namespace {

constexpr std::wstring_view kBlanks = L" \t\r\v\f";

std::wstring_view Trim(std::wstring_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::wstring_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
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

CIniDocument::LineInfo CIniDocument::Classify(const std::wstring& text) {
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

std::size_t CIniDocument::FindSection(std::wstring_view section, std::size_t from) const {
    section = Trim(section);
    for (std::size_t i = from; i < m_lines.size(); ++i) {
        const LineInfo info = Classify(m_lines[i].text);
        if (info.kind == Kind::Section && EqualNoCase(info.name, section))
            return i;
    }
    return std::wstring_view::npos;
}

std::size_t CIniDocument::SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < m_lines.size() && Classify(m_lines[i].text).kind != Kind::Section)
        ++i;
    return i;
}

std::size_t CIniDocument::FindEntry(std::size_t header, std::wstring_view key) const {
    key = Trim(key);
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const LineInfo info = Classify(m_lines[i].text);
        if (info.kind == Kind::Entry && EqualNoCase(info.name, key))
            return i;
    }
    return std::wstring_view::npos;
}

bool CIniDocument::FindValue(std::wstring_view section, std::wstring_view key, std::wstring& value) const {
    const std::size_t header = FindSection(section);
    if (header == std::wstring_view::npos)
        return false;
    const std::size_t entry = FindEntry(header, key);
    if (entry == std::wstring_view::npos)
        return false;
    value.assign(Classify(m_lines[entry].text).value);
    return true;
}

std::vector<std::wstring> CIniDocument::SectionNames() const {
    std::vector<std::wstring> names;
    for (const auto& line : m_lines) {
        const LineInfo info = Classify(line.text);
        if (info.kind == Kind::Section)
            names.emplace_back(info.name);
    }
    return names;
}

std::vector<std::wstring> CIniDocument::KeyNames(std::wstring_view section) const {
    std::vector<std::wstring> names;
    const std::size_t header = FindSection(section);
    if (header == std::wstring_view::npos)
        return names;
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const LineInfo info = Classify(m_lines[i].text);
        if (info.kind == Kind::Entry)
            names.emplace_back(info.name);
    }
    return names;
}

std::vector<std::wstring> CIniDocument::SectionEntries(std::wstring_view section) const {
    std::vector<std::wstring> entries;
    const std::size_t header = FindSection(section);
    if (header == std::wstring_view::npos)
        return entries;
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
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
    const std::size_t header = FindSection(section);
    if (header == std::wstring_view::npos) {
        InsertLine(m_lines.size(), L"[" + std::wstring(section) + L"]");
        InsertLine(m_lines.size(), std::wstring(key) + L"=" + std::wstring(value));
        return true;
    }
    const std::size_t entry = FindEntry(header, key);
    if (entry != std::wstring_view::npos) {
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
    std::size_t insertAt = header + 1;
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (Classify(m_lines[i].text).kind == Kind::Entry)
            insertAt = i + 1;
    }
    InsertLine(insertAt, std::wstring(key) + L"=" + std::wstring(value));
    return true;
}

bool CIniDocument::DeleteKey(std::wstring_view section, std::wstring_view key) {
    const std::size_t header = FindSection(section);
    if (header == std::wstring_view::npos)
        return false;
    bool changed = false;
    for (std::size_t entry = FindEntry(header, key); entry != std::wstring_view::npos;
         entry = FindEntry(header, key)) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(entry));
        changed = true;
    }
    return changed;
}

bool CIniDocument::DeleteSection(std::wstring_view section) {
    bool changed = false;
    for (std::size_t header = FindSection(section); header != std::wstring_view::npos;
         header = FindSection(section, header)) {
        const std::size_t end = SectionEnd(header);
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(header),
                      m_lines.begin() + static_cast<std::ptrdiff_t>(end));
        changed = true;
    }
    return changed;
}

}  // namespace platform
