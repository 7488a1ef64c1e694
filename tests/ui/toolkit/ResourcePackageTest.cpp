// The resource packages the build makes from res/ui: the toolkit opens them
// as a copy of the program folder would hold them and resolves their names.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unzip.h>

#include "support/ToolkitProgramFolder.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/window/WinUser.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlDocument.h"

namespace {

class ResourcePackageTest : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running, so a package that was not built is
    // reported by its path rather than as a string of failed lookups.
    void SetUp() override {
        for (const char* name : {"Patch.ui", "QX.ui"}) {
            const std::filesystem::path built = std::filesystem::path(LUMORA_PROGRAM_DIR) / "SYS/SET" / name;
            ASSERT_TRUE(std::filesystem::exists(built)) << built << " is built with the program folder";
            m_folder.MakeFolder("SYS/SET");
            std::filesystem::copy_file(built, m_folder.Native(std::string("SYS/SET/") + name));
        }
        // The log test reads Log/DuiKit.log back from this folder.
        m_folder.MakeFolder("Log");
    }

    ToolkitProgramFolder m_folder;
};

TEST_F(ResourcePackageTest, MainPackageResolvesItsNames) {
    DuiSystem* ui = new DuiSystem(nullptr, nullptr, 1028, L".\\SYS\\SET\\Patch.ui", 1116, 102, L"");
    EXPECT_EQ(ui->GetString(L"PATCH_TITLE"), CString(L"Lumora 更新"));
    // The same object is pointed at the other package. PATCH_TITLE, found a moment ago, must now
    // give an empty string, so nothing from the first package may linger.
    ui->Configure(L"", nullptr, nullptr, 1028, L".\\SYS\\SET\\QX.ui", 1116, 102, L"");
    ASSERT_TRUE(ui->HasResourceZip());
    EXPECT_EQ(ui->GetString(L"PATCH_TITLE"), CString());

    // Strings, with their references and languages.
    EXPECT_EQ(ui->GetString(L"APP_NAME"), CString(L"Lumora"));
    EXPECT_EQ(ui->GetString(L"ABOUT_TITLE"), CString(L"關於 Lumora"));
    // The language id picks the text: 1028 gives this one, while 1033 gives "Exit" in the log
    // test.
    EXPECT_EQ(ui->GetString(L"MENU_EXIT"), CString(L"結束"));
    EXPECT_EQ(ui->GetConfig(L"appMutex"), CString(L"ZEP"));

    // Skins: names to files, files to the PNG bytes in the package.
    const CString tray = ui->GetSkin(L"skin:IDB_TRAY_ICON");
    EXPECT_EQ(tray, CString(L"skins\\tray_icon.png"));
    std::unique_ptr<BYTE[]> data;
    UINT size = 0;
    ASSERT_TRUE(ui->LoadFileData(tray, data, size));
    // Must stay fatal, because the next check reads eight bytes from the buffer.
    ASSERT_GT(size, 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.get()), 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_TRUE(ui->LoadFileData(L"btn_close.png", data, size));  // also found under "skins\"

    // Pictures from the package: bitmap with its size, icon, GDI+ image.
    CBitmap bitmap;
    SIZE bitmapSize{};
    ASSERT_TRUE(ui->LoadBitmapFile(tray, bitmap, bitmapSize));
    EXPECT_GT(bitmapSize.cx, 0);
    EXPECT_GT(bitmapSize.cy, 0);
    HICON icon = nullptr;
    ASSERT_TRUE(ui->LoadIconFile(tray, icon));
    // The icon handle belongs to the caller once loaded, as does the GDI+ image deleted below.
    DestroyIcon(icon);
    Gdiplus::Image* image = nullptr;
    ASSERT_TRUE(ui->LoadImageFile(L"btn_close.png", FALSE, image));
    EXPECT_GT(image->GetWidth(), 0u);
    delete image;
    // The pointer still holds the deleted image's address here, so the null check after it shows
    // that a failed load clears the output itself.
    EXPECT_FALSE(ui->LoadImageFile(L"missing.png", FALSE, image));
    EXPECT_EQ(image, nullptr);

    // Layouts.
    DuiXmlDocument about;
    ASSERT_TRUE(ui->LoadXmlFile(about, ui->ResolveDialogXml(L"dlg_about")));
    const DuiXmlNode dlg = about.Child(L"dlg");
    EXPECT_STREQ(dlg.Attribute(L"name").Value(), L"dlg_about");
    CString title = dlg.Attribute(L"title").Value();
    // Resolves the title in place; the result equals what GetString gave for ABOUT_TITLE.
    ui->ParseDuiString(title);
    EXPECT_EQ(title, CString(L"關於 Lumora"));
    EXPECT_TRUE(dlg.Child(L"body").Child(L"textbutton").IsValid());
    DuiXmlDocument menu;
    ASSERT_TRUE(ui->LoadXmlFile(menu, L"menu_tray"));
    EXPECT_TRUE(menu.Child(L"menu").Child(L"menuitem").IsValid());

    // Fonts.
    DuiFontInfo font;
    ASSERT_TRUE(ui->GetFontInfo(L"font.title", font));
    EXPECT_EQ(font.strFont, CString(L"微軟正黑體"));
    EXPECT_EQ(font.nSize, 14);
    EXPECT_EQ(font.nStyle, 1);
    // The struct is reused, so the style 1 left by font.title has to be overwritten with 4.
    ASSERT_TRUE(ui->GetFontInfo(L"font.link", font));
    EXPECT_EQ(font.nStyle, 4);
    EXPECT_TRUE(ui->GetFontInfo(L"font.default", font));
}

TEST_F(ResourcePackageTest, PackagesStartTheToolkitLog) {
    new DuiSystem(nullptr, nullptr, 1033, L".\\SYS\\SET\\Patch.ui", 1116, 102, L"");
    DuiSystem::LogEvent(2, L"from the update package");
    // Instance() is the object constructed above. Both messages must end up in one log file, so
    // switching packages may not start the log afresh.
    DuiSystem::Instance()->Configure(L"", nullptr, nullptr, 1033, L".\\SYS\\SET\\QX.ui", 1116, 102, L"");
    DuiSystem::LogEvent(4, L"from the main package");
    EXPECT_EQ(DuiSystem::Instance()->GetString(L"MENU_EXIT"), CString(L"Exit"));
    const std::string log = m_folder.ReadFile("Log/DuiKit.log");
    EXPECT_NE(log.find("] : from the update package\n"), std::string::npos);
    EXPECT_NE(log.find("] : from the main package\n"), std::string::npos);
}

// The layout files of a package: its members under "xml/".
std::vector<std::string> LayoutMembers(const std::string& package) {
    // A package that cannot be opened gives an empty list, which the caller must treat as a
    // failure.
    std::vector<std::string> names;
    unzFile zip = unzOpen64(package.c_str());
    if (zip == nullptr) {
        return names;
    }
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        char name[512] = {};
        if (unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK) {
            const std::string member = name;
            // "xml/" and ".xml" take eight characters together, so a longer name has something
            // between them: "xml/a.xml" has nine and passes. The length test also keeps the substr
            // start in range.
            if (member.rfind("xml/", 0) == 0 && member.size() > 8 && member.substr(member.size() - 4) == ".xml") {
                names.push_back(member);
            }
        }
    }
    unzClose(zip);
    return names;
}

// Every "skin:" reference of an element and its descendants.
void CollectSkinReferences(DuiXmlNode element, std::vector<CString>& references) {
    // Only values that begin with "skin:" count. The element's own attributes come first, then
    // each child by recursion, and repeated references are kept.
    for (DuiXmlNode attribute = element.FirstAttribute(); attribute.IsValid(); attribute = attribute.NextAttribute()) {
        const CString value = attribute.Value();
        if (value.Left(5) == L"skin:") {
            references.push_back(value);
        }
    }
    for (DuiXmlNode child = element.FirstChild(); child.IsValid(); child = child.NextSibling()) {
        CollectSkinReferences(child, references);
    }
}

// Layout and reference checks differ in severity: a layout that fails to load ends the test, while
// a bad reference is recorded and the loop goes on, so one run lists them all.
TEST_F(ResourcePackageTest, EverySkinALayoutNamesIsAnImageOfThePackage) {
    DuiSystem* ui = new DuiSystem(nullptr, nullptr, 1028, L".\\SYS\\SET\\QX.ui", 1116, 102, L"");
    const std::vector<std::string> layouts = LayoutMembers(m_folder.Native("SYS/SET/QX.ui"));
    ASSERT_FALSE(layouts.empty());
    std::size_t checked = 0;
    for (const std::string& member : layouts) {
        CString name = platform::FromUtf8(member).c_str();
        // Zip members use forward slashes, and the toolkit is asked with backslashes:
        // "xml/dlg_msgbox.xml" becomes "xml\dlg_msgbox.xml".
        name.Replace(L"/", L"\\");
        DuiXmlDocument layout;
        ASSERT_TRUE(ui->LoadXmlFile(layout, name)) << member;
        std::vector<CString> references;
        if (member == "xml/dlg_msgbox.xml") {
            // The box sets its icon by the message type.
            for (const wchar_t* icon : {L"skin:IDB_ICON_CHECK", L"skin:IDB_ICON_QUESTION", L"skin:IDB_ICON_WARN",
                                        L"skin:IDB_ICON_ERROR"}) {
                references.push_back(icon);
            }
        }
        for (DuiXmlNode node = layout.FirstChild(); node.IsValid(); node = node.NextSibling()) {
            CollectSkinReferences(node, references);
        }
        checked += references.size();
        for (const CString& reference : references) {
            const CString file = ui->GetSkin(reference);
            EXPECT_FALSE(file.IsEmpty()) << member << ": " << platform::ToUtf8(reference.GetString());
            // Starts as null for each reference, and deleting null does nothing, so a failed load
            // needs no branch of its own.
            Gdiplus::Image* image = nullptr;
            EXPECT_TRUE(ui->LoadImageFile(file, FALSE, image)) << member << ": " << platform::ToUtf8(file.GetString());
            delete image;
        }
    }
    // Without this the test would pass having compared nothing, should no reference be collected.
    EXPECT_GT(checked, 0u);
}

}  // namespace
