/*
 * Reads the layout dictionary line by line and sorts the unquoted entries by shape into element
 * and attribute names. Well-formed entries of another shape, such as closing tags, are left out.
 */
#include "support/LayoutDictionary.h"

#include <fstream>

#include "platform/string/Encoding.h"

namespace testsupport {
namespace {

// The text between the quotes of a libFuzzer dictionary line, with its
// escapes undone; false for a line of another shape.
bool DictionaryEntry(const std::string& line, std::string& entry) {
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') {
        return false;
    }
    entry.clear();
    for (std::size_t at = 1; at + 1 < line.size(); ++at) {
        // A backslash is dropped and the next character kept as it is: the line " pos=\"" gives
        // pos=" with its leading space. A backslash right before the closing quote stays.
        if (line[at] == '\\' && at + 2 < line.size()) {
            ++at;
        }
        entry += line[at];
    }
    return true;
}

}  // namespace

std::filesystem::path SourceRoot() {
    // Goes up two levels, so the macro must not end in a slash, which would use up one of them.
    return std::filesystem::path(LUMORA_TEST_FIXTURES).parent_path().parent_path();
}

LayoutWords ReadLayoutDictionary() {
    LayoutWords words;
    std::ifstream file(SourceRoot() / "fuzz" / "dict" / "layout.dict");
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::string entry;
        if (!DictionaryEntry(line, entry)) {
            words.malformed.push_back(line);
        } else if (entry.size() > 1 && entry.front() == '<' && entry[1] != '/') {
            words.elements.push_back(platform::FromUtf8(entry.substr(1)));
        } else if (entry.size() > 3 && entry.front() == ' ' &&
                   entry.compare(entry.size() - 2, 2, "=\"") == 0) {
            words.attributes.push_back(platform::FromUtf8(entry.substr(1, entry.size() - 3)));
        }
    }
    return words;
}

}  // namespace testsupport
