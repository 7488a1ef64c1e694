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
    // a search from the root.
    m_itNameHint = std::next(m_mapNames.try_emplace(m_itNameHint, record.m_strName, record.m_strValue));
    return record;
}

CString CDebugQuery::GetValue(const CString& name) const {
    const auto found = m_mapNames.find(name);
    return found != m_mapNames.end() ? found->second : CString();
}

}  // namespace dbquery
