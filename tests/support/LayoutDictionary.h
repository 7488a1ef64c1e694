#pragma once
// The layout words that the layout fuzz targets take as their dictionary
// (fuzz/dict/layout.dict): the element names the toolkit builds or reads and
// the attribute names it reads, for tests that walk every one of them.

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct LayoutWords {
    std::vector<std::wstring> elements;    // "<div" entries, without the "<"
    std::vector<std::wstring> attributes;  // " pos=\"" entries, the name alone
    std::vector<std::string> malformed;    // lines that are neither, nor comments
};

// The checked-in source tree (the folder holding src/, tests/ and fuzz/).
std::filesystem::path SourceRoot();

// The words of fuzz/dict/layout.dict, in file order.
LayoutWords ReadLayoutDictionary();

}  // namespace testsupport
