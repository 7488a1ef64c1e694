// Every layout of the built program folder's two resource packages, opened
// on the headless display in the standard and the light theme: no control
// may ask for an image, string or font that its package does not hold, and
// every title and button text must stand out from what lies under it (a
// contrast of at least 3:1) without being cut off at the top or bottom of
// its control.
//
// The texts are measured from the pixels: the window is captured with its
// texts and again with every checked title emptied; the pixels that changed
// are the text, the second capture gives the background under each of them.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unzip.h>

#include "core/centres/ColorCenter.h"
#include "core/centres/SingletonManager.h"
#include "core/centres/UserSetting.h"
#include "core/tables/ColorQuery.h"
#include "core/tables/DBQueryManager.h"
#include "platform/display/Surface.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Encoding.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/ControlTestDoubles.h"
#include "support/HeadlessTest.h"
#include "support/SettingsTableFolder.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/containers/DuiMenu.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DlgPopup.h"
#include "ui/toolkit/DlgSkin.h"
#include "ui/toolkit/DlgVol.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiResourceMisses.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiTextMeasure.h"
#include "ui/toolkit/DuiXmlDocument.h"

namespace {

namespace fs = std::filesystem;

// Compared in ExpectReadableTexts with a ratio that runs from 1 (same colour) to 21 (black on
// white).
constexpr double kContrastFloor = 3.0;

std::string Utf8(const CString& text) {
    return platform::ToUtf8(text.GetString());
}

// The relative luminance of an sRGB pixel (0xAARRGGBB), as contrast
// ratios are defined on it.
double ShippedLuminance(std::uint32_t pixel) {
    // Undoes the sRGB curve for one channel, 0..255 in, 0..1 out: a short straight piece near
    // black, a power above it. The three weights below add up to 1, so white gives 1 and black 0.
    // The alpha byte is not read.
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear((pixel >> 16) & 0xFF) + 0.7152 * linear((pixel >> 8) & 0xFF) +
           0.0722 * linear(pixel & 0xFF);
}

// The order of the arguments does not matter, since the brighter one is always divided by the
// darker. The 0.05 keeps the divisor off zero: white and black give 1.05 / 0.05 = 21, two equal
// colours give 1.
double ShippedContrast(std::uint32_t a, std::uint32_t b) {
    const double la = ShippedLuminance(a);
    const double lb = ShippedLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The sum of the differences of blue, green and red, 0 to 765, with alpha left out. It only
// decides whether a pixel changed between two captures; how well it reads is ShippedContrast's
// matter.
int ShippedDistance(std::uint32_t a, std::uint32_t b) {
    int sum = 0;
    for (int shift : {0, 8, 16}) {
        sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    }
    return sum;
}

// The layout members of a package ("xml/....xml"), the index excepted.
std::vector<std::string> ShippedLayoutMembers(const std::string& package) {
    // Stays empty when the package cannot be opened. CheckPackage asserts that the list is not
    // empty, so an unreadable package fails there instead of passing with nothing checked.
    std::vector<std::string> names;
    unzFile zip = unzOpen64(package.c_str());
    if (zip == nullptr) {
        return names;
    }
    // Stops at the first status other than UNZ_OK, which the end of the archive gives as well as
    // an error.
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        char name[512] = {};
        if (unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK) {
            const std::string member = name;
            // More than 8 characters means at least one between "xml/" and ".xml", which are four
            // each. CheckLayout cuts the same four off both ends to get the layout's name.
            if (member.rfind("xml/", 0) == 0 && member.size() > 8 &&
                member.substr(member.size() - 4) == ".xml" && member != "xml/resource.xml") {
                names.push_back(member);
            }
        }
    }
    unzClose(zip);
    // Sorted, so that the layouts are opened in an order that does not depend on how the archive
    // was packed.
    std::sort(names.begin(), names.end());
    return names;
}

// A text of a window: the control, its rectangle and its title.
struct ShippedText {
    // The control is borrowed from its window and must not be used once that is destroyed. The
    // title is a copy, because the control's own is emptied for the second capture and set again
    // from here.
    CControlBaseFont* control;
    CRect rect;
    CString title;
};

// By the class a control answers to or the name it reports: the buttons
// the application registers under "button" answer only their own class.
bool DrawsItsTitle(CControlBase* control) {
    const CString reported = control->GetClassName();
    // A title on a control of another kind is not collected, so it is neither emptied nor
    // measured.
    for (const wchar_t* kind : {L"text", L"textbtn", L"button", L"textbutton", L"txtbkbtn", L"imgbtn"}) {
        if (control->IsClassName(kind) || reported == kind) {
            return true;
        }
    }
    return false;
}

// The visible controls with a title, the children of visible controls
// included.
void CollectShippedTexts(const std::vector<CControlBase*>& controls, std::vector<ShippedText>& texts) {
    for (CControlBase* control : controls) {
        // A hidden control takes its whole subtree with it: its children are not visited, even
        // those that count as visible themselves.
        if (control == nullptr || !control->IsControlVisible()) {
            continue;
        }
        // Controls without a font fail the cast but are still descended into, since a plain
        // container can hold texts.
        auto* font = dynamic_cast<CControlBaseFont*>(control);
        if (font != nullptr && DrawsItsTitle(control) && !font->GetTitle().IsEmpty()) {
            texts.push_back(ShippedText{font, CRect(control->GetRect()), font->GetTitle()});
        }
        // Depth first, a control before its children. The failures of ExpectReadableTexts come in
        // this order, and the white skin chooser's test compares them in order.
        CollectShippedTexts(control->GetControls(), texts);
    }
}

// Goes through the whole tree, hidden controls included, unlike CollectShippedTexts. The redraw
// callbacks run it just before they invalidate the window, so that the second capture is taken of
// controls drawn with their emptied titles.
void MarkForRedraw(const std::vector<CControlBase*>& controls) {
    for (CControlBase* control : controls) {
        if (control != nullptr) {
            control->SetUpdate(FALSE);
            MarkForRedraw(control->GetControls());
        }
    }
}

// The parameter is the colour theme. A test calls OpenPackage before it makes any dialog;
// CheckPackage then sends each layout through CheckLayout to CheckDialog or CheckPopup, and both
// end in ExpectReadableTexts and ExpectNoMisses. The theme and the general font are shared by the
// process, so SetUp keeps the old values and TearDown puts them back.
class ShippedLayoutsUiTest : public testsupport::HeadlessTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Display().SetScreen(1920, 1080);
        m_folder.MakeFolder("Log");
        m_folder.MakeFolder("SYS/SET");
        // The tests work on copies in a folder of their own. OpenPackage reaches them by a path
        // relative to the program folder, ShippedLayoutMembers by the folder's native path.
        for (const char* name : {"Patch.ui", "QX.ui"}) {
            const fs::path built = fs::path(LUMORA_PROGRAM_DIR) / "SYS/SET" / name;
            ASSERT_TRUE(fs::exists(built)) << built << " is built with the program folder";
            fs::copy_file(built, m_folder.Native(std::string("SYS/SET/") + name));
        }
        // The shipped colour table, as the update server delivers it.
        m_tables = std::make_unique<SettingsTableFolder>(fs::path(m_folder.Path()));
        // Read as binary, so that the table's bytes reach WriteTable without any line end
        // conversion.
        std::ifstream colours(fs::path(LUMORA_SIM_DIR).parent_path() / "res/tables/color.ini",
                              std::ios::binary);
        ASSERT_TRUE(colours.good());
        std::stringstream text;
        text << colours.rdbuf();
        m_tables->WriteTable("color.ini", text.str());
        // The order counts: the table is written first, the query then reloads from it, and only
        // after that does the colour centre load.
        CSingletonManager::GetInstance<dbquery::CDBQueryManager>()->ReloadQuery<dbquery::CColorQuery>();
        CColorCenter& centre = GetColorCenter();
        centre.Load();
        // The quote plug-in names the general face that "font.default" uses.
        auto settings = CSingletonManager::GetInstance<CUserSetting>();
        m_savedFont = settings->m_strGeneralFont;
        settings->m_strGeneralFont = L"微軟正黑體";
        // Kept before the test's theme overwrites it in the next line; TearDown sets it again.
        m_savedTheme = centre.m_nTheme;
        centre.m_nTheme = GetParam();
        // One folder for each theme, so that the captures of the second run do not replace those
        // of the first.
        m_pictures = fs::path(LUMORA_PROGRAM_DIR).parent_path() / "shipped_layouts" /
                     (GetParam() == CColorCenter::kLightTheme ? "light" : "standard");
        fs::create_directories(m_pictures);
    }

    void TearDown() override {
        // The dialogs go before the system they were created through, the same order as in
        // OpenPackage.
        DuiSystem::ClearDialogsAndHandlers();
        DuiSystem::Release();
        GetColorCenter().m_nTheme = m_savedTheme;
        CSingletonManager::GetInstance<CUserSetting>()->m_strGeneralFont = m_savedFont;
        HeadlessTest::TearDown();
        m_tables.reset();
    }

    // Replaces whatever package was open. Everything made from the old one has to be done with by
    // now, as its dialogs and its system go first.
    void OpenPackage(const wchar_t* package) {
        DuiSystem::ClearDialogsAndHandlers();
        DuiSystem::Release();
        // The pointer is not kept: the new system is reached through DuiSystem::Instance() and
        // ended by DuiSystem::Release(), here on the next call or in TearDown. 1028 is the
        // language id of Traditional Chinese.
        new DuiSystem(nullptr, nullptr, 1028, CString(L".\\SYS\\SET\\") + package, 1116, 102, L"");
        DuiRegisterApplicationControls();
        // The result is dropped on purpose: it empties the record, so that misses from before this
        // point are not blamed on the first layout.
        duimisses::Take();
    }

    // What the package did not hold while the layout was opened and drawn.
    void ExpectNoMisses(const std::string& layout) {
        // Counted before Take() empties the record.
        const std::size_t count = duimisses::Count();
        for (const duimisses::Miss& miss : duimisses::Take()) {
            const char* kind = miss.kind == duimisses::Kind::Image    ? "image"
                               : miss.kind == duimisses::Kind::String ? "string"
                                                                      : "font";
            ADD_FAILURE() << layout << " asks for the " << kind << " \"" << Utf8(miss.name)
                          << "\", which the package does not hold";
        }
        // The record keeps a limited number of misses, so a count above that limit means some are
        // not named in the failures above. That fails by itself, to show that the list is not
        // complete.
        EXPECT_LE(count, duimisses::kMaxKept) << layout;
    }

    // Draws the window with and without its texts and checks each text.
    void ExpectReadableTexts(const std::string& layout, HWND window, std::vector<ShippedText> texts,
                             const std::function<void()>& redraw) {
        // The window must have finished painting before it is captured, or half drawn controls
        // would show up as differences between the two pictures.
        Display().RunUntilIdle();
        const platform::Surface with = Display().Capture(window);
        with.WritePng((m_pictures / (layout + ".png")).string());
        // All titles are emptied at once, so a single second capture serves every text of the
        // window.
        for (ShippedText& text : texts) {
            text.control->SetTitle(CString());
        }
        redraw();
        Display().RunUntilIdle();
        const platform::Surface without = Display().Capture(window);
        // Set back from the copies in the list. The checks below work on the two captures alone,
        // so the window need not be drawn again.
        for (ShippedText& text : texts) {
            text.control->SetTitle(text.title);
        }
        for (const ShippedText& text : texts) {
            CRect area = text.rect;
            // Cut to the captured picture, so that no pixel outside it is asked for when a control
            // reaches past the window.
            area.IntersectRect(area, CRect(0, 0, with.Width(), with.Height()));
            const std::string what =
                layout + " \"" + Utf8(text.control->GetName()) + "\" (\"" + Utf8(text.title) + "\")";
            if (area.IsRectEmpty()) {
                continue;  // outside the window at this size
            }
            std::vector<double> ratios;
            // Both start past the opposite end, so the first changed row replaces them. For rows
            // 10 to 29 (bottom 30), top starts at 30 and bottom at 9; text on rows 14 to 25 leaves
            // 14 and 25.
            int top = area.bottom;
            int bottom = area.top - 1;
            for (int y = area.top; y < area.bottom; ++y) {
                for (int x = area.left; x < area.right; ++x) {
                    const std::uint32_t ink = with.Pixel(x, y);
                    const std::uint32_t ground = without.Pixel(x, y);
                    // Pixels that barely changed are not taken for text. A change of 7 in each
                    // channel adds up to 21 and is passed over; 8 in each gives 24 and counts.
                    if (ShippedDistance(ink, ground) < 24) {
                        continue;
                    }
                    // Each pixel is set against the background at its own place, so a text over a
                    // picture or a gradient is judged by what really lies under it.
                    ratios.push_back(ShippedContrast(ink, ground));
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
            // Also reached by a text drawn in the colour of its background, which changes no pixel
            // enough to be counted. The loop must go on here, as the lines below index into the
            // list.
            if (ratios.empty()) {
                ADD_FAILURE() << what << " draws no text";
                continue;
            }
            // The strongest few pixels are the cores of the strokes; the
            // rest is anti-aliasing.
            std::sort(ratios.rbegin(), ratios.rend());
            // The fifth strongest ratio, so that up to four stray pixels cannot carry a text over
            // the floor. With fewer than five it is the weakest: three pixels give index 2.
            const double core = ratios[std::min<std::size_t>(4, ratios.size() - 1)];
            EXPECT_GE(core, kContrastFloor) << what << " is hard to read: contrast " << core << ":1";
            // Text that touches the first or last row counts as cut, since nothing shows whether
            // it would have gone on. In a control on rows 10 to 29 the text has to stay within 11
            // to 28. The sides are not checked.
            EXPECT_TRUE(top > area.top && bottom < area.bottom - 1)
                << what << " is cut: its text reaches the edge of its control (rows " << top << ".." << bottom
                << " of " << area.top << ".." << area.bottom - 1 << ")";
        }
    }

    // Shows the dialog, checks it and destroys it. A null dialog, from a layout that could not be
    // created, fails here under the layout's name.
    void CheckDialog(const std::string& layout, CDlgBase* dialog) {
        ASSERT_NE(dialog, nullptr) << layout;
        dialog->ShowWindow(SW_SHOW);
        Display().RunUntilIdle();
        std::vector<ShippedText> texts;
        // The dialog keeps its controls in two lists. Both are collected here and both are marked
        // in the redraw below; a list left out of the marking could still show its texts in the
        // second capture.
        CollectShippedTexts(dialog->GetBaseControls(), texts);
        CollectShippedTexts(dialog->GetBodyControls(), texts);
        ExpectReadableTexts(layout, dialog->GetSafeHwnd(), texts, [dialog] {
            MarkForRedraw(dialog->GetBaseControls());
            MarkForRedraw(dialog->GetBodyControls());
            dialog->InvalidateRect(nullptr);
        });
        // Asked after both drawings, so that resources looked up only while painting are counted
        // too.
        ExpectNoMisses(layout);
        // The queue runs empty between destroying the window and clearing the dialogs, so that
        // messages still waiting are handled first. The next layout then starts without this one.
        dialog->DestroyWindow();
        Display().RunUntilIdle();
        DuiSystem::ClearDialogsAndHandlers();
    }

    // Expects a popup that is already shown, and closes it at the end. The owner stays open and is
    // the caller's to destroy.
    void CheckPopup(const std::string& layout, CDlgPopup* popup) {
        std::vector<ShippedText> texts;
        CollectShippedTexts(popup->GetControls(), texts);
        ExpectReadableTexts(layout, popup->GetSafeHwnd(), texts, [popup] {
            MarkForRedraw(popup->GetControls());
            popup->InvalidateRect(nullptr);
        });
        ExpectNoMisses(layout);
        popup->CloseWindow();
        Display().RunUntilIdle();
    }

    // A shown dialog that the popups of the package open under.
    CDlgBase* OpenOwner() {
        // CreateDuiDialog is given the layout's text here, where CheckLayout gives it a name. The
        // background is a colour key, so the owner follows the theme under test. The result may be
        // null, which the callers assert against.
        CDlgBase* owner = DuiSystem::CreateDuiDialog(
            L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg name=\"owner\" width=\"600\" height=\"400\" "
            L"crbk=\"key:背景 Background/Background_2\"><body/></dlg>",
            nullptr, L"", FALSE);
        if (owner != nullptr) {
            owner->ShowWindow(SW_SHOW);
            Display().RunUntilIdle();
        }
        return owner;
    }

    // A popup layout opened as its opener opens it, under a shown dialog:
    // the skin chooser's or a value list's.
    void CheckPopupLayout(const std::string& layout, const CString& file, bool skinChooser) {
        CDlgBase* owner = OpenOwner();
        ASSERT_NE(owner, nullptr);
        CDlgPopup* popup = nullptr;
        // The two kinds differ in class and in the id given to Create below: 1025 for the skin
        // chooser, 1030 for a value list.
        if (skinChooser) {
            popup = new CDlgSkin();
        } else {
            popup = new CDlgVol(L"target", {});
        }
        ASSERT_TRUE(popup->LoadXmlFile(file)) << layout;
        // An empty rectangle at 40, 40 of the owner's client area, turned into screen coordinates
        // before the popup is created.
        CRect rect(40, 40, 40, 40);
        owner->ClientToScreen(&rect);
        ASSERT_TRUE(popup->Create(owner, rect, skinChooser ? 1025 : 1030)) << layout;
        popup->ShowWindow(SW_SHOW);
        Display().RunUntilIdle();
        CheckPopup(layout, popup);
        // CheckPopup has closed the popup by now, so the owner goes after the window that was
        // opened under it.
        owner->DestroyWindow();
        DuiSystem::ClearDialogsAndHandlers();
    }

    void CheckLayout(const std::string& member) {
        // Takes "xml/" and ".xml" off: "xml/dlg_main.xml" has 16 characters, and the 8 from
        // position 4 on are "dlg_main".
        const std::string layout = member.substr(4, member.size() - 8);
        const CString name = platform::FromUtf8(layout).c_str();
        DuiXmlDocument document;
        ASSERT_TRUE(DuiSystem::Instance()->LoadXmlFile(document, name)) << layout;
        CString root;
        // The root element decides how the layout is opened. The first kind found wins; if none is
        // there, root stays empty and the last branch reports the layout, so a new kind cannot go
        // unchecked.
        for (const wchar_t* kind : {L"dlg", L"aibot_dlg", L"div", L"menu", L"popup"}) {
            if (root.IsEmpty() && document.Child(kind).IsValid()) {
                root = kind;
            }
        }
        SCOPED_TRACE(layout);
        if (root == L"dlg" || root == L"aibot_dlg") {
            CheckDialog(layout, DuiSystem::CreateDuiDialog(name, nullptr, L"", FALSE));
        } else if (root == L"div") {
            // A page of a split area: shown in a window of the main window's size.
            const CString host =
                L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg name=\"host\" width=\"1280\" height=\"760\" "
                L"crbk=\"key:背景 Background/Background_2\"><body><div name=\"page\" pos=\"0,0,-0,-0\" "
                L"xml=\"" +
                name + L"\"/></body></dlg>";
            CheckDialog(layout, DuiSystem::CreateDuiDialog(host, nullptr, L"", FALSE));
        } else if (root == L"menu") {
            CDlgBase* owner = OpenOwner();
            ASSERT_NE(owner, nullptr);
            auto* menu = new CDuiMenu(DuiSystem::GetDefaultFont(CString()), 14, 0);
            // Set before the menu is loaded and shown, because it has to stay open through both
            // captures.
            menu->SetAutoClose(FALSE);
            ASSERT_TRUE(menu->LoadXmlFile(name, owner, 40, 40, 1044, CString())) << layout;
            menu->ShowWindow(SW_SHOW);
            Display().RunUntilIdle();
            CheckPopup(layout, menu);
            owner->DestroyWindow();
            DuiSystem::ClearDialogsAndHandlers();
        } else if (root == L"popup") {
            // Only "dlg_skin" is opened as the skin chooser; every other popup layout is opened as
            // a value list.
            CheckPopupLayout(layout, DuiSystem::Instance()->GetXmlFile(name), layout == "dlg_skin");
        } else {
            ADD_FAILURE() << layout << ": a layout of an unknown kind <" << Utf8(root) << ">";
        }
    }

    void CheckPackage(const wchar_t* package) {
        OpenPackage(package);
        // The names come from the archive itself, so a layout added to the package is checked
        // without being listed here.
        const std::vector<std::string> layouts =
            ShippedLayoutMembers(m_folder.Native(std::string("SYS/SET/") + Utf8(package)));
        ASSERT_FALSE(layouts.empty());
        for (const std::string& member : layouts) {
            // A fatal assertion inside CheckLayout leaves only that call. The loop goes on, so one
            // broken layout does not keep the rest from being checked.
            CheckLayout(member);
        }
    }

    // Declared before the tables that are written into it, so it is destroyed after them.
    ToolkitProgramFolder m_folder;
    // The layouts' "button"s are the toolkit's own, as in the program.
    testsupport::ToolkitButtonSlot m_buttons;
    // A pointer, because it is built from the folder's path in SetUp and let go in TearDown.
    std::unique_ptr<SettingsTableFolder> m_tables;
    fs::path m_pictures;
    // The value TearDown sets if SetUp stops at a failed assertion before it has read the real
    // one.
    int m_savedTheme = CColorCenter::kStandardTheme;
    CString m_savedFont;
};

// One test for each package, and each of them once in either theme, so a failure already names the
// package and the theme.
TEST_P(ShippedLayoutsUiTest, UpdatePackageLayoutsFindTheirResourcesAndRead) {
    CheckPackage(L"Patch.ui");
}

TEST_P(ShippedLayoutsUiTest, MainPackageLayoutsFindTheirResourcesAndRead) {
    CheckPackage(L"QX.ui");
}

// The skin chooser as it once shipped: no background picture, so the popup
// base's white box lies under the theme's texts. The check must see that
// its page buttons cannot be read in the standard theme.
constexpr const char* kWhiteSkinChooser = R"(<?xml version="1.0" encoding="utf-8"?>
<popup name="dlg_skin" width="220" height="156" framesize="4">
  <button name="skin.button.image" pos="10,6,50,28" title="[SKIN_PAGE_IMAGE]" font="font.default" crtext="key:文字 Text/Primary"/>
  <button name="skin.button.color" pos="50,6,90,28" title="[SKIN_PAGE_COLOR]" font="font.default" crtext="key:文字 Text/Primary"/>
  <button name="skin.button.customize" pos="10,-32,110,-8" title="[SKIN_CUSTOMIZE]" font="font.default" crtext="key:文字 Text/Primary"/>
</popup>)";

TEST_P(ShippedLayoutsUiTest, APopupWhoseTextsLieOnItsWhiteBoxIsCaught) {
    if (GetParam() == CColorCenter::kLightTheme) {
        GTEST_SKIP() << "dark texts on white read well";
    }
    OpenPackage(L"QX.ui");
    // A loose file in the program folder, not a member of the package, so the two package tests
    // never see this layout.
    m_folder.Write("white_skin.xml", kWhiteSkinChooser);
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // While the reporter lives, failures on this thread go into results and do not fail the
        // test. Its block ends before the comparison below, whose own failure has to count.
        CheckPopupLayout("white_skin", L"white_skin.xml", true);
    }
    std::vector<std::string> caught;
    std::string messages;
    for (int i = 0; i < results.size(); ++i) {
        const std::string message = results.GetTestPartResult(i).message();
        messages += message + "\n";
        for (const char* name : {"skin.button.image", "skin.button.color", "skin.button.customize"}) {
            // ExpectReadableTexts puts the control's name in quotes, so the search includes them.
            // Messages that name none of the three are not counted as caught, but are printed if
            // the comparison fails.
            if (message.find(std::string("\"") + name + "\"") != std::string::npos) {
                caught.emplace_back(name);
            }
        }
    }
    // Names and order both have to match, with exactly one failure for each button. A check that
    // found nothing, or a popup that never opened, leaves the list short and fails here.
    EXPECT_EQ(caught,
              (std::vector<std::string>{"skin.button.image", "skin.button.color", "skin.button.customize"}))
        << messages;
}

// The visible top-level windows.
std::vector<HWND> ShippedVisibleWindows() {
    // The callback is a plain function pointer and cannot capture, so the vector travels through
    // the LPARAM. Returning TRUE keeps the enumeration going to the last window.
    std::vector<HWND> windows;
    ::EnumWindows(
        [](HWND hwnd, LPARAM list) -> BOOL {
            if (::IsWindowVisible(hwnd)) {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The system bar of the main window by its layout alone: "說明" opens the
// about box (modal: ended here from inside its run), "設定" the skin
// chooser. "會員" is the main window's handler's (its own test).
TEST_P(ShippedLayoutsUiTest, TheSystemBarOpensTheAboutBoxAndTheSkinChooser) {
    OpenPackage(L"QX.ui");
    CDlgBase* main = DuiSystem::CreateDuiDialog(L"dlg_main", nullptr, L"", FALSE);
    ASSERT_NE(main, nullptr);
    main->ShowWindow(SW_SHOW);
    Display().RunUntilIdle();
    // The middle of a named control in screen coordinates, as Click takes it. A missing control is
    // reported, and the point is then the window's client origin.
    const auto centre = [main](const wchar_t* name) {
        CControlBase* control = DuiSystem::FindControlByName(main, name);
        EXPECT_NE(control, nullptr) << Utf8(name);
        CPoint point = control != nullptr ? CRect(control->GetRect()).CenterPoint() : CPoint();
        main->ClientToScreen(&point);
        return POINT{point.x, point.y};
    };

    // The modal window is ended by the first message its run dispatches.
    struct Watch {
        const wchar_t* name = nullptr;
        std::vector<std::string> seen;
    };
    // Static because the filter below is a lambda without captures and can reach no local
    // variable. It therefore outlives the test and is set anew before each use.
    static Watch watch;
    platform::SetMessageFilter([](MSG*) -> BOOL {
        // A null name means that nothing is awaited; the filter then lets every message through
        // untouched.
        if (watch.name != nullptr) {
            if (CDlgBase* dialog = DuiSystem::GetDuiDialogByName(watch.name);
                dialog && dialog->GetSafeHwnd()) {
                watch.seen.push_back(Utf8(watch.name));
                // Cleared before DoClose, so that a message handled while the dialog closes cannot
                // bring the filter here a second time. This also keeps seen to one entry.
                watch.name = nullptr;
                dialog->DoClose();
            }
        }
        return FALSE;
    });
    struct Case {
        const wchar_t* button;
        const wchar_t* opens;
    };
    for (const Case& c : {Case{L"systembar_help", L"dlg_about"}}) {
        // Set before the click, since the filter has to be waiting when the modal run dispatches
        // its first message.
        watch = Watch{c.opens, {}};
        Display().Click(centre(c.button));
        Display().RunUntilIdle();
        EXPECT_EQ(watch.seen, std::vector<std::string>{Utf8(c.opens)}) << Utf8(c.button);
    }
    // Nothing is awaited any more and the earlier filter is back before the skin chooser opens,
    // which is not modal and is checked by its window.
    watch = Watch{};
    platform::SetMessageFilter(m_savedFilter);

    // Taken before the click, so that the chooser can be told apart as the one window that was not
    // there.
    const std::vector<HWND> before = ShippedVisibleWindows();
    Display().Click(centre(L"button.skin"));
    Display().RunUntilIdle();
    const std::vector<HWND> after = ShippedVisibleWindows();
    ASSERT_EQ(after.size(), before.size() + 1) << "the skin chooser opens";
    for (HWND window : after) {
        if (std::find(before.begin(), before.end(), window) == before.end()) {
            // FromHandlePermanent gives only an object already attached to the handle. Without one
            // the cast yields null and the check fails, as it does for a window of another class.
            EXPECT_NE(dynamic_cast<CDlgSkin*>(CWnd::FromHandlePermanent(window)), nullptr);
        }
    }
    ExpectNoMisses("the system bar");
}

// The pictures controls take when a layout names none, and the caption
// buttons, load in this theme.
TEST_P(ShippedLayoutsUiTest, TheControlsDefaultPicturesAreInTheMainPackage) {
    OpenPackage(L"QX.ui");
    const wchar_t* const names[] = {
        L"IDB_SCROLL_V_NORMAL",
        L"IDB_SCROLL_H_NORMAL",
        L"IDB_SCROLL_ARROW_UP",
        L"IDB_SCROLL_ARROW_DOWN",
        L"IDB_SCROLL_ARROW_L",
        L"IDB_SCROLL_ARROW_R",
        L"IDB_SCROLL_V_LIGHT",
        L"IDB_SCROLL_ARROW_UP_LIGHT",
        L"IDB_SCROLL_ARROW_DOWN_LIGHT",
        L"IDB_ICON_CLOSE",
        L"IDB_BT_SEARCH",
        L"IDB_MOVE_PREVIOUS",
        L"IDB_MOVE_BEHIND",
        L"IDB_TAB_EDIT",
        L"IDB_TAB_ICON_CLOSE",
        L"IDB_TAB_ADD",
        L"IDB_MENU_BACK",
        L"IDB_BT_MIN",
        L"IDB_BT_MAX",
        L"IDB_BT_CLOSE",
    };
    for (const wchar_t* name : names) {
        const CString file = DuiSystem::Instance()->GetSkin(name);
        // LoadImageFile hands the image over through this pointer and the loop deletes it. It
        // starts as null, so the delete is harmless if nothing was loaded.
        Gdiplus::Image* image = nullptr;
        EXPECT_TRUE(DuiSystem::Instance()->LoadImageFile(file, FALSE, image)) << Utf8(name);
        delete image;
    }
    ExpectNoMisses("the default pictures");
}

// The tray menu's titles fit beside its left margin in either language
// (the English "Show main window" in the English face is the widest).
TEST_P(ShippedLayoutsUiTest, TheTrayMenuHoldsItsTitlesInEitherLanguage) {
    // The language ids of Traditional Chinese and of English (United States).
    for (const LANGID language : {static_cast<LANGID>(1028), static_cast<LANGID>(1033)}) {
        SCOPED_TRACE(language);
        DuiSystem::ClearDialogsAndHandlers();
        DuiSystem::Release();
        // Done by hand and not through OpenPackage, which always opens a package in language 1028.
        new DuiSystem(nullptr, nullptr, language, L".\\SYS\\SET\\QX.ui", 1116, 102, L"");
        DuiRegisterApplicationControls();
        CDlgBase* owner = OpenOwner();
        ASSERT_NE(owner, nullptr);
        // Asked only after the new system is in place, so that it is the face of the language
        // under test.
        const CString face = DuiSystem::GetDefaultFont(CString());
        auto* menu = new CDuiMenu(face, 14, 0);
        menu->SetAutoClose(FALSE);
        ASSERT_TRUE(menu->LoadXmlFile(L"menu_tray", owner, 40, 40, 1044, CString()));
        Gdiplus::FontFamily family(face.GetString());
        // The same face, size 14 and style 0 that the menu was made with, so the measured width
        // belongs to the menu's own font. Without wrapping, a title is measured on one line at its
        // full width.
        Gdiplus::Font font(&family, 14, 0, Gdiplus::UnitPixel);
        Gdiplus::StringFormat format;
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
        int titles = 0;
        for (CControlBase* control : menu->GetControls()) {
            auto* text = dynamic_cast<CControlBaseFont*>(control);
            if (text == nullptr || !control->IsClassName(L"menuitem")) {
                continue;
            }
            ++titles;
            SIZE size{0, 0};
            MeasureStringPath(size, font, &format, text->GetTitle());
            const CRect row(control->GetRect());
            // The title begins after the left margin, so margin and width together must not pass
            // the right edge of its row.
            EXPECT_LE(menu->GetLeftMargin() + size.cx, row.right)
                << Utf8(text->GetTitle()) << " is cut off at the menu's right edge";
        }
        // Keeps the loop from passing without having measured anything, should no control match
        // the cast or the class name.
        EXPECT_EQ(titles, 2);
        // The menu goes before the dialog it was opened under, and the queue runs empty before the
        // next language replaces the system.
        menu->DestroyWindow();
        owner->DestroyWindow();
        Display().RunUntilIdle();
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, ShippedLayoutsUiTest,
                         ::testing::Values(CColorCenter::kStandardTheme, CColorCenter::kLightTheme),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Gives the runs readable endings, ".../Light" and ".../Standard", in
                             // place of the parameter's index.
                             return info.param == CColorCenter::kLightTheme ? std::string("Light")
                                                                            : std::string("Standard");
                         });

}  // namespace
