/*
 * Makes, measures and frees wide strings that carry their byte length in front of the characters.
 * A single malloc block holds the prefix slot, the text and a closing zero, and callers see only
 * the address of the text. BlockOf steps back from that address to the block, so a pointer from
 * elsewhere must not reach SysFreeString or SysStringLen.
 */
#include "platform/com/Bstr.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// The length prefix; a whole wchar_t slot keeps the characters aligned.
using Prefix = std::uint32_t;
constexpr std::size_t kPrefixSlot = sizeof(wchar_t) > sizeof(Prefix) ? sizeof(wchar_t) : sizeof(Prefix);

char* BlockOf(BSTR text) {
    return reinterpret_cast<char*>(text) - kPrefixSlot;
}

}  // namespace

BSTR SysAllocStringLen(const wchar_t* text, UINT length) {
    const std::size_t bytes = static_cast<std::size_t>(length) * sizeof(wchar_t);
    // The division catches a product that wrapped in size_t; the second test keeps the byte count
    // within the 32-bit prefix.
    if (bytes / sizeof(wchar_t) != length || bytes > UINT32_MAX) {
        return nullptr;
    }
    auto* block = static_cast<char*>(std::malloc(kPrefixSlot + bytes + sizeof(wchar_t)));
    if (block == nullptr) {
        return nullptr;
    }
    const Prefix prefix = static_cast<Prefix>(bytes);
    std::memcpy(block + kPrefixSlot - sizeof(Prefix), &prefix, sizeof(Prefix));
    auto* characters = reinterpret_cast<wchar_t*>(block + kPrefixSlot);
    if (text != nullptr) {
        std::wmemcpy(characters, text, length);
    } else {
        std::wmemset(characters, L'\0', length);
    }
    characters[length] = L'\0';
    return characters;
}

BSTR SysAllocString(const wchar_t* text) {
    if (text == nullptr) {
        return nullptr;
    }
    return SysAllocStringLen(text, static_cast<UINT>(std::wcslen(text)));
}

void SysFreeString(BSTR text) {
    if (text != nullptr) {
        std::free(BlockOf(text));
    }
}

UINT SysStringLen(BSTR text) {
    if (text == nullptr) {
        return 0;
    }
    Prefix prefix = 0;
    std::memcpy(&prefix, BlockOf(text) + kPrefixSlot - sizeof(Prefix), sizeof(Prefix));
    // With a 4-byte wchar_t, "abc" stores 12 and gives 3; embedded zeros count too.
    return prefix / sizeof(wchar_t);
}
