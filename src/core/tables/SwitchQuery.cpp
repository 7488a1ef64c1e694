#include "core/tables/SwitchQuery.h"

namespace dbquery {

CSwitchData CSwitchQuery::ParseRecord(FieldQueue& fields) {
    PopField(fields);  // the key
    CSwitchData record;
    record.m_strKey = PopFieldString(fields);
    record.m_bEnabled = PopFieldBool(fields);
    record.m_strValue = PopFieldString(fields);
    return record;
}

}  // namespace dbquery
