// The resource package and its index: package kinds, index entries and their
// filters, the edition overlay, nested index files and zip members.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>

#include "core/centres/SingletonManager.h"
#include "core/centres/VersionControl.h"
#include "support/ResourceIndex.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/Dpi.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/IDuiLoadCallback.h"

namespace {

using testsupport::Index;
using testsupport::kTraditionalChinese;

// Checks how a DuiSystem finds its resource index and which entries it takes from it. A test
// writes index files or a package zip first, then builds the object, which reads the index while
// it is constructed; Instance() hands out that object until Release() ends it. Entries are taken
// in document order and filtered by attributes such as style and language, with nested index files
// read on the way and an edition overlay after the main index. Configure() reads everything again
// into the same object.
constexpr LANGID kEnglish = 1033;

class RecordingCallback : public IDuiLoadCallback {
public:
    void OnLoadValue(const CString& name, const CString& value) override { values[name] = value; }
    std::map<CString, CString> values;
};

class DuiSystemResourceTest : public ::testing::Test {
protected:
    void SetUp() override { m_folder.MakeFolder("Log"); }
    // The index files have to be written before this call, as the constructor reads them. An empty
    // resourceFile selects xml\resource.xml of the program folder, and an empty style leaves the
    // choice to defaultStyle in the index.
    DuiSystem* Build(const wchar_t* resourceFile, LANGID language = kTraditionalChinese,
                     const wchar_t* style = L"") {
        return new DuiSystem(nullptr, &m_callback, language, resourceFile, 1116, 102, style);
    }
    std::string LogText() const { return m_folder.ReadFile("Log/dui.log"); }

    ToolkitProgramFolder m_folder;
    RecordingCallback m_callback;
};

TEST_F(DuiSystemResourceTest, DefaultObjectReadsTheFolderIndexOrStaysEmpty) {
    // Nothing has been built yet, so Instance() makes the object itself. The folder has no index
    // at this point, and lookups give empty strings.
    DuiSystem* empty = DuiSystem::Instance();
    EXPECT_EQ(DuiSystem::Instance(), empty);
    EXPECT_EQ(empty->GetConfig(L"logfile"), CString());
    EXPECT_EQ(empty->GetString(L"APP_NAME"), CString());
    EXPECT_FALSE(empty->HasResourceZip());
    // Needed because the existing object would be handed out again and would not read the index
    // written next.
    DuiSystem::Release();

    m_folder.Write("xml/resource.xml", Index(R"(<res type="str" name="APP_NAME" value="Lumora"/>)"));
    EXPECT_EQ(DuiSystem::Instance()->GetString(L"APP_NAME"), CString(L"Lumora"));
}

TEST_F(DuiSystemResourceTest, EntriesFillTheTablesInDocumentOrder) {
    // The style has to be known before entries that carry one are read: with blue in force,
    // main_green.xml and logo_green.png are skipped. TITLE shows that a matching style gives no
    // priority, since the plain entry that comes later replaces the blue one.
    m_folder.Write("xml/resource.xml", Index(R"(
      <res type="cfg" name="defaultStyle" value="blue"/>
      <res type="cfg" name="defaultStyle" value="green"/>
      <res type="style" name="blue" value="#0000FF"/>
      <res type="xml" name="dlg_main" file="xml\main.xml"/>
      <res type="xml" name="dlg_main" style="green" file="xml\main_green.xml"/>
      <res type="img" name="IDB_LOGO" style="blue" file="skins\logo_blue.png"/>
      <res type="img" name="IDB_LOGO" style="green" file="skins\logo_green.png"/>
      <res type="str" name="TITLE" style="blue" value="blue title"/>
      <res type="str" name="TITLE" value="plain title"/>
      <res type="str" name="HELLO" lang="zh-tw" value="你好"/>
      <res type="str" name="HELLO" lang="en-us" value="Hello"/>
      <res type="str" name="Case" value="upper"/>
      <res type="str" name="GATED" version="behavioranalysis" value="gated"/>
      <res type="unknown" name="X" value="Y"/>
      <res type="font" name="font.title" font="Noto Sans" size="14" bold="true" underline="true"/>
      <res type="font" name="font.italic" font="Noto Sans" size="12" italic="true" strikeout="TRUE"/>
      <res type="api" name="msftedit" file="msftedit.dll" debug="1"/>
      <res type="api" name="pqtrade" file="PQTrade.dll"/>
      <res type="api" name="qxquote" file="QXQuote.dll"/>
    )"));
    DuiSystem* ui = Build(L"");

    EXPECT_EQ(ui->GetCurrentStyle(), CString(L"blue"));            // the first defaultStyle decides
    EXPECT_EQ(ui->GetConfig(L"defaultStyle"), CString(L"green"));  // the second replaces the value only
    EXPECT_EQ(ui->GetXmlFile(L"dlg_main"), CString(L"xml\\main.xml"));
    EXPECT_EQ(ui->GetSkin(L"IDB_LOGO"), CString(L"skins\\logo_blue.png"));
    EXPECT_EQ(ui->GetString(L"TITLE"), CString(L"plain title"));  // the later entry wins
    EXPECT_EQ(ui->GetString(L"HELLO"), CString(L"你好"));
    EXPECT_EQ(ui->GetString(L"case"), CString());   // names are case-sensitive
    EXPECT_EQ(ui->GetString(L"GATED"), CString());  // no feature key is enabled
    EXPECT_EQ(ui->GetConfig(L"X"), CString());

    DuiFontInfo title;
    ASSERT_TRUE(ui->GetFontInfo(L"font.title", title));
    EXPECT_EQ(title.strFont, CString(L"Noto Sans"));
    EXPECT_EQ(title.nSize, 14);
    EXPECT_EQ(title.nStyle, 1 | 4);
    DuiFontInfo italic;
    ASSERT_TRUE(ui->GetFontInfo(L"font.italic", italic));
    EXPECT_EQ(italic.nStyle, 2);  // "TRUE" is not "true"

    EXPECT_EQ(m_callback.values[L"msftedit"], CString(L"msftedit.dll"));
    EXPECT_EQ(m_callback.values[L"pqtrade"], CString(L"PQTrade.dll"));  // reaches the callback ...
    EXPECT_EQ(DuiSystem::GetApiLibraryPath(L"pqtrade"), CString());     // ... but is no library path
    EXPECT_EQ(DuiSystem::GetApiLibraryPath(L"qxquote"), CString(L"QXQuote.dll"));
}

TEST_F(DuiSystemResourceTest, VersionGatesFollowTheFeatureKeys) {
    m_folder.Write("xml/resource.xml", Index(R"(
      <res type="str" name="GATED" version="behavioranalysis" value="on"/>
      <res type="str" name="OTHER" version="aibot" value="on"/>
      <res type="str" name="OPEN" version="" value="on"/>
    )"));
    auto switches = CSingletonManager::GetInstance<CVersionControl>();
    switches->m_setKeys.insert(L"behavioranalysis");
    DuiSystem* ui = Build(L"");
    // The key is gone before the first lookup, and GATED is still found: gates are decided when
    // the index is read, not when a string is asked for. Removing it also keeps it out of later
    // tests.
    switches->m_setKeys.erase(L"behavioranalysis");
    EXPECT_EQ(ui->GetString(L"GATED"), CString(L"on"));
    EXPECT_EQ(ui->GetString(L"OTHER"), CString());
    EXPECT_EQ(ui->GetString(L"OPEN"), CString(L"on"));
}

TEST_F(DuiSystemResourceTest, LanguageFiltersStringsAndNestedIndexes) {
    // The lang filter also works on entries of type res, so for en-us the file xml\zh.xml is
    // skipped as a whole. Lookups need no language of their own, because only the matching HELLO
    // entry was taken into the table.
    m_folder.Write("xml/resource.xml", Index(R"(
      <res type="str" name="HELLO" lang="zh-tw" value="你好"/>
      <res type="str" name="HELLO" lang="en-us" value="Hello"/>
      <res type="res" lang="zh-tw" file="xml\zh.xml"/>
      <res type="res" lang="en-us" file="xml\en.xml"/>
      <res type="font" name="font.en" font="Noto Sans" size="9" lang="zh-tw"/>
    )"));
    m_folder.Write("xml/zh.xml", Index(R"(<res type="str" name="NESTED" value="zh"/>)"));
    m_folder.Write("xml/en.xml", Index(R"(<res type="str" name="NESTED" value="en"/>)"));

    DuiSystem* ui = Build(L"", kEnglish);
    EXPECT_EQ(ui->GetString(L"HELLO"), CString(L"Hello"));
    EXPECT_EQ(ui->GetString(L"NESTED"), CString(L"en"));
    DuiFontInfo font;
    EXPECT_TRUE(ui->GetFontInfo(L"font.en", font));  // "lang" of a font has no effect
}

TEST_F(DuiSystemResourceTest, FontOsListsAreComparedWithTheRunningSystem) {
    // This system is newer than every named release: its OS name is empty.
    m_folder.Write("xml/resource.xml", Index(R"(
      <res type="font" name="any" font="A" size="12"/>
      <res type="font" name="old" font="A" size="12" os="win7,winxp"/>
      <res type="font" name="trailing" font="A" size="12" os="win7,"/>
      <res type="font" name="emptyItem" font="A" size="12" os="win7,,winxp"/>
    )"));
    DuiSystem* ui = Build(L"");
    EXPECT_EQ(ui->GetOSName(), CString());
    DuiFontInfo font;
    EXPECT_TRUE(ui->GetFontInfo(L"any", font));
    EXPECT_FALSE(ui->GetFontInfo(L"old", font));
    EXPECT_FALSE(ui->GetFontInfo(L"trailing", font));
    EXPECT_TRUE(ui->GetFontInfo(L"emptyItem", font));
}

TEST_F(DuiSystemResourceTest, OsNamesOfWindowsVersions) {
    struct Case {
        DWORD platformId;
        DWORD major;
        DWORD minor;
        const wchar_t* name;
    };
    const Case cases[] = {
        {1, 4, 0, L"win95"},  {1, 4, 10, L"win98"},  {1, 4, 90, L"winme"}, {2, 4, 0, L"winnt"},
        {2, 3, 51, L"winnt"}, {2, 5, 0, L"win2000"}, {2, 5, 1, L"winxp"},  {2, 5, 2, L"win2003"},
        {2, 6, 0, L"vista"},  {2, 6, 1, L"win7"},    {2, 6, 2, L"win8"},   {2, 6, 3, L""},
        {2, 10, 0, L""},      {0, 3, 1, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DuiSystem::OsNameForVersion(c.platformId, c.major, c.minor), CString(c.name))
            << c.platformId << " " << c.major << "." << c.minor;
    }
}

TEST_F(DuiSystemResourceTest, EditionOverlayFollowsTheIndex) {
    m_folder.WriteZip(
        "SYS/SET/QX.ui",
        {
            {"xml/resource.xml",
             Index(R"(<res type="str" name="A" value="main"/><res type="str" name="B" value="main"/>)")},
            {"xml_ABC/resource.xml", Index(R"(<res type="str" name="B" value="overlay"/>)")},
            {"xml_A B/resource.xml", Index(R"(<res type="str" name="B" value="spaced"/>)")},
        });
    DuiSystem* ui = Build(L".\\SYS\\SET\\Patch.ui");  // missing: folder mode, nothing read
    EXPECT_EQ(ui->GetString(L"A"), CString());

    struct Case {
        const wchar_t* edition;
        const wchar_t* b;
    };
    // For ABC the overlay xml_ABC/resource.xml is read after the main index, and its B replaces
    // main while A stays. VRX has no such member, so nothing changes. The member xml_A
    // B/resource.xml does exist, yet a code with a space does not reach it.
    const Case cases[] = {
        {L"", L"main"},       {L"VRX", L"main"},
        {L"ABC", L"overlay"}, {L"abc", L"overlay"},  // member paths ignore case
        {L"A B", L"main"},    {L"..\\xml_ABC", L"main"},
        {L"ABC/", L"main"},   {L"ABCDEFGHIJKLMNOPQ", L"main"},
    };
    for (const Case& c : cases) {
        ui->Configure(c.edition, nullptr, nullptr, kTraditionalChinese, L".\\SYS\\SET\\QX.ui", 1116, 102,
                      L"");
        EXPECT_EQ(ui->GetString(L"A"), CString(L"main")) << CString(c.edition).GetString();
        EXPECT_EQ(ui->GetString(L"B"), CString(c.b)) << CString(c.edition).GetString();
    }
    EXPECT_TRUE(DuiSystem::IsUsableEditionCode(L"QX2"));
    EXPECT_FALSE(DuiSystem::IsUsableEditionCode(L"%s"));
    EXPECT_FALSE(DuiSystem::IsUsableEditionCode(L"台灣"));
}

TEST_F(DuiSystemResourceTest, ConfigureReplacesTheTables) {
    m_folder.WriteZip("SYS/SET/Patch.ui",
                      {{"xml/resource.xml", Index(R"(<res type="str" name="P" value="patch"/>)")}});
    m_folder.WriteZip("SYS/SET/QX.ui",
                      {{"xml/resource.xml", Index(R"(<res type="str" name="Q" value="main"/>)")}});
    DuiSystem* ui = Build(L".\\SYS\\SET\\Patch.ui");
    EXPECT_EQ(ui->GetString(L"P"), CString(L"patch"));
    // The tables are replaced as a whole, so P from the first package does not stay beside Q. The
    // object itself remains the same, and pointers to it stay valid.
    ui->Configure(L"", nullptr, nullptr, kTraditionalChinese, L".\\SYS\\SET\\QX.ui", 1116, 103, L"");
    EXPECT_EQ(ui->GetString(L"P"), CString());
    EXPECT_EQ(ui->GetString(L"Q"), CString(L"main"));
    EXPECT_EQ(DuiSystem::Instance(), ui);
    EXPECT_NE(DuiSystem::GetDefaultTemplateId(), 103u);  // the first non-zero id stays
}

TEST_F(DuiSystemResourceTest, IndexOnDiskComesBeforeThePackage) {
    m_folder.WriteZip(
        "SYS/SET/QX.ui",
        {
            {"xml/resource.xml",
             Index(R"(<res type="str" name="FROM" value="zip"/><res type="res" file="xml\more.xml"/>)")},
            {"xml/more.xml", Index(R"(<res type="str" name="MORE" value="zip"/>)")},
        });
    DuiSystem* ui = Build(L".\\SYS\\SET\\QX.ui");
    EXPECT_TRUE(ui->HasResourceZip());
    EXPECT_EQ(ui->GetString(L"FROM"), CString(L"zip"));
    EXPECT_EQ(ui->GetString(L"MORE"), CString(L"zip"));  // a nested index by member path

    // The choice between disk and package is made for each file: xml/resource.xml still comes from
    // the zip, while the nested xml\more.xml it names is now taken from disk once the index is
    // read again.
    m_folder.Write("xml/more.xml", Index(R"(<res type="str" name="MORE" value="disk"/>)"));
    ui->Configure(L"", nullptr, nullptr, kTraditionalChinese, L".\\SYS\\SET\\QX.ui", 1116, 102, L"");
    EXPECT_EQ(ui->GetString(L"MORE"), CString(L"disk"));

    m_folder.Write("xml/resource.xml", Index(R"(<res type="str" name="FROM" value="disk"/>)"));
    ui->Configure(L"", nullptr, nullptr, kTraditionalChinese, L".\\SYS\\SET\\QX.ui", 1116, 102, L"");
    EXPECT_EQ(ui->GetString(L"FROM"), CString(L"disk"));
}

TEST_F(DuiSystemResourceTest, FolderPackagesNestBelowTheProgramFolder) {
    // File paths in an index count from the program folder, not from the folder of the index:
    // pkg/index.xml has to write pkg\nested.xml for a file that lies beside it.
    m_folder.Write("pkg/index.xml", Index(R"(<res type="res" file="pkg\nested.xml"/>)"));
    m_folder.Write("pkg/nested.xml", Index(R"(<res type="str" name="NESTED" value="yes"/>)"));
    DuiSystem* ui = Build(L"pkg\\index.xml");
    EXPECT_EQ(ui->GetString(L"NESTED"), CString(L"yes"));
}

TEST_F(DuiSystemResourceTest, AFolderNamedLikeAPackageIsTriedAsOne) {
    m_folder.Write("skin.ui.d/resource.xml", Index(R"(<res type="str" name="S" value="folder"/>)"));
    DuiSystem* ui = Build(L"skin.ui.d\\resource.xml");
    EXPECT_FALSE(ui->HasResourceZip());  // no zip in it: the index is read as a file
    EXPECT_EQ(ui->GetString(L"S"), CString(L"folder"));
}

TEST_F(DuiSystemResourceTest, AnIndexThatIncludesItselfStops) {
    // The entry that reads the file again stands before AFTER. When the depth limit ends the
    // innermost read, the outer read goes on with its remaining entries, so AFTER is still filled
    // and the outer call succeeds.
    m_folder.Write("xml/resource.xml", Index(R"(
      <res type="cfg" name="logfile" value="Log\dui.log"/><res type="cfg" name="logFileSize" value="1024"/>
      <res type="res" file="xml\resource.xml"/>
      <res type="str" name="AFTER" value="read"/>
    )"));
    DuiSystem* ui = Build(L"");
    EXPECT_EQ(ui->GetString(L"AFTER"), CString(L"read"));
    // Lines before the log is set up are dropped: read it again now.
    EXPECT_TRUE(ui->LoadResourceXml(L"xml\\resource.xml", L""));
    EXPECT_NE(LogText().find("nested too deeply"), std::string::npos);
}

TEST_F(DuiSystemResourceTest, AnIndexNamingItselfManyTimesIsReadABoundedNumberOfTimes) {
    // Three inclusions of itself at every level would read it 3^8 times.
    class CountingCallback : public IDuiLoadCallback {
    public:
        // Each read of the index meets its one api entry and calls this once, so loads is the
        // number of times the file was read.
        void OnLoadValue(const CString&, const CString&) override { ++loads; }
        int loads = 0;
    } counting;
    m_folder.Write("xml/resource.xml", Index(R"(
      <res type="cfg" name="logfile" value="Log\dui.log"/><res type="cfg" name="logFileSize" value="1024"/>
      <res type="api" name="counter" file="x"/>
      <res type="res" file="xml\resource.xml"/>
      <res type="res" file="xml\resource.xml"/>
      <res type="res" file="xml\resource.xml"/>
      <res type="str" name="AFTER" value="read"/>
    )"));
    DuiSystem* ui = new DuiSystem(nullptr, &counting, kTraditionalChinese, L"", 1116, 102, L"");
    EXPECT_EQ(ui->GetString(L"AFTER"), CString(L"read"));
    // More than 8 reads show that the inclusions were followed beyond a chain of eight. The upper
    // bound of 256 is far below 3^8 = 6561, so the total number of files is limited besides the
    // depth.
    EXPECT_GT(counting.loads, 8);
    EXPECT_LE(counting.loads, 256);
    // A later outermost read has its own budget.
    counting.loads = 0;
    EXPECT_TRUE(ui->LoadResourceXml(L"xml\\resource.xml", L""));
    EXPECT_GT(counting.loads, 8);
    EXPECT_LE(counting.loads, 256);
    EXPECT_NE(LogText().find("too many index files"), std::string::npos);
}

TEST_F(DuiSystemResourceTest, AnEmptyPackageFileGivesNoIndex) {
    // The package file exists but has no bytes. It is still the chosen resource file, so the good
    // index in the folder is not used in its place.
    m_folder.Write("SYS/SET/QX.ui", "");
    m_folder.Write("xml/resource.xml", Index(R"(<res type="str" name="A" value="folder"/>)"));
    DuiSystem* ui = Build(L".\\SYS\\SET\\QX.ui");
    EXPECT_FALSE(ui->HasResourceZip());
    EXPECT_EQ(ui->GetString(L"A"), CString());
}

TEST_F(DuiSystemResourceTest, MissingOrBrokenIndexLeavesTheTablesEmpty) {
    // The res element is left open, so the end tag of root does not match and the document is
    // refused as a whole. Nothing of it reaches the tables, not even A, which comes before the
    // error.
    m_folder.Write("xml/broken.xml", "<root><res type=\"str\" name=\"A\" value=\"1\"></root>");
    DuiSystem* ui = Build(L"xml\\broken.xml");
    EXPECT_EQ(ui->GetString(L"A"), CString());
    EXPECT_FALSE(ui->LoadResourceXml(L"xml\\broken.xml", L""));
    EXPECT_FALSE(ui->LoadResourceXml(L"xml\\missing.xml", L""));
}

TEST_F(DuiSystemResourceTest, ResourcePackagesOfTheExecutableAreAbsent) {
    m_folder.Write("xml/resource.xml", Index(R"(<res type="str" name="A" value="folder"/>)"));
    // A res: name asks for a package held by the executable. There is none here, and unlike a
    // broken package file this falls back to the folder index.
    DuiSystem* ui = Build(L"res:101");
    EXPECT_FALSE(ui->HasResourceZip());
    EXPECT_EQ(ui->GetString(L"A"), CString(L"folder"));
}

TEST_F(DuiSystemResourceTest, ZipMembersAreReadOnceAndLimitedInSize) {
    // 4194304 is 4 * 1024 * 1024 bytes, the largest size that is still read; big/over.bin is one
    // byte longer.
    const std::string limit(4194304, 'x');
    m_folder.WriteZip(
        "SYS/SET/QX.ui",
        {
            {"xml/resource.xml",
             Index(
                 R"(<res type="cfg" name="logfile" value="Log\dui.log"/><res type="cfg" name="logFileSize" value="1024"/>)")},
            {"Skins/Button.PNG", "png-bytes"},
            {"big/limit.bin", limit},
            {"big/over.bin", limit + "y"},
            {"empty.txt", ""},
        });
    DuiSystem* ui = Build(L".\\SYS\\SET\\QX.ui");
    UINT size = 0;
    const BYTE* first = ui->ReadZipFile(L"skins\\button.png", size);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first)), "png-bytes");  // a zero byte follows
    // The same address for another spelling shows that the member was kept after the first read,
    // and that case and slash direction do not matter when it is looked up again.
    EXPECT_EQ(ui->ReadZipFile(L"SKINS/BUTTON.png", size), first);
    EXPECT_TRUE(ui->IsZipMember(L"skins\\BUTTON.png"));
    EXPECT_FALSE(ui->IsZipMember(L"skins\\other.png"));

    EXPECT_NE(ui->ReadZipFile(L"big\\limit.bin", size), nullptr);
    EXPECT_EQ(size, 4194304u);
    // Too large, empty and absent members give a null pointer alike. Before this call size holds
    // 4194304, so the zero checked below was written by a failing call.
    EXPECT_EQ(ui->ReadZipFile(L"big\\over.bin", size), nullptr);
    EXPECT_EQ(ui->ReadZipFile(L"empty.txt", size), nullptr);
    EXPECT_EQ(ui->ReadZipFile(L"no\\such.file", size), nullptr);
    EXPECT_EQ(size, 0u);

    const std::string log = LogText();
    EXPECT_NE(log.find("ERROR"), std::string::npos);
    EXPECT_NE(log.find("Load zip file big/over.bin failed, file too large"), std::string::npos);
    EXPECT_NE(log.find("Load zip file empty.txt failed, file is empty"), std::string::npos);
    EXPECT_NE(log.find("Load zip file no/such.file failed, not found file"), std::string::npos);
}

TEST_F(DuiSystemResourceTest, BrokenPackageFileGivesNoIndex) {
    m_folder.Write("SYS/SET/QX.ui", "this is no zip");
    m_folder.Write("xml/resource.xml", Index(R"(<res type="str" name="A" value="folder"/>)"));
    DuiSystem* ui = Build(L".\\SYS\\SET\\QX.ui");
    EXPECT_FALSE(ui->HasResourceZip());
    EXPECT_EQ(ui->GetString(L"A"), CString());  // the package file itself is no index
}

TEST_F(DuiSystemResourceTest, DpiAwareModes) {
    struct Case {
        const char* entry;
        int expectedType;
        const wchar_t* style;
        int fontSize;
    };
    // Scaled font sizes are size * dpi / 96: 12 gives 18 at 144 and 15 at 120. Mode 1 leaves fonts
    // alone, mode 2 scales them, and mode 3 also sets the style, with 1x for 120, 2x for 144 and
    // no suffix at 96. A second mode 3 entry adds its suffix to the style so far, hence
    // default2x2x.
    const Case cases[] = {
        {R"(<res type="cfg" name="dpiAware" value="1" dpix="144"/>)", 1, L"", 12},
        {R"(<res type="cfg" name="dpiAware" value="2" dpix="144" dpiy="144"/>)", 2, L"", 18},
        {R"(<res type="cfg" name="dpiAware" value="3" dpix="120"/>)", 3, L"default1x", 15},
        {R"(<res type="cfg" name="dpiAware" value="3"/>)", 3, L"default", 12},
        {R"(<res type="cfg" name="dpiAware" value="3" dpix="144"/><res type="cfg" name="dpiAware" value="3" dpix="144"/>)",
         3, L"default2x2x", 18},
        {R"(<res type="cfg" name="dpiAware" value="3" dpix="144"/><res type="cfg" name="dpiAware" value="3"/>)",
         3, L"default2x", 12},  // the second entry reads the 96-DPI display again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The DPI is shared by the whole process and an index entry can change it, so each case
        // starts again from 96.
        InitDpi(96, 96);
        m_folder.Write("xml/resource.xml", Index(std::string(c.entry) + R"(
          <res type="font" name="f" font="A" size="12"/>
          <res type="img" name="LOGO" file="plain.png"/>
          <res type="img" name="LOGO" style="default1x" file="large.png"/>)"));
        DuiSystem* ui = Build(L"");
        EXPECT_EQ(ui->GetDpiAwareType(), c.expectedType);
        EXPECT_EQ(ui->GetCurrentStyle(), CString(c.style));
        DuiFontInfo font;
        ASSERT_TRUE(ui->GetFontInfo(L"f", font));
        EXPECT_EQ(font.nSize, c.fontSize);
        EXPECT_EQ(ui->GetSkin(L"LOGO"),
                  CString(c.style == CString(L"default1x") ? L"large.png" : L"plain.png"));
        DuiSystem::Release();
    }
}

TEST_F(DuiSystemResourceTest, AnotherThreadNeverSeesAHalfBuiltObject) {
    // The "api" entry calls back while the object is being built; a thread
    // that asks for the object then must wait for the rest of the index.
    class Racer : public IDuiLoadCallback {
    public:
        void OnLoadValue(const CString&, const CString&) override {
            // Runs inside the DuiSystem constructor. Joining here would hang, as the new thread
            // waits for the build and the build waits for this call. The index has one api entry
            // and so makes one call; a second would assign to a thread that is still joinable,
            // which ends the program.
            thread = std::thread([this] {
                asking = true;
                DuiSystem* seen = DuiSystem::Instance();
                late = seen->GetConfig(L"late");
            });
            // Holds the build until the other thread is about to call Instance(), so that its
            // request falls into the middle of the build.
            while (!asking) {
                std::this_thread::yield();
            }
        }
        std::thread thread;
        std::atomic<bool> asking{false};
        // Needs no lock: the test reads it only after join(), which orders the thread's write
        // before that read.
        CString late;
    } racer;
    // late stands after the api entry, so it is still unread when the callback runs, and an object
    // handed out too early would give an empty string.
    m_folder.Write("xml/resource.xml", Index(R"(
      <res type="api" name="dwmapi" file="dwmapi.dll"/>
      <res type="cfg" name="late" value="present"/>
    )"));
    DuiSystem* ui = new DuiSystem(nullptr, &racer, kTraditionalChinese, L"", 1116, 102, L"");
    racer.thread.join();
    EXPECT_EQ(racer.late, CString(L"present"));
    EXPECT_EQ(DuiSystem::Instance(), ui);
}

}  // namespace
