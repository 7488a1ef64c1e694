#pragma once
// The text of an ini file as the profile calls read and edit it: lines in
// their original order, each kept byte for byte until an edit touches it.
// The file's bytes are held once; a line is a place in them, decoded when a
// read needs it, so a parse holds little more than its file.
//
// Lines are read as IniLine.h says. Section and key names compare ignoring
// case. Reads and edits use the first section of a name; deleting a section
// removes every section of that name.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/LargeBlock.h"
#include "platform/profile/IniLine.h"

namespace platform {

class CIniDocument {
public:
    // UTF-16LE files carry the byte-order mark FF FE; every other file is in
    // the ANSI code page.
    enum class Encoding { Ansi, Utf16Le };

    CIniDocument() = default;
    // Takes the file's bytes and keeps them (a string's are copied into
    // large blocks). A text past 4 GiB (far past any file the profile calls
    // read) is not parsed: the document stays empty.
    static CIniDocument Parse(LargeByteString bytes);
    static CIniDocument Parse(std::string bytes);
    // The file's bytes: untouched lines as read, the others encoded in the
    // document's encoding; every line ends in CRLF.
    std::string Serialize() const;
    Encoding GetEncoding() const { return m_encoding; }

    // The trimmed value of the key (quotes kept); false when absent.
    bool FindValue(std::wstring_view section, std::wstring_view key, std::wstring& value) const;
    std::vector<std::wstring> SectionNames() const;
    std::vector<std::wstring> KeyNames(std::wstring_view section) const;
    // The section's entries as "key=value" (or the key alone when its line
    // has no "="), comments and blank lines left out.
    std::vector<std::wstring> SectionEntries(std::wstring_view section) const;

    // Whether the entry can be stored as one line and found again under its
    // names: no line break anywhere, no "]" in the section name, no "=" in
    // the key and no key that would read as a section header or a comment
    // (first non-blank "[" or ";").
    static bool IsStorable(std::wstring_view section, std::wstring_view key, std::wstring_view value);

    // Edits return whether the text changed.
    // Replaces the value in place, keeping the key's spelling; a new key goes
    // after the last entry of its section, a new section at the end. An entry
    // that is not storable (above) changes nothing.
    bool SetValue(std::wstring_view section, std::wstring_view key, std::wstring_view value);
    bool DeleteKey(std::wstring_view section, std::wstring_view key);
    bool DeleteSection(std::wstring_view section);

    // The bytes this document holds in memory, everything it owns included:
    // what a table of parsed files charges for keeping it.
    std::size_t GetHeldBytes() const;

    // Tests: how many lines this thread's documents have read the kind of.
    static std::uint64_t GetLinesClassifiedForTesting();

private:
    // A line read: its bytes in m_bytes, without the line end. An edited
    // line: size is kEdited and begin its text's index in m_editedLines.
    struct Line {
        std::uint32_t begin = 0;
        std::uint32_t size = 0;
    };
    static constexpr std::uint32_t kEdited = 0xFFFFFFFFu;
    using Kind = IniLineKind;
    using LineInfo = IniLineParts<wchar_t>;

    // A name by the hash of its case-folded text, with the line or section
    // it stands for; runs of them are sorted, so that equal hashes keep the
    // file's order.
    struct NameHash {
        std::uint32_t hash = 0;
        std::uint32_t index = 0;
        bool operator<(const NameHash& other) const {
            return hash != other.hash ? hash < other.hash : index < other.index;
        }
    };
    // A section: its header, one past its last line, and its entries' keys
    // (m_keys from firstKey to endKey).
    struct SectionIndex {
        std::uint32_t header = 0;
        std::uint32_t end = 0;
        std::uint32_t firstKey = 0;
        std::uint32_t endKey = 0;
    };

    static LineInfo Classify(std::wstring_view text);
    // The line's text, into text (which the LineInfo of it then views).
    void DecodeLine(std::size_t index, std::wstring& text) const;
    std::wstring LineText(std::size_t index) const;
    // Reads the kind of every line once, so that a read costs its key and
    // not its section; again after a deletion. An added entry or section is
    // indexed where it goes, at the cost of moving what follows it.
    void BuildIndex();
    // The entry just inserted at the line, in the section of that index.
    void IndexInsertedEntry(std::size_t sectionIndex, std::size_t line, std::wstring_view key);
    // The section and its one entry just added as the last two lines.
    void IndexAppendedSection(std::wstring_view section, std::wstring_view key);
    // The first section of the name; null when there is none.
    const SectionIndex* FindSection(std::wstring_view section) const;
    // The first entry of the key in the section; npos when there is none.
    std::size_t FindEntry(const SectionIndex& section, std::wstring_view key) const;
    void InsertLine(std::size_t index, std::wstring text);
    std::string EncodeLine(const Line& line) const;

    Encoding m_encoding = Encoding::Ansi;
    // Whether an ASCII byte of an ANSI file reads as itself (true of every
    // code page the shell is run in); otherwise each line goes through the
    // code page's decoder.
    bool m_asciiReadsAsItself = true;
    // A large file's bytes and the indexes of its lines are filled whole as
    // it is parsed: large blocks (LargeBlock.h).
    template <typename T>
    using Blocks = std::vector<T, LargeBlockAllocator<T>>;

    LargeByteString m_bytes;  // the file as read
    Blocks<Line> m_lines;
    std::vector<std::wstring> m_editedLines;
    std::vector<SectionIndex> m_sections;  // every section, in the file's order
    std::vector<NameHash> m_sectionNames;  // to the index in m_sections
    Blocks<NameHash> m_keys;               // to the line; a sorted run per section
};

}  // namespace platform
