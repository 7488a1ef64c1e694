#pragma once
// The wide copies of the short texts of one parsed XML tree. A value is
// copied once for the place it stands in the tree; a name once for all the
// equal names of the tree, which are few however many elements there are.
// A layout of many controls asks for several texts of each element, so the
// copies are packed into a few large blocks and found through flat tables:
// no allocation per text, and the whole set goes at once with its document.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDuiWideTexts {
public:
    // The copy of the text at that place, or null when none was made.
    const wchar_t* Find(const char* place) const;
    // Makes the copy of `bytes` (UTF-8), the text at `place`, which has none
    // yet; the copy stays put until Clear.
    const wchar_t* Add(const char* place, std::string_view bytes);
    // The copy shared by every name of these bytes (UTF-8), made when first
    // asked for; it holds its own copy of the bytes, so a tree changed later
    // cannot change what it matches.
    const wchar_t* Name(std::string_view bytes);
    void Clear();

private:
    struct Slot {
        const char* place = nullptr;
        const wchar_t* text = nullptr;
    };
    struct NameSlot {
        std::string bytes;
        std::uint64_t hash = 0;
        const wchar_t* text = nullptr;  // null in an unused slot
    };

    std::size_t SlotOf(const char* place) const;
    void GrowSlots();
    void GrowNameSlots();
    const wchar_t* Copy(std::string_view bytes);

    std::vector<Slot> m_slots;  // a power of two of them, never more than half used
    std::size_t m_used = 0;
    std::vector<NameSlot> m_nameSlots;  // the same
    std::size_t m_namesUsed = 0;
    std::vector<std::unique_ptr<wchar_t[]>> m_blocks;
    wchar_t* m_free = nullptr;  // the unused end of the last block
    std::size_t m_freeChars = 0;
};
