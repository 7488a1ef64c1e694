/*
 * Checks how a parsed XML document is walked node by node, and how an element fares when it is
 * read from a file, printed or copied. Each test loads a DuiXmlDocument, takes a top element from
 * it with Child and steps on from there. A step that finds nothing gives an invalid node, so steps
 * can be chained and checked once at the end. Print turns an element back into text for a second
 * document to load, while LoadCopy puts an element straight into another document.
 */
#include "ui/toolkit/DuiXmlNode.h"

#include <gtest/gtest.h>

#include <string>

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
    // The named NextSibling passes over the element between the two res elements, so the second
    // round adds its attributes right after the first bar.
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

    // The button is a child of body, and Child looks only one level down.
    const DuiXmlNode grandchildOnly = dlg.Child(L"button");
    EXPECT_FALSE(grandchildOnly.IsValid());
    EXPECT_FALSE(document.Child(L"DLG").IsValid());  // names compare with case
    EXPECT_FALSE(dlg.Attribute(L"missing").IsValid());

    // Four steps from an invalid node, through children, attributes and siblings: each must accept
    // an empty node and give another.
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
    // Standard XML attribute normalization would turn a literal line break or tab into a space;
    // here both must survive while entities are still decoded.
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

TEST(DuiXmlNodeTest, APrintedElementReadsBackTheSame) {
    DuiXmlDocument document;
    ASSERT_TRUE(
        document.LoadText(L"<dlg><tab name=\"t\" tip=\"one\ntwo\tthree\" title=\"&lt;&amp;&quot;&gt; 繁體\">"
                          L"<text name=\"in\">x &amp; y<![CDATA[ <raw> ]]></text><div/></tab></dlg>"));
    const std::wstring printed = document.Child(L"dlg").Child(L"tab").Print();
    EXPECT_EQ(printed.find(L'\n'), std::wstring::npos);  // line breaks in values are escaped

    DuiXmlDocument copy;
    ASSERT_TRUE(copy.LoadText(printed.c_str()));
    const DuiXmlNode tab = copy.Child(L"tab");
    EXPECT_STREQ(tab.Attribute(L"tip").Value(), L"one\ntwo\tthree");
    EXPECT_STREQ(tab.Attribute(L"title").Value(), L"<&\"> 繁體");
    const DuiXmlNode text = tab.Child(L"text");
    // The plain text and the CDATA section stay two separate child nodes, and the spaces around
    // the raw text are kept.
    EXPECT_STREQ(text.FirstChild().Value(), L"x & y");
    EXPECT_STREQ(text.FirstChild().NextSibling().Value(), L" <raw> ");
    EXPECT_TRUE(text.NextSibling(L"div").IsValid());
    EXPECT_EQ(tab.Print(), printed);
}

TEST(DuiXmlNodeTest, APrintedElementGrowsWithItsElementsNotWithTheirDepth) {
    // Indenting by level would make the text grow with the square of the depth: at 3000 levels,
    // one space per level adds about 4.5 million characters on the opening tags alone, against a
    // source of 20 characters a level, 60,000 in all.
    for (const int depth : {1, 100, 3000}) {
        SCOPED_TRACE(depth);
        std::wstring source;
        for (int level = 0; level < depth; ++level) {
            source += L"<div name=\"d\">";
        }
        for (int level = 0; level < depth; ++level) {
            source += L"</div>";
        }
        DuiXmlDocument document;
        ASSERT_TRUE(document.LoadText(source.c_str()));
        EXPECT_LE(document.FirstChild().Print().size(), source.size());
    }
}

TEST(DuiXmlNodeTest, ACopiedElementOutlivesItsDocument) {
    DuiXmlDocument copy;
    {
        DuiXmlDocument document;
        ASSERT_TRUE(document.LoadText(L"<dlg><template name=\"t\" tip=\"a\nb\"><rect/></template></dlg>"));
        // The dlg element has no such attribute, so LoadCopy gets an empty node and returns one;
        // the same document still takes the template afterwards.
        EXPECT_FALSE(copy.LoadCopy(document.Child(L"dlg").Attribute(L"name")).IsValid());
        const DuiXmlNode element = copy.LoadCopy(document.Child(L"dlg").Child(L"template"));
        EXPECT_STREQ(element.Name(), L"template");
    }
    // The source document is destroyed by now, so the element is looked up afresh in the copy,
    // which must hold the texts and children itself.
    const DuiXmlNode element = copy.Child(L"template");
    EXPECT_STREQ(element.Attribute(L"tip").Value(), L"a\nb");
    EXPECT_TRUE(element.Child(L"rect").IsValid());
    EXPECT_FALSE(element.NextSibling().IsValid());
}

TEST(DuiXmlNodeTest, ParseErrorsAndMissingFilesFail) {
    DuiXmlDocument document;
    EXPECT_FALSE(document.LoadText(L"<root><unclosed></root>"));
    EXPECT_FALSE(document.LoadFile(L"/nonexistent/folder/file.xml"));
    // After the two failed loads, no root from the broken text is left to be found.
    EXPECT_FALSE(document.Child(L"root").IsValid());
}

}  // namespace
