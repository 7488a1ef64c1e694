#include "core/tables/DebugQuery.h"

namespace dbquery {

CDebugData CDebugQuery::ParseRecord(FieldQueue& fields) {
    PopField(fields);  // the key
    CDebugData record;
    record.m_strName = PopFieldString(fields);
    record.m_strValue = PopFieldString(fields);
    m_mapNames.try_emplace(record.m_strName, record.m_strValue);
    return record;
}

CString CDebugQuery::GetValue(const CString& name) const {
    const auto found = m_mapNames.find(name);
    return found != m_mapNames.end() ? found->second : CString();
}

}  // namespace dbquery
