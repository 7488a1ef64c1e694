// Files that many controls of a dialog name are read once per version of
// the file: a panel's layout (one that parses and one that does not), a
// function button's layout text and a rich edit's text. Each control still
// shows what the file holds, and a file that changed is read again.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/file/BoundedFile.h"
#include "platform/file/Path.h"
#include "platform/string/Encoding.h"
#include "support/ContainerDialogTest.h"
#include "support/FileStamps.h"
#include "ui/controls/DuiRichEdit.h"
#include "ui/controls/FunctionButton.h"
#include "ui/toolkit/DuiXmlLoadBound.h"

namespace {

constexpr int kControls = 8;
// Large enough that reading the file stands out of whatever else a dialog
// reads, small enough to stay quick.
constexpr std::size_t kPadding = 256 * 1024;

enum class Namer { Panel, FunctionButton, RichEdit };

class DuiSharedFileResultsUiTest : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        WriteIndex("<res type=\"xml\" name=\"shared\" file=\"xml\\shared.xml\"/>\n");
    }
    // Writes the file and waits until its version is known by its identity,
    // as a file installed before the program started.
    void WriteSettled(const std::string& relative, const std::string& bytes) {
        WriteFile(relative, bytes);
        ASSERT_TRUE(testsupport::WaitUntilStamped(m_folder.Path() + "/" + relative));
    }
    // A panel layout whose one control is named `inner`, padded by a comment.
    static std::string PanelLayout(const std::string& inner) {
        return "<div><text name=\"" + inner + "\" pos=\"0,0,10,10\" title=\"x\"/><!--" +
               std::string(kPadding, 'p') + "--></div>";
    }
    // A layout that does not parse: its root is never closed.
    static std::string BrokenLayout() {
        return "<div><text name=\"inner\" pos=\"0,0,10,10\"/>" + std::string(kPadding, 'p');
    }
    static std::string Utf16(const std::wstring& text) {
        std::string bytes;
        for (wchar_t c : text) {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
        }
        return bytes;
    }
    static std::wstring Controls(Namer namer) {
        std::wstring body;
        for (int i = 0; i < kControls; ++i) {
            const std::wstring name = L"c" + std::to_wstring(i);
            switch (namer) {
                case Namer::Panel:
                    body += L"<div name=\"" + name + L"\" pos=\"0,0,50,50\" xml=\"shared\"/>";
                    break;
                case Namer::FunctionButton:
                    body += L"<funcbtn name=\"" + name + L"\" pos=\"0,0,50,20\" xml=\"shared\"/>";
                    break;
                case Namer::RichEdit:
                    body += L"<richedit name=\"" + name + L"\" pos=\"0,0,100,40\" file=\"xml\\shared.txt\"/>";
                    break;
            }
        }
        return L"<dlg width=\"200\" height=\"100\"><body>" + body + L"</body></dlg>";
    }
    // Opens the dialog; answers the bytes read from files meanwhile.
    std::uint64_t OpenReading(Namer namer) {
        const std::uint64_t before = platform::BoundedFileBytesRead();
        EXPECT_NE(OpenDialog(Controls(namer)), nullptr);
        return platform::BoundedFileBytesRead() - before;
    }
    // Whether every control shows what the file holds.
    void ExpectEachShows(Namer namer, const std::wstring& content) {
        for (int i = 0; i < kControls; ++i) {
            const std::wstring name = L"c" + std::to_wstring(i);
            switch (namer) {
                case Namer::Panel:
                    break;
                case Namer::FunctionButton:
                    ASSERT_NE(FindAs<CFunctionButton>(name.c_str()), nullptr);
                    EXPECT_EQ(FindAs<CFunctionButton>(name.c_str())->GetWindowXml(),
                              CString(content.c_str()));
                    break;
                case Namer::RichEdit:
                    ASSERT_NE(FindAs<CDuiRichEdit>(name.c_str()), nullptr);
                    EXPECT_EQ(FindAs<CDuiRichEdit>(name.c_str())->GetText(), CString(content.c_str()));
                    break;
            }
        }
        if (namer == Namer::Panel) {
            // A layout that does not parse leaves each panel empty.
            EXPECT_EQ(CountNamed(content.empty() ? L"inner" : content.c_str()),
                      content.empty() ? 0 : kControls);
        }
    }
};

TEST_F(DuiSharedFileResultsUiTest, ControlsNamingOneFileReadItOncePerVersion) {
    struct Case {
        const char* what;
        Namer namer;
        std::string file;
        std::string first;
        std::wstring firstShown;
        std::string second;  // the file changed
        std::wstring secondShown;
    };
    // Within what a rich edit holds by default.
    const std::wstring text(15000, L'字');
    const Case cases[] = {
        {"panel layout", Namer::Panel, "xml/shared.xml", PanelLayout("inner"), L"inner", PanelLayout("other"),
         L"other"},
        {"panel layout that does not parse", Namer::Panel, "xml/shared.xml", BrokenLayout(), L"",
         PanelLayout("mended"), L"mended"},
        {"function button layout", Namer::FunctionButton, "xml/shared.xml",
         "<dlg>" + std::string(kPadding, 'a') + "</dlg>", L"<dlg>" + std::wstring(kPadding, L'a') + L"</dlg>",
         "<dlg>" + std::string(kPadding, 'b') + "</dlg>",
         L"<dlg>" + std::wstring(kPadding, L'b') + L"</dlg>"},
        {"rich edit text", Namer::RichEdit, "xml/shared.txt", Utf16(text), text, Utf16(L"changed" + text),
         L"changed" + text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettled(c.file, c.first);
        // Every control shows the file; the file is read once.
        const std::uint64_t read = OpenReading(c.namer);
        ExpectEachShows(c.namer, c.firstShown);
        EXPECT_GE(read, c.first.size());
        EXPECT_LT(read, 2 * c.first.size());
        // Another dialog naming it reads it no more.
        EXPECT_LT(OpenReading(c.namer), c.first.size());
        ExpectEachShows(c.namer, c.firstShown);
        // A changed file is read again, once.
        WriteSettled(c.file, c.second);
        const std::uint64_t again = OpenReading(c.namer);
        ExpectEachShows(c.namer, c.secondShown);
        EXPECT_GE(again, c.second.size());
        EXPECT_LT(again, 2 * c.second.size());
    }
}

// Files past what the shared tables keep, or read through the profile calls,
// are still read once while a load or a control holds what they gave.
TEST_F(DuiSharedFileResultsUiTest, ManyControlsNamingOneLargeFileReadItOnce) {
    // Past the parsed-layout table's bound (16 MB of what the trees take:
    // this one its text).
    const std::string largeLayout = PanelLayout("inner") + "<!--" + std::string(17u << 20, 'q') + "-->";
    // Past the bound of kept file bytes (16 MB); its first characters show.
    const std::string largeText = Utf16(L"first") + std::string(17u << 20, 'a');
    // A badge per button, padded with a comment to 64 KB.
    std::string badges = "[Toolbar]\r\n";
    for (int i = 0; i < 256; ++i) {
        badges += "d" + std::to_string(i) + "=" + (i % 2 == 0 ? "1" : "0") + "\r\n";
    }
    badges += ";" + std::string(64 * 1024 - badges.size() - 3, 'c') + "\r\n";
    const std::string badgeFile = platform::ResolvePath(CFunctionButton::GetBadgeFilePath());
    struct Case {
        const char* what;
        int controls;
        std::string file;  // in the program folder, or absolute
        std::string bytes;
        std::wstring control;  // %d: the control's number
    };
    const Case cases[] = {
        {"panels naming a large layout", 3, "xml/shared.xml", largeLayout,
         L"<div name=\"c%d\" pos=\"0,0,50,50\" xml=\"shared\"/>"},
        {"rich edits naming a large text", 2, "xml/shared.txt", largeText,
         L"<richedit name=\"c%d\" pos=\"0,0,100,40\" file=\"xml\\shared.txt\"/>"},
        {"function buttons reading their badge", 256, badgeFile, badges,
         L"<funcbtn name=\"c%d\" pos=\"0,0,50,20\" div=\"d%d\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.file.front() == '/') {
            std::filesystem::create_directories(std::filesystem::path(c.file).parent_path());
            std::ofstream(c.file, std::ios::binary | std::ios::trunc) << c.bytes;
            ASSERT_TRUE(testsupport::WaitUntilStamped(c.file));
        } else {
            WriteSettled(c.file, c.bytes);
        }
        std::wstring body;
        for (int i = 0; i < c.controls; ++i) {
            CString control;
            control.Format(c.control.c_str(), i, i);
            body += control.GetString();
        }
        const std::uint64_t before = platform::BoundedFileBytesRead();
        ASSERT_NE(OpenDialog(L"<dlg width=\"200\" height=\"100\"><body>" + body + L"</body></dlg>"), nullptr);
        const std::uint64_t read = platform::BoundedFileBytesRead() - before;
        EXPECT_GE(read, c.bytes.size());
        EXPECT_LT(read, 2 * c.bytes.size());
        for (int i = 0; i < c.controls; ++i) {
            const std::wstring name = L"c" + std::to_wstring(i);
            if (auto* edit = FindAs<CDuiRichEdit>(name.c_str())) {
                EXPECT_EQ(edit->GetText().Left(5), CString(L"first"));
            }
            if (auto* button = FindAs<CFunctionButton>(name.c_str())) {
                EXPECT_EQ(button->IsNew(), i % 2 == 0 ? FALSE : TRUE) << i;
            }
        }
        if (c.controls == 3 && c.file == "xml/shared.xml") {
            EXPECT_EQ(CountNamed(L"inner"), c.controls);
        }
    }
}

// A load holds the layouts it parsed by what their trees take, not by their
// files' bytes: dense elements take some 17 times their text. A layout of
// 2^19 empty elements (2 MB) takes some 34 MB parsed, past what the shared
// table keeps, so that only the load holds it.
TEST_F(DuiSharedFileResultsUiTest, ALoadHoldsParsedLayoutsByWhatTheyTake) {
    std::string elements;
    for (int i = 0; i < (1 << 19); ++i) {
        elements += "<a/>";
    }
    const auto dense = [&elements](int i) {
        return "<div><text name=\"inner\" pos=\"0,0,10,10\" title=\"x" + std::to_string(i) + "\"/><zz>" +
               elements + "</zz></div>";
    };
    for (int i = 0; i < 3; ++i) {
        WriteSettled("xml/dense" + std::to_string(i) + ".xml", dense(i));
    }
    const std::size_t fileBytes = dense(0).size();
    struct Case {
        const char* what;
        std::size_t heldBound;
        std::vector<int> named;  // the file each panel names, in turn
        int reads;               // of a file's bytes
    };
    const Case cases[] = {
        // Two trees fit the bound: each file named again was let go
        // meanwhile and is read again.
        {"three dense layouts named in turn, twice", std::size_t{80} << 20, {0, 1, 2, 0, 1, 2}, 6},
        // The latest tree stays held, whatever its size: its panels hold
        // it anyway.
        {"one dense layout named four times, past the bound alone", std::size_t{8} << 20, {0, 0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CDuiXmlHeldBoundForTesting bound(c.heldBound);
        std::wstring body;
        for (std::size_t i = 0; i < c.named.size(); ++i) {
            body += L"<div pos=\"0,0,50,50\" xml=\"dense" + std::to_wstring(c.named[i]) + L".xml\"/>";
        }
        const std::uint64_t before = platform::BoundedFileBytesRead();
        ASSERT_NE(OpenDialog(L"<dlg width=\"200\" height=\"100\"><body>" + body + L"</body></dlg>"), nullptr);
        const std::uint64_t read = platform::BoundedFileBytesRead() - before;
        EXPECT_GE(read, c.reads * fileBytes);
        EXPECT_LT(read, (c.reads + 1) * fileBytes);
        EXPECT_EQ(CountNamed(L"inner"), static_cast<int>(c.named.size()));
    }
}

// A long tip of a layout that many panels name is one text for all their
// controls, not a copy in each; a tip naming a string is each control's
// own, the string put in.
TEST_F(DuiSharedFileResultsUiTest, ControlsShareTheLongTipOfOneLayout) {
    WriteIndex(
        "<res type=\"str\" name=\"TIP\" value=\"tipped\"/>\n"
        "<res type=\"xml\" name=\"shared\" file=\"xml\\shared.xml\"/>\n");
    const std::string longTip(16 * 1024, 't');
    struct Case {
        const char* what;
        std::string tip;
        std::wstring shown;
        int texts;  // the tip texts the controls hold between them
    };
    const Case cases[] = {
        {"a long tip", longTip, std::wstring(longTip.begin(), longTip.end()), 1},
        {"a long tip naming a string", "[TIP]" + longTip,
         L"tipped" + std::wstring(longTip.begin(), longTip.end()), kControls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettled("xml/shared.xml",
                     "<div><text name=\"inner\" pos=\"0,0,10,10\" title=\"x\" tip=\"" + c.tip + "\"/></div>");
        ASSERT_NE(OpenDialog(Controls(Namer::Panel)), nullptr);
        std::set<const CString*> texts;
        for (int i = 0; i < kControls; ++i) {
            const std::wstring panel = L"c" + std::to_wstring(i);
            CControlBase* inner = Find(panel.c_str());
            ASSERT_NE(inner, nullptr);
            inner = inner->GetControl(L"inner");
            ASSERT_NE(inner, nullptr);
            const CString& tip = inner->GetTooltip();
            EXPECT_EQ(tip, CString(c.shown.c_str()));
            texts.insert(&tip);
        }
        EXPECT_EQ(static_cast<int>(texts.size()), c.texts);
    }
}

TEST_F(DuiSharedFileResultsUiTest, APressFillsTheButtonsOwnCopyOfASharedLayout) {
    WriteSettled("xml/shared.xml", "<dlg title=\"${TITLE}\" page=\"${DIV}\"/>");
    ASSERT_NE(OpenDialog(L"<dlg width=\"200\" height=\"100\"><body>"
                         L"<funcbtn name=\"a\" pos=\"0,0,50,20\" title=\"one\" div=\"k1\" xml=\"shared\"/>"
                         L"<funcbtn name=\"b\" pos=\"60,0,110,20\" title=\"two\" div=\"k2\" xml=\"shared\"/>"
                         L"</body></dlg>"),
              nullptr);
    auto* a = FindAs<CFunctionButton>(L"a");
    auto* b = FindAs<CFunctionButton>(L"b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->OnLButtonDown(0, CPoint(10, 10));
    a->OnLButtonUp(0, CPoint(10, 10));
    EXPECT_EQ(a->GetWindowXml(), CString(L"<dlg title=\"one\" page=\"k1\"/>"));
    EXPECT_EQ(b->GetWindowXml(), CString(L"<dlg title=\"${TITLE}\" page=\"${DIV}\"/>"));
    b->OnLButtonDown(0, CPoint(70, 10));
    b->OnLButtonUp(0, CPoint(70, 10));
    EXPECT_EQ(b->GetWindowXml(), CString(L"<dlg title=\"two\" page=\"k2\"/>"));
    EXPECT_EQ(a->GetWindowXml(), CString(L"<dlg title=\"one\" page=\"k1\"/>"));
}

}  // namespace
