#pragma once
// One line of an ini file as the profile calls read it: a section header
// ("[name]"), a comment (first non-blank ";"), a blank line or an entry
// ("key=value"; a line without "=" is a key with an empty value). Names and
// values are trimmed of surrounding blanks. The same rules read decoded
// characters and, where a line's bytes read as themselves, its bytes.

#include <string_view>

namespace platform {

// Whether the text starts with the byte-order mark FF FE of UTF-16LE.
bool StartsWithUtf16Bom(std::string_view bytes);
bool IsAsciiBytes(std::string_view bytes);
// Whether the ANSI code page reads every ASCII byte as that character (true
// of every code page the shell is run in); asked once per code page and
// thread.
bool AnsiReadsAsciiAsItself();

enum class IniLineKind { Blank, Comment, Section, Entry };

template <typename Char>
struct IniLineParts {
    IniLineKind kind = IniLineKind::Blank;
    std::basic_string_view<Char> name;   // section name or key
    std::basic_string_view<Char> value;  // entry value
    bool hasEquals = false;
};

template <typename Char>
constexpr bool IsIniBlank(Char c) {
    return c == Char(' ') || c == Char('\t') || c == Char('\r') || c == Char('\v') || c == Char('\f');
}

template <typename Char>
std::basic_string_view<Char> TrimIniBlanks(std::basic_string_view<Char> text) {
    std::size_t first = 0;
    while (first < text.size() && IsIniBlank(text[first]))
        ++first;
    std::size_t last = text.size();
    while (last > first && IsIniBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

template <typename Char>
IniLineParts<Char> SplitIniLine(std::basic_string_view<Char> text) {
    IniLineParts<Char> parts;
    const std::basic_string_view<Char> line = TrimIniBlanks(text);
    if (line.empty())
        return parts;
    if (line.front() == Char(';')) {
        parts.kind = IniLineKind::Comment;
        return parts;
    }
    if (line.front() == Char('[')) {
        parts.kind = IniLineKind::Section;
        const std::size_t close = line.find(Char(']'), 1);
        parts.name = TrimIniBlanks(line.substr(
            1, close == std::basic_string_view<Char>::npos ? std::basic_string_view<Char>::npos : close - 1));
        return parts;
    }
    parts.kind = IniLineKind::Entry;
    const std::size_t equals = line.find(Char('='));
    if (equals == std::basic_string_view<Char>::npos) {
        parts.name = line;
        return parts;
    }
    parts.hasEquals = true;
    parts.name = TrimIniBlanks(line.substr(0, equals));
    parts.value = TrimIniBlanks(line.substr(equals + 1));
    return parts;
}

}  // namespace platform
