#pragma once
// A parsed toolkit XML document (resource index, layouts, menus). Both loads
// keep whitespace inside attribute values as written: tabs and line breaks
// reach the readers unchanged.

#include <pugixml.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"
#include "ui/toolkit/DuiWideTexts.h"
#include "ui/toolkit/DuiXmlNode.h"

// pugixml's default options (escapes, CDATA, end-of-line handling); the
// loads clear pugi::parse_wconv_attribute from whatever they are given.
inline constexpr unsigned kDuiXmlDefaultParse = pugi::parse_default;

class DuiXmlDocument {
public:
    DuiXmlDocument() = default;
    DuiXmlDocument(const DuiXmlDocument&) = delete;
    DuiXmlDocument& operator=(const DuiXmlDocument&) = delete;

    // Parses the file at a Windows path (resolved by the file layer); the
    // encoding is detected from the file unless one is given.
    pugi::xml_parse_result LoadFile(LPCWSTR path, unsigned options = kDuiXmlDefaultParse,
                                    int encoding = pugi::encoding_auto);
    // Parses zero-terminated wide text.
    pugi::xml_parse_result LoadText(LPCWSTR text, unsigned options = kDuiXmlDefaultParse);
    // Reads a tree parsed once for several documents (a layout file many
    // controls name); the tree is never changed through a document.
    void LoadShared(std::shared_ptr<const pugi::xml_document> tree);
    // Parses bytes into a tree as LoadFile does (the toolkit's options, the
    // encoding detected unless one is given), for LoadShared.
    static pugi::xml_parse_result ParseBytes(pugi::xml_document& tree, const void* bytes, std::size_t length,
                                             int encoding = pugi::encoding_auto);
    // The same, and the heap the parsed tree holds in `treeBytes`: its
    // nodes, attributes and texts, which for dense elements come to many
    // times the bytes of the file.
    static pugi::xml_parse_result ParseBytes(pugi::xml_document& tree, const void* bytes, std::size_t length,
                                             int encoding, std::size_t& treeBytes);

    // Empties the document and returns its document node, to which a caller
    // appends a tree with pugixml's node API (names and values in UTF-8).
    // Values are stored as given and never parsed, so no text a caller puts
    // into a value can change the shape of the tree.
    pugi::xml_node ResetForBuilding();

    // Empties the document and makes it a copy of the element and its
    // subtree, which outlives the element's own document; returns the copied
    // element, or an empty node when given no element.
    DuiXmlNode LoadCopy(const DuiXmlNode& element);

    // The whole document as XML text (its declaration included), one
    // element a line, indented with tabs.
    std::wstring Print() const;

    // The first top-level element with that name.
    DuiXmlNode Child(LPCWSTR name) const;
    // The first top-level node (declarations and comments included).
    DuiXmlNode FirstChild() const;

private:
    friend class DuiXmlNode;

    // The wide copy of a text of the parsed tree, made once per text; a
    // long text of a shared tree the load holds is made once for every
    // document reading it (CDuiXmlLoad::HeldText).
    LPCWSTR WideText(const char* utf8) const;
    // The wide copy of a name of the parsed tree, made once for all equal
    // names.
    LPCWSTR WideName(const char* utf8) const;
    // The same text to keep: a long one as it is held, a short one copied.
    std::shared_ptr<const CString> SharedText(const char* utf8) const;
    // The long text's wide copy, made when first asked for.
    const std::shared_ptr<const CString>& LongText(const char* utf8, std::string_view bytes) const;
    void Reset();
    // The shared tree when one was loaded, else the document's own.
    const pugi::xml_document& Tree() const { return m_shared ? *m_shared : m_document; }

    pugi::xml_document m_document;
    std::shared_ptr<const pugi::xml_document> m_shared;
    mutable CDuiWideTexts m_wideTexts;
    mutable std::unordered_map<const char*, std::shared_ptr<const CString>> m_longTexts;
};
