#include "ui/toolkit/DuiXmlNode.h"

#include <gtest/gtest.h>

#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/DuiXmlDocument.h"

namespace {

TEST(DuiXmlNodeTest, WalksElementsAndAttributesInDocumentOrder) {
    DuiXmlDocument document;
    ASSERT_TRUE(document.LoadText(
        L"<root><res type=\"cfg\" name=\"a\" value=\"1\"/><other/><res type=\"str\" name=\"b\"/></root>"));
    const DuiXmlNode root = document.Child(L"root");
    ASSERT_TRUE(root.IsValid());

    CString seen;
    for (DuiXmlNode res = root.Child(L"res"); res.IsValid(); res = res.NextSibling(L"res")) {
        for (DuiXmlNode attribute = res.FirstAttribute(); attribute.IsValid();
             attribute = attribute.NextAttribute()) {
            seen += attribute.Name();
            seen += L"=";
            seen += attribute.Value();
            seen += L";";
        }
        seen += L"|";
    }
    EXPECT_EQ(seen, CString(L"type=cfg;name=a;value=1;|type=str;name=b;|"));
    EXPECT_EQ(CString(root.FirstChild().NextSibling().Name()), CString(L"other"));
}

TEST(DuiXmlNodeTest, FailedLookupsGiveEmptyNodesWithEmptyTexts) {
    DuiXmlDocument document;
    ASSERT_TRUE(document.LoadText(L"<dlg><body><button name=\"ok\"/></body></dlg>"));
    const DuiXmlNode dlg = document.Child(L"dlg");

    const DuiXmlNode grandchildOnly = dlg.Child(L"button");
    EXPECT_FALSE(grandchildOnly.IsValid());
    EXPECT_FALSE(document.Child(L"DLG").IsValid());  // names compare with case
    EXPECT_FALSE(dlg.Attribute(L"missing").IsValid());

    const DuiXmlNode empty = grandchildOnly.Child(L"x").Attribute(L"y").NextAttribute().NextSibling();
    EXPECT_FALSE(empty.IsValid());
    ASSERT_NE(empty.Name(), nullptr);
    ASSERT_NE(empty.Value(), nullptr);
    EXPECT_STREQ(empty.Name(), L"");
    EXPECT_STREQ(empty.Value(), L"");
    EXPECT_STREQ(dlg.Child(L"body").Child(L"button").Attribute(L"name").Value(), L"ok");
}

TEST(DuiXmlNodeTest, AttributeValuesKeepTabsAndLineBreaks) {
    ToolkitProgramFolder folder;
    folder.Write("layout.xml", "<dlg tip=\"first\nsecond\tthird\" name=\"&lt;x&gt;\"/>");
    DuiXmlDocument fromFile;
    ASSERT_TRUE(fromFile.LoadFile(folder.Win(L"layout.xml")));
    EXPECT_STREQ(fromFile.Child(L"dlg").Attribute(L"tip").Value(), L"first\nsecond\tthird");
    EXPECT_STREQ(fromFile.Child(L"dlg").Attribute(L"name").Value(), L"<x>");

    DuiXmlDocument fromText;
    ASSERT_TRUE(fromText.LoadText(L"<dlg tip=\"a\nb\" title=\"繁體 中文\"/>"));
    EXPECT_STREQ(fromText.Child(L"dlg").Attribute(L"tip").Value(), L"a\nb");
    EXPECT_STREQ(fromText.Child(L"dlg").Attribute(L"title").Value(), L"繁體 中文");
}

TEST(DuiXmlNodeTest, ParseErrorsAndMissingFilesFail) {
    DuiXmlDocument document;
    EXPECT_FALSE(document.LoadText(L"<root><unclosed></root>"));
    EXPECT_FALSE(document.LoadFile(L"/nonexistent/folder/file.xml"));
    EXPECT_FALSE(document.Child(L"root").IsValid());
}

}  // namespace
