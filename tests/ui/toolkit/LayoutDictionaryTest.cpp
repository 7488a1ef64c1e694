// The layout dictionary (fuzz/dict/layout.dict) against the code: it holds
// every tag the control factory registers, every child element and every
// attribute name that the sources read, and nothing else. The sources are
// read as text: a literal compared with the name parameter of a
// SetAttribute definition, or handed to the XML node readers, is a name the
// toolkit reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/string/Encoding.h"
#include "support/LayoutDictionary.h"
#include "ui/toolkit/DuiControlFactory.h"

namespace {

// Compares the names in the layout dictionary with the names found by a text scan of the source
// tree, in both directions. The scan walks the sources under src once, cuts out the bodies of
// attribute setters by matching braces, and collects the literals that follow known markers there
// and in calls that read XML nodes. Elements and attributes gather in one shared result that both
// tests use. Registered control tags come from the factory itself and are added to a copy of the
// scanned elements. Minimum counts guard the comparison against a scan that silently finds too
// little.
struct ScannedNames {
    std::set<std::string> elements;
    std::set<std::string> attributes;
    int setters = 0;
};

std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Index past the string or character literal that starts at `at`.
std::size_t PastLiteral(const std::string& text, std::size_t at) {
    const char quote = text[at];
    for (++at; at < text.size() && text[at] != quote; ++at) {
        // A backslash also skips the character after it, so in "a\"b" the escaped quote does not
        // end the literal. An unterminated literal yields an index past the text, which ends the
        // caller's loop.
        at += text[at] == '\\' ? 1 : 0;
    }
    return at + 1;
}

// The text from the brace at `open` to its match, literals and comments
// stepped over; empty when it does not close.
std::string BracedBody(const std::string& text, std::size_t open) {
    // The character at `open` must be the brace itself: it raises the depth to 1, and the text is
    // cut where the depth returns to 0. For "{a{b}c}" the depth runs 1, 2, 1, 0 and the result
    // includes both outer braces.
    int depth = 0;
    for (std::size_t at = open; at < text.size();) {
        const char c = text[at];
        // Braces inside literals must not count, or a '{' in a string would shift the end of the
        // body.
        if (c == '"' || c == '\'') {
            at = PastLiteral(text, at);
            continue;
        }
        if (text.compare(at, 2, "//") == 0) {
            // Without this step an apostrophe in a comment would be taken for the start of a
            // character literal. When no newline follows, `at` becomes npos and the loop ends.
            at = text.find('\n', at);
            continue;
        }
        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        ++at;
        if (depth == 0) {
            return text.substr(open, at - open);
        }
    }
    return std::string();
}

// Group 1 of `pattern` matched right at each place where `marker` occurs
// (with `wordStart`, only where no letter, digit or "_" stands before it).
void LiteralsAfter(const std::string& text, const std::string& marker, const std::regex& pattern,
                   std::set<std::string>& found, bool wordStart = false) {
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
        if (wordStart && at > 0 &&
            (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_')) {
            continue;
        }
        // A match has to fit in 200 characters from the marker. The continuous flag ties it to the
        // marker itself, so a literal further along in the window is not picked up by mistake.
        const std::string window = text.substr(at, 200);
        std::smatch match;
        if (std::regex_search(window, match, pattern, std::regex_constants::match_continuous)) {
            found.insert(match[1]);
        }
    }
}

// The prefixes of a styled component's per-state keys ("default-clr").
std::vector<std::string> StatePrefixes(const std::filesystem::path& source) {
    const std::string text = FileText(source);
    std::vector<std::string> prefixes;
    const std::size_t table = text.find("kStatePrefixes[4] = {");
    const std::regex literal("L\"([^\"]*)\"");
    // Needs the array to be declared with exactly the marker text above; if the marker is not
    // found, substr throws std::out_of_range. The list is a named local because the regex
    // iterators point into it.
    const std::string list = text.substr(table, text.find('}', table) - table);
    for (std::sregex_iterator it(list.begin(), list.end(), literal), end; it != end; ++it) {
        prefixes.push_back((*it)[1]);
    }
    return prefixes;
}

void ScanSetters(const std::string& text, const std::vector<std::string>& statePrefixes,
                 ScannedNames& names) {
    static const std::regex signature(
        R"re(SetAttribute\s*\(\s*const CString&\s*(\w+)\s*,\s*const CString&\s*\w+\s*(,\s*BOOL\s*\w*\s*)?\)\s*(override\s*)?\{)re");
    for (std::size_t at = text.find("SetAttribute"); at != std::string::npos;
         at = text.find("SetAttribute", at + 1)) {
        // The pattern ends with an opening brace, so calls and plain declarations of SetAttribute
        // are passed over and only definitions count as setters.
        const std::string window = text.substr(at, 240);
        std::smatch match;
        if (!std::regex_search(window, match, signature, std::regex_constants::match_continuous)) {
            continue;
        }
        ++names.setters;
        // The last matched character is the brace, hence the length minus 1 as the start of the
        // body.
        const std::string body = BracedBody(text, at + match.length(0) - 1);
        const std::string parameter = match[1];
        // Built for each setter because the parameter's name may differ between them. With a
        // parameter called name, the text name == L"pos" yields "pos"; the word start check keeps
        // out identifiers that merely end in it, such as filename.
        const std::regex compared("^" + parameter + R"re(\s*==\s*L"([^"]*)")re");
        LiteralsAfter(body, parameter + " ==", compared, names.attributes, true);
        std::set<std::string> suffixes;
        LiteralsAfter(body, "PerStateKey(", std::regex(R"re(PerStateKey\(\s*\w+\s*,\s*L"([^"]*)")re"),
                      suffixes);
        // Each suffix is joined with each state prefix, so two suffixes and four prefixes give up
        // to eight attribute names.
        for (const std::string& suffix : suffixes) {
            for (const std::string& prefix : statePrefixes) {
                names.attributes.insert(prefix + suffix);
            }
        }
    }
}

void ScanNodeReaders(const std::string& text, ScannedNames& names) {
    static const std::regex attribute(R"re(ttribute\(L"([^"]*)"\))re");
    static const std::regex nodeAttribute(R"re(\w+\(\s*\w+\s*,\s*L"([^"]*)"\))re");
    static const std::regex child(R"re(Child\(L"([^"]*)"\))re");
    static const std::regex childNamed(R"re(ForEachXmlChildNamed\([^,]+,\s*L"([^"]*)")re");
    static const std::regex nodeName(R"re(\.Name\(\)\)?\s*[!=]=\s*L"([^"]*)")re");
    static const std::regex comparedName(R"re(wcscmp\(\w+\.Name\(\),\s*L"([^"]*)"\))re");
    static const std::regex tag(R"re(\s*tag\s*==\s*L"([^"]*)")re");
    // The marker drops the first letter so that it fits both "Attribute(" and "attribute(", also
    // at the end of a longer name. The closing parenthesis in the pattern limits it to calls whose
    // only argument is the literal.
    LiteralsAfter(text, "ttribute(L\"", attribute, names.attributes);
    LiteralsAfter(text, "Attr(", nodeAttribute, names.attributes);
    LiteralsAfter(text, "ArgbAttribute(", nodeAttribute, names.attributes);
    LiteralsAfter(text, "Child(L\"", child, names.elements);
    LiteralsAfter(text, "ForEachXmlChildNamed(", childNamed, names.elements);
    // The optional parenthesis in the pattern also admits a name wrapped in a conversion, as in
    // std::wstring(node.Name()) == L"tab".
    LiteralsAfter(text, ".Name()", nodeName, names.elements);
    LiteralsAfter(text, "wcscmp(", comparedName, names.elements);
    // The leading space in the marker keeps out longer identifiers that end in "tag".
    LiteralsAfter(text, " tag ==", tag, names.elements);
}

ScannedNames ScanSourcesOnce() {
    const std::filesystem::path src = testsupport::SourceRoot() / "src";
    // Read before the walk, since a setter in any file may use per-state keys.
    const std::vector<std::string> prefixes = StatePrefixes(src / "ui" / "widgets" / "StyledComponent.cpp");
    ScannedNames names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) {
            continue;
        }
        const std::string text = FileText(entry.path());
        ScanSetters(text, prefixes, names);
        ScanNodeReaders(text, names);
    }
    return names;
}

// The sources are read once for all tests of the run.
const ScannedNames& ScanSources() {
    static const ScannedNames names = ScanSourcesOnce();
    return names;
}

std::set<std::string> Utf8Set(const std::vector<std::wstring>& words) {
    std::set<std::string> set;
    for (const std::wstring& word : words) {
        set.insert(platform::ToUtf8(word));
    }
    return set;
}

// The words of `wanted` that `held` lacks, one per line.
std::string NamesMissing(const std::set<std::string>& wanted, const std::set<std::string>& held) {
    std::ostringstream lines;
    // Relies on both sets being sorted, which std::set ensures. With {"halo-size", "pos"} wanted
    // and {"pos"} held, the result is "halo-size" and a newline; an empty result means nothing is
    // missing.
    std::set_difference(wanted.begin(), wanted.end(), held.begin(), held.end(),
                        std::ostream_iterator<std::string>(lines, "\n"));
    return lines.str();
}

TEST(LayoutDictionaryTest, HoldsEveryRegisteredTagAndEveryChildElementTheCodeReads) {
    const testsupport::LayoutWords words = testsupport::ReadLayoutDictionary();
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(words.malformed.empty()) << words.malformed.front();
    // A copy, so the tags added below do not alter the scan result shared with the other test.
    std::set<std::string> wanted = ScanSources().elements;
    for (const DuiControlTable table : {DuiControlTable::Builtin, DuiControlTable::Application}) {
        for (const wchar_t* tag : DuiControlTags(table)) {
            wanted.insert(platform::ToUtf8(tag));
        }
    }
    // Stops here if too few names were found, before the comparisons would report much of the
    // dictionary as unread.
    ASSERT_GT(wanted.size(), 90u);
    const std::set<std::string> held = Utf8Set(words.elements);
    EXPECT_EQ(NamesMissing(wanted, held), "") << "element names missing from fuzz/dict/layout.dict";
    EXPECT_EQ(NamesMissing(held, wanted), "") << "element names in fuzz/dict/layout.dict that nothing reads";
}

TEST(LayoutDictionaryTest, HoldsEveryAttributeNameTheCodeReads) {
    const ScannedNames& scanned = ScanSources();
    // The scan finds the setters (a changed signature would hide them all).
    ASSERT_GT(scanned.setters, 80);
    ASSERT_GT(scanned.attributes.size(), 300u);
    for (const char* known : {"pos", "halo-size", "roundcorner", "default-clr", "crtext", "img-count"}) {
        EXPECT_EQ(scanned.attributes.count(known), 1u) << known;
    }
    const std::set<std::string> held = Utf8Set(testsupport::ReadLayoutDictionary().attributes);
    EXPECT_EQ(NamesMissing(scanned.attributes, held), "")
        << "attribute names missing from fuzz/dict/layout.dict";
    EXPECT_EQ(NamesMissing(held, scanned.attributes), "")
        << "attribute names in fuzz/dict/layout.dict that nothing reads";
}

}  // namespace
