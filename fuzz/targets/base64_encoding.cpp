// Base64 and the text encodings: decoding any text, encoding back, and the
// conversions between UTF-8, UTF-16 (also as little-endian bytes), the ANSI
// code page and the Windows conversion calls.

#include <string>

#include "FuzzSupport.h"
#include "core/crypto/Base64.h"
#include "platform/string/Encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = fuzzsupport::Bytes(data, size);
    const std::string decoded = Base64Decode(bytes);
    const std::string encoded =
        Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (Base64Decode(encoded) != bytes) {
        __builtin_trap();  // encoding must round-trip
    }
    (void)decoded;

    const std::wstring wide = platform::FromUtf8(bytes);
    const std::string utf8 = platform::ToUtf8(wide);
    if (platform::IsValidUtf8(bytes) && platform::FromUtf8(utf8) != wide) {
        __builtin_trap();
    }
    platform::FromUtf16(platform::ToUtf16(wide));
    platform::FromUtf16LeBytes(bytes.data(), bytes.size());
    platform::ToUtf16LeBytes(wide);
    const std::wstring ansi = platform::FromAnsi(bytes);
    platform::ToAnsi(ansi);
    platform::ToAnsi(wide);
    for (UINT codePage : {0u, 65001u, 950u, 1252u}) {
        platform::FromCodePage(bytes, codePage);
        platform::ToCodePage(wide, codePage);
        wchar_t target[64];
        MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), target, 64);
        char narrow[64];
        WideCharToMultiByte(codePage, 0, wide.c_str(), static_cast<int>(wide.size()), narrow, 64, nullptr,
                            nullptr);
    }
    return 0;
}
