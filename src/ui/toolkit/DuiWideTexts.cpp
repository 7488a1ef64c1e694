/*
 * Keeps wide copies of UTF-8 texts behind two open-addressing hash tables, one keyed by address
 * and one by content. Both take their characters from Copy, which cuts each text off the free end
 * of the last block. Growing a table moves slots but not characters, so pointers handed out
 * earlier stay valid until Clear. The address table never compares the text itself, so it must be
 * cleared before the tree's memory can be reused.
 */
#include "ui/toolkit/DuiWideTexts.h"

#include <algorithm>
#include <utility>

#include "platform/string/Encoding.h"

namespace {

// Must be a power of two: the probes wrap with size - 1 as a mask, and doubling keeps that true.
constexpr std::size_t kFirstSlots = 64;
// Room for many short texts; a longer text gets a block of its own size.
constexpr std::size_t kBlockChars = 16384;

std::uint64_t HashOfBytes(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char byte : bytes) {
        // Without the cast, a signed char above 0x7F would be sign-extended and change the upper
        // bits of the hash.
        hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
    }
    return hash;
}

}  // namespace

std::size_t CDuiWideTexts::SlotOf(const char* place) const {
    // Texts of a tree lie a few bytes apart: multiply so that the high bits
    // of the product, which pick the slot, depend on all of the address.
    const auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(place));
    const std::uint64_t mixed = key * 0x9E3779B97F4A7C15ull;
    // The shift folds the high half into the low bits, which the mask keeps: six of them with 64
    // slots. The table must not be empty, or the mask would be all ones.
    return static_cast<std::size_t>(mixed ^ (mixed >> 32)) & (m_slots.size() - 1);
}

const wchar_t* CDuiWideTexts::Find(const char* place) const {
    if (m_used == 0) {
        return nullptr;
    }
    const std::size_t mask = m_slots.size() - 1;
    // The search may stop at the first empty slot because slots are never removed singly, and it
    // ends because at least half of them are empty.
    for (std::size_t i = SlotOf(place);; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.place == place) {
            return slot.text;
        }
        if (slot.place == nullptr) {
            return nullptr;
        }
    }
}

const wchar_t* CDuiWideTexts::Add(const char* place, std::string_view bytes) {
    // With 64 slots the 33rd text makes 66 > 64 and doubles the table. An empty table also grows
    // here, before SlotOf needs its size.
    if ((m_used + 1) * 2 > m_slots.size()) {
        GrowSlots();
    }
    const wchar_t* text = Copy(bytes);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = SlotOf(place);
    // The place itself is not looked for, so a repeated Add would take a second slot; callers try
    // Find first.
    while (m_slots[i].place != nullptr) {
        i = (i + 1) & mask;
    }
    m_slots[i] = Slot{place, text};
    ++m_used;
    return text;
}

const wchar_t* CDuiWideTexts::Name(std::string_view bytes) {
    if ((m_namesUsed + 1) * 2 > m_nameSlots.size()) {
        GrowNameSlots();
    }
    const std::uint64_t hash = HashOfBytes(bytes);
    const std::size_t mask = m_nameSlots.size() - 1;
    std::size_t i = static_cast<std::size_t>(hash) & mask;
    for (; m_nameSlots[i].text != nullptr; i = (i + 1) & mask) {
        const NameSlot& slot = m_nameSlots[i];
        // The hash rules out most slots cheaply; the bytes decide, so names with colliding hashes
        // stay apart.
        if (slot.hash == hash && slot.bytes == bytes) {
            return slot.text;
        }
    }
    const wchar_t* text = Copy(bytes);
    m_nameSlots[i] = NameSlot{std::string(bytes), hash, text};
    ++m_namesUsed;
    return text;
}

void CDuiWideTexts::Clear() {
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_used = 0;
    m_nameSlots.clear();
    m_nameSlots.shrink_to_fit();
    m_namesUsed = 0;
    m_blocks.clear();
    // The free pointer led into a block just released; with no room left, the next Copy opens a
    // new block.
    m_free = nullptr;
    m_freeChars = 0;
}

void CDuiWideTexts::GrowSlots() {
    std::vector<Slot> old(m_slots.empty() ? kFirstSlots : m_slots.size() * 2);
    // The swap comes before rehashing because SlotOf reads the size of m_slots.
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.place == nullptr) {
            continue;
        }
        std::size_t i = SlotOf(slot.place);
        while (m_slots[i].place != nullptr) {
            i = (i + 1) & mask;
        }
        m_slots[i] = slot;
    }
}

void CDuiWideTexts::GrowNameSlots() {
    std::vector<NameSlot> old(m_nameSlots.empty() ? kFirstSlots : m_nameSlots.size() * 2);
    old.swap(m_nameSlots);
    const std::size_t mask = m_nameSlots.size() - 1;
    for (NameSlot& slot : old) {
        if (slot.text == nullptr) {
            continue;
        }
        // The stored hash saves hashing the name again; only the mask has changed.
        std::size_t i = static_cast<std::size_t>(slot.hash) & mask;
        while (m_nameSlots[i].text != nullptr) {
            i = (i + 1) & mask;
        }
        m_nameSlots[i] = std::move(slot);
    }
}

const wchar_t* CDuiWideTexts::Copy(std::string_view bytes) {
    // Never more characters than bytes, and the terminator.
    const std::size_t room = bytes.size() + 1;
    if (room > m_freeChars) {
        // The end of the last block is left unused.
        const std::size_t size = std::max(room, kBlockChars);
        m_blocks.push_back(std::make_unique_for_overwrite<wchar_t[]>(size));
        m_free = m_blocks.back().get();
        m_freeChars = size;
    }
    wchar_t* text = m_free;
    const std::size_t chars = platform::FromUtf8Into(bytes, text);
    text[chars] = L'\0';
    // Advances by what was written, not by the room reserved: a two-byte letter reserves 3
    // characters and uses 2 with its terminator.
    m_free += chars + 1;
    m_freeChars -= chars + 1;
    return text;
}
