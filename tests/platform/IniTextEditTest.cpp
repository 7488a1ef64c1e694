// An edit of an ini file's text reads back as the parsed document's edit of
// the same name reads, whatever the file's encoding, line ends or layout;
// it keeps every byte it does not touch, and where every line ends in CRLF
// it gives the very bytes the document writes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/profile/IniDocument.h"
#include "platform/profile/IniTextEdit.h"
#include "platform/string/Encoding.h"

namespace {

using platform::CIniDocument;
using platform::CIniTextEdit;

// The text is the raw bytes of a file, so one list can hold both ANSI and UTF-16 files.
struct Fixture {
    const char* name;
    std::string text;
    bool allCrlf;  // every line ends in CRLF: the document's bytes are expected
};

std::string Utf16(const std::wstring& text) {
    return "\xFF\xFE" + platform::ToUtf16LeBytes(text);
}

// Holds the layouts an edit can trip on: a line before any section, a comment, a key without "=",
// a blank line, a section name that comes again in other case with spaces around it and a second
// d0, and names outside ASCII.
const wchar_t kLayout[] =
    L"; head\r\nlost=before any section\r\n[Toolbar]\r\nd0 = 0\r\n; note\r\nD1=1\r\nLone\r\n\r\n"
    L"[Other]\r\nd1=other\r\n [toolbar] \r\nlate=x\r\nd0=second\r\n[基本]\r\n名稱=中文\r\n";

// Drops every CR, which leaves plain LF line ends because the layout has a CR only in front of an
// LF.
std::wstring WithLineFeeds(std::wstring text) {
    std::wstring out;
    for (const wchar_t c : text) {
        if (c != L'\r')
            out += c;
    }
    return out;
}

// The ANSI bytes come from ToAnsi and so depend on the code page the test asserts first. The last
// two fixtures have no lines at all, so allCrlf holds for them and a Set must write the document's
// very bytes.
std::vector<Fixture> Fixtures() {
    return {
        {"CRLF", platform::ToAnsi(kLayout), true},
        {"LF", platform::ToAnsi(WithLineFeeds(kLayout)), false},
        {"LF, last line unended", "[Toolbar]\nd0=0\n[Other]\nd1=1", false},
        {"UTF-16 CRLF", Utf16(kLayout), true},
        {"UTF-16 LF", Utf16(WithLineFeeds(kLayout)), false},
        {"bytes not of the code page", "[Toolbar]\r\n; \x80\xFF\r\nd0=\x80\r\n", true},
        {"empty", "", true},
        {"byte-order mark only", "\xFF\xFE", true},
    };
}

enum class Kind { Set, DeleteKey, DeleteSection };

struct Edit {
    Kind kind;
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* value;
};

// Every combination: each of 5 sections gives 1 section deletion and, for each of 7 keys, 1 key
// deletion and 4 sets, so 5 * (1 + 7 * 5) = 180 edits.
std::vector<Edit> Edits() {
    const wchar_t* const sections[] = {L"Toolbar", L" TOOLBAR ", L"Other", L"New", L"基本"};
    const wchar_t* const keys[] = {L"d0", L"D1", L"lone", L"late", L"new", L"名稱", L" d1 "};
    const wchar_t* const values[] = {L"0", L"1", L" spaced ", L"中"};
    std::vector<Edit> edits;
    for (const wchar_t* section : sections) {
        edits.push_back(Edit{Kind::DeleteSection, section, nullptr, nullptr});
        for (const wchar_t* key : keys) {
            edits.push_back(Edit{Kind::DeleteKey, section, key, nullptr});
            for (const wchar_t* value : values)
                edits.push_back(Edit{Kind::Set, section, key, value});
        }
    }
    return edits;
}

// Both classes offer the three edits under the same names; the result tells whether the edit
// changed anything.
template <typename Target>
bool Apply(Target& target, const Edit& edit) {
    switch (edit.kind) {
        case Kind::Set:
            return target.SetValue(edit.section, edit.key, edit.value);
        case Kind::DeleteKey:
            return target.DeleteKey(edit.section, edit.key);
        case Kind::DeleteSection:
            return target.DeleteSection(edit.section);
    }
    return false;
}

void ExpectReadsAlike(const CIniDocument& expected, const CIniDocument& actual) {
    const wchar_t* const sections[] = {L"Toolbar", L"Other", L"New", L"基本", L"none"};
    const wchar_t* const keys[] = {L"d0", L"d1", L"lone", L"late", L"new", L"名稱", L"lost"};
    EXPECT_EQ(expected.SectionNames(), actual.SectionNames());
    for (const wchar_t* section : sections) {
        EXPECT_EQ(expected.SectionEntries(section), actual.SectionEntries(section));
        for (const wchar_t* key : keys) {
            // Both start empty, so the values are compared even when neither side finds the key.
            std::wstring want;
            std::wstring got;
            EXPECT_EQ(expected.FindValue(section, key, want), actual.FindValue(section, key, got));
            EXPECT_EQ(want, got);
        }
    }
}

TEST(IniTextEditTest, EditsReadBackAsTheDocumentEditsKeepingUntouchedBytes) {
    ASSERT_EQ(platform::GetAnsiCodePage(), "CP950");
    for (const Fixture& fixture : Fixtures()) {
        const bool utf16 = fixture.text.rfind("\xFF\xFE", 0) == 0;
        for (const Edit& edit : Edits()) {
            SCOPED_TRACE(std::string(fixture.name) + ": " + std::to_string(static_cast<int>(edit.kind)) +
                         " " + platform::ToUtf8(edit.section) + "/" +
                         platform::ToUtf8(edit.key ? edit.key : L"") + "=" +
                         platform::ToUtf8(edit.value ? edit.value : L""));
            // Parsed anew for each edit, so that no edit builds on an earlier one.
            CIniDocument document = CIniDocument::Parse(fixture.text);
            const bool documentChanged = Apply(document, edit);
            CIniTextEdit text(fixture.text);
            // Has to hold before going on, since the checks below branch on the document's answer
            // alone.
            ASSERT_EQ(Apply(text, edit), documentChanged);
            std::string written;
            for (const std::string_view piece : text.GetPieces())
                written += piece;
            if (!documentChanged) {
                EXPECT_EQ(written, fixture.text);
                continue;
            }
            // Also catches a new line glued to an unended one: after "d1=1" without a line feed,
            // setting new to 0 must not read back as "1new=0".
            ExpectReadsAlike(document, CIniDocument::Parse(written));
            if (fixture.allCrlf) {
                EXPECT_EQ(written, document.Serialize());
            } else if (utf16) {
                // The length is given because a plain literal would end at its zero byte; in
                // UTF-16LE a CR is the two bytes 0D 00.
                EXPECT_EQ(written.find(std::string("\r\0", 2)), std::string::npos);
            } else {
                EXPECT_EQ(written.find('\r'), std::string::npos);
            }
        }
    }
}

}  // namespace
