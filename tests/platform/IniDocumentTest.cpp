// A parsed ini file answers a read by its key: the lines of the section are
// read once per parse, not at every read, every edit leaves the document
// answering what a fresh parse of its text answers, and a parse holds about
// its file.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/profile/IniDocument.h"
#include "platform/string/Encoding.h"

namespace {

using platform::CIniDocument;

std::string ToolbarIni(int keys) {
    std::string text = "; buttons\r\n[Other]\r\nd1=other\r\n[Toolbar]\r\n";
    for (int i = 0; i < keys; ++i)
        text += "d" + std::to_string(i) + " = " + std::to_string(i) + "\r\n";
    text += "D5=second of its key\r\n[toolbar]\r\nlate=later section\r\n";
    return text;
}

TEST(IniDocumentTest, AReadCostsItsKeyNotItsSection) {
    constexpr int kKeys = 4096;
    const CIniDocument document = CIniDocument::Parse(ToolbarIni(kKeys));
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        bool found;
        const wchar_t* value;
    };
    const Case cases[] = {
        {L"Toolbar", L"d0", true, L"0"},
        {L" TOOLBAR ", L"D4095", true, L"4095"},
        // The first entry of its key; none in the second section of a name.
        {L"toolbar", L"d5", true, L"5"},
        {L"Toolbar", L"late", false, L""},
        {L"Toolbar", L"d4096", false, L""},
        {L"Other", L"D1", true, L"other"},
        {L"None", L"d1", false, L""},
    };
    const std::uint64_t before = CIniDocument::GetLinesClassifiedForTesting();
    int reads = 0;
    for (int round = 0; round < 64; ++round) {
        for (const Case& c : cases) {
            std::wstring value;
            ASSERT_EQ(document.FindValue(c.section, c.key, value), c.found) << round;
            if (c.found) {
                EXPECT_EQ(value, c.value);
            }
            ++reads;
        }
    }
    // A few lines a read (the header, the entry), whatever the section holds.
    EXPECT_LE(CIniDocument::GetLinesClassifiedForTesting() - before, std::uint64_t{3} * reads);
}

// Every edit leaves the document answering as a fresh parse of its text.
TEST(IniDocumentTest, EditsKeepReadsAsAFreshParseGives) {
    struct Edit {
        enum { Set, DeleteKey, DeleteSection } kind;
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
    };
    const std::vector<std::vector<Edit>> runs = {
        {{Edit::Set, L"Toolbar", L"new", L"1"}, {Edit::Set, L"Other", L"d2", L"2"}},
        {{Edit::Set, L"Fresh", L"k", L"v"}, {Edit::Set, L"fresh", L"K", L"w"}},
        {{Edit::Set, L"Toolbar", L"D3", L"changed"}, {Edit::Set, L"toolbar", L"late", L"x"}},
        {{Edit::DeleteKey, L"toolbar", L"d5", nullptr}, {Edit::Set, L"Toolbar", L"d5", L"back"}},
        {{Edit::DeleteSection, L"Other", nullptr, nullptr}, {Edit::Set, L"Other", L"d1", L"again"}},
        {{Edit::DeleteSection, L"TOOLBAR", nullptr, nullptr}, {Edit::Set, L"Toolbar", L"late", L"y"}},
    };
    const wchar_t* const sections[] = {L"Toolbar", L"Other", L"Fresh", L"None"};
    const wchar_t* const keys[] = {L"d0", L"d1", L"d2", L"d3", L"d5", L"d7", L"new", L"late", L"k"};
    // A section of a few keys, and one long enough to be sorted by its
    // hashes' halves.
    for (std::size_t run = 0; run < 2 * runs.size(); ++run) {
        CIniDocument document = CIniDocument::Parse(ToolbarIni(run < runs.size() ? 8 : 5000));
        for (const Edit& edit : runs[run % runs.size()]) {
            switch (edit.kind) {
                case Edit::Set:
                    document.SetValue(edit.section, edit.key, edit.value);
                    break;
                case Edit::DeleteKey:
                    document.DeleteKey(edit.section, edit.key);
                    break;
                case Edit::DeleteSection:
                    document.DeleteSection(edit.section);
                    break;
            }
        }
        const CIniDocument fresh = CIniDocument::Parse(document.Serialize());
        EXPECT_EQ(document.SectionNames(), fresh.SectionNames()) << run;
        for (const wchar_t* section : sections) {
            EXPECT_EQ(document.KeyNames(section), fresh.KeyNames(section)) << run;
            EXPECT_EQ(document.SectionEntries(section), fresh.SectionEntries(section)) << run;
            for (const wchar_t* key : keys) {
                std::wstring edited;
                std::wstring parsed;
                EXPECT_EQ(document.FindValue(section, key, edited), fresh.FindValue(section, key, parsed))
                    << run;
                EXPECT_EQ(edited, parsed) << run;
            }
        }
    }
}

std::size_t HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A file of many short lines, as a toolbar's badges make it: the heap a
// parse holds, and what it says it holds, stay within three times the file,
// whatever the file's encoding, line ends or characters.
TEST(IniDocumentTest, AParseHoldsAboutItsFile) {
    constexpr int kLines = 16384;
    struct Case {
        const char* name;
        bool utf16;
        const char* lineEnd;
        const wchar_t* value;  // after "keyNNNNNNN="
    };
    const Case cases[] = {
        {"badges", false, "\n", L"1"},
        {"crlf", false, "\r\n", L"1"},
        {"cp950 values", false, "\n", L"\u4E2D\u6587"},
        {"utf16", true, "\r\n", L"1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        std::size_t fileBytes = 0;
        std::uint64_t heldHeap = 0;
        std::size_t said = 0;
        std::wstring value;
        std::wstring missing;
        {
            const std::size_t heapBefore = HeapInUse();
            std::wstring wide = L"[Toolbar]" + platform::FromUtf8(c.lineEnd);
            char key[32];
            for (int i = 0; i < kLines; ++i) {
                std::snprintf(key, sizeof(key), "key%07d=", i);
                wide += platform::FromUtf8(key) + c.value + platform::FromUtf8(c.lineEnd);
            }
            text = c.utf16 ? "\xFF\xFE" + platform::ToUtf16LeBytes(wide) : platform::ToAnsi(wide);
            text.shrink_to_fit();
            std::wstring().swap(wide);
            fileBytes = text.size();
            const CIniDocument document = CIniDocument::Parse(std::move(text));
            heldHeap = HeapInUse() - heapBefore;
            said = document.GetHeldBytes();
            ASSERT_TRUE(document.FindValue(L"toolbar", L"KEY0012345", value));
            EXPECT_FALSE(document.FindValue(L"toolbar", L"key0016384", missing));
        }
        EXPECT_EQ(value, c.value);
        EXPECT_LE(heldHeap, 3 * fileBytes);
        EXPECT_LE(said, 3 * fileBytes);
        // What it says it holds is what it holds (the sanitizers' allocator
        // does not report to mallinfo2).
        if (heldHeap != 0) {
            EXPECT_GE(said + 4096, heldHeap);
        }
    }
}

}  // namespace
