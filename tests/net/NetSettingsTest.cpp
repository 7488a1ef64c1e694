/*
 * Checks what ReadNetSettings returns when no settings are given and when valid or malformed ones
 * are written, where a malformed value falls back to its default.
 */
#include "net/NetSettings.h"

#include <gtest/gtest.h>

#include "platform/string/Encoding.h"
#include "support/NetProgramFolder.h"

namespace {

TEST(NetSettingsTest, DefaultsWithoutSettings) {
    NetProgramFolder folder;
    const SNetSettings settings = ReadNetSettings();
    EXPECT_EQ(settings.frameMagic, kDefaultFrameMagic);
    EXPECT_EQ(settings.maxReplyLength, kDefaultMaxReplyLength);
    EXPECT_TRUE(settings.caFile.IsEmpty());
}

TEST(NetSettingsTest, ValuesFromTheFileAndMalformedOnesIgnored) {
    struct SCase {
        const char* magic;
        const char* maxLength;
        FrameMagic expectedMagic;
        std::size_t expectedLength;
    };
    // A magic is eight hex digits in either case, and spaces between bytes are accepted; seven
    // digits or trailing letters give the default. A length has to be a whole positive number, so
    // 0, -5 and 12abc give the default too.
    const SCase cases[] = {
        {"11223344", "4096", {0x11, 0x22, 0x33, 0x44}, 4096},
        {"aa bb CC dd", "1", {0xaa, 0xbb, 0xcc, 0xdd}, 1},
        {"1122334", "-5", kDefaultFrameMagic, kDefaultMaxReplyLength},
        {"11223344zz", "12abc", kDefaultFrameMagic, kDefaultMaxReplyLength},
        {"gg223344", "0", kDefaultFrameMagic, kDefaultMaxReplyLength},
    };
    NetProgramFolder folder;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.magic);
        folder.WriteSettings(
            {{"RZBTCP/MAGIC", c.magic}, {"RZBTCP/MAX_REPLY_LENGTH", c.maxLength}, {"NET/CA_FILE", "ca.pem"}});
        const SNetSettings settings = ReadNetSettings();
        EXPECT_EQ(settings.frameMagic, c.expectedMagic);
        EXPECT_EQ(settings.maxReplyLength, c.expectedLength);
        // A malformed value does not affect its valid neighbour.
        EXPECT_EQ(platform::ToUtf8(settings.caFile.View()), "ca.pem");
    }
}

}  // namespace
