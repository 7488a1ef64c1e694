#include "core/tables/SettingsTableReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/string/Encoding.h"

namespace {

// What the line scan must find, worked out byte by byte from its contract.
struct ExpectedScan {
    std::size_t length = 0;
    bool validUtf8 = true;
    std::vector<std::string_view> pieces;
    std::uint64_t escapedPieces = 0;
};

ExpectedScan ScanByHand(std::string_view text, char delimiter) {
    ExpectedScan expected;
    const std::string_view line = text.substr(0, std::min(text.find('\n'), text.size()));
    expected.length = line.size();
    expected.validUtf8 = platform::IsValidUtf8(line);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == delimiter) {
            if (i < line.size() || start < i) {
                const std::string_view piece = line.substr(start, i - start);
                if (piece.find('\\') != std::string_view::npos) {
                    expected.escapedPieces |= dbquery::TableLineScan::PieceBit(expected.pieces.size());
                }
                expected.pieces.push_back(piece);
            }
            start = i + 1;
        }
    }
    return expected;
}

// Random lines of plain runs of every length, the special characters,
// characters of two, three and four bytes, and now and then a bad byte or
// a cut sequence, so that each falls at every offset of a word and several
// fall in one word.
std::string RandomTableText(std::mt19937& random) {
    static const char* const kTokens[] = {
        "a", "bc", "defghij", "klmnopqrstuvwxyz0123", "|", "|", "||", "\\", "\\n", "\n",
        "\xe5\x8f\xb0", "\xe5\x8f\xb0\xe7\x81\xa3", "\xc3\xa9", "\xf0\x9f\x98\x80", "\xed\x9f\xbf",
        "\xff", "\xe5\x8f", "\xed\xa0\x80"};
    constexpr std::size_t kPlainTokens = std::size(kTokens) - 3;
    std::string text;
    const int tokens = std::uniform_int_distribution<int>(0, 40)(random);
    for (int t = 0; t < tokens; ++t) {
        const bool bad = std::uniform_int_distribution<int>(0, 60)(random) == 0;
        const std::size_t index = bad ? std::uniform_int_distribution<std::size_t>(kPlainTokens, std::size(kTokens) - 1)(random)
                                      : std::uniform_int_distribution<std::size_t>(0, kPlainTokens - 1)(random);
        text += kTokens[index];
    }
    return text;
}

TEST(SettingsTableLineScanTest, FindsWhatAByteByByteReadingFinds) {
    std::mt19937 random(20261215);
    std::vector<std::string_view> pieces;
    int invalidLines = 0;
    for (int round = 0; round < 20000; ++round) {
        const std::string text = RandomTableText(random);
        const ExpectedScan expected = ScanByHand(text, '|');
        const dbquery::TableLineScan scan = dbquery::ScanTableLine(text, '|', pieces);
        ASSERT_EQ(dbquery::CountTableChar(text, '|'), static_cast<std::size_t>(std::count(text.begin(), text.end(), '|')))
            << text;
        ASSERT_EQ(scan.length, expected.length) << text;
        ASSERT_EQ(scan.validUtf8, expected.validUtf8) << text;
        if (!expected.validUtf8) {
            ++invalidLines;  // split all the same
        }
        ASSERT_EQ(pieces, expected.pieces) << text;
        ASSERT_EQ(scan.escapedPieces, expected.escapedPieces) << text;
    }
    EXPECT_GT(invalidLines, 100);  // the bad bytes were reached
}

TEST(SettingsTableLineScanTest, PiecesPastTheSixtyThirdShareTheLastEscapeBit) {
    std::string line;
    for (int i = 0; i < 70; ++i) {
        line += i == 66 ? "x\\ny|" : "x|";
    }
    std::vector<std::string_view> pieces;
    const dbquery::TableLineScan scan = dbquery::ScanTableLine(line, '|', pieces);
    EXPECT_EQ(pieces.size(), 70u);
    EXPECT_EQ(scan.escapedPieces, dbquery::TableLineScan::PieceBit(63));
}

}  // namespace
