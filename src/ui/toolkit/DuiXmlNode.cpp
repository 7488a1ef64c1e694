/*
 * Each lookup wraps the stored raw pointer in a pugixml handle and rewraps the result with the
 * same document pointer. A failed lookup gives a null pointer, which the constructor turns into an
 * empty node without a document. Texts are read through the document, which supplies their wide
 * form.
 */
#include "ui/toolkit/DuiXmlNode.h"

#include <sstream>
#include <string>

#include "platform/string/Encoding.h"
#include "ui/toolkit/DuiXmlDocument.h"

namespace {

std::string Utf8Name(LPCWSTR name) {
    return name ? platform::ToUtf8(name) : std::string();
}

}  // namespace

DuiXmlNode DuiXmlNode::Child(LPCWSTR name) const {
    if (!m_node) {
        return DuiXmlNode();
    }
    // The temporary UTF-8 string lives until the end of the full expression, so its c_str() stays
    // valid through the lookup. The pointer type of internal_object() picks the node or the
    // attribute constructor.
    return DuiXmlNode(pugi::xml_node(m_node).child(Utf8Name(name).c_str()).internal_object(), m_document);
}

DuiXmlNode DuiXmlNode::Attribute(LPCWSTR name) const {
    if (!m_node) {
        return DuiXmlNode();
    }
    return DuiXmlNode(pugi::xml_node(m_node).attribute(Utf8Name(name).c_str()).internal_object(), m_document);
}

DuiXmlNode DuiXmlNode::FirstChild() const {
    if (!m_node) {
        return DuiXmlNode();
    }
    return DuiXmlNode(pugi::xml_node(m_node).first_child().internal_object(), m_document);
}

DuiXmlNode DuiXmlNode::FirstAttribute() const {
    if (!m_node) {
        return DuiXmlNode();
    }
    return DuiXmlNode(pugi::xml_node(m_node).first_attribute().internal_object(), m_document);
}

DuiXmlNode DuiXmlNode::NextAttribute() const {
    if (!m_attribute) {
        return DuiXmlNode();
    }
    return DuiXmlNode(pugi::xml_attribute(m_attribute).next_attribute().internal_object(), m_document);
}

DuiXmlNode DuiXmlNode::NextSibling(LPCWSTR name) const {
    if (!m_node) {
        return DuiXmlNode();
    }
    const pugi::xml_node node(m_node);
    // Without a name the next sibling of whatever kind is taken, which need not be an element.
    const pugi::xml_node next = name ? node.next_sibling(Utf8Name(name).c_str()) : node.next_sibling();
    return DuiXmlNode(next.internal_object(), m_document);
}

LPCWSTR DuiXmlNode::Name() const {
    if (m_attribute) {
        return m_document->WideName(pugi::xml_attribute(m_attribute).name());
    }
    if (m_node) {
        return m_document->WideName(pugi::xml_node(m_node).name());
    }
    return L"";
}

LPCWSTR DuiXmlNode::Value() const {
    if (m_attribute) {
        return m_document->WideText(pugi::xml_attribute(m_attribute).value());
    }
    if (m_node) {
        return m_document->WideText(pugi::xml_node(m_node).value());
    }
    return L"";
}

std::shared_ptr<const CString> DuiXmlNode::SharedValue() const {
    if (m_attribute) {
        return m_document->SharedText(pugi::xml_attribute(m_attribute).value());
    }
    // A valid handle has a document, so a null one here means an empty node, which gets a new
    // empty string rather than a null pointer.
    return m_document != nullptr ? m_document->SharedText(pugi::xml_node(m_node).value())
                                 : std::make_shared<const CString>();
}

std::wstring DuiXmlNode::Print() const {
    if (m_node == nullptr) {
        return std::wstring();
    }
    std::ostringstream text;
    pugi::xml_node(m_node).print(text, "", pugi::format_raw, pugi::encoding_utf8);
    return platform::FromUtf8(text.str());
}
