// Results made from whole files, kept by the file's version: made once per
// version (a failure included), made again for a changed file, and kept
// within the table's bound, a result a user still holds being found after
// the table let it go. Each answer is what reading and making afresh gives.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/string/Encoding.h"
#include "support/FileStamps.h"
#include "support/ScratchFolder.h"
#include "ui/toolkit/DuiSharedFileResults.h"

namespace {

using Texts = CDuiSharedFileResults<std::string>;

// What each file gives: its bytes, charged `charge`; a file starting with
// "bad" gives nothing. Counts what it made, by content.
class CountingMaker {
public:
    explicit CountingMaker(std::size_t charge) : m_charge(charge) {}
    Texts::Maker Maker() {
        return [this](const BYTE* data, std::size_t length) {
            ++m_made;
            const std::string text(reinterpret_cast<const char*>(data), length);
            if (text.rfind("bad", 0) == 0) {
                return Texts::Made{};
            }
            return Texts::Made{std::make_shared<const std::string>(text), m_charge};
        };
    }
    int Made() const { return m_made; }

private:
    std::size_t m_charge;
    int m_made = 0;
};

class DuiSharedFileResultsTest : public ::testing::Test {
protected:
    // Writes the file and waits until its version is known by its identity.
    void Write(const std::string& name, const std::string& text) {
        m_folder.WriteFile(name, text);
        ASSERT_TRUE(testsupport::WaitUntilStamped(m_folder.Native(name)));
    }
    CString Path(const std::string& name) const {
        return CString(platform::FromUtf8(m_folder.Native(name)).c_str());
    }
    std::shared_ptr<const std::string> Ask(Texts& table, const std::string& name, CountingMaker& maker) {
        platform::FileReadResult read = platform::FileReadResult::Failed;
        auto result = table.FromFile(Path(name), maker.Maker(), read);
        EXPECT_EQ(read, platform::FileReadResult::Read) << name;
        return result;
    }

    ScratchFolder m_folder;
};

TEST_F(DuiSharedFileResultsTest, EachVersionIsMadeOnceAFailureIncluded) {
    Write("a.txt", "alpha");
    Write("bad.txt", "bad bytes");
    Texts table(1 << 20);
    CountingMaker maker(100);
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(Ask(table, "a.txt", maker), nullptr);
        EXPECT_EQ(*Ask(table, "a.txt", maker), "alpha");
        EXPECT_EQ(Ask(table, "bad.txt", maker), nullptr);
    }
    EXPECT_EQ(maker.Made(), 2);

    // A changed file, of another size and of the same size, is read again.
    Write("a.txt", "alphabet");
    EXPECT_EQ(*Ask(table, "a.txt", maker), "alphabet");
    Write("a.txt", "ALPHABET");
    EXPECT_EQ(*Ask(table, "a.txt", maker), "ALPHABET");
    Write("bad.txt", "good now");
    EXPECT_EQ(*Ask(table, "bad.txt", maker), "good now");
    EXPECT_EQ(maker.Made(), 5);
    EXPECT_EQ(*Ask(table, "a.txt", maker), "ALPHABET");
    EXPECT_EQ(maker.Made(), 5);

    // A missing file is no result, and says so.
    platform::FileReadResult read = platform::FileReadResult::Read;
    EXPECT_EQ(table.FromFile(Path("none.txt"), maker.Maker(), read), nullptr);
    EXPECT_EQ(read, platform::FileReadResult::Missing);
}

TEST_F(DuiSharedFileResultsTest, PastTheBoundTheLeastRecentGoesUnlessAUserHoldsIt) {
    for (const char* name : {"a", "b", "c"}) {
        Write(name, name);
    }
    // Two results of 10,000 bytes and their entries fit; three do not.
    Texts table(25'000);
    CountingMaker maker(10'000);
    Ask(table, "a", maker);
    Ask(table, "b", maker);
    Ask(table, "a", maker);
    EXPECT_EQ(maker.Made(), 2);
    Ask(table, "c", maker);  // b, asked for least recently, is let go
    EXPECT_EQ(maker.Made(), 3);
    EXPECT_LE(table.KeptBytes(), 25'000u);
    Ask(table, "a", maker);
    Ask(table, "c", maker);
    EXPECT_EQ(maker.Made(), 3);
    const auto held = Ask(table, "b", maker);  // made again; a goes
    EXPECT_EQ(maker.Made(), 4);
    Ask(table, "c", maker);
    Ask(table, "a", maker);  // made again; b goes from the table, not from its user
    EXPECT_EQ(maker.Made(), 5);
    EXPECT_EQ(Ask(table, "b", maker), held);
    EXPECT_EQ(maker.Made(), 5);

    // A result larger than the bound is found while its user holds it.
    Write("large", "large");
    CountingMaker large(1'000'000);
    auto kept = Ask(table, "large", large);
    Ask(table, "large", large);
    EXPECT_EQ(large.Made(), 1);
    kept.reset();
    Ask(table, "large", large);
    EXPECT_EQ(large.Made(), 2);
    EXPECT_LE(table.KeptBytes(), 25'000u);
}

TEST_F(DuiSharedFileResultsTest, RandomAsksAndChangesAnswerWhatAFreshReadGives) {
    std::mt19937 random(82);
    const int files = 6;
    std::vector<std::string> contents(files);
    for (int i = 0; i < files; ++i) {
        contents[i] = (i % 3 == 0 ? "bad" : "file") + std::to_string(i);
        Write("f" + std::to_string(i), contents[i]);
    }
    Texts table(30'000);
    CountingMaker maker(8'000);
    std::vector<std::shared_ptr<const std::string>> holders;
    for (int step = 0; step < 300; ++step) {
        const int i = static_cast<int>(random() % files);
        const std::string name = "f" + std::to_string(i);
        switch (random() % 8) {
            case 0:  // the file changes (a few steps only: each waits for the clock)
                if (step % 10 == 0) {
                    contents[i] = (random() % 2 ? "bad" : "new") + std::to_string(step);
                    Write(name, contents[i]);
                }
                break;
            case 1:
                holders.clear();
                break;
            default: {
                auto result = Ask(table, name, maker);
                const bool fails = contents[i].rfind("bad", 0) == 0;
                ASSERT_EQ(result == nullptr, fails) << "step " << step << " " << name;
                if (result) {
                    ASSERT_EQ(*result, contents[i]) << "step " << step;
                    holders.push_back(result);
                }
            }
        }
        ASSERT_LE(table.KeptBytes(), 30'000u) << "step " << step;
    }
    EXPECT_LT(maker.Made(), 150);  // most asks are answered from the table
}

}  // namespace
