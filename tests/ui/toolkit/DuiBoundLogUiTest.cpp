// Bounds that cut what a layout asks for log one line per load (per paint
// for the bounds a draw meets) with how many cuts there were, however many
// controls meet them, so that a large layout cannot push the log out; a cut
// outside any load (an owner's call) is a load of its own and logs at once.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/string/Encoding.h"
#include "support/ContainerDialogTest.h"
#include "support/ControlTestDoubles.h"
#include "ui/containers/DuiMenu.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiXmlInclude.h"

namespace {

class DuiBoundLogUiTest : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        WriteIndex(kLogFileEntry);
    }
    // The lines of the toolkit's log that hold the text.
    std::vector<std::string> LogLinesWith(const std::string& text) const {
        std::istringstream log(m_folder.ReadFile("Log/dui.log"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(log, line);) {
            if (line.find(text) != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }
    static std::wstring Repeated(int count, const std::wstring& before, const std::wstring& after) {
        std::wstring text;
        for (int i = 0; i < count; ++i) {
            text += before + std::to_wstring(i) + after;
        }
        return text;
    }

    const testsupport::ToolkitButtonSlot m_realButtons;  // "button" makes the toolkit's button
};

TEST_F(DuiBoundLogUiTest, ACountHeldManyTimesInOneLoadLogsOneLineWithHowMany) {
    {
        const CDuiXmlLoad load;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ParseLayoutCount(L"maxindex", L"999", 0, 255), 255);
        }
        EXPECT_EQ(ParseLayoutCount(L"maxchar", L"70000", 0, 65535), 65535);
        EXPECT_EQ(ParseLayoutCount(L"maxindex", L"100", 0, 255), 100);  // not cut: not counted
    }
    const std::vector<std::string> held = LogLinesWith("\"maxindex\" 999 is held at 255");
    ASSERT_EQ(held.size(), 1u);
    EXPECT_NE(held[0].find("(3 times)"), std::string::npos) << held[0];
    const std::vector<std::string> other = LogLinesWith("\"maxchar\" 70000 is held at 65535");
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].find("times)"), std::string::npos) << other[0];

    // Owner calls outside a load: each is a load of its own.
    ParseLayoutCount(L"maxindex", L"1000", 0, 255);
    ParseLayoutCount(L"maxindex", L"1000", 0, 255);
    EXPECT_EQ(LogLinesWith("\"maxindex\" 1000 is held at 255").size(), 2u);

    // The next load logs again.
    {
        const CDuiXmlLoad load;
        ParseLayoutCount(L"maxindex", L"999", 0, 255);
    }
    EXPECT_EQ(LogLinesWith("\"maxindex\" 999 is held at 255").size(), 2u);
}

TEST_F(DuiBoundLogUiTest, ControlsOfOneLayoutPastTheSameBoundLogOneLine) {
    const struct {
        const char* text;  // of the bound's line
        std::wstring body;
    } cases[] = {
        // Drawn in the dialog's first paint: one line for the paint.
        {"fade frames",
         Repeated(40, L"<button name=\"b", L"\" animate=\"1\" maxindex=\"255\" pos=\"10,10,210,40\"/>")},
        {"cells cut to",
         Repeated(40, L"<selectbox name=\"s", L"\" pos=\"0,0,100,100\" row=\"5000\" col=\"5000\"/>")},
    };
    for (const auto& c : cases) {
        ASSERT_NE(OpenDialog(L"<dlg width=\"400\" height=\"300\"><body>" + c.body + L"</body></dlg>"),
                  nullptr);
        Picture();
        const std::vector<std::string> lines = LogLinesWith(c.text);
        ASSERT_EQ(lines.size(), 1u) << c.text;
        EXPECT_NE(lines[0].find("(40 times)"), std::string::npos) << lines[0];
        m_dialog->DestroyWindow();
        Display().RunUntilIdle();
        m_dialog = nullptr;
        m_folder.Write("Log/dui.log", "");
    }
}

TEST_F(DuiBoundLogUiTest, AFanOutOfMenuFilesPastTheDepthBoundLogsOneLine) {
    // Two items in each file naming the next, twelve files deep: every item
    // at the depth bound is refused.
    for (int level = 1; level <= 12; ++level) {
        std::string xml = "<?xml version=\"1.0\"?><menu>";
        for (int i = 0; level < 12 && i < 2; ++i) {
            xml += "<menuitem title=\"L" + std::to_string(level) + "\" menu=\"xml\\level" +
                   std::to_string(level + 1) + ".xml\"/>";
        }
        WriteFile("xml/level" + std::to_string(level) + ".xml", xml + "</menu>");
    }
    WriteFile(
        "xml/fan.xml",
        R"(<?xml version="1.0"?><menu width="150"><menuitem title="Top" menu="xml\level1.xml"/></menu>)");
    ASSERT_NE(OpenDialog(L"<dlg width=\"400\" height=\"300\"><body/></dlg>"), nullptr);
    auto* menu = new CDuiMenu(L"", 14, 0);
    menu->SetAutoClose(FALSE);
    ASSERT_TRUE(menu->LoadXmlFile(L"fan.xml", m_dialog, 100, 100, MSG_POPUP_MENU));
    const std::vector<std::string> lines = LogLinesWith("are included too deeply");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("times)"), std::string::npos) << lines[0];
    menu->DestroyWindow();
    Display().RunUntilIdle();
}

}  // namespace
