/*
 * Byte tests that decide how an ini text is read: as UTF-16LE by its mark, or straight from its
 * bytes when decoding would change nothing.
 */
#include "platform/profile/IniLine.h"

#include <algorithm>
#include <string>

#include "platform/string/Encoding.h"

namespace platform {

bool StartsWithUtf16Bom(std::string_view bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xFE;
}

bool IsAsciiBytes(std::string_view bytes) {
    // No early exit, so that the loop runs a word at a time.
    unsigned char any = 0;
    for (const char c : bytes)
        any |= static_cast<unsigned char>(c);
    // The top bit survives the OR if one byte has it: 41 and E9 give E9, so false. Empty text
    // leaves 0 and counts as ASCII.
    return any < 0x80;
}

bool AnsiReadsAsciiAsItself() {
    thread_local std::string checkedPage;
    thread_local bool asItself = false;
    const std::string page = GetAnsiCodePage();
    if (page != checkedPage) {
        std::string ascii;
        for (int c = 1; c < 0x80; ++c)
            ascii.push_back(static_cast<char>(c));
        const std::wstring read = FromAnsi(ascii);
        // The length test comes first, since std::equal would otherwise read past a shorter
        // decoded text.
        asItself = read.size() == ascii.size() && std::equal(ascii.begin(), ascii.end(), read.begin(),
                                                             [](char a, wchar_t w) { return w == a; });
        checkedPage = page;
    }
    return asItself;
}

}  // namespace platform
