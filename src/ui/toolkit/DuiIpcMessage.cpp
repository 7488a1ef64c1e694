/*
 * Build turns the sender's values into a block and the getters turn a block's fields back into
 * CString, converting to and from UTF-16 on the way. Accept stands between the two on the
 * receiving side, where the bytes come from another process.
 */
#include "ui/toolkit/DuiIpcMessage.h"

#include <cstring>
#include <string>

#include "platform/string/Encoding.h"

namespace {

template <std::size_t N>
bool SetText(char16_t (&field)[N], const CString& text) {
    const std::u16string units = platform::ToUtf16(text.View());
    // The length counts UTF-16 units after conversion, so a character beyond the basic plane takes
    // two. A field of 128 holds at most 127 units; the terminator itself is not written here but
    // comes from the zeroing in Build.
    if (units.size() >= N) {
        return false;
    }
    std::memcpy(field, units.data(), units.size() * sizeof(char16_t));
    return true;
}

template <std::size_t N>
CString GetText(const char16_t (&field)[N]) {
    std::size_t length = 0;
    while (length < N && field[length] != u'\0') {
        ++length;
    }
    return CString(platform::FromUtf16(std::u16string_view(field, length)).c_str());
}

template <std::size_t N>
void Terminate(char16_t (&field)[N]) {
    field[N - 1] = u'\0';
}

}  // namespace

bool DuiIpcMessage::Build(int message, int appId, int parameter, const CString& appName, const CString& info,
                          DuiIpcMessage& block) {
    // The zeroing also supplies szControlName and nZero, which are not set below.
    std::memset(&block, 0, sizeof(block));
    block.nControlId = kControlId;
    block.uMsg = message;
    block.wParam = appId;
    block.lParam = parameter;
    // On false the block is only partly filled: a name that does not fit leaves szInfo empty as
    // well.
    return SetText(block.szAppName, appName) && SetText(block.szInfo, info);
}

// uMsg, wParam and lParam are not checked, so their values remain for the caller to judge.
bool DuiIpcMessage::Accept() {
    Terminate(szAppName);
    Terminate(szControlName);
    Terminate(szInfo);
    return nControlId == kControlId && nZero == 0;
}

CString DuiIpcMessage::GetAppName() const {
    return GetText(szAppName);
}

CString DuiIpcMessage::GetControlName() const {
    return GetText(szControlName);
}

CString DuiIpcMessage::GetInfo() const {
    return GetText(szInfo);
}
