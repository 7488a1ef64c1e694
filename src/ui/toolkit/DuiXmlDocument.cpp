/*
 * Loads an XML tree, either owned by the document or shared with others, and serves its texts as
 * wide strings. Each load starts with Reset, which drops the old tree together with the copies
 * made from it. Short texts go into the packed tables of m_wideTexts and long ones into
 * m_longTexts as shared strings. Except for short names, copies are found by the text's address in
 * the tree, so they must not outlive it.
 */
#include "ui/toolkit/DuiXmlDocument.h"

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/file/BoundedFile.h"
#include "platform/file/Path.h"
#include "platform/string/Encoding.h"
#include "ui/toolkit/DuiXmlInclude.h"

namespace {

// With this flag pugixml would turn line breaks and tabs in attribute values into spaces. It is
// cleared here for every parse, even when the caller's options set it.
unsigned ToolkitOptions(unsigned options) {
    return options & ~pugi::parse_wconv_attribute;
}

// Texts at least this long, of a tree shared by several documents, are
// made wide once for all of them while the load holds the tree.
constexpr std::size_t kHeldTextBytes = 4096;

// The heap pugixml holds on this thread while a parse measures it: what it
// took less what it gave back. pugixml's own functions are malloc and free;
// these are the same, counted.
thread_local bool t_measuringParse = false;
// Kept per thread so that parses elsewhere do not count. It is signed because a block taken before
// the measurement may be given back during it.
thread_local std::ptrdiff_t t_parseHeap = 0;

void* MeasuredAllocate(std::size_t size) {
    void* block = std::malloc(size);
    if (block != nullptr && t_measuringParse) {
        t_parseHeap += static_cast<std::ptrdiff_t>(::malloc_usable_size(block));
    }
    return block;
}

// The size must be read before the block is freed. Both functions use the usable size, not the
// requested one, so a block taken and given back within one parse cancels to zero.
void MeasuredDeallocate(void* block) {
    if (block != nullptr && t_measuringParse) {
        t_parseHeap -= static_cast<std::ptrdiff_t>(::malloc_usable_size(block));
    }
    std::free(block);
}

// pugixml's memory functions are set for the whole process, hence the single installation. As the
// new ones still end in malloc and free, blocks taken before the switch can be given back after
// it.
void MeasurePugixmlHeap() {
    static std::once_flag installed;
    std::call_once(installed,
                   [] { pugi::set_memory_management_functions(MeasuredAllocate, MeasuredDeallocate); });
}

}  // namespace

pugi::xml_parse_result DuiXmlDocument::LoadFile(LPCWSTR path, unsigned options, int encoding) {
    // Resetting first means that a failed read leaves an empty document, not the previous tree.
    Reset();
    // Read by the bounded reader: a layout may name any path.
    const std::string resolved = platform::ResolvePath(path ? path : L"");
    std::vector<std::uint8_t> bytes;
    const platform::FileReadResult read =
        platform::ReadBoundedFile(resolved, platform::kMaxReadFileBytes, bytes);
    if (read != platform::FileReadResult::Read) {
        pugi::xml_parse_result refused;
        // Only a missing file is reported as not found; every other failed read becomes an I/O
        // error.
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
    // The length is in bytes: ten characters make 40 where wchar_t has four bytes.
    return m_document.load_buffer(source, std::wcslen(source) * sizeof(wchar_t), ToolkitOptions(options),
                                  pugi::encoding_wchar);
}

pugi::xml_parse_result DuiXmlDocument::ParseBytes(pugi::xml_document& tree, const void* bytes,
                                                  std::size_t length, int encoding, std::size_t& treeBytes) {
    MeasurePugixmlHeap();
    t_parseHeap = 0;
    t_measuringParse = true;
    const pugi::xml_parse_result result = ParseBytes(tree, bytes, length, encoding);
    t_measuringParse = false;
    // What remains is the heap the finished tree holds, since temporary blocks have cancelled out.
    // The tree should be empty beforehand: load_buffer drops its old contents first, which would
    // lower the figure.
    treeBytes = t_parseHeap > 0 ? static_cast<std::size_t>(t_parseHeap) : 0;
    return result;
}

// Taking the pointer by value keeps the tree alive through Reset, even if this document held the
// last other reference.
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

// The element must come from another document, because Reset runs before it is read and could free
// the tree it points into. Anything but an element leaves this document empty and returns an empty
// node.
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
    // The default format indents with the given tab and adds an XML declaration when the tree has
    // none.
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

// Looks in both stores by address before making a copy, so the pointer must be the tree's own
// text, not a temporary. A text of 4095 bytes goes to the packed blocks, one of 4096 to LongText.
// The result lasts until the next Reset.
LPCWSTR DuiXmlDocument::WideText(const char* utf8) const {
    if (!utf8 || !*utf8) {
        return L"";
    }
    if (const wchar_t* found = m_wideTexts.Find(utf8)) {
        return found;
    }
    if (const auto found = m_longTexts.find(utf8); found != m_longTexts.end()) {
        return found->second->GetString();
    }
    // Building the view walks the whole text to find its end, so it waits until both lookups have
    // failed.
    const std::string_view bytes(utf8);
    if (bytes.size() >= kHeldTextBytes) {
        return LongText(utf8, bytes)->GetString();
    }
    return m_wideTexts.Add(utf8, bytes);
}

LPCWSTR DuiXmlDocument::WideName(const char* utf8) const {
    if (!utf8 || !*utf8) {
        return L"";
    }
    const std::string_view bytes(utf8);
    // Short names are matched by content, so equal names in different elements share a copy. A
    // long one is kept by its place instead.
    if (bytes.size() >= kHeldTextBytes) {
        return WideText(utf8);
    }
    return m_wideTexts.Name(bytes);
}

// The result may outlive the document: a long text is shared with m_longTexts, while a short one
// gets its own string because the packed blocks go at Reset.
std::shared_ptr<const CString> DuiXmlDocument::SharedText(const char* utf8) const {
    if (!utf8 || !*utf8) {
        return std::make_shared<const CString>();
    }
    if (const auto found = m_longTexts.find(utf8); found != m_longTexts.end()) {
        return found->second;
    }
    if (const wchar_t* found = m_wideTexts.Find(utf8)) {
        return std::make_shared<const CString>(found);
    }
    const std::string_view bytes(utf8);
    if (bytes.size() >= kHeldTextBytes) {
        return LongText(utf8, bytes);
    }
    // A short text is copied for its keeper: the document needs no copy of
    // its own.
    return std::make_shared<const CString>(platform::FromUtf8(bytes));
}

const std::shared_ptr<const CString>& DuiXmlDocument::LongText(const char* utf8,
                                                               std::string_view bytes) const {
    std::shared_ptr<const CString> text;
    if (m_shared) {
        // A document on a shared tree first asks for the copy held during the load, and converts
        // the text itself when there is none.
        text = CDuiXmlLoad::HeldText(m_shared.get(), utf8);
    }
    if (!text) {
        text = std::make_shared<const CString>(platform::FromUtf8(bytes));
    }
    return m_longTexts.emplace(utf8, std::move(text)).first->second;
}

void DuiXmlDocument::Reset() {
    // The copies go along with the trees: a later tree could place a text at an old address, and a
    // leftover entry would then return the wrong string. Resetting m_shared gives up only this
    // document's reference.
    m_wideTexts.Clear();
    m_longTexts.clear();
    m_shared.reset();
    m_document.reset();
}
