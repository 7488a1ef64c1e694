/*
 * Looks up a text's path measure by the values read from the font and format plus the text itself,
 * and measures only on a miss. A list holds the entries in order of use and a hash index points
 * into it, so a hit, a move to the front and an eviction need no scan of the list. List and index
 * must change together. Each thread has its own store, so no lock is taken.
 */
#include "ui/toolkit/KeptTextMeasure.h"

#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/DuiTextMeasure.h"

namespace {

// Everything a path measure depends on.
struct MeasureKey {
    std::wstring family;
    Gdiplus::REAL size = 0;
    INT style = 0;
    int unit = 0;
    // Keeps a null format apart from a format whose values are all zero; without it both would
    // give equal keys.
    bool hasFormat = false;
    INT flags = 0;
    LANGID language = 0;
    int alignment = 0;
    int lineAlignment = 0;
    int trimming = 0;
    int hotkeyPrefix = 0;
    std::wstring text;
    bool operator==(const MeasureKey&) const = default;
};

struct MeasureKeyHash {
    // Mixes in every field that equality compares. Different keys may still share a hash;
    // operator== then tells them apart.
    std::size_t operator()(const MeasureKey& key) const {
        std::size_t hash = std::hash<std::wstring>()(key.text);
        const auto mix = [&hash](std::size_t value) {
            hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
        };
        mix(std::hash<std::wstring>()(key.family));
        mix(std::hash<float>()(key.size));
        mix(static_cast<std::size_t>(key.style) * 31 + static_cast<std::size_t>(key.unit));
        mix(static_cast<std::size_t>(key.flags) * 131 + static_cast<std::size_t>(key.alignment) * 7 +
            static_cast<std::size_t>(key.lineAlignment) * 3 + static_cast<std::size_t>(key.trimming) +
            static_cast<std::size_t>(key.hotkeyPrefix) * 17 + static_cast<std::size_t>(key.language) * 1031 +
            (key.hasFormat ? 1u : 0u));
        return hash;
    }
};

// The kept measures, most recently used first.
class KeptMeasures {
public:
    const SIZE* Find(const MeasureKey& key) {
        const auto found = m_index.find(key);
        if (found == m_index.end()) {
            return nullptr;
        }
        // splice relinks the node without copying it, so the iterator held in the index stays
        // valid.
        m_order.splice(m_order.begin(), m_order, found->second);
        return &found->second->second;
    }

    // Expects a key that Find has just missed: for a duplicate the index would refuse the second
    // entry while the list took it.
    void Keep(MeasureKey key, SIZE size) {
        const std::size_t characters = key.text.size() + key.family.size();
        if (characters > kMaxKeptCharacters) {
            return;
        }
        // Evicts until both limits hold with the new entry counted. With 4096 entries held, at
        // least one goes; with 300 characters to come, entries go until at most 261,844 characters
        // remain.
        while (!m_order.empty() &&
               (m_order.size() >= kMaxKeptMeasures || m_characters + characters > kMaxKeptCharacters)) {
            const MeasureKey& oldest = m_order.back().first;
            m_characters -= oldest.text.size() + oldest.family.size();
            // The reference points into the list's last node, so the count and the index are
            // updated before pop_back destroys it.
            m_index.erase(oldest);
            m_order.pop_back();
        }
        m_order.emplace_front(std::move(key), size);
        m_index.emplace(m_order.front().first, m_order.begin());
        m_characters += characters;
    }

private:
    using Entry = std::pair<MeasureKey, SIZE>;
    std::list<Entry> m_order;
    std::unordered_map<MeasureKey, std::list<Entry>::iterator, MeasureKeyHash> m_index;
    std::size_t m_characters = 0;
};

KeptMeasures& ThreadKeptMeasures() {
    thread_local KeptMeasures kept;
    return kept;
}

MeasureKey MeasureKeyFor(const Gdiplus::Font& font, const Gdiplus::StringFormat* format,
                         const CString& text) {
    MeasureKey key;
    Gdiplus::FontFamily family;
    font.GetFamily(&family);
    key.family = family.Name();
    key.size = font.GetSize();
    key.style = font.GetStyle();
    key.unit = static_cast<int>(font.GetUnit());
    if (format != nullptr) {
        key.hasFormat = true;
        key.flags = format->GetFormatFlags();
        key.language = format->GetLanguage();
        key.alignment = static_cast<int>(format->GetAlignment());
        key.lineAlignment = static_cast<int>(format->GetLineAlignment());
        key.trimming = static_cast<int>(format->GetTrimming());
        key.hotkeyPrefix = static_cast<int>(format->GetHotkeyPrefix());
    }
    key.text.assign(text.GetString(), static_cast<std::size_t>(text.GetLength()));
    return key;
}

}  // namespace

SIZE MeasureStringPathKept(SIZE& size, const Gdiplus::Font& font, const Gdiplus::StringFormat* format,
                           const CString& text) {
    MeasureKey key = MeasureKeyFor(font, format, text);
    KeptMeasures& kept = ThreadKeptMeasures();
    if (const SIZE* known = kept.Find(key)) {
        size = *known;
        return size;
    }
    MeasureStringPath(size, font, format, text);
    kept.Keep(std::move(key), size);
    return size;
}
