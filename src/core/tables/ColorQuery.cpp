#include "core/tables/ColorQuery.h"

namespace dbquery {

CColorData CColorQuery::ParseRecord(FieldQueue& fields) {
    PopField(fields);  // the colour id
    CColorData record;
    record.m_strColor1 = PopFieldString(fields);
    record.m_strColor2 = PopFieldString(fields);
    record.m_strName = PopFieldString(fields);
    return record;
}

}  // namespace dbquery
