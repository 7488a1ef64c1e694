#include "core/tables/ParamQuery.h"

namespace dbquery {

CParamData CParamQuery::ParseRecord(FieldQueue& fields) {
    PopField(fields);  // the parameter id
    CParamData record;
    record.m_strValue = PopFieldString(fields);
    return record;
}

}  // namespace dbquery
