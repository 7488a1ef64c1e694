// The dump list cipher and the names and notes of crash reports.

#include "app/CrashReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the crash report helpers as plain functions, with no window, network or file. The dump
// list is encrypted and decrypted under one fixed key, which the cipher tests share and one copies
// to alter. The other tests cover the names given to dumps, the filter for server addresses, and
// the note that is encoded to text and decoded again.
const crashreport::DumpListKey kKey{"Lm7#qR2vX9@tK4wZ8pN3sB6yF1hJ5cD0", "4719306285531974"};

TEST(CrashReportTest, DumpListIsPaddedWithItsZeroByteToBlocks) {
    struct Case {
        size_t textLength;
        size_t stored;
    };
    // The zero byte counts before rounding up to 16: 30 + 1 gives 32, 31 + 1 fills 32 exactly, 32
    // + 1 spills to 48, and an empty text still takes 16.
    for (const Case& c : {Case{30, 32}, Case{31, 32}, Case{32, 48}, Case{0, 16}}) {
        SCOPED_TRACE(c.textLength);
        const std::string json(c.textLength, 'x');
        const auto cipher = crashreport::EncryptDumpList(json, kKey);
        EXPECT_EQ(cipher.size(), c.stored);
        std::string back;
        ASSERT_TRUE(crashreport::DecryptDumpList(cipher, kKey, back));
        EXPECT_EQ(back, json);
    }
}

TEST(CrashReportTest, DumpListOfBrokenLengthIsRefused) {
    std::string json;
    // 40 is no multiple of 16, so it cannot be whole blocks.
    EXPECT_FALSE(crashreport::DecryptDumpList(std::vector<uint8_t>(40, 1), kKey, json));
    EXPECT_FALSE(crashreport::DecryptDumpList({}, kKey, json));
}

TEST(CrashReportTest, DumpListUnderAnotherKeyDoesNotReadBack) {
    const auto cipher = crashreport::EncryptDumpList(R"({"a":1})", kKey);
    crashreport::DumpListKey other = kKey;
    other.key[0] = 'M';
    std::string json;
    // The result is ignored on purpose: a refusal and a garbled text both pass, as long as the
    // original does not come back.
    crashreport::DecryptDumpList(cipher, other, json);
    EXPECT_NE(json, R"({"a":1})");
}

TEST(CrashReportTest, DumpNamesFollowTheCrashTime) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so month 2 is March, "03" in the name.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 27;
    t.tm_hour = 10;
    t.tm_min = 15;
    t.tm_sec = 30;
    EXPECT_EQ(crashreport::DumpDate(t), "20260327");
    EXPECT_EQ(crashreport::DumpFileName(t), "20260327_101530.dmp");
    for (const char* good : {"20260327_101530.dmp"})
        EXPECT_TRUE(crashreport::IsDumpFileName(good)) << good;
    // The whole text must match: a folder before or after the name, a seven-digit date and a
    // capital extension each fail.
    for (const char* bad : {"../20260327_101530.dmp", "20260327_101530.dmp/..", "2026032_101530.dmp",
                            "20260327_101530.DMP", "/etc/passwd", ""}) {
        EXPECT_FALSE(crashreport::IsDumpFileName(bad)) << bad;
    }
}

TEST(CrashReportTest, OnlyHttpsExceptionServersAreUsed) {
    EXPECT_TRUE(crashreport::IsUsableExceptionBase("https://ex.example"));
    EXPECT_TRUE(crashreport::IsUsableExceptionBase("HTTPS://ex.example"));
    EXPECT_FALSE(crashreport::IsUsableExceptionBase("http://ex.example"));
    // A scheme with no host behind it is refused.
    EXPECT_FALSE(crashreport::IsUsableExceptionBase("https://"));
    EXPECT_FALSE(crashreport::IsUsableExceptionBase(""));
}

TEST(CrashReportTest, NoteCarriesItsTextsAndAlwaysSevenMachineTexts) {
    crashreport::CrashNote note;
    note.exceptionBase = "https://ex.example";
    // The quote and the non-ASCII letters show that the encoding escapes and restores text.
    note.loginId = "使用者\"1";
    note.mac = "00-11-22-33-44-55";
    note.crashInfo = {"Linux", "CPU"};
    const auto back = crashreport::DecodeCrashNote(crashreport::EncodeCrashNote(note));
    EXPECT_EQ(back.exceptionBase, note.exceptionBase);
    EXPECT_EQ(back.loginId, note.loginId);
    EXPECT_EQ(back.mac, note.mac);
    ASSERT_EQ(back.crashInfo.size(), 7u);
    EXPECT_EQ(back.crashInfo[1], "CPU");
    // Unreadable text still gives seven entries, so callers can index them without a size check.
    EXPECT_EQ(crashreport::DecodeCrashNote("not json").crashInfo.size(), 7u);
}

}  // namespace
