#include "core/tables/DebugQuery.h"

namespace dbquery {

template <typename Fields>
CDebugData CDebugQuery::ReadRecord(Fields& fields) {
    PopField(fields);  // the key
    CDebugData record;
    record.m_strName = PopFieldString(fields);
    record.m_strValue = PopFieldString(fields);
    return record;
}

CDebugData CDebugQuery::ParseRecord(FieldQueue& fields) {
    CDebugData record = ReadRecord(fields);
    m_mapNames.try_emplace(record.m_strName, record.m_strValue);
    return record;
}

void CDebugQuery::BeginLoad() {
    m_itNameHint = m_mapNames.end();
}

CDebugData CDebugQuery::ParseLine(LineFields& fields) {
    CDebugData record = ReadRecord(fields);
    // Files list their names mostly in order, so the next name usually
    // belongs right after the last one entered: two comparisons instead of
    // a search from the root. The entry is made apart (in an empty map,
    // without a comparison) and then moved in, because entering it in place
    // checks the hint twice; a name already present drops the new entry.
    std::map<CString, CString> entry;
    entry.try_emplace(record.m_strName, record.m_strValue);
    m_itNameHint = std::next(m_mapNames.insert(m_itNameHint, entry.extract(entry.begin())));
    return record;
}

CString CDebugQuery::GetValue(const CString& name) const {
    const auto found = m_mapNames.find(name);
    return found != m_mapNames.end() ? found->second : CString();
}

}  // namespace dbquery
