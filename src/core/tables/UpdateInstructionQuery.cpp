/*
 * Reads an update instruction record from a field queue or from line views with the same sequence
 * of pops.
 */
#include "core/tables/UpdateInstructionQuery.h"

namespace dbquery {

template <typename Fields>
CUpdateInstructionData CUpdateInstructionQuery::ReadRecord(Fields& fields) {
    PopField(fields);  // the key
    CUpdateInstructionData record;
    record.m_strField1 = PopFieldString(fields);
    record.m_strField2 = PopFieldString(fields);
    // A whole list fills one column, so a;b is one pop that gives two entries.
    record.m_listField3 = PopFieldList(fields, ';');
    record.m_listField4 = PopFieldList(fields, ';');
    record.m_strField5 = PopFieldString(fields);
    return record;
}

CUpdateInstructionData CUpdateInstructionQuery::ParseRecord(FieldQueue& fields) {
    return ReadRecord(fields);
}

CUpdateInstructionData CUpdateInstructionQuery::ParseLine(LineFields& fields) {
    return ReadRecord(fields);
}

}  // namespace dbquery
