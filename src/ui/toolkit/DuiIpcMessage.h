#pragma once
// The hand-off block of a second instance: 20,884 bytes, little-endian,
// strings UTF-16 and zero-terminated. It is the message that travels from the
// second instance to the running one, byte for byte.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/string/String.h"

struct DuiIpcMessage {
    // The control id every sender writes; a block with another is refused.
    static constexpr std::int32_t kControlId = 100;

    char16_t szAppName[128];     // the sender's product id ("ZEP")
    std::int32_t nControlId;     // kControlId
    char16_t szControlName[64];  // empty
    std::int32_t uMsg;           // the caller's message value
    std::int32_t wParam;         // the sender's application resource id
    std::int32_t lParam;         // the caller's parameter
    char16_t szInfo[10240];      // the handed-over text
    std::int32_t nZero;          // 0

    // An all-zero block carrying the sender's values; false when a text does
    // not fit its field (with its terminator).
    static bool Build(int message, int appId, int parameter, const CString& appName, const CString& info,
                      DuiIpcMessage& block);
    // Whether a received block is one a sender builds; its text fields are
    // terminated in any case.
    bool Accept();

    CString GetAppName() const;
    CString GetControlName() const;
    CString GetInfo() const;
};

static_assert(std::endian::native == std::endian::little, "the block is little-endian");
static_assert(sizeof(DuiIpcMessage) == 20884);
static_assert(offsetof(DuiIpcMessage, nControlId) == 256);
static_assert(offsetof(DuiIpcMessage, szControlName) == 260);
static_assert(offsetof(DuiIpcMessage, uMsg) == 388);
static_assert(offsetof(DuiIpcMessage, wParam) == 392);
static_assert(offsetof(DuiIpcMessage, lParam) == 396);
static_assert(offsetof(DuiIpcMessage, szInfo) == 400);
static_assert(offsetof(DuiIpcMessage, nZero) == 20880);
