/*
 * Builds the XML tree of a split page directly as pugixml nodes, with no markup text to assemble
 * or parse. The entry point empties the target document, writes the declaration, converts the
 * layout name and title to UTF-8 once, and hands them to one of two page builders. Both builders
 * add their elements from the outside in through one helper, since each new element needs its
 * parent's node. The nodes are light handles passed by value, so whatever is appended through them
 * lands in the caller's document.
 */
#include "ui/toolkit/DuiSplitPageDocument.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "platform/string/Encoding.h"
#include "ui/toolkit/DuiXmlDocument.h"

namespace {

using Attributes = std::initializer_list<std::pair<const char*, std::string>>;

// Converts by stored length, so the text is not measured again up to a terminator.
std::string Utf8(const CString& text) {
    return platform::ToUtf8(std::wstring_view(text.GetString(), text.GetLength()));
}

// Appends an element with its attributes in the given order.
pugi::xml_node AppendElement(pugi::xml_node parent, const char* name, Attributes attributes) {
    pugi::xml_node element = parent.append_child(name);
    for (const auto& [attribute, value] : attributes) {
        // set_value copies the characters into the tree, so the temporary strings of the list may
        // end with the call. Names are not checked for duplicates: a name listed twice would be
        // written twice.
        element.append_attribute(attribute).set_value(value.c_str());
    }
    return element;
}

void AppendDeclaration(pugi::xml_node document) {
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("utf-8");
}

// A "div" holding one panel that loads the layout.
void AppendPlainPage(pugi::xml_node document, const std::string& layout, const std::string& title) {
    pugi::xml_node outer = AppendElement(document, "div", {{"title", title}});
    AppendElement(outer, "div", {{"name", "split.view.panel"}, {"pos", "0,0,-0,-0"}, {"xml", layout}});
}

// The split-tab handler's panel with the function tab control, whose one
// tab loads the layout, and the add button.
void AppendTabbedPage(pugi::xml_node document, const std::string& layout, const std::string& title) {
    // Titles both the outer "div" and the handler's panel; the caller's title goes only to the
    // tab.
    const std::string defaultTitle = Utf8(kSplitPageDefaultTitle);
    pugi::xml_node outer = AppendElement(document, "div", {{"title", defaultTitle}});
    pugi::xml_node handlerPanel = AppendElement(
        outer, "div", {{"title", defaultTitle}, {"pos", "0,0,-0,-0"}, {"handler", "DuiHandlerSplitTab"}});
    pugi::xml_node tabs = AppendElement(handlerPanel, "functabctrl",
                                        {{"name", "split.tab.controls"},
                                         {"tabbtnpos", "-15,3"},
                                         {"font", "bold"},
                                         {"crtext", "FFFFFF"},
                                         {"crhover", "FFFFFF"},
                                         {"crpush", "FFFFFF"},
                                         {"animate", "0"},
                                         {"pos", "0,0,-0,-0"},
                                         {"img-tabbtn", "skin:IDB_TAB_ICON_CLOSE"}});
    pugi::xml_node tab = AppendElement(tabs, "tab",
                                       {{"name", "split.tab.control.1"},
                                        {"image", "skin:IDB_TAB_EDIT"},
                                        {"title", title},
                                        {"pos", "0,25,-0,-0"},
                                        {"active", "true"}});
    AppendElement(tab, "rect", {{"pos", "0,0,-0,-0"}, {"color", "5B6164"}});
    // Appended after the "rect", so a walk of the tab's children in order meets the coloured
    // rectangle first and the layout second.
    AppendElement(tab, "div", {{"pos", "1,1,-1,-1"}, {"xml", layout}});
    // A child of the handler's panel and a sibling of the tab control, not one of its tabs.
    AppendElement(handlerPanel, "imgbtn",
                  {{"name", "split.tab.add.btn"},
                   {"pos", "90,2,109,21"},
                   {"skin", "IDB_TAB_ADD"},
                   {"showfocus", "0"},
                   {"show", "1"}});
}

}  // namespace

// An empty title or layout name is written as an empty attribute; the default title is not put in
// its place.
void BuildSplitPageDocument(DuiXmlDocument& document, const CString& layoutName, const CString& pageTitle,
                            bool tabbed) {
    pugi::xml_node root = document.ResetForBuilding();
    // Must come before the page, as XML allows a declaration only at the very start of a document.
    AppendDeclaration(root);
    if (tabbed) {
        AppendTabbedPage(root, Utf8(layoutName), Utf8(pageTitle));
    } else {
        AppendPlainPage(root, Utf8(layoutName), Utf8(pageTitle));
    }
}
