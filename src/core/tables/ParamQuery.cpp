/*
 * Turns one Param.ini line into its text value, with the same template behind both field sources.
 */
#include "core/tables/ParamQuery.h"

namespace dbquery {

template <typename Fields>
CParamData CParamQuery::ReadRecord(Fields& fields) {
    // Must go first, or the id would be read as the value.
    PopField(fields);  // the parameter id
    CParamData record;
    record.m_strValue = PopFieldString(fields);
    return record;
}

CParamData CParamQuery::ParseRecord(FieldQueue& fields) {
    return ReadRecord(fields);
}

CParamData CParamQuery::ParseLine(LineFields& fields) {
    return ReadRecord(fields);
}

}  // namespace dbquery
