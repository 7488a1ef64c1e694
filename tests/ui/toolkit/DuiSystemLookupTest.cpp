// Lookups into the loaded resource index: string substitution, skins,
// layouts, fonts, languages, and files found on disk before the package zip.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/centres/ColorCenter.h"
#include "core/centres/SingletonManager.h"
#include "core/centres/UserSetting.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Encoding.h"
#include "support/MadeUpImages.h"
#include "support/ResourceIndex.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/DuiResourceMisses.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlDocument.h"

namespace {

using testsupport::kTraditionalChinese;

// Checks how names in a loaded resource index turn into text, paths, fonts, layouts and pictures.
// A test puts an index on disk or into a package zip, builds a DuiSystem over it and then asks it
// for names; the index has to exist first, because the constructor reads it. Theme, user settings,
// environment and current folder are shared by the whole process, so tests that change them put
// them back. The log settings stand before the entries, and LogText then gives the messages of
// failed lookups.
std::string IndexWithLog(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
           "<res type=\"cfg\" name=\"logfile\" value=\"Log\\dui.log\"/>\n"
           "<res type=\"cfg\" name=\"logFileSize\" value=\"1024\"/>\n" +
           entries + "</root>\n";
}

class DuiSystemLookupTest : public ::testing::Test {
protected:
    void SetUp() override { m_folder.MakeFolder("Log"); }

    // Writes the index first, since the constructor reads it. The empty resource file name selects
    // xml\resource.xml of the program folder. The new object becomes the one DuiSystem::Instance()
    // hands out, so a test that builds more than once calls DuiSystem::Release() in between.
    DuiSystem* Build(const std::string& entries, LANGID language = kTraditionalChinese) {
        m_folder.Write("xml/resource.xml", IndexWithLog(entries));
        return new DuiSystem(nullptr, nullptr, language, L"", 1116, 102, L"");
    }
    DuiSystem* BuildZip(const ToolkitProgramFolder::Members& members) {
        m_folder.WriteZip("SYS/SET/QX.ui", members);
        return new DuiSystem(nullptr, nullptr, kTraditionalChinese, L".\\SYS\\SET\\QX.ui", 1116, 102, L"");
    }
    std::string LogText() const { return m_folder.ReadFile("Log/dui.log"); }

    ToolkitProgramFolder m_folder;
};

TEST_F(DuiSystemLookupTest, StringReferencesAreReplaced) {
    DuiSystem* ui = Build(R"(
      <res type="str" name="APP_NAME" value="Lumora"/>
      <res type="str" name="APP_VER" value="1.0"/>
      <res type="str" name="TITLE" value="[APP_NAME] [APP_VER]"/>
      <res type="str" name="WRAPPED" value="&lt;[TITLE]&gt;"/>
      <res type="str" name="NESTED" value="see [APP_NAME]"/>
    )");
    struct Case {
        const wchar_t* text;
        const wchar_t* result;
    };
    // For [WRAPPED], the inner [TITLE] at index 1 is replaced by a value whose [APP_NAME] also
    // starts at index 1. The search has already moved past that point, so it stays. In x[NESTED]
    // the inner reference starts at index 5, after the search point, and is replaced.
    const Case cases[] = {
        {L"[APP_NAME] and [APP_NAME]", L"Lumora and Lumora"},
        {L"about [APP_NAME] [APP_VER]", L"about Lumora 1.0"},
        {L"[MISSING] [APP_NAME]", L"[MISSING] [APP_NAME]"},  // the first "]" lies before the next "["
        {L"[APP_NAME] [MISSING] [APP_VER]", L"Lumora [MISSING] [APP_VER]"},
        {L"x[NESTED]", L"xsee Lumora"},             // references inside a value are replaced in turn ...
        {L"[WRAPPED]", L"<[APP_NAME] [APP_VER]>"},  // ... unless they start before the search point
        {L"[] [APP_NAME]", L"[] [APP_NAME]"},
        {L"no references", L"no references"},
        {L"[app_name]", L"[app_name]"},
    };
    for (const Case& c : cases) {
        CString text = c.text;
        ui->ParseDuiString(text);
        EXPECT_EQ(text, CString(c.result)) << platform::ToUtf8(text.View());
    }
    EXPECT_EQ(ui->GetString(L"TITLE"), CString(L"Lumora 1.0"));
    CString free = L"[APP_NAME]!";
    ParseDuiString(free);
    EXPECT_EQ(free, CString(L"Lumora!"));
}

// A name runs from a "[" to the first "]" of the whole text, so it may hold
// other "[": such names are strings only when the table has one.
TEST_F(DuiSystemLookupTest, NamesThatHoldABracketAndLongRunsOfBrackets) {
    DuiSystem* ui = Build(R"(
      <res type="str" name="A[B" value="ab"/>
      <res type="str" name="[X" value="ax"/>
      <res type="str" name="K" value="k"/>
      <res type="str" name="L" value="[K]"/>
    )");
    // Only the last of the 3000 starts gives the known name K, so 2999 brackets remain in front of
    // k. In the other long text the first closing bracket ends the search before the second run,
    // and K stays unreplaced.
    const std::wstring run(3000, L'[');
    struct Case {
        std::wstring text;
        std::wstring result;
    };
    // When the name from one bracket is unknown, the search tries the next bracket against the
    // same closing one. [[[K] tries [[K, then [K, then K, and only the last is a string, which
    // leaves two brackets and k. [A[[B] fails at all three starts and stays whole.
    const Case cases[] = {
        {L"[[[K]", L"[[k"},
        {L"[A[B]", L"ab"},
        {L"x[[A[B] [K]", L"x[ab k"},
        {L"[[X]", L"ax"},
        {L"[[[[[K", L"[[[[[K"},  // never closed
        {L"]][K]", L"]][K]"},    // the first "]" lies before every "["
        {L"[[MISSING]", L"[[MISSING]"},
        {L"[A[[B]", L"[A[[B]"},
        {L"[K][[X]", L"kax"},
        {L"[[L]", L"[[K]"},  // the value's reference starts before the search point
        {L"a[B]c[A[B]", L"a[B]c[A[B]"},
        {L"[[A[B][K]", L"[abk"},
        {run + L"K]", std::wstring(run.size() - 1, L'[') + L"k"},
        {run + L"]" + run + L"K]", run + L"]" + run + L"K]"},
    };
    for (const Case& c : cases) {
        CString text(c.text.c_str());
        ui->ParseDuiString(text);
        EXPECT_EQ(text, CString(c.result.c_str())) << platform::ToUtf8(c.text.substr(0, 40));
    }
}

TEST_F(DuiSystemLookupTest, StringsThatReferToThemselvesStop) {
    // GROW adds one character a round, DOUBLE doubles its references, PING and PONG lead to each
    // other, and SAME is replaced by itself without growing.
    DuiSystem* ui = Build(R"(
      <res type="str" name="GROW" value="x[GROW]"/>
      <res type="str" name="DOUBLE" value="x[DOUBLE][DOUBLE]"/>
      <res type="str" name="PING" value="a[PONG]"/>
      <res type="str" name="PONG" value="b[PING]"/>
      <res type="str" name="SAME" value="[SAME]"/>
    )");
    for (const wchar_t* name : {L"GROW", L"DOUBLE", L"PING", L"SAME"}) {
        const CString value = ui->GetString(name);
        // These values never run out of references, so only a limit ends them. The check allows 2
        // * 65536 + 16 = 131088 characters, because the text is promised to be bounded, not to
        // have an exact length.
        EXPECT_LE(value.GetLength(), 2 * 65536 + 16) << CString(name).GetString();
    }
    EXPECT_EQ(ui->GetString(L"SAME"), CString(L"[SAME]"));
    EXPECT_NE(LogText().find("too many string references"), std::string::npos);
}

TEST_F(DuiSystemLookupTest, AValueFullOfReferencesToItselfStaysBounded) {
    // One replacement of "[A]" by a value holding it a thousand times
    // multiplies the text a thousandfold: the size is checked before it.
    std::string many;
    // The value has 1000 * 3 = 3000 characters, so replacing all its references at once would give
    // about three million.
    for (int i = 0; i < 1000; ++i) {
        many += "[A]";
    }
    DuiSystem* ui = Build("<res type=\"str\" name=\"A\" value=\"" + many + "\"/>\n");
    const CString value = ui->GetString(L"A");
    EXPECT_LE(value.GetLength(), 65536);
    EXPECT_NE(LogText().find("too many string references"), std::string::npos);
}

TEST_F(DuiSystemLookupTest, NamesOfSkinsLayoutsAndConfiguration) {
    DuiSystem* ui = Build(R"(
      <res type="img" name="IDB_ICON_INFO" file="skins\info.png"/>
      <res type="xml" name="dlg_main" file="xml\dlg_main.xml"/>
      <res type="cfg" name="appMutex" value="ZEP"/>
    )");
    // The skin: prefix is optional, but it has to stand at the very front and in lower case.
    // Otherwise it is taken as part of the name, and nothing is found.
    EXPECT_EQ(ui->GetSkin(L"skin:IDB_ICON_INFO"), CString(L"skins\\info.png"));
    EXPECT_EQ(ui->GetSkin(L"IDB_ICON_INFO"), CString(L"skins\\info.png"));
    EXPECT_EQ(ui->GetSkin(L"x skin:IDB_ICON_INFO"), CString());
    EXPECT_EQ(ui->GetSkin(L"SKIN:IDB_ICON_INFO"), CString());
    EXPECT_EQ(ui->GetXmlFile(L"dlg_main"), CString(L"xml\\dlg_main.xml"));
    EXPECT_EQ(ui->GetConfig(L"appMutex"), CString(L"ZEP"));
    EXPECT_EQ(ui->GetConfig(L"APPMUTEX"), CString());

    struct Case {
        const wchar_t* reference;
        const wchar_t* resolved;
    };
    // Only a bare name goes through the table, and an unknown one gives an empty string. A
    // relative file name ending in .xml gets the xml: prefix, so dlg_other.xml becomes
    // xml:dlg_other.xml. A full path, a name that has the prefix and XML text itself come back
    // unchanged.
    const Case cases[] = {
        {L"dlg_main", L"xml\\dlg_main.xml"},
        {L"dlg_missing", L""},
        {L"dlg_other.xml", L"xml:dlg_other.xml"},
        {L"C:\\layouts\\dlg.xml", L"C:\\layouts\\dlg.xml"},
        {L"xml:dlg.xml", L"xml:dlg.xml"},
        {L"<?xml version=\"1.0\"?><dlg/>", L"<?xml version=\"1.0\"?><dlg/>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui->ResolveDialogXml(c.reference), CString(c.resolved)) << CString(c.reference).GetString();
    }
}

TEST_F(DuiSystemLookupTest, FontInfoCopiesTheWholeEntry) {
    DuiSystem* ui =
        Build(R"(<res type="font" name="font.title" font="Noto Sans" size="16" bold="true" os=""/>)");
    DuiFontInfo font;
    ASSERT_TRUE(ui->GetFontInfo(L"font.title", font));
    EXPECT_EQ(font.strName, CString(L"font.title"));
    EXPECT_EQ(font.nSize, 16);
    DuiFontInfo untouched;
    untouched.nSize = 99;
    EXPECT_FALSE(ui->GetFontInfo(L"font.missing", untouched));
    EXPECT_EQ(untouched.nSize, 99);
}

TEST_F(DuiSystemLookupTest, LanguagesAndDefaultFaces) {
    struct Case {
        LANGID id;
        const wchar_t* language;
        const wchar_t* defaultFace;
    };
    // Three ids map to zh-tw and one to zh-cn; 1041 gets en-us just as 1033 does. Among these
    // languages only zh-tw takes its default face from the user's setting, which is empty here,
    // while the others have a fixed one.
    const Case cases[] = {
        {1028, L"zh-tw", L""},         {3076, L"zh-tw", L""},         {4100, L"zh-tw", L""},
        {2052, L"zh-cn", L"Segoe UI"}, {1033, L"en-us", L"Segoe UI"}, {1041, L"en-us", L"Segoe UI"},
    };
    for (const Case& c : cases) {
        DuiSystem* ui = Build("", c.id);
        EXPECT_EQ(DuiSystem::GetLanguage(), CString(c.language)) << c.id;
        EXPECT_EQ(DuiSystem::GetDefaultFont(L""), CString(c.defaultFace))
            << c.id;  // the user's face is unset
        EXPECT_EQ(DuiSystem::GetDefaultFont(L"general"), CString());
        EXPECT_EQ(DuiSystem::GetDefaultFont(L"微軟正黑體"), CString(L"微軟正黑體"));
        EXPECT_EQ(ui->GetLanguageId(), c.id);
        DuiSystem::Release();
    }
}

TEST_F(DuiSystemLookupTest, TheGeneralFaceComesFromTheUserSettings) {
    auto settings = CSingletonManager::GetInstance<CUserSetting>();
    const CString saved = settings->m_strGeneralFont;
    settings->m_strGeneralFont = L"微軟正黑體";
    // An empty face means the default of the language, and general means the user's face. For
    // zh-tw both lead to the setting, which is filled in before the index is read.
    DuiSystem* ui = Build(R"(<res type="font" name="font.default" font="" size="12"/>
                             <res type="font" name="font.general" font="general" size="12"/>)");
    DuiFontInfo font;
    ASSERT_TRUE(ui->GetFontInfo(L"font.default", font));
    EXPECT_EQ(font.strFont, CString(L"微軟正黑體"));  // the language is zh-tw
    ASSERT_TRUE(ui->GetFontInfo(L"font.general", font));
    EXPECT_EQ(font.strFont, CString(L"微軟正黑體"));
    EXPECT_EQ(DuiSystem::GetDefaultFont(L"general"), CString(L"微軟正黑體"));
    settings->m_strGeneralFont = saved;
}

TEST_F(DuiSystemLookupTest, LanguageZeroFollowsTheSession) {
    const char* saved = std::getenv("LC_ALL");
    // The text is copied because setenv may invalidate the pointer from getenv; afterwards the
    // pointer only tells whether the variable was set.
    const std::string previous = saved ? saved : "";
    for (const auto& [locale, language] :
         {std::pair{"zh_TW.UTF-8", L"zh-tw"}, std::pair{"zh_CN.UTF-8", L"zh-cn"}, std::pair{"C", L"en-us"}}) {
        setenv("LC_ALL", locale, 1);
        Build("", 0);
        EXPECT_EQ(DuiSystem::GetLanguage(), CString(language)) << locale;
        DuiSystem::Release();
    }
    if (saved) {
        setenv("LC_ALL", previous.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
}

TEST_F(DuiSystemLookupTest, LayoutsComeFromDiskBeforeTheZip) {
    DuiSystem* ui = BuildZip({
        {"xml/resource.xml", IndexWithLog(R"(<res type="xml" name="dlg_main" file="dlg_main.xml"/>
                                      <res type="xml" name="dlg_pair" file="xml\dlg_pair.xml"/>)")},
        {"XML/DLG_MAIN.XML", "<dlg title=\"zip\"/>"},
        {"xml/dlg_pair.xml", "<dlg title=\"zip pair\"/>"},
        {"xml/broken.xml", "<dlg>"},
    });
    DuiXmlDocument document;
    ASSERT_TRUE(ui->LoadXmlFile(document, L"xml:dlg_main"));  // found as "xml\" + the file, any case
    EXPECT_STREQ(document.Child(L"dlg").Attribute(L"title").Value(), L"zip");
    ASSERT_TRUE(ui->LoadXmlFile(document, L"dlg_pair"));
    EXPECT_STREQ(document.Child(L"dlg").Attribute(L"title").Value(), L"zip pair");

    // Written after the zip copy was loaded once. The next load still sees it, so the disk is
    // asked on each load and no earlier result is reused.
    m_folder.Write("xml/dlg_pair.xml", "<dlg title=\"disk pair\"/>");
    ASSERT_TRUE(ui->LoadXmlFile(document, L"dlg_pair"));
    EXPECT_STREQ(document.Child(L"dlg").Attribute(L"title").Value(), L"disk pair");

    m_folder.Write("elsewhere/abs.xml", "<dlg title=\"absolute\"/>");
    ASSERT_TRUE(ui->LoadXmlFile(document, m_folder.Win(L"elsewhere\\abs.xml")));
    EXPECT_STREQ(document.Child(L"dlg").Attribute(L"title").Value(), L"absolute");

    EXPECT_FALSE(ui->LoadXmlFile(document, L"broken.xml"));
    EXPECT_FALSE(ui->LoadXmlFile(document, L"dlg_nowhere"));
    EXPECT_NE(LogText().find("DuiSystem::LoadXmlFile dlg_nowhere failed, not found xml in zip file"),
              std::string::npos);
}

TEST_F(DuiSystemLookupTest, RelativeNamesNeverComeFromTheCurrentFolder) {
    DuiSystem* ui = Build(R"(<res type="xml" name="dlg_cwd" file="cwd_only.xml"/>)");
    ScratchFolder current;
    current.WriteFile("cwd_only.xml", "<dlg/>");
    current.WriteFile("cwd_only.png", "bytes");
    char saved[4096] = {};
    ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
    ASSERT_EQ(chdir(current.Path().c_str()), 0);

    DuiXmlDocument document;
    // Between the two chdir calls results are only stored. A failed assertion would return from
    // the test at once and leave the process in the scratch folder for the tests that follow.
    const BOOL layout = ui->LoadXmlFile(document, L"dlg_cwd");
    std::unique_ptr<BYTE[]> data;
    UINT size = 0;
    const BOOL file = ui->LoadFileData(L"cwd_only.png", data, size);
    ASSERT_EQ(chdir(saved), 0);

    EXPECT_FALSE(layout);
    EXPECT_FALSE(file);
    EXPECT_EQ(data, nullptr);
    // Without a package the message speaks of a file, and it names the path from the index, not
    // the name asked for.
    EXPECT_NE(LogText().find("DuiSystem::LoadXmlFile cwd_only.xml failed, not found xml file"),
              std::string::npos);
}

TEST_F(DuiSystemLookupTest, FileDataFromDiskBeforeTheZip) {
    DuiSystem* ui = BuildZip({
        {"xml/resource.xml", IndexWithLog("")},
        {"skins/Logo.png", "zip logo"},
        {"Skins/only_in_skins.png", "skins member"},
        {"both.png", "zip both"},
    });
    m_folder.Write("both.png", "disk both");
    m_folder.Write("elsewhere/abs.png", "absolute");

    struct Case {
        std::wstring name;
        const char* bytes;
    };
    const Case cases[] = {
        {L"both.png", "disk both"},
        {L"SKINS\\LOGO.PNG", "zip logo"},
        {L"skins/logo.png", "zip logo"},
        {L"only_in_skins.png", "skins member"},  // found as "skins\" + the name
        {m_folder.Win(L"elsewhere\\abs.png").Std(), "absolute"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<BYTE[]> data;
        UINT size = 0;
        ASSERT_TRUE(ui->LoadFileData(c.name.c_str(), data, size)) << platform::ToUtf8(c.name);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.get()), size), c.bytes);
        // The buffer is one byte longer than size and ends in a zero that size does not count, so
        // text can be read from it directly.
        EXPECT_EQ(data[size], 0);
    }
    std::unique_ptr<BYTE[]> data;
    // Starts at 7 to show that a failed load sets the size to zero itself.
    UINT size = 7;
    EXPECT_FALSE(ui->LoadFileData(L"missing.png", data, size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(DuiSystemLookupTest, PackagePicturesFollowTheLightTheme) {
    // The width tells the pictures apart.
    const auto picture = [](int width) {
        return test::AsString(test::MakePng(width, 1, [](int, int) { return 0xFF808080u; }));
    };
    DuiSystem* ui = BuildZip({
        {"xml/resource.xml", IndexWithLog("")},
        {"skins/tint.png", picture(1)},
        {"skins_Light/tint.png", picture(2)},
        {"skins/plain.png", picture(3)},
    });
    CColorCenter& centre = GetColorCenter();
    const int saved = centre.m_nTheme;
    struct Case {
        int theme;
        const wchar_t* name;
        unsigned width;
        const wchar_t* missed;  // the light picture the package lacks
    };
    const Case cases[] = {
        {CColorCenter::kStandardTheme, L"skins\\tint.png", 1, nullptr},
        {CColorCenter::kLightTheme, L"skins\\tint.png", 2, nullptr},
        {CColorCenter::kLightTheme, L"tint.png", 2, nullptr},  // found as "skins\" + the name
        {CColorCenter::kLightTheme, L"skins\\plain.png", 3, L"skins_Light\\plain.png"},
        {CColorCenter::kStandardTheme, L"skins\\plain.png", 3, nullptr},
    };
    // Take hands over the recorded misses and empties the list, so this drops what earlier lookups
    // left.
    duimisses::Take();
    for (const Case& c : cases) {
        centre.m_nTheme = c.theme;
        Gdiplus::Image* image = nullptr;
        ASSERT_TRUE(ui->LoadImageFile(c.name, FALSE, image)) << platform::ToUtf8(c.name);
        EXPECT_EQ(image->GetWidth(), c.width) << platform::ToUtf8(c.name) << " theme " << c.theme;
        delete image;
        const std::vector<duimisses::Miss> misses = duimisses::Take();
        if (c.missed == nullptr) {
            EXPECT_TRUE(misses.empty()) << platform::ToUtf8(c.name);
        } else {
            ASSERT_EQ(misses.size(), 1u) << platform::ToUtf8(c.name);
            EXPECT_EQ(misses[0].name, CString(c.missed));
        }
    }
    centre.m_nTheme = saved;
}

TEST_F(DuiSystemLookupTest, NamesThePackageLacksAreRecorded) {
    DuiSystem* ui = Build(R"(
      <res type="str" name="APP_NAME" value="Lumora"/>
      <res type="img" name="IDB_LOGO" file="skins\logo.png"/>
      <res type="font" name="font.title" font="Face" size="14"/>
    )");
    m_folder.Write("skins/logo.png",
                   test::AsString(test::MakePng(1, 1, [](int, int) { return 0xFF000000u; })));
    using duimisses::Kind;
    struct Case {
        // The lookups are stored here and run later in the loop. They capture font and image by
        // reference, so both are declared before the table and outlive it.
        std::function<void()> lookup;
        std::vector<std::pair<Kind, const wchar_t*>> missed;
    };
    DuiFontInfo font;
    Gdiplus::Image* image = nullptr;
    const Case cases[] = {
        {[&] { ui->GetString(L"APP_NAME"); }, {}},
        {[&] { ui->GetString(L"NO_SUCH"); }, {{Kind::String, L"NO_SUCH"}}},
        {[&] {
             // Bracketed text is not always a reference: [1] and [公告] stay in the text without
             // being recorded, while the unknown name GONE in the next text is.
             CString text = L"[APP_NAME] [1] [公告]";
             ui->ParseDuiString(text);
         },
         {}},
        {[&] {
             CString text = L"[GONE] then [APP_NAME]";
             ui->ParseDuiString(text);
         },
         {{Kind::String, L"GONE"}}},
        {[&] { ui->GetSkin(L"skin:IDB_LOGO"); }, {}},
        {[&] { ui->GetSkin(L"skin:IDB_NONE"); }, {{Kind::Image, L"IDB_NONE"}}},
        {[&] { ui->GetFontInfo(L"font.title", font); }, {}},
        {[&] { ui->GetFontInfo(L"font.none", font); }, {{Kind::Font, L"font.none"}}},
        {[&] {
             ui->LoadImageFile(L"skins\\logo.png", FALSE, image);
             delete image;
         },
         {}},
        {[&] { ui->LoadImageFile(L"skins\\none.png", FALSE, image); }, {{Kind::Image, L"skins\\none.png"}}},
    };
    duimisses::Take();
    int index = 0;
    for (const Case& c : cases) {
        c.lookup();
        EXPECT_EQ(duimisses::Count(), c.missed.size()) << "case " << index;
        const std::vector<duimisses::Miss> misses = duimisses::Take();
        // Has to stop the test on a mismatch, since the loop below uses one counter to index both
        // lists.
        ASSERT_EQ(misses.size(), c.missed.size()) << "case " << index;
        for (std::size_t i = 0; i < misses.size(); ++i) {
            EXPECT_EQ(misses[i].kind, c.missed[i].first) << "case " << index;
            EXPECT_EQ(misses[i].name, CString(c.missed[i].second)) << "case " << index;
        }
        ++index;
    }
}

}  // namespace
