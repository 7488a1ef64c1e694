/*
 * Turns one color.ini line into a record, with one template serving both the boxed queue and the
 * line views.
 */
#include "core/tables/ColorQuery.h"

namespace dbquery {

template <typename Fields>
CColorData CColorQuery::ReadRecord(Fields& fields) {
    // The manager has already parsed it as the map key; dropping it brings the first colour to the
    // front.
    PopField(fields);  // the colour id
    CColorData record;
    record.m_strColor1 = PopFieldString(fields);
    record.m_strColor2 = PopFieldString(fields);
    record.m_strName = PopFieldString(fields);
    return record;
}

CColorData CColorQuery::ParseRecord(FieldQueue& fields) {
    return ReadRecord(fields);
}

CColorData CColorQuery::ParseLine(LineFields& fields) {
    return ReadRecord(fields);
}

}  // namespace dbquery
