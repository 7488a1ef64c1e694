#include "ui/toolkit/DuiXmlDocument.h"

#include <cstdint>
#include <cwchar>
#include <sstream>
#include <vector>

#include "platform/file/BoundedFile.h"
#include "platform/file/Path.h"
#include "platform/string/Encoding.h"

namespace {

unsigned ToolkitOptions(unsigned options) {
    return options & ~pugi::parse_wconv_attribute;
}

}  // namespace

pugi::xml_parse_result DuiXmlDocument::LoadFile(LPCWSTR path, unsigned options, int encoding) {
    Reset();
    // Read by the bounded reader: a layout may name any path.
    const std::string resolved = platform::ResolvePath(path ? path : L"");
    std::vector<std::uint8_t> bytes;
    const platform::FileReadResult read =
        platform::ReadBoundedFile(resolved, platform::kMaxReadFileBytes, bytes);
    if (read != platform::FileReadResult::Read) {
        pugi::xml_parse_result refused;
        refused.status =
            read == platform::FileReadResult::Missing ? pugi::status_file_not_found : pugi::status_io_error;
        return refused;
    }
    return m_document.load_buffer(bytes.data(), bytes.size(), ToolkitOptions(options),
                                  static_cast<pugi::xml_encoding>(encoding));
}

pugi::xml_parse_result DuiXmlDocument::LoadText(LPCWSTR text, unsigned options) {
    Reset();
    const wchar_t* source = text ? text : L"";
    return m_document.load_buffer(source, std::wcslen(source) * sizeof(wchar_t), ToolkitOptions(options),
                                  pugi::encoding_wchar);
}

void DuiXmlDocument::LoadShared(std::shared_ptr<const pugi::xml_document> tree) {
    Reset();
    m_shared = std::move(tree);
}

pugi::xml_parse_result DuiXmlDocument::ParseBytes(pugi::xml_document& tree, const void* bytes,
                                                  std::size_t length, int encoding) {
    return tree.load_buffer(bytes, length, ToolkitOptions(kDuiXmlDefaultParse),
                            static_cast<pugi::xml_encoding>(encoding));
}

pugi::xml_node DuiXmlDocument::ResetForBuilding() {
    Reset();
    return m_document;
}

DuiXmlNode DuiXmlDocument::LoadCopy(const DuiXmlNode& element) {
    Reset();
    const pugi::xml_node source(element.m_node);
    if (source.type() != pugi::node_element) {
        return DuiXmlNode();
    }
    return DuiXmlNode(m_document.append_copy(source).internal_object(), this);
}

std::wstring DuiXmlDocument::Print() const {
    std::ostringstream text;
    Tree().save(text, "\t", pugi::format_default, pugi::encoding_utf8);
    return platform::FromUtf8(text.str());
}

DuiXmlNode DuiXmlDocument::Child(LPCWSTR name) const {
    const std::string utf8 = name ? platform::ToUtf8(name) : std::string();
    return DuiXmlNode(Tree().child(utf8.c_str()).internal_object(), this);
}

DuiXmlNode DuiXmlDocument::FirstChild() const {
    return DuiXmlNode(Tree().first_child().internal_object(), this);
}

LPCWSTR DuiXmlDocument::WideText(const char* utf8) const {
    if (!utf8 || !*utf8) {
        return L"";
    }
    auto it = m_wideTexts.find(utf8);
    if (it == m_wideTexts.end()) {
        it = m_wideTexts.emplace(utf8, platform::FromUtf8(utf8)).first;
    }
    return it->second.c_str();
}

void DuiXmlDocument::Reset() {
    m_wideTexts.clear();
    m_shared.reset();
    m_document.reset();
}
