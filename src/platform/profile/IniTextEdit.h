#pragma once
// One edit of an ini file's text, made where it applies: one scan of the
// bytes finds the lines the edit touches, and the new text is the bytes
// around them, as they were, and the lines the edit made. A write costs what
// it reads and writes, with nothing held per line of the file.
//
// Lines are told apart and names compared as CIniDocument reads them, and an
// edit changes the lines CIniDocument's edit of the same name changes, so
// that what was written reads back. Every line the edit does not touch
// keeps its bytes, its line end included; a changed entry keeps its line
// end, and a line the edit makes ends as the file's first line does (CRLF
// or LF; CRLF in a file without a line end yet), in the file's encoding
// (UTF-16LE after FF FE, else the ANSI code page).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/IniLine.h"

namespace platform {

class CIniTextEdit {
public:
    // Views the file's bytes (empty for a file that does not exist yet),
    // which must outlive the edit.
    explicit CIniTextEdit(std::string_view bytes);

    // One edit per object; each returns whether the text changed.
    // Replaces the value of the first entry of the key in the first section
    // of the name, keeping the key's spelling; a new key goes after the last
    // entry of its section, a new section at the end. An entry that is not
    // storable (CIniDocument::IsStorable) changes nothing.
    bool SetValue(std::wstring_view section, std::wstring_view key, std::wstring_view value);
    // Every entry of the key in the first section of the name.
    bool DeleteKey(std::wstring_view section, std::wstring_view key);
    // Every section of the name, from its header to the next header.
    bool DeleteSection(std::wstring_view section);

    // The edited text in order: views of the file's bytes and of the lines
    // this edit made (valid while both live).
    std::vector<std::string_view> GetPieces() const;

private:
    // A line: its bytes from begin, its text up to textEnd (without the line
    // end), and its parts, read from its bytes when they read as themselves
    // and from its decoded text otherwise.
    struct Line {
        std::size_t begin = 0;
        std::size_t textEnd = 0;
        std::size_t end = 0;  // past the line end
        bool terminated = false;
        bool bytesAsText = false;
        IniLineParts<char> byteParts;
        IniLineParts<wchar_t> textParts;
        IniLineKind Kind() const { return bytesAsText ? byteParts.kind : textParts.kind; }
    };
    // The bytes from begin to end give way to text.
    struct Change {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::string text;
    };

    // Where a new entry of a section goes: after the section's last entry,
    // or after its header.
    struct NewEntryPlace {
        std::size_t at = 0;
        bool afterUnterminated = false;  // the line before has no line end
        void After(const Line& line) {
            at = line.end;
            afterUnterminated = !line.terminated;
        }
    };

    // The first line feed at or after `from` that ends a line; npos when none.
    std::size_t FindLineFeed(std::size_t from) const;
    // Reads the line that starts at `begin` into `line`.
    void ReadLine(std::size_t begin, Line& line);
    // Calls visit(line) for each line in order while it answers true.
    template <typename Visit>
    void ScanLines(Visit visit);
    bool NameIs(const Line& line, std::wstring_view name) const;
    std::wstring NameOf(const Line& line) const;
    bool ValueIs(const Line& line, std::wstring_view value) const;
    std::string Encode(std::wstring_view text) const;
    // The entry's value, unless it already has it.
    void ReplaceValue(const Line& line, std::wstring_view value);
    // A new entry at its place, or, without one, in a new section at the
    // file's end.
    void AddEntry(std::wstring_view section, std::wstring_view key, std::wstring_view value,
                  const NewEntryPlace* place, bool fileEndsUnterminated);

    std::string_view m_bytes;
    std::size_t m_unit = 1;   // bytes a character unit: 2 in UTF-16LE
    std::size_t m_first = 0;  // the first line's first byte: past FF FE
    bool m_utf16 = false;
    bool m_asciiReadsAsItself = true;
    bool m_bytesReadAsText = false;  // every line of the file is read from its bytes
    std::string m_lineEnd;
    std::wstring m_decoded;         // the text of the line read last, when decoded
    std::vector<Change> m_changes;  // in the file's order
};

}  // namespace platform
