/*
 * Builds function dictionary records, whether the fields come from the boxed queue or from the
 * line views. ReadRecord takes the key and name, then calls ParseItem for each item, which reads
 * its fields in file order, has CreateOpenInfo attach a descriptor and draws a link id when there
 * is link text. The descriptor builder is shared by the whole process, while link ids belong to
 * one table object and carry on across its reloads.
 */
#include "core/tables/FunctionDicQuery.h"

#include <atomic>
#include <memory>

#include "core/tables/OpenUIBaseInfo.h"

namespace {

// Set once at start-up; read by whichever thread reloads the dictionary.
std::atomic<OpenUIInfoBuilder> g_openUIInfoBuilder{nullptr};

}  // namespace

void SetOpenUIInfoBuilder(OpenUIInfoBuilder builder) {
    // Records read before this call keep the plain base descriptor until their table is reloaded.
    g_openUIInfoBuilder.store(builder, std::memory_order_release);
}

namespace dbquery {

CFunctionDicQuery::CFunctionDicQuery(std::string fileName)
    : CQueryBase(std::move(fileName)), m_pLinkIds(std::make_unique<LinkIdPool>()) {}

CFunctionDicQuery::~CFunctionDicQuery() = default;

template <typename Fields>
CFunctionDicData CFunctionDicQuery::ReadRecord(Fields& fields) {
    PopField(fields);  // the key
    CFunctionDicData record;
    record.m_strName = PopFieldString(fields);
    record.m_items.reserve(kItemCount);
    CString parameterText;
    for (std::size_t i = 0; i < kItemCount; ++i) {
        record.m_items.push_back(ParseItem(fields, parameterText));
    }
    return record;
}

template <typename Fields>
CFunctionDicItem CFunctionDicQuery::ParseItem(Fields& fields, CString& parameterText) {
    CFunctionDicItem item;
    item.m_strName = PopFieldString(fields);
    item.m_strText = PopFieldString(fields);
    item.m_nFunctionId = PopFieldNumber(fields);
    PopFieldStringInto(fields, parameterText);
    CreateOpenInfo(item.m_nFunctionId, parameterText, item);
    item.m_strLink = PopFieldString(fields);
    if (!item.m_strLink.IsEmpty()) {
        // Taken while the line is parsed, before the manager looks for a repeated key, so a
        // dropped duplicate still uses up its ids.
        item.m_nLinkValue = AllocLinkId();
    }
    return item;
}

CFunctionDicData CFunctionDicQuery::ParseRecord(FieldQueue& fields) {
    return ReadRecord(fields);
}

CFunctionDicData CFunctionDicQuery::ParseLine(LineFields& fields) {
    return ReadRecord(fields);
}

int CFunctionDicQuery::AllocLinkId() {
    int id = 0;
    if (!m_pLinkIds->m_setFree.empty()) {
        const auto first = m_pLinkIds->m_setFree.begin();
        id = *first;
        m_pLinkIds->m_setFree.erase(first);
    } else {
        id = m_pLinkIds->m_nNextId++;
    }
    std::vector<bool>& used = m_pLinkIds->m_setUsed;
    const auto index = static_cast<std::size_t>(id);
    // With 3 flags held, id 3 needs a fourth, so the size becomes 4; id 2 would already fit.
    if (index >= used.size()) {
        used.resize(index + 1);  // grows by doubling
    }
    used[index] = true;
    return id;
}

int CFunctionDicQuery::CreateOpenInfo(int functionId, const CString& parameterText, CFunctionDicItem& item) {
    // The acquire pairs with the release in SetOpenUIInfoBuilder, so whatever the setter wrote
    // before storing the pointer is visible here.
    const OpenUIInfoBuilder builder = g_openUIInfoBuilder.load(std::memory_order_acquire);
    std::shared_ptr<COpenUIBaseInfo> info = builder != nullptr ? builder(functionId, parameterText) : nullptr;
    // Falling back to the base keeps m_spOpenInfo non-null for readers of the item.
    item.m_spOpenInfo = info != nullptr ? std::move(info) : std::make_shared<COpenUIBaseInfo>();
    return 0;
}

}  // namespace dbquery
