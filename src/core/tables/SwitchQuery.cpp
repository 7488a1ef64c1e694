/*
 * Builds a switch record from either kind of field source through one shared template.
 */
#include "core/tables/SwitchQuery.h"

namespace dbquery {

template <typename Fields>
CSwitchData CSwitchQuery::ReadRecord(Fields& fields) {
    // Each pop takes the next field, so the pops must follow the column order.
    PopField(fields);  // the key
    CSwitchData record;
    record.m_strKey = PopFieldString(fields);
    record.m_bEnabled = PopFieldBool(fields);
    record.m_strValue = PopFieldString(fields);
    return record;
}

CSwitchData CSwitchQuery::ParseRecord(FieldQueue& fields) {
    return ReadRecord(fields);
}

CSwitchData CSwitchQuery::ParseLine(LineFields& fields) {
    return ReadRecord(fields);
}

}  // namespace dbquery
