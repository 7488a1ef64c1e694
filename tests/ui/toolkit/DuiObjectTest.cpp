/*
 * Checks how the toolkit's base object takes its settings from an XML element and how it is then
 * found by id or name. Load offers the attributes to SetAttribute one by one, holds pos back to
 * the end and calls OnInit last. A recording subclass notes these calls in a single list, so the
 * tests can compare their order as well as their values.
 */
#include "ui/toolkit/DuiObject.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/toolkit/DuiXmlDocument.h"

namespace {

// Records every attribute offered to it, after its base had the first try.
class RecordingObject : public CDuiObject {
public:
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override {
        const HRESULT base = CDuiObject::SetAttribute(name, value, loading);
        seen.push_back(name + L"=" + value);
        // Hands on the base's answer, so recording does not change what Load gets to see.
        return base;
    }
    int OnInit() override {
        seen.push_back(L"<init>");
        return 1;
    }
    std::vector<CString> seen;
};

std::vector<CString> LoadElement(const wchar_t* xml, RecordingObject& object) {
    DuiXmlDocument document;
    EXPECT_TRUE(document.LoadText(xml));
    object.Load(document.Child(L"control"));
    return object.seen;
}

TEST(DuiObjectTest, PosIsAppliedLastAndOnlyWhenNotEmpty) {
    struct Case {
        const wchar_t* xml;
        std::vector<CString> applied;
    };
    // The last pos decides: a second one replaces the first, and an empty one cancels it. Names
    // are case-sensitive, so POS is passed on like any other attribute.
    const Case cases[] = {
        {L"<control pos=\"1,2\" width=\"10\" height=\"5\"/>",
         {L"width=10", L"height=5", L"pos=1,2", L"<init>"}},
        {L"<control width=\"10\" pos=\"1,2\"/>", {L"width=10", L"pos=1,2", L"<init>"}},
        {L"<control pos=\"1,2\" show=\"1\" pos=\"3,4\"/>", {L"show=1", L"pos=3,4", L"<init>"}},
        {L"<control pos=\"1,2\" pos=\"\"/>", {L"<init>"}},
        {L"<control pos=\"\" name=\"a\"/>", {L"name=a", L"<init>"}},
        {L"<control POS=\"1,2\"/>", {L"POS=1,2", L"<init>"}},
    };
    for (const Case& c : cases) {
        RecordingObject object;
        EXPECT_EQ(LoadElement(c.xml, object), c.applied) << CString(c.xml).GetString();
    }
}

TEST(DuiObjectTest, IdAndNameAttributes) {
    // Leading digits count and the rest is ignored; a text without any gives 0.
    const std::pair<const wchar_t*, int> ids[] = {{L"12abc", 12}, {L"abc", 0}, {L"-7", -7}, {L"905", 905}};
    for (const auto& [text, id] : ids) {
        CDuiObject object;
        EXPECT_EQ(object.SetAttribute(L"id", text, TRUE), 1);
        EXPECT_EQ(object.GetID(), id) << CString(text).GetString();
    }
    CDuiObject object;
    EXPECT_EQ(object.SetAttribute(L"name", L"button.ok", FALSE), 1);
    EXPECT_EQ(object.GetName(), CString(L"button.ok"));
    EXPECT_EQ(object.SetAttribute(L"Name", L"x", TRUE), E_FAIL);
    EXPECT_EQ(object.SetAttribute(L"pos", L"1,2", TRUE), E_FAIL);
    EXPECT_EQ(object.GetName(), CString(L"button.ok"));
}

TEST(DuiObjectTest, ObjectsTakeIncreasingIds) {
    CDuiObject first;
    CDuiObject second;
    // Only the step and the lower bound are checked, as objects of earlier tests have used up ids
    // too.
    EXPECT_EQ(second.GetID(), first.GetID() + 1);
    EXPECT_GE(first.GetID(), 1000);
}

TEST(DuiObjectTest, IsThisObjectMatchesIdOrName) {
    CDuiObject object;
    object.SetAttribute(L"id", L"910", TRUE);
    object.SetAttribute(L"name", L"button.ok", TRUE);
    EXPECT_TRUE(object.IsThisObject(910, L"other"));
    EXPECT_TRUE(object.IsThisObject(1, L"button.ok"));
    EXPECT_FALSE(object.IsThisObject(1, L"Button.OK"));
    // Id 0 and an empty name match nothing, even when the other argument fits.
    EXPECT_FALSE(object.IsThisObject(0, L"button.ok"));
    EXPECT_FALSE(object.IsThisObject(910, L""));
}

TEST(DuiObjectTest, BaseDefaults) {
    CDuiObject object;
    EXPECT_FALSE(object.IsClassName(L"control"));
    EXPECT_EQ(object.GetClassName(), nullptr);
    object.SetRect(1, 2, 3, 4);
    EXPECT_EQ(object.GetRect().right, 3);
    object.SetCreateParam(L"param");
    EXPECT_EQ(object.GetCreateParam(), CString(L"param"));
    EXPECT_EQ(object.GetParent(), nullptr);
}

}  // namespace
