// The usage-time answer, shared by the REST report and member telegram 127,
// and the member token kept out of a stored report.

#include "startup/UseTimeReport.h"

#include <gtest/gtest.h>

#include "core/centres/SingletonManager.h"
#include "startup/RZB.h"

namespace {

TEST(UseTimeReportTest, CodeDecidesDelivery) {
    struct Case {
        const char* reply;
        bool delivered;
    };
    const Case cases[] = {
        {R"({"code":"00000","message":"OK"})", true},
        {"{}", true},
        {R"({"code":0})", true},  // a code that is not text counts as none
        {R"({"code":"12345","message":"x"})", false},
        {R"({"code":"12345"})", false},
        {"", false},  // a failed transfer answers nothing
        {"<html>", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseUseTimeResult(c.reply), c.delivered) << c.reply;
    }
}

TEST(UseTimeReportTest, TokenIsDroppedForStorageAndRestoredOnlyForItsMember) {
    auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    const CString oldMem = record->mem;
    const CString oldToken = record->vornel_token;
    record->mem = L"M0001";
    record->vornel_token = L"VT-9";

    const CString sent = LR"({"mem":"M0001","vornel_token":"VT-9","sdt":"a"})";
    const CString kept = WithoutUseTimeToken(sent);
    EXPECT_EQ(kept, CString(LR"({"mem":"M0001","vornel_token":"","sdt":"a"})"));
    EXPECT_EQ(WithUseTimeToken(kept), sent);
    // Another member's report, and text that is no report, stay as they are.
    const CString other = LR"({"mem":"M0002","vornel_token":"","sdt":"a"})";
    EXPECT_EQ(WithUseTimeToken(other), other);
    EXPECT_EQ(WithUseTimeToken(L"not json"), CString(L"not json"));

    record->mem = oldMem;
    record->vornel_token = oldToken;
}

}  // namespace
