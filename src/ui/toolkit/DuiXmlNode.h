#pragma once
// A handle to one element or one attribute of a parsed toolkit XML document.
// An empty node is the result of every failed lookup, and every operation on
// an empty node gives an empty result, so readers can chain lookups without
// testing each step. Copies are cheap; a node is valid while its document
// lives. Names compare exactly, with case.

#include <memory>
#include <string>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

namespace pugi {
struct xml_node_struct;
struct xml_attribute_struct;
}  // namespace pugi

class DuiXmlDocument;

class DuiXmlNode {
public:
    DuiXmlNode() = default;

    bool IsValid() const { return m_node != nullptr || m_attribute != nullptr; }

    // The first child element with that name.
    DuiXmlNode Child(LPCWSTR name) const;
    // The element's attribute with that name.
    DuiXmlNode Attribute(LPCWSTR name) const;
    // The first child node.
    DuiXmlNode FirstChild() const;
    // The element's first attribute, and the attribute after this one.
    DuiXmlNode FirstAttribute() const;
    DuiXmlNode NextAttribute() const;
    // The next sibling node, or the next sibling element with that name.
    DuiXmlNode NextSibling(LPCWSTR name = nullptr) const;

    // Never null: "" for an empty node. The text stays valid while the
    // document lives.
    LPCWSTR Name() const;
    LPCWSTR Value() const;
    // The same value as a text that outlives the document: every document
    // reading one long text of a layout that many controls name gives the
    // same text, which a control may keep rather than copy.
    std::shared_ptr<const CString> SharedValue() const;

    // The element and its subtree as XML text, on one line without
    // indentation, so the text grows with the elements and not with their
    // depth; "" for an empty node or an attribute. Read back, it gives the
    // same elements, attributes and texts.
    std::wstring Print() const;

private:
    friend class DuiXmlDocument;

    DuiXmlNode(pugi::xml_node_struct* node, const DuiXmlDocument* document)
        : m_node(node), m_document(node ? document : nullptr) {}
    DuiXmlNode(pugi::xml_attribute_struct* attribute, const DuiXmlDocument* document)
        : m_attribute(attribute), m_document(attribute ? document : nullptr) {}

    pugi::xml_node_struct* m_node = nullptr;            // an element or other node
    pugi::xml_attribute_struct* m_attribute = nullptr;  // or an attribute
    const DuiXmlDocument* m_document = nullptr;         // holds the wide copies of the texts
};
