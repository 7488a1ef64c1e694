/*
 * Pins a few entries of the shared name tables and checks which error codes are skipped.
 */
#include <gtest/gtest.h>

#include "core/system/SharedConstants.h"

namespace {

TEST(SharedConstants, BehaviourTablesStartWithAnEmptyName) {
    EXPECT_TRUE(BehaviorActionNames[0].IsEmpty());
    EXPECT_EQ(BehaviorActionNames[9], L"Change_Stock");
    EXPECT_TRUE(BehaviorActionSources[0].IsEmpty());
    EXPECT_EQ(BehaviorActionSources[5], L"fromDragDrop");
}

TEST(SharedConstants, SkipCodesMatchExactly) {
    struct Case {
        const wchar_t* code;
        bool skip;
    };
    // The code is compared as it stands: a space before or after 80001 is not trimmed, so neither
    // variant is skipped.
    const Case cases[] = {
        {L"80001", true}, {L" 80001", false}, {L"80001 ", false}, {L"00000", false}, {L"", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsSkipErrorCode(c.code), c.skip) << c.code;
    }
}

}  // namespace
