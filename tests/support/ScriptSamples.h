#pragma once
// Made-up texts of a given length in scripts that wrap and order unlike
// Latin: Thai syllables without a space (broken by dictionary), one run of
// Arabic letters without a break, Arabic words, Arabic mixed with Latin
// words, digits of both kinds and brackets, and syllables of Khmer, Lao and
// Myanmar without a space (where Pango finds no place to break at all).
// Deterministic, and not repeating themselves (so that no window of them
// is laid out once for many).

#include <cstddef>
#include <cstdint>
#include <string>

namespace test {

class ScriptSampleSeed {
public:
    explicit ScriptSampleSeed(std::uint32_t seed) : m_seed(seed) {}
    std::uint32_t Next(std::uint32_t bound) {
        m_seed = m_seed * 1103515245u + 12345u;
        return (m_seed >> 16) % bound;
    }

private:
    std::uint32_t m_seed;
};

inline std::wstring ThaiSyllables(std::size_t letters) {
    static const wchar_t* const kWords[] = {L"ประเทศ",  L"ไทย", L"ภาษา",   L"การ",  L"เรียน", L"หนังสือ",
                                            L"โรงเรียน", L"ครู",  L"นักเรียน", L"บ้าน",  L"เมือง", L"น้ำ",
                                            L"ใจ",      L"ดี",   L"มาก",    L"ตลาด", L"หุ้น",   L"ราคา"};
    ScriptSampleSeed seed(1);
    std::wstring text;
    while (text.size() < letters) {
        text += kWords[seed.Next(std::size(kWords))];
    }
    text.resize(letters);
    return text;
}

// Thai syllables drawn at random from a list that holds one (the first)
// which is no word of its own: where such a syllable falls decides the
// words Pango's dictionary finds around it, so that a stretch of the text
// laid out alone may break otherwise than the whole text does.
inline std::wstring ThaiSyllablesWithAStray(std::size_t letters) {
    static const wchar_t* const kSyllables[] = {L"\u0e2a\u0e27\u0e31\u0e2a",
                                                L"\u0e14\u0e35",
                                                L"\u0e04\u0e23\u0e31\u0e1a",
                                                L"\u0e20\u0e32\u0e29\u0e32",
                                                L"\u0e44\u0e17\u0e22",
                                                L"\u0e1b\u0e23\u0e30",
                                                L"\u0e40\u0e17\u0e28",
                                                L"\u0e01\u0e23\u0e38\u0e07",
                                                L"\u0e40\u0e17\u0e1e",
                                                L"\u0e21\u0e2b\u0e32",
                                                L"\u0e19\u0e04\u0e23",
                                                L"\u0e01\u0e32\u0e23",
                                                L"\u0e17\u0e33",
                                                L"\u0e07\u0e32\u0e19",
                                                L"\u0e15\u0e25\u0e32\u0e14",
                                                L"\u0e2b\u0e38\u0e49\u0e19"};
    ScriptSampleSeed seed(5);
    std::wstring text;
    while (text.size() < letters) {
        text += kSyllables[seed.Next(std::size(kSyllables))];
    }
    text.resize(letters);
    return text;
}

inline std::wstring ArabicRun(std::size_t letters) {
    static const std::wstring kLetters = L"ابتثجحخدذرزسشصضطظعغفقكلمنهوي";
    ScriptSampleSeed seed(7);
    std::wstring text;
    while (text.size() < letters) {
        text += kLetters[seed.Next(static_cast<std::uint32_t>(kLetters.size()))];
    }
    return text;
}

inline std::wstring ArabicWords(std::size_t letters) {
    std::wstring text = ArabicRun(letters);
    ScriptSampleSeed seed(3);
    for (std::size_t i = 3 + seed.Next(6); i < text.size(); i += 4 + seed.Next(6)) {
        text[i] = L' ';
    }
    return text;
}

inline std::wstring LatinWords(std::size_t letters) {
    ScriptSampleSeed seed(5);
    std::wstring text;
    while (text.size() < letters) {
        for (std::uint32_t i = 3 + seed.Next(6); i > 0; --i) {
            text += static_cast<wchar_t>(L'a' + seed.Next(26));
        }
        text += L' ';
    }
    text.resize(letters);
    return text;
}

inline std::wstring CjkCharacters(std::size_t letters) {
    ScriptSampleSeed seed(9);
    std::wstring text;
    while (text.size() < letters) {
        text += static_cast<wchar_t>(0x4E00 + seed.Next(2000));
    }
    return text;
}

inline std::wstring MixedDirections(std::size_t letters) {
    static const wchar_t* const kWords[] = {L"سهم",  L"price", L"(١٢٣)", L"سوق",    L"[abc]",
                                            L"42",   L"تداول", L"x-7",   L"«نص»",   L"market",
                                            L"٤٥٦٧", L"(ab",   L"سعر)",  L"2330.5", L"\U0001F1F9\U0001F1FC"};
    ScriptSampleSeed seed(11);
    std::wstring text;
    while (text.size() < letters) {
        text += kWords[seed.Next(std::size(kWords))];
        text += L' ';
    }
    text.resize(letters);
    return text;
}

// A consonant, then seven times in ten a vowel sign.
inline std::wstring KhmerSyllables(std::size_t letters) {
    ScriptSampleSeed seed(13);
    std::wstring text;
    while (text.size() < letters) {
        text += static_cast<wchar_t>(0x1780 + seed.Next(0x17A2 - 0x1780 + 1));
        if (seed.Next(10) < 7) {
            text += static_cast<wchar_t>(0x17B6 + seed.Next(0x17C5 - 0x17B6 + 1));
        }
    }
    text.resize(letters);
    return text;
}

// A consonant and a vowel.
inline std::wstring LaoSyllables(std::size_t letters) {
    static const std::wstring kConsonants = L"ກຂຄງຈຊຍດຕຖທນບປຜຝພຟມຢຣລວສຫອຮ";
    static const std::wstring kVowels = L"ະັາິີຶືຸູ";
    ScriptSampleSeed seed(17);
    std::wstring text;
    while (text.size() < letters) {
        text += kConsonants[seed.Next(static_cast<std::uint32_t>(kConsonants.size()))];
        text += kVowels[seed.Next(static_cast<std::uint32_t>(kVowels.size()))];
    }
    text.resize(letters);
    return text;
}

// A consonant, then a vowel sign or an asat.
inline std::wstring MyanmarSyllables(std::size_t letters) {
    ScriptSampleSeed seed(19);
    std::wstring text;
    while (text.size() < letters) {
        text += static_cast<wchar_t>(0x1000 + seed.Next(0x1020 - 0x1000 + 1));
        const std::uint32_t sign = seed.Next(0x1032 - 0x102B + 2);
        text += static_cast<wchar_t>(sign <= 0x1032 - 0x102B ? 0x102B + sign : 0x103A);
    }
    text.resize(letters);
    return text;
}

}  // namespace test
