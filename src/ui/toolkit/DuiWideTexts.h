#pragma once
// The wide copies of the short texts of one parsed XML tree, keyed by where
// each text stands in the tree. A layout of many controls asks for several
// texts of each element, so the copies are packed into a few large blocks
// and found through one flat table: no allocation per text, and the whole
// set goes at once with its document.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class CDuiWideTexts {
public:
    // The copy of the text at that place, or null when none was made.
    const wchar_t* Find(const char* place) const;
    // Makes the copy of `bytes` (UTF-8), the text at `place`, which has none
    // yet; the copy stays put until Clear.
    const wchar_t* Add(const char* place, std::string_view bytes);
    void Clear();

private:
    struct Slot {
        const char* place = nullptr;
        const wchar_t* text = nullptr;
    };

    std::size_t SlotOf(const char* place) const;
    void Grow();
    wchar_t* Room(std::size_t chars);

    std::vector<Slot> m_slots;  // a power of two of them, never more than half used
    std::size_t m_used = 0;
    std::vector<std::unique_ptr<wchar_t[]>> m_blocks;
    wchar_t* m_free = nullptr;  // the unused end of the last block
    std::size_t m_freeChars = 0;
};
