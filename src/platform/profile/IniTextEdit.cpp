/*
 * Edits an ini text without touching it: an edit scans the lines in file order and records byte
 * ranges with their replacement text, and GetPieces then yields kept bytes and new texts in
 * sequence. ASCII lines are matched as bytes, the others are decoded first. The scans read the
 * original bytes, not the recorded changes, and an edit reports success by whether changes exist,
 * so one object suits one edit. The bytes given to the constructor must outlive the object and its
 * pieces.
 */
#include "platform/profile/IniTextEdit.h"

#include <cstring>

#include "platform/file/Path.h"
#include "platform/profile/IniDocument.h"
#include "platform/string/Encoding.h"

namespace platform {
namespace {

// A byte name against a wanted name, ignoring case as EqualNoCase does.
bool EqualNoCaseBytes(std::string_view bytes, std::wstring_view wanted) {
    // Lengths compare one to one because callers pass only names from ASCII lines, where a byte is
    // a character.
    if (bytes.size() != wanted.size())
        return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
        if (c != wanted[i] && FoldCase(c) != FoldCase(wanted[i]))
            return false;
    }
    return true;
}

}  // namespace

CIniTextEdit::CIniTextEdit(std::string_view bytes) : m_bytes(bytes) {
    m_utf16 = StartsWithUtf16Bom(bytes);
    m_unit = m_utf16 ? 2 : 1;
    m_first = m_utf16 ? 2 : 0;
    m_asciiReadsAsItself = m_utf16 || AnsiReadsAsciiAsItself();
    m_bytesReadAsText = !m_utf16 && m_asciiReadsAsItself && IsAsciiBytes(bytes);
    // New lines end as the file's first line does.
    const std::size_t feed = FindLineFeed(m_first);
    // A text without a line feed gets CRLF. The bound on feed keeps the look back from reaching
    // before the text or into the byte-order mark.
    const bool crlf =
        feed == std::string_view::npos || (feed >= m_first + m_unit && m_bytes[feed - m_unit] == '\r' &&
                                           (!m_utf16 || m_bytes[feed - 1] == '\0'));
    // The UTF-16 line ends hold zero bytes, so their lengths are given; without them the string
    // would stop at the first zero.
    if (m_utf16)
        m_lineEnd = crlf ? std::string("\r\0\n\0", 4) : std::string("\n\0", 2);
    else
        m_lineEnd = crlf ? "\r\n" : "\n";
}

std::size_t CIniTextEdit::FindLineFeed(std::size_t from) const {
    while (from < m_bytes.size()) {
        const void* found = std::memchr(m_bytes.data() + from, '\n', m_bytes.size() - from);
        if (found == nullptr)
            return std::string_view::npos;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - m_bytes.data());
        // In UTF-16LE, a whole unit 0A 00 on a unit boundary.
        if (!m_utf16 || ((at - m_first) % 2 == 0 && at + 1 < m_bytes.size() && m_bytes[at + 1] == '\0'))
            return at;
        // This 0A belongs to another character, such as U+010A stored as 0A 01, so the search goes
        // on behind it.
        from = at + 1;
    }
    return std::string_view::npos;
}

void CIniTextEdit::ReadLine(std::size_t begin, Line& line) {
    line.begin = begin;
    const std::size_t feed = FindLineFeed(begin);
    line.terminated = feed != std::string_view::npos;
    line.textEnd = line.terminated ? feed : m_bytes.size();
    line.end = line.terminated ? feed + m_unit : m_bytes.size();
    // Leaves the CR out of the text but inside the line: for "a\r\n" at 0, textEnd becomes 1 and
    // end stays 3. An edit up to textEnd thus keeps the line end.
    if (line.textEnd - begin >= m_unit && m_bytes[line.textEnd - m_unit] == '\r' &&
        (!m_utf16 || m_bytes[line.textEnd - 1] == '\0'))
        line.textEnd -= m_unit;
    const std::string_view raw = m_bytes.substr(begin, line.textEnd - begin);
    // In a file with some non-ASCII text, lines that are pure ASCII still skip decoding.
    line.bytesAsText = m_bytesReadAsText || (!m_utf16 && m_asciiReadsAsItself && IsAsciiBytes(raw));
    if (line.bytesAsText) {
        line.byteParts = SplitIniLine(raw);
        return;
    }
    // textParts views m_decoded, which the next decoded line overwrites, so a line's names must be
    // used or copied before the scan moves on.
    m_decoded = m_utf16 ? FromUtf16LeBytes(raw.data(), raw.size()) : FromAnsi(raw);
    line.textParts = SplitIniLine(std::wstring_view(m_decoded));
}

template <typename Visit>
void CIniTextEdit::ScanLines(Visit visit) {
    Line line;
    for (std::size_t begin = m_first; begin < m_bytes.size(); begin = line.end) {
        ReadLine(begin, line);
        if (!visit(line))
            return;
    }
}

bool CIniTextEdit::NameIs(const Line& line, std::wstring_view name) const {
    return line.bytesAsText ? EqualNoCaseBytes(line.byteParts.name, name)
                            : EqualNoCase(line.textParts.name, name);
}

std::wstring CIniTextEdit::NameOf(const Line& line) const {
    if (!line.bytesAsText)
        return std::wstring(line.textParts.name);
    return std::wstring(line.byteParts.name.begin(), line.byteParts.name.end());
}

// Unlike names, values compare exactly, so a change of case alone counts as a change.
bool CIniTextEdit::ValueIs(const Line& line, std::wstring_view value) const {
    if (!line.bytesAsText)
        return line.textParts.value == value;
    const std::string_view bytes = line.byteParts.value;
    return bytes.size() == value.size() &&
           std::equal(bytes.begin(), bytes.end(), value.begin(),
                      [](char b, wchar_t w) { return static_cast<wchar_t>(b) == w; });
}

std::string CIniTextEdit::Encode(std::wstring_view text) const {
    return m_utf16 ? ToUtf16LeBytes(text) : ToAnsi(text);
}

bool CIniTextEdit::SetValue(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
    if (!CIniDocument::IsStorable(section, key, value))
        return false;
    section = TrimIniBlanks(section);
    key = TrimIniBlanks(key);
    bool inSection = false;
    bool found = false;
    NewEntryPlace place;
    bool lastUnterminated = false;
    ScanLines([&](const Line& line) {
        // If the section is never found the scan runs to the end, so this then tells of the file's
        // last line. An empty file leaves it false.
        lastUnterminated = !line.terminated;
        const IniLineKind kind = line.Kind();
        if (!inSection) {
            inSection = kind == IniLineKind::Section && NameIs(line, section);
            if (inSection)
                place.After(line);
            return true;
        }
        // The next header ends the search even if it repeats the name: only the first section is
        // edited.
        if (kind == IniLineKind::Section)
            return false;
        if (kind != IniLineKind::Entry)
            return true;
        // Only the header and entries move the place, so a new key lands above blank lines and
        // comments that close the section.
        if (!NameIs(line, key)) {
            place.After(line);
            return true;
        }
        found = true;
        ReplaceValue(line, value);
        return false;
    });
    // A key that already holds the value records no change, and the result is false.
    if (found)
        return !m_changes.empty();
    AddEntry(section, key, value, inSection ? &place : nullptr, lastUnterminated);
    return true;
}

void CIniTextEdit::ReplaceValue(const Line& line, std::wstring_view value) {
    const bool hasEquals = line.bytesAsText ? line.byteParts.hasEquals : line.textParts.hasEquals;
    // The comparison is trimmed, but the value is written as passed. A key without "=" is
    // rewritten even for an empty value, gaining its "=".
    if (hasEquals && ValueIs(line, TrimIniBlanks(value)))
        return;
    // The key keeps its spelling, the line its line end.
    m_changes.push_back(Change{line.begin, line.textEnd, Encode(NameOf(line) + L"=" + std::wstring(value))});
}

void CIniTextEdit::AddEntry(std::wstring_view section, std::wstring_view key, std::wstring_view value,
                            const NewEntryPlace* place, bool fileEndsUnterminated) {
    const std::string entry = Encode(std::wstring(key) + L"=" + std::wstring(value)) + m_lineEnd;
    // An empty range is a pure insertion. After an unterminated "x=1" the text starts with a line
    // end, or the new entry would join that line.
    if (place != nullptr) {
        m_changes.push_back(
            Change{place->at, place->at, (place->afterUnterminated ? m_lineEnd : "") + entry});
        return;
    }
    std::string text = fileEndsUnterminated ? m_lineEnd : std::string();
    text += Encode(L"[" + std::wstring(section) + L"]") + m_lineEnd + entry;
    m_changes.push_back(Change{m_bytes.size(), m_bytes.size(), std::move(text)});
}

bool CIniTextEdit::DeleteKey(std::wstring_view section, std::wstring_view key) {
    section = TrimIniBlanks(section);
    key = TrimIniBlanks(key);
    bool inSection = false;
    ScanLines([&](const Line& line) {
        const IniLineKind kind = line.Kind();
        if (!inSection) {
            inSection = kind == IniLineKind::Section && NameIs(line, section);
            return true;
        }
        if (kind == IniLineKind::Section)
            return false;
        // The scan goes on after a hit, so repeated entries of the key in this section go too;
        // otherwise the next one would become the value read.
        if (kind == IniLineKind::Entry && NameIs(line, key))
            m_changes.push_back(Change{line.begin, line.end, std::string()});
        return true;
    });
    return !m_changes.empty();
}

bool CIniTextEdit::DeleteSection(std::wstring_view section) {
    section = TrimIniBlanks(section);
    bool dropping = false;
    ScanLines([&](const Line& line) {
        if (line.Kind() == IniLineKind::Section) {
            // Decided anew at each header, so later sections of the same name are dropped as well,
            // and lines before the first header stay.
            dropping = NameIs(line, section);
            if (dropping)
                m_changes.push_back(Change{line.begin, line.end, std::string()});
            return true;
        }
        // Comments and blank lines go with their section. The last change exists here, since
        // dropping is set only along with one.
        if (dropping)
            m_changes.back().end = line.end;
        return true;
    });
    return !m_changes.empty();
}

std::vector<std::string_view> CIniTextEdit::GetPieces() const {
    std::vector<std::string_view> pieces;
    std::size_t kept = 0;
    // Relies on changes being in ascending order without overlap, as a single scan records them.
    // With 20 bytes and a change from 5 to 8, the pieces are bytes 0 to 5, the new text, then 8 to
    // 20.
    for (const Change& change : m_changes) {
        if (change.begin > kept)
            pieces.push_back(m_bytes.substr(kept, change.begin - kept));
        // This piece views the change's own string, so recording another change may leave it
        // dangling. A deletion has no text and adds no piece.
        if (!change.text.empty())
            pieces.emplace_back(change.text);
        kept = change.end;
    }
    if (kept < m_bytes.size())
        pieces.push_back(m_bytes.substr(kept));
    return pieces;
}

}  // namespace platform
